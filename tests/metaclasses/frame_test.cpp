// tests/metaclasses/frame_test.cpp - the metaclass binding frame: class-info
// creation, registration orders (kept here as data and compared with the
// host's listing), meta-property classes and handles, casts, and the
// refusals every generated method shares.
#include "metaclass_session.h"

#include <q7r_bx/metaclasses/frame.h>

#include "../../metaclasses/object_to_packagemerge/bindings.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>


namespace metaclass_test {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Adds nothing to the shared fixture; the name of its own groups these tests under FrameTest.
class FrameTest : public MetaclassTest {};

TEST_F(FrameTest, ObjectHandsOverTenClassInfosInOrder) {
    RecordingPackage package;
    Q7R::bx::createObjectClassInfos(&package);
    // Names come without the "Q7R." prefix. Comparing whole lists checks count, order and wording
    // at once. The second and third sequence entries share one description, so only the names tell
    // them apart.
    const Rows expected = {
        {"ImmutableObject", ""},
        {"Object", ""},
        {"SequenceOfObject", "A sequence of Object whose values can be changed"},
        {"SequenceOfImmutableObject", "A sequence of Object whose values can be changed"},
        {"ImmutableSequenceOfObject", "A sequence of Object whose values cannot be changed"},
        {"ImmutableSequenceOfImmutableObject", "A sequence of ImmutableObject whose values cannot be changed"},
        {"ObjectIterator", "An iterator for traversing a modifiable list of Object objects"},
        {"ImmutableObjectIterator", "An iterator for traversing a non-modifiable list of ImmutableObject objects"},
        {"ObjectImmutableIterator", "An iterator for traversing a modifiable list of Object objects"},
        {"ImmutableObjectImmutableIterator",
         "An iterator for traversing a non-modifiable list of ImmutableObject objects"},
    };
    EXPECT_EQ(package.namesAndDescriptions(), expected);
}

TEST_F(FrameTest, MetaclassWithMetaPropertyClassHandsOverEleven) {
    RecordingPackage package;
    Q7R::bx::createOperationClassInfos(&package);
    const Rows got = package.namesAndDescriptions();
    // An assertion, because the checks below index up to 10 and must not run on a shorter list.
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"ImmutableOperation", ""}));
    EXPECT_EQ(got[1], (std::pair<std::string, std::string>{"Operation", ""}));
    // The meta-property class takes position 2 and moves what follows down by one: the sequence of
    // immutable elements is at 3 for Object and at 4 here.
    EXPECT_EQ(got[2], (std::pair<std::string, std::string>{
                          "OperationMetaProperty", "This class has static methods to access meta properties"}));
    EXPECT_EQ(got[4], (std::pair<std::string, std::string>{"SequenceOfImmutableOperation",
                                                           "A sequence of Operation whose values can be changed"}));
    // The last iterator closes the list at index 10, which together with the size leaves no room
    // for an extra entry behind it.
    EXPECT_EQ(got[10].first, "ImmutableOperationImmutableIterator");
}

TEST_F(FrameTest, NullPackageGetsNothing) {
    Q7R::bx::createPackageMergeClassInfos(nullptr);  // must not crash or leak
    RecordingPackage package;
    // A real package after the null one shows that the earlier call left nothing behind that would
    // shorten or double the list: it is again ten class infos plus the meta-property class.
    Q7R::bx::createPackageMergeClassInfos(&package);
    EXPECT_EQ(package.infos.size(), 11u);
}

