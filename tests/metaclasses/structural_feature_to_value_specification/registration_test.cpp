// tests/metaclasses/structural_feature_to_value_specification/registration_test.cpp
// - what the four bindings register: the eleven class infos of each
// metaclass in hand-over order with their descriptions, the member orders,
// words, argument names and types of the eight classes, the meta-property
// lists, and the refusal of fewer inputs than declared by every method.
#include "metaclass_session.h"

#include "../../../metaclasses/structural_feature_to_value_specification/bindings.h"

#include <q7r_bx/core/registration.h>

#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {
namespace {

using RegistrationTest = MetaclassTest;
using Infos = std::vector<std::pair<std::string, std::string>>;

// Vector equality compares length, order and both strings of each pair, so a swapped, added or
// reworded class info fails here. The expected list comes from one frame filled in with the
// metaclass name, which is why the four metaclasses can share the loop.
TEST_F(RegistrationTest, EachMetaclassHandsOverElevenClassInfosInOrder) {
    const struct {
        // Handed over with the function name to select one registration. The values are not
        // consecutive (11, then 40 to 42), so they have to be stated and can't be worked out from
        // the position in this table.
        int row;
        const char* function;
        const char* metaclass;
    } rows[] = {{11, "registerTypeClasses", "Type"},
                {40, "registerStructuralFeatureClasses", "StructuralFeature"},
                {41, "registerTypedElementClasses", "TypedElement"},
                {42, "registerValueSpecificationClasses", "ValueSpecification"}};
    // Summed over the loop so that the total holds independently of frameClassInfos: two empty
    // lists would compare equal above, but the sum would then miss 44, which is 4 metaclasses
    // times 11 infos.
    std::size_t all = 0;
    for (const auto& r : rows) {
        const Infos infos = classInfosOfRow(r.row, r.function);
        EXPECT_EQ(infos, frameClassInfos(r.metaclass)) << r.function;
        all += infos.size();
    }
    EXPECT_EQ(all, 44u);

    // The texts the descriptions are easiest to get wrong, spelled out.
    const Infos type = classInfosOfRow(11, "registerTypeClasses");
    // Fatal on purpose, because the lines below index up to 9 and would read past the end of a
    // shorter list.
    ASSERT_EQ(type.size(), 11u);
    // The indices count from zero in hand-over order, and the two sides don't keep the same order
    // throughout: the changeable sequence (4) comes before the unchangeable one (6), while the
    // non-modifiable iterator (8) comes before the modifiable one (9).
    EXPECT_EQ(type[4].second, "A sequence of Type whose values can be changed");
    EXPECT_EQ(type[6].second, "A sequence of ImmutableType whose values cannot be changed");
    EXPECT_EQ(type[8].second, "An iterator for traversing a non-modifiable list of ImmutableType objects");
    EXPECT_EQ(type[9].second, "An iterator for traversing a modifiable list of Type objects");
}

TEST_F(RegistrationTest, ANullPackageMakesNoClassInfo) {
    // Anything made would stay behind in the live counters (and leak).
    Q7R::bx::createStructuralFeatureClassInfos(nullptr);
    // Each of the four creators is called on its own, since each needs its own null test. The body
    // compares nothing, so a failure can show only as a crash or through checks made outside it.
    Q7R::bx::createTypeClassInfos(nullptr);
    Q7R::bx::createTypedElementClassInfos(nullptr);
    Q7R::bx::createValueSpecificationClassInfos(nullptr);
    SUCCEED();
}

// ---- member orders, kept as data ----

using Names = std::vector<std::string>;

// The expected lists leave out the constructor, which is looked at separately through describe.
// Overloads are repeated once per form, so adding or dropping an overload changes the list just as
// a new method would.
TEST_F(RegistrationTest, MethodOrdersOfTheEightClasses) {
    const Names clones = {"clone", "clone", "cloneTo", "cloneTo"};
    // Flattens the pieces into one list in the order given. This lets a shared run of names, such
    // as the clone forms, sit at a different place in each class without being typed out again.
    auto join = [](std::initializer_list<Names> parts) {
        Names all;
        for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Kept as a block because both value specification classes hold these six in the same inner
    // order, but at different places: before getMetaType and the clone forms on the immutable
    // class, after asDeviant on the other.
    const Names queries = {"isComputable", "integerValue", "booleanValue", "stringValue", "unlimitedValue", "isNull"};
    // The sides are not mirror images, so don't copy one row to make the other. Each immutable
    // class lists cast twice and its counterpart once, and getMetaType moves: fourth for
    // Q7R.ImmutableStructuralFeature, but after asDeviant for Q7R.StructuralFeature.
    const struct {
        const char* cls;
        Names methods;
    } cases[] = {
        {"Q7R.ImmutableStructuralFeature",
         join({{"isvalid", "MetaClass", "MetaProperty", "getMetaType"}, clones,
               {"getByteSize", "getInterfaceByteSize", "asDeviant", "cast", "cast"}})},
        {"Q7R.StructuralFeature",
         join({{"isvalid", "MetaClass", "MetaProperty"}, clones,
               {"destroy", "getInterfaceByteSize", "asDeviant", "getMetaType", "cast", "asImmutable"}})},
        {"Q7R.ImmutableType",
         {"MetaClass", "MetaProperty", "conformsTo", "getMetaType", "hasPackage", "getPackage", "cast", "cast"}},
        {"Q7R.Type",
         {"MetaClass", "MetaProperty", "conformsTo", "isInstance", "getMetaType", "hasPackage", "removePackage",
          "setPackage", "getPackage", "cast"}},
        {"Q7R.ImmutableTypedElement", {"MetaClass", "MetaProperty", "getMetaType", "hasType", "getType", "cast", "cast"}},
        {"Q7R.TypedElement",
         {"MetaClass", "MetaProperty", "getMetaType", "hasType", "removeType", "setType", "getType", "cast"}},
        {"Q7R.ImmutableValueSpecification",
         join({{"isvalid", "MetaClass", "MetaProperty"}, queries, {"getMetaType"}, clones,
               {"getByteSize", "getInterfaceByteSize", "asDeviant", "cast", "cast"}})},
        {"Q7R.ValueSpecification",
         join({{"isvalid", "MetaClass", "MetaProperty"}, clones, {"destroy", "getInterfaceByteSize", "asDeviant"}, queries,
               {"getMetaType", "cast", "asImmutable"}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(methodNames(c.cls), c.methods) << c.cls;
        const vplx::host::ClassDesc desc = describe(c.cls);
        // Guards the front() call below, which is undefined on an empty vector.
        ASSERT_FALSE(desc.methods.empty());
        EXPECT_EQ(desc.methods.front().name, c.cls) << "the constructor comes first";
    }
    // Fixed counts that hold even if the table above is edited along with the bindings. The pieces
    // add up as 3 + 6 + 1 + 4 + 5 = 19 here and 3 + 4 + 3 + 6 + 3 = 19 for the next class.
    EXPECT_EQ(methodNames("Q7R.ImmutableValueSpecification").size(), 19u);
    EXPECT_EQ(methodNames("Q7R.ValueSpecification").size(), 19u);
}

// Superclasses are compared in order, so for the classes with two parents the sequence matters as
// well as the set. Properties are the class's own: Q7R.ValueSpecification expects none although
// its parent Q7R.TypedElement has "type".
TEST_F(RegistrationTest, SuperclassesAndPropertiesOfTheEightClasses) {
    const struct {
        const char* cls;
        Names supers;
        Names properties;
    } cases[] = {
        {"Q7R.ImmutableStructuralFeature", {"Q7R.ImmutableFeature", "Q7R.ImmutableMultiplicityElement"}, {}},
        {"Q7R.StructuralFeature", {"Q7R.Feature", "Q7R.MultiplicityElement"}, {}},
        {"Q7R.ImmutableType", {"Q7R.ImmutablePackageableElement"}, {"package"}},
        {"Q7R.Type", {"Q7R.PackageableElement"}, {"package"}},
        {"Q7R.ImmutableTypedElement", {"Q7R.ImmutableNamedElement"}, {"type"}},
        {"Q7R.TypedElement", {"Q7R.NamedElement"}, {"type"}},
        {"Q7R.ImmutableValueSpecification", {"Q7R.ImmutableTypedElement", "Q7R.ImmutablePackageableElement"}, {}},
        {"Q7R.ValueSpecification", {"Q7R.TypedElement", "Q7R.PackageableElement"}, {}},
    };
    for (const auto& c : cases) {
        const vplx::host::ClassDesc desc = describe(c.cls);
        Names supers, properties;
        for (const auto& s : desc.superclasses) supers.push_back(s.name);
        for (const auto& p : desc.properties) properties.push_back(p.name);
        EXPECT_EQ(supers, c.supers) << c.cls;
        EXPECT_EQ(properties, c.properties) << c.cls;
    }
    // The property types follow the side; "package" and "type" are
    // read-only on the immutable class.
    const struct {
        // Holds only the four classes that own a property. The accessor list is ordered too: get,
        // set, has, remove, with set and remove left out on the immutable side.
        const char* cls;
        const char* type;
        std::vector<std::string> accessors;
    } props[] = {{"Q7R.ImmutableType", "Q7R.ImmutablePackage", {"get", "has"}},
                 {"Q7R.Type", "Q7R.Package", {"get", "set", "has", "remove"}},
                 {"Q7R.ImmutableTypedElement", "Q7R.ImmutableType", {"get", "has"}},
                 {"Q7R.TypedElement", "Q7R.Type", {"get", "set", "has", "remove"}}};
    for (const auto& p : props) {
        const vplx::host::ClassDesc desc = describe(p.cls);
        // Stops before the [0] accesses below and also rules out a second property.
        ASSERT_EQ(desc.properties.size(), 1u) << p.cls;
        EXPECT_EQ(desc.properties[0].type, p.type) << p.cls;
        EXPECT_EQ(desc.properties[0].attributes, 1u) << p.cls << ": registered with 0, listed by the host";
        EXPECT_EQ(desc.properties[0].accessors, p.accessors) << p.cls;
    }
}

/// One method's listing: word, static, argument names and types after the
/// object, result.
struct MethodCase {
    const char* cls;
    const char* method;
    // Zero-based position among the methods of the same name, in listing order. For cast on an
    // immutable class, 0 is the form taking Q7R.ImmutableObject and 1 the form taking Q7R.Object.
    int overload;
    // Compared as a whole word, so MetaClass with 8 on an immutable class and 520 on its
    // counterpart are different expectations.
    std::uint32_t attributes;
    bool isStatic;
    const char* objectType;  ///< "-" for none
    // One entry per argument, parallel to argumentTypes. An unnamed argument still needs an empty
    // string here, otherwise the lengths differ and the comparison fails.
    Names argumentNames;
    Names argumentTypes;
    // A result of "void" means that no output is listed at all, not an output of that name.
    const char* result;
};

TEST_F(RegistrationTest, WordsArgumentNamesAndTypes) {
    // A selection, not the full listing. Near twins are included where they differ: the conformsTo
    // argument is unnamed on Q7R.ImmutableType but "other" on Q7R.Type, and clone on an immutable
    // class returns the changeable one.
    const MethodCase cases[] = {
        {"Q7R.ImmutableStructuralFeature", "MetaClass", 0, 8, true, "-", {}, {}, "Q7R.ImmutableClass"},
        {"Q7R.StructuralFeature", "MetaClass", 0, 520, true, "-", {}, {}, "Q7R.ImmutableClass"},
        {"Q7R.ImmutableStructuralFeature", "MetaProperty", 0, 8, true, "-", {}, {}, "Q7R.StructuralFeatureMetaProperty"},
        {"Q7R.ImmutableStructuralFeature", "getMetaType", 0, 2, false, "Q7R.ImmutableObject", {}, {}, "Q7R.ImmutableType"},
        {"Q7R.StructuralFeature", "getMetaType", 0, 2, false, "Q7R.Object", {}, {}, "Q7R.ImmutableType"},
        {"Q7R.ImmutableStructuralFeature", "clone", 1, 0, false, "Q7R.ImmutableStructuralFeature", {"", ""},
         {"Q7R.Model", "Q7R.CloneKind"}, "Q7R.StructuralFeature"},
        {"Q7R.StructuralFeature", "cloneTo", 1, 0, false, "Q7R.StructuralFeature", {"", ""},
         {"Q7R.StructuralFeature", "Q7R.CloneKind"}, "void"},
        {"Q7R.ImmutableStructuralFeature", "getInterfaceByteSize", 0, 8, true, "-", {}, {}, "int32 scalar"},
        {"Q7R.ImmutableStructuralFeature", "asDeviant", 0, 0, false, "Q7R.ImmutableStructuralFeature", {"deviant"},
         {"Q7R.ImmutableModel"}, "Q7R.ImmutableStructuralFeature"},
        {"Q7R.StructuralFeature", "asDeviant", 0, 0, false, "Q7R.StructuralFeature", {"deviant"},
         {"Q7R.ImmutableModel"}, "Q7R.StructuralFeature"},
        {"Q7R.ImmutableStructuralFeature", "cast", 0, 8, true, "-", {""}, {"Q7R.ImmutableObject"}, "Q7R.ImmutableObject"},
        {"Q7R.ImmutableStructuralFeature", "cast", 1, 8, true, "-", {""}, {"Q7R.Object"}, "Q7R.ImmutableObject"},
        {"Q7R.StructuralFeature", "cast", 0, 8, true, "-", {""}, {"Q7R.Object"}, "Q7R.Object"},
        {"Q7R.StructuralFeature", "asImmutable", 0, 4096, false, "-", {""}, {"Q7R.StructuralFeature"},
         "Q7R.ImmutableStructuralFeature"},
        {"Q7R.ImmutableType", "conformsTo", 0, 0, false, "Q7R.ImmutableType", {""}, {"Q7R.ImmutableType"},
         "logical scalar"},
        {"Q7R.Type", "conformsTo", 0, 0, false, "Q7R.Type", {"other"}, {"Q7R.ImmutableType"}, "logical scalar"},
        {"Q7R.Type", "isInstance", 0, 0, false, "Q7R.Type", {"element"}, {"Q7R.ImmutableObject"}, "logical scalar"},
        {"Q7R.ImmutableType", "getPackage", 0, 512, false, "Q7R.ImmutableType", {}, {}, "Q7R.ImmutablePackage"},
        {"Q7R.Type", "setPackage", 0, 512, false, "Q7R.Type", {"value"}, {"Q7R.Package"}, "void"},
        {"Q7R.Type", "MetaClass", 0, 520, true, "-", {}, {}, "Q7R.ImmutableClass"},
        {"Q7R.TypedElement", "setType", 0, 512, false, "Q7R.TypedElement", {"value"}, {"Q7R.Type"}, "void"},
        {"Q7R.ImmutableTypedElement", "getType", 0, 512, false, "Q7R.ImmutableTypedElement", {}, {}, "Q7R.ImmutableType"},
        {"Q7R.ImmutableValueSpecification", "integerValue", 0, 0, false, "Q7R.ImmutableValueSpecification", {}, {},
         "int32 scalar"},
        {"Q7R.ImmutableValueSpecification", "unlimitedValue", 0, 0, false, "Q7R.ImmutableValueSpecification", {}, {},
         "char vector"},
        {"Q7R.ValueSpecification", "stringValue", 0, 0, false, "Q7R.ValueSpecification", {}, {}, "char vector"},
        {"Q7R.ValueSpecification", "isNull", 0, 0, false, "Q7R.ValueSpecification", {}, {}, "logical scalar"},
        {"Q7R.ImmutableValueSpecification", "getByteSize", 0, 0, false, "Q7R.ImmutableValueSpecification", {}, {},
         "int32 scalar"},
        {"Q7R.ValueSpecification", "clone", 0, 0, false, "Q7R.ValueSpecification", {""}, {"Q7R.Model"},
         "Q7R.ValueSpecification"},
        {"Q7R.ValueSpecification", "asImmutable", 0, 4096, false, "-", {""}, {"Q7R.ValueSpecification"},
         "Q7R.ImmutableValueSpecification"},
    };
    for (const MethodCase& c : cases) {
        const std::string where = std::string(c.cls) + "." + c.method + "#" + std::to_string(c.overload);
        const auto forms = methodsNamed(describe(c.cls), c.method);
        // Makes the index below valid: overload 1 needs at least two forms of that name.
        ASSERT_GT(forms.size(), static_cast<std::size_t>(c.overload)) << where;
        const vplx::host::MethodDesc& m = forms[static_cast<std::size_t>(c.overload)];
        EXPECT_EQ(m.attributes, c.attributes) << where;
        EXPECT_EQ(m.isStatic, c.isStatic) << where;
        // Taken from the table and not from isStatic, because the two don't always agree:
        // asImmutable is not static, yet its one input is listed as an ordinary unnamed argument,
        // so its row has "-".
        const bool hasObject = std::string(c.objectType) != "-";
        // The object counts as an input. cloneTo with a kind on Q7R.StructuralFeature has 2
        // arguments plus the object, so 3 inputs; asImmutable has 1 + 0 = 1.
        ASSERT_EQ(m.inputs.size(), c.argumentTypes.size() + (hasObject ? 1 : 0)) << where;
        if (hasObject) {
            EXPECT_EQ(m.inputs[0].type, c.objectType) << where;
        }
        Names names, types;
        // Starts past the object when there is one, so that names and types line up with the
        // argument columns of the table.
        for (std::size_t i = hasObject ? 1 : 0; i < m.inputs.size(); ++i) {
            names.push_back(m.inputs[i].name);
            types.push_back(m.inputs[i].type);
        }
        EXPECT_EQ(types, c.argumentTypes) << where;
        EXPECT_EQ(names, c.argumentNames) << where;
        ASSERT_EQ(m.outputs.size(), std::string(c.result) == "void" ? 0u : 1u) << where;
        if (!m.outputs.empty()) {
            EXPECT_EQ(m.outputs[0], c.result) << where;
        }
    }
}

// ---- meta-property classes ----

TEST_F(RegistrationTest, MetaPropertyListsAreThePropertiesInIndexOrder) {
    // These 14 names follow the first entry of three of the lists, giving 15 each.
    const Names tail = {"QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner",
                        "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
                        "RootModel", "Uri"};
    auto after = [&](const char* first) {
        Names names{first};
        names.insert(names.end(), tail.begin(), tail.end());
        return names;
    };
    // Written out in full because the shared run sits in the middle: 3 names before it and 5
    // after, 22 in all. A change to the run has to be made both here and in tail.
    const Names structuralFeature = {"FeaturingClassifier", "RedefinitionContext", "RedefinedElement", "QualifiedName",
                                     "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner",
                                     "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R",
                                     "ContaineeQ7R", "RootModel", "Uri", "IsOrdered", "IsUnique", "Lower", "Upper",
                                     "Type"};
    EXPECT_EQ(metaPropertyNames("StructuralFeature"), structuralFeature);
    EXPECT_EQ(metaPropertyNames("Type"), after("Package"));
    EXPECT_EQ(metaPropertyNames("TypedElement"), after("Type"));
    EXPECT_EQ(metaPropertyNames("ValueSpecification"), after("Type"));

    for (const char* x : {"StructuralFeature", "Type", "TypedElement", "ValueSpecification"}) {
        const std::string cls = std::string("Q7R.") + x + "MetaProperty";
        const vplx::host::ClassDesc desc = describe(cls);
        ASSERT_FALSE(desc.methods.empty());
        EXPECT_EQ(desc.methods.front().name, cls) << "the constructor";
        EXPECT_EQ(desc.methods.front().outputs, Names{cls});
        // Begins at 1 because entry 0 is the constructor, which has an output of the class's own
        // type and would fail the checks below.
        for (std::size_t i = 1; i < desc.methods.size(); ++i) {
            const vplx::host::MethodDesc& m = desc.methods[i];
            EXPECT_TRUE(m.isStatic) << cls << "." << m.name;
            EXPECT_TRUE(m.inputs.empty()) << cls << "." << m.name;
            EXPECT_EQ(m.outputs, Names{"Q7R.ImmutableProperty"}) << cls << "." << m.name;
        }
    }
}

// ---- the mends: every method refuses fewer inputs than declared ----

template <class Info>
std::size_t expectShortInputsRefused(const char* className, const char* infoName) {
    // Lets the info register straight into a recording class, so that the method infos can be
    // called one by one with a chosen number of inputs.
    RecordingClass cls(className);
    Info info(infoName);
    info.initializeClass(&cls, nullptr);
    std::size_t checked = 0;
    for (vplx::PLXMethodInfo* m : cls.methods) {
        const std::size_t declared = declaredInputs(*m);
        // Nothing can be left out of a method without inputs, and declared - 1 would wrap round to
        // a huge unsigned value.
        if (declared == 0) continue;
        const std::string error = invokeError(*m, declared - 1);
        // rfind with position 0 matches only at the start, so it is a prefix test and any text may
        // follow. An empty error gives npos and fails.
        EXPECT_EQ(error.rfind("Not enough input arguments", 0), 0u) << className << "." << m->getName() << ": " << error;
        // Counts methods tried, whether or not the expectation above held.
        ++checked;
    }
    return checked;
}

TEST_F(RegistrationTest, EveryMethodRefusesFewerInputsThanDeclared) {
    std::size_t checked = 0;
    // The wrapper type and the two strings must name the same class, which the compiler can't
    // verify. Only the first string carries the "Q7R." prefix.
    checked += expectShortInputsRefused<Q7R::bx::ImmutableStructuralFeatureWrapper>("Q7R.ImmutableStructuralFeature",
                                                                                    "ImmutableStructuralFeature");
    checked += expectShortInputsRefused<Q7R::bx::StructuralFeatureWrapper>("Q7R.StructuralFeature", "StructuralFeature");
    checked += expectShortInputsRefused<Q7R::bx::ImmutableTypeWrapper>("Q7R.ImmutableType", "ImmutableType");
    checked += expectShortInputsRefused<Q7R::bx::TypeWrapper>("Q7R.Type", "Type");
    checked += expectShortInputsRefused<Q7R::bx::ImmutableTypedElementWrapper>("Q7R.ImmutableTypedElement",
                                                                              "ImmutableTypedElement");
    checked += expectShortInputsRefused<Q7R::bx::TypedElementWrapper>("Q7R.TypedElement", "TypedElement");
    checked += expectShortInputsRefused<Q7R::bx::ImmutableValueSpecificationWrapper>("Q7R.ImmutableValueSpecification",
                                                                                    "ImmutableValueSpecification");
    checked += expectShortInputsRefused<Q7R::bx::ValueSpecificationWrapper>("Q7R.ValueSpecification",
                                                                           "ValueSpecification");
    // Keeps the test from passing on nothing: if the wrappers registered no methods, every loop
    // would be empty and no expectation would run. Being a lower bound, it leaves room for added
    // methods.
    EXPECT_GE(checked, 60u);
}

} // namespace
} // namespace metaclass_test
