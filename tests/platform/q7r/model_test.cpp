// tests/platform/q7r/model_test.cpp - models: transactions, undo/redo with
// names and change levels, cancel, deviants, listeners on commit.
#include "live_counts_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Drives models through transactions and checks what commit, cancel, undo and redo leave behind. A
// commit that changed something puts one entry on the undo stack, undo moves it to the redo stack,
// and redo moves it back. Deviants are separate views of the same objects that fall back to the
// root until they are written, and they share the model's undo stack. Listener holders registered
// on a deviant are called during its commit, modifiers first, then validators, then observers.
// SetUp gives each test a fresh model, which TearDown lets go again.
class ModelTest : public LiveCountsTest {
protected:
    void SetUp() override {
        LiveCountsTest::SetUp();
        model = Q7R::createModel("urn:test");
    }
    void TearDown() override {
        model = Q7R::Model();  // the model and everything in it go before the counters are compared
        LiveCountsTest::TearDown();
    }
    Q7R::Model model;
};

TEST_F(ModelTest, UndoRestoresAndRedoReapplies) {
    Q7R::Class cls = model.create<Q7R::Class>();  // outside a transaction: not undoable
    cls.setName("Before");
    // The creation and the rename took effect at once but left no entry, so the stack holds only
    // what the transaction below commits.
    EXPECT_EQ(0, model.getUndoStackLength().value());

    model.beginTransaction("rename");
    cls.setName("After");
    model.commitTransaction();
    EXPECT_EQ("After", std::string(cls.getName()));
    ASSERT_EQ(1, model.getUndoStackLength().value());
    EXPECT_EQ("rename", std::string(model.getUndoNameAt(Q7R::Integer(0))));
    // The level reached by a commit is the one stored with its entry. It travels with the entry to
    // the redo stack, and redo makes it current again, so a level identifies a state of the model.
    const int level = model.getCurrentChangeLevel().value();
    EXPECT_EQ(level, model.getUndoChangeLevelAt(Q7R::Integer(0)).value());

    model.undo();
    EXPECT_EQ("Before", std::string(cls.getName()));
    EXPECT_EQ(0, model.getUndoStackLength().value());
    ASSERT_EQ(1, model.getRedoStackLength().value());
    EXPECT_EQ("rename", std::string(model.getRedoNameAt(Q7R::Integer(0))));
    EXPECT_EQ(level, model.getRedoChangeLevelAt(Q7R::Integer(0)).value());
    EXPECT_NE(level, model.getCurrentChangeLevel().value());

    model.redo();
    EXPECT_EQ("After", std::string(cls.getName()));
    EXPECT_EQ(level, model.getCurrentChangeLevel().value());
    EXPECT_EQ(0, model.getRedoStackLength().value());
}

TEST_F(ModelTest, CancelRestoresEverythingIncludingCreatedAndDestroyedObjects) {
    Q7R::Package pkg = model.create<Q7R::Package>();
    pkg.setName("P");
    Q7R::Class kept = model.create<Q7R::Class>();
    kept.setName("Kept");
    // The property is chosen by name; PackagedElement holds several values, so this adds kept to
    // the list.
    pkg.setOrAdd("PackagedElement", kept);

    model.beginTransaction();
    pkg.setName("Changed");
    Q7R::Class added = model.create<Q7R::Class>();
    pkg.setOrAdd("PackagedElement", added);
    // Destroying leaves the handle in place but makes it invalid. After the cancel the same handle
    // works again, without being fetched anew.
    kept.destroy();
    EXPECT_FALSE(kept.isValid());
    model.cancelTransaction();

    EXPECT_EQ("P", std::string(pkg.getName()));
    EXPECT_TRUE(kept.isValid());
    EXPECT_EQ("Kept", std::string(kept.getName()));
    EXPECT_FALSE(added.isValid());  // created inside: gone again
    // The owner was lost with the object, so the cancel has to restore the link as well as the
    // name.
    EXPECT_TRUE(kept.getOne("Owner") == pkg);
    EXPECT_EQ(0, model.getUndoStackLength().value());
    // A count of one covers both directions: kept is back in the list and added has left it.
    EXPECT_EQ(1u, pkg.getValuesAsText("PackagedElement").size());
}

