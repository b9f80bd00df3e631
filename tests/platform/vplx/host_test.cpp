// tests/platform/vplx/host_test.cpp - the host class-object system driven
// through the host API against the test module vqtest.so: packages, lazy
// classes, dispatch, bindings, the call boundary, properties and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include <vplx/host_api.h>

namespace {

using namespace vplx::host;
using vplx::PLXNameID;

class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadModule(VQTEST_MODULE)) << lastError(); }
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }

    static Value make(std::int32_t start) {
        Value v = Value::int32(start);
        CallResult r = invoke("VQT.Counter", "make", {v.get()});
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? std::move(r.outputs[0]) : Value();
    }
    static std::int32_t function(const char* name, Args args = {}) {
        CallResult r = callFunction("VQT", name, args);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? static_cast<std::int32_t>(r.output().number()) : -999;
    }
    static std::int32_t releases() { return function("releaseCount"); }
    static std::int32_t get(const Value& counter) {
        CallResult r = callMethod(counter.get(), "get", {});
        EXPECT_TRUE(r.ok) << r.error;
        return static_cast<std::int32_t>(r.output().number());
    }

    std::map<std::string, long> before_;
};

// The package is known by the name its info gives, classes are
// "VQT.<name>" in insertion order, initializeClass runs once on first use.
TEST_F(HostTest, PackageClassesInInsertionOrderAndLazyOnceInitialisation) {
    auto packages = packageNames();
    ASSERT_NE(std::find(packages.begin(), packages.end(), "VQT"), packages.end());
    EXPECT_EQ(classNames("VQT"),
              (std::vector<std::string>{"VQT.Object", "VQT.Counter", "VQT.ReadOnlyCounter", "VQT.Shared", "VQT.Lazy"}));

    Value lazy = Value::text("Lazy");
    EXPECT_EQ(function("classInitCount", {lazy.get()}), 0) << "known but unused: not initialised";
    EXPECT_TRUE(hasClass("VQT.Lazy"));
    EXPECT_EQ(function("classInitCount", {lazy.get()}), 0) << "a lookup alone is no use";
    for (int i = 0; i < 3; ++i) {
        CallResult r = invoke("VQT.Lazy", "ping", {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output().text(), "vqtest 1");
    }
    EXPECT_EQ(function("classInitCount", {lazy.get()}), 1);
}

TEST_F(HostTest, RepeatedPackageInitialisationKeepsOneRegistration) {
    std::int32_t runs = function("initCount");
    ASSERT_TRUE(initializePackage("VQT")) << lastError();
    EXPECT_EQ(function("initCount"), runs + 1);
    EXPECT_EQ(classNames("VQT").size(), 5u);
    // The info handed over on both runs is the same object and stays usable.
    ClassDesc shared;
    ASSERT_TRUE(describeClass("VQT.Shared", &shared)) << lastError();
    EXPECT_EQ(shared.description, "Handed to the package on every initialisation");
    // Functions are not doubled: kindOf still has exactly its two overloads.
    Value c = make(1);
    EXPECT_FALSE(callFunction("VQT", "kindOf", {c.get()}, CallOptions{2, -1}).ok);
}

TEST_F(HostTest, StaticRuleOnMethodAttributeWords) {
    ClassDesc d;
    ASSERT_TRUE(describeClass("VQT.Counter", &d)) << lastError();
    std::map<std::string, std::uint32_t> words;
    for (const auto& m : d.methods) words[m.name] = m.attributes;
    EXPECT_EQ(words["staticZero"], 8u);
    EXPECT_EQ(words["hiddenStatic"], 4096u);
    EXPECT_EQ(words["make"], 8u);
    EXPECT_EQ(words["get"], 512u);

    using vplx::factory::MethodAttributes;
    using vplx::factory::impl::MethodImpl;
    struct Row {
        std::uint32_t in, out;
    } rows[] = {{0, 8}, {4096, 4096}, {512, 520}, {2, 10}, {8, 8}, {4096 | 512, 4096 | 512}};
    for (const Row& row : rows) {
        MethodImpl* m = MethodImpl::createStatic("f", MethodAttributes(row.in), "");
        EXPECT_EQ(m->attributes().word(), row.out) << row.in;
        EXPECT_EQ(m->isStatic(), (row.out & 8u) != 0);
        delete m;
        MethodImpl later("g", MethodAttributes(row.in), "");
        later.makeStatic();
        EXPECT_EQ(later.attributes().word(), row.out) << row.in;
    }
}

TEST_F(HostTest, AnnounceTwiceGivesOneObjectAndDeleteReleasesOnce) {
    Value c = make(5);
    CallResult again = callMethod(c.get(), "same", {});
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.output().object(), c.object()) << "one host object per handle";
    EXPECT_EQ(liveBindings(), before_["vplx.bindings"] + 1);

    void* handle = c.object()->getHandle(PLXNameID("VQT.Counter"));
    ASSERT_NE(handle, nullptr);
    bool isNew = true;
    Value direct(vplx::factory::basic::BindingRegistry::announce(handle, PLXNameID("VQT.Counter"), isNew));
    EXPECT_FALSE(isNew);
    EXPECT_EQ(direct.object(), c.object());

    std::int32_t released = releases();
    ASSERT_TRUE(deleteObject(c.get())) << lastError();
    EXPECT_EQ(releases(), released + 1);
    EXPECT_TRUE(c.object()->isDeleted());
    EXPECT_EQ(c.object()->getHandle(PLXNameID("VQT.Counter")), nullptr);
    EXPECT_FALSE(deleteObject(again.outputs[0].get()));
    EXPECT_EQ(lastError(), "The host object of class 'VQT.Counter' is already deleted");
    EXPECT_EQ(releases(), released + 1) << "a second delete releases nothing";
}

