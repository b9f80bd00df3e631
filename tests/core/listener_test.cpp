// tests/core/listener_test.cpp - the change-listener package functions over
// the change report class of the service classes, driven through the host
// as a script would.
#include "support.h"

#include <q7r/model_core.h>
#include <q7r/q7r.h>

#include <string>
#include <vector>

using namespace q7r_bx_test;
using Q7R::bx::ModelListenerKind;
using vplx::host::Value;

namespace {

/// A package being filled that only counts what it is given.
class CountingPackage : public vplx::PLXPackage {
public:
    const char* getName() const override { return "Q7R"; }
    // Keeps the bare pointer and does not delete it, unlike addFunction() below.
    void addClass(vplx::PLXClassInfo* info) override { classes.push_back(info); }
    // The package owns the method it is given. Its name is copied into a string first, because the
    // pointer from getName() may not be used once the method is deleted.
    void addFunction(vplx::PLXMethodInfo* method) override {
        names.push_back(method->getName());
        delete method;
    }
    std::vector<vplx::PLXClassInfo*> classes;
    std::vector<std::string> names;
};

// Loads the module and has the package described before the base set-up, so that what the module
// creates once per process stays out of each test's balance. The model is created after that and
// therefore is counted.
class ListenerTest : public LiveCountsTest {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp() at once, so no model is created when the module cannot be
        // loaded.
        ASSERT_TRUE(vplx::host::loadModule(Q7RBX_MODULE_PATH)) << vplx::host::lastError();
        vplx::host::PackageDesc package;
        ASSERT_TRUE(vplx::host::describePackage("Q7R", &package)) << vplx::host::lastError();
        LiveCountsTest::SetUp();
        model = Q7R::createModel();
    }
    void TearDown() override {
        // The table of listener names is shared by the whole process; emptying it keeps names from
        // reaching the next test. It is done while the model still exists.
        Q7R::bx::modelListeners().clear();
        model = Q7R::Model();
        LiveCountsTest::TearDown();
    }
    // Asks the library how many listeners of a kind hang on the model, independently of the names
    // kept in modelListeners(). Tests check both sides, as the two must agree. A model without a
    // core counts as 0.
    std::size_t holdersOf(Q7R::internal::ListenerKind kind) const {
        Q7R::internal::ModelCore* core = Q7R::internal::ModelCore::ofDeviant(model.getDeviant());
        return core == nullptr ? 0 : core->listenerCount(model.getDeviant(), kind);
    }
    Q7R::Model model;
};

TEST_F(ListenerTest, TheReportClassReachesThePackageOnceAcrossInitialisations) {
    CountingPackage package;
    // Two rounds on one package stand for two initialisations: the three functions are handed over
    // each time, which makes six names, but the class not even once.
    Q7R::bx::registerChangeListenerFunctions(&package);
    Q7R::bx::registerChangeListenerFunctions(&package);
    // The host has it from the module's own initialisation already.
    EXPECT_TRUE(package.classes.empty());
    EXPECT_EQ(package.names, (std::vector<std::string>{"registerObservingListener", "registerValidatorOnCommit",
                                                       "registerModifierOnCommit",  "registerObservingListener",
                                                       "registerValidatorOnCommit", "registerModifierOnCommit"}));
    ASSERT_TRUE(vplx::host::initializePackage("Q7R")) << vplx::host::lastError();
    const auto classes = vplx::host::classNames("Q7R");
    // Asks the host itself after another real initialisation: one entry, neither missing nor
    // doubled.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "Q7R.ReportOfChanges"), 1);
    Q7R::bx::registerChangeListenerFunctions(nullptr);  // no package: nothing, no crash
}