TEST_F(ModelTest, UndoStackNamesLevelsAndLevelJumps) {
    Q7R::Class cls = model.create<Q7R::Class>();
    // Collects the level after each commit: levels[0] is the state named "one", levels[2] the
    // state named "three".
    std::vector<int> levels;
    for (const char* name : {"one", "two", "three"}) {
        model.beginTransaction(name);
        cls.setName(name);
        model.commitTransaction();
        levels.push_back(model.getCurrentChangeLevel().value());
    }
    model.beginTransaction();  // unnamed
    cls.setName("four");
    model.commitTransaction();
    ASSERT_EQ(4, model.getUndoStackLength().value());
    // Position 0 is the most recent entry.
    EXPECT_EQ("", std::string(model.getUndoNameAt(Q7R::Integer(0))));
    EXPECT_EQ("three", std::string(model.getUndoNameAt(Q7R::Integer(1))));
    EXPECT_EQ("one", std::string(model.getUndoNameAt(Q7R::Integer(3))));
    // With four entries the positions run from 0 for the unnamed one to 3 for "one", so the oldest
    // entry has the highest position. Positions 4 and -1 are therefore the nearest ones out of
    // range.
    EXPECT_EQ(levels[0], model.getUndoChangeLevelAt(Q7R::Integer(3)).value());
    EXPECT_LT(levels[0], levels[1]);
    EXPECT_Q7R_ERROR(model.getUndoNameAt(Q7R::Integer(4)), "Index 4 is outside the undo stack (length 4)");
    EXPECT_Q7R_ERROR(model.getUndoNameAt(Q7R::Integer(-1)), "Index -1 is outside the undo stack (length 4)");

    // Undoes until the given level is current again, so the entry "one" itself stays on the undo
    // stack. The three later entries move to the redo stack, where "two" is next at position 0.
    model.undoToChangeLevel(Q7R::Integer(levels[0]));
    EXPECT_EQ("one", std::string(cls.getName()));
    EXPECT_EQ(3, model.getRedoStackLength().value());
    EXPECT_EQ("two", std::string(model.getRedoNameAt(Q7R::Integer(0))));
    // Reapplies "two" and "three" and stops there, leaving the unnamed entry on the redo stack for
    // the next commit to clear.
    model.redoToChangeLevel(Q7R::Integer(levels[2]));
    EXPECT_EQ("three", std::string(cls.getName()));
    EXPECT_Q7R_ERROR(model.redoToChangeLevel(Q7R::Integer(9999)), "Change level 9999 is not on the redo stack");
    EXPECT_Q7R_ERROR(model.undoToChangeLevel(Q7R::Integer(9999)), "Change level 9999 is not on the undo stack");

    // A new commit clears the redo stack; the maximum length drops the oldest.
    model.beginTransaction("five");
    cls.setName("five");
    model.commitTransaction();
    EXPECT_EQ(0, model.getRedoStackLength().value());
    EXPECT_EQ(100, model.getDefaultMaximumUndoStackLength().value());
    // A lower limit trims at once, not at the next commit. The stack was five, three, two, one;
    // the two newest entries remain, so position 1 is "three".
    model.setMaximumUndoStackLength(Q7R::Integer(2));
    EXPECT_EQ(2, model.getUndoStackLength().value());
    EXPECT_EQ("three", std::string(model.getUndoNameAt(Q7R::Integer(1))));
    EXPECT_Q7R_ERROR(model.setMaximumUndoStackLength(Q7R::Integer(-1)), "The maximum undo stack length cannot be negative");
    model.clearUndoStack();
    EXPECT_EQ(0, model.getUndoStackLength().value());
    // The undo stack was just cleared and the redo stack has been empty since the commit of
    // "five", so both directions are refused.
    EXPECT_Q7R_ERROR(model.undo(), "There is nothing to undo");
    EXPECT_Q7R_ERROR(model.redo(), "There is nothing to redo");
}