TEST_F(HostTest, NewBindingOfAFreshHandleReportsIsNew) {
    int anchor = 0;  // any address is a handle; this one belongs to no module object
    bool isNew = false;
    Value first(vplx::factory::basic::BindingRegistry::announce(&anchor, PLXNameID("VQT.Nothing"), isNew));
    EXPECT_TRUE(isNew);
    Value second(vplx::factory::basic::BindingRegistry::announce(&anchor, PLXNameID("VQT.Other"), isNew));
    EXPECT_FALSE(isNew);
    EXPECT_EQ(first.object(), second.object());
    EXPECT_STREQ(second.object()->getClassName().c_str(), "VQT.Nothing") << "the first name stays";
    vplx::factory::basic::BindingRegistry::remove(&anchor);
    EXPECT_EQ(first.object()->getHandle(PLXNameID("VQT.Nothing")), nullptr);
    Value null(vplx::factory::basic::BindingRegistry::announce(nullptr, PLXNameID("VQT.Counter"), isNew));
    EXPECT_FALSE(isNew);
    EXPECT_TRUE(null.isEmpty()) << "a null handle announces no object";
}

int gHandleA = 0, gHandleB = 0, gOwner = 0;
const void* testOwner(const void* handle) { return handle == &gHandleA ? &gOwner : nullptr; }

TEST_F(HostTest, SeveralOwnerResolversEachAnswerForTheirOwnHandles) {
    using vplx::factory::basic::BindingRegistry;
    BindingRegistry::setOwnerResolver(&testOwner);
    BindingRegistry::setOwnerResolver(&testOwner);  // installing twice changes nothing
    bool isNew = false;
    Value a(BindingRegistry::announce(&gHandleA, PLXNameID("Test.A"), isNew));
    Value b(BindingRegistry::announce(&gHandleB, PLXNameID("Test.B"), isNew));
    BindingRegistry::retract(&gOwner);
    EXPECT_EQ(a.object()->getHandle(PLXNameID("Test.A")), nullptr) << "owned by gOwner";
    EXPECT_NE(b.object()->getHandle(PLXNameID("Test.B")), nullptr) << "its own owner";
    BindingRegistry::retract(&gHandleB);
    EXPECT_EQ(b.object()->getHandle(PLXNameID("Test.B")), nullptr);

    // The module's resolver still answers for its handles.
    Value c = make(1);
    CallResult ro = callMethod(c.get(), "asReadOnly", {});
    ASSERT_TRUE(callFunction("VQT", "retract", {c.get()}).ok) << lastError();
    EXPECT_EQ(ro.output().object()->getHandle(PLXNameID("VQT.ReadOnlyCounter")), nullptr);
}

