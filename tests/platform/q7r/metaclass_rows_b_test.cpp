// tests/platform/q7r/metaclass_rows_b_test.cpp - checks the metaclass table
// rows of Factory ... ValueSpecification (the classes of metaclasses_b.def):
// superclasses, abstractness, the meta-property lists in host order, the own
// properties' types, multiplicities and flags, and the defining classes named
// by inherited rows. The table is read through local row macros only, so the
// test needs nothing but GoogleTest and the include path platform/q7r.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flag words of the table format, spelled here so that the test does not
// depend on the library's header.
constexpr unsigned Q7R_F_READONLY = 1;
// These are constants and not macros, which the Flags column of Q7R_OWN picks up by name. A header
// that defined the same names as macros must not be included above, because the preprocessor would
// replace the name in the declaration and it would no longer compile.
constexpr unsigned Q7R_F_DERIVED = 2;
constexpr unsigned Q7R_F_ORDERED = 4;
constexpr unsigned Q7R_F_UNIQUE = 8;
constexpr unsigned Q7R_F_COMPOSITE = 16;
constexpr unsigned Q7R_F_UNION = 32;

// A class declaration as it stands in the table. The superclasses stay one unsplit string here;
// the tests split or compare it as they need.
struct ClassRow {
    std::string name;
    bool isAbstract;
    std::string supers;
};

// One meta-property row of either kind. own decides which fields count: type, bounds and flags for
// own rows, definer for inherited ones.
struct PropRow {
    std::string cls;
    // Counted from 1 within the class, running on from the own rows into the inherited ones.
    int index;
    std::string metaName;
    bool own;
    std::string type;
    int lower;
    // -1 means unbounded. Inherited rows hold 0 as a filler.
    int upper;
    unsigned flags;
    // Empty for own rows, where the class itself is the definer.
    std::string definer;
};

// The table is read twice, once for class rows and once for property rows, because the two vectors
// have different element types. The position of a class row relative to its property rows is
// therefore not visible in this file.
const std::vector<ClassRow>& classRows() {
    // Filled by the include at compile time and built on the first call. The pointers that
    // findClass hands out stay valid, as the vector is const and lives until the program ends.
    static const std::vector<ClassRow> rows = {
#define Q7R_METACLASS(Name, IsAbstract, Supers) ClassRow{#Name, IsAbstract, Supers},
#include "metaclasses.def"
    };
    return rows;
}

