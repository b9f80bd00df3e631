// tests/services/transactions_test.cpp - "Q7R.Transaction", "Q7R.ReportOfChanges"
// and the change-listener functions through the host: the module loaded as
// the host loads it, transactions made and ended by host calls, host
// functions (registered here by name) called by the listener holders, and
// every live counter back where it was after each test, failing calls
// included.
#include <q7r_bx/services/transactions.h>

#include <q7r_bx/sequences/ref_elements.h>

#include <q7r/model_core.h>

#include <dfx/dfx.h>
#include "support.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vplx::host::CallOptions;
using vplx::host::CallResult;
using vplx::host::Value;

// The exact text these tests expect in two cases: an empty host value passed where a model or
// transaction is needed, and a null object passed to getOldState. It is compared in full, so a
// changed wording fails both tests.
constexpr const char* kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

/// A host function registered by name: counts its calls, keeps what each
/// call was given, and runs the test's action inside the call.
struct HostFunction {
    // What is left of one call once it has returned. It holds counts and a class name but no
    // array, so a stored record keeps no host object alive and cannot upset the live counts.
    struct Call {
        int outputCount = 0;
        int inputCount = 0;
        std::string inputClass;
    };
    std::vector<Call> calls;
    // Optional: when empty, the function just counts. It runs while the listener call is in
    // progress, the time during which a report can be used.
    std::function<void(qvArray* report)> action;

    // The registered lambda captures this, so the HostFunction must stay at its address until the
    // name is unregistered; the fixture does that in TearDown, before its members are destroyed.
    void install(const std::string& name) {
        dfx::registerFunction(name, [this](int outputCount, qvArray**, int inputCount, qvArray* inputs[]) {
            Call call;
            call.outputCount = outputCount;
            call.inputCount = inputCount;
            // The Value wraps a shared array instead of the caller's own pointer, and as a
            // temporary it is gone at the end of the statement.
            if (inputCount > 0) call.inputClass = Value(qvShareArray(inputs[0])).className();
            // Recorded before the action runs, so a call whose action throws or gives up early is
            // still counted.
            calls.push_back(call);
            if (action && inputCount > 0) action(inputs[0]);
        });
    }
};

/// The class objects of a sequence host object, in order.
std::vector<const void*> sequenceContents(const Value& sequence) {
    std::vector<const void*> out;
    auto found = Q7R::bx::detail::sequenceFromHostObject(*sequence.object(0),
                                                         "Q7R.ImmutableSequenceOfImmutableClassObject");
    Q7R::ImmutableSequence<Q7R::ImmutableClassObject> s(found.first, found.second);
    // Positions in the sequence start at 1: with a size of 3 this reads 1, 2 and 3, and an empty
    // sequence gives an empty vector.
    for (std::int32_t i = 1; i <= s.size(); ++i) out.push_back(s.at(i).getImpl());
    return out;
}

// Narrows to the same type that sequenceContents reads, so both give comparable addresses. The
// tests compare objects by identity, which tells two unnamed classes apart.
template <class Ref>
const void* implOf(const Ref& r) {
    return Q7R::narrowCast<Q7R::ImmutableClassObject>(r).getImpl();
}

/// A host object for `object` under "Q7R.ClassObject" (the class the report's
/// getOldState takes).
template <class Ref>
Value asClassObject(const Ref& object) {
    // The result is a new host object that the caller has to pass to deleteHostObject, or the
    // balance check at the end of the test finds it.
    vplx::Slot slot;
    Q7R::bx::objectToHost(Q7R::narrowCast<Q7R::ClassObject>(object), slot, "Q7R.ClassObject");
    return Value(slot.array());
}

