// tests/metaclasses/model_to_namespace/model_test.cpp - the Model binding at
// work through the host: deviants and their host objects, transactions,
// undo and redo with their stacks (numbers reach the library unchanged),
// the properties and their refusals, and the library's errors passed on.
#include "support.h"

#include <string>

namespace metaclass_test {
namespace {

class ModelTest : public MetaclassTest {};

TEST_F(ModelTest, CreateDeviantWithNameGivesOneHostObjectPerDeviantAndForm) {
    Q7R::Model model = Q7R::testing::makeModel();
    Value hostModel = host(model);
    Value hostImmutable = host(model, true);
    ASSERT_EQ(hostModel.className(), "Q7R.Model");
    ASSERT_EQ(hostImmutable.className(), "Q7R.ImmutableModel");

    Value first = result(call(hostModel, "createDeviantWithName", {text("draft").get()}));
    Value second = result(call(hostModel, "createDeviantWithName", {text("draft").get()}));
    EXPECT_EQ(first.className(), "Q7R.Model");
    EXPECT_EQ(first.object(), second.object()) << "the same deviant twice is the same host object";

    Value fromImmutable = result(call(hostImmutable, "createDeviantWithName", {text("draft").get()}));
    EXPECT_EQ(fromImmutable.className(), "Q7R.ImmutableModel");
    EXPECT_NE(fromImmutable.object(), first.object()) << "mutable and immutable forms are two host objects";
    EXPECT_EQ(boundTo(fromImmutable).first, boundTo(first).first);
    EXPECT_EQ(boundTo(fromImmutable).second, boundTo(first).second);

    // It is the library's named deviant, not the root.
    const Q7R::Model draft = model.createDeviantWithName(Q7R::String("draft"));
    EXPECT_EQ(boundTo(first).second, draft.getDeviant());
    EXPECT_NE(boundTo(first).second, model.getDeviant());
    EXPECT_EQ(textOf(call(first, "getDeviantName")), "draft");
    EXPECT_EQ(textOf(call(hostModel, "getDeviantName")), "");

    // The root deviant of either form is the root model's own host object of that form.
    EXPECT_EQ(result(call(first, "getRootDeviant")).object(), hostModel.object());
    EXPECT_EQ(result(call(fromImmutable, "getRootDeviant")).object(), hostImmutable.object());
    EXPECT_EQ(result(call(hostModel, "getRootDeviant")).object(), hostModel.object());
}

TEST_F(ModelTest, TransactionsUndoAndRedoAreTheLibrarysOwn) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::NamedElement element =
        Q7R::narrowCast<Q7R::NamedElement>(Q7R::testing::makeObject(model, "NamedElement", {{"Name", "old"}}));
    Value hostModel = host(model);
    Value hostElement = host(element);

    ASSERT_TRUE(call(hostModel, "beginTransaction", {text("rename").get()}));
    ASSERT_TRUE(call(hostElement, "setName", {text("new").get()}));
    ASSERT_TRUE(call(hostModel, "commitTransaction"));
    ASSERT_TRUE(call(hostModel, "beginTransaction"));
    ASSERT_TRUE(call(hostElement, "setName", {text("newer").get()}));
    ASSERT_TRUE(call(hostModel, "commitTransaction"));

    EXPECT_EQ(numberOf(call(hostModel, "getUndoStackLength")), 2);
    EXPECT_EQ(numberOf(call(hostModel, "getRedoStackLength")), 0);
    EXPECT_EQ(numberOf(call(hostModel, "getCurrentChangeLevel")), model.getCurrentChangeLevel().value());
    // Positions and levels cross unchanged: entry 0 is the library's entry 0.
    for (std::int32_t n : {0, 1}) {
        EXPECT_EQ(textOf(call(hostModel, "getUndoNameAt", {int32(n).get()})), model.getUndoNameAt(Q7R::Integer(n))) << n;
        EXPECT_EQ(numberOf(call(hostModel, "getUndoChangeLevelAt", {int32(n).get()})),
                  model.getUndoChangeLevelAt(Q7R::Integer(n)).value())
            << n;
    }
    EXPECT_EQ(textOf(call(hostModel, "getUndoNameAt", {int32(1).get()})), "rename");
    EXPECT_NE(model.getUndoChangeLevelAt(Q7R::Integer(0)).value(), model.getUndoChangeLevelAt(Q7R::Integer(1)).value());
    // An index the library refuses comes back with the library's message.
    CallResult outside = call(hostModel, "getUndoNameAt", {int32(2).get()});
    EXPECT_FALSE(outside.ok);
    EXPECT_EQ(outside.error.rfind("Index 2 is outside the undo stack", 0), 0u) << outside.error;