TEST_F(FrameTest, PackageListsTheFamiliesInOrder) {
    const std::vector<std::string> names = vplx::host::classNames("Q7R");
    // The result is signed so that -1 can stand for an absent name. The callers compare positions,
    // so the lambda yields a plain number rather than an iterator.
    auto at = [&](const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<long>(i);
        return -1L;
    };
    for (const char* x : {"OpaqueExpression", "Operation", "PackageImport", "PackageMerge"}) {
        const long first = at(std::string("Q7R.Immutable") + x);
        // Without this assertion a missing first class would give -1, and the offsets below would
        // be measured from there.
        ASSERT_GE(first, 0) << x;
        EXPECT_EQ(at(std::string("Q7R.") + x), first + 1);
        EXPECT_EQ(at(std::string("Q7R.") + x + "MetaProperty"), first + 2);
        // The offsets follow the eleven class infos of a family: 0 and 1 for the two classes, 2
        // for the meta-property class, 3 to 6 for the sequences, 7 to 10 for the iterators.
        // Checking 6 and 10 pins the end of each group.
        EXPECT_EQ(at(std::string("Q7R.ImmutableSequenceOfImmutable") + x), first + 6);
        EXPECT_EQ(at(std::string("Q7R.Immutable") + x + "ImmutableIterator"), first + 10);
    }
    // Object has no meta-property class, so its first sequence follows the mutable class directly.
    EXPECT_EQ(at("Q7R.SequenceOfObject"), at("Q7R.Object") + 1);
}

// ---- registration orders, as data ----

struct OrderCase {
    const char* className;
    // Complete and in registration order, with an overloaded method listed once per overload.
    std::vector<std::string> rows;
};

// Turns the short spelling of the tables into the rows that memberRows gives: "isvalid" becomes
// "method isvalid", while "property isQuery" stays as it is.
std::vector<std::string> methods(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the very start, so rfind serves as a
    // prefix test and a name with "property " further in would still count as a method.
    for (const char* n : names) out.push_back(std::string(n).rfind("property ", 0) == 0 ? n : std::string("method ") + n);
    return out;
}