// Gives each test a fresh model, a host object for it and four registered host functions. Tests
// start transactions through transaction(), attach functions with registerListener() and finish
// with end(). TearDown then releases everything in a fixed order before comparing the live
// counters.
class TransactionTest : public q7r_bx_services_test::HostTest {
protected:
    void SetUp() override {
        // Must come first: it loads the module and takes the snapshot. The model and host objects
        // made below are then counted as new, and have to be gone again by checkBalance.
        HostTest::SetUp();
        model = Q7R::createModel();
        hostModel = announce(model);
        rec.install("rec");
        rec2.install("rec2");
        val.install("val");
        // Stands for a listener that fails. Its exception text comes back to the committer as "The
        // host function 'fail' failed: vetoed".
        dfx::registerFunction("fail", [](int, qvArray**, int, qvArray**) { throw std::runtime_error("vetoed"); });
    }
    void TearDown() override {
        // Transactions go before the model they belong to. deleteHostObject skips empty and
        // already deleted values, so a test may delete a kept object itself.
        for (Value* v : owned) deleteHostObject(*v);
        deleteHostObject(hostModel);
        for (const char* name : {"rec", "rec2", "val", "fail"}) dfx::unregisterFunction(name);
        // The action captured locals of the test body by reference, and these no longer exist at
        // this point.
        rec.action = nullptr;
        // Both model references have to be dropped before the checks below, since a model still
        // held here would show up as a live object.
        model = Q7R::Model();
        other = Q7R::Model();
        // Shows that the observer registrations went away with their models; no test unregisters a
        // listener itself.
        EXPECT_EQ(Q7R::bx::modelListeners().size(Q7R::bx::ModelListenerKind::Observer), 0u);
        checkBalance();
    }

    /// Keeps `v` for deletion at the end of the test.
    Value& keep(Value v) {
        // Each Value gets its own heap cell, so the returned reference stays valid when the vector
        // grows. Tests rely on this when they hold one kept value while adding another.
        owned.push_back(new Value(std::move(v)));
        return *owned.back();
    }
    // Frees just the cells; the host objects were already deleted and dropped in TearDown.
    ~TransactionTest() override {
        for (Value* v : owned) delete v;
    }

    // A null name selects the constructor with one input, while any other name, even an empty one,
    // goes to the constructor with two. The raw result is returned so that a test can examine a
    // refusal.
    CallResult begin(const char* name = nullptr) {
        Value text = Value::chars(name != nullptr ? name : "");
        return name != nullptr ? vplx::host::construct("Q7R.Transaction", {hostModel.get(), text.get()})
                               : vplx::host::construct("Q7R.Transaction", {hostModel.get()});
    }
    // For tests that expect the start to succeed. A refusal is recorded as a failure and an empty
    // Value is kept, so the reference is valid either way.
    Value& transaction(const char* name = nullptr) {
        CallResult r = begin(name);
        EXPECT_TRUE(r.ok) << r.error;
        return keep(r.ok ? r.outputs[0].share() : Value());
    }
    // With the default of -1 the host reports 0 outputs for commit and cancel; other counts come
    // back as they were asked for.
    static CallResult end(const Value& t, const char* method, int outputCount = -1) {
        CallOptions options;
        options.outputCount = outputCount;
        return vplx::host::callMethod(t.get(), method, {}, options);
    }
    CallResult registerListener(const char* function, const char* name) {
        Value text = Value::chars(name);
        return vplx::host::callFunction("Q7R", function, {hostModel.get(), text.get()});
    }
    // Counts the holders attached to the model for one kind, not the names registered. A model
    // without a core counts as having none.
    std::size_t holders(Q7R::internal::ListenerKind kind) const {
        Q7R::internal::ModelCore* core = Q7R::internal::ModelCore::ofDeviant(model.getDeviant());
        return core == nullptr ? 0 : core->listenerCount(model.getDeviant(), kind);
    }

    Q7R::Model model;
    // A second model for tests that need a foreign one. It stays null unless a test assigns it,
    // and TearDown releases it.
    Q7R::Model other;
    Value hostModel;
    std::vector<Value*> owned;
    HostFunction rec, rec2, val;
};

// ---------------------------------------------------------------------------
// Transaction

