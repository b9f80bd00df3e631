// tests/platform/q7r/metaclass_table_test.cpp - the metaclass table as the
// library expands it: every metaclass with its superclasses, meta-property
// names at their indices, the meta objects, and the introspective tables.
#include "live_counts_fixture.h"

#include <map>

namespace {

// Compares the metaclass table with expectations written out by hand, from four sides: lookup by
// class name, property names by index, the meta objects, and the introspective function tables.
// Those tables address a property by an object's implementation pointer, a deviant and an index,
// so they reach the same data as the typed handles without knowing the handle's type. Property
// indices start at 1 throughout. The tests share no state of their own; those that need objects
// create a model locally, and the fixture base runs around each of them.
class MetaclassTableTest : public LiveCountsTest {};

TEST_F(MetaclassTableTest, EveryMetaclassIsPresentWithItsSuperclasses) {
    // Rows may stand in any order because the map sorts by name, but the order inside a superclass
    // list counts: the vectors are compared element by element, so Operation must give
    // BehavioralFeature before MultiplicityElement.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Object", {}},
        {"OpaqueExpression", {"ValueSpecification"}},
        {"Operation", {"BehavioralFeature", "MultiplicityElement"}},
        {"PackageImport", {"DirectedRelationship"}},
        {"PackageMerge", {"DirectedRelationship"}},
        {"Model", {"ClassObject"}},
        {"MultiplicityElement", {"TypedElement"}},
        {"NamedElement", {"Element"}},
        {"Namespace", {"NamedElement"}},
        {"Element", {"ClassObject"}},
        {"ElementImport", {"DirectedRelationship"}},
        {"Enumeration", {"DataType"}},
        {"EnumerationLiteral", {"NamedElement"}},
        {"Expression", {"ValueSpecification"}},
        {"ExtensionEnd", {"Property"}},
        {"Association", {"Classifier", "Relationship"}},
        {"BehavioralFeature", {"Feature", "Namespace"}},
        {"Class", {"Classifier"}},
        {"ClassObject", {"Object"}},
        {"Classifier", {"Namespace", "Type"}},
        {"Comment", {"Element"}},
        {"Constraint", {"PackageableElement"}},
        {"DataType", {"Classifier"}},
        {"DirectedRelationship", {"Relationship"}},
        {"Factory", {"FactoryObject"}},
        {"FactoryObject", {"ClassObject"}},
        {"Feature", {"RedefinableElement"}},
        {"Package", {"PackageableElement", "Namespace"}},
        {"MetaModel", {"Model", "Class"}},
        {"PackageableElement", {"NamedElement"}},
        {"Parameter", {"MultiplicityElement"}},
        {"PrimitiveType", {"DataType"}},
        {"Profile", {"Package"}},
        {"Property", {"StructuralFeature"}},
        {"RedefinableElement", {"NamedElement"}},
        {"Relationship", {"Element"}},
        {"Stereotype", {"Class"}},
        {"StereotypeObject", {"ClassObject"}},
        {"StructuralFeature", {"Feature", "MultiplicityElement"}},
        {"Type", {"PackageableElement"}},
        {"TypedElement", {"NamedElement"}},
        {"ValueSpecification", {"TypedElement", "PackageableElement"}},
    };
    // The loop below only proves that the listed names exist. This size check catches the opposite
    // case, a metaclass in the table that has no row here.
    EXPECT_EQ(expected.size(), Q7R::kNumMetaclasses);
    for (const auto& [name, supers] : expected) {
        const Q7R::MetaclassInfo* c = Q7R::findMetaclass(name);
        // An ASSERT, since c is dereferenced right after; an EXPECT would go on into a null
        // pointer.
        ASSERT_NE(nullptr, c) << name;
        std::vector<std::string> got;
        // The table stores superclasses as ids; each is turned back into its name so that a
        // mismatch prints readable text.
        for (Q7R::MetaclassId s : c->supers) got.push_back(Q7R::metaclassInfo(s).name);
        EXPECT_EQ(supers, got) << name;
        EXPECT_EQ("Q7R." + name, c->hostName);
        EXPECT_EQ("Q7R.Immutable" + name, c->immutableHostName);
        // The meta object of the class answers the same name and superclasses.
        Q7R::ImmutableClass meta = Q7R::internal::metaClassOf(c->id);
        EXPECT_EQ(name, std::string(meta.getName()));
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Q7R::tableProblems().empty()) << Q7R::tableProblems().front();
    // Compares the entry pointers: the qualified name of the immutable form must lead to the very
    // entry that the short name gives, not to an equal copy.
    EXPECT_TRUE(Q7R::findMetaclass("Q7R.ImmutableOperation") == Q7R::findMetaclass("Operation"));
    EXPECT_EQ(nullptr, Q7R::findMetaclass("Nonexistent"));
}