    const std::int32_t afterRename = model.getUndoChangeLevelAt(Q7R::Integer(1)).value();
    ASSERT_TRUE(call(hostModel, "undo"));
    EXPECT_EQ(element.getName(), "new");
    EXPECT_EQ(textOf(call(hostModel, "getRedoNameAt", {int32(0).get()})), model.getRedoNameAt(Q7R::Integer(0)));
    ASSERT_TRUE(call(hostModel, "redo"));
    EXPECT_EQ(element.getName(), "newer");
    ASSERT_TRUE(call(hostModel, "undoToChangeLevel", {int32(afterRename).get()}));
    EXPECT_EQ(element.getName(), "new");
    EXPECT_EQ(numberOf(call(hostModel, "getCurrentChangeLevel")), afterRename);
    const std::int32_t newest = model.getRedoChangeLevelAt(Q7R::Integer(0)).value();
    ASSERT_TRUE(call(hostModel, "redoToChangeLevel", {int32(newest).get()}));
    EXPECT_EQ(element.getName(), "newer");

    CallResult unknownLevel = call(hostModel, "undoToChangeLevel", {int32(987654).get()});
    EXPECT_EQ(unknownLevel.error, "Change level 987654 is not on the undo stack");

    ASSERT_TRUE(call(hostModel, "clearUndoStack"));
    EXPECT_EQ(model.getUndoStackLength().value(), 0);
    EXPECT_EQ(call(hostModel, "undo").error, "There is nothing to undo");
}

TEST_F(ModelTest, ACancelledTransactionLeavesTheModelUnchanged) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::NamedElement element =
        Q7R::narrowCast<Q7R::NamedElement>(Q7R::testing::makeObject(model, "NamedElement", {{"Name", "kept"}}));
    Value hostModel = host(model);
    Value hostElement = host(element);
    const std::int32_t level = model.getCurrentChangeLevel().value();

    ASSERT_TRUE(call(hostModel, "beginTransaction", {text("dropped").get()}));
    ASSERT_TRUE(call(hostElement, "setName", {text("gone").get()}));
    EXPECT_EQ(element.getName(), "gone");
    ASSERT_TRUE(call(hostModel, "cancelTransaction"));
    EXPECT_EQ(element.getName(), "kept");
    EXPECT_EQ(model.getCurrentChangeLevel().value(), level);
    EXPECT_EQ(model.getUndoStackLength().value(), 0);
    EXPECT_EQ(call(hostModel, "commitTransaction").error, "No transaction is open on this model");
}

TEST_F(ModelTest, AValueSetInANamedDeviantReachesTheRootOnlyWhenAssigned) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::NamedElement element =
        Q7R::narrowCast<Q7R::NamedElement>(Q7R::testing::makeObject(model, "NamedElement", {{"Name", "root"}}));
    Value hostModel = host(model);
    Value draft = result(call(hostModel, "createDeviantWithName", {text("draft").get()}));
    const Q7R::Deviant draftDeviant = boundTo(draft).second;
    // The element seen in the draft deviant.
    Value inDraft = host(Q7R::NamedElement(element.getImpl(), draftDeviant));
    Value inRoot = host(element);

    EXPECT_FALSE(result(call(draft, "hasObjectsDeviatingFromRoot")).number() != 0);
    ASSERT_TRUE(call(inDraft, "setName", {text("draft name").get()}));
    EXPECT_EQ(textOf(call(inDraft, "getName")), "draft name");
    EXPECT_EQ(textOf(call(inRoot, "getName")), "root");
    EXPECT_TRUE(result(call(draft, "hasObjectsDeviatingFromRoot")).number() != 0);
    Value deviating = result(call(draft, "getObjectsDeviatingFromRoot"));
    EXPECT_EQ(deviating.className(), "Q7R.ImmutableSequenceOfImmutableClassObject");

    ASSERT_TRUE(call(draft, "assignToRoot"));
    EXPECT_EQ(textOf(call(inRoot, "getName")), "draft name");

    // syncFromRoot drops the draft's own states again.
    ASSERT_TRUE(call(inDraft, "setName", {text("second draft").get()}));
    ASSERT_TRUE(call(draft, "syncFromRoot"));
    EXPECT_EQ(textOf(call(inDraft, "getName")), "draft name");

    ASSERT_TRUE(call(hostModel, "removeDeviantWithName", {text("draft").get()}));
    EXPECT_EQ(call(hostModel, "removeDeviantWithName", {text("draft").get()}).error,
              "No deviant named 'draft' in this model");
}