TEST_F(TransactionTest, WithoutAPackageTheClassIsRefused) {
    try {
        // The null package has to be refused with an exception; returning normally reaches the
        // ADD_FAILURE on the next line.
        Q7R::bx::createTransactionClassInfo(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot initialize the Transaction class without a package");
    }
}

TEST_F(TransactionTest, ANamedCommitNamesTheUndoEntryAndUndoRestores) {
    Q7R::Class e = model.create<Q7R::Class>();
    e.setName("before");
    Value& t = transaction("T");
    e.setName("after");
    CallResult r = end(t, "commit");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 0u);
    // Creating the class and naming it "before" happened outside a transaction and left no undo
    // entry, so the entry of this commit is the only one and sits at index 0.
    EXPECT_EQ(model.getUndoStackLength().value(), 1);
    EXPECT_EQ(std::string(model.getUndoNameAt(Q7R::Integer(0))), "T");
    model.undo();
    EXPECT_EQ(std::string(e.getName()), "before");
}

TEST_F(TransactionTest, CancelledOrDeletedOpenTransactionsLeaveTheModelAsItWas) {
    Q7R::Class e = model.create<Q7R::Class>();
    e.setName("kept");
    Value& t = transaction();
    e.setName("cancelled");
    ASSERT_TRUE(end(t, "cancel").ok);
    EXPECT_EQ(std::string(e.getName()), "kept");
    // A new transaction can start because the cancel has ended the first one.
    Value& open = transaction();
    e.setName("dropped");
    EXPECT_TRUE(model.isInTransaction().value());
    deleteHostObject(open);  // the host deletes it uncommitted
    EXPECT_FALSE(model.isInTransaction().value());
    EXPECT_EQ(std::string(e.getName()), "kept");
    // Neither way of abandoning a transaction leaves an undo entry.
    EXPECT_EQ(model.getUndoStackLength().value(), 0);
}

TEST_F(TransactionTest, EachEndReachesTheLibraryAndLeavesTheOutputCount) {
    // The four rows cover every order of commit and cancel, each with a different requested output
    // count; -1 stands for the default.
    struct Row {
        const char* first;
        const char* second;
        int outputCount;
    } rows[] = {{"commit", "commit", 0}, {"commit", "cancel", 3}, {"cancel", "commit", -1}, {"cancel", "cancel", 1}};
    for (const Row& row : rows) {
        Value& t = transaction();
        CallResult r = end(t, row.first, row.outputCount);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, row.outputCount < 0 ? 0u : static_cast<std::uint32_t>(row.outputCount));
        CallResult again = end(t, row.second, row.outputCount);
        // The second call fails whichever method ended the transaction, so the host object
        // remembers that it has ended and can still be called.
        EXPECT_FALSE(again.ok) << row.first << " then " << row.second;
        EXPECT_EQ(again.error, "The transaction has already ended");
    }
    EXPECT_FALSE(model.isInTransaction().value());
}

TEST_F(TransactionTest, ConstructionSetsTheOutputCountAndRefusesEmptyModels) {
    CallOptions none;
    none.outputCount = 0;
    CallResult r = vplx::host::construct("Q7R.Transaction", {hostModel.get()}, none);
    ASSERT_TRUE(r.ok) << r.error;
    // Although no output was requested, the constructor still reports one: the new transaction
    // object.
    EXPECT_EQ(r.outputCount, 1u);
    keep(r.outputs[0].share());
    // Indexing the pointer with 0 gives the Value kept on the line before.
    ASSERT_TRUE(end(owned.back()[0], "commit").ok);

    Value empty = Value::empty(), name = Value::chars("T");
    std::vector<CallResult> refusals;
    refusals.push_back(vplx::host::construct("Q7R.Transaction", {empty.get()}));
    refusals.push_back(vplx::host::construct("Q7R.Transaction", {empty.get(), name.get()}));
    // The methods are invoked by class name because an empty value has no object to call them on.
    refusals.push_back(vplx::host::invoke("Q7R.Transaction", "commit", {empty.get()}));
    refusals.push_back(vplx::host::invoke("Q7R.Transaction", "cancel", {empty.get()}));
    for (const CallResult& refused : refusals) {
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, kNullRef);
    }
    // The one transaction that did start was committed above, so this shows that no refused
    // constructor left another open.
    EXPECT_FALSE(model.isInTransaction().value());
}

