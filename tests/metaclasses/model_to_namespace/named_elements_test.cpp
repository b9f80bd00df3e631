// tests/metaclasses/model_to_namespace/named_elements_test.cpp - the
// NamedElement, Namespace and MultiplicityElement bindings at work through
// the host: names, qualified names and separators, visibility objects, the
// owning namespace, the namespace queries and sequence classes, the bounds
// and flags of a multiplicity, the meta-property lists by index, and the
// null-result check of the sequence queries.
#include "support.h"

#include "../../../metaclasses/model_to_namespace/bindings.h"

#include <q7r/deviant_registry.h>

#include <string>

namespace metaclass_test {
namespace {

// Each test builds a small model in the library, puts its elements before the host with announceAs
// or host, and then drives them through host method calls and property access. The C++ handle and
// the host value refer to the same element, so a write on one side is checked by a read on the
// other. Fixture supplies the namespace with two rules that the name, visibility and namespace
// tests share, while the multiplicity test makes its own elements. Within a test the steps build
// on each other: later expectations start from the values that earlier writes left behind.
class NamedElementsTest : public MetaclassTest {};


/// Size of the sequence a host object stands for, read in the library.
std::int32_t boundSequenceSize(const Value& hostSequence) {
    // The pair belongs together: `first` is the interface object and `second` is the argument its
    // calls take to find the element. Without a binding the result is -1, which cannot be confused
    // with the 0 of an empty sequence.
    const auto found = boundTo(hostSequence);
    if (found.first == nullptr) return -1;
    // The cast is asked for by class info and comes back untyped, so the type in static_cast must
    // be the one named in classInfoOf. A bound object that is not a sequence gives null here and
    // -1 below.
    auto* sequence = static_cast<Q7R::Generic::SequenceIntf*>(
        found.first->cast(Q7R::CooperativeVisitor::internal::classInfoOf<Q7R::Generic::SequenceIntf>()));
    return sequence == nullptr ? -1 : sequence->generic_size(found.second);
}

/// A namespace "Outer" owning two rules, "Rule" and `secondName`.
struct Fixture {
    // Passing "Rule" as `secondName` gives two rules with equal names, which is what the
    // distinguishability test needs. With the default the two differ.
    explicit Fixture(const std::string& secondName = "Other") {
        model = Q7R::testing::makeModel();
        outer = Q7R::narrowCast<Q7R::Namespace>(Q7R::testing::makeObject(model, "Namespace", {{"Name", "Outer"}}));
        rule = Q7R::narrowCast<Q7R::NamedElement>(Q7R::testing::makeObject(model, "Constraint", {{"Name", "Rule"}}));
        second =
            Q7R::narrowCast<Q7R::NamedElement>(Q7R::testing::makeObject(model, "Constraint", {{"Name", secondName}}));
        // The two calls with one property name add up instead of replacing each other, so
        // "OwnedRule" ends with two entries. They also give both rules their owner; without that
        // the qualified name would not begin with "Outer::".
        outer.setOrAdd(Q7R::String("OwnedRule"), Q7R::Object(rule));
        outer.setOrAdd(Q7R::String("OwnedRule"), Q7R::Object(second));
    }
    // Kept beside the handles because some tests make further elements in the same model.
    Q7R::Model model;
    Q7R::Namespace outer;
    Q7R::NamedElement rule;
    Q7R::NamedElement second;
};

TEST_F(NamedElementsTest, NamesAndQualifiedNamesComeFromTheLibrary) {
    Fixture f;
    // The element is a Constraint but is announced under the class whose methods are being tested.
    // The flag goes with the class name: false for the mutable class, true for the immutable one.
    Value rule = announceAs(f.rule, false, "Q7R.NamedElement");
    // Asked of the library first, and fatal on failure, so that a mismatch further down points at
    // the binding and not at the fixture.
    ASSERT_EQ(f.rule.getQualifiedName(), "Outer::Rule");

    EXPECT_EQ(textOf(call(rule, "getQualifiedName")), "Outer::Rule");
    EXPECT_EQ(result(vplx::host::getProperty(rule.get(), "qualifiedName")).text(), "Outer::Rule");
    // The expected text is taken from the library, so this line holds whatever separator the
    // library uses.
    EXPECT_EQ(textOf(call(rule, "separator")), std::string(Q7R::ImmutableNamedElement::separator()));
    // The caller's separator reaches the library unchanged, whatever it holds.
    for (const char* separator : {".", "", " -> ", "::"})
        EXPECT_EQ(textOf(call(rule, "getQualifiedNameWithSeperator", {text(separator).get()})),
                  f.rule.getQualifiedNameWithSeperator(Q7R::String(separator)))
            << '"' << separator << '"';
    EXPECT_TRUE(truthOf(call(rule, "hasQualifiedName")));

    // A write through the host is read back twice, through the host and from the C++ handle. The
    // second read shows that the library element itself was renamed.
    ASSERT_TRUE(call(rule, "setName", {text("Renamed").get()}));
    EXPECT_EQ(textOf(call(rule, "getName")), "Renamed");
    EXPECT_EQ(f.rule.getName(), "Renamed");
    Value viaProperty = text("ByProperty");
    ASSERT_TRUE(vplx::host::setProperty(rule.get(), "name", viaProperty.get()));
    EXPECT_EQ(f.rule.getName(), "ByProperty");
    // The qualified name follows the current name: after "Rule", "Renamed" and "ByProperty" it
    // reads "Outer::ByProperty".
    EXPECT_EQ(textOf(call(rule, "getQualifiedName")), "Outer::ByProperty");
    // Removing the name comes after the checks that need one.
    ASSERT_TRUE(call(rule, "removeName"));
    EXPECT_FALSE(truthOf(call(rule, "hasName")));

    // The immutable class reads, and its properties take no value.
    Value immutable = announceAs(f.second, true, "Q7R.ImmutableNamedElement");
    EXPECT_EQ(textOf(call(immutable, "getName")), "Other");
    Value attempt = text("x");
    EXPECT_FALSE(vplx::host::setProperty(immutable.get(), "name", attempt.get()).ok);
    // Here the class is the mutable one, yet the write must still fail, because the qualified name
    // is derived and has no setter.
    EXPECT_FALSE(vplx::host::setProperty(rule.get(), "qualifiedName", attempt.get()).ok);
    // A refused write must also leave the element alone, so the old name is read from the library.
    EXPECT_EQ(f.second.getName(), "Other");
}

TEST_F(NamedElementsTest, VisibilityCrossesAsAVisibilityKindObject) {
    Fixture f;
    // The two rules start from different literals, and neither is Public, so each later change of
    // the first rule shows.
    f.rule.setVisibility(Q7R::VisibilityKind::Private);
    f.second.setVisibility(Q7R::VisibilityKind::Protected);
    Value rule = announceAs(f.rule, false, "Q7R.NamedElement");
    Value second = announceAs(f.second, false, "Q7R.NamedElement");

    // This host object is kept and passed to the other rule further down, so a literal read from
    // one element is proved usable as input for another.
    Value protectedKind = result(call(second, "getVisibility"));
    EXPECT_EQ(protectedKind.className(), "Q7R.VisibilityKind");
    EXPECT_EQ(result(vplx::host::getProperty(second.get(), "visibility")).className(), "Q7R.VisibilityKind");

    // An empty array sets "Public" (0), through the method and the property.
    Value none = Value::empty();
    ASSERT_TRUE(call(rule, "setVisibility", {none.get()}));
    EXPECT_EQ(f.rule.getVisibility(), Q7R::VisibilityKind(0));
    ASSERT_TRUE(call(rule, "setVisibility", {protectedKind.get()}));
    EXPECT_EQ(f.rule.getVisibility(), Q7R::VisibilityKind::Protected);
    // Set from C++ to a literal other than Public, so the property write that follows has
    // something to change.
    f.rule.setVisibility(Q7R::VisibilityKind::Package);
    ASSERT_TRUE(vplx::host::setProperty(rule.get(), "visibility", none.get()));
    EXPECT_EQ(f.rule.getVisibility(), Q7R::VisibilityKind::Public);

    // An object that is no literal is refused before it reaches the library.
    CallResult foreign = call(rule, "setVisibility", {second.get()});
    EXPECT_FALSE(foreign.ok);
    // The count in the message includes the object itself: `self` is argument 1 and the value is
    // argument 2.
    EXPECT_EQ(foreign.error, "Argument 2 of setVisibility must be Q7R.VisibilityKind");
    EXPECT_EQ(f.rule.getVisibility(), Q7R::VisibilityKind::Public);
}

TEST_F(NamedElementsTest, TheOwningNamespaceAndTheEnclosingNamespaces) {
    Fixture f;
    Value rule = announceAs(f.rule, false, "Q7R.NamedElement");
    // The same rule under both classes: the class of the answer follows the side it is asked from,
    // not the element.
    Value immutableRule = announceAs(f.rule, true, "Q7R.ImmutableNamedElement");
    Value outer = host(f.outer);

    EXPECT_TRUE(truthOf(call(rule, "hasNamespace")));
    Value owner = result(call(rule, "getNamespace"));
    // The owner must come back as the same object as `outer`; an equal name would not be enough.
    EXPECT_EQ(owner.object(), outer.object());
    EXPECT_EQ(result(call(immutableRule, "getNamespace")).className(), "Q7R.ImmutableNamespace");
    // The namespace follows from ownership, so even the mutable class refuses to set it, although
    // the value offered has the right kind.
    EXPECT_EQ(vplx::host::setProperty(rule.get(), "namespace", outer.get()).error,
              "You cannot set a read-only property");

    // Asked of a mutable element, this query still answers with an immutable sequence of immutable
    // namespaces.
    Value namespaces = result(call(rule, "allNamespaces"));
    EXPECT_EQ(namespaces.className(), "Q7R.ImmutableSequenceOfImmutableNamespace");
    // "Outer" is the one namespace around the rule. Asked of "Outer" itself the count is 0, so the
    // query does not include the element it starts from.
    EXPECT_EQ(numberOf(call(namespaces, "size")), 1);
    EXPECT_EQ(numberOf(call(result(call(outer, "allNamespaces")), "size")), 0);
}

TEST_F(NamedElementsTest, IsDistinguishableFromTakesTheElementThenTheNamespace) {
    Fixture f("Rule");  // two rules of one name: not distinguishable
    Value first = announceAs(f.rule, false, "Q7R.NamedElement");
    Value sameName = announceAs(f.second, true, "Q7R.ImmutableNamedElement");
    // This constraint is made in the model but never added to "Outer"; the comparison goes by kind
    // and name and does not need a member.
    Value otherName = announceAs(Q7R::testing::makeObject(f.model, "Constraint", {{"Name", "Other"}}), true,
                                 "Q7R.ImmutableNamedElement");
    Value ns = host(f.outer, true);

    EXPECT_FALSE(truthOf(call(first, "isDistinguishableFrom", {sameName.get(), ns.get()})));
    EXPECT_TRUE(truthOf(call(first, "isDistinguishableFrom", {otherName.get(), ns.get()})));
    // The library gets the same elements directly, so the false above is known to be its own
    // answer and not a default of the binding.
    EXPECT_EQ(f.rule.isDistinguishableFrom(f.second, f.outer).value(), false);
    // Input 1 is the element compared: the namespace given there is of
    // another kind than the rule, so the two are distinguishable.
    EXPECT_TRUE(truthOf(call(first, "isDistinguishableFrom", {ns.get(), ns.get()})));
}

TEST_F(NamedElementsTest, NamespaceSequencesHaveTheClassOfTheirSide) {
    Fixture f;
    Value outer = host(f.outer);
    Value immutableOuter = host(f.outer, true);
    // One row per namespace list: how the host reaches it and which sequence class comes back on
    // each side.
    struct Case {
        const char* getter;
        const char* property;
        const char* mutableClass;
        const char* immutableClass;
    };
    // The class name says two things: whether the list can be edited and whether its elements can.
    // On the mutable side imports and rules come as editable sequences, while the imported, owned
    // and all members come as immutable sequences of mutable elements. On the immutable side both
    // parts are immutable in each row.
    const Case cases[] = {
        {"getImportedMembers", "importedMember", "Q7R.ImmutableSequenceOfPackageableElement",
         "Q7R.ImmutableSequenceOfImmutablePackageableElement"},
        {"getElementImports", "elementImport", "Q7R.SequenceOfElementImport",
         "Q7R.ImmutableSequenceOfImmutableElementImport"},
        {"getPackageImports", "packageImport", "Q7R.SequenceOfPackageImport",
         "Q7R.ImmutableSequenceOfImmutablePackageImport"},
        {"getOwnedMembers", "ownedMember", "Q7R.ImmutableSequenceOfNamedElement",
         "Q7R.ImmutableSequenceOfImmutableNamedElement"},
        {"getMembers", "member", "Q7R.ImmutableSequenceOfNamedElement", "Q7R.ImmutableSequenceOfImmutableNamedElement"},
        {"getOwnedRules", "ownedRule", "Q7R.SequenceOfConstraint", "Q7R.ImmutableSequenceOfImmutableConstraint"},
    };
    for (const Case& c : cases) {
        // Held in a variable because it is also the value offered to the setter below. It came
        // from that very property of `outer`, so a wrong value type cannot be the reason for the
        // refusal there.
        Value fromMutable = result(call(outer, c.getter));
        EXPECT_EQ(fromMutable.className(), c.mutableClass) << c.getter;
        EXPECT_EQ(result(call(immutableOuter, c.getter)).className(), c.immutableClass) << c.getter;
        EXPECT_EQ(result(vplx::host::getProperty(outer.get(), c.property)).className(), c.mutableClass) << c.property;
        for (const Value* ns : {&outer, &immutableOuter})
            EXPECT_EQ(vplx::host::setProperty(ns->get(), c.property, fromMutable.get()).error,
                      "You cannot set a multi-valued property")
                << c.property;
    }
    // The owned rules are owned members and members: the library's live sequences.
    EXPECT_EQ(numberOf(call(result(call(outer, "getOwnedMembers")), "size")), 2);
    EXPECT_EQ(numberOf(call(result(call(immutableOuter, "getMembers")), "size")), 2);
    // Counts in the library and not through the host's "size" method, so the two ways of counting
    // support each other.
    EXPECT_EQ(boundSequenceSize(result(call(outer, "getOwnedRules"))), 2);
}

TEST_F(NamedElementsTest, NamespaceQueries) {
    Fixture f;
    Value outer = host(f.outer);
    Value rule = announceAs(f.rule, true, "Q7R.ImmutableNamedElement");
    // Belongs to the model but not to "Outer". Asking for its names gives an empty sequence and no
    // error.
    Value stranger = host(Q7R::testing::makeObject(f.model, "NamedElement", {{"Name", "Stranger"}}), true);

    Value names = result(call(outer, "getNamesOfMember", {rule.get()}));
    EXPECT_EQ(names.className(), "Q7R.ImmutableSequenceOfString");
    EXPECT_EQ(numberOf(call(names, "size")), 1);
    EXPECT_EQ(textOf(call(names, "front")), "Rule");
    EXPECT_EQ(numberOf(call(result(call(outer, "getNamesOfMember", {stranger.get()})), "size")), 0);

    EXPECT_TRUE(truthOf(call(outer, "membersAreDistinguishable")));
    // From here on "Outer" has two members called "Rule", and the import queries below run against
    // that state.
    f.second.setName(Q7R::String("Rule"));
    EXPECT_FALSE(truthOf(call(outer, "membersAreDistinguishable")));

    // importMembers / excludeCollisions over the packaged elements of a package.
    Q7R::Object package = Q7R::testing::makeObject(f.model, "Package", {{"Name", "P"}});
    Q7R::ClassObject packageObject = Q7R::narrowCast<Q7R::ClassObject>(package);
    // One name that "Outer" already has, one new name, and one name that occurs twice within the
    // list itself.
    for (const char* name : {"Rule", "Fresh", "Twin", "Twin"})
        packageObject.setOrAdd(Q7R::String("PackagedElement"),
                               Q7R::testing::makeObject(f.model, "Constraint", {{"Name", name}}));
    // Read through the immutable package so that the element type is the immutable one the two
    // queries take.
    const Q7R::ImmutableSequence<Q7R::ImmutablePackageableElement> imports =
        Q7R::narrowCast<Q7R::ImmutablePackage>(package).getPackagedElements();
    Value hostImports = Value();
    {
        vplx::Slot slot;
        // The binding's own conversion makes the host value, under the class name that the
        // argument of both queries is declared with.
        Q7R::bx::immutableSequenceToHost(imports, slot,
                                         vplx::PLXNameID("Q7R.ImmutableSequenceOfImmutablePackageableElement"));
        hostImports = Value(slot.array());
    }
    for (const char* query : {"importMembers", "excludeCollisions"}) {
        Value answer = result(call(outer, query, {hostImports.get()}));
        EXPECT_EQ(answer.className(), "Q7R.ImmutableSequenceOfImmutablePackageableElement") << query;
        // `query` is a char pointer, so it is turned into a string first; a plain == would compare
        // addresses.
        const auto expected = std::string(query) == "importMembers" ? f.outer.importMembers(imports)
                                                                    : f.outer.excludeCollisions(imports);
        EXPECT_EQ(boundSequenceSize(answer), expected.size()) << query;
    }
    // The loop compares with the library only. This line fixes the number as well: 2 of the 4
    // elements remain.
    EXPECT_EQ(boundSequenceSize(result(call(outer, "excludeCollisions", {hostImports.get()}))), 2);
}

TEST_F(NamedElementsTest, MultiplicityBoundsAndFlags) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::MultiplicityElement element =
        Q7R::narrowCast<Q7R::MultiplicityElement>(Q7R::testing::makeObject(model, "MultiplicityElement"));
    Value me = host(element);
    Value immutable = host(element, true);