// Holds the properties of both halves in file order. The tests filter by class, and the one on
// consecutive rows depends on that order being kept.
const std::vector<PropRow>& propRows() {
    // Each macro expands to one element and a comma. Opposite is dropped, so that column is not
    // checked here either.
    static const std::vector<PropRow> rows = {
#define Q7R_OWN(Class, Index, MetaName, Type, Lower, Upper, Flags, Opposite) \
    PropRow{#Class, Index, MetaName, true, Type, Lower, Upper, static_cast<unsigned>(Flags), ""},
#define Q7R_INHERITED(Class, Index, MetaName, DefiningClass) \
    PropRow{#Class, Index, MetaName, false, "", 0, 0, 0u, #DefiningClass},
#include "metaclasses.def"
    };
    return rows;
}

// The classes this half of the table is responsible for, in file order.
const std::vector<std::string> kMyClasses = {
    "Factory", "FactoryObject", "Feature", "Package", "MetaModel", "PackageableElement",
    "Parameter", "PrimitiveType", "Profile", "Property", "RedefinableElement", "Relationship",
    "Stereotype", "StereotypeObject", "StructuralFeature", "Type", "TypedElement",
    "ValueSpecification"};

// Every metaclass of the library (both halves of the table).
const std::set<std::string> kAllMetaclasses = {
    "Object", "OpaqueExpression", "Operation", "PackageImport", "PackageMerge", "Model",
    "MultiplicityElement", "NamedElement", "Namespace", "Element", "ElementImport",
    "Enumeration", "EnumerationLiteral", "Expression", "ExtensionEnd", "Association",
    "BehavioralFeature", "Class", "ClassObject", "Classifier", "Comment", "Constraint",
    "DataType", "DirectedRelationship", "Factory", "FactoryObject", "Feature", "Package",
    "MetaModel", "PackageableElement", "Parameter", "PrimitiveType", "Profile", "Property",
    "RedefinableElement", "Relationship", "Stereotype", "StereotypeObject",
    "StructuralFeature", "Type", "TypedElement", "ValueSpecification"};

// What the factory can make: the only metaclasses that are not abstract.
const std::set<std::string> kCreatable = {
    "Association", "DataType", "Constraint", "OpaqueExpression", "Operation", "Parameter",
    "ElementImport", "PackageImport", "Expression", "Comment", "PackageMerge", "Property",
    "Package", "PrimitiveType", "Enumeration", "EnumerationLiteral", "Stereotype",
    "ExtensionEnd", "Profile", "Class", "MetaModel", "Factory"};

// Value types of the table format (everything else is a metaclass name).
const std::set<std::string> kValueTypes = {
    "Boolean", "Integer", "Real", "Double", "Single", "String", "UnlimitedNatural",
    "VisibilityKind", "PersistenceKind", "ParameterDirectionKind", "PackageMergeKind",
    "CloneKind", "ValueObject", "TestDefaultValue", "Argument"};

// Used to restrict loops over the whole table to the 18 classes above; rows of other classes are
// passed over without a message.
bool isMine(const std::string& cls) {
    return std::find(kMyClasses.begin(), kMyClasses.end(), cls) != kMyClasses.end();
}

// Returns the first declaration of that name, or null. A second declaration stays unnoticed here,
// which is why the first test counts them separately.
const ClassRow* findClass(const std::string& name) {
    for (const ClassRow& c : classRows())
        if (c.name == name) return &c;
    return nullptr;
}

// Gathers the rows by name wherever they stand, so a scattered class still gives a complete list.
// An unknown class gives an empty vector, the same as a class without properties.
std::vector<PropRow> rowsOf(const std::string& cls) {
    std::vector<PropRow> out;
    for (const PropRow& p : propRows())
        if (p.cls == cls) out.push_back(p);
    return out;
}

// Matches own and inherited rows alike, so callers have to look at own themselves. Returns null if
// the class has no such entry.
const PropRow* findRow(const std::string& cls, const std::string& metaName) {
    for (const PropRow& p : propRows())
        if (p.cls == cls && p.metaName == metaName) return &p;
    return nullptr;
}

// Only the positions that differ are written, so equal lists give an empty string. Numbers start
// at 1 to match the Index column.
std::string listDiff(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    std::ostringstream os;
    // The longer length is used so that entries surplus on either side show up against "(none)".
    const std::size_t n = std::max(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = i < want.size() ? want[i] : "(none)";
        const std::string g = i < got.size() ? got[i] : "(none)";
        if (w != g) os << "  index " << (i + 1) << ": want " << w << ", got " << g << "\n";
    }
    return os.str();
}

// Superclasses are written out here, while abstractness follows from kCreatable, so making a class
// creatable means changing that set and not this table.
TEST(MetaclassRowsB, EachClassIsDeclaredOnceWithItsSuperclassesAndAbstractness) {
    struct Expect {
        const char* name;
        const char* supers;
    };
    const Expect expected[] = {
        {"Factory", "FactoryObject"},
        {"FactoryObject", "ClassObject"},
        {"Feature", "RedefinableElement"},
        {"Package", "PackageableElement Namespace"},
        {"MetaModel", "Model Class"},
        {"PackageableElement", "NamedElement"},
        {"Parameter", "MultiplicityElement"},
        {"PrimitiveType", "DataType"},
        {"Profile", "Package"},
        {"Property", "StructuralFeature"},
        {"RedefinableElement", "NamedElement"},
        {"Relationship", "Element"},
        {"Stereotype", "Class"},
        {"StereotypeObject", "ClassObject"},
        {"StructuralFeature", "Feature MultiplicityElement"},
        {"Type", "PackageableElement"},
        {"TypedElement", "NamedElement"},
        {"ValueSpecification", "TypedElement PackageableElement"},
    };
    // Ensures that no class of kMyClasses can be added without an expectation here. The names
    // themselves are not compared, only the number.
    ASSERT_EQ(std::size(expected), kMyClasses.size());
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        // Counting is necessary because findClass stops at the first match and would hide a
        // repeated declaration.
        const auto n = std::count_if(classRows().begin(), classRows().end(),
                                     [&](const ClassRow& c) { return c.name == e.name; });
        EXPECT_EQ(n, 1);
        const ClassRow* c = findClass(e.name);
        // The pointer is used right below, so an undeclared class ends the test.
        ASSERT_NE(c, nullptr);
        // Compares the string as written, so order and spacing both count: "Namespace
        // PackageableElement" would fail for Package.
        EXPECT_EQ(c->supers, e.supers);
        // Package is in kCreatable, so its count is 1 and the expected value is false; Feature is
        // not, so its count is 0 and it has to be abstract.
        EXPECT_EQ(c->isAbstract, kCreatable.count(e.name) == 0);
    }
}

// Works on the split names and so catches a misspelt superclass independently of the strings
// expected above.
TEST(MetaclassRowsB, SuperclassesAreKnownMetaclasses) {
    for (const std::string& cls : kMyClasses) {
        const ClassRow* c = findClass(cls);
        ASSERT_NE(c, nullptr) << cls;
        std::istringstream in(c->supers);
        std::string super;
        // At least one superclass is required, because the one class without any, Object, is not
        // among the classes checked here.
        int count = 0;
        while (in >> super) {
            ++count;
            EXPECT_EQ(kAllMetaclasses.count(super), 1u) << cls << " names unknown superclass " << super;
            // Covers a class that directly names itself. Longer loops are found by the cycle test
            // over the whole table in metaclass_rows_a_test.cpp.
            EXPECT_NE(super, cls) << cls << " names itself";
        }
        EXPECT_GE(count, 1) << cls << " has no superclass";
    }
}

// Fixes the complete list of each class, own entries first and inherited ones after them.
TEST(MetaclassRowsB, MetaPropertyListsMatchTheHostOrder) {
    // The lists are written out in full and not computed from the superclasses, because
    // inheritance alone does not give them: Factory has none although its superclass has seven
    // entries, and MetaModel has Q7R_Model_Uri but no Uri.
    const std::map<std::string, std::vector<std::string>> expected = {
    {"Factory", {}},
    {"FactoryObject",
     {"Model", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
      "RootModel", "Uri"}},
    {"Feature",
     {"FeaturingClassifier", "RedefinitionContext", "RedefinedElement", "QualifiedName", "Name",
      "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner", "OwnedComment",
      "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri"}},
    {"Package",
     {"PackagedElement", "OwnedType", "NestedPackage", "NestingPackage", "PackageMerge",
      "Q7R_Package_Uri", "QualifiedName", "Name", "Visibility", "Namespace", "Persistence",
      "OwnedElement", "Owner", "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R",
      "ContainerQ7R", "ContaineeQ7R", "RootModel", "ImportedMember", "ElementImport",
      "PackageImport", "OwnedMember", "Member", "OwnedRule"}},
    {"MetaModel",
     {"TopPackage", "Q7R_MetaModel_Factory", "Unparented", "Q7R_Model_Uri",
      "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel",
      "OwnedExtension", "SuperClass", "SubClass", "IsAbstract", "OwnedAttribute",
      "OwnedOperation", "Attribute", "Feature", "InheritedMember", "ImportedMember",
      "ElementImport", "PackageImport", "OwnedMember", "Member", "OwnedRule", "QualifiedName",
      "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner", "OwnedComment",
      "Package"}},
    {"PackageableElement",
     {"QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner",
      "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
      "RootModel", "Uri"}},
    {"Parameter",
     {"Default", "Direction", "Operation", "IsOrdered", "IsUnique", "Lower", "Upper", "Type",
      "QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner",
      "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
      "RootModel", "Uri"}},
    {"PrimitiveType",
     {"OwnedAttribute", "OwnedOperation", "Attribute", "Feature", "General", "InheritedMember",
      "ImportedMember", "ElementImport", "PackageImport", "OwnedMember", "Member", "OwnedRule",
      "QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner",
      "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
      "RootModel", "Uri", "Package"}},
    {"Profile",
     {"OwnedStereotype", "PackagedElement", "OwnedType", "NestedPackage", "NestingPackage",
      "PackageMerge", "Q7R_Package_Uri", "QualifiedName", "Name", "Visibility", "Namespace",
      "Persistence", "OwnedElement", "Owner", "OwnedComment", "AppliedStereotypeInstance",
      "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel", "ImportedMember", "ElementImport",
      "PackageImport", "OwnedMember", "Member", "OwnedRule"}},
    {"Property",
     {"IsReadOnly", "Default", "IsComposite", "IsDerived", "IsDerivedUnion", "Class",
      "OwningAssociation", "RedefinedProperty", "SubsettedProperty", "Opposite", "Datatype",
      "Association", "IsID", "FeaturingClassifier", "RedefinitionContext", "RedefinedElement",
      "QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner",
      "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
      "RootModel", "Uri", "IsOrdered", "IsUnique", "Lower", "Upper", "Type"}},
    {"RedefinableElement",
     {"RedefinitionContext", "RedefinedElement", "QualifiedName", "Name", "Visibility",
      "Namespace", "Persistence", "OwnedElement", "Owner", "OwnedComment",
      "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri"}},
    {"Relationship",
     {"RelatedElement", "Persistence", "OwnedElement", "Owner", "OwnedComment",
      "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri"}},
    {"Stereotype",
     {"OwnedExtension", "SuperClass", "SubClass", "IsAbstract", "OwnedAttribute",
      "OwnedOperation", "Attribute", "Feature", "InheritedMember", "ImportedMember",
      "ElementImport", "PackageImport", "OwnedMember", "Member", "OwnedRule", "QualifiedName",
      "Name", "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner", "OwnedComment",
      "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri",
      "Package"}},
    {"StereotypeObject",
     {"BaseElement", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
      "RootModel", "Uri"}},
    {"StructuralFeature",
     {"FeaturingClassifier", "RedefinitionContext", "RedefinedElement", "QualifiedName", "Name",
      "Visibility", "Namespace", "Persistence", "OwnedElement", "Owner", "OwnedComment",
      "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri",
      "IsOrdered", "IsUnique", "Lower", "Upper", "Type"}},
    {"Type",
     {"Package", "QualifiedName", "Name", "Visibility", "Namespace", "Persistence",
      "OwnedElement", "Owner", "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R",
      "ContainerQ7R", "ContaineeQ7R", "RootModel", "Uri"}},
    {"TypedElement",
     {"Type", "QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement",
      "Owner", "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R",
      "ContaineeQ7R", "RootModel", "Uri"}},
    {"ValueSpecification",
     {"Type", "QualifiedName", "Name", "Visibility", "Namespace", "Persistence", "OwnedElement",
      "Owner", "OwnedComment", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R",
      "ContaineeQ7R", "RootModel", "Uri"}},
    };
    // A class entered twice would be merged by the map and a forgotten one would be absent; either
    // way the size is no longer 18.
    ASSERT_EQ(expected.size(), kMyClasses.size());
    // The map iterates in alphabetical order, not in file order. That is harmless, since each
    // class is looked up on its own.
    for (const auto& [cls, names] : expected) {
        std::vector<std::string> got;
        for (const PropRow& p : rowsOf(cls)) got.push_back(p.metaName);
        // Vector equality checks length and order together. The streamed text is evaluated only on
        // failure, so listDiff costs nothing when the lists agree.
        EXPECT_EQ(got, names) << cls << " differs:\n" << listDiff(names, got);
    }
}

// Looks at the raw sequence, since rowsOf would collect scattered rows and hide that they are
// apart.
TEST(MetaclassRowsB, RowsOfAClassAreConsecutiveAndNumberedFromOne) {
    const std::vector<PropRow>& rows = propRows();
    for (const std::string& cls : kMyClasses) {
        SCOPED_TRACE(cls);
        // Positions within the whole vector, in ascending order. For Factory it stays empty, the
        // loop below does not run, and at[0] is never touched.
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cls == cls) at.push_back(i);
        for (std::size_t k = 0; k < at.size(); ++k) {
            // If a class starts at position 100, its third row has to be at 102. A foreign row in
            // between pushes all later rows one further, and each of them is reported.
            EXPECT_EQ(at[k], at[0] + k) << "row " << rows[at[k]].metaName << " is not next to its class";
            // k counts from 0 and the table from 1. A repeated or skipped number fails here even
            // if the rows are next to each other.
            EXPECT_EQ(rows[at[k]].index, static_cast<int>(k + 1)) << rows[at[k]].metaName;
        }
    }
}