TEST_F(TransactionTest, ConstructingOnABoundObjectEndsItsTransactionFirst) {
    Q7R::Class e = model.create<Q7R::Class>();
    e.setName("kept");
    Value& t = transaction();
    e.setName("dropped");
    // Collects the method records that initializeClass adds, so that a constructor can be run on
    // an object that already exists instead of one the host has just made.
    q7r_bx_services_test::CapturingClass cls;
    Q7R::bx::TransactionWrapper info;
    info.initializeClass(&cls, nullptr);
    // One input means the constructor taking just a model; the one with a name has two.
    vplx::PLXMethodInfo* constructor = cls.find("Q7R.Transaction", 1);
    ASSERT_NE(constructor, nullptr);
    // The object goes in as output 0 while its first transaction is still open. An empty string
    // means the constructor raised no error.
    EXPECT_EQ(q7r_bx_services_test::constructInPlace(constructor, t, {hostModel.get()}), "");
    // The old one was cancelled before the new one began; the object now
    // holds the new one.
    EXPECT_EQ(std::string(e.getName()), "kept");
    EXPECT_TRUE(model.isInTransaction().value());
    e.setName("renamed");
    ASSERT_TRUE(end(t, "commit").ok);
    EXPECT_FALSE(model.isInTransaction().value());
    // The one entry comes from "renamed"; the cancelled transaction added none.
    EXPECT_EQ(model.getUndoStackLength().value(), 1);
}

TEST_F(TransactionTest, AListenerMayDeleteTheTransactionThatHoldsTheLastReferenceOfItsModel) {
    // Each kind of listener deletes the Transaction host object whose commit
    // is calling it; that object holds the only reference of its model, so
    // the model goes once the commit has returned, not while it runs.
    for (const char* registration : {"registerModifierOnCommit", "registerValidatorOnCommit", "registerObservingListener"}) {
        SCOPED_TRACE(registration);
        // Uses a model of its own, because the fixture holds further references to its model until
        // TearDown.
        Q7R::Model lone = Q7R::createModel();
        Value hostLone = announce(lone);
        Value name = Value::chars("rec");
        CallResult registered = vplx::host::callFunction("Q7R", registration, {hostLone.get(), name.get()});
        ASSERT_TRUE(registered.ok) << registered.error;
        CallResult begun = vplx::host::construct("Q7R.Transaction", {hostLone.get()});
        ASSERT_TRUE(begun.ok) << begun.error;
        Value t = begun.outputs[0].share();
        lone.create<Q7R::Class>().setName("made in the transaction");
        // Dropping this reference and then the host object leaves the transaction as the sole
        // owner of the model.
        lone = Q7R::Model();
        deleteHostObject(hostLone);
        bool deleted = false;
        rec.action = [&](qvArray*) { deleted = vplx::host::deleteObject(t.get()); };
        // rec collects calls across all three rounds, so each round compares with the count at its
        // start.
        const std::size_t callsBefore = rec.calls.size();
        CallResult r = end(t, "commit");
        // The action refers to t and deleted, which end with this round of the loop.
        rec.action = nullptr;
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(deleted);
        EXPECT_EQ(rec.calls.size(), callsBefore + 1);
    }
}

// ---------------------------------------------------------------------------
// Reports of changes