    // Bounds cross as text because "*" has no integer form. With no upper limit the element is
    // multivalued.
    ASSERT_TRUE(call(me, "setUpper", {text("*").get()}));
    EXPECT_TRUE(element.getUpper().isUnlimited());
    EXPECT_EQ(textOf(call(me, "getUpper")), textOf(call(me, "upperBound")));
    EXPECT_TRUE(truthOf(call(me, "isMultivalued")));
    ASSERT_TRUE(call(me, "setUpper", {text("5").get()}));
    // Written through the mutable object and read through the immutable one: both stand for one
    // element.
    EXPECT_EQ(textOf(call(immutable, "getUpper")), "5");
    EXPECT_EQ(result(vplx::host::getProperty(me.get(), "upper")).text(), "5");

    // A text that is no bound changes nothing, through the method and the property.
    for (bool viaProperty : {false, true}) {
        Value many = text("many");
        CallResult r = viaProperty ? vplx::host::setProperty(me.get(), "upper", many.get())
                                   : call(me, "setUpper", {many.get()});
        EXPECT_EQ(r.error, "unexpected format for UnlimitedNatural, expected a number or *") << viaProperty;
        // The old bound of 5 must survive, so the text has to be parsed before anything is
        // written.
        EXPECT_EQ(element.getUpper().value(), 5u);
    }