const std::vector<OrderCase>& orderCases() {
    // Built on the first call and kept, so the returned reference stays valid. In these tables a
    // property row directly follows its getter, and has, remove and set, where present, come
    // before the getter in that order. An immutable class ends up with two casts, a mutable one
    // with a single cast.
    static const std::vector<OrderCase> cases = {
        {"Q7R.ImmutableObject",
         methods({"Q7R.ImmutableObject", "isvalid", "MetaClass", "getMetaType", "toString", "fromString", "clone", "clone",
                  "cloneTo", "cloneTo", "getByteSize", "getInterfaceByteSize", "asDeviant", "eq", "ne", "gt", "ge",
                  "lt", "le", "ctranspose", "notify", "permute", "reshape", "sort", "transpose", "disp", "cast",
                  "cast"})},
        {"Q7R.Object",
         methods({"Q7R.Object", "isvalid", "MetaClass", "clone", "clone", "cloneTo", "cloneTo", "destroy",
                  "getInterfaceByteSize", "asDeviant", "getMetaType", "toString", "fromString", "cast", "asImmutable",
                  "eq", "ne", "gt", "ge", "lt", "le", "addListener", "ctranspose", "notify", "permute", "reshape",
                  "sort", "transpose", "disp"})},
        {"Q7R.ImmutableOperation",
         methods({"Q7R.ImmutableOperation", "isvalid", "MetaClass", "MetaProperty", "isConsistentWith", "returnResult",
                  "getMetaType", "isQuery", "property isQuery", "isOrdered", "property q7R_Operation_IsOrdered",
                  "isUnique", "property q7R_Operation_IsUnique", "hasLower", "getLower", "property q7R_Operation_Lower",
                  "hasUpper", "getUpper", "property q7R_Operation_Upper", "hasClass", "getClass", "property class",
                  "hasDatatype", "getDatatype", "property datatype", "getRaisedExceptions",
                  "property q7R_Operation_RaisedException", "getRedefinedOperations", "property redefinedOperation",
                  "hasType", "getType", "property q7R_Operation_Type", "getOwnedParameters",
                  "property q7R_Operation_OwnedParameter", "getPreconditions", "property precondition",
                  "getPostconditions", "property postcondition", "hasBodyCondition", "getBodyCondition",
                  "property bodyCondition", "clone", "clone", "cloneTo", "cloneTo", "getByteSize",
                  "getInterfaceByteSize", "getTypeByteSize", "asDeviant", "cast", "cast"})},
        {"Q7R.Operation",
         methods({"Q7R.Operation", "isvalid", "MetaClass", "MetaProperty", "clone", "clone", "cloneTo", "cloneTo",
                  "destroy", "getInterfaceByteSize", "getTypeByteSize", "asDeviant", "isConsistentWith",
                  "returnResult", "getMetaType", "setIsQuery", "isQuery", "property isQuery", "setIsOrdered",
                  "isOrdered", "property q7R_Operation_IsOrdered", "setIsUnique", "isUnique",
                  "property q7R_Operation_IsUnique", "hasLower", "removeLower", "setLower", "getLower",
                  "property q7R_Operation_Lower", "hasUpper", "removeUpper", "setUpper", "getUpper",
                  "property q7R_Operation_Upper", "hasClass", "removeClass", "setClass", "getClass", "property class",
                  "hasDatatype", "removeDatatype", "setDatatype", "getDatatype", "property datatype",
                  "getRaisedExceptions", "property q7R_Operation_RaisedException", "getRedefinedOperations",
                  "property redefinedOperation", "hasType", "removeType", "setType", "getType",
                  "property q7R_Operation_Type", "getOwnedParameters", "property q7R_Operation_OwnedParameter",
                  "getPreconditions", "property precondition", "getPostconditions", "property postcondition",
                  "hasBodyCondition", "removeBodyCondition", "setBodyCondition", "getBodyCondition",
                  "property bodyCondition", "cast", "asImmutable"})},
        {"Q7R.ImmutableOpaqueExpression",
         methods({"Q7R.ImmutableOpaqueExpression", "MetaClass", "MetaProperty", "getMetaType", "getBodies",
                  "property body", "getLanguages", "property language", "cast", "cast"})},
        {"Q7R.OpaqueExpression",
         methods({"Q7R.OpaqueExpression", "MetaClass", "MetaProperty", "getMetaType", "getBodies", "property body",
                  "getLanguages", "property language", "cast"})},
        {"Q7R.PackageImport",
         methods({"Q7R.PackageImport", "MetaClass", "MetaProperty", "getMetaType", "setVisibility", "getVisibility",
                  "property visibility", "setImportedPackage", "getImportedPackage", "property importedPackage",
                  "setImportingNamespace", "getImportingNamespace", "property importingNamespace", "cast"})},
        {"Q7R.ImmutablePackageImport",
         methods({"Q7R.ImmutablePackageImport", "MetaClass", "MetaProperty", "getMetaType", "getVisibility",
                  "property visibility", "getImportedPackage", "property importedPackage", "getImportingNamespace",
                  "property importingNamespace", "cast", "cast"})},
        {"Q7R.PackageMerge",
         methods({"Q7R.PackageMerge", "MetaClass", "MetaProperty", "getMetaType", "setMergeType", "getMergeType",
                  "property mergeType", "setReceivingPackage", "getReceivingPackage", "property receivingPackage",
                  "setMergedPackage", "getMergedPackage", "property mergedPackage", "cast"})},
        {"Q7R.ImmutablePackageMerge",
         methods({"Q7R.ImmutablePackageMerge", "MetaClass", "MetaProperty", "getMetaType", "getMergeType",
                  "property mergeType", "getReceivingPackage", "property receivingPackage", "getMergedPackage",
                  "property mergedPackage", "cast", "cast"})},
    };
    return cases;
}

TEST_F(FrameTest, RegistrationOrdersMatchTheTables) {
    // Expecting rather than asserting lets one run report every class whose order differs, and the
    // class name in the message tells them apart.
    for (const OrderCase& c : orderCases()) EXPECT_EQ(memberRows(c.className), c.rows) << c.className;
}

struct SuperCase {
    const char* className;
    // In declaration order; an empty list states that the class has no superclass at all.
    std::vector<std::string> supers;
};