TEST_F(HostTest, DroppingTheLastArrayReleasesOnceToo) {
    std::int32_t released = releases();
    { Value c = make(1); }
    EXPECT_EQ(releases(), released + 1);
}

TEST_F(HostTest, RetractDropsEveryBindingOfTheObject) {
    Value c = make(2);
    CallResult ro = callMethod(c.get(), "asReadOnly", {});
    CallResult peek = callMethod(c.get(), "peek", {});
    ASSERT_TRUE(ro.ok && peek.ok) << ro.error << peek.error;
    EXPECT_EQ(liveBindings(), before_["vplx.bindings"] + 3);
    EXPECT_NE(ro.output().object(), c.object()) << "each view has its own host object";

    std::int32_t released = releases();
    ASSERT_TRUE(callFunction("VQT", "retract", {c.get()}).ok) << lastError();
    EXPECT_EQ(liveBindings(), before_["vplx.bindings"]);
    for (const Value* v : {&c, &ro.outputs[0], &peek.outputs[0]}) {
        EXPECT_EQ(v->object()->getHandle(v->object()->getClassName()), nullptr);
        EXPECT_FALSE(v->object()->isDeleted()) << "retracted objects stay alive";
    }
    EXPECT_TRUE(deleteObject(c.get()));
    EXPECT_EQ(releases(), released) << "no releaseInstance for a retracted binding";
}

TEST_F(HostTest, ObjectsOfAnUnregisteredClassReleaseOnceThroughTheRoot) {
    Value c = make(3);
    CallResult peek = callMethod(c.get(), "peek", {});
    ASSERT_TRUE(peek.ok) << peek.error;
    vplx::PLXInterface* p = peek.output().object();
    EXPECT_STREQ(p->getClassName().c_str(), "VQT.CounterPeek");
    EXPECT_NE(p->getHandle(PLXNameID("VQT.CounterPeek")), nullptr);
    EXPECT_NE(p->getHandle(PLXNameID("VQT.Object")), nullptr) << "the package root finds the handle";
    EXPECT_NE(p->getHandle(PLXNameID("VQT.ImmutableObject")), nullptr) << "so does the immutable root";
    EXPECT_EQ(p->getHandle(PLXNameID("VQT.Counter")), nullptr);
    EXPECT_EQ(p->getHandle(PLXNameID("VQT.ImmutableCounterPeek")), nullptr);

    std::int32_t released = releases();
    ASSERT_TRUE(deleteObject(peek.outputs[0].get()));
    EXPECT_EQ(releases(), released + 1);
    peek.outputs.clear();
    EXPECT_EQ(releases(), released + 1);
}

TEST_F(HostTest, HandleRuleFollowsClassSuperclassesAndRoot) {
    Value c = make(4);
    vplx::PLXInterface* o = c.object();
    EXPECT_NE(o->getHandle(PLXNameID("VQT.Counter")), nullptr);
    EXPECT_NE(o->getHandle(PLXNameID("VQT.Object")), nullptr);
    EXPECT_EQ(o->getHandle(PLXNameID("VQT.ReadOnlyCounter")), nullptr);
    EXPECT_EQ(o->getHandle(PLXNameID("Q7R.Object")), nullptr);
    // Both roots of the package, whatever the class lists: the second one is
    // not a registered class of the test package at all.
    EXPECT_NE(o->getHandle(PLXNameID("VQT.ImmutableObject")), nullptr);
    EXPECT_EQ(o->getHandle(PLXNameID("Q7R.ImmutableObject")), nullptr);
    EXPECT_EQ(o->getHandle(PLXNameID("VQT.Immutable")), nullptr);
    EXPECT_EQ(o->getHandle(PLXNameID("VQT.ImmutableObjects")), nullptr);
}

TEST_F(HostTest, AssertionBecomesHostErrorWithExactText) {
    Value c = make(0);
    CallResult r = callMethod(c.get(), "popEmpty", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "sequence is empty");
    EXPECT_EQ(lastError(), "sequence is empty");
    EXPECT_TRUE(r.outputs.empty());

    Value text = Value::text("You cannot set a read-only property");
    r = callMethod(c.get(), "fail", {text.get()});
    EXPECT_EQ(r.error, "You cannot set a read-only property");
}

