// tests/metaclasses/packageableelement_to_stereotypeobject/property_test.cpp
// - the PackageableElement and Property bindings through the host: the
// registration orders, words and names, the Boolean and text value
// properties over the typed members, the default's has and remove through
// the property table, the queries over real owners and association ends
// (null arguments reaching the library), and the meta-property lists.
#include "../factory_to_metamodel/support.h"

#include "../../../metaclasses/packageableelement_to_stereotypeobject/bindings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using PropertyTest = MetaclassModelTest;

const char* const kImmutable = "Q7R.ImmutableProperty";
const char* const kMutable = "Q7R.Property";
// Spelled as in the setters, which are "set" plus the flag. The getter and the property use the
// form from lowered().
const char* const kFlags[] = {"IsReadOnly", "IsComposite", "IsDerived", "IsDerivedUnion", "IsID"};

// Counts the superclass entries together with the members. For the changeable class, 59 rows are
// one superclass and 58 members.
std::size_t rowCount(const std::string& cls) {
    const vplx::host::ClassDesc desc = describe(cls);
    return desc.superclasses.size() + desc.members.size();
}

// Returns rows.size() for a row that is not there, so an absent row sorts after all the others.
// Checks of the form "index + 1 equals next index" then fail if their first row is missing.
std::size_t indexOf(const std::vector<std::string>& rows, const std::string& row) {
    return static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
}