TEST_F(ModelTest, TransactionMisuseIsRefusedClearly) {
    EXPECT_Q7R_ERROR(model.commitTransaction(), "No transaction is open on this model");
    EXPECT_Q7R_ERROR(model.cancelTransaction(), "No transaction is open on this model");
    model.beginTransaction("outer");
    EXPECT_Q7R_ERROR(model.undo(), "Cannot undo while a transaction is open");
    // The refused undo left the transaction open, so it still has to be ended. Cancelling adds no
    // entry, which keeps the count of one below correct.
    model.cancelTransaction();
    // Nested transactions join the outer one: one undo entry.
    Q7R::Class cls = model.create<Q7R::Class>();
    model.beginTransaction("outer");
    cls.setName("a");
    model.beginTransaction("inner");
    cls.setName("b");
    model.commitTransaction();
    model.commitTransaction();
    EXPECT_EQ(1, model.getUndoStackLength().value());
    // The inner name is dropped: the joined entry carries the name of the outermost transaction.
    EXPECT_EQ("outer", std::string(model.getUndoNameAt(Q7R::Integer(0))));
    model.undo();
    // One undo takes back "a" and "b" together and returns to the unset name, which reads as
    // empty.
    EXPECT_EQ("", std::string(cls.getName()));
    // An inner cancel undoes only the inner changes.
    model.beginTransaction();
    cls.setName("kept");
    model.beginTransaction();
    cls.setName("dropped");
    model.cancelTransaction();
    model.commitTransaction();
    EXPECT_EQ("kept", std::string(cls.getName()));
    // Scoped transaction: destroying an open one cancels it.
    {
        Q7R::Transaction t(model, "scoped");
        cls.setName("never");
    }
    EXPECT_EQ("kept", std::string(cls.getName()));
    // The constructor begins the transaction, so commit() works once and the second call finds it
    // already ended.
    Q7R::Transaction t(model);
    t.commit();
    EXPECT_Q7R_ERROR(t.commit(), "The transaction has already ended");
}

TEST_F(ModelTest, NamedDeviantIsSeparateUntilAssigned) {
    Q7R::Class cls = model.create<Q7R::Class>();
    cls.setName("root value");
    Q7R::Model variant = model.createDeviantWithName("variant");
    // Handles compare by the object they refer to and not by the deviant they view it through, so
    // these are equal although their deviants differ.
    EXPECT_TRUE(variant == model);
    EXPECT_NE(variant.getDeviant(), model.getDeviant());
    EXPECT_EQ(variant.getDeviant(), model.createDeviantWithName("variant").getDeviant());  // find, not create
    EXPECT_EQ("variant", std::string(variant.getDeviantName()));
    EXPECT_EQ(model.getDeviant(), variant.getRootDeviant().getDeviant());
    EXPECT_FALSE(variant.hasObjectsDeviatingFromRoot().value());

    // Gives a second handle to the same object, seen through the variant; nothing is copied until
    // that handle writes a value.
    Q7R::Class inVariant = cls.asDeviant(variant);
    EXPECT_EQ("root value", std::string(inVariant.getName()));  // falls back to the root
    inVariant.setName("variant value");
    EXPECT_EQ("variant value", std::string(inVariant.getName()));
    EXPECT_EQ("root value", std::string(cls.getName()));
    EXPECT_TRUE(variant.hasObjectsDeviatingFromRoot().value());
    // The root is the base of the comparison, so it reports no deviation even while the variant
    // differs from it.
    EXPECT_FALSE(model.hasObjectsDeviatingFromRoot().value());
    // Only the object written through the variant is listed. It equals cls, but the handle in the
    // list views it through the variant. Positions in this sequence start at 1.
    Q7R::ImmutableSequence<Q7R::ImmutableClassObject> deviating = variant.getObjectsDeviatingFromRoot();
    ASSERT_EQ(1, deviating.size());
    EXPECT_TRUE(deviating.at(1) == cls);
    EXPECT_EQ(variant.getDeviant(), deviating.at(1).getDeviant());

    // An object created in the deviant does not exist in the root.
    Q7R::Class fresh = variant.create<Q7R::Class>();
    EXPECT_TRUE(fresh.isValid());
    // The object itself exists, only not in the root, so the handle is invalid and the call below
    // raises a message other than the one for a null reference.
    EXPECT_FALSE(fresh.asDeviant(model).isValid());
    EXPECT_Q7R_ERROR(fresh.asDeviant(model).getName(), "This Class does not exist in the given deviant");

    // Writes the variant's values into the root and makes the objects created in the variant exist
    // there too, after which nothing deviates any more.
    variant.assignToRoot();
    EXPECT_EQ("variant value", std::string(cls.getName()));
    EXPECT_TRUE(fresh.asDeviant(model).isValid());
    EXPECT_FALSE(variant.hasObjectsDeviatingFromRoot().value());

    // syncFromRoot drops the deviant's own states.
    inVariant.setName("again");
    variant.syncFromRoot();
    // "again" is gone, so the read falls back to the root, which has held "variant value" since
    // assignToRoot().
    EXPECT_EQ("variant value", std::string(inVariant.getName()));

    // The deviant is removed through its own handle. The handles that view it become invalid, and
    // its name can no longer be found for a second removal.
    variant.removeDeviantWithName("variant");
    EXPECT_FALSE(inVariant.isValid());
    EXPECT_FALSE(variant.getDeviant().isAlive());
    EXPECT_Q7R_ERROR(model.removeDeviantWithName("variant"), "No deviant named 'variant' in this model");
    EXPECT_Q7R_ERROR(model.createDeviantWithName(""), "A deviant needs a name");
}

