// tests/core/call_boundary_test.cpp - the module's one call boundary: what a
// call into the library or a dependency throws reaches the host as a clear
// library error and changes nothing; calls out to host functions turn the
// host's failure into one.
#include "support.h"

#include <dfx/dfx.h>
#include <q7r/q7r.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

using namespace q7r_bx_test;
using vplx::host::Value;

namespace {

// Each function here takes one Q7R::Model by value, the shape functionRecord() wraps, and ends in
// a different way: a standard exception, an allocation failure, a thrown value that is no
// exception class, a library assertion, and a normal return.
void throwsPlain(Q7R::Model) { throw std::runtime_error("index file is corrupt"); }
void throwsBadAlloc(Q7R::Model) { throw std::bad_alloc(); }
void throwsNumber(Q7R::Model) { throw 42; }
void libraryRefuses(Q7R::Model) { q7rAssertAlways("The model is locked"); }
void succeeds(Q7R::Model) {}

/// What a record raises when invoked with `inputs`: (is a library error, text);
/// "" when it raises nothing.
std::pair<bool, std::string> raised(vplx::PLXMethodInfo& method, std::uint32_t inputCount, vplx::Slot* inputs) {
    // One output is asked for even though the wrapped functions return void. After a throw the
    // slot is not looked at again.
    std::uint32_t outputCount = 1;
    vplx::Slot outputs[1];
    try {
        method.invoke(vplx::PLXClient::host(), &outputCount, outputs, inputCount, inputs);
    } catch (const Q7R::Exception& e) {
        // The library error is told apart by its type, so a raw std::runtime_error that got
        // through the boundary would end in the catch-all below and yield false.
        return {true, e.what()};
    } catch (...) {
        return {false, "not a library error"};
    }
    // Reached when invoke() returned normally; the output array belongs to this caller and must be
    // destroyed here, or the live counts would not balance.
    qvDestroyArray(outputs[0].array());
    return {true, ""};
}

// Builds the record the module would register for a package function. The index sequence of length
// 1 matches the single Model parameter, and the unique_ptr takes over the raw pointer the maker
// returns.
template <class R>
std::unique_ptr<vplx::factory::impl::MethodImpl> functionRecord(const char* name, R (*function)(Q7R::Model)) {
    return std::unique_ptr<vplx::factory::impl::MethodImpl>(Q7R::bx::detail::makeGenericMethod(
        name, {}, true, "", function, std::make_index_sequence<1>()));
}

// Gives each test a fresh model with one property in it. The base set-up runs first and the base
// tear-down last, so both handles are created and dropped inside the span in which live objects
// are counted.
class CallBoundaryTest : public LiveCountsTest {
protected:
    void SetUp() override {
        LiveCountsTest::SetUp();
        model = Q7R::createModel();
        property = model.create<Q7R::Property>();
    }
    void TearDown() override {
        // Assigning an empty handle drops the fixture's reference. Both must be gone before the
        // base tear-down, or they would show up as still alive.
        property = Q7R::Property();
        model = Q7R::Model();
        LiveCountsTest::TearDown();
    }
    Q7R::Model model;
    Q7R::Property property;
};

TEST_F(CallBoundaryTest, WhatACallThrowsBecomesOneClearLibraryError) {
    struct Case {
        std::unique_ptr<vplx::factory::impl::MethodImpl> record;
        std::string expected;
    };
    // The name given to each record has to reappear in the expected text, except for "lock": a
    // library error passes through with its own words and gets no prefix.
    Case cases[] = {
        {functionRecord("save", &throwsPlain), "Internal error in save: index file is corrupt"},
        {functionRecord("grow", &throwsBadAlloc), "Out of memory while running grow"},
        {functionRecord("poke", &throwsNumber), "Internal error in poke: an unknown exception was thrown"},
        {functionRecord("lock", &libraryRefuses), "The model is locked"},
        {functionRecord("succeed", &succeeds), ""},
    };
    Value modelHost = announce(model);
    // Taken by reference because a Case holds a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        vplx::Slot inputs[1] = {vplx::Slot::fromArray(modelHost.get())};
        const auto error = raised(*c.record, 1, inputs);
        // Holds for the "succeed" row too, since raised() answers {true, ""} when nothing was
        // thrown.
        EXPECT_TRUE(error.first) << c.record->getName() << ": " << error.second;
        EXPECT_EQ(error.second, c.expected) << c.record->getName();
        // Raised like every library error: the stack trace starts with it.
        if (!c.expected.empty()) {
            // rfind() with position 0 can match at the very start only, so this is a prefix test:
            // for "grow" the trace has to begin with "Out of memory while running grow" and a line
            // break.
            EXPECT_EQ(Q7R::getLastExceptionStackTrace().rfind(c.expected + "\n", 0), 0u) << c.record->getName();
        }
    }
    // One host object serves all the calls, so it is let go after the loop.
    releaseUnregistered(modelHost);
}

TEST_F(CallBoundaryTest, TheInputCountIsCheckedBeforeAnythingRuns) {
    auto record = functionRecord("save", &throwsPlain);
    // The wrapped function would throw "index file is corrupt"; getting the count message instead
    // shows that it was not entered. With a count of 0 the inputs may be null.
    EXPECT_EQ(raised(*record, 0, nullptr).second, "Not enough input arguments: save takes 1, got 0");
}