TEST_F(TransactionTest, AnObserverIsCalledWithTheReportOfTheCommit) {
    Q7R::Class b = model.create<Q7R::Class>();
    Q7R::Class c = model.create<Q7R::Class>();
    c.setName("old");
    ASSERT_TRUE(registerListener("registerObservingListener", "rec").ok);
    // Still null here. The action captures it by reference and sees the class assigned later,
    // inside the transaction.
    Q7R::Class a;
    std::vector<const void*> added, removed, changed;
    std::vector<std::string> classes, oldStateErrors;
    std::string oldName;
    rec.action = [&](qvArray* report) {
        for (auto [method, into] : {std::pair{"getAdded", &added}, {"getRemoved", &removed}, {"getChanged", &changed}}) {
            CallResult r = vplx::host::callMethod(report, method, {});
            // A failed ASSERT in here leaves just the lambda, not the test; the comparisons after
            // the commit then fail on the missing results.
            ASSERT_TRUE(r.ok) << r.error;
            classes.push_back(r.outputs[0].className());
            *into = sequenceContents(r.outputs[0]);
            // Each getter hands out a host object of its own, which must be deleted inside the
            // call to keep the counters balanced.
            Value kept = r.outputs[0].share();
            deleteHostObject(kept);
        }
        // C as it was before the transaction.
        Value hostC = asClassObject(c);
        CallResult old = vplx::host::callMethod(report, "getOldState", {hostC.get()});
        ASSERT_TRUE(old.ok) << old.error;
        Q7R::ImmutableObject seen;
        Q7R::bx::immutableObjectFromHost(seen, *old.outputs[0].object(0));
        oldName = Q7R::narrowCast<Q7R::ImmutableNamedElement>(seen).getName();
        Value oldC = old.outputs[0].share();
        deleteHostObject(oldC);
        // An added object: seen in the old state, no error.
        Value hostA = asClassObject(a);
        CallResult ofAdded = vplx::host::callMethod(report, "getOldState", {hostA.get()});
        EXPECT_TRUE(ofAdded.ok) << ofAdded.error;
        if (ofAdded.ok) {
            Value v = ofAdded.outputs[0].share();
            deleteHostObject(v);
        }
        // Another model's object, then a null object of this model.
        Value foreign = asClassObject(other.create<Q7R::Class>());
        // A null reference that still belongs to this model: the request carries the model's
        // deviant. The report therefore accepts it as compatible and fails on the null instead,
        // unlike the foreign object.
        Q7R::Sequence<Q7R::ClassObject> notAnObject;
        Q7R::bx::SequenceImplRequest request;
        request.deviant = model.getDeviant();
        Q7R::bx::createSequenceImpl(request, notAnObject);
        vplx::Slot slot;
        Q7R::bx::objectToHost(notAnObject, slot, "Q7R.ClassObject");
        Value nullOfModel(slot.array());
        // The order of the inputs fixes the order of the expected errors: first the incompatible
        // object, then the null one.
        for (Value* input : {&foreign, &nullOfModel}) {
            CallResult r = vplx::host::callMethod(report, "getOldState", {input->get()});
            oldStateErrors.push_back(r.ok ? "no error" : r.error);
        }
        for (Value* v : {&hostC, &hostA, &foreign, &nullOfModel}) deleteHostObject(*v);
    };
    // Assigned after the action is defined but before the commit that runs it, so the action finds
    // a usable second model.
    other = Q7R::createModel();
    Value& t = transaction();
    a = model.create<Q7R::Class>();
    b.destroy();
    c.setName("new");
    Q7R::Class gone = model.create<Q7R::Class>();
    gone.destroy();  // made and destroyed in the transaction: listed nowhere
    ASSERT_TRUE(end(t, "commit").ok);

    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].inputCount, 1);
    EXPECT_EQ(rec.calls[0].outputCount, 0);
    EXPECT_EQ(rec.calls[0].inputClass, "Q7R.ReportOfChanges");
    // Each object appears in a single list: a is listed as added and not as changed as well, and b
    // just as removed.
    EXPECT_EQ(added, std::vector<const void*>{implOf(a)});
    EXPECT_EQ(removed, std::vector<const void*>{implOf(b)});
    EXPECT_EQ(changed, std::vector<const void*>{implOf(c)});
    EXPECT_EQ(classes, std::vector<std::string>(3, "Q7R.ImmutableSequenceOfImmutableClassObject"));
    EXPECT_EQ(oldName, "old");
    EXPECT_EQ(oldStateErrors, (std::vector<std::string>{"Report is not compatible with given object", kNullRef}));
}

