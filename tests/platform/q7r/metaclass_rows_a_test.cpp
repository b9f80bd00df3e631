// tests/platform/q7r/metaclass_rows_a_test.cpp - checks the metaclass table:
// the rows of metaclasses_a.def against the meta-property lists the host
// sees (names, order, superclasses, own property kinds), and the structure of
// the whole table (indices, inherited rows, superclasses, no cycles).
//
// Reads the .def files only; needs GoogleTest and the include path
// platform/q7r, nothing else of the library.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Flag words as metaclasses.def documents them; the library header defines
// the same values, this test does not depend on it.
#ifndef Q7R_F_READONLY
#define Q7R_F_READONLY 1
#endif
#ifndef Q7R_F_DERIVED
// Each flag occupies its own bit, so a row can combine several by OR. For example, read-only plus
// derived plus union gives 1 + 2 + 32 = 35.
#define Q7R_F_DERIVED 2
#endif
#ifndef Q7R_F_ORDERED
#define Q7R_F_ORDERED 4
#endif
#ifndef Q7R_F_UNIQUE
#define Q7R_F_UNIQUE 8
#endif
#ifndef Q7R_F_COMPOSITE
#define Q7R_F_COMPOSITE 16
#endif
#ifndef Q7R_F_UNION
#define Q7R_F_UNION 32
#endif