    // A negative lower bound passes through unchanged, sign included; the binding sets no range of
    // its own.
    ASSERT_TRUE(call(me, "setLower", {int32(-3).get()}));
    EXPECT_EQ(numberOf(call(me, "lowerBound")), -3);
    EXPECT_EQ(numberOf(call(immutable, "getLower")), -3);
    // The element is now 2..5, so a cardinality of 3 lies inside and 6 outside.
    ASSERT_TRUE(call(me, "setLower", {int32(2).get()}));
    EXPECT_TRUE(truthOf(call(me, "includesCardinality", {int32(3).get()})));
    EXPECT_FALSE(truthOf(call(me, "includesCardinality", {int32(6).get()})));

    for (const char* setter : {"setIsOrdered", "setIsUnique"}) {
        ASSERT_TRUE(call(me, setter, {Value::logical(true).get()}));
    }
    EXPECT_TRUE(element.isOrdered().value());
    EXPECT_TRUE(truthOf(call(immutable, "isUnique")));
    // False is set as well, since a setter that ignored its input and always set true would pass
    // the loop above.
    ASSERT_TRUE(call(me, "setIsOrdered", {Value::logical(false).get()}));
    EXPECT_FALSE(element.isOrdered().value());

    // includesMultiplicity takes a read-only element; an empty array is a null reference.
    Q7R::MultiplicityElement narrow =
        Q7R::narrowCast<Q7R::MultiplicityElement>(Q7R::testing::makeObject(model, "MultiplicityElement"));
    // The second element is 3..4. The range 2..5 includes it, but 3..4 does not include 2..5, so
    // the two calls below also show which side is the receiver.
    narrow.setLower(Q7R::Integer(3));
    narrow.setUpper(Q7R::UnlimitedNatural(4));
    Value other = host(narrow, true);
    EXPECT_TRUE(truthOf(call(me, "includesMultiplicity", {other.get()})));
    EXPECT_FALSE(truthOf(call(other, "includesMultiplicity", {immutable.get()})));
    EXPECT_EQ(call(me, "includesMultiplicity", {Value::empty().get()}).error,
              "Cannot access NULL ref. Use isValid() before calling methods");