TEST_F(TransactionTest, AModelWhoseOwnObjectWasReportedStillGoesWithItsLastReference) {
    ASSERT_TRUE(registerListener("registerObservingListener", "rec").ok);
    std::size_t changed = 0;
    rec.action = [&](qvArray* report) {
        CallResult r = vplx::host::callMethod(report, "getChanged", {});
        ASSERT_TRUE(r.ok) << r.error;
        changed = sequenceContents(r.outputs[0]).size();
        Value v = r.outputs[0].share();
        deleteHostObject(v);
    };
    Value& t = transaction();
    model.setUri("renamed");
    // Counts as added, so it does not raise the number of changed objects above 1.
    Q7R::Class top = model.create<Q7R::Class>();
    ASSERT_TRUE(end(t, "commit").ok);
    EXPECT_EQ(changed, 1u);  // the model object itself
    // The fixture's counters show a model kept alive by its own report.
}

TEST_F(TransactionTest, AKeptReportIsRefusedAndAKeptSequenceShowsTheNextReport) {
    Q7R::Class first = model.create<Q7R::Class>();
    Q7R::Class second = model.create<Q7R::Class>();
    ASSERT_TRUE(registerListener("registerObservingListener", "rec").ok);
    // Both start empty and are filled inside the callback. Because they are kept, TearDown deletes
    // the report and sequence objects.
    Value& keptReport = keep(Value());
    Value& keptSequence = keep(Value());
    rec.action = [&](qvArray* report) {
        // Keeps the first report only. On the second commit the call is counted but leaves both
        // kept values alone, so the last check reads the original sequence object.
        if (keptReport) return;
        keptReport = Value(qvShareArray(report));
        CallResult r = vplx::host::callMethod(report, "getChanged", {});
        ASSERT_TRUE(r.ok) << r.error;
        keptSequence = r.outputs[0].share();
    };
    Value& t1 = transaction();
    first.setName("one");
    ASSERT_TRUE(end(t1, "commit").ok);
    EXPECT_EQ(sequenceContents(keptSequence), std::vector<const void*>{implOf(first)});
    CallResult late = vplx::host::callMethod(keptReport.get(), "getAdded", {});
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.error,
              "This report of changes is no longer valid: it was only valid during the listener call it was passed to");

    Value& t2 = transaction();
    second.setName("two");
    ASSERT_TRUE(end(t2, "commit").ok);
    EXPECT_EQ(rec.calls.size(), 2u);
    // The same host object listed first after the first commit, so a sequence taken from a report
    // is no lasting copy; a callback must read its contents out to keep them.
    EXPECT_EQ(sequenceContents(keptSequence), std::vector<const void*>{implOf(second)});
}

TEST_F(TransactionTest, ALaterRegistrationReplacesTheNameAndAddsNoHolder) {
    Q7R::Class e = model.create<Q7R::Class>();
    ASSERT_TRUE(registerListener("registerObservingListener", "rec").ok);
    ASSERT_TRUE(registerListener("registerObservingListener", "rec2").ok);
    ASSERT_TRUE(registerListener("registerValidatorOnCommit", "val").ok);
    // Two observer registrations share one holder, and the validator is counted separately under
    // its own kind.
    EXPECT_EQ(holders(Q7R::internal::ListenerKind::Observer), 1u);
    EXPECT_EQ(holders(Q7R::internal::ListenerKind::Validator), 1u);
    for (int i = 0; i < 2; ++i) {
        Value& t = transaction();
        e.setName("n" + std::to_string(i));
        ASSERT_TRUE(end(t, "commit").ok);
    }
    // Two commits ran: the replaced name got no call, while its replacement and the validator got
    // one for each commit.
    EXPECT_EQ(rec.calls.size(), 0u);
    EXPECT_EQ(rec2.calls.size(), 2u);
    EXPECT_EQ(val.calls.size(), 2u);  // a validator that returns validates

    // A model without registrations calls nothing.
    other = Q7R::createModel();
    Q7R::Class o = other.create<Q7R::Class>();
    // This counter covers calls to all registered functions, so it is compared with its earlier
    // value and not with zero.
    const long calls = dfx::callCount();
    other.beginTransaction();
    o.setName("x");
    other.commitTransaction();
    EXPECT_EQ(dfx::callCount(), calls);
}