TEST_F(ListenerTest, RegisteringTwiceKeepsOneHolderAndTheLastName) {
    vplx::Slot slot;
    Q7R::bx::objectToHost(model, slot, "Q7R.Model");
    Value host(slot.array());
    Value first = Value::chars("onChange"), second = Value::chars("onChangeToo"), check = Value::chars("check");
    // Pointers are listed because a braced list of Value objects would copy them.
    for (const Value* name : {&first, &second}) {
        vplx::host::CallResult r =
            vplx::host::callFunction("Q7R", "registerObservingListener", {host.get(), name->get()});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 0u);
    }
    // Another kind on the same model, to show that kinds are kept apart: one observer, one
    // validator and no modifier are expected below.
    vplx::host::CallResult v = vplx::host::callFunction("Q7R", "registerValidatorOnCommit", {host.get(), check.get()});
    ASSERT_TRUE(v.ok) << v.error;
    // Two registrations of an observer still give 1: the second call must reuse the holder, or the
    // host function would be called twice per change.
    EXPECT_EQ(holdersOf(Q7R::internal::ListenerKind::Observer), 1u);
    EXPECT_EQ(holdersOf(Q7R::internal::ListenerKind::Validator), 1u);
    EXPECT_EQ(holdersOf(Q7R::internal::ListenerKind::Modifier), 0u);
    const std::string* name = Q7R::bx::modelListeners().functionName(ModelListenerKind::Observer, model);
    // functionName() answers a pointer that can be null, so this has to stop the test before the
    // pointer is read.
    ASSERT_NE(name, nullptr);
    // The second call replaced "onChange".
    EXPECT_EQ(*name, "onChangeToo");
    releaseUnregistered(host);
}

TEST_F(ListenerTest, AnEmptyModelOrNameIsRefusedAndRecordsNothing) {
    vplx::Slot slot;
    Q7R::bx::objectToHost(model, slot, "Q7R.Model");
    Value host(slot.array());
    Value empty = Value::empty();
    Value name = Value::chars("f"), noName = Value::chars(""), number = Value::int32(3);
    // The rows borrow arrays owned by the Values above, which live until the test ends. Each row
    // has exactly one bad input, so the error can be blamed on it.
    struct Row {
        const qvArray* model;
        const qvArray* name;
        const char* error;
    } rows[] = {
        {empty.get(), name.get(), "Cannot access NULL ref. Use isValid() before calling methods"},
        {host.get(), noName.get(), "The name of the listener function must not be empty"},
    };
    for (const Row& row : rows) {
        // The casts are needed because the call takes pointers to non-const arrays while the rows
        // hold const ones.
        vplx::host::CallResult r = vplx::host::callFunction(
            "Q7R", "registerModifierOnCommit", {const_cast<qvArray*>(row.model), const_cast<qvArray*>(row.name)});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, row.error);
    }
    // A number where the name goes: the host's own refusal of a non-text.
    vplx::host::CallResult r = vplx::host::callFunction("Q7R", "registerModifierOnCommit", {host.get(), number.get()});
    EXPECT_FALSE(r.ok);
    // Just the presence of a text is checked, since its wording is the host's.
    EXPECT_FALSE(r.error.empty());
    // After three refusals neither side may hold anything: no name in the table and no listener on
    // the model. A check that ran after the recording would show here.
    EXPECT_EQ(Q7R::bx::modelListeners().size(ModelListenerKind::Modifier), 0u);
    EXPECT_EQ(holdersOf(Q7R::internal::ListenerKind::Modifier), 0u);
    releaseUnregistered(host);
}

TEST_F(ListenerTest, TheNamesOfADestroyedModelGo) {
    vplx::Slot slot;
    Q7R::bx::objectToHost(model, slot, "Q7R.Model");
    Value host(slot.array());
    Value name = Value::chars("onChange");
    vplx::host::CallResult r = vplx::host::callFunction("Q7R", "registerObservingListener", {host.get(), name.get()});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Q7R::bx::modelListeners().size(ModelListenerKind::Observer), 1u);
    // The host object holds a reference to the model too. It must go first, or the assignment
    // below would not drop the last one.
    releaseUnregistered(host);
    model = Q7R::Model();  // the last reference: the model and its holder go
    // Nothing was cleared by hand, so the entry can have vanished only along with the model.
    EXPECT_EQ(Q7R::bx::modelListeners().size(ModelListenerKind::Observer), 0u);
}

} // namespace
