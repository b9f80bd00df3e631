// examples/demo_steps_q7r.cpp - demo steps for the module's package "Q7R":
// package functions, a value sequence, and the errors a script gets back.
#include <cstdio>

#include "demo_steps.h"

namespace demo {
namespace {
using namespace vplx::host;

// The steps capture nothing: each makes its own values and deletes the objects it made, so they
// can run alone or in any order.
std::vector<Step> q7rSteps() {
    return {
        {"package functions", [] {
             Value peak = Value::logical(false);
             show("Q7R.getProcessMemory(false)", callFunction("Q7R", "getProcessMemory", {peak.get()}));
             show("Q7R.MetaPackage()", callFunction("Q7R", "MetaPackage", {}));
         }},
        {"a sequence of integers", [] {
             Value none = Value::empty();
             CallResult made = invoke("Q7R.SequenceOfInteger", "make", {none.get()});
             show("s = Q7R.SequenceOfInteger.make([])", made);
             // The failure has already been printed by show, and without a result there is no
             // outputs[0] to take.
             if (!made.ok) return;
             // Moved out of the result because s is the handle for all later calls of this step.
             Value s = std::move(made.outputs[0]);
             for (int v : {5, 8, 13}) {
                 Value x = Value::int32(v);
                 show("s.push_back(" + std::to_string(v) + ")", callMethod(s.get(), "push_back", {x.get()}));
             }
             show("s.size()", callMethod(s.get(), "size", {}));
             Value two = Value::int32(2);
             show("s.at(2)", callMethod(s.get(), "at", {two.get()}));
             // lastError is read only when deleteObject reports failure.
             std::printf("  delete s -> %s\n", deleteObject(s.get()) ? "released" : lastError().c_str());
         }},
        {"clear host errors, never a crash", [] {
             Value none = Value::empty();
             CallResult made = invoke("Q7R.SequenceOfInteger", "make", {none.get()});
             // Unlike the step above, the result of make is not printed, so a failure here ends
             // the step without output.
             if (!made.ok) return;
             Value s = std::move(made.outputs[0]);
             show("s.front() on an empty sequence", callMethod(s.get(), "front", {}));
             Value zero = Value::int32(0);
             show("s.at(0)", callMethod(s.get(), "at", {zero.get()}));
             Value many = Value::text("many");
             // A second sequence with another element type, used to pass a text where a number is
             // expected. A nested check instead of an early return makes sure s is still deleted
             // below when this make fails.
             CallResult bounds = invoke("Q7R.SequenceOfUnlimitedNatural", "make", {none.get()});
             if (bounds.ok) {
                 show("bounds.push_back(\"many\")", callMethod(bounds.outputs[0].get(), "push_back", {many.get()}));
                 deleteObject(bounds.outputs[0].get());
             }
             deleteObject(s.get());
         }},
    };
}
} // namespace

// q7rSteps has internal linkage, so this function is the way in from other sources.
// demo_steps_vqt.cpp declares it by hand, so a change of name, namespace or parameters must be
// made there too.
std::vector<Step> q7rStepsFor() { return q7rSteps(); }

} // namespace demo
