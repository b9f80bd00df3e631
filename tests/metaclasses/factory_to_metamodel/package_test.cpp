// tests/metaclasses/factory_to_metamodel/package_test.cpp - the Package
// binding through the host: its registration orders and words, the URI as a
// value property with its 1..1 refusals, the reference properties, the
// visibility queries over real members and imports, "getClass", and the text
// inputs going through the one text conversion.
#include "support.h"

#include "../../../metaclasses/factory_to_metamodel/bindings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using PackageTest = MetaclassModelTest;

const char* const kImmutable = "Q7R.ImmutablePackage";
const char* const kMutable = "Q7R.Package";

/// Registration entries as the tables count them: superclasses, then every
/// method and property.
std::size_t rowCount(const std::string& cls) {
    // With the two superclasses the test below asserts, the 34 rows expected of the immutable
    // class leave 32 members and the 39 of the mutable class leave 37.
    const vplx::host::ClassDesc desc = describe(cls);
    return desc.superclasses.size() + desc.members.size();
}

// Gives the position of the first match, so an overloaded row such as "method clone" counts at its
// first registration. A missing row gives rows.size(). In the checks of the form "a + 1 equals b",
// a missing a therefore yields size + 1, which no lookup can return, and the check fails.
std::size_t indexOf(const std::vector<std::string>& rows, const std::string& row) {
    return static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
}

// The result refers into cls, so the description has to outlive its use. A temporary from
// describe() will do as long as the property is used within the same full expression, as the
// accessor checks further down do.
const vplx::host::PropertyDesc& propertyOf(const vplx::host::ClassDesc& cls, const std::string& name) {
    for (const auto& p : cls.properties)
        if (p.name == name) return p;
    // Being static, the fallback can be returned by reference. ADD_FAILURE marks the test failed
    // without leaving it, so the caller goes on with a default property instead of a dangling one.
    static const vplx::host::PropertyDesc none;
    ADD_FAILURE() << "no property " << name << " in " << cls.name;
    return none;
}

bool hasAccessor(const vplx::host::PropertyDesc& p, const std::string& accessor) {
    return std::find(p.accessors.begin(), p.accessors.end(), accessor) != p.accessors.end();
}