TEST_F(HostTest, ScalarSlotsAndTexts) {
    CallResult r = callFunction("VQT", "negative", {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output().kind(), qvKindInt32);
    EXPECT_EQ(qvGetInt32Value(r.output().get()), -1);
    EXPECT_EQ(vplx::Slot::fromInt32(-1).word(), ~std::uint64_t{0}) << "sign-extended to the slot";
    EXPECT_EQ(vplx::Slot::fromUInt32(0xFFFFFFFFu).word(), 0xFFFFFFFFull);

    Value tenth = Value::real(0.1);
    r = callFunction("VQT", "narrow", {tenth.get()});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output().kind(), qvKindSingle);
    EXPECT_EQ(qvGetSingleValue(r.output().get()), 0.1f);
    EXPECT_NE(r.output().number(), 0.1) << "narrowed to 32 bits";
    EXPECT_EQ(vplx::Slot::fromSingle(0.1f).real(), static_cast<double>(0.1f));

    Value c = make(3);
    Value half = Value::real(0.5);
    r = callMethod(c.get(), "scaled", {half.get()});
    EXPECT_EQ(r.output().number(), 1.5);
    r = callMethod(c.get(), "isPositive", {});
    EXPECT_EQ(r.output().kind(), qvKindLogical);
    EXPECT_TRUE(qvGetLogicalValue(r.output().get()));

    qvArray* abc = qvCreateString("abc");
    char* text = qvArray2String(abc);
    EXPECT_STREQ(text, "abc");
    qvFree(text);
    qvDestroyArray(abc);
    Value empty = Value::empty();
    EXPECT_FALSE(omGetArrayElement(empty.get(), 0));
    EXPECT_FALSE(plxiGetArrayElement(empty.get(), 0));
    EXPECT_TRUE(omGetArrayElement(c.get(), 0));
    EXPECT_FALSE(omGetArrayElement(c.get(), 1));
}

// A scalar input of its own kind crosses as it is; one of another numeric
// kind by the host's conversion rules (refused when the value does not fit).
// Either way the module sees exactly the value the rules give, signs of zero
// and NaNs included.
TEST_F(HostTest, ScalarInputsOfEveryKindReachTheModuleExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* type;
        Value input;
        bool ok;
        double expected;  ///< read back as a number (NaN: a NaN)
        bool negative;    ///< the sign bit of the answer
    };
    Case cases[] = {
        {"logical scalar", Value::logical(true), true, 1, false},
        {"logical scalar", Value::logical(false), true, 0, false},
        {"logical scalar", Value::real(-2.5), true, 1, false},
        {"logical scalar", Value::int32(0), true, 0, false},
        {"uint32 scalar", Value::uint32(4294967295u), true, 4294967295.0, false},
        {"uint32 scalar", Value::int32(7), true, 7, false},
        {"uint32 scalar", Value::int32(-1), false, 0, false},
        {"uint32 scalar", Value::real(0.5), false, 0, false},
        {"double scalar", Value::real(-0.0), true, 0, true},
        {"double scalar", Value::real(1e300), true, 1e300, false},
        {"double scalar", Value::real(nan), true, nan, false},
        {"double scalar", Value::int32(-3), true, -3, true},
        {"double scalar", Value::logical(true), true, 1, false},
        {"single scalar", Value::single(-0.0f), true, 0, true},
        {"single scalar", Value::single(1.5f), true, 1.5, false},
        {"single scalar", Value::single(std::numeric_limits<float>::quiet_NaN()), true, nan, false},
        {"single scalar", Value::real(0.1), true, static_cast<double>(0.1f), false},
        {"single scalar", Value::uint32(16777217u), true, 16777216.0, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " from " + c.input.toString());
        CallResult r = callFunction("VQT", std::string("echo ") + c.type, {c.input.get()});
        ASSERT_EQ(r.ok, c.ok) << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find(std::string("expected ") + c.type), std::string::npos) << r.error;
            continue;
        }
        EXPECT_EQ(std::string(qvKindName(r.output().kind())), c.type);
        const double got = r.output().number();
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << got;
        else EXPECT_EQ(got, c.expected);
        EXPECT_EQ(std::signbit(got), c.negative);
    }
}