TEST_F(TransactionTest, AFailingValidatorRollsTheCommitBackWithTheHostsMessage) {
    Q7R::Class e = model.create<Q7R::Class>();
    e.setName("before");
    ASSERT_TRUE(registerListener("registerValidatorOnCommit", "fail").ok);
    Value& t = transaction();
    e.setName("after");
    CallResult r = end(t, "commit");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The host function 'fail' failed: vetoed");
    // A veto both undoes the change and ends the transaction, so the model can start a new one,
    // and no undo entry remains.
    EXPECT_FALSE(model.isInTransaction().value());
    EXPECT_EQ(std::string(e.getName()), "before");
    EXPECT_EQ(model.getUndoStackLength().value(), 0);
}

TEST_F(TransactionTest, AFailingObserverReachesTheCommitterAfterTheCommit) {
    Q7R::Class e = model.create<Q7R::Class>();
    ASSERT_TRUE(registerListener("registerObservingListener", "fail").ok);
    Value& t = transaction();
    e.setName("after");
    CallResult r = end(t, "commit");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "The host function 'fail' failed: vetoed");
    // Unlike a validator, an observer runs when the commit is already done: the caller gets an
    // error, yet the new name and its undo entry stay.
    EXPECT_EQ(std::string(e.getName()), "after");
    EXPECT_EQ(model.getUndoStackLength().value(), 1);
}

TEST_F(TransactionTest, AModifiersChangesJoinTheTransaction) {
    Q7R::Class e = model.create<Q7R::Class>();
    Q7R::Class touched = model.create<Q7R::Class>();
    e.setName("e0");
    touched.setName("t0");
    ASSERT_TRUE(registerListener("registerModifierOnCommit", "rec").ok);
    // Changes an object the test itself does not touch in the transaction, so its new name can
    // only come from the callback.
    rec.action = [&](qvArray*) { touched.setName("by the modifier"); };
    Value& t = transaction();
    e.setName("e1");
    ASSERT_TRUE(end(t, "commit").ok);
    EXPECT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(std::string(touched.getName()), "by the modifier");
    model.undo();  // one undo entry holds both changes
    EXPECT_EQ(std::string(e.getName()), "e0");
    EXPECT_EQ(std::string(touched.getName()), "t0");
}

TEST_F(TransactionTest, ACallbackCannotBeginOrEndATransactionOnItsModel) {
    Q7R::Class e = model.create<Q7R::Class>();
    ASSERT_TRUE(registerListener("registerValidatorOnCommit", "rec").ok);
    std::vector<std::string> errors;
    rec.action = [&](qvArray*) {
        // Uses begin() and not transaction(), which would record the expected refusal as a test
        // failure.
        CallResult nested = begin();
        errors.push_back(nested.ok ? "no error" : nested.error);
        if (nested.ok) {
            Value v = nested.outputs[0].share();
            deleteHostObject(v);
        }
        try {
            // Called on the C++ model directly, since the refusal has to come from the model
            // itself. The exception is caught here; leaving the validator, it would veto the outer
            // commit.
            model.commitTransaction();
            errors.push_back("no error");
        } catch (const std::exception& error) {
            errors.push_back(error.what());
        }
    };
    Value& t = transaction();
    e.setName("after");
    // The refused attempts do no harm to the outer transaction: it commits normally and adds the
    // single undo entry checked below.
    ASSERT_TRUE(end(t, "commit").ok);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Cannot begin a transaction on this model while its listeners are being notified",
                          "Cannot commit a transaction on this model while its listeners are being notified"}));
    EXPECT_EQ(model.getUndoStackLength().value(), 1);
}

} // namespace