// A table of the library whose write fails inside the dependency it stores
// through: the host sees a clear error, the object is unchanged.
Q7R::Object passGet(Q7R::ReferenceCountingIntf* o, Q7R::Deviant d, unsigned i) {
    // Reads go to the real property table, so what the test sees after the failed write is the
    // object's true state.
    return Q7R::NSInterface::PropertyIntf::sIntrospectiveMethods.get(o, d, i);
}
bool passHas(Q7R::ReferenceCountingIntf* o, Q7R::Deviant d, unsigned i) {
    return Q7R::NSInterface::PropertyIntf::sIntrospectiveMethods.has(o, d, i);
}
// Throws before touching its arguments, as a plain exception that the library knows nothing about.
void failingSet(Q7R::ReferenceCountingIntf*, Q7R::Deviant, unsigned, const Q7R::Object&) {
    throw std::runtime_error("storage backend unavailable");
}
// Real get and has, a failing set, and null for the operations this test does not use.
const Q7R::IntrospectiveMethods kFailingTable = {&passGet, &passHas,  &failingSet, nullptr,
                                                 nullptr,  nullptr,   nullptr,     Q7R::MetaclassId::Property};
constexpr std::uint32_t kClassIndex = 6;  // "class" of Property

TEST_F(CallBoundaryTest, ALibraryWriteThatThrowsAPlainErrorChangesNothing) {
    Q7R::Class target = model.create<Q7R::Class>();
    Value self = announce(Q7R::Object(property));
    Value value = announce(Q7R::Object(target));
    // Counted after the target was announced, so the host's own reference is already included and
    // any difference later comes from the failed call.
    const int refsBefore = target.getImpl()->numRef();
    Q7R::bx::Q7rbxSetter setter("setClass", {}, &kFailingTable, kClassIndex);
    // Inputs are declared in the order of the slots below: the object itself first, then the value
    // to store.
    setter.signature()->addInput("Q7R.Property", "self");
    setter.signature()->addInput("Q7R.Class", "value");
    vplx::Slot inputs[2] = {vplx::Slot::fromArray(self.get()), vplx::Slot::fromArray(value.get())};
    const auto error = raised(setter, 2, inputs);
    EXPECT_TRUE(error.first);
    EXPECT_EQ(error.second, "Internal error in setClass: storage backend unavailable");
    // Asked through the forwarding has: the property must still have no class after the failed
    // write.
    EXPECT_FALSE(kFailingTable.has(property.getImpl(), property.getDeviant(), kClassIndex));
    // A reference taken while converting the value must be given back even though the write threw.
    EXPECT_EQ(target.getImpl()->numRef(), refsBefore);
    releaseUnregistered(self);
    releaseUnregistered(value);
}

TEST_F(CallBoundaryTest, ARefusalOfTheHostsOwnApiKeepsTheHostsText) {
    Value text(qvCreateString("x"));
    std::string error;
    try {
        // A char array is offered where an int32 scalar is required, so the host's API itself
        // refuses. callHost() has to turn that into a library error without adding a prefix.
        Q7R::bx::callHost([&] { (void)vplx::slotFromArray(vplx::PLXNameID("int32 scalar"), text.get()); });
    } catch (const Q7R::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "expected int32 scalar, got char vector");
    // When nothing is thrown, callHost() hands back the result of the callable.
    EXPECT_EQ(Q7R::bx::callHost([] { return 5; }), 5);
}

TEST_F(CallBoundaryTest, AFailingHostFunctionBecomesALibraryErrorAndLeavesNoOutputs) {
    // Functions are registered with the host by name and outlive this scope, hence the two
    // unregister calls at the end.
    dfx::registerFunction("onChange", [](int, qvArray*[], int, qvArray*[]) {
        throw std::runtime_error("listener exploded");
    });
    dfx::registerFunction("echo", [](int, qvArray* outputs[], int, qvArray* inputs[]) {
        // Shares the input array and makes no new one, which is why the test can compare the two
        // pointers.
        outputs[0] = qvShareArray(inputs[0]);
    });
    struct Case {
        const char* function;
        std::string expected;
    };
    const Case cases[] = {
        {"onChange", "The host function 'onChange' failed: listener exploded"},
        {"noSuchFunction", "The host function 'noSuchFunction' failed: Undefined function 'noSuchFunction'"},
        {"echo", ""},
    };
    for (const Case& c : cases) {
        Value text(qvCreateString("payload"));
        qvArray* inputs[1] = {text.get()};
        // Starts as null, so a pointer found here after the call was put there by the call.
        qvArray* outputs[1] = {nullptr};
        std::string error;
        try {
            Q7R::bx::callHostFunction(c.function, 1, outputs, 1, inputs);
        } catch (const Q7R::Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.expected) << c.function;
        if (c.expected.empty()) {
            ASSERT_NE(outputs[0], nullptr);
            // The output must be the very array "echo" returned, not a copy of it.
            EXPECT_EQ(outputs[0], text.get());
        } else {
            EXPECT_EQ(outputs[0], nullptr) << c.function;
        }
        // Runs for each row; on the failing ones the pointer is still null. For "echo" it gives
        // back the share taken by the function, while text keeps its own.
        qvDestroyArray(outputs[0]);
    }
    dfx::unregisterFunction("onChange");
    dfx::unregisterFunction("echo");
}

} // namespace