// Every row a clear host error, no crash, nothing leaked.
TEST_F(HostTest, BadInputIsAClearHostError) {
    Value c = make(1);
    Value dead = make(2);
    ASSERT_TRUE(deleteObject(dead.get()));
    Value text = Value::text("x"), five = Value::int32(5), empty = Value::empty(), huge = Value::real(1e10);
    qvObject* liveThenDead[] = {c.object(), dead.object()};
    Value pair(qvCreateObjectArray(liveThenDead, 2));
    struct Row {
        const char* what;
        CallResult result;
        const char* error;
    } rows[] = {
        {"fewer inputs than declared", invoke("VQT.Counter", "scaled", {c.get()}),
         "'VQT.Counter.scaled' expects 2 inputs, got 1"},
        {"no overload by count", invoke("VQT.Counter", "increment", {}),
         "No overload of 'VQT.Counter.increment' takes 0 inputs"},
        {"wrong array kind", invoke("VQT.Counter", "scaled", {c.get(), text.get()}),
         "Input 1 of 'VQT.Counter.scaled': expected double scalar, got char vector"},
        {"number for an object", invoke("VQT.Counter", "get", {five.get()}),
         "Input 0 of 'VQT.Counter.get': expected VQT.Counter, got int32 scalar"},
        {"out of int32 range", invoke("VQT.Counter", "increment", {c.get(), huge.get()}),
         "Input 1 of 'VQT.Counter.increment': expected int32 scalar, got double scalar"},
        {"missing input", invoke("VQT.Counter", "get", {nullptr}), "Input 0 of 'VQT.Counter.get' is missing"},
        {"deleted object input", invoke("VQT.Counter", "get", {dead.get()}),
         "Input 0 of 'VQT.Counter.get' is a deleted host object"},
        {"deleted object target", callMethod(dead.get(), "get", {}),
         "'get' on a deleted host object of class 'VQT.Counter'"},
        {"not an object target", callMethod(five.get(), "get", {}), "'get' needs a host object, got int32 scalar"},
        {"empty object input (module refuses)", invoke("VQT.Counter", "get", {empty.get()}),
         "Cannot access NULL ref. Use isValid() before calling methods"},
        {"unknown method", invoke("VQT.Counter", "nosuch", {}), "No method 'nosuch' in class 'VQT.Counter'"},
        {"unknown class", invoke("VQT.Nope", "get", {}), "Undefined class 'VQT.Nope'"},
        {"unknown package", callFunction("NOPE", "f", {}), "Undefined package 'NOPE'"},
        {"unknown function", callFunction("VQT", "nosuch", {}), "No function 'nosuch' in package 'VQT'"},
        {"overload index out of range", invoke("VQT.Counter", "increment", {c.get()}, CallOptions{5, -1}),
         "'VQT.Counter.increment' has no overload 5"},
        {"unknown property", getProperty(c.get(), "nosuch"), "No property 'nosuch' in class 'VQT.Counter'"},
        {"read-only property", setProperty(c.get(), "id", five.get()), "Property 'id' is read-only"},
        {"property of wrong kind", setProperty(c.get(), "value", text.get()),
         "expected int32 scalar, got char vector"},
        {"deleted object after element 0 of a property value", setProperty(c.get(), "label", pair.get()),
         "Input 1 of 'label' is a deleted host object"},
        {"constructor without", construct("VQT.ReadOnlyCounter", {}), "Class 'VQT.ReadOnlyCounter' has no constructor"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(row.result.ok) << row.what;
        EXPECT_EQ(row.result.error, row.error) << row.what;
    }
    EXPECT_EQ(get(c), 1) << "nothing changed the object";
}

TEST_F(HostTest, OverloadsByCountThenByClassOrByIndex) {
    Value c = make(10);
    ASSERT_TRUE(callMethod(c.get(), "increment", {}).ok);
    EXPECT_EQ(get(c), 11);
    Value step = Value::int32(-4);
    ASSERT_TRUE(callMethod(c.get(), "increment", {step.get()}).ok);
    EXPECT_EQ(get(c), 7);

    CallResult ro = callMethod(c.get(), "asReadOnly", {});
    EXPECT_EQ(function("kindOf", {c.get()}), 1);
    EXPECT_EQ(function("kindOf", {ro.outputs[0].get()}), 2);
    CallResult forced = callFunction("VQT", "kindOf", {c.get()}, CallOptions{1, -1});
    ASSERT_TRUE(forced.ok) << forced.error;
    EXPECT_EQ(forced.output().number(), 2.0);
    EXPECT_EQ(callMethod(ro.outputs[0].get(), "get", {}).output().number(), 7.0) << "ReadOnlyCounter.get";
}

TEST_F(HostTest, ConstructorBindsTheObjectUnderConstruction) {
    std::int32_t released = releases();
    {
        CallResult r = construct("VQT.Counter", {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_STREQ(r.output().object()->getClassName().c_str(), "VQT.Counter");
        EXPECT_NE(r.output().object()->getHandle(PLXNameID("VQT.Counter")), nullptr);
        EXPECT_EQ(get(r.outputs[0]), 0);
        CallResult inherited = callMethod(r.outputs[0].get(), "isvalid", {});
        EXPECT_TRUE(qvGetLogicalValue(inherited.output().get())) << "found in the superclass";
    }
    EXPECT_EQ(releases(), released + 1);
}

TEST_F(HostTest, FailingConstructorReleasesWhatItBoundOnce) {
    std::int32_t released = releases();
    Value five = Value::int32(5), minus = Value::int32(-1);
    CallResult ok = construct("VQT.Counter", {five.get()});
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(get(ok.outputs[0]), 5) << "the overload with a start value";
    CallResult refused = construct("VQT.Counter", {minus.get()});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "negative start");
    EXPECT_TRUE(refused.outputs.empty());
    EXPECT_EQ(releases(), released + 1) << "the half-made object is released once";
    EXPECT_EQ(construct("VQT.Counter", {five.get(), five.get()}).error,
              "No overload of 'VQT.Counter.VQT.Counter' takes 2 inputs");
}

TEST_F(HostTest, OutputCountAsAskedAndAsLeft) {
    Value c = make(1);
    for (int asked : {0, 1, 2}) {
        CallResult r = callMethod(c.get(), "isPositive", {}, CallOptions{-1, asked});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, asked == 0 ? 1u : static_cast<std::uint32_t>(asked));
    }
    CallResult none = callMethod(c.get(), "increment", {});
    EXPECT_EQ(none.outputCount, 0u);
    EXPECT_TRUE(none.outputs.empty());
}

TEST_F(HostTest, OutputsBeyondTheInlineRoomAreKeptInOrderAndMoveWithTheResult) {
    Value c = make(1);
    for (int asked : {3, 5}) {
        CallResult r = callMethod(c.get(), "isPositive", {}, CallOptions{-1, asked});
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.outputs.size(), static_cast<std::size_t>(asked));
        EXPECT_EQ(r.outputs[0].kind(), qvKindLogical);
        for (std::size_t i = 1; i < r.outputs.size(); ++i) EXPECT_TRUE(r.outputs[i].isEmpty()) << i;
        EXPECT_EQ(r.outputs.front().get(), r.outputs[0].get());
        EXPECT_EQ(r.outputs.back().get(), r.outputs[static_cast<std::size_t>(asked) - 1].get());
        EXPECT_THROW(r.outputs.at(static_cast<std::size_t>(asked)), std::out_of_range);
        qvArray* first = r.outputs[0].get();
        CallResult moved = std::move(r);
        EXPECT_EQ(moved.outputs.size(), static_cast<std::size_t>(asked));
        EXPECT_EQ(moved.outputs[0].get(), first) << "the same array, not a copy";
        EXPECT_TRUE(r.outputs.empty());
    }
}

