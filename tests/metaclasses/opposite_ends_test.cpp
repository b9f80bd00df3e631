// tests/metaclasses/opposite_ends_test.cpp - both ends of every relation the
// library keeps in step, driven through the host as a script drives them:
// a change at either end (the generic setOrAdd/remove/removeOne, a live
// sequence) shows at the other, undo and redo take both back, a deviant
// sees both ends of its own change and the root neither, and moving an
// element to a new owner takes it out of the old one.
#include "metaclass_session.h"

#include <algorithm>

namespace {

using namespace metaclass_test;

/// One relation: `holder`'s property `end` holds values of class `value`,
/// whose property `back` holds the holder.
struct Pair {
    const char* holder;
    const char* end;
    const char* value;
    const char* back;
    bool backIsOneToOne;  ///< `back` takes exactly one value: it is changed by setting, never removed
};

const Pair kPairs[] = {
    {"Class", "OwnedAttribute", "Property", "Class", false},
    {"Class", "OwnedOperation", "Operation", "Class", false},
    {"DataType", "OwnedAttribute", "Property", "Datatype", false},
    {"DataType", "OwnedOperation", "Operation", "Datatype", false},
    {"Operation", "OwnedParameter", "Parameter", "Operation", false},
    {"Enumeration", "OwnedLiteral", "EnumerationLiteral", "Enumeration", false},
    {"Association", "OwnedEnd", "Property", "OwningAssociation", false},
    {"Association", "MemberEnd", "Property", "Association", false},
    {"Package", "ElementImport", "ElementImport", "ImportingNamespace", true},
    {"Class", "PackageImport", "PackageImport", "ImportingNamespace", true},
    {"Package", "PackageMerge", "PackageMerge", "ReceivingPackage", true},
    {"Class", "OwnedRule", "Constraint", "Context", false},
    {"Class", "SuperClass", "Class", "SubClass", false},
    {"Class", "SubClass", "Class", "SuperClass", false},
    {"Package", "PackagedElement", "Class", "Package", false},
    {"Package", "PackagedElement", "Enumeration", "Package", false},
    {"Package", "PackagedElement", "Package", "NestingPackage", false},
};

class OppositeEndsTest : public MetaclassModelTest {
protected:
    /// Whether `object`'s property `name`, read through the host, holds `target`.
    static bool holds(const Value& object, const char* name, const Q7R::Object& target) {
        const std::vector<Q7R::ReferenceCountingIntf*> all = elementsOf(result(call(object, "get", {text(name).get()})));
        return std::find(all.begin(), all.end(), static_cast<Q7R::ReferenceCountingIntf*>(target.getImpl())) != all.end();
    }
    static std::size_t count(const Value& object, const char* name) {
        return elementsOf(result(call(object, "get", {text(name).get()}))).size();
    }
    void transaction(const char* name) { ASSERT_TRUE(call(modelHost, "beginTransaction", {text(name).get()})); }
    void commit() { ASSERT_TRUE(call(modelHost, "commitTransaction")); }
    void undo() { ASSERT_TRUE(call(modelHost, "undo")); }
    void redo() { ASSERT_TRUE(call(modelHost, "redo")); }
};

TEST_F(OppositeEndsTest, EveryChangeAtOneEndShowsAtTheOther) {
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(std::string(pair.holder) + "." + pair.end + " / " + pair.value + "." + pair.back);
        const Q7R::Object holder = make(pair.holder), value = make(pair.value);
        const Value h = host(holder), v = host(value);

        // From the holder's end, in a transaction: undo and redo take both ends.
        transaction("link");
        ASSERT_TRUE(call(h, "setOrAdd", {text(pair.end).get(), v.get()}));
        commit();
        EXPECT_TRUE(holds(v, pair.back, holder));
        undo();
        EXPECT_FALSE(holds(h, pair.end, value));
        EXPECT_FALSE(holds(v, pair.back, holder));
        redo();
        EXPECT_TRUE(holds(h, pair.end, value));
        EXPECT_TRUE(holds(v, pair.back, holder));

        // Taken out at the holder's end: gone from the value's end too.
        ASSERT_TRUE(call(h, "remove", {text(pair.end).get(), v.get()}));
        EXPECT_FALSE(holds(v, pair.back, holder));

        // From the value's end; then a live sequence of the holder's end.
        ASSERT_TRUE(call(v, "setOrAdd", {text(pair.back).get(), h.get()}));
        EXPECT_TRUE(holds(h, pair.end, value));
        EXPECT_EQ(count(h, pair.end), 1u) << "held once";
        if (pair.backIsOneToOne) {
            EXPECT_EQ(call(v, "removeOne", {text(pair.back).get()}).error, "Cannot invoke remove on a 1..1 property!");
            EXPECT_TRUE(holds(h, pair.end, value)) << "a refused remove changes neither end";
            const Value sequence = result(call(h, "get", {text(pair.end).get()}));
            ASSERT_TRUE(call(sequence, "clear"));
        } else {
            ASSERT_TRUE(call(v, "remove", {text(pair.back).get(), h.get()}));
        }
        EXPECT_FALSE(holds(h, pair.end, value));
        EXPECT_FALSE(holds(v, pair.back, holder));
        const Value sequence = result(call(h, "get", {text(pair.end).get()}));
        ASSERT_TRUE(call(sequence, "push_back", {v.get()}));
        EXPECT_TRUE(holds(v, pair.back, holder));
        ASSERT_TRUE(call(sequence, "clear"));
        EXPECT_FALSE(holds(v, pair.back, holder));

        // In a deviant: both ends there, neither at the root.
        const Value draft = result(call(modelHost, "createDeviantWithName", {text(std::string("draft ") + pair.end + pair.back).get()}));
        const Value hd = result(callClass("Q7R.Object", "asDeviant", {h.get(), draft.get()}));
        const Value vd = result(callClass("Q7R.Object", "asDeviant", {v.get(), draft.get()}));
        ASSERT_TRUE(call(vd, "setOrAdd", {text(pair.back).get(), hd.get()}));
        EXPECT_TRUE(holds(hd, pair.end, value));
        EXPECT_FALSE(holds(h, pair.end, value));
        EXPECT_FALSE(holds(v, pair.back, holder));
    }
}

