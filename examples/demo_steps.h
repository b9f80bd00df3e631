// examples/demo_steps.h - the scripted part of the demo: one list of steps
// per package name, so the program itself stays the same for every module.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <vplx/host_api.h>

namespace demo {

/// Prints "title" and runs the step; steps print their own results.
struct Step {
    std::string title;
    std::function<void()> run;
};

/// Steps for a package, empty when the demo knows none for it.
std::vector<Step> stepsFor(const std::string& package);

/// Prints a call and its outcome: the outputs, or the host error.
void show(const std::string& call, const vplx::host::CallResult& result);

} // namespace demo