// A deviant's handles (of the model and of what was seen in it) go when it
// is removed; one a host object still stands for goes when that host object
// does, and answers as an object of a removed deviant meanwhile. Names are
// found again after others went.
TEST_F(ModelTest, ARemovedDeviantLeavesNoHandleBehind) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::NamedElement element =
        Q7R::narrowCast<Q7R::NamedElement>(Q7R::testing::makeObject(model, "NamedElement", {{"Name", "seen"}}));
    Value hostModel = host(model);
    Value inRoot = host(element);
    ASSERT_EQ(textOf(call(inRoot, "getName")), "seen");
    const std::size_t before = Q7R::DeviantRegistry::size();
    struct Case {
        const char* name;
        bool keepModel;    ///< the deviant's model host object outlives the removal
        bool keepElement;  ///< so does the element's host object there
    };
    const Case cases[] = {{"nothing kept", false, false},
                          {"nothing kept again", false, false},
                          {"model kept", true, false},
                          {"element kept", false, true},
                          {"both kept", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value draft = result(call(hostModel, "createDeviantWithName", {text("cycled").get()}));
        Value inDraft = host(Q7R::NamedElement(element.getImpl(), boundTo(draft).second));
        ASSERT_EQ(textOf(call(inDraft, "getName")), "seen");
        if (!c.keepModel) draft = Value();
        if (!c.keepElement) inDraft = Value();
        ASSERT_TRUE(call(hostModel, "removeDeviantWithName", {text("cycled").get()}));
        if (c.keepElement) {
            EXPECT_EQ(call(inDraft, "getName").error, "This NamedElement does not exist in the given deviant");
        }
        if (c.keepModel) {
            EXPECT_EQ(call(draft, "getDeviantName").error,
                      "The deviant does not belong to this model or no longer exists");
        }
        EXPECT_EQ(Q7R::DeviantRegistry::size() == before, !c.keepModel && !c.keepElement);
        draft = Value();
        inDraft = Value();
        EXPECT_EQ(Q7R::DeviantRegistry::size(), before);
    }
    // The other deviants are found by name as they were.
    Value a = result(call(hostModel, "createDeviantWithName", {text("a").get()}));
    Value b = result(call(hostModel, "createDeviantWithName", {text("b").get()}));
    Value c = result(call(hostModel, "createDeviantWithName", {text("c").get()}));
    const Q7R::Deviant oldB = boundTo(b).second;
    b = Value();
    ASSERT_TRUE(call(hostModel, "removeDeviantWithName", {text("b").get()}));
    EXPECT_EQ(result(call(hostModel, "createDeviantWithName", {text("a").get()})).object(), a.object());
    EXPECT_EQ(result(call(hostModel, "createDeviantWithName", {text("c").get()})).object(), c.object());
    Value newB = result(call(hostModel, "createDeviantWithName", {text("b").get()}));
    EXPECT_NE(boundTo(newB).second, oldB);
    EXPECT_EQ(textOf(call(newB, "getDeviantName")), "b");
    EXPECT_EQ(call(hostModel, "removeDeviantWithName", {text("d").get()}).error, "No deviant named 'd' in this model");
}

TEST_F(ModelTest, PropertiesOfAModel) {
    Q7R::Model model = Q7R::testing::makeModel("urn:model-test");
    Q7R::Object child = Q7R::testing::makeObject(model, "NamedElement");
    Value hostModel = host(model);
    Value hostImmutable = host(model, true);

    EXPECT_EQ(result(call(hostImmutable, "getUnparented")).className(),
              "Q7R.ImmutableSequenceOfImmutableClassObject");
    Value unparented = result(call(hostModel, "getUnparented"));
    EXPECT_EQ(unparented.className(), "Q7R.ImmutableSequenceOfClassObject");
    EXPECT_EQ(result(vplx::host::getProperty(hostModel.get(), "unparented")).className(),
              "Q7R.ImmutableSequenceOfClassObject");
    for (const Value* m : {&hostModel, &hostImmutable}) {
        CallResult set = vplx::host::setProperty(m->get(), "unparented", unparented.get());
        EXPECT_EQ(set.error, "You cannot set a multi-valued property");
    }

    EXPECT_EQ(textOf(call(hostModel, "getUri")), "urn:model-test");
    EXPECT_EQ(textOf(call(hostImmutable, "getUri")), "urn:model-test");
    EXPECT_EQ(result(vplx::host::getProperty(hostModel.get(), "q7R_Model_Uri")).text(), "urn:model-test");
    EXPECT_TRUE(result(call(hostModel, "hasUri")).number() != 0);
    Value other = text("urn:changed");
    EXPECT_FALSE(vplx::host::setProperty(hostModel.get(), "q7R_Model_Uri", other.get()).ok);
    EXPECT_EQ(model.getUri(), "urn:model-test");

    // The factory: unset, and read-only on the immutable side.
    EXPECT_FALSE(result(call(hostModel, "hasFactory")).number() != 0);
    Value none = Value::empty();
    EXPECT_EQ(vplx::host::setProperty(hostImmutable.get(), "factory", none.get()).error,
              "You cannot set a read-only property");

    Value metaModel = result(call(hostModel, "getMetaModel"));
    EXPECT_EQ(metaModel.className(), "Q7R.ImmutableMetaModel");
    Value metaClass = result(call(hostModel, "getMetaClass"));
    EXPECT_EQ(metaClass.className(), "Q7R.ImmutableClass");
}