/// "IsReadOnly" -> "isReadOnly".
std::string lowered(std::string name) {
    // Needs a non-empty name that starts with an ASCII capital. For "IsID", 'I' - 'A' + 'a' is 73
    // - 65 + 97 = 105, which is 'i', and the rest stays as it is, giving "isID".
    name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

// The pointer leads into the given description, so that description must outlive it. Null means
// that the class itself declares no such property.
const vplx::host::PropertyDesc* propertyOf(const vplx::host::ClassDesc& cls, const std::string& name) {
    for (const auto& p : cls.properties)
        if (p.name == name) return &p;
    return nullptr;
}

// Accepts the null that propertyOf() may return and answers false for it, so a missing property
// counts as one without the accessor.
bool hasAccessor(const vplx::host::PropertyDesc* p, const std::string& accessor) {
    return p != nullptr && std::find(p->accessors.begin(), p->accessors.end(), accessor) != p->accessors.end();
}

// Runs the same checks on both classes and lets isMutable choose the expected value where they
// differ, then looks at setters and the default's rows separately.
TEST_F(PropertyTest, RegistrationFollowsTheTablesOrdersWordsAndNames) {
    EXPECT_EQ(rowCount(kMutable), 59u);
    EXPECT_EQ(rowCount(kImmutable), 43u);
    for (const char* cls : {kImmutable, kMutable}) {
        // The conversion to std::string makes this a comparison of text. Comparing the two char
        // pointers would compare addresses.
        const bool isMutable = std::string(cls) == kMutable;
        const vplx::host::ClassDesc desc = describe(cls);
        ASSERT_EQ(desc.superclasses.size(), 1u) << cls;
        EXPECT_EQ(desc.superclasses[0].name, isMutable ? "Q7R.StructuralFeature" : "Q7R.ImmutableStructuralFeature");
        const std::vector<std::string> rows = memberRows(cls);
        // Takes the rows at index 3 to 7: the first three are skipped and the next five are
        // compared in order.
        const std::vector<std::string> head(rows.begin() + 3, rows.begin() + 8);
        EXPECT_EQ(head, (std::vector<std::string>{"method isConsistentWith", "method subsettingContext",
                                                  "method isNavigable", "method isAttribute", "method getMetaType"}))
            << cls;
        // The identifier flag comes after every reference property.
        EXPECT_LT(indexOf(rows, "property association"), indexOf(rows, "method isID")) << cls;
        EXPECT_EQ(indexOf(rows, "method isID") + 1, indexOf(rows, "property isID")) << cls;
        // Counted from the end, because the number of "cast" rows differs. The changeable class
        // has one, which puts this row at size - 2, and the read-only class has two, which puts it
        // at size - 3.
        EXPECT_EQ(rows.at(rows.size() - (isMutable ? 2 : 3)), "property isID") << cls;
        // "isNavigable" is a method only.
        EXPECT_EQ(propertyOf(desc, "isNavigable"), nullptr) << cls;
        EXPECT_TRUE(methodsNamed(desc, "setIsNavigable").empty()) << cls;
        EXPECT_TRUE(methodsNamed(desc, "hasIsNavigable").empty()) << cls;
        // Argument names and types of the two queries with an argument.
        const auto consistent = methodsNamed(desc, "isConsistentWith").at(0);
        // Input 0 is the object the method is called on, so the query's own argument is at index
        // 1.
        EXPECT_EQ(consistent.inputs.at(1).name, "redefinee") << cls;
        EXPECT_EQ(consistent.inputs.at(1).type, "Q7R.ImmutableRedefinableElement") << cls;
        const auto attribute = methodsNamed(desc, "isAttribute").at(0);
        EXPECT_EQ(attribute.inputs.at(1).name, "p") << cls;
        // The argument is declared with the read-only class even on the changeable one. A
        // changeable property is accepted there too, as the navigability test shows.
        EXPECT_EQ(attribute.inputs.at(1).type, "Q7R.ImmutableProperty") << cls;
        EXPECT_EQ(methodsNamed(desc, "subsettingContext").at(0).outputs,
                  std::vector<std::string>{"Q7R.ImmutableSequenceOfImmutableClassifier"})
            << cls;
        // Property words: only "opposite" has the long-name word.
        for (const char* reference :
             {"class", "owningAssociation", "redefinedProperty", "subsettedProperty", "datatype", "association"}) {
            // Must stop the test on null, since the next line reads through the pointer.
            ASSERT_NE(propertyOf(desc, reference), nullptr) << cls << " " << reference;
            EXPECT_EQ(propertyOf(desc, reference)->attributes, 1u) << cls << " " << reference;
        }
        ASSERT_NE(propertyOf(desc, "opposite"), nullptr);
        // 2049 is the 1 of the other references plus 2048, the one extra bit that sets "opposite"
        // apart.
        EXPECT_EQ(propertyOf(desc, "opposite")->attributes, 2049u) << cls;
        for (const char* value : {"isReadOnly", "default", "isComposite", "isDerived", "isDerivedUnion", "isID"}) {
            ASSERT_NE(propertyOf(desc, value), nullptr) << cls << " " << value;
            EXPECT_EQ(propertyOf(desc, value)->attributes, 0u) << cls << " " << value;
            // Works in both directions: the setter must be present on the changeable class and
            // absent on the read-only one.
            EXPECT_EQ(hasAccessor(propertyOf(desc, value), "set"), isMutable) << cls << " " << value;
        }
        // This many-valued reference has a getter with a plural name and no "has" method.
        EXPECT_EQ(methodsNamed(desc, "getRedefinedProperties").size(), 1u) << cls;
        EXPECT_TRUE(methodsNamed(desc, "hasRedefinedProperty").empty()) << cls;
    }
    const vplx::host::ClassDesc mutableDesc = describe(kMutable);
    for (const vplx::host::MethodDesc& m : mutableDesc.methods)
        if (m.name.rfind("set", 0) == 0) {
            ASSERT_EQ(m.inputs.size(), 2u) << m.name;
            EXPECT_EQ(m.inputs[1].name, "value") << m.name;
        }
    const std::vector<std::string> rows = memberRows(kMutable);
    // Four neighbour checks chained together fix five consecutive rows: hasDefault, removeDefault,
    // setDefault, getDefault and the property itself.
    EXPECT_EQ(indexOf(rows, "method hasDefault") + 1, indexOf(rows, "method removeDefault"));
    EXPECT_EQ(indexOf(rows, "method removeDefault") + 1, indexOf(rows, "method setDefault"));
    EXPECT_EQ(indexOf(rows, "method setDefault") + 1, indexOf(rows, "method getDefault"));
    EXPECT_EQ(indexOf(rows, "method getDefault") + 1, indexOf(rows, "property default"));
    EXPECT_EQ(rows.back(), "method cast");
    EXPECT_EQ(methodsNamed(describe(kImmutable), "cast").size(), 2u);
}

TEST_F(PropertyTest, MetaPropertyListHasThirtyFiveEntries) {
    const std::vector<std::string> names = metaPropertyNames("Property");
    ASSERT_EQ(names.size(), 35u);
    EXPECT_EQ(names[0], "IsReadOnly");
    EXPECT_EQ(names[12], "IsID");
    EXPECT_EQ(names[34], "Type");
    // The library counts meta-properties from one and the list from zero, so number 13 is
    // names[12], "IsID". In the same way, number 35 below is names[34], "Type".
    Q7R::ImmutableProperty expected = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(13);
    Value isId = result(callClass("Q7R.PropertyMetaProperty", "IsID"));
    EXPECT_EQ(isId.className(), kImmutable);
    // Pointer comparison: the host call must return the library's own meta-property object for
    // "IsID".
    EXPECT_EQ(boundTo(isId).first, expected.getImpl());
    Value type = result(callClass("Q7R.PropertyMetaProperty", "Type"));
    EXPECT_EQ(boundTo(type).first, Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(35).getImpl());
    // Every meta-property result is a property host object: its methods answer.
    EXPECT_EQ(truthOf(call(isId, "isReadOnly")), expected.isReadOnly().value());
    // The expected answer is read from the library object instead of being written down, so the
    // test checks the route through the host and not a particular value.
    EXPECT_EQ(truthOf(call(isId, "isDerived")), expected.isDerived().value());
}

// Finds the classes to test by their name ending, so a newly registered meta-property class is
// covered without a change here.
TEST_F(PropertyTest, EveryMetaPropertyResultIsAPropertyHostObject) {
    std::size_t classes = 0;
    for (const std::string& cls : vplx::host::classNames("Q7R")) {
        const std::string suffix = "MetaProperty";
        // Names no longer than the suffix are skipped first. This also keeps the unsigned
        // subtraction in compare() from wrapping round.
        if (cls.size() <= suffix.size() || cls.compare(cls.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        // Cuts off "Q7R." in front and the suffix behind. "Q7R.PropertyMetaProperty" has 24
        // characters, so 24 - 4 - 12 leaves the 8 of "Property".
        const std::string metaclass = cls.substr(4, cls.size() - 4 - suffix.size());
        const std::vector<std::string> names = metaPropertyNames(metaclass);
        ASSERT_FALSE(names.empty()) << cls;
        // Samples the two ends of each list, which needs the non-empty check above. A list with
        // one entry is simply tested twice.
        for (const std::string& name : {names.front(), names.back()}) {
            Value meta = result(callClass(cls, name.c_str()));
            EXPECT_EQ(meta.className(), kImmutable) << cls << "." << name;
            // The class's own members answer on it.
            CallResult derived = call(meta, "isDerived");
            EXPECT_TRUE(derived.ok) << cls << "." << name << ": " << derived.error;
        }
        ++classes;
    }
    // Keeps the test from passing when the name filter matches nothing. It is a lower bound, so
    // further classes do not break it.
    EXPECT_GE(classes, 20u);
}

// Uses 7 and -1 as true and 0 as false, through both the setter method and the property, and reads
// the result from either host object.
TEST_F(PropertyTest, BooleanFlagsTakeAnyNonZeroWordAsTrue) {
    Q7R::Property property = Q7R::narrowCast<Q7R::Property>(make("Property"));
    Value p = host(property), ip = host(property, true);
    Value seven = int32(7), zero = int32(0), minus = int32(-1);
    for (const char* flag : kFlags) {
        const std::string name = lowered(flag);
        const std::string setter = std::string("set") + flag;
        SCOPED_TRACE(name);
        ASSERT_TRUE(call(p, setter.c_str(), {seven.get()}));
        EXPECT_TRUE(truthOf(call(p, name.c_str())));
        // The write went through the changeable object. The read-only one sees it because both
        // wrap the same library property.
        EXPECT_TRUE(truthOf(call(ip, name.c_str())));
        ASSERT_TRUE(call(p, setter.c_str(), {zero.get()}));
        EXPECT_FALSE(truthOf(call(ip, name.c_str())));
        // The property, on the mutable class.
        ASSERT_TRUE(vplx::host::setProperty(p.get(), name, minus.get()).ok);
        CallResult read = vplx::host::getProperty(ip.get(), name);
        ASSERT_TRUE(read.ok) << read.error;
        // -1 was written and 1 is read back, so what is kept is the truth value and not the
        // number.
        EXPECT_EQ(read.output().number(), 1.0);
        ASSERT_TRUE(vplx::host::setProperty(p.get(), name, zero.get()).ok);
        EXPECT_EQ(vplx::host::getProperty(p.get(), name).output().number(), 0.0);
        // No set access on the immutable class: the value stays.
        EXPECT_FALSE(vplx::host::setProperty(ip.get(), name, seven.get()).ok);
        EXPECT_EQ(vplx::host::getProperty(p.get(), name).output().number(), 0.0);
    }
    // Each flag is its own value.
    ASSERT_TRUE(call(p, "setIsComposite", {seven.get()}));
    EXPECT_TRUE(property.isComposite().value());
    EXPECT_FALSE(property.isReadOnly().value());
    EXPECT_FALSE(property.isID().value());
}

// Alternates between the methods, the host property and the library member, so a value written by
// one route must be visible through the others.
TEST_F(PropertyTest, TheDefaultIsOneValueForTableAndMemberAccessors) {
    Q7R::Property property = Q7R::narrowCast<Q7R::Property>(make("Property"));
    Value p = host(property), ip = host(property, true);
    EXPECT_FALSE(truthOf(call(ip, "hasDefault")));
    ASSERT_TRUE(call(p, "setDefault", {text("42").get()}));
    EXPECT_TRUE(truthOf(call(p, "hasDefault")));
    EXPECT_EQ(textOf(call(ip, "getDefault")), "42");
    CallResult read = vplx::host::getProperty(ip.get(), "default");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.output().text(), "42");
    ASSERT_TRUE(vplx::host::setProperty(p.get(), "default", text("seven").get()).ok);
    EXPECT_EQ(std::string(property.getDefault()), "seven");
    EXPECT_EQ(textOf(call(p, "getDefault")), "seven");
    // Removing is more than setting an empty text: "hasDefault" turns false again, while
    // "getDefault" still answers, with an empty string.
    ASSERT_TRUE(call(p, "removeDefault"));
    EXPECT_FALSE(truthOf(call(ip, "hasDefault")));
    EXPECT_EQ(textOf(call(p, "getDefault")), "");
    // The default was removed just before, so a refused write must also not bring it back into
    // being.
    EXPECT_FALSE(vplx::host::setProperty(ip.get(), "default", text("x").get()).ok);
    EXPECT_FALSE(truthOf(call(p, "hasDefault")));
}

// Builds an owned attribute, an association with two ends and a property with no links, then asks
// for the context of each. An owned property gives its owner, and an end gives the type of the
// opposite end.
TEST_F(PropertyTest, SubsettingContextIsTheOwnerOrTheOtherEndsTypes) {
    Q7R::Object order = make("Class", {{"Name", "Order"}}), customer = make("Class", {{"Name", "Customer"}});
    Q7R::Property owned = Q7R::narrowCast<Q7R::Property>(make("Property", {{"Name", "total"}}));
    Q7R::narrowCast<Q7R::Class>(order).getOwnedAttributes().push_back(owned);
    // The line above adds the property to the class, and this one sets the link from the property
    // back to the class.
    Q7R::narrowCast<Q7R::ClassObject>(Q7R::Object(owned)).setOrAdd("Class", order);
    Q7R::Property buyer = Q7R::narrowCast<Q7R::Property>(make("Property", {{"Name", "buyer"}}));
    Q7R::Property orders = Q7R::narrowCast<Q7R::Property>(make("Property", {{"Name", "orders"}}));
    Q7R::ClassObject(Q7R::narrowCast<Q7R::ClassObject>(Q7R::Object(buyer))).setOrAdd("Type", customer);
    Q7R::ClassObject(Q7R::narrowCast<Q7R::ClassObject>(Q7R::Object(orders))).setOrAdd("Type", order);
    Q7R::Object association = make("Association");
    for (const Q7R::Property& end : {buyer, orders}) {
        // Each end is entered in the association and also given its link back, so the opposite end
        // can be reached from either one.
        Q7R::narrowCast<Q7R::ClassObject>(association).setOrAdd("MemberEnd", Q7R::Object(end));
        Q7R::narrowCast<Q7R::ClassObject>(Q7R::Object(end)).setOrAdd("Association", association);
    }
    Q7R::Property loose = Q7R::narrowCast<Q7R::Property>(make("Property"));

    // "buyer" has type Customer, but its opposite end "orders" has type Order, so Order is
    // expected. "orders" gives Customer for the same reason, and "loose" has neither owner nor
    // association and gives an empty sequence.
    const std::vector<std::pair<Q7R::Property, std::vector<Q7R::ReferenceCountingIntf*>>> cases = {
        {owned, {order.getImpl()}},
        {buyer, {order.getImpl()}},
        {orders, {customer.getImpl()}},
        {loose, {}},
    };
    for (const auto& [property, expected] : cases) {
        // The read-only and the changeable host object must give the same answer, which makes
        // eight checks from the four cases.
        for (bool immutable : {false, true}) {
            Value context = result(call(host(property, immutable), "subsettingContext"));
            EXPECT_EQ(context.className(), "Q7R.ImmutableSequenceOfImmutableClassifier");
            EXPECT_EQ(elementsOf(context), expected);
        }
    }
}

// Uses one attribute owned by a class and two ends owned by an association, of which one is marked
// navigable.
TEST_F(PropertyTest, NavigableAndAttributeFollowOwnersAndEnds) {
    Q7R::Object order = make("Class", {{"Name", "Order"}});
    Q7R::Property owned = Q7R::narrowCast<Q7R::Property>(make("Property", {{"Name", "total"}}));
    Q7R::narrowCast<Q7R::Class>(order).getOwnedAttributes().push_back(owned);
    Q7R::Property navigableEnd = Q7R::narrowCast<Q7R::Property>(make("Property"));
    Q7R::Property plainEnd = Q7R::narrowCast<Q7R::Property>(make("Property"));
    Q7R::Object association = make("Association");
    Q7R::ClassObject assoc = Q7R::narrowCast<Q7R::ClassObject>(association);
    for (const Q7R::Property& end : {navigableEnd, plainEnd}) {
        assoc.setOrAdd("OwnedEnd", Q7R::Object(end));
        Q7R::narrowCast<Q7R::ClassObject>(Q7R::Object(end)).setOrAdd("Association", association);
    }
    // This entry is the only difference between the two ends, so it alone accounts for their
    // different answers below.
    assoc.setOrAdd("NavigableOwnedEnd", Q7R::Object(navigableEnd));

    const std::vector<std::pair<Q7R::Property, bool>> navigable = {{owned, true}, {navigableEnd, true}, {plainEnd, false}};
    for (const auto& [property, answer] : navigable)
        for (bool immutable : {false, true})
            EXPECT_EQ(truthOf(call(host(property, immutable), "isNavigable")), answer);

    // The query judges its argument and not the object it is called on. The asker stays an
    // association end throughout, and the answer changes from true to false with the property
    // passed in.
    Value asker = host(plainEnd);
    Value ownedHost = host(owned, true), endHost = host(navigableEnd, true), empty = Value::empty();
    EXPECT_TRUE(truthOf(call(asker, "isAttribute", {ownedHost.get()})));
    EXPECT_FALSE(truthOf(call(asker, "isAttribute", {endHost.get()})));
    // An empty argument reaches the library as null, which answers.
    for (bool immutable : {false, true}) {
        Value self = host(owned, immutable);
        CallResult attribute = call(self, "isAttribute", {empty.get()});
        // Success is checked before the value, so that a refused call is not mistaken for the
        // answer "no".
        ASSERT_TRUE(attribute.ok) << attribute.error;
        EXPECT_EQ(attribute.output().number(), 0.0);
        CallResult consistent = call(self, "isConsistentWith", {empty.get()});
        ASSERT_TRUE(consistent.ok) << consistent.error;
        EXPECT_EQ(consistent.output().number(), 0.0);
    }
    // The changeable host object of a property is taken where a read-only
    // one is declared.
    Value changeableOwned = host(owned);
    EXPECT_TRUE(truthOf(call(asker, "isAttribute", {changeableOwned.get()})));
}

// The factory method takes the flag as a number too: 0 gives a property that is no identifier, and
// 5 gives one that is.
TEST_F(PropertyTest, CreatePropertyGivesTheIdentifierFlag) {
    Made made = newFactory();
    Value zero = int32(0), five = int32(5);
    Value plain = result(call(made.factory, "createProperty", {zero.get()}));
    Value id = result(call(made.factory, "createProperty", {five.get()}));
    EXPECT_EQ(plain.className(), kMutable);
    EXPECT_FALSE(truthOf(call(plain, "isID")));
    EXPECT_TRUE(truthOf(call(id, "isID")));
    CallResult read = vplx::host::getProperty(id.get(), "isID");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.output().number(), 1.0);
}

TEST_F(PropertyTest, TheDefaultsTextGoesThroughTheOneTextConversion) {
    // Starts with a text in place, so a failed write that cleared or replaced the default would
    // show at the end.
    Q7R::Property property = Q7R::narrowCast<Q7R::Property>(make("Property", {{"Default", "kept"}}));
    Value p = host(property), number = int32(3);
    Q7R::bx::PropertyWrapper info("Property");
    // The number is argument 2 because the object itself counts as argument 1. The message must
    // name the position, the method and the expected type.
    EXPECT_EQ(recordedMethodError(info, kMutable, "setDefault", {p.get(), number.get()}),
              "Argument 2 of setDefault must be char vector");
    EXPECT_FALSE(vplx::host::setProperty(p.get(), "default", number.get()).ok);
    // Both refused writes, by method and by property, must leave the earlier text untouched.
    EXPECT_EQ(std::string(property.getDefault()), "kept");
}

// ---- PackageableElement ----

TEST_F(PropertyTest, PackageableElementRegistersOnlyTheStandardRows) {
    EXPECT_EQ(memberRows("Q7R.PackageableElement"),
              (std::vector<std::string>{"method Q7R.PackageableElement", "method MetaClass", "method MetaProperty",
                                        "method getMetaType", "method cast"}));
    EXPECT_EQ(memberRows("Q7R.ImmutablePackageableElement"),
              (std::vector<std::string>{"method Q7R.ImmutablePackageableElement", "method MetaClass",
                                        "method MetaProperty", "method getMetaType", "method cast", "method cast"}));
    const vplx::host::ClassDesc desc = describe("Q7R.PackageableElement");
    ASSERT_EQ(desc.superclasses.size(), 1u);
    EXPECT_EQ(desc.superclasses[0].name, "Q7R.NamedElement");
    EXPECT_EQ(describe("Q7R.ImmutablePackageableElement").superclasses.at(0).name, "Q7R.ImmutableNamedElement");
    EXPECT_EQ(methodsNamed(desc, "MetaClass").at(0).attributes, 520u);
    EXPECT_TRUE(desc.properties.empty());
    const std::vector<std::string> names = metaPropertyNames("PackageableElement");
    // The class registers no host property, yet its meta-property list is not empty. The two lists
    // are separate and need not match.
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), "QualifiedName");
    EXPECT_EQ(names.back(), "Uri");
    // Both classes answer the immutable class's metaclass.
    Value a = result(callClass("Q7R.PackageableElement", "MetaClass"));
    Value b = result(callClass("Q7R.ImmutablePackageableElement", "MetaClass"));
    EXPECT_EQ(boundTo(a).first, boundTo(b).first);
    // Ties the shared result to the library's own metaclass, since two host calls could agree with
    // each other and still both be wrong.
    EXPECT_EQ(boundTo(a).first, Q7R::ImmutablePackageableElement::MetaClass().getImpl());
}

} // namespace
} // namespace metaclass_test
