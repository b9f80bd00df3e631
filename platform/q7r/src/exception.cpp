// platform/q7r/src/exception.cpp - q7rAssertAlways and the record of the last
// error's stack trace.
#include "q7r/exception.h"

#include <execinfo.h>

#include <cstdlib>
#include <string>

namespace Q7R {
namespace {
std::string& lastTrace() {
    static std::string trace;
    return trace;
}

void recordTrace(const char* message) {
    std::string text = message;
    text += '\n';
    void* frames[32];
    int n = ::backtrace(frames, 32);
    char** names = ::backtrace_symbols(frames, n);
    if (names != nullptr) {
        for (int i = 1; i < n; ++i) {  // frame 0 is recordTrace itself
            text += names[i];
            text += '\n';
        }
        std::free(names);
    }
    lastTrace() = std::move(text);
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

std::string getLastExceptionStackTrace() { return lastTrace(); }

} // namespace Q7R

void q7rAssertAlways(const char* message) {
    if (message == nullptr) message = "";
    Q7R::recordTrace(message);
    throw Q7R::Exception(message);
}