TEST_F(ModelTest, ToMutableAndSetObjectIndex) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::Object first = Q7R::testing::makeObject(model, "NamedElement");
    Q7R::Object second = Q7R::testing::makeObject(model, "NamedElement");
    Value hostModel = host(model);
    // Announced under the declared input classes: the host classes between
    // NamedElement and ClassObject are not bound yet.
    Value immutableSecond = announceAs(second, true, "Q7R.ImmutableClassObject");
    Value movedFirst = announceAs(first, false, "Q7R.ClassObject");

    Value mutableSecond = result(call(hostModel, "toMutable", {immutableSecond.get()}));
    EXPECT_EQ(mutableSecond.className(), "Q7R.NamedElement");
    EXPECT_EQ(boundTo(mutableSecond).first, boundTo(immutableSecond).first);

    const auto indexOf = [&](const Q7R::Object& object) {
        const std::vector<Q7R::ImmutableObject> all = model.allObjects();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == object) return static_cast<long>(i);
        return -1L;
    };
    const long before = indexOf(first);
    ASSERT_GE(before, 0);
    const long target = indexOf(second);
    ASSERT_NE(target, before);
    ASSERT_TRUE(call(hostModel, "setObjectIndex", {movedFirst.get(), int32(static_cast<std::int32_t>(target)).get()}));
    EXPECT_EQ(indexOf(first), target);
    // An index the library refuses comes back with its message.
    EXPECT_FALSE(call(hostModel, "setObjectIndex", {movedFirst.get(), int32(1000).get()}).ok);
}

TEST_F(ModelTest, AnEmptyModelInputReachesTheLibraryAsANullReference) {
    Value none = Value::empty();
    for (const char* method : {"getCurrentChangeLevel", "undo", "getRootDeviant", "getObjectsDeviatingFromRoot",
                               "getDeviantName", "getUri", "getMetaModel"}) {
        CallResult r = callClass("Q7R.Model", method, {none.get()});
        EXPECT_EQ(r.error, "Cannot access NULL ref. Use isValid() before calling methods") << method;
    }
    CallResult named = callClass("Q7R.Model", "beginTransaction", {none.get(), text("x").get()}, 0);
    EXPECT_EQ(named.error, "Cannot access NULL ref. Use isValid() before calling methods");
    CallResult immutable = callClass("Q7R.ImmutableModel", "getUndoNameAt", {none.get(), int32(0).get()});
    EXPECT_EQ(immutable.error, "Cannot access NULL ref. Use isValid() before calling methods");
}

TEST_F(ModelTest, CastNarrowsToAModelOrToNull) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::Object element = Q7R::testing::makeObject(model, "NamedElement");
    Value hostModel = host(model);
    Value hostElement = host(element);

    Value cast = result(callClass("Q7R.Model", "cast", {hostModel.get()}));
    EXPECT_EQ(cast.object(), hostModel.object());
    Value immutableCast = result(callClass("Q7R.ImmutableModel", "cast", {hostModel.get()}, 1));
    EXPECT_EQ(immutableCast.className(), "Q7R.ImmutableModel");
    Value notAModel = result(callClass("Q7R.Model", "cast", {hostElement.get()}));
    EXPECT_EQ(boundTo(notAModel).first, nullptr);
    // The immutable cast of a foreign object answers null too, without an error.
    Value immutableForeign = result(callClass("Q7R.ImmutableModel", "cast", {hostElement.get()}, 1));
    EXPECT_EQ(boundTo(immutableForeign).first, nullptr);
}

} // namespace
} // namespace metaclass_test