TEST_F(PackageTest, RegistrationFollowsTheTablesOrders) {
    EXPECT_EQ(rowCount(kImmutable), 34u);
    EXPECT_EQ(rowCount(kMutable), 39u);
    // The first element spells out its pair type because the loop's element type is deduced from
    // it; the second, a bare braced list, is then converted to that type.
    for (const auto& [cls, supers] :
         {std::pair<const char*, std::vector<std::string>>{
              kImmutable, {"Q7R.ImmutablePackageableElement", "Q7R.ImmutableNamespace"}},
          {kMutable, {"Q7R.PackageableElement", "Q7R.Namespace"}}}) {
        const vplx::host::ClassDesc desc = describe(cls);
        ASSERT_EQ(desc.superclasses.size(), 2u) << cls;
        EXPECT_EQ(desc.superclasses[0].name, supers[0]) << cls;
        EXPECT_EQ(desc.superclasses[1].name, supers[1]) << cls;
        // Superclasses are not among these rows: the list starts with the constructor, registered
        // under the full class name.
        const std::vector<std::string> rows = memberRows(cls);
        EXPECT_EQ(rows.at(0), std::string("method ") + cls) << cls;
        EXPECT_EQ(rows.at(1), "method isvalid") << cls;
        const auto makesVisible = methodsNamed(desc, "makesVisible");
        ASSERT_EQ(makesVisible.size(), 1u) << cls;
        // Two inputs because the package itself is the first; "el" is the one a caller adds. Both
        // classes declare it with the immutable type.
        ASSERT_EQ(makesVisible[0].inputs.size(), 2u) << cls;
        EXPECT_EQ(makesVisible[0].inputs[1].name, "el") << cls;
        EXPECT_EQ(makesVisible[0].inputs[1].type, "Q7R.ImmutableNamedElement") << cls;
        const auto hasUri = methodsNamed(desc, "hasUri");
        ASSERT_EQ(hasUri.size(), 1u) << cls;
        EXPECT_EQ(hasUri[0].attributes, 522u) << cls;
        // With no declared inputs, not even the object, hasUri can be invoked on the class alone,
        // which the refusal test below relies on.
        EXPECT_TRUE(hasUri[0].inputs.empty()) << cls;
        // The URI property carries the plain property word.
        EXPECT_EQ(propertyOf(desc, "q7R_Package_Uri").attributes, 0u) << cls;
        // The property goes by its long name, and no method may turn up under the short one.
        EXPECT_TRUE(methodsNamed(desc, "Uri").empty()) << cls;
    }
    const std::vector<std::string> immutable = memberRows(kImmutable);
    // Adding one to the left index demands direct neighbours, not just the right order. Together
    // these three lines fix the run getUri, property, hasUri, clone.
    EXPECT_EQ(indexOf(immutable, "method hasUri") + 1, indexOf(immutable, "method clone"));
    EXPECT_EQ(indexOf(immutable, "property q7R_Package_Uri") + 1, indexOf(immutable, "method hasUri"));
    EXPECT_EQ(indexOf(immutable, "method getUri") + 1, indexOf(immutable, "property q7R_Package_Uri"));
    EXPECT_EQ(methodsNamed(describe(kImmutable), "getByteSize").size(), 1u);
    // The immutable class has two overloads of cast, the mutable class one, which is checked
    // below.
    EXPECT_EQ(methodsNamed(describe(kImmutable), "cast").size(), 2u);
    // Methods that would change the package must be missing from the immutable class altogether,
    // rather than be registered and refuse.
    EXPECT_TRUE(methodsNamed(describe(kImmutable), "removeUri").empty());
    EXPECT_TRUE(methodsNamed(describe(kImmutable), "setUri").empty());
    EXPECT_TRUE(methodsNamed(describe(kImmutable), "removeNestingPackage").empty());

    const vplx::host::ClassDesc mutableDesc = describe(kMutable);
    const std::vector<std::string> rows = memberRows(kMutable);
    EXPECT_EQ(indexOf(rows, "method asDeviant") + 1, indexOf(rows, "method getClass"));
    // Plain auto copies the description, so nothing refers into the list that methodsNamed gave.
    // If the method were not registered, at(0) would throw and fail the test rather than read past
    // an empty vector.
    const auto getClass = methodsNamed(mutableDesc, "getClass").at(0);
    ASSERT_EQ(getClass.inputs.size(), 2u);
    EXPECT_EQ(getClass.inputs[1].name, "name");
    EXPECT_EQ(getClass.inputs[1].type, "char vector");
    EXPECT_EQ(getClass.outputs, std::vector<std::string>{"Q7R.Class"});
    // The mutable class orders the same members differently: setUri, getUri, property run
    // together, and hasUri stands directly before removeUri, where the immutable class has hasUri
    // right after the property.
    EXPECT_EQ(indexOf(rows, "method setUri") + 1, indexOf(rows, "method getUri"));
    EXPECT_EQ(indexOf(rows, "method getUri") + 1, indexOf(rows, "property q7R_Package_Uri"));
    EXPECT_EQ(indexOf(rows, "method hasUri") + 1, indexOf(rows, "method removeUri"));
    EXPECT_EQ(methodsNamed(mutableDesc, "removeUri").at(0).attributes, 522u);
    EXPECT_TRUE(methodsNamed(mutableDesc, "getByteSize").empty());
    EXPECT_EQ(methodsNamed(mutableDesc, "cast").size(), 1u);
    EXPECT_EQ(rows.back(), "method asImmutable");
    EXPECT_EQ(methodsNamed(mutableDesc, "asImmutable").at(0).attributes, 4096u);
    EXPECT_EQ(methodsNamed(mutableDesc, "MetaClass").at(0).attributes, 520u);
    // The same method has another attribute word on each side, 520 here and 8 on the immutable
    // class, so a table copied from one side to the other would be caught.
    EXPECT_EQ(methodsNamed(mutableDesc, "getTypeByteSize").at(0).attributes, 520u);
    EXPECT_EQ(methodsNamed(describe(kImmutable), "getTypeByteSize").at(0).attributes, 8u);
}