TEST_F(FrameTest, SuperclassesStayOnOneSide) {
    // Immutable classes derive from immutable ones and mutable classes from mutable ones.
    // Operation and its immutable twin have two parents, so for them the order counts as well.
    const SuperCase cases[] = {
        {"Q7R.ImmutableObject", {}},
        {"Q7R.Object", {}},
        {"Q7R.ImmutableOperation", {"Q7R.ImmutableBehavioralFeature", "Q7R.ImmutableMultiplicityElement"}},
        {"Q7R.Operation", {"Q7R.BehavioralFeature", "Q7R.MultiplicityElement"}},
        {"Q7R.OpaqueExpression", {"Q7R.ValueSpecification"}},
        {"Q7R.ImmutableOpaqueExpression", {"Q7R.ImmutableValueSpecification"}},
        {"Q7R.PackageImport", {"Q7R.DirectedRelationship"}},
        {"Q7R.PackageMerge", {"Q7R.DirectedRelationship"}},
    };
    for (const SuperCase& c : cases) {
        const vplx::host::ClassDesc desc = describe(c.className);
        std::vector<std::string> got;
        for (const auto& s : desc.superclasses) {
            got.push_back(s.name);
            // All superclass entries must carry the same pattern: first and third flag set, second
            // clear. With no superclasses the loop body does not run and just the empty list is
            // compared.
            EXPECT_TRUE(s.flags[0] && !s.flags[1] && s.flags[2]) << c.className;
        }
        EXPECT_EQ(got, c.supers) << c.className;
    }
}

struct AttributeCase {
    const char* className;
    const char* method;
    // Zero-based position among the methods of the same name: 1 picks the second cast of
    // ImmutableObject.
    std::size_t overload;
    std::uint32_t attributes;
    // Unnamed inputs still count for the commas, so "," means two inputs without names, and an
    // empty string means either no further input or a single unnamed one.
    const char* argumentNames;  // comma-joined names of the non-self inputs
};

TEST_F(FrameTest, AttributeWordsAndArgumentNames) {
    // The rows for isConsistentWith show the difference between the sides: Operation names the
    // argument "redefinee", ImmutableOperation leaves it unnamed, while "deviant" is named on
    // both.
    const AttributeCase cases[] = {
        {"Q7R.ImmutableOperation", "MetaClass", 0, 8, ""},
        {"Q7R.Operation", "MetaClass", 0, 520, ""},
        {"Q7R.OpaqueExpression", "MetaClass", 0, 520, ""},
        {"Q7R.PackageImport", "MetaClass", 0, 520, ""},
        {"Q7R.Operation", "asImmutable", 0, 4096, ""},
        {"Q7R.Operation", "getMetaType", 0, 2, ""},
        {"Q7R.Operation", "getTypeByteSize", 0, 520, ""},
        {"Q7R.ImmutableOperation", "getTypeByteSize", 0, 8, ""},
        {"Q7R.Operation", "setIsQuery", 0, 512, "value"},
        {"Q7R.Operation", "isConsistentWith", 0, 0, "redefinee"},
        {"Q7R.ImmutableOperation", "isConsistentWith", 0, 0, ""},
        {"Q7R.ImmutableOperation", "asDeviant", 0, 0, "deviant"},
        {"Q7R.Operation", "asDeviant", 0, 0, "deviant"},
        {"Q7R.PackageImport", "setVisibility", 0, 512, "value"},
        {"Q7R.PackageImport", "setImportedPackage", 0, 512, "value"},
        {"Q7R.PackageMerge", "setMergeType", 0, 512, "value"},
        {"Q7R.ImmutableObject", "fromString", 0, 0, ""},
        {"Q7R.Object", "fromString", 0, 0, "val"},
        {"Q7R.Object", "eq", 0, 4096, ","},
        {"Q7R.Object", "disp", 0, 4096, ""},
        {"Q7R.Object", "sort", 0, 514, ""},
        {"Q7R.ImmutableObject", "cast", 1, 8, ""},
    };
    for (const AttributeCase& c : cases) {
        const std::vector<vplx::host::MethodDesc> found = methodsNamed(describe(c.className), c.method);
        // Guards the index that follows: found must hold more entries than the overload number, so
        // overload 1 needs at least two.
        ASSERT_GT(found.size(), c.overload) << c.className << "." << c.method;
        const vplx::host::MethodDesc& m = found[c.overload];
        EXPECT_EQ(m.attributes, c.attributes) << c.className << "." << c.method;
        // Names of the inputs after the object, joined by ",".
        std::string names;
        // A separate flag is needed because names can still be empty after an unnamed input. For
        // "eq" the first input adds nothing and clears the flag, and the second adds the comma,
        // which gives ",".
        bool first = true;
        for (const auto& in : m.inputs) {
            // The object is recognised by its name and not by its position, so methods without
            // one, such as the static MetaClass, need no special case.
            if (in.name == "self") continue;
            if (!first) names += ",";
            names += in.name;
            first = false;
        }
        EXPECT_EQ(names, c.argumentNames) << c.className << "." << c.method;
    }
}