// Tests number and position of the own rows with one comparison per row.
TEST(MetaclassRowsB, OwnRowsComeFirstAndNamesAreDistinct) {
    // The counts add up to 33, the figure that OwnPropertyFlags expects. A new own property has to
    // be entered here, in the name lists, in the table of types and in that figure.
    const std::map<std::string, std::size_t> ownCount = {
        {"Factory", 0},           {"FactoryObject", 1},      {"Feature", 1},
        {"Package", 6},           {"MetaModel", 2},          {"PackageableElement", 0},
        {"Parameter", 3},         {"PrimitiveType", 0},      {"Profile", 1},
        {"Property", 13},         {"RedefinableElement", 2}, {"Relationship", 1},
        {"Stereotype", 0},        {"StereotypeObject", 1},   {"StructuralFeature", 0},
        {"Type", 1},              {"TypedElement", 1},       {"ValueSpecification", 0}};
    for (const auto& [cls, own] : ownCount) {
        SCOPED_TRACE(cls);
        const std::vector<PropRow> rows = rowsOf(cls);
        std::set<std::string> names;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // For Property, rows 0 to 12 have to be own and row 13 onwards inherited. An own row
            // further down and an inherited row too early both break the equality.
            EXPECT_EQ(rows[i].own, i < own) << rows[i].metaName;
            // The set is local to one class, because names such as Type or Package occur in the
            // lists of many classes.
            EXPECT_TRUE(names.insert(rows[i].metaName).second) << "twice: " << rows[i].metaName;
        }
    }
}