int gSharedOwner = 0, gFormA = 0, gFormB = 0, gFormC = 0;
const void* sharedOwner(const void* handle) {
    return (handle == &gFormA || handle == &gFormB || handle == &gFormC) ? &gSharedOwner : nullptr;
}

TEST_F(HostTest, BindingsMadeBeforeTheirResolverAreFiledUnderItsOwner) {
    using vplx::factory::basic::BindingRegistry;
    bool isNew = false;
    // A and B are bound while no resolver knows them: each is its own owner.
    Value a(BindingRegistry::announce(&gFormA, PLXNameID("Test.A"), isNew));
    Value b(BindingRegistry::announce(&gFormB, PLXNameID("Test.B"), isNew));
    BindingRegistry::setOwnerResolver(&sharedOwner);
    Value c(BindingRegistry::announce(&gFormC, PLXNameID("Test.C"), isNew));
    Value again(BindingRegistry::announce(&gFormA, PLXNameID("Test.A"), isNew));
    EXPECT_FALSE(isNew) << "A is still found after the resolver came";
    EXPECT_EQ(again.object(), a.object());
    const std::size_t before = BindingRegistry::size();
    BindingRegistry::retract(&gSharedOwner);
    EXPECT_EQ(BindingRegistry::size(), before - 3) << "all three forms go with their owner";
    for (const Value* v : {&a, &b, &c}) EXPECT_EQ(v->object()->getHandle(v->object()->getClassName()), nullptr);
}