// A composite end holds an element once: a new owner takes it from the old
// one, whichever end the move is made at, and the old owner's end forgets it.
TEST_F(OppositeEndsTest, MovingToANewOwnerTakesTheElementFromTheOldOne) {
    const Q7R::Object first = make("Class"), second = make("Class"), record = make("DataType"), p = make("Property");
    const Value c1 = host(first), c2 = host(second), dt = host(record), prop = host(p);
    ASSERT_TRUE(call(c1, "setOrAdd", {text("OwnedAttribute").get(), prop.get()}));
    // At the owner's end.
    ASSERT_TRUE(call(result(call(c2, "get", {text("OwnedAttribute").get()})), "push_back", {prop.get()}));
    EXPECT_FALSE(holds(c1, "OwnedAttribute", p));
    EXPECT_TRUE(holds(prop, "Class", second));
    EXPECT_FALSE(holds(prop, "Class", first));
    // At the element's end.
    ASSERT_TRUE(call(prop, "setClass", {c1.get()}));
    EXPECT_TRUE(holds(c1, "OwnedAttribute", p));
    EXPECT_FALSE(holds(c2, "OwnedAttribute", p));
    // Into an owner of another class: the end for the old class lets go as well.
    ASSERT_TRUE(call(dt, "setOrAdd", {text("OwnedAttribute").get(), prop.get()}));
    EXPECT_FALSE(holds(c1, "OwnedAttribute", p));
    EXPECT_FALSE(truthOf(call(prop, "has", {text("Class").get()})));
    EXPECT_TRUE(holds(prop, "Datatype", record));
    EXPECT_EQ(result(call(prop, "getOwner")).object(), dt.object());
}

TEST_F(OppositeEndsTest, DestroyingAnElementTakesItFromEveryEndAndUndoBringsItBack) {
    const Q7R::Object shape = make("Class"), circle = make("Class"), p = make("Property");
    const Value s = host(shape), c = host(circle), prop = host(p);
    ASSERT_TRUE(call(c, "setOrAdd", {text("SuperClass").get(), s.get()}));
    ASSERT_TRUE(call(c, "setOrAdd", {text("OwnedAttribute").get(), prop.get()}));
    transaction("destroy");
    ASSERT_TRUE(call(c, "destroy"));
    commit();
    EXPECT_EQ(count(s, "SubClass"), 0u);
    undo();
    EXPECT_TRUE(holds(s, "SubClass", circle));
    EXPECT_TRUE(holds(prop, "Class", circle));
    EXPECT_TRUE(holds(c, "OwnedAttribute", p));
    // The end that held the destroyed class takes new values as before.
    redo();
    const Q7R::Object square = make("Class");
    ASSERT_TRUE(call(host(square), "setOrAdd", {text("SuperClass").get(), s.get()}));
    EXPECT_EQ(count(s, "SubClass"), 1u);
}

// A stereotype object's base element is read-only: its applied-instance end
// is where it changes, and one stereotype object is applied to one element.
TEST_F(OppositeEndsTest, AStereotypeObjectHasOneBaseElement) {
    const Q7R::Object account = make("Class"), order = make("Class");
    const Q7R::Object audited = make("Stereotype");
    const Q7R::StereotypeObject applied =
        Q7R::testing::applyStereotype(Q7R::narrowCast<Q7R::ClassObject>(account), Q7R::narrowCast<Q7R::ImmutableStereotype>(audited));
    const Value a = host(account), o = host(order), so = host(applied);
    EXPECT_EQ(count(a, "AppliedStereotypeInstance"), 1u);
    ASSERT_TRUE(call(result(call(o, "getAppliedStereotypeInstances")), "push_back", {so.get()}));
    EXPECT_EQ(result(call(so, "getBaseElement")).object(), o.object());
    EXPECT_EQ(count(a, "AppliedStereotypeInstance"), 0u) << "taken from the first class";
    ASSERT_TRUE(call(result(call(o, "getAppliedStereotypeInstances")), "erase", {int32(1).get()}));
    EXPECT_TRUE(result(call(so, "getBaseElement")).isEmpty());
}

// The end that would contain one of its own containers refuses before
// either end changes.
TEST_F(OppositeEndsTest, ACycleOfOwnersIsRefusedAndChangesNothing) {
    const Q7R::Object outer = make("Package"), inner = make("Package");
    const Value out = host(outer), in = host(inner);
    ASSERT_TRUE(call(in, "setNestingPackage", {out.get()}));
    EXPECT_TRUE(holds(out, "PackagedElement", inner));
    EXPECT_EQ(call(out, "setNestingPackage", {in.get()}).error, "An object cannot contain itself or one of its containers");
    EXPECT_FALSE(truthOf(call(out, "has", {text("NestingPackage").get()})));
    EXPECT_EQ(count(in, "PackagedElement"), 0u);
    EXPECT_EQ(call(out, "setNestingPackage", {out.get()}).error, "An object cannot contain itself or one of its containers");
    EXPECT_FALSE(truthOf(call(out, "has", {text("NestingPackage").get()})));
}

} // namespace