TEST_F(PackageTest, HasAndRemoveOfTheUriAreRefusedWithoutAnObject) {
    for (const char* cls : {kImmutable, kMutable}) {
        // No object is passed, so the refusal cannot depend on a package or on its URI.
        CallResult has = callClass(cls, "hasUri");
        EXPECT_FALSE(has.ok) << cls;
        EXPECT_EQ(has.error, "Cannot invoke has on a 1..1 property!") << cls;
    }
    CallResult remove = callClass(kMutable, "removeUri");
    EXPECT_FALSE(remove.ok);
    EXPECT_EQ(remove.error, "Cannot invoke remove on a 1..1 property!");
    // The package is unchanged, and asked through an object the refusal is
    // the same.
    Q7R::Object package = make("Package", {{"Uri", "urn:p"}});
    Value p = host(package);
    CallResult onObject = call(p, "removeUri");
    EXPECT_EQ(onObject.error, "Cannot invoke remove on a 1..1 property!");
    // The URI is read back after the refusal to show that the error came with no change to the
    // value.
    EXPECT_EQ(textOf(call(p, "getUri")), "urn:p");
    // The host's has and remove of the property reach the same refusals.
    CallResult hasProperty = vplx::host::hasProperty(p.get(), "q7R_Package_Uri");
    EXPECT_EQ(hasProperty.error, "Cannot invoke has on a 1..1 property!");
    CallResult removeProperty = vplx::host::removeProperty(p.get(), "q7R_Package_Uri");
    EXPECT_EQ(removeProperty.error, "Cannot invoke remove on a 1..1 property!");
    EXPECT_EQ(textOf(call(p, "getUri")), "urn:p");
}

TEST_F(PackageTest, TheUriReadsAndWritesAsMethodsAndAsAProperty) {
    Q7R::Package package = Q7R::narrowCast<Q7R::Package>(make("Package"));
    // Two host objects stand for one library package, the second with the immutable class. A write
    // through p must therefore show up through ip, with no copy in between.
    Value p = host(package), ip = host(package, true);
    Value first = text("urn:first"), second = text("urn:second");
    ASSERT_TRUE(call(p, "setUri", {first.get()}));
    EXPECT_EQ(textOf(call(ip, "getUri")), "urn:first");
    CallResult read = vplx::host::getProperty(p.get(), "q7R_Package_Uri");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.output().text(), "urn:first");
    CallResult write = vplx::host::setProperty(p.get(), "q7R_Package_Uri", second.get());
    ASSERT_TRUE(write.ok) << write.error;
    // Reading from the library object directly, past the host, proves that the property write
    // reached the package and not some value kept on the host side.
    EXPECT_EQ(std::string(package.getUri()), "urn:second");
    EXPECT_EQ(textOf(call(p, "getUri")), "urn:second");
    CallResult immutableRead = vplx::host::getProperty(ip.get(), "q7R_Package_Uri");
    ASSERT_TRUE(immutableRead.ok) << immutableRead.error;
    EXPECT_EQ(immutableRead.output().text(), "urn:second");

    EXPECT_TRUE(hasAccessor(propertyOf(describe(kMutable), "q7R_Package_Uri"), "set"));
    // The missing "set" accessor is what the class declares; the next line checks that an actual
    // write through the host fails as well.
    EXPECT_FALSE(hasAccessor(propertyOf(describe(kImmutable), "q7R_Package_Uri"), "set"));
    EXPECT_FALSE(vplx::host::setProperty(ip.get(), "q7R_Package_Uri", first.get()).ok);
    // The refused write carried "urn:first", so finding "urn:second" shows that it changed
    // nothing.
    EXPECT_EQ(std::string(package.getUri()), "urn:second");
}

TEST_F(PackageTest, CreatePackageWithAUriAnswersItAndTheMetaPropertiesNameItLong) {
    Made made = newFactory();
    Value uri = text("urn:x");
    Value package = result(call(made.factory, "createPackage", {uri.get()}));
    EXPECT_EQ(package.className(), "Q7R.Package");
    EXPECT_EQ(textOf(call(package, "getUri")), "urn:x");

    const std::vector<std::string> names = metaPropertyNames("Package");
    ASSERT_EQ(names.size(), 25u);
    // Positions count from zero here: 5 is the sixth name and 24 the last of the 25.
    EXPECT_EQ(names[5], "Q7R_Package_Uri");
    EXPECT_EQ(names[0], "PackagedElement");
    EXPECT_EQ(names[24], "OwnedRule");
    // Other metaclasses, Operation for one, do list a plain "Uri". Package must list its own URI
    // under the long name instead, not beside the short one.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Uri"), 0);
    Value meta = result(callClass("Q7R.PackageMetaProperty", "Q7R_Package_Uri"));
    EXPECT_EQ(meta.className(), "Q7R.ImmutableProperty");
    // A property host object like every meta-property result.
    EXPECT_FALSE(truthOf(call(meta, "isDerived")));
    EXPECT_TRUE(textOf(call(meta, "getDefault")).empty());
}