int gKnownOwner = 0, gKnownForm = 0;
const void* knownOwner(const void* handle) { return handle == &gKnownForm ? &gKnownOwner : nullptr; }

TEST_F(HostTest, AnnouncingWithTheOwnerKnownFilesWhereTheResolverWould) {
    using vplx::factory::basic::BindingRegistry;
    BindingRegistry::setOwnerResolver(&knownOwner);
    bool isNew = false;
    Value owned(BindingRegistry::announceOwned(&gKnownForm, &gKnownOwner, PLXNameID("Test.Known"), isNew));
    EXPECT_TRUE(isNew);
    Value again(BindingRegistry::announce(&gKnownForm, PLXNameID("Test.Known"), isNew));
    EXPECT_FALSE(isNew) << "the resolver's lookup finds what was filed with the owner given";
    EXPECT_EQ(again.object(), owned.object());
    BindingRegistry::retract(&gKnownOwner);
    EXPECT_EQ(owned.object()->getHandle(PLXNameID("Test.Known")), nullptr);
    Value empty(BindingRegistry::announceOwned(nullptr, &gKnownOwner, PLXNameID("Test.Known"), isNew));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(isNew);
}

/// An object of another family in an object array: never taken for a host
/// object (its type tag is not the host's).
struct Foreign : qvObject {
    int references = 0;
    void qvAddRef() noexcept override { ++references; }
    void qvRelease() noexcept override { --references; }
    const char* qvClassName() const noexcept override { return "VQT.Counter"; }
};

TEST_F(HostTest, ObjectsOfAnotherFamilyAreNoHostObjects) {
    Foreign foreign;
    qvObject* element = &foreign;
    Value array(qvCreateObjectArray(&element, 1));
    EXPECT_EQ(array.object(), nullptr);
    EXPECT_EQ(omGetArrayElement(array.get(), 0).get(), nullptr);
    CallResult r = callMethod(array.get(), "get", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "'get' needs a host object, got object");
    EXPECT_TRUE(deleteObject(array.get())) << "nothing of the host's to delete";
    EXPECT_EQ(foreign.references, 1) << "the array's reference only: not released as a host object";
}

TEST_F(HostTest, VariableInputsAndStaticDispatch) {
    Value a = Value::int32(1), b = Value::text("b"), o = make(1);
    EXPECT_EQ(function("countInputs", {a.get()}), 1);
    EXPECT_EQ(function("countInputs", {a.get(), b.get(), o.get()}), 3);
    EXPECT_EQ(function("countInputs", {}), 0) << "variable inputs: the method decides what is too few";
    // Static methods called on an object do not receive it.
    CallResult made = callMethod(o.get(), "make", {a.get()});
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_NE(made.output().object(), o.object());
}