TEST_F(ModelTest, DeviantChangesAreUndoneWithTheirTransaction) {
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Model variant = model.createDeviantWithName("v");
    Q7R::Class inVariant = cls.asDeviant(variant);
    variant.beginTransaction("in variant");
    inVariant.setName("x");
    variant.commitTransaction();
    // This second transaction runs on the root, the first ran on the variant, yet both entries
    // land on one stack.
    model.beginTransaction("assign");
    variant.assignToRoot();
    model.commitTransaction();
    EXPECT_EQ("x", std::string(cls.getName()));
    // Takes back only the assignment: the root's name is empty again while the variant keeps its
    // own "x". The next undo removes that value too, so the entries must come off in reverse
    // order.
    model.undo();
    EXPECT_EQ("", std::string(cls.getName()));
    EXPECT_EQ("x", std::string(inVariant.getName()));
    model.undo();
    EXPECT_EQ("", std::string(inVariant.getName()));
}

/// A holder that records what it is told and can refuse or modify.
struct TestHolder : Q7R::internal::ListenerHolderBase {
    // By default the holder accepts and has a null handle to rename, so it only records. The log
    // is borrowed from the test and shared by several holders, which puts their calls into one
    // sequence.
    explicit TestHolder(std::vector<std::string>* log, bool accept = true, Q7R::Class toRename = Q7R::Class())
        : ListenerHolderBase(&table()), log_(log), accept_(accept), toRename_(std::move(toRename)) {}

    static const Table& table() {
        // Built on the first call and shared by all holders of this type, so the entry below
        // captures nothing and reaches the state of a single holder through self.
        static Table* t = [] {
            auto* tb = new Table;
            tb->defaultEntry() = [](Q7R::CooperativeVisitor::VisitorBase& self, Q7R::NSInterface::ClassObjectIntf* o,
                                    Q7R::Deviant d) {
                // The cast holds because this table is handed to the base only by the constructor
                // of TestHolder.
                auto& h = static_cast<TestHolder&>(self);
                Q7R::ImmutableClassObject obj(o, d);
                // Asks whether the object was already there before the transaction. It needs old_,
                // so startReport() has to run before the first visit.
                bool before = o->existsIn(h.old_);
                h.log_->push_back(std::string("visit ") + obj.getMetaClass().getName().c_str() +
                                  (before ? " existed" : " new"));
            };
            return tb;
        }();
        return *t;
    }
    void startReport(Q7R::Deviant current, Q7R::Deviant old) override {
        old_ = old;
        // The old state is a deviant of its own and must have the same root as the current one.
        // Otherwise a different text is logged and the comparison with the expected list fails.
        log_->push_back(old.getRootDeviant() == current.getRootDeviant() ? "start" : "start with foreign old state");
    }
    bool notifyValidator() override {
        log_->push_back("validate");
        // The return value decides the commit: false makes it roll back and raise.
        return accept_;
    }
    void notifyModifier() override {
        log_->push_back("modify");
        // The null check lets a holder that was given no class serve as a plain recorder.
        if (!toRename_.isNull()) toRename_.setName("modified");
    }
    void notifyObserver() override { log_->push_back("observe"); }