// Covers the own rows of this half completely, not as a selection. Flags are left to
// OwnPropertyFlags.
TEST(MetaclassRowsB, OwnPropertiesHaveTheirTypesAndMultiplicities) {
    struct Expect {
        const char* cls;
        const char* metaName;
        const char* type;
        int lower;
        int upper;
    };
    const Expect expected[] = {
        {"FactoryObject", "Model", "Model", 0, 1},
        {"Feature", "FeaturingClassifier", "Classifier", 0, -1},
        {"Package", "PackagedElement", "PackageableElement", 0, -1},
        {"Package", "OwnedType", "Type", 0, -1},
        {"Package", "NestedPackage", "Package", 0, -1},
        {"Package", "NestingPackage", "Package", 0, 1},
        {"Package", "PackageMerge", "PackageMerge", 0, -1},
        {"Package", "Q7R_Package_Uri", "String", 1, 1},
        {"MetaModel", "TopPackage", "Package", 0, 1},
        {"MetaModel", "Q7R_MetaModel_Factory", "Factory", 0, 1},
        {"Parameter", "Default", "String", 0, 1},
        {"Parameter", "Direction", "ParameterDirectionKind", 1, 1},
        {"Parameter", "Operation", "Operation", 0, 1},
        {"Profile", "OwnedStereotype", "Stereotype", 0, -1},
        {"Property", "IsReadOnly", "Boolean", 1, 1},
        {"Property", "Default", "String", 0, 1},
        {"Property", "IsComposite", "Boolean", 1, 1},
        {"Property", "IsDerived", "Boolean", 1, 1},
        {"Property", "IsDerivedUnion", "Boolean", 1, 1},
        {"Property", "Class", "Class", 0, 1},
        {"Property", "OwningAssociation", "Association", 0, 1},
        {"Property", "RedefinedProperty", "Property", 0, -1},
        {"Property", "SubsettedProperty", "Property", 0, -1},
        {"Property", "Opposite", "Property", 0, 1},
        {"Property", "Datatype", "DataType", 0, 1},
        {"Property", "Association", "Association", 0, 1},
        {"Property", "IsID", "Boolean", 1, 1},
        {"RedefinableElement", "RedefinitionContext", "Classifier", 0, -1},
        {"RedefinableElement", "RedefinedElement", "RedefinableElement", 0, -1},
        {"Relationship", "RelatedElement", "Element", 0, -1},
        {"StereotypeObject", "BaseElement", "ClassObject", 0, 1},
        {"Type", "Package", "Package", 0, 1},
        {"TypedElement", "Type", "Type", 0, 1},
    };
    // Counted from the table itself and compared with the expectations, so an own row added
    // without an entry in the list above is noticed even though the loop below would never look
    // for it.
    std::size_t ownRowsOfMine = 0;
    for (const PropRow& p : propRows())
        if (p.own && isMine(p.cls)) ++ownRowsOfMine;
    EXPECT_EQ(ownRowsOfMine, std::size(expected));
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.cls) + "." + e.metaName);
        const PropRow* p = findRow(e.cls, e.metaName);
        ASSERT_NE(p, nullptr);
        // findRow also returns inherited rows, so it has to be confirmed that this class defines
        // the property itself.
        EXPECT_TRUE(p->own);
        EXPECT_EQ(p->type, e.type);
        EXPECT_EQ(p->lower, e.lower);
        EXPECT_EQ(p->upper, e.upper);
        // Checks that the type name is one the format knows. Since the type was just compared with
        // the expected one, this also guards against a misspelling made in both places.
        EXPECT_TRUE(kAllMetaclasses.count(p->type) == 1 || kValueTypes.count(p->type) == 1)
            << "unknown type " << p->type;
    }
}