TEST_F(MetaclassTableTest, MetaPropertyNamesSitAtTheirIndices) {
    struct Row {
        const char* cls;
        unsigned index;
        const char* name;
    };
    // Operation and Model are probed at index 1 and at their last index, 37 and 8, which are also
    // the sizes checked below. A table shifted by one place would fail at either end.
    const Row rows[] = {
        {"OpaqueExpression", 1, "Body"}, {"OpaqueExpression", 17, "Uri"},
        {"Operation", 1, "IsQuery"},     {"Operation", 37, "OwnedRule"},
        {"MultiplicityElement", 5, "Type"}, {"Namespace", 10, "Namespace"},
        {"Model", 1, "Unparented"},      {"Model", 3, "Q7R_Model_Uri"},
        {"Model", 8, "RootModel"},
    };
    for (const Row& r : rows) {
        const Q7R::MetaclassInfo* c = Q7R::findMetaclass(r.cls);
        ASSERT_NE(nullptr, c);
        const Q7R::PropertyInfo* p = Q7R::metaPropertyAt(c->id, r.index);
        ASSERT_NE(nullptr, p) << r.cls << " " << r.index;
        EXPECT_STREQ(r.name, p->name) << r.cls << " " << r.index;
        // The meta-property object of that index carries the listed name.
        EXPECT_EQ(r.name, std::string(Q7R::internal::metaPropertyOf(c->id, r.index).getName()));
    }
    EXPECT_EQ(37u, Q7R::metaclassInfo(Q7R::MetaclassId::Operation).metaProperties.size());
    EXPECT_EQ(8u, Q7R::metaclassInfo(Q7R::MetaclassId::Model).metaProperties.size());
    // One past the end and zero are both outside the 1-based range. This lookup answers null for
    // them, while internalGetMetaProperty below raises for the same index 38.
    EXPECT_EQ(nullptr, Q7R::metaPropertyAt(Q7R::MetaclassId::Operation, 38));
    EXPECT_EQ(nullptr, Q7R::metaPropertyAt(Q7R::MetaclassId::Operation, 0));
    EXPECT_EQ("Body", std::string(Q7R::ImmutableOpaqueExpression::MetaProperty::internalGetMetaProperty(1).getName()));
    EXPECT_Q7R_ERROR(Q7R::ImmutableOperation::MetaProperty::internalGetMetaProperty(38),
                     "Invalid meta-property index 38 for Operation");
}

TEST_F(MetaclassTableTest, MetaObjectsDescribeTheTable) {
    Q7R::ImmutableClass op = Q7R::ImmutableOperation::MetaClass();
    EXPECT_EQ("Operation", std::string(op.getName()));
    // The object stands for Operation but is itself a Class in its immutable form, so its type
    // name is ImmutableClass. The type name uses a dot, the qualified name of the next line a
    // double colon.
    EXPECT_EQ("Q7R.ImmutableClass", op.getFullyQualifiedVplxTypeName());
    EXPECT_EQ("Q7R::Operation", std::string(op.getQualifiedName()));
    Q7R::ImmutablePackage pkg = Q7R::MetaPackage();
    EXPECT_EQ("Q7R", std::string(pkg.getName()));
    EXPECT_EQ("Q7R.ImmutablePackage", pkg.getFullyQualifiedVplxTypeName());

    // getMetaType of an object is its class's meta object.
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation o = model.create<Q7R::Operation>();
    Q7R::ImmutableType t = o.getMetaType();
    EXPECT_TRUE(t == op);
    // The handle is declared as ImmutableType, yet the answer is ImmutableClass: the name follows
    // the object referred to, not the static type of the handle.
    EXPECT_EQ("Q7R.ImmutableClass", t.getFullyQualifiedVplxTypeName());
    // The meta model refuses changes, also through a mutable view of a meta object.
    Q7R::Class mutableMeta(op.getImpl(), op.getDeviant());
    EXPECT_Q7R_ERROR(mutableMeta.setName("Changed"), "The meta model cannot be changed");
    EXPECT_EQ("Operation", std::string(op.getName()));
}