    std::vector<std::string>* log_;
    bool accept_;
    Q7R::Class toRename_;
    Q7R::Deviant old_;
};

TEST_F(ModelTest, ListenersRunOnCommitAndARefusingValidatorRollsBack) {
    std::vector<std::string> log;
    Q7R::Class cls = model.create<Q7R::Class>();
    // Registered in the order observer, validator, modifier, but called the other way round: the
    // kind of listener fixes its turn, not the order of registration.
    model.getDeviant().registerObservingListener(new TestHolder(&log));
    model.getDeviant().registerValidatorOnCommit(new TestHolder(&log));
    model.getDeviant().registerModifierOnCommit(new TestHolder(&log, true, cls));

    model.beginTransaction("t");
    model.create<Q7R::Property>();
    cls.setName("x");
    model.commitTransaction();
    EXPECT_EQ("modified", std::string(cls.getName()));  // the modifier's change joined the commit
    // Each listener gets a complete report of its own: start, one visit per changed object, then
    // its notification. The class is visited once per report although the test and the modifier
    // both renamed it.
    const std::vector<std::string> expected = {
        "start", "visit Property new", "visit Class existed", "modify",
        "start", "visit Property new", "visit Class existed", "validate",
        "start", "visit Property new", "visit Class existed", "observe"};
    EXPECT_EQ(expected, log);
    model.undo();
    EXPECT_EQ("", std::string(cls.getName()));  // one entry holds both the change and the modification
    // Brings "modified" back, so that the refusal below has a known name and a stack of one entry
    // to return to.
    model.redo();

    // A refusing validator rolls everything back and the commit reports it.
    log.clear();
    // The accepting validator stays registered; a single refusal among them is enough to stop the
    // commit.
    model.getDeviant().registerValidatorOnCommit(new TestHolder(&log, false));
    model.beginTransaction("refused");
    cls.setName("refused");
    EXPECT_Q7R_ERROR(model.commitTransaction(), "The transaction was refused by a validator and has been rolled back");
    EXPECT_EQ("modified", std::string(cls.getName()));
    EXPECT_EQ(1, model.getUndoStackLength().value());
    // Observers are told only about commits that succeed, so the log cleared above must hold no
    // "observe".
    EXPECT_EQ(0, std::count(log.begin(), log.end(), "observe"));
    // The refused commit also ended the transaction, so no separate cancel is needed.
    EXPECT_FALSE(model.isInTransaction().value());
}

TEST_F(ModelTest, TransactionsOfADeviantAndOfItsRootEndApartThroughTheirOwnListeners) {
    std::vector<std::string> log;
    Q7R::Class cls = model.create<Q7R::Class>();
    cls.setName("before");
    Q7R::Model variant = model.createDeviantWithName("variant");
    // Registered on the root's deviant only, and it always refuses, so any commit that consults it
    // raises.
    model.getDeviant().registerValidatorOnCommit(new TestHolder(&log, false));
    // The root's transaction begun inside the variant's is no part of it:
    // its commit asks the root's validator, which refuses.
    variant.beginTransaction("variant");
    model.beginTransaction("root");
    cls.setName("root change");
    EXPECT_Q7R_ERROR(model.commitTransaction(), "The transaction was refused by a validator and has been rolled back");
    EXPECT_EQ("before", std::string(cls.getName()));
    // The question is answered for the whole model: asked through the root, it also counts a
    // transaction begun on the variant.
    EXPECT_TRUE(model.isInTransaction().value());  // the variant's is still open
    // Passes without an error, which shows that the root's refusing validator was not asked.
    // Nothing was changed in the variant, so no undo entry appears either.
    variant.commitTransaction();
    EXPECT_FALSE(model.isInTransaction().value());
    EXPECT_EQ(0, model.getUndoStackLength().value());
}