TEST_F(PackageTest, ReferencePropertiesRefuseOrReachTheTable) {
    Q7R::Object outer = make("Package"), inner = make("Package");
    Value in = host(inner), immutableIn = host(inner, true), out = host(outer);
    // Both sides give the multi-valued message. On the immutable class that refusal thus comes
    // ahead of the read-only one, which is seen just below for the single-valued nestingPackage.
    for (const Value* side : {&in, &immutableIn}) {
        CallResult multi = vplx::host::setProperty(side->get(), "packagedElement", out.get());
        EXPECT_FALSE(multi.ok);
        EXPECT_EQ(multi.error, "You cannot set a multi-valued property");
    }
    CallResult readOnly = vplx::host::setProperty(immutableIn.get(), "nestingPackage", out.get());
    EXPECT_FALSE(readOnly.ok);
    EXPECT_EQ(readOnly.error, "You cannot set a read-only property");
    // Asked through the mutable object, the package still has no nesting package, so the refused
    // write had no effect.
    EXPECT_FALSE(truthOf(call(in, "hasNestingPackage")));

    CallResult set = vplx::host::setProperty(in.get(), "nestingPackage", out.get());
    ASSERT_TRUE(set.ok) << set.error;
    CallResult back = vplx::host::getProperty(in.get(), "nestingPackage");
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.output().className(), "Q7R.Package");
    // Comparing implementation pointers shows that the property answers the very package that was
    // set, not an equal copy.
    EXPECT_EQ(boundTo(back.output()).first, outer.getImpl());
    // The immutable host object was made before the link was set and still sees it, since it reads
    // the shared library object.
    EXPECT_TRUE(truthOf(call(immutableIn, "hasNestingPackage")));
    ASSERT_TRUE(call(in, "removeNestingPackage"));
    EXPECT_FALSE(truthOf(call(in, "hasNestingPackage")));

    // The multi-valued getters answer sequences of the side's classes.
    EXPECT_EQ(result(call(in, "getPackagedElements")).className(), "Q7R.SequenceOfPackageableElement");
    EXPECT_EQ(result(call(immutableIn, "getOwnedTypes")).className(), "Q7R.ImmutableSequenceOfImmutableType");
}

TEST_F(PackageTest, VisibleMembersAreTheOwnedAndThePubliclyImportedOnes) {
    Q7R::Package package = Q7R::narrowCast<Q7R::Package>(make("Package"));
    Q7R::Package library = Q7R::narrowCast<Q7R::Package>(make("Package"));
    Q7R::Object owned = make("Class", {{"Name", "Owned"}});
    Q7R::Object imported = make("Class", {{"Name", "Imported"}});
    Q7R::Object hiddenImport = make("Class", {{"Name", "HiddenImport"}});
    Q7R::Object fromLibrary = make("DataType", {{"Name", "FromLibrary"}});
    Q7R::Object stranger = make("Class", {{"Name", "Stranger"}});
    package.getPackagedElements().push_back(Q7R::narrowCast<Q7R::PackageableElement>(owned));
    library.getPackagedElements().push_back(Q7R::narrowCast<Q7R::PackageableElement>(fromLibrary));
    // ClassObject offers setOrAdd, which takes the property by name; the cast goes through Object
    // to reach it.
    Q7R::ClassObject pkg = Q7R::narrowCast<Q7R::ClassObject>(Q7R::Object(package));
    Q7R::Object publicImport = make("ElementImport", {{"Visibility", "Public"}});
    Q7R::narrowCast<Q7R::ClassObject>(publicImport).setOrAdd("ImportedElement", imported);
    Q7R::Object privateImport = make("ElementImport", {{"Visibility", "Private"}});
    Q7R::narrowCast<Q7R::ClassObject>(privateImport).setOrAdd("ImportedElement", hiddenImport);
    Q7R::Object packageImport = make("PackageImport", {{"Visibility", "Public"}});
    Q7R::narrowCast<Q7R::ClassObject>(packageImport).setOrAdd("ImportedPackage", Q7R::Object(library));
    pkg.setOrAdd("ElementImport", publicImport);
    pkg.setOrAdd("ElementImport", privateImport);
    pkg.setOrAdd("PackageImport", packageImport);

    // The comparison covers order too: first the owned element, then the imported element, then
    // the members of the imported package. hiddenImport is left out because its import is private,
    // and stranger because nothing links it to the package.
    const std::vector<Q7R::ReferenceCountingIntf*> expected = {owned.getImpl(), imported.getImpl(),
                                                               fromLibrary.getImpl()};
    for (bool immutable : {false, true}) {
        Value p = host(package, immutable);
        Value visible = result(call(p, "visibleMembers"));
        // Even the mutable package answers an immutable sequence, so the class name is the same in
        // both rounds.
        EXPECT_EQ(visible.className(), "Q7R.ImmutableSequenceOfImmutablePackageableElement");
        EXPECT_EQ(elementsOf(visible), expected);
        for (const auto& [element, answer] : {std::pair<Q7R::Object, bool>{owned, true},
                                              {imported, true},
                                              {fromLibrary, true},
                                              {hiddenImport, false},
                                              {stranger, false}}) {
            // The element is handed over as an immutable host object, the side that makesVisible
            // declares for "el".
            Value e = host(element, true);
            EXPECT_EQ(truthOf(call(p, "makesVisible", {e.get()})), answer);
        }
        // An empty object as the element is answered with false, not with an error.
        Value empty = Value::empty();
        EXPECT_FALSE(truthOf(call(p, "makesVisible", {empty.get()})));
    }
}