TEST_F(HostTest, TypedAndHandMadeProperties) {
    Value c = make(3);
    CallResult v = getProperty(c.get(), "value");
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.output().kind(), qvKindInt32);
    EXPECT_EQ(v.output().number(), 3.0);
    Value nine = Value::int32(9);
    ASSERT_TRUE(setProperty(c.get(), "value", nine.get()).ok);
    EXPECT_EQ(get(c), 9);

    Value name = Value::text("first");
    ASSERT_TRUE(setProperty(c.get(), "name", name.get()).ok);
    CallResult n = getProperty(c.get(), "name");
    EXPECT_EQ(n.output().kind(), qvKindCharVector);
    EXPECT_EQ(n.output().text(), "first");
    EXPECT_EQ(getProperty(c.get(), "id").output().kind(), qvKindUInt32);

    EXPECT_FALSE(qvGetLogicalValue(hasProperty(c.get(), "label").output().get()));
    EXPECT_EQ(getProperty(c.get(), "label").error, "label is not set");
    Value label = Value::text("tag");
    ASSERT_TRUE(setProperty(c.get(), "label", label.get()).ok);
    EXPECT_TRUE(qvGetLogicalValue(hasProperty(c.get(), "label").output().get()));
    EXPECT_EQ(getProperty(c.get(), "label").output().text(), "tag");
    ASSERT_TRUE(removeProperty(c.get(), "label").ok);
    EXPECT_FALSE(qvGetLogicalValue(hasProperty(c.get(), "label").output().get()));
    EXPECT_EQ(hasProperty(c.get(), "value").error,
              "Property 'value' of class 'VQT.Counter' has no method hasValue");
}

TEST_F(HostTest, DescriptionKeepsInterleavedRegistrationOrder) {
    ClassDesc d;
    ASSERT_TRUE(describeClass("VQT.Counter", &d)) << lastError();
    ASSERT_GE(d.members.size(), 6u);
    EXPECT_TRUE(d.interleaved());
    auto nameOf = [&](const MemberDesc& m) {
        return m.kind == MemberDesc::Method ? "m:" + d.methods[m.index].name : "p:" + d.properties[m.index].name;
    };
    std::vector<std::string> first;
    for (std::size_t i = 0; i < 5; ++i) first.push_back(nameOf(d.members[i]));
    EXPECT_EQ(first, (std::vector<std::string>{"m:VQT.Counter", "m:VQT.Counter", "m:get", "m:increment", "p:value"}));
    EXPECT_EQ(nameOf(d.members[5]), "m:increment");
    ASSERT_EQ(d.superclasses.size(), 1u);
    EXPECT_EQ(d.superclasses[0].name, "VQT.Object");
    EXPECT_TRUE(d.superclasses[0].flags[0] && !d.superclasses[0].flags[1] && d.superclasses[0].flags[2]);
    for (const auto& p : d.properties) {
        if (p.name == "label") {
            EXPECT_EQ(p.accessors, (std::vector<std::string>{"get", "set", "has", "remove"}));
        }
        if (p.name == "id") {
            EXPECT_EQ(p.accessors, (std::vector<std::string>{"get"}));
            EXPECT_EQ(p.attributes, 2048u);
        }
    }
}

TEST_F(HostTest, ResolvedMethodHandleCallsWithoutLookup) {
    Value c = make(2);
    MethodHandle h = findMethod("VQT.Counter", "get", 1);
    ASSERT_TRUE(h);
    CallResult r = invoke(h, {c.get()});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output().number(), 2.0);
    EXPECT_FALSE(findMethod("VQT.Counter", "get", 3));
    EXPECT_TRUE(findMethod("VQT.Counter", "increment", 2));
}

TEST_F(HostTest, ModuleLoadingFailuresAreReported) {
    EXPECT_FALSE(loadModule("/nonexistent/missing.so"));
    EXPECT_NE(lastError().find("Cannot load module '/nonexistent/missing.so'"), std::string::npos) << lastError();
    EXPECT_EQ(moduleNameFromPath("/a/b/libq7r_bx.so"), "q7r_bx");
    EXPECT_EQ(moduleNameFromPath("q7r_bx.so"), "q7r_bx");
    ModuleInfo info;
    ASSERT_TRUE(loadModule(VQTEST_MODULE, &info));
    EXPECT_EQ(info.name, "vqtest");
    EXPECT_TRUE(info.packages.empty()) << "the entry point registers its package once only";
}

} // namespace