    // Comes after the range checks, which need the upper bound.
    ASSERT_TRUE(call(me, "removeUpper"));
    EXPECT_FALSE(truthOf(call(me, "hasUpper")));
    EXPECT_FALSE(vplx::host::setProperty(immutable.get(), "lower", int32(1).get()).ok);
}

// `name` serves twice: as the host method and as the name the library's property must report.
struct MetaPropertyCase {
    const char* className;
    std::size_t index;  // 1-based, as the list counts
    const char* name;
};

TEST_F(NamedElementsTest, MetaPropertyMethodsHandOutTheLibrarysPropertyByIndex) {
    // In the multiplicity list the element's own four properties take places 1 to 4, so 5 is the
    // first inherited one. Place 20 is the last of the namespace list.
    const MetaPropertyCase cases[] = {
        {"Q7R.MultiplicityElementMetaProperty", 5, "Type"},
        {"Q7R.MultiplicityElementMetaProperty", 1, "IsOrdered"},
        {"Q7R.NamespaceMetaProperty", 10, "Namespace"},
        {"Q7R.NamespaceMetaProperty", 20, "Uri"},
        {"Q7R.ModelMetaProperty", 3, "Q7R_Model_Uri"},
        {"Q7R.NamedElementMetaProperty", 4, "Namespace"},
    };
    for (const MetaPropertyCase& c : cases) {
        const vplx::host::ClassDesc desc = describe(c.className);
        // Also guards the index below, which would otherwise read past the end of a list that is
        // too short.
        ASSERT_GT(desc.methods.size(), c.index) << c.className;  // method 0 is the constructor
        const vplx::host::MethodDesc& method = desc.methods[c.index];
        EXPECT_EQ(method.name, c.name) << c.className << " #" << c.index;
        EXPECT_EQ(method.attributes, 8u) << c.className << " #" << c.index;
        Value property = result(callClass(c.className, c.name));
        // Fatal on purpose: the lines below use the bound interface without a null check.
        ASSERT_EQ(property.className(), "Q7R.ImmutableProperty") << c.className;
        // Rebuilds a library handle from the two parts of the binding: the interface is cast to
        // the object interface, wrapped with its second part, and narrowed to a property.
        Q7R::ImmutableProperty bound = Q7R::narrowCast<Q7R::ImmutableProperty>(
            Q7R::ImmutableObject(static_cast<Q7R::NSInterface::ObjectIntf*>(boundTo(property).first->cast(
                                     Q7R::CooperativeVisitor::internal::classInfoOf<Q7R::NSInterface::ObjectIntf>())),
                                 boundTo(property).second));
        // Place and method name alone do not show which property is returned, so the property
        // itself is asked for its name.
        EXPECT_EQ(bound.getName(), c.name) << c.className << " #" << c.index;
    }
}

// ---------------------------------------------------------------------------
// A null result sequence: the core's result step refuses it for reference and
// value sequences alike, so no query needs a check of its own.

std::string errorOf(void (*run)()) {
    // Turns a throw into text that EXPECT_EQ can compare. A run that throws nothing gives "",
    // which fails against the expected message. The text is copied into the string before the
    // exception object goes away.
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(NamedElementsTest, ANullResultSequenceRaisesTheNullReferenceMessage) {
    const char* expected = "Cannot access NULL ref. Use isValid() before calling methods";
    // The lambda captures nothing, so it converts to the plain function pointer errorOf takes. The
    // {} is a sequence handle that refers to nothing.
    EXPECT_EQ(errorOf([] {
                  vplx::Slot out;
                  Q7R::bx::ResultTraits<Q7R::ImmutableSequence<Q7R::ImmutableNamespace>>::toHost({}, out);
              }),
              expected);
    EXPECT_EQ(errorOf([] {
                  vplx::Slot out;
                  Q7R::bx::ResultTraits<Q7R::ImmutableSequence<Q7R::String>>::toHost({}, out);
              }),
              expected);
    // Through the host: an empty object array is refused before the query runs.
    for (const char* cls : {"Q7R.NamedElement", "Q7R.ImmutableNamedElement"})
        EXPECT_EQ(callClass(cls, "allNamespaces", {Value::empty().get()}).error, expected) << cls;
    // Both inputs are empty here, and the message is still the null reference one.
    EXPECT_EQ(callClass("Q7R.Namespace", "importMembers", {Value::empty().get(), Value::empty().get()}).error,
              expected);
    EXPECT_EQ(callClass("Q7R.Model", "getObjectsDeviatingFromRoot", {Value::empty().get()}).error, expected);
}

} // namespace
} // namespace metaclass_test