/// The argument names of a record's inputs after the object ("-" for none).
std::string recordNames(vplx::PLXMethodInfo& method) {
    // The signature arrives as a raw pointer that this function has to free; the unique_ptr does
    // so on return.
    std::unique_ptr<vplx::PLXMethodSignature> signature(method.getMethodSignature());
    std::string names;
    // Starts at 1 to pass over the object. Since an unnamed input adds "-", the text is never
    // empty after the first one, and names.empty() is enough to decide on the comma. Two unnamed
    // inputs would give "-,-".
    for (std::size_t i = 1; i < signature->inputs().size(); ++i)
        names += (names.empty() ? "" : ",") + (signature->inputs()[i].name.empty() ? std::string("-")
                                                                                    : signature->inputs()[i].name);
    return names;
}

// One setting per binding decides whether the immutable class carries the
// argument names its rows give; "asDeviant" keeps "deviant" either way, and
// the mutable class always has the names.
TEST_F(FrameTest, TheArgumentNameSettingStripsTheImmutableClassOnly) {
    using Q7R::bx::frame::ArgumentNames;
    struct Case {
        ArgumentNames setting;
        // Selects both the row type and the class name used for recording, so that the two always
        // match.
        bool mutableSide;
        const char* consistent;  // names of "isConsistentWith"
    };
    // Both settings are crossed with both sides, and just one of the four combinations loses the
    // name: MutableClassOnly on the immutable class.
    const Case cases[] = {
        {ArgumentNames::AsWritten, false, "redefinee"},
        {ArgumentNames::MutableClassOnly, false, "-"},
        {ArgumentNames::MutableClassOnly, true, "redefinee"},
        {ArgumentNames::AsWritten, true, "redefinee"},
    };
    for (const Case& c : cases) {
        RecordingClass cls(c.mutableSide ? "Q7R.Operation" : "Q7R.ImmutableOperation");
        // A generic lambda, because the two row types are different instantiations. Both sides
        // thus register exactly the same two methods, and a difference in the result can come only
        // from the side and the setting.
        auto fill = [&](auto& rows) {
            // The member pointer belongs to ImmutableOperation in both cases; the mutable class
            // registers through it as well. The chained asDeviant adds the second record.
            rows.method("isConsistentWith", &Q7R::ImmutableOperation::isConsistentWith, 0, "redefinee").asDeviant();
        };
        if (c.mutableSide) {
            Q7R::bx::frame::Rows<Q7R::Operation> rows(&cls, nullptr, false, c.setting);
            fill(rows);
        } else {
            Q7R::bx::frame::Rows<Q7R::ImmutableOperation> rows(&cls, nullptr, false, c.setting);
            fill(rows);
        }
        // Two records are expected in call order, isConsistentWith at 0 and asDeviant at 1, and
        // the lines below index them on that basis.
        ASSERT_EQ(cls.methods.size(), 2u);
        EXPECT_EQ(recordNames(*cls.methods[0]), c.consistent) << static_cast<int>(c.setting) << c.mutableSide;
        // No branch on the case here: "deviant" has to survive the setting that strips the other
        // name.
        EXPECT_EQ(recordNames(*cls.methods[1]), "deviant") << static_cast<int>(c.setting) << c.mutableSide;
    }
}