// Derives the full flag word of each own row from the sets below and its upper bound, so no bit is
// left open. Package.OwnedType has to be 2 + 8 + 16 = 26, and StereotypeObject.BaseElement just 1.
TEST(MetaclassRowsB, OwnPropertyFlags) {
    // Properties that cannot be set at all: the derived unions of the
    // redefinition, feature and relationship views, and the base element of
    // a stereotype instance, which has neither a setter nor a remover.
    const std::set<std::string> readOnly = {
        "Feature.FeaturingClassifier", "RedefinableElement.RedefinitionContext",
        "RedefinableElement.RedefinedElement", "Relationship.RelatedElement",
        "StereotypeObject.BaseElement"};
    // The read-only set without BaseElement, which is fixed but not computed from other
    // properties.
    const std::set<std::string> unions = {
        "Feature.FeaturingClassifier", "RedefinableElement.RedefinitionContext",
        "RedefinableElement.RedefinedElement", "Relationship.RelatedElement"};
    // Derived subsets of the packaged elements.
    const std::set<std::string> derivedSubsets = {
        "Package.OwnedType", "Package.NestedPackage", "Profile.OwnedStereotype"};
    // Holds properties that contain their values as parts. The opposite direction, such as
    // Package.NestingPackage, must not carry the flag.
    const std::set<std::string> composite = {
        "Package.PackagedElement", "Package.OwnedType", "Package.NestedPackage",
        "Package.PackageMerge", "Profile.OwnedStereotype", "MetaModel.TopPackage"};
    int checked = 0;
    for (const PropRow& p : propRows()) {
        if (!p.own || !isMine(p.cls)) continue;
        ++checked;
        // Class and property name together, since a bare name is ambiguous: both Property and
        // Parameter own Default.
        const std::string key = p.cls + "." + p.metaName;
        SCOPED_TRACE(key);
        // Compares two truth values, so a flag that is set without being listed fails just like
        // one that is listed but not set. The lines for the other flags work the same way.
        EXPECT_EQ((p.flags & Q7R_F_READONLY) != 0, readOnly.count(key) == 1);
        EXPECT_EQ((p.flags & Q7R_F_UNION) != 0, unions.count(key) == 1);
        // Two groups are derived. The subsets among them are not read-only, so Package.OwnedType
        // has to have the derived bit and lack the read-only bit.
        EXPECT_EQ((p.flags & Q7R_F_DERIVED) != 0,
                  unions.count(key) == 1 || derivedSubsets.count(key) == 1);
        EXPECT_EQ((p.flags & Q7R_F_COMPOSITE) != 0, composite.count(key) == 1);
        // Every multi-valued metamodel property is a set; none here is ordered.
        EXPECT_EQ((p.flags & Q7R_F_UNIQUE) != 0, p.upper == -1);
        // Order is ruled out for this half alone; the other half expects it on several properties,
        // such as Class.OwnedAttribute.
        EXPECT_EQ(p.flags & Q7R_F_ORDERED, 0u);
        // A property with a setter is stored, so only read-only ones may be unions.
        if ((p.flags & Q7R_F_UNION) != 0) {
            EXPECT_NE(p.flags & Q7R_F_READONLY, 0u);
        }
        // Masks out the six known bits, so any other bit that is set leaves a value other than 0.
        EXPECT_EQ(p.flags & ~(Q7R_F_READONLY | Q7R_F_DERIVED | Q7R_F_ORDERED | Q7R_F_UNIQUE |
                              Q7R_F_COMPOSITE | Q7R_F_UNION),
                  0u);
    }
    // Without this figure the test would pass on an empty table, as the loop would have nothing to
    // check.
    EXPECT_EQ(checked, 33);
}

