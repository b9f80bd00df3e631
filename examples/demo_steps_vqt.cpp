// examples/demo_steps_vqt.cpp - demo steps for the host's test package "VQT".
#include <cstdio>
#include <memory>

#include "demo_steps.h"

namespace demo {

// Prints either the error or the outputs, never both. A successful call without outputs shows "(no
// result)", and so does one whose only output prints as empty text.
void show(const std::string& call, const vplx::host::CallResult& result) {
    if (!result.ok) {
        std::printf("  %s\n    -> host error: %s\n", call.c_str(), result.error.c_str());
        return;
    }
    std::string outputs;
    // The separator goes in only once something has been collected: outputs 41 and 42 give "41,
    // 42".
    for (const auto& v : result.outputs) outputs += (outputs.empty() ? "" : ", ") + v.toString();
    std::printf("  %s\n    -> %s\n", call.c_str(), outputs.empty() ? "(no result)" : outputs.c_str());
}

namespace {
using namespace vplx::host;

// The steps build on each other: the first fills the shared counter, the middle ones use it and
// the last deletes it, so they must run in list order.
std::vector<Step> vqtSteps() {
    // One counter lives across the steps (and dies with them).
    auto held = std::make_shared<Value>();
    // Capturing this reference alone would leave the steps with a dangling one once the function
    // returns. Each lambda also copies held, which keeps the Value alive until the last step is
    // destroyed.
    Value& counter = *held;
    return {
        {"make a counter", [held, &counter] {
             Value start = Value::int32(40);
             CallResult r = invoke("VQT.Counter", "make", {start.get()});
             show("VQT.Counter.make(40)", r);
             // When make fails, counter stays a default Value, and the later steps still run and
             // print what their calls give.
             if (r.ok) counter = std::move(r.outputs[0]);
         }},
        {"call methods and overloads", [held, &counter] {
             show("c.increment()", callMethod(counter.get(), "increment", {}));
             Value step = Value::int32(1);
             show("c.increment(1)", callMethod(counter.get(), "increment", {step.get()}));
             show("c.get()", callMethod(counter.get(), "get", {}));
             Value half = Value::real(0.5);
             show("c.scaled(0.5)", callMethod(counter.get(), "scaled", {half.get()}));
         }},
        {"properties", [held, &counter] {
             Value name = Value::text("answer");
             show("c.name = 'answer'", setProperty(counter.get(), "name", name.get()));
             show("c.name", getProperty(counter.get(), "name"));
             show("has c.label", hasProperty(counter.get(), "label"));
         }},
        {"one clear error", [held, &counter] {
             show("c.popEmpty()", callMethod(counter.get(), "popEmpty", {}));
             Value text = Value::text("x");
             show("c.scaled('x')", callMethod(counter.get(), "scaled", {text.get()}));
         }},
        {"delete the object", [held, &counter] {
             std::printf("  delete c -> %s\n", deleteObject(counter.get()) ? "released" : lastError().c_str());
             // counter still holds the handle of the object just deleted, so this prints what the
             // host answers for such a handle. The assignment below then drops it.
             show("c.get()", callMethod(counter.get(), "get", {}));
             counter = Value();
         }},
    };
}
} // namespace

// Declared here because demo_steps.h does not carry it; it has to match the definition in
// demo_steps_q7r.cpp, or the link fails.
std::vector<Step> q7rStepsFor();

// The name must match exactly, case included: "VQT" gives the counter steps, while "vqt" gives an
// empty list. A new package needs its own branch here.
std::vector<Step> stepsFor(const std::string& package) {
    if (package == "VQT") return vqtSteps();
    if (package == "Q7R") return q7rStepsFor();
    return {};
}

} // namespace demo
