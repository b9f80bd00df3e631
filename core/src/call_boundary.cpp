// core/src/call_boundary.cpp - the translation table of the call boundary and
// the one routine that calls out to host functions.
#include <q7r_bx/core/call_boundary.h>

#include <q7r/exception.h>

#include <dfx/dfx.h>

#include <exception>
#include <new>

namespace Q7R {
namespace bx {

[[noreturn]] __attribute__((noinline, cold)) void translateException(const char* method) {
    const char* name = method != nullptr ? method : "";
    try {
        throw;
    } catch (const Exception&) {
        throw;  // the library's own text is the host error
    } catch (const std::bad_alloc&) {
        raise(Msg::OutOfMemory, {name});
    } catch (const std::exception& error) {
        raise(Msg::DependencyError, {name, error.what()});
    } catch (...) {
        raise(Msg::UnknownError, {name});
    }
}

[[noreturn]] __attribute__((noinline, cold)) void raiseHostRefusal(const char* hostText) {
    q7rAssertAlways(hostText != nullptr ? hostText : "");
}

void callHostFunction(const char* functionName, int outputCount, qvArray* outputs[], int inputCount,
                      qvArray* inputs[]) {
    const char* name = functionName != nullptr ? functionName : "";
    if (dfxCallVELQOR(outputCount, outputs, inputCount, inputs, name) == 0) return;
    const std::string text = dfxLastErrorMessage();
    const int filled = outputCount > 0 ? outputCount : 1;
    for (int i = 0; i < filled; ++i) {
        qvDestroyArray(outputs[i]);
        outputs[i] = nullptr;
    }
    raise(Msg::HostFunctionFailed, {name, text});
}

} // namespace bx
} // namespace Q7R