// ---- meta-property classes ----

std::vector<std::string> staticMethodNames(const std::string& className) {
    std::vector<std::string> out;
    // Keeps the static methods but drops one that carries the full class name, the name under
    // which constructors are registered, so what remains is the list of meta properties.
    for (const vplx::host::MethodDesc& m : describe(className).methods)
        if (m.isStatic && m.name != className) out.push_back(m.name);
    return out;
}

TEST_F(FrameTest, OperationMetaPropertyHasThirtySevenInIndexOrder) {
    // The position in this list, counted from 1, is the index by which the library knows the
    // property: OwnedRule is the 37th entry and is looked up with index 37 further down. Moving an
    // entry would thus pair names with the wrong properties.
    const std::vector<std::string> expected = {
        "IsQuery", "Q7R_Operation_IsOrdered", "Q7R_Operation_IsUnique", "Q7R_Operation_Lower",
        "Q7R_Operation_Upper", "Class", "Datatype", "Q7R_Operation_RaisedException", "RedefinedOperation",
        "Q7R_Operation_Type", "Q7R_Operation_OwnedParameter", "Precondition", "Postcondition", "BodyCondition",
        "FeaturingClassifier", "RedefinitionContext", "RedefinedElement", "QualifiedName", "Name", "Visibility",
        "Namespace", "Persistence", "OwnedElement", "Owner", "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R",
        "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri", "ImportedMember", "ElementImport", "PackageImport",
        "OwnedMember", "Member", "OwnedRule"};
    EXPECT_EQ(staticMethodNames("Q7R.OperationMetaProperty"), expected);
}

