// platform/q7r/src/exception.cpp - q7rAssertAlways and the record of the last
// error's stack trace.
#include "q7r/exception.h"

#include <execinfo.h>

#include <cstdlib>
#include <string>

namespace Q7R {
namespace {
// The last error's message and raw frames. Frames are named only when the
// trace is asked for: naming them costs far more than raising, and most
// errors are never traced.
struct LastTrace {
    std::string message;
    void* frames[32];
    int count = 0;
    bool any = false;
};
LastTrace& lastTrace() {
    static LastTrace trace;
    return trace;
}

void recordTrace(const char* message) {
    LastTrace& t = lastTrace();
    t.message = message;
    t.count = ::backtrace(t.frames, 32);
    t.any = true;
}
} // namespace

std::string messageText(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u == 0) out += "\\0";
        else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else out += c;
    }
    return out;
}

void throwNullRef() { q7rAssertAlways(kNullRefMessage); }

std::string getLastExceptionStackTrace() {
    const LastTrace& t = lastTrace();
    if (!t.any) return std::string();
    std::string text = t.message;
    text += '\n';
    char** names = ::backtrace_symbols(t.frames, t.count);
    if (names != nullptr) {
        for (int i = 1; i < t.count; ++i) {  // frame 0 is recordTrace itself
            text += names[i];
            text += '\n';
        }
        std::free(names);
    }
    return text;
}

} // namespace Q7R

void q7rAssertAlways(const char* message) {
    if (message == nullptr) message = "";
    Q7R::recordTrace(message);
    throw Q7R::Exception(message);
}