TEST_F(ModelTest, ATransactionEndsItsOwnChangesAndTheInnerOnesWithIt) {
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Class other = model.create<Q7R::Class>();
    // Held by pointer so that the outer transaction can be destroyed while the inner one is still
    // alive, which ordinary scoping would not allow.
    auto outer = std::make_unique<Q7R::Transaction>(model, "outer");
    cls.setName("outer");
    Q7R::Transaction inner(model, "inner");
    other.setName("inner");
    // Ends both levels: the change made under the inner transaction is undone as well, and the
    // inner object then counts as ended, so committing it raises.
    outer->cancel();
    EXPECT_EQ("", std::string(cls.getName()));
    EXPECT_EQ("", std::string(other.getName()));
    EXPECT_FALSE(inner.isOpen());
    EXPECT_Q7R_ERROR(inner.commit(), "The transaction has already ended");
    EXPECT_EQ(0, model.getUndoStackLength().value());
    // Destroying an open outer one cancels the inner one with it.
    outer = std::make_unique<Q7R::Transaction>(model);
    Q7R::Transaction second(model);
    other.setName("dropped");
    outer.reset();
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(model.isInTransaction().value());
    EXPECT_EQ("", std::string(other.getName()));
}

/// A listener that writes down, at each call, a package's elements as the
/// state from before the transaction shows them and as they are now (each
/// element by its letter: its place in `elements`), and may change the
/// list when it modifies.
struct ListHolder : Q7R::internal::ListenerHolderBase {
    // modify points to a function owned by the test, so the test can change what an already
    // registered holder does by assigning to that function.
    ListHolder(std::vector<std::string>* log, Q7R::internal::ObjectBase* package,
               const std::vector<Q7R::internal::ObjectBase*>* elements, const std::function<void()>* modify = nullptr)
        : ListenerHolderBase(&table()), log_(log), package_(package), elements_(elements), modify_(modify) {}

    static const Table& table() {
        static Table* t = [] {
            auto* tb = new Table;
            // Visits are ignored on purpose, because this holder reads the list directly when it
            // is notified.
            tb->defaultEntry() = [](Q7R::CooperativeVisitor::VisitorBase&, Q7R::NSInterface::ClassObjectIntf*,
                                    Q7R::Deviant) {};
            return tb;
        }();
        return *t;
    }
    // Reads the list as deviant d shows it and writes each element as 'a' plus its index in
    // elements: an object at index 2 becomes 'c'. With six known elements, an unknown object would
    // show up as 'g', since find() then returns the end.
    std::string letters(Q7R::Deviant d) const {
        std::string out;
        for (const Q7R::internal::Value& v : package_->values(d, package_->slotForName("PackagedElement"))) {
            const Q7R::internal::ObjectBase* o = std::get<Q7R::internal::SlotRef>(v).get();
            out += static_cast<char>('a' + (std::find(elements_->begin(), elements_->end(), o) - elements_->begin()));
        }
        return out;
    }
    // Old state first, then the current one: "a>ab" means that b was appended. Both sides are read
    // at the moment of the call, so a modifier's change is visible to the listeners after it.
    std::string seen() const { return letters(old_) + ">" + letters(current_); }
    void startReport(Q7R::Deviant current, Q7R::Deviant old) override {
        current_ = current;
        old_ = old;
    }
    void notifyModifier() override {
        // Logged before the change is made, so a modifier's own line shows the list without its
        // addition.
        log_->push_back("modify " + seen());
        // Two checks for two cases: the pointer is null for a holder that never modifies, and the
        // function is empty for a step without a modification.
        if (modify_ != nullptr && *modify_) (*modify_)();
    }
    bool notifyValidator() override {
        log_->push_back("validate " + seen());
        return true;
    }
    void notifyObserver() override { log_->push_back("observe " + seen()); }

    std::vector<std::string>* log_;
    Q7R::internal::ObjectBase* package_;
    const std::vector<Q7R::internal::ObjectBase*>* elements_;
    const std::function<void()>* modify_;
    Q7R::Deviant current_;
    Q7R::Deviant old_;
};