TEST_F(FrameTest, OtherMetaPropertyListsEndsAndCounts) {
    struct Case {
        const char* className;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"Q7R.OpaqueExpressionMetaProperty", 17, "Body", "Uri"},
        {"Q7R.PackageImportMetaProperty", 16, "Visibility", "Uri"},
        {"Q7R.PackageMergeMetaProperty", 16, "MergeType", "Uri"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = staticMethodNames(c.className);
        // Asserting the count first keeps front() and back() away from an empty list.
        ASSERT_EQ(names.size(), c.count) << c.className;
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
    // Reached only if the loop's assertions held, so the list has 17 entries and index 1 exists.
    EXPECT_EQ(staticMethodNames("Q7R.OpaqueExpressionMetaProperty")[1], "Language");
}

TEST_F(FrameTest, MetaPropertyMethodsAnswerTheLibraryProperty) {
    struct Case {
        const char* className;
        const char* method;
        Q7R::MetaclassId id;
        // Counted from 1, as the library does: "Uri" is the last of the 17 names of
        // OpaqueExpression and has index 17.
        unsigned index;
    };
    const Case cases[] = {
        {"Q7R.OpaqueExpressionMetaProperty", "Body", Q7R::MetaclassId::OpaqueExpression, 1},
        {"Q7R.OpaqueExpressionMetaProperty", "Uri", Q7R::MetaclassId::OpaqueExpression, 17},
        {"Q7R.OperationMetaProperty", "OwnedRule", Q7R::MetaclassId::Operation, 37},
        {"Q7R.PackageMergeMetaProperty", "MergeType", Q7R::MetaclassId::PackageMerge, 1},
    };
    for (const Case& c : cases) {
        // Called on the class with no object, as the meta-property methods are static.
        Value property = result(callClass(c.className, c.method));
        // The result must hold something before its first object is dereferenced two lines down.
        ASSERT_TRUE(property) << c.method;
        Q7R::ImmutableProperty bound;
        Q7R::bx::immutablePropertyFromHost(bound, *property.object(0));
        // The property unpacked from the host object is compared with the one the library gives
        // for the same metaclass and index, so a method wired to a neighbouring index fails even
        // though it answers a valid property.
        EXPECT_TRUE(bound == Q7R::internal::metaPropertyOf(c.id, c.index)) << c.className << "." << c.method;
    }
}

TEST_F(FrameTest, MetaPropertyGivesANewObjectEachCallAndDeletingFreesIt) {
    // One object comes from the mutable class and one from the immutable class; both sides answer
    // the same meta-property class, with a separate host object per call.
    Value first = result(callClass("Q7R.Operation", "MetaProperty"));
    Value second = result(callClass("Q7R.ImmutableOperation", "MetaProperty"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first.className(), "Q7R.OperationMetaProperty");
    EXPECT_NE(first.object(0), second.object(0));
    EXPECT_NE(handleOf(first), nullptr);
    EXPECT_TRUE(vplx::host::deleteObject(first.get()));
    // Deleting the host object has to clear its handle too, while the Value itself still exists
    // and can be asked.
    EXPECT_EQ(handleOf(first), nullptr);
    EXPECT_NE(handleOf(second), nullptr);  // the other stays bound
    // The surviving object is used after the other was deleted, which shows that the two share no
    // state that went away with the first. It also shows that a static method can be called
    // through an instance.
    Value viaInstance = result(call(second, "Uri"));
    EXPECT_TRUE(viaInstance);
}

TEST_F(FrameTest, ConstructingTheMetaPropertyClassBindsAHandle) {
    vplx::host::CallResult made = vplx::host::construct("Q7R.PackageImportMetaProperty", {});
    ASSERT_TRUE(made.ok) << made.error;
    // Moves the object out of the result, so that it stays alive after this point independently of
    // the call's output list.
    Value object = std::move(made.outputs[0]);
    EXPECT_NE(handleOf(object), nullptr);
    Value again = std::move(vplx::host::construct("Q7R.PackageImportMetaProperty", {}).outputs[0]);
    // The first object is still alive here, so the two handles exist at the same time and their
    // inequality cannot be hidden by a reused address.
    EXPECT_NE(handleOf(again), handleOf(object));
    EXPECT_TRUE(result(call(object, "ImportedPackage")));
}

// ---- casts ----

TEST_F(FrameTest, CastNarrowsByMetaclassAndGivesNullForOthers) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::Object operation = Q7R::testing::makeObject(model, "Operation");
    Q7R::Object import = Q7R::testing::makeObject(model, "PackageImport");
    Value op = host(operation);
    Value imp = host(import);
    // Hosted under the base class on purpose of the cast below: ImmutableObject is the declared
    // host class, although the library object is an Operation.
    Value opImm = hostAs(operation, true, "Q7R.ImmutableObject");

    Value cast = result(callClass("Q7R.Operation", "cast", {op.get()}));
    EXPECT_EQ(cast.className(), "Q7R.Operation");
    EXPECT_EQ(cast.object(0), op.object(0));  // the existing host object, no new count
    // The last argument picks the overload. ImmutableOperation has two casts: number 0 is given an
    // immutable object here, number 1 a mutable one a few lines down.
    vplx::host::CallResult castImmCall = callClass("Q7R.ImmutableOperation", "cast", {opImm.get()}, 0);
    ASSERT_TRUE(castImmCall.ok) << castImmCall.error;
    Value castImm = std::move(castImmCall.outputs[0]);
    EXPECT_EQ(castImm.object(0), opImm.object(0));  // one host object per immutable identifier
    // A fresh Operation has no immutable host object yet, unlike the first one, which already got
    // its own through opImm.
    Q7R::Object second = Q7R::testing::makeObject(model, "Operation");
    Value secondHost = host(second);
    Value castImmFromMutable = result(callClass("Q7R.ImmutableOperation", "cast", {secondHost.get()}, 1));
    EXPECT_EQ(castImmFromMutable.className(), "Q7R.ImmutableOperation");
    // Going from the mutable to the immutable side cannot reuse the host object, because its class
    // differs; compare the two casts above, which hand back the object they were given.
    EXPECT_NE(castImmFromMutable.object(0), secondHost.object(0));

    // A PackageImport is no Operation, yet the cast does not fail: it answers a null reference,
    // which isvalid then reports as 0.
    Value wrong = result(callClass("Q7R.Operation", "cast", {imp.get()}));
    Value wrongValid = result(callClass("Q7R.Object", "isvalid", {wrong.get()}));
    EXPECT_EQ(wrongValid.number(), 0.0);
    // The same host object cast to its own class succeeds, so the null above came from the
    // metaclass and not from the object.
    Value other = result(callClass("Q7R.PackageImport", "cast", {imp.get()}));
    EXPECT_EQ(other.className(), "Q7R.PackageImport");
}

// ---- refusals every generated method shares ----

TEST_F(FrameTest, EveryGeneratedMethodRefusesFewerInputsThanDeclared) {
    RecordingClass cls("Q7R.Operation");
    Q7R::bx::OperationWrapper info("Operation");
    // Filling a recording class gives the test the method records themselves, which can then be
    // invoked one by one without going through the host's lookup.
    info.initializeClass(&cls, nullptr);
    ASSERT_FALSE(cls.methods.empty());
    std::size_t checked = 0;
    for (vplx::PLXMethodInfo* m : cls.methods) {
        // A method that declares no inputs cannot be given too few, so it is left out and does not
        // count as checked.
        if (declaredInputs(*m) == 0) continue;
        const std::string error = invokeError(*m, 0);
        // Just the start of the message is compared; whatever follows it may vary by method. The
        // method name in the output tells which record failed.
        EXPECT_EQ(error.rfind("Not enough input arguments", 0), 0u) << m->getName() << ": " << error;
        ++checked;
    }
    // Without a lower bound the test would also pass if the records declared no inputs and the
    // loop skipped them all.
    EXPECT_GE(checked, 40u);
}

struct NullCase {
    const char* className;
    const char* method;
    int inputs;  // how many empty arrays to pass
};

TEST_F(FrameTest, NullObjectsRaiseTheNullReferenceMessage) {
    // The number of inputs matches what the method needs, so that the call gets past the check for
    // missing arguments and reaches the null object. isConsistentWith takes a second object and
    // therefore gets two empty ones.
    const NullCase cases[] = {
        {"Q7R.Operation", "isQuery", 1},          {"Q7R.Operation", "getLower", 1},
        {"Q7R.ImmutableObject", "toString", 1},
        {"Q7R.Object", "disp", 1},                {"Q7R.ImmutableObject", "disp", 1},
        {"Q7R.PackageMerge", "getMergeType", 1},  {"Q7R.OpaqueExpression", "getBodies", 1},
        {"Q7R.Operation", "returnResult", 1},     {"Q7R.Operation", "isConsistentWith", 2},
        {"Q7R.Object", "getMetaType", 1},         {"Q7R.ImmutableOperation", "getByteSize", 1},
    };
    for (const NullCase& c : cases) {
        // These own the empty objects, while raw holds plain pointers to them; both have to live
        // until invoke returns.
        std::vector<Value> arrays;
        std::vector<qvArray*> raw;
        for (int i = 0; i < c.inputs; ++i) {
            arrays.push_back(Value::empty());
            raw.push_back(arrays.back().get());
        }
        vplx::host::CallResult r = vplx::host::invoke(c.className, c.method, vplx::host::Args(raw));
        EXPECT_FALSE(r.ok) << c.className << "." << c.method;
        // The whole text is compared, so methods of different classes must raise the identical
        // message.
        EXPECT_EQ(r.error, "Cannot access NULL ref. Use isValid() before calling methods")
            << c.className << "." << c.method;
    }
}

} // namespace
} // namespace metaclass_test
