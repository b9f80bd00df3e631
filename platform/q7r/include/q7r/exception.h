// platform/q7r/include/q7r/exception.h - the metamodel library's error type and
// its one way of raising an error.
//
// Every refusal of the library goes through q7rAssertAlways, which throws a
// Q7R::Exception carrying the exact message. The host's call boundary catches
// std::exception and shows what() unchanged, so the messages here are the
// texts a script sees.
#pragma once

#include <stdexcept>
#include <string>

namespace Q7R {

/// The library's exception. what() is the message exactly as raised.
class Exception : public std::runtime_error {
public:
    explicit Exception(const char* message) : std::runtime_error(message) {}
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

/// Raised by every operation called through a null reference.
inline constexpr const char* kNullRefMessage =
    "Cannot access NULL ref. Use isValid() before calling methods";

/// A caller's text as it appears quoted inside a message: NUL as \0 and
/// other control bytes as \xNN, so a message shows the whole text (messages
/// travel as C strings and would stop at the first NUL).
std::string messageText(const std::string& text);

/// Throws Q7R::Exception(kNullRefMessage). Cold path of every reference class.
[[noreturn]] void throwNullRef();

/// Text of the last error raised through q7rAssertAlways: the message followed
/// by the call stack at the point of raising (one frame a line). Empty before
/// the first error.
std::string getLastExceptionStackTrace();

} // namespace Q7R

/// Records the message and the call stack for getLastExceptionStackTrace, then
/// throws Q7R::Exception(message). Never returns; callers rely on that.
[[noreturn]] void q7rAssertAlways(const char* message);