TEST_F(ModelTest, ListenersSeeTheListFromBeforeTheTransactionWhateverChangedIt) {
    Q7R::Package pkg = model.create<Q7R::Package>();
    std::vector<Q7R::Class> classes;
    std::vector<Q7R::internal::ObjectBase*> elements;
    for (int i = 0; i < 6; ++i) classes.push_back(model.create<Q7R::Class>());
    for (const Q7R::Class& c : classes) elements.push_back(&c.base());
    Q7R::internal::ObjectBase& p = pkg.base();
    const int slot = p.slotForName("PackagedElement");
    const Q7R::Deviant root = model.getDeviant();
    auto element = [&](int i) { return std::vector<Q7R::internal::Value>{Q7R::internal::Value(Q7R::internal::SlotRef(elements[i]))}; };
    // These calls work on the underlying object, where positions start at 0, unlike the sequences
    // of the public handles.
    auto insert = [&](std::size_t at, int i) { p.insertValues(root, slot, at, element(i)); };
    auto erase = [&](std::size_t at) { p.removeValues(root, slot, at, 1); };
    insert(0, 0);  // "a", outside every transaction
    std::vector<std::string> log;
    std::function<void()> modify;
    // Only this holder receives the modify function; the other two merely record what they see.
    root.registerModifierOnCommit(new ListHolder(&log, &p, &elements, &modify));
    root.registerValidatorOnCommit(new ListHolder(&log, &p, &elements));
    root.registerObservingListener(new ListHolder(&log, &p, &elements));

    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<void()> modify;  ///< what the modifier changes as well
        const char* modified;          ///< what the modifier sees
        const char* seen;              ///< what the validator and the observer see
    };
    // The rows depend on their order, each starting from the list the last one left: a, ab, cab,
    // cb, cba, dba, fbae. In "modified too" the step erases c, giving ba, and the modifier then
    // puts d in front, so the modifier and the later listeners see different lists.
    const Step steps[] = {
        {"push back", [&] { insert(1, 1); }, {}, "a>ab", "a>ab"},
        {"push front", [&] { insert(0, 2); }, {}, "ab>cab", "ab>cab"},
        {"erase", [&] { erase(1); }, {}, "cab>cb", "cab>cb"},
        {"renamed and pushed", [&] { pkg.setName("p"); insert(2, 0); }, {}, "cb>cba", "cb>cba"},
        {"modified too", [&] { erase(0); }, [&] { insert(0, 3); }, "cba>ba", "cba>dba"},
        {"nested",
         [&] {
             // Starting from dba, the inner transaction appends e and erases d, giving bae, and
             // the outer one then puts f in front. The log expects a single round of calls, so the
             // inner commit must not notify anyone, and the old state must still be dba.
             model.beginTransaction("inner");
             insert(3, 4);
             erase(0);
             model.commitTransaction();
             insert(0, 5);
         },
         {}, "dba>fbae", "dba>fbae"},
    };
    for (const Step& s : steps) {
        log.clear();
        // Set before the commit, because the registered modifier reads this variable during it. A
        // step without a modification stores an empty function and so switches off that of the
        // step before.
        modify = s.modify;
        model.beginTransaction(s.name);
        s.change();
        model.commitTransaction();
        const std::vector<std::string> expected = {std::string("modify ") + s.modified,
                                                   std::string("validate ") + s.seen,
                                                   std::string("observe ") + s.seen};
        EXPECT_EQ(expected, log) << s.name;
    }
    modify = nullptr;
    // Not registered anywhere; it serves only for letters(), which takes its deviant as an
    // argument and so needs no startReport().
    ListHolder reader(&log, &p, &elements);
    // Walks back through the entries, using each expected text twice: the part after '>' is the
    // list before the undo, the part before it the list afterwards. For "cba>dba" the undo must
    // turn dba into cba, taking back the modifier's insertion together with the step's own erase.
    for (auto it = std::rbegin(steps); it != std::rend(steps); ++it) {
        EXPECT_EQ(std::string(it->seen).substr(std::string(it->seen).find('>') + 1), reader.letters(root)) << it->name;
        model.undo();
        EXPECT_EQ(std::string(it->seen).substr(0, std::string(it->seen).find('>')), reader.letters(root)) << it->name;
    }
    // The name set in "renamed and pushed" shared an entry with a list change, and undoing that
    // entry reverted both.
    EXPECT_EQ("", std::string(pkg.getName()));
}

} // namespace