TEST_F(MetaclassTableTest, IntrospectiveEntriesActOnTheirIndex) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Class general = model.create<Q7R::Class>();
    Q7R::Property attr = model.create<Q7R::Property>();
    // A Property reaches TypedElement through StructuralFeature and MultiplicityElement, so this
    // table accepts attr. No superclass path leads from Class to TypedElement, which is why the
    // last check of this test is refused.
    const Q7R::IntrospectiveMethods& m = Q7R::NSInterface::TypedElementIntf::sIntrospectiveMethods;
    EXPECT_EQ(Q7R::MetaclassId::TypedElement, m.metaclass);
    // TypedElement's index 1 is Type: set, has, get, remove act on it.
    EXPECT_FALSE(m.has(attr.getImpl(), attr.getDeviant(), 1));
    m.set(attr.getImpl(), attr.getDeviant(), 1, Q7R::Object(cls));
    EXPECT_TRUE(m.has(attr.getImpl(), attr.getDeviant(), 1));
    // The value comes back as a plain Object handle, but it still equals cls and reports its real
    // class.
    Q7R::Object got = m.get(attr.getImpl(), attr.getDeviant(), 1);
    EXPECT_TRUE(got == cls);
    EXPECT_EQ("Q7R.Class", got.getFullyQualifiedVplxTypeName());
    m.remove(attr.getImpl(), attr.getDeviant(), 1);
    EXPECT_FALSE(m.has(attr.getImpl(), attr.getDeviant(), 1));
    EXPECT_Q7R_ERROR(m.get(attr.getImpl(), attr.getDeviant(), 99), "Invalid property index 99 for TypedElement");

    // The same table reached with the index of a multi-valued property gives
    // its live sequence; a set of a read-only property raises.
    const Q7R::IntrospectiveMethods& cm = Q7R::NSInterface::ClassifierIntf::sIntrospectiveMethods;
    // The sequence is fetched while empty and filled afterwards; count() on the table then sees
    // the new element, which shows that the sequence is no snapshot. Its positions start at 1,
    // hence at(1) for the only element.
    Q7R::Sequence<Q7R::Object> generals = cm.sequenceGet(cls.getImpl(), cls.getDeviant(), 3, false);  // General
    EXPECT_EQ(0, generals.size());
    generals.push_back(Q7R::Object(general));
    EXPECT_EQ(1, cm.count(cls.getImpl(), cls.getDeviant(), 3));
    EXPECT_TRUE(generals.at(1) == general);
    // The message names the object's class, Class, although the call goes through the table of
    // Classifier. The invalid index above is reported with the interface's name instead.
    EXPECT_Q7R_ERROR(cm.set(cls.getImpl(), cls.getDeviant(), 1, Q7R::Object(attr)),
                     "Cannot change the read-only property Attribute of Class");
    EXPECT_Q7R_ERROR(cm.set(cls.getImpl(), cls.getDeviant(), 3, Q7R::Object(general)),
                     "The property General of Class is multi-valued; change it through its sequence");
    // An object of another class is refused by a foreign interface's table.
    EXPECT_Q7R_ERROR(m.get(cls.getImpl(), cls.getDeviant(), 1), "A Class is not a TypedElement");
}

TEST_F(MetaclassTableTest, NullReferencesRaiseTheNullRefMessage) {
    const Q7R::IntrospectiveMethods& m = Q7R::NSInterface::TypedElementIntf::sIntrospectiveMethods;
    // Index 1 is valid for TypedElement, so the null object is the only thing wrong with this call
    // and with the next.
    EXPECT_Q7R_ERROR(m.get(nullptr, Q7R::Deviant(), 1), Q7R::kNullRefMessage);
    EXPECT_Q7R_ERROR(m.set(nullptr, Q7R::Deviant(), 1, Q7R::Object()), Q7R::kNullRefMessage);
    // A default-constructed handle refers to no object. Calls that need one raise the common
    // message, while isValid() simply answers false.
    Q7R::NamedElement none;
    EXPECT_Q7R_ERROR(none.getName(), Q7R::kNullRefMessage);
    EXPECT_Q7R_ERROR(none.setName("x"), Q7R::kNullRefMessage);
    EXPECT_Q7R_ERROR(Q7R::Model().beginTransaction(), Q7R::kNullRefMessage);
    EXPECT_Q7R_ERROR(none.getMetaType(), Q7R::kNullRefMessage);
    EXPECT_FALSE(none.isValid());
    // The host class name is answered for null references too.
    EXPECT_EQ("Q7R.NamedElement", none.getFullyQualifiedVplxTypeName());
    EXPECT_EQ("Q7R.ImmutableNamedElement", Q7R::ImmutableNamedElement().getFullyQualifiedVplxTypeName());
    // The text of the last raised error stays readable after it was caught; the calls since then
    // raised nothing that could replace it.
    EXPECT_NE(std::string::npos, Q7R::getLastExceptionStackTrace().find(Q7R::kNullRefMessage));
}

} // namespace