// Checks the definer column for this half. Whether the definer is really an ancestor is left to
// the whole-table test in metaclass_rows_a_test.cpp.
TEST(MetaclassRowsB, InheritedRowsNameAnotherKnownDefiningClass) {
    for (const PropRow& p : propRows()) {
        if (p.own || !isMine(p.cls)) continue;
        SCOPED_TRACE(p.cls + "." + p.metaName + " from " + p.definer);
        // A class that defines a property itself has to list it as an own row, so naming itself as
        // the definer is a contradiction.
        EXPECT_NE(p.definer, p.cls);
        EXPECT_EQ(kAllMetaclasses.count(p.definer), 1u);
        EXPECT_TRUE(p.type.empty());
        // Definers from the other half only have to be known names here; for those of this half
        // the defining row is looked up as well.
        if (isMine(p.definer)) {
            const PropRow* def = findRow(p.definer, p.metaName);
            ASSERT_NE(def, nullptr);
            // The definer has to be the class where the property originates, not one in between
            // that inherits it too. For Profile, an entry from NamedElement must not name Package.
            EXPECT_TRUE(def->own) << "the defining class lists it as inherited too";
        }
    }
}

TEST(MetaclassRowsB, DefiningClassesOfSharedNames) {
    // Names that several classes could be thought to define: each inherited
    // row names the class that owns the property.
    struct Expect {
        const char* cls;
        const char* metaName;
        const char* definer;
    };
    // Chosen where a wrong definer would be easy to write. PrimitiveType and Stereotype both list
    // OwnedAttribute, one from DataType and the other from Class. MetaModel has two superclasses
    // and takes Unparented from Model but OwnedAttribute from Class.
    const Expect expected[] = {
        {"PrimitiveType", "OwnedAttribute", "DataType"},
        {"Stereotype", "OwnedAttribute", "Class"},
        {"MetaModel", "OwnedAttribute", "Class"},
        {"MetaModel", "Q7R_Model_Uri", "Model"},
        {"MetaModel", "Unparented", "Model"},
        {"MetaModel", "Package", "Type"},
        {"PrimitiveType", "Package", "Type"},
        {"Stereotype", "Feature", "Classifier"},
        {"Package", "Namespace", "NamedElement"},
        {"Profile", "Q7R_Package_Uri", "Package"},
        {"Profile", "PackagedElement", "Package"},
        {"Parameter", "Type", "TypedElement"},
        {"Property", "Type", "TypedElement"},
        {"ValueSpecification", "Type", "TypedElement"},
        {"StructuralFeature", "FeaturingClassifier", "Feature"},
        {"Property", "RedefinedElement", "RedefinableElement"},
        {"Property", "IsOrdered", "MultiplicityElement"},
        {"Relationship", "Persistence", "Element"},
        {"StereotypeObject", "Uri", "ClassObject"},
        {"FactoryObject", "AppliedStereotypeInstance", "ClassObject"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.cls) + "." + e.metaName);
        const PropRow* p = findRow(e.cls, e.metaName);
        ASSERT_NE(p, nullptr);
        // An own row has an empty definer, so this check tells a property that was redefined
        // locally apart from one that names the wrong class.
        EXPECT_FALSE(p->own);
        EXPECT_EQ(p->definer, e.definer);
    }
}

// Pins a special case: the class is concrete and has a superclass, yet lists nothing.
TEST(MetaclassRowsB, FactoryIsAnObjectKindWithoutMetaProperties) {
    const ClassRow* f = findClass("Factory");
    // The check that the class exists matters for the last line too, since rowsOf would also give
    // an empty list for a class that is not declared.
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isAbstract);
    EXPECT_EQ(f->supers, "FactoryObject");
    // FactoryObject has seven entries and none of them is repeated for Factory. Nothing fills in
    // inherited rows automatically, so the list is empty because the table has no rows for the
    // class.
    EXPECT_TRUE(rowsOf("Factory").empty());
}

}  // namespace
