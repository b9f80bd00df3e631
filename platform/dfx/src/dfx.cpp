// platform/dfx/src/dfx.cpp - table of host functions and the call by name.
#include "dfx/dfx.h"

#include <exception>
#include <unordered_map>

#include "builtins.h"

namespace {
struct State {
    State() { functions["sprintf"] = &dfx::detail::builtinSprintf; }
    std::unordered_map<std::string, dfxHostFunction> functions;
    std::string lastError;
    long calls = 0;
};
State& state() {
    static State* s = new State;  // host state lives as long as the process
    return *s;
}

void fillEmpty(int outputCount, qvArray* outputs[]) {
    for (int i = 0; i < outputCount; ++i)
        if (!outputs[i]) outputs[i] = qvCreateEmptyArray();
}
} // namespace

int dfxCallVELQOR(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[], const char* functionName) {
    State& s = state();
    ++s.calls;
    s.lastError.clear();
    if (outputCount < 0) outputCount = 0;
    for (int i = 0; i < outputCount; ++i) outputs[i] = nullptr;
    auto it = s.functions.find(functionName ? functionName : "");
    if (it == s.functions.end()) {
        s.lastError = std::string("Undefined function '") + (functionName ? functionName : "") + "'";
        fillEmpty(outputCount, outputs);
        return 1;
    }
    // Copy: the function may re-register or remove itself while it runs.
    dfxHostFunction function = it->second;
    bool failed = false;
    try {
        function(outputCount, outputs, inputCount < 0 ? 0 : inputCount, inputs);
    } catch (const std::exception& e) {
        failed = true;
        s.lastError = e.what();
    } catch (...) {
        failed = true;
        s.lastError = "unknown error";
    }
    // The host's convention for two-output calls: output 1 carries the error.
    if (failed && outputCount > 1 && !outputs[1]) outputs[1] = qvCreateString(s.lastError.c_str());
    fillEmpty(outputCount, outputs);
    return failed ? 1 : 0;
}

const char* dfxLastErrorMessage() { return state().lastError.c_str(); }

namespace dfx {
void registerFunction(const std::string& name, dfxHostFunction function) { state().functions[name] = std::move(function); }
void unregisterFunction(const std::string& name) { state().functions.erase(name); }
bool hasFunction(const std::string& name) { return state().functions.count(name) != 0; }
long callCount() { return state().calls; }
} // namespace dfx
