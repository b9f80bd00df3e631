// core/include/q7rbx/call_boundary.h - the one boundary between the host and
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
// goes through callHostFunction, which turns the host's failure into a
// library error that the caller's boundary lets pass.
#pragma once

#include <q7rbx/messages.h>

#include <qv/qv.h>

#include <cstddef>
#include <cstdint>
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

/// Calls the host function `functionName` with borrowed inputs. On success
/// the outputs hold new arrays the caller destroys. On failure every output
/// array is destroyed (set to null) and Msg::HostFunctionFailed is raised
/// with the host's text.
void callHostFunction(const char* functionName, int outputCount, qvArray* outputs[], int inputCount,
                      qvArray* inputs[]);

} // namespace bx
} // namespace Q7R