namespace {

// Unsigned copies of the macros, because Row::flags is unsigned and the tests below mask it and
// compare the results with unsigned values. The macros themselves are plain int literals.
constexpr unsigned kReadOnly = Q7R_F_READONLY;
constexpr unsigned kDerived = Q7R_F_DERIVED;
constexpr unsigned kOrdered = Q7R_F_ORDERED;
constexpr unsigned kUnique = Q7R_F_UNIQUE;
constexpr unsigned kComposite = Q7R_F_COMPOSITE;
constexpr unsigned kUnion = Q7R_F_UNION;
// All six bits together make 63. RowsAreWellFormed masks with the complement to find bits that
// have no meaning here, so a new flag has to be added to this expression as well.
constexpr unsigned kAllFlags = kReadOnly | kDerived | kOrdered | kUnique | kComposite | kUnion;

// Class rows open a metaclass; Own and Inherited rows then describe one meta-property of it.
// readTable depends on that order.
enum class Kind { Class, Own, Inherited };

// One flat record serves all three row macros, so the vector can keep the file order across kinds.
// Which fields carry data depends on kind; the others hold the fillers the macros put there. The
// macros initialise by position, so a change to the field order has to be made in all three of
// them.
struct Row {
    Kind kind;
    std::string cls;
    bool isAbstract;
    // Superclass names in one string, separated by blanks; readTable splits it. An empty string
    // means that the class has no superclass.
    std::string supers;
    // Position in the class's full list, counted from 1 across own and inherited rows together.
    // Class rows carry 0.
    int index;
    std::string meta;
    std::string type;
    int lower;
    // -1 stands for unbounded, so 0 and -1 together mean any number of values. Inherited rows hold
    // 0 here, which is a filler and not a bound.
    int upper;
    unsigned flags;
    // The class whose own row describes the property. It is set for inherited rows only and empty
    // for the other two kinds.
    std::string definer;
};

// The macro ends in a comma, so a run of rows in the .def file becomes the body of a braced
// initialiser list; a trailing comma is legal there. Name is turned into a string by the
// preprocessor, while Supers has to be a string literal already.
#define Q7R_METACLASS(Name, IsAbstract, Supers) \
    Row{Kind::Class, #Name, IsAbstract, Supers, 0, "", "", 0, 0, 0u, ""},
// Opposite is accepted and dropped, so nothing in this file checks that column. Flags is an OR of
// int macros and is cast once here, to match the unsigned field.
#define Q7R_OWN(Class, Index, MetaName, Type, Lower, Upper, Flags, Opposite) \
    Row{Kind::Own, #Class, false, "", Index, MetaName, Type, Lower, Upper, static_cast<unsigned>(Flags), ""},
// An inherited row repeats neither type, bounds nor flags. Whoever needs them has to look up the
// own row of DefiningClass, as the resolving tests below do.
#define Q7R_INHERITED(Class, Index, MetaName, DefiningClass) \
    Row{Kind::Inherited, #Class, false, "", Index, MetaName, "", 0, 0, 0u, #DefiningClass},

// The half this file checks on its own, read without the other fragment.
const std::vector<Row>& rowsOfHalfA() {
    // The fragment is spliced into the initialiser at compile time, so a malformed row stops the
    // build and does not fail a test. The vector is built on the first call and lives until the
    // program ends, which keeps the returned reference valid.
    static const std::vector<Row> rows = {
#include "metaclasses_a.def"
    };
    return rows;
}

// The whole table as every includer sees it, with the same row macros
// (a fragment leaves them defined; metaclasses.def undefines them at its end).
const std::vector<Row>& rowsOfWholeTable() {
    // This include has to come after the one in rowsOfHalfA: once metaclasses.def has removed the
    // row macros, a fragment read later would find none defined.
    static const std::vector<Row> rows = {
#include "metaclasses.def"
    };
    return rows;
}

// Splits on any run of white space, so extra blanks do not matter and no empty word is ever
// produced. An empty text gives an empty vector, which is how a class without superclasses ends up
// with none.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// What readTable gathers for one class from its declaration and the rows below it.
struct MetaclassInfo {
    bool isAbstract = false;
    std::vector<std::string> supers;
    std::vector<Row> props;  // own and inherited, in file order
};

// A table read from rows, with every structural fault found on the way.
struct Table {
    // Gets one entry for each class row, repeated declarations included, while the map below holds
    // a name just once. Comparing the two sizes therefore reveals duplicates. Each name in here is
    // also a key of classes, so the tests dereference find() on these names without a check.
    std::vector<std::string> order;
    std::map<std::string, MetaclassInfo> classes;
    // Reading happens outside any particular test, so problems are collected as text and two tests
    // assert that the list is empty. Reading goes on after a problem, which lets one run report
    // them all.
    std::vector<std::string> errors;

    // Returns null for an unknown name and does not add it, unlike operator[] on the map. The
    // pointer refers into the table and is valid as long as the table is.
    const MetaclassInfo* find(const std::string& name) const {
        auto it = classes.find(name);
        return it == classes.end() ? nullptr : &it->second;
    }
    // Null means either that the class is unknown or that it has no own row of this name. A name
    // that the class merely inherits also gives null, and the resolving tests rely on that.
    const Row* own(const std::string& cls, const std::string& meta) const {
        const MetaclassInfo* c = find(cls);
        if (!c) return nullptr;
        for (const Row& r : c->props)
            if (r.kind == Kind::Own && r.meta == meta) return &r;
        return nullptr;
    }
    // Looks up by position in the list and ignores the number written in the row. The two agree as
    // long as errors is empty. Index 1 returns props[0].
    const Row* at(const std::string& cls, int index) const {
        const MetaclassInfo* c = find(cls);
        // The lower bound is checked before the subtraction below; index 0 would otherwise become
        // a huge size_t. The size is cast to int so that the comparison stays signed.
        if (!c || index < 1 || index > static_cast<int>(c->props.size())) return nullptr;
        return &c->props[static_cast<size_t>(index - 1)];
    }
    // Walks up the superclass graph from cls, with a work list in place of recursion. The start
    // itself does not count as its own ancestor unless some path leads back to it, so
    // isAncestor(x, x) doubles as the test for a cycle.
    bool isAncestor(const std::string& cls, const std::string& candidate) const {
        std::vector<std::string> todo{cls};
        std::set<std::string> seen;
        while (!todo.empty()) {
            std::string c = todo.back();
            todo.pop_back();
            // A class can be reached by several paths: Operation gets to NamedElement through both
            // BehavioralFeature and MultiplicityElement. Skipping visited names avoids repeated
            // work, and it is also what ends the loop when the graph contains a cycle.
            if (!seen.insert(c).second) continue;
            const MetaclassInfo* info = find(c);
            // A superclass that is not declared counts as having no parents. This matters for a
            // half table, where some superclasses belong to the other half;
            // SuperclassesExistAndFormNoCycle reports unknown names for the whole table.
            if (!info) continue;
            for (const std::string& s : info->supers) {
                // The candidate is compared when it is met as a superclass, not when it is taken
                // off the list. Comparing after the pop would make every class its own ancestor.
                if (s == candidate) return true;
                todo.push_back(s);
            }
        }
        return false;
    }
};

// Turns the flat row list into a table in one pass. The only state carried between rows is the
// class declared last, so the result depends on the rows being in file order.
Table readTable(const std::vector<Row>& rows) {
    Table t;
    std::string current;
    for (const Row& r : rows) {
        if (r.kind == Kind::Class) {
            // A repeated declaration is reported, then overwrites the abstract flag and the
            // superclasses, while the properties already collected stay. Rows that start again
            // from 1 under the second declaration are therefore reported as index errors too.
            if (t.classes.count(r.cls)) t.errors.push_back("class declared twice: " + r.cls);
            t.order.push_back(r.cls);
            MetaclassInfo& info = t.classes[r.cls];
            info.isAbstract = r.isAbstract;
            info.supers = words(r.supers);
            current = r.cls;
            continue;
        }
        // A row that names another class than the one declared last is reported. If its class was
        // declared earlier, the row is still filed there.
        if (r.cls != current) {
            t.errors.push_back("row " + r.cls + "." + r.meta + " is not under its class declaration");
            // Without this test the operator[] below would create the class silently, and find()
            // would then claim that it was declared.
            if (!t.classes.count(r.cls)) continue;
        }
        MetaclassInfo& info = t.classes[r.cls];
        // The expected number is the count of rows already stored plus one, not the last index
        // plus one. With rows numbered 1, 2, 4, 5, the third is reported as 4 instead of 3 and the
        // fourth as 5 instead of 4, so one gap shows up on all rows after it.
        const int expected = static_cast<int>(info.props.size()) + 1;
        if (r.index != expected) {
            t.errors.push_back(r.cls + "." + r.meta + " has index " + std::to_string(r.index) + ", expected " +
                               std::to_string(expected));
        }
        // The row is kept even if its number is wrong, so the list tests can still compare names
        // by position.
        info.props.push_back(r);
    }
    return t;
}

// Read once and then shared by all tests of this half. The table is const, so no test can
// influence another through it.
const Table& halfA() {
    static const Table t = readTable(rowsOfHalfA());
    return t;
}
// Holds the classes of both fragments. Checks that need a definer or superclass from the other
// half have to use this table and not halfA().
const Table& whole() {
    static const Table t = readTable(rowsOfWholeTable());
    return t;
}

// Serves failure messages and also comparisons: two joined lists print as readable strings when
// they differ. An empty list gives an empty string.
std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& w : v) s += (s.empty() ? "" : ", ") + w;
    return s;
}

// Every metaclass the model has; the first 24 are this half's.
const std::vector<std::string>& allMetaclassNames() {
    // Adjacent literals are concatenated by the compiler, so each piece but the last has to end in
    // a blank. Without it the last name of one line and the first of the next would fuse into one
    // unknown name.
    static const std::vector<std::string> names = words(
        "Object OpaqueExpression Operation PackageImport PackageMerge Model MultiplicityElement NamedElement "
        "Namespace Element ElementImport Enumeration EnumerationLiteral Expression ExtensionEnd Association "
        "BehavioralFeature Class ClassObject Classifier Comment Constraint DataType DirectedRelationship "
        "Factory FactoryObject Feature Package MetaModel PackageableElement Parameter PrimitiveType Profile "
        "Property RedefinableElement Relationship Stereotype StereotypeObject StructuralFeature Type "
        "TypedElement ValueSpecification");
    return names;
}

// The type names an own row may use without being a metaclass. A new value type has to be entered
// here, or RowsAreWellFormed and OwnTypesAreValueTypesOrDeclaredMetaclasses reject the rows that
// use it.
const std::set<std::string>& valueTypeNames() {
    static const std::set<std::string> names = {
        "Boolean",        "Integer",         "Real",
        "Double",         "Single",          "String",
        "UnlimitedNatural", "VisibilityKind", "PersistenceKind",
        "ParameterDirectionKind", "PackageMergeKind", "CloneKind",
        "ValueObject",    "TestDefaultValue", "Argument"};
    return names;
}

// Answers from the fixed list above and not from the table, so a reference to a class of the other
// half counts as known even while only this half is being read.
bool isKnownMetaclass(const std::string& name) {
    const auto& all = allMetaclassNames();
    return std::find(all.begin(), all.end(), name) != all.end();
}

// ---------------------------------------------------------------------------
// This half

struct ClassExpectation {
    // The four columns are the class name, whether it is abstract, its superclasses in declaration
    // order and the number of its own rows.
    const char* name;
    bool isAbstract;
    const char* supers;
    // Counts own rows only, redefining ones included. Operation has 14, seven of which carry the
    // long Q7R_Operation_ names.
    int ownCount;
};

// Concrete exactly where the factory has a create method for the class.
const ClassExpectation kHalfAClasses[] = {
    {"Object", true, "", 0},
    {"OpaqueExpression", false, "ValueSpecification", 2},
    {"Operation", false, "BehavioralFeature MultiplicityElement", 14},
    {"PackageImport", false, "DirectedRelationship", 3},
    {"PackageMerge", false, "DirectedRelationship", 3},
    {"Model", true, "ClassObject", 3},
    {"MultiplicityElement", true, "TypedElement", 4},
    {"NamedElement", true, "Element", 4},
    {"Namespace", true, "NamedElement", 6},
    {"Element", true, "ClassObject", 4},
    {"ElementImport", false, "DirectedRelationship", 4},
    {"Enumeration", false, "DataType", 1},
    {"EnumerationLiteral", false, "NamedElement", 1},
    {"Expression", false, "ValueSpecification", 1},
    {"ExtensionEnd", false, "Property", 2},
    {"Association", false, "Classifier Relationship", 5},
    {"BehavioralFeature", true, "Feature Namespace", 2},
    {"Class", false, "Classifier", 6},
    {"ClassObject", true, "Object", 6},
    {"Classifier", true, "Namespace Type", 4},
    {"Comment", false, "Element", 2},
    {"Constraint", false, "PackageableElement", 3},
    {"DataType", false, "Classifier", 2},
    {"DirectedRelationship", true, "Relationship", 2},
};

// Checks both directions: each expected class is present with the right data, and the table holds
// no class beyond the expected ones.
TEST(MetaclassRowsA, DeclaresExactlyItsClassesWithTheirSuperclasses) {
    const Table& t = halfA();
    EXPECT_TRUE(t.errors.empty()) << join(t.errors);
    std::set<std::string> expectedNames;
    for (const ClassExpectation& e : kHalfAClasses) {
        expectedNames.insert(e.name);
        const MetaclassInfo* c = t.find(e.name);
        // The next lines dereference the pointer, so a class that is not found ends the test here
        // instead of merely being noted.
        ASSERT_NE(c, nullptr) << e.name << " is missing";
        EXPECT_EQ(c->isAbstract, e.isAbstract) << e.name;
        // Both sides pass through words and join, so spacing in the table is irrelevant but order
        // is not: "Feature Namespace" and "Namespace Feature" give different strings.
        EXPECT_EQ(join(c->supers), join(words(e.supers))) << e.name;
    }
    for (const std::string& name : t.order) EXPECT_TRUE(expectedNames.count(name)) << "unexpected class " << name;
    // The set drops repeated names and order keeps them, so a class declared twice gives 25
    // against 24 even though all names are expected.
    EXPECT_EQ(t.order.size(), expectedNames.size());
}

// The meta-property list of each class in the host's order: own entries
// first, then the inherited ones.
const std::pair<const char*, const char*> kMetaPropertyLists[] = {
    {"OpaqueExpression",
     "Body Language Type QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri"},
    {"Operation",
     "IsQuery Q7R_Operation_IsOrdered Q7R_Operation_IsUnique "
     "Q7R_Operation_Lower Q7R_Operation_Upper Class Datatype "
     "Q7R_Operation_RaisedException RedefinedOperation Q7R_Operation_Type "
     "Q7R_Operation_OwnedParameter Precondition Postcondition BodyCondition "
     "FeaturingClassifier RedefinitionContext RedefinedElement QualifiedName "
     "Name Visibility Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri ImportedMember ElementImport PackageImport OwnedMember Member "
     "OwnedRule"},
    {"PackageImport",
     "Visibility ImportedPackage ImportingNamespace Source Target "
     "RelatedElement Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri"},
    {"PackageMerge",
     "MergeType ReceivingPackage MergedPackage Source Target RelatedElement "
     "Persistence OwnedElement Owner OwnedComment AppliedStereotypeInstance "
     "ModelQ7R ContainerQ7R ContaineeQ7R RootModel Uri"},
    {"Model",
     "Unparented Factory Q7R_Model_Uri AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel"},
    {"MultiplicityElement",
     "IsOrdered IsUnique Lower Upper Type QualifiedName Name Visibility "
     "Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri"},
    {"NamedElement",
     "QualifiedName Name Visibility Namespace Persistence OwnedElement Owner "
     "OwnedComment AppliedStereotypeInstance ModelQ7R ContainerQ7R "
     "ContaineeQ7R RootModel Uri"},
    {"Namespace",
     "ImportedMember ElementImport PackageImport OwnedMember Member "
     "OwnedRule QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri"},
    {"Element",
     "Persistence OwnedElement Owner OwnedComment AppliedStereotypeInstance "
     "ModelQ7R ContainerQ7R ContaineeQ7R RootModel Uri"},
    {"ElementImport",
     "Visibility Alias ImportedElement ImportingNamespace Source Target "
     "RelatedElement Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri"},
    {"Enumeration",
     "OwnedLiteral OwnedAttribute OwnedOperation Attribute Feature General "
     "InheritedMember ImportedMember ElementImport PackageImport OwnedMember "
     "Member OwnedRule QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri Package"},
    {"EnumerationLiteral",
     "Enumeration QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri"},
    {"Expression",
     "Operand Type QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri"},
    {"ExtensionEnd",
     "IsRequired Q7R_ExtensionEnd_Type IsReadOnly Default IsComposite "
     "IsDerived IsDerivedUnion Class OwningAssociation RedefinedProperty "
     "SubsettedProperty Opposite Datatype Association IsID "
     "FeaturingClassifier RedefinitionContext RedefinedElement QualifiedName "
     "Name Visibility Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri IsOrdered IsUnique Lower Upper"},
    {"Association",
     "IsDerived OwnedEnd EndType MemberEnd NavigableOwnedEnd Attribute "
     "Feature General InheritedMember ImportedMember ElementImport "
     "PackageImport OwnedMember Member OwnedRule QualifiedName Name "
     "Visibility Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri Package RelatedElement"},
    {"BehavioralFeature",
     "OwnedParameter RaisedException FeaturingClassifier RedefinitionContext "
     "RedefinedElement QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri ImportedMember ElementImport "
     "PackageImport OwnedMember Member OwnedRule"},
    {"Class",
     "OwnedExtension SuperClass SubClass IsAbstract OwnedAttribute "
     "OwnedOperation Attribute Feature InheritedMember ImportedMember "
     "ElementImport PackageImport OwnedMember Member OwnedRule QualifiedName "
     "Name Visibility Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri Package"},
    {"ClassObject",
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri"},
    {"Classifier",
     "Attribute Feature General InheritedMember ImportedMember ElementImport "
     "PackageImport OwnedMember Member OwnedRule QualifiedName Name "
     "Visibility Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri Package"},
    {"Comment",
     "Body AnnotatedElement Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri"},
    {"Constraint",
     "ConstrainedElement Specification Context QualifiedName Name Visibility "
     "Namespace Persistence OwnedElement Owner OwnedComment "
     "AppliedStereotypeInstance ModelQ7R ContainerQ7R ContaineeQ7R RootModel "
     "Uri"},
    {"DataType",
     "OwnedAttribute OwnedOperation Attribute Feature General "
     "InheritedMember ImportedMember ElementImport PackageImport OwnedMember "
     "Member OwnedRule QualifiedName Name Visibility Namespace Persistence "
     "OwnedElement Owner OwnedComment AppliedStereotypeInstance ModelQ7R "
     "ContainerQ7R ContaineeQ7R RootModel Uri Package"},
    {"DirectedRelationship",
     "Source Target RelatedElement Persistence OwnedElement Owner "
     "OwnedComment AppliedStereotypeInstance ModelQ7R ContainerQ7R "
     "ContaineeQ7R RootModel Uri"},
};

// Compares names by position, since the order is part of what is promised. Where an entry was
// defined is not looked at here; the resolving tests cover that.
TEST(MetaclassRowsA, MetaPropertyListsAreTheHostOrder) {
    const Table& t = halfA();
    for (const auto& entry : kMetaPropertyLists) {
        const MetaclassInfo* c = t.find(entry.first);
        ASSERT_NE(c, nullptr) << entry.first;
        const std::vector<std::string> expected = words(entry.second);
        std::ostringstream diff;
        // Runs to the longer of the two lists, so surplus entries at the end are reported just
        // like absent ones. The shorter side is shown as "(none)".
        const size_t n = std::max(expected.size(), c->props.size());
        for (size_t i = 0; i < n; ++i) {
            const std::string want = i < expected.size() ? expected[i] : "(none)";
            const std::string got = i < c->props.size() ? c->props[i].meta : "(none)";
            // Positions are printed from 1, to match the Index column of the table. One row left
            // out in the middle shifts the rest, so the first reported line is usually the one to
            // look at.
            if (want != got) diff << "\n  " << (i + 1) << ": expected " << want << ", got " << got;
        }
        EXPECT_TRUE(diff.str().empty()) << entry.first << diff.str();
    }
    // Every class except the root has a list.
    EXPECT_EQ(std::size(kMetaPropertyLists) + 1, std::size(kHalfAClasses));
}

// Own rows must form an unbroken block at the start of the list. The count pins the length of that
// block, and the flag pins its position.
TEST(MetaclassRowsA, OwnRowsComeFirstInTheCountsGiven) {
    const Table& t = halfA();
    for (const ClassExpectation& e : kHalfAClasses) {
        const MetaclassInfo* c = t.find(e.name);
        ASSERT_NE(c, nullptr) << e.name;
        int own = 0;
        bool seenInherited = false;
        for (const Row& r : c->props) {
            if (r.kind == Kind::Own) {
                ++own;
                EXPECT_FALSE(seenInherited) << e.name << "." << r.meta << " is own but follows an inherited entry";
            } else {
                // Never reset within a class: once one inherited row has been seen, any later own
                // row is reported. The order own, inherited, own fails on its third row.
                seenInherited = true;
            }
        }
        EXPECT_EQ(own, e.ownCount) << e.name;
    }
}

// One pinned own row. The two masks need not cover all bits: a flag named in neither is left open,
// so the entry for Element.OwnedComment says nothing about uniqueness or order.
struct OwnExpectation {
    const char* cls;
    // Position from 1, as Table::at takes it. Moving a property within its class changes this
    // number as well as the name lists above.
    int index;
    const char* meta;
    const char* type;
    int lower;
    int upper;
    // All of these bits have to be set; 0 demands nothing.
    unsigned mustHave;
    // None of these bits may be set. A bit that stood in both masks could never be satisfied.
    unsigned mustNotHave;
};

// A selection and not the full set of own rows: Operation, for instance, is pinned at 1, 5, 10, 11
// and 14 but not in between. The rows left out are still covered by the name lists and by
// RowsAreWellFormed.
const OwnExpectation kOwnFacts[] = {
    {"NamedElement", 1, "QualifiedName", "String", 0, 1, kReadOnly | kDerived, 0},
    {"NamedElement", 2, "Name", "String", 0, 1, 0, kReadOnly | kDerived},
    {"NamedElement", 3, "Visibility", "VisibilityKind", 0, 1, 0, kReadOnly},
    {"NamedElement", 4, "Namespace", "Namespace", 0, 1, kReadOnly | kDerived | kUnion, 0},
    {"MultiplicityElement", 1, "IsOrdered", "Boolean", 1, 1, 0, kReadOnly},
    {"MultiplicityElement", 3, "Lower", "Integer", 0, 1, 0, kReadOnly},
    {"MultiplicityElement", 4, "Upper", "UnlimitedNatural", 0, 1, 0, kReadOnly},
    {"Element", 1, "Persistence", "PersistenceKind", 0, 1, 0, kReadOnly},
    {"Element", 2, "OwnedElement", "Element", 0, -1, kReadOnly | kDerived | kUnion | kComposite, 0},
    {"Element", 3, "Owner", "Element", 0, 1, kReadOnly | kDerived | kUnion, kComposite},
    {"Element", 4, "OwnedComment", "Comment", 0, -1, kComposite, kReadOnly | kDerived},
    {"Namespace", 1, "ImportedMember", "PackageableElement", 0, -1, kReadOnly | kDerived, kComposite},
    {"Namespace", 2, "ElementImport", "ElementImport", 0, -1, kComposite, kReadOnly},
    {"Namespace", 4, "OwnedMember", "NamedElement", 0, -1, kReadOnly | kDerived | kUnion, 0},
    {"Namespace", 5, "Member", "NamedElement", 0, -1, kReadOnly | kDerived, kComposite},
    {"Namespace", 6, "OwnedRule", "Constraint", 0, -1, kComposite, kReadOnly},
    {"Operation", 1, "IsQuery", "Boolean", 1, 1, 0, kReadOnly},
    {"Operation", 5, "Q7R_Operation_Upper", "UnlimitedNatural", 0, 1, 0, kReadOnly},
    {"Operation", 10, "Q7R_Operation_Type", "Type", 0, 1, 0, kReadOnly},
    {"Operation", 11, "Q7R_Operation_OwnedParameter", "Parameter", 0, -1, kComposite | kOrdered, kReadOnly},
    {"Operation", 14, "BodyCondition", "Constraint", 0, 1, 0, kReadOnly},
    {"OpaqueExpression", 1, "Body", "String", 0, -1, kOrdered, kReadOnly | kUnique},
    {"PackageImport", 1, "Visibility", "VisibilityKind", 1, 1, 0, kReadOnly},
    {"PackageImport", 2, "ImportedPackage", "Package", 1, 1, 0, kReadOnly},
    {"PackageMerge", 1, "MergeType", "PackageMergeKind", 1, 1, 0, kReadOnly},
    {"PackageMerge", 3, "MergedPackage", "Package", 1, 1, 0, kReadOnly},
    {"Model", 1, "Unparented", "ClassObject", 0, -1, kReadOnly, kComposite},
    {"Model", 2, "Factory", "FactoryObject", 0, 1, 0, kReadOnly},
    {"Model", 3, "Q7R_Model_Uri", "String", 0, 1, kReadOnly, 0},
    {"ClassObject", 1, "AppliedStereotypeInstance", "StereotypeObject", 0, -1, 0, kReadOnly},
    {"ClassObject", 2, "ModelQ7R", "Model", 1, 1, kReadOnly, 0},
    {"ClassObject", 3, "ContainerQ7R", "ClassObject", 0, 1, kReadOnly, 0},
    {"ClassObject", 4, "ContaineeQ7R", "ClassObject", 0, -1, kReadOnly, 0},
    {"ClassObject", 6, "Uri", "String", 0, 1, kReadOnly, 0},
    {"ElementImport", 2, "Alias", "String", 0, 1, 0, kReadOnly},
    {"ElementImport", 3, "ImportedElement", "PackageableElement", 1, 1, 0, kReadOnly},
    {"Enumeration", 1, "OwnedLiteral", "EnumerationLiteral", 0, -1, kComposite | kOrdered, kReadOnly},
    {"EnumerationLiteral", 1, "Enumeration", "Enumeration", 0, 1, 0, kReadOnly | kComposite},
    {"Expression", 1, "Operand", "ValueSpecification", 0, -1, kComposite | kOrdered, kReadOnly},
    {"ExtensionEnd", 1, "IsRequired", "Boolean", 1, 1, 0, kReadOnly},
    {"ExtensionEnd", 2, "Q7R_ExtensionEnd_Type", "Stereotype", 1, 1, 0, kReadOnly},
    {"Association", 1, "IsDerived", "Boolean", 1, 1, 0, kReadOnly},
    {"Association", 2, "OwnedEnd", "Property", 0, -1, kComposite, kReadOnly},
    {"Association", 3, "EndType", "Type", 0, -1, kReadOnly | kDerived, kComposite},
    {"Association", 4, "MemberEnd", "Property", 0, -1, kOrdered, kReadOnly},
    {"BehavioralFeature", 1, "OwnedParameter", "Parameter", 0, -1, kComposite | kOrdered, kReadOnly},
    {"BehavioralFeature", 2, "RaisedException", "Type", 0, -1, 0, kReadOnly | kComposite},
    {"Class", 2, "SuperClass", "Class", 0, -1, 0, kReadOnly | kComposite},
    {"Class", 4, "IsAbstract", "Boolean", 1, 1, 0, kReadOnly},
    {"Class", 5, "OwnedAttribute", "Property", 0, -1, kComposite | kOrdered, kReadOnly},
    {"Class", 6, "OwnedOperation", "Operation", 0, -1, kComposite | kOrdered, kReadOnly},
    {"Classifier", 1, "Attribute", "Property", 0, -1, kReadOnly | kDerived | kUnion, kComposite},
    {"Classifier", 3, "General", "Classifier", 0, -1, 0, kReadOnly},
    {"Classifier", 4, "InheritedMember", "NamedElement", 0, -1, kReadOnly | kDerived, 0},
    {"Comment", 1, "Body", "String", 0, 1, 0, kReadOnly},
    {"Comment", 2, "AnnotatedElement", "Element", 0, -1, 0, kReadOnly | kComposite},
    {"Constraint", 1, "ConstrainedElement", "Element", 0, -1, kOrdered, kReadOnly | kComposite},
    {"Constraint", 2, "Specification", "ValueSpecification", 1, 1, kComposite, kReadOnly},
    {"Constraint", 3, "Context", "Namespace", 0, 1, 0, kReadOnly},
    {"DataType", 1, "OwnedAttribute", "Property", 0, -1, kComposite | kOrdered, kReadOnly},
    {"DataType", 2, "OwnedOperation", "Operation", 0, -1, kComposite | kOrdered, kReadOnly},
    {"DirectedRelationship", 1, "Source", "Element", 0, -1, kReadOnly | kDerived | kUnion, 0},
    {"DirectedRelationship", 2, "Target", "Element", 0, -1, kReadOnly | kDerived | kUnion, 0},
};

// Finds each row by index and then compares its name, so a swap of two properties fails even when
// their types and bounds are the same.
TEST(MetaclassRowsA, OwnPropertiesHaveTheirTypesBoundsAndKinds) {
    const Table& t = halfA();
    for (const OwnExpectation& e : kOwnFacts) {
        SCOPED_TRACE(std::string(e.cls) + "." + e.meta);
        const Row* r = t.at(e.cls, e.index);
        ASSERT_NE(r, nullptr);
        // An enum class has no stream output of its own; as int, a failure prints 1 for Own and 2
        // for Inherited.
        EXPECT_EQ(static_cast<int>(r->kind), static_cast<int>(Kind::Own));
        EXPECT_EQ(r->meta, e.meta);
        EXPECT_EQ(r->type, e.type);
        EXPECT_EQ(r->lower, e.lower);
        EXPECT_EQ(r->upper, e.upper);
        // Comparing with the whole mask demands all of its bits at once. For Element.OwnedElement
        // the mask is 1 + 2 + 32 + 16 = 51, so a row with just some of them fails.
        EXPECT_EQ(r->flags & e.mustHave, e.mustHave);
        EXPECT_EQ(r->flags & e.mustNotHave, 0u);
    }
}

// A redefining property takes the inherited entry's place: the plain name
// is gone from the list, the long name is an own row.
TEST(MetaclassRowsA, RedefinedPropertiesReplaceTheInheritedEntry) {
    struct Case {
        const char* cls;
        // The plain name that must not appear in the list in any form, own or inherited.
        const char* gone;
        const char* replacement;  // "" when nothing of the class replaces it
    };
    // The new name does not always follow the long pattern: Class drops General and offers
    // SuperClass in its place.
    const Case cases[] = {
        {"ExtensionEnd", "Type", "Q7R_ExtensionEnd_Type"},
        {"Model", "Uri", "Q7R_Model_Uri"},
        {"Operation", "IsOrdered", "Q7R_Operation_IsOrdered"},
        {"Operation", "IsUnique", "Q7R_Operation_IsUnique"},
        {"Operation", "Lower", "Q7R_Operation_Lower"},
        {"Operation", "Upper", "Q7R_Operation_Upper"},
        {"Operation", "Type", "Q7R_Operation_Type"},
        {"Operation", "OwnedParameter", "Q7R_Operation_OwnedParameter"},
        {"Operation", "RaisedException", "Q7R_Operation_RaisedException"},
        {"Class", "General", "SuperClass"},
    };
    const Table& t = halfA();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.gone);
        const MetaclassInfo* info = t.find(c.cls);
        ASSERT_NE(info, nullptr);
        // Scans the whole list, because the plain name would be wrong as an inherited entry just
        // as much as an own one.
        for (const Row& r : info->props) EXPECT_NE(r.meta, c.gone);
        EXPECT_NE(t.own(c.cls, c.replacement), nullptr);
    }
}

// Applies rules that hold for any row of this half, so properties not pinned in kOwnFacts are
// checked as well.
TEST(MetaclassRowsA, RowsAreWellFormed) {
    const Table& t = halfA();
    for (const std::string& cls : t.order) {
        std::set<std::string> names;
        for (const Row& r : t.find(cls)->props) {
            SCOPED_TRACE(cls + "." + r.meta);
            // insert reports false for a name that is already in the set. The set is created anew
            // for each class, because the same name may well occur in several classes.
            EXPECT_TRUE(names.insert(r.meta).second) << "listed twice";
            // Inherited rows stop here, since their type is empty and their upper bound is the
            // filler 0, which the bound check below would reject.
            if (r.kind == Kind::Inherited) {
                EXPECT_TRUE(isKnownMetaclass(r.definer)) << r.definer;
                EXPECT_NE(r.definer, cls);
                continue;
            }
            const bool isValue = valueTypeNames().count(r.type) > 0;
            EXPECT_TRUE(isValue || isKnownMetaclass(r.type)) << r.type;
            EXPECT_GE(r.lower, 0);
            // Accepts 0..1, 1..1 and 0..-1. It rejects 0..0, which could hold nothing, and 2..1,
            // where the bounds are the wrong way round.
            EXPECT_TRUE(r.upper == -1 || (r.upper >= 1 && r.upper >= r.lower)) << r.upper;
            // Any bit above 32 is left over after masking out the known six, so a value such as 64
            // is caught here.
            EXPECT_EQ(r.flags & ~kAllFlags, 0u);
            // Both -1 and bounds above 1 count as multi-valued.
            const bool multi = r.upper != 1;
            if (r.flags & (kOrdered | kUnique)) {
                EXPECT_TRUE(multi) << "order or uniqueness on a single value";
            }
            // Composite means that the property owns its values as parts, which applies to model
            // elements and not to plain values such as a String.
            if (r.flags & kComposite) {
                EXPECT_FALSE(isValue) << "composite value property";
            }
            // Together with the next check this forms a chain: union requires derived, and derived
            // requires read-only. A row flagged with 32 alone fails the first link, and one
            // flagged 32 + 2 fails the second.
            if (r.flags & kUnion) {
                EXPECT_TRUE(r.flags & kDerived) << "union not derived";
            }
            // This rule applies to the rows of this half. In the other half some derived
            // properties are expected to be settable, such as Package.OwnedType, so the check
            // cannot simply be moved to the whole table. It works in one direction: a read-only
            // property need not be derived.
            if (r.flags & kDerived) {
                EXPECT_TRUE(r.flags & kReadOnly) << "derived with a setter";
            }
        }
    }
}

// Finds wrong definers without needing the other fragment, and does not ask whether the definer is
// an ancestor.
TEST(MetaclassRowsA, InheritedEntriesDefinedInThisHalfResolve) {
    const Table& t = halfA();
    for (const std::string& cls : t.order) {
        for (const Row& r : t.find(cls)->props) {
            // Definers outside this half are skipped. ExtensionEnd, for example, derives from
            // Property, which belongs to the other half, so entries naming Property are left to
            // the whole-table test.
            if (r.kind != Kind::Inherited || !t.find(r.definer)) continue;
            EXPECT_NE(t.own(r.definer, r.meta), nullptr)
                << cls << "." << r.meta << ": " << r.definer << " has no own row of that name";
        }
    }
}

// ---------------------------------------------------------------------------
// The whole table (both halves)

TEST(MetaclassTable, IndicesRunFromOneWithoutGapsUnderTheirClass) {
    // The work was done by readTable; this reports repeated classes, rows under the wrong class
    // and wrong index numbers for both halves at once.
    const Table& t = whole();
    EXPECT_TRUE(t.errors.empty()) << join(t.errors);
}

// Collects the absent names first and reports them in one message, then looks for declared names
// that the fixed list does not know. Adding a metaclass therefore means extending
// allMetaclassNames too.
TEST(MetaclassTable, EveryMetaclassOfTheModelIsDeclared) {
    const Table& t = whole();
    std::vector<std::string> missing;
    for (const std::string& name : allMetaclassNames())
        if (!t.find(name)) missing.push_back(name);
    EXPECT_TRUE(missing.empty()) << "missing: " << join(missing);
    for (const std::string& name : t.order) EXPECT_TRUE(isKnownMetaclass(name)) << "unexpected class " << name;
}

// Makes sure that each superclass name resolves, that no class reaches itself and that the
// hierarchy has a single root.
TEST(MetaclassTable, SuperclassesExistAndFormNoCycle) {
    const Table& t = whole();
    std::vector<std::string> roots;
    for (const std::string& cls : t.order) {
        const MetaclassInfo* c = t.find(cls);
        if (c->supers.empty()) roots.push_back(cls);
        for (const std::string& s : c->supers) EXPECT_NE(t.find(s), nullptr) << cls << " names unknown superclass " << s;
        // If Element named Comment as a superclass, the walk from Comment would go to Element and
        // back to Comment, and both classes would be reported.
        EXPECT_FALSE(t.isAncestor(cls, cls)) << cls << " is its own ancestor";
    }
    // The joined string pins number and name together: a second class without superclasses would
    // give "Object, " and its name, and a table without a root would give an empty string.
    EXPECT_EQ(join(roots), "Object");
}

// An inherited row is correct when its definer owns a property of exactly that name and is
// reachable upwards from the class.
TEST(MetaclassTable, InheritedEntriesResolveToAnOwnRowOfAnAncestor) {
    const Table& t = whole();
    std::vector<std::string> unresolved;
    for (const std::string& cls : t.order) {
        for (const Row& r : t.find(cls)->props) {
            if (r.kind != Kind::Inherited) continue;
            const std::string where = cls + "." + r.meta + " -> " + r.definer;
            // The own row is tested first, so each entry gets one reason. The ancestor test is
            // needed besides, because unrelated classes can own the same name: both Class and
            // DataType own OwnedAttribute.
            if (!t.own(r.definer, r.meta))
                unresolved.push_back(where + " (no own row)");
            else if (!t.isAncestor(cls, r.definer))
                unresolved.push_back(where + " (not a superclass)");
        }
    }
    EXPECT_TRUE(unresolved.empty()) << unresolved.size() << " unresolved:\n  " << join(unresolved);
}

// Unlike the check in RowsAreWellFormed, this one asks the table itself, so a type whose class is
// in the fixed list but has no declaration row fails here.
TEST(MetaclassTable, OwnTypesAreValueTypesOrDeclaredMetaclasses) {
    const Table& t = whole();
    for (const std::string& cls : t.order) {
        for (const Row& r : t.find(cls)->props) {
            if (r.kind != Kind::Own) continue;
            EXPECT_TRUE(valueTypeNames().count(r.type) || t.find(r.type)) << cls << "." << r.meta << ": " << r.type;
        }
    }
}

}  // namespace