TEST_F(PackageTest, GetClassFindsAnOwnedClassByNameAndAnswersNullOtherwise) {
    Q7R::Package package = Q7R::narrowCast<Q7R::Package>(make("Package"));
    // Order and Money go into the package below, the data type first, so finding Order means
    // passing over an element that is no class. Elsewhere is a real class that is never added.
    Q7R::Object order = make("Class", {{"Name", "Order"}});
    Q7R::Object type = make("DataType", {{"Name", "Money"}});
    Q7R::Object elsewhere = make("Class", {{"Name", "Elsewhere"}});
    package.getPackagedElements().push_back(Q7R::narrowCast<Q7R::PackageableElement>(type));
    package.getPackagedElements().push_back(Q7R::narrowCast<Q7R::PackageableElement>(order));
    Value p = host(package);

    // The temporary text lives until the end of the full expression, so the raw pointer passed to
    // the call stays valid while it runs.
    Value found = result(call(p, "getClass", {text("Order").get()}));
    EXPECT_EQ(found.className(), "Q7R.Class");
    EXPECT_EQ(boundTo(found).first, order.getImpl());
    // A data type of that name, a class the package does not own, no name at
    // all: the null reference announced (the host's empty object), no error.
    for (const char* name : {"Money", "Elsewhere", "Nobody"}) {
        CallResult none = call(p, "getClass", {text(name).get()});
        ASSERT_TRUE(none.ok) << name << ": " << none.error;
        EXPECT_EQ(none.outputCount, 1u) << name;
        EXPECT_TRUE(none.output().isEmpty()) << name;
    }
}

TEST_F(PackageTest, TextInputsGoThroughTheOneTextConversion) {
    Q7R::Package package = Q7R::narrowCast<Q7R::Package>(make("Package", {{"Uri", "urn:kept"}}));
    Value p = host(package);
    Value number = int32(5);
    Q7R::bx::PackageWrapper info("Package");
    // The message counts the object as argument 1, so the URI is argument 2 although it is the
    // first value a caller writes.
    EXPECT_EQ(recordedMethodError(info, kMutable, "setUri", {p.get(), number.get()}), "Argument 2 of setUri must be char vector");
    EXPECT_EQ(recordedMethodError(info, kMutable, "getClass", {p.get(), number.get()}),
              "Argument 2 of getClass must be char vector");
    CallResult property = vplx::host::setProperty(p.get(), "q7R_Package_Uri", number.get());
    EXPECT_FALSE(property.ok);
    // Neither the refused method call nor the refused property write may touch the URI given at
    // creation.
    EXPECT_EQ(std::string(package.getUri()), "urn:kept");
    // Through the host a text of any length, an empty one too, reaches the
    // library whole.
    ASSERT_TRUE(call(p, "setUri", {text("").get()}));
    EXPECT_EQ(std::string(package.getUri()), "");
    // That makes 5004 characters, and comparing the whole text below would expose a cut at any
    // length short of that.
    const std::string longUri = "urn:" + std::string(5000, 'u');
    ASSERT_TRUE(call(p, "setUri", {text(longUri).get()}));
    EXPECT_EQ(textOf(call(p, "getUri")), longUri);
}

} // namespace
} // namespace metaclass_test
