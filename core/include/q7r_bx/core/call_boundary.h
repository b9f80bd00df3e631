// core/include/q7r_bx/core/call_boundary.h - the one boundary between the host and
// the module, in both directions.
//
// Into the module: every host call of a module method or property passes
// hostCall, which checks the input count (the one place it is checked) and
// runs the call inside the module's one try. Whatever escapes is translated
// by one table (translateException):
//   the library's own error (Q7R::Exception)  -> passes unchanged: its text is
//                                                the host error already
//   std::bad_alloc                            -> Msg::OutOfMemory
//   any other std::exception (a dependency)   -> Msg::DependencyError with what()
//   anything else                             -> Msg::UnknownError
// so the host always sees a Q7R::Exception with a clear text.
//
// Out of the module: every call of a host function (listeners, visitors)
// goes through callHostFunction, and every call of the host's own API that
// may refuse through callHost; both turn the host's failure into a library
// error that the caller's boundary lets pass.
#pragma once

#include <q7r_bx/core/messages.h>

#include <qv/qv.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace Q7R {
namespace bx {

/// Raises the host error for the exception in flight; call it only inside a
/// catch block. `method` names the call in the texts.
[[noreturn]] void translateException(const char* method);

/// Runs `call` for the host method `method`: refuses fewer than `arity`
/// inputs, then calls, translating whatever is thrown. Answers what the call
/// answers.
template <class Call>
inline decltype(auto) hostCall(const char* method, std::size_t arity, std::uint32_t inputCount, Call&& call) {
    try {
        if (inputCount < arity) raiseInputCount(method, arity, inputCount);
        return std::forward<Call>(call)();
    } catch (...) {
        translateException(method);
    }
}

/// hostCall for a method record: its name is asked for only when a text
/// needs it (a refusal), not on every call.
template <class Record, class Call>
inline decltype(auto) hostCallOf(const Record& record, std::size_t arity, std::uint32_t inputCount, Call&& call) {
    try {
        if (inputCount < arity) raiseInputCount(record.getName(), arity, inputCount);
        return std::forward<Call>(call)();
    } catch (...) {
        translateException(record.getName());
    }
}

/// Raises `hostText` (a refusal of the host's own API) as a library error,
/// the text unchanged.
[[noreturn]] void raiseHostRefusal(const char* hostText);

/// Runs a call into the host's own API (a value-kind check, a conversion):
/// a refusal the host throws reaches the caller as a library error with the
/// host's own text, which the call boundary then lets pass.
template <class Call>
inline decltype(auto) callHost(Call&& call) {
    try {
        return std::forward<Call>(call)();
    } catch (const std::exception& refusal) {
        raiseHostRefusal(refusal.what());
    }
}

/// Calls the host function `functionName` with borrowed inputs. On success
/// the outputs hold new arrays the caller destroys. On failure every output
/// array is destroyed (set to null) and Msg::HostFunctionFailed is raised
/// with the host's text.
void callHostFunction(const char* functionName, int outputCount, qvArray* outputs[], int inputCount,
                      qvArray* inputs[]);

} // namespace bx
} // namespace Q7R
