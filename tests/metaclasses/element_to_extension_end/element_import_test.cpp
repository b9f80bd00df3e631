// tests/metaclasses/element_to_extension_end/element_import_test.cpp - the
// ElementImport binding through the host: its registration order, the name
// it imports under (alias, else the imported element's name), the
// visibility as a "Q7R.VisibilityKind" object, the alias text (absent, set,
// removed; refused when it is no text), the references writable on the
// mutable class only, and the meta-property list.
#include "metaclass_session.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using ElementImportTest = MetaclassModelTest;

TEST_F(ElementImportTest, BothClassesRegisterTheirMembersInOrder) {
    // Visibility and the two references have set and get only, while the alias also has has and
    // remove, since an import may go without one. The immutable list is the same without the set
    // and remove rows, plus a second cast.
    EXPECT_EQ(memberRows("Q7R.ElementImport"),
              (Rows{m("Q7R.ElementImport"), m("MetaClass"), m("MetaProperty"), m("getName"), m("getMetaType"),
                    m("setVisibility"), m("getVisibility"), p("visibility"), m("hasAlias"), m("removeAlias"),
                    m("setAlias"), m("getAlias"), p("alias"), m("setImportedElement"), m("getImportedElement"),
                    p("importedElement"), m("setImportingNamespace"), m("getImportingNamespace"),
                    p("importingNamespace"), m("cast")}));
    EXPECT_EQ(memberRows("Q7R.ImmutableElementImport"),
              (Rows{m("Q7R.ImmutableElementImport"), m("MetaClass"), m("MetaProperty"), m("getName"),
                    m("getMetaType"), m("getVisibility"), p("visibility"), m("hasAlias"), m("getAlias"), p("alias"),
                    m("getImportedElement"), p("importedElement"), m("getImportingNamespace"),
                    p("importingNamespace"), m("cast"), m("cast")}));
    // The sources and targets are not in the rows above; they reach an import through these
    // superclasses, one chain for each side.
    const vplx::host::ClassDesc mut = describe("Q7R.ElementImport");
    ASSERT_EQ(mut.superclasses.size(), 1u);
    EXPECT_EQ(mut.superclasses[0].name, "Q7R.DirectedRelationship");
    EXPECT_EQ(describe("Q7R.ImmutableElementImport").superclasses.at(0).name, "Q7R.ImmutableDirectedRelationship");
    const vplx::host::MethodDesc getName = methodsNamed(mut, "getName").at(0);
    EXPECT_EQ(getName.attributes, 0u);
    EXPECT_EQ(getName.outputs.at(0), "char vector");
}

TEST_F(ElementImportTest, TheNameIsTheAliasWhenSetElseTheImportedElementsName) {
    Q7R::Object import = make("ElementImport");
    // The class needs a name of its own, because that is what getName falls back on while the
    // import has no alias.
    Q7R::Object customer = make("Class", {{"Name", "Customer"}});
    Value importHost = host(import);
    Value view = host(import, true);
    // Nothing imported yet: no name.
    EXPECT_EQ(textOf(call(importHost, "getName")), "");
    Value customerHost = host(customer);
    ASSERT_TRUE(call(importHost, "setImportedElement", {customerHost.get()}).ok) << vplx::host::lastError();
    // Nothing was written to the import except the reference, so "Customer" is taken from the
    // imported element.
    EXPECT_EQ(textOf(call(importHost, "getName")), "Customer");
    EXPECT_FALSE(truthOf(call(importHost, "hasAlias")));

    Value client = text("Client");
    CallResult set = call(importHost, "setAlias", {client.get()});
    ASSERT_TRUE(set.ok) << set.error;
    // A plain call to the setter reports no outputs.
    EXPECT_EQ(set.outputCount, 0u);
    EXPECT_TRUE(truthOf(call(view, "hasAlias")));
    EXPECT_EQ(textOf(call(view, "getAlias")), "Client");
    // The alias wins although the imported element is still set and still named "Customer". The
    // view is asked here while the write went through the mutable value.
    EXPECT_EQ(textOf(call(view, "getName")), "Client");
    EXPECT_EQ(result(vplx::host::getProperty(view.get(), "alias")).text(), "Client");

    // The property writes the same alias; removing it brings the element's
    // own name back.
    Value patron = text("Patron");
    ASSERT_TRUE(vplx::host::setProperty(importHost.get(), "alias", patron.get()).ok);
    EXPECT_EQ(textOf(call(importHost, "getName")), "Patron");
    ASSERT_TRUE(call(importHost, "removeAlias").ok);
    EXPECT_FALSE(truthOf(call(importHost, "hasAlias")));
    // The imported element was not set again after the alias went, so the name is worked out at
    // each read: "Customer", then "Client", "Patron", and "Customer" once more.
    EXPECT_EQ(textOf(call(importHost, "getName")), "Customer");
}

TEST_F(ElementImportTest, AnAliasThatIsNoTextIsRefusedAndChangesNothing) {
    // An alias present from the start shows whether a refused call overwrote or cleared it.
    Q7R::Object import = make("ElementImport", {{"Alias", "Kept"}});
    Value importHost = host(import);
    Value empty = Value::empty();
    Value number = Value::real(7.5);
    // Each value is tried by method and by property, four refusals in all. To take the alias away
    // a caller uses removeAlias; an empty array does not do it.
    for (const Value* bad : {&empty, &number}) {
        EXPECT_FALSE(call(importHost, "setAlias", {bad->get()}).ok);
        EXPECT_FALSE(vplx::host::setProperty(importHost.get(), "alias", bad->get()).ok);
    }
    EXPECT_EQ(Q7R::narrowCast<Q7R::ImmutableElementImport>(import).getAlias(), Q7R::String("Kept"));
}

TEST_F(ElementImportTest, VisibilityCrossesAsAKindObjectAndAnEmptyArrayIsKindZero) {
    Q7R::Object import = make("ElementImport");
    Value importHost = host(import);
    // The kind is a value of the library's enumeration, wrapped as an object and given its host
    // class by name.
    Value privateKind = hostAs(static_cast<Q7R::Object>(Q7R::VisibilityKind(1)), false, "Q7R.VisibilityKind");
    ASSERT_TRUE(call(importHost, "setVisibility", {privateKind.get()}).ok) << vplx::host::lastError();
    Value visibility = result(call(host(import, true), "getVisibility"));
    // The kind has the same class name when read through the immutable view; it has no separate
    // immutable form as elements do.
    EXPECT_EQ(visibility.className(), "Q7R.VisibilityKind");
    // Comparing the host objects shows that the one read back equals the one put in, not merely
    // that the class matches.
    EXPECT_EQ(visibility.object(0), privateKind.object(0));
    EXPECT_EQ(result(vplx::host::getProperty(importHost.get(), "visibility")).className(), "Q7R.VisibilityKind");

    Value empty = Value::empty();
    ASSERT_TRUE(call(importHost, "setVisibility", {empty.get()}).ok);
    // Visibility was 1 before this call, so 0 can only come from the empty array having been
    // written.
    EXPECT_EQ(Q7R::narrowCast<Q7R::ElementImport>(import).getVisibility().value(), 0);
    // Going back to 1 matters for the last check: a refused object must leave 1 in place, and a
    // setter that treated it like an empty array would leave 0.
    ASSERT_TRUE(vplx::host::setProperty(importHost.get(), "visibility", privateKind.get()).ok);
    EXPECT_EQ(Q7R::narrowCast<Q7R::ElementImport>(import).getVisibility().value(), 1);
    // A foreign object is no kind.
    EXPECT_FALSE(call(importHost, "setVisibility", {importHost.get()}).ok);
    EXPECT_EQ(Q7R::narrowCast<Q7R::ElementImport>(import).getVisibility().value(), 1);
}

TEST_F(ElementImportTest, ReferencesAreWritableOnTheMutableClassOnly) {
    Q7R::Object import = make("ElementImport");
    // Two separate classes are used so that mixing up the imported element and the importing
    // namespace would show in the pointers compared below.
    Q7R::Object imported = make("Class");
    Q7R::Object importing = make("Class");
    Value importHost = host(import);
    Value view = host(import, true);
    Value importedHost = host(imported);
    Value importingHost = host(importing);

    // One reference is written as a property and the other by method, which covers both routes in
    // a single setup.
    ASSERT_TRUE(vplx::host::setProperty(importHost.get(), "importedElement", importedHost.get()).ok)
        << vplx::host::lastError();
    ASSERT_TRUE(call(importHost, "setImportingNamespace", {importingHost.get()}).ok) << vplx::host::lastError();
    EXPECT_EQ(boundTo(result(call(view, "getImportedElement"))).first, imported.getImpl());
    // The element was handed over as a mutable host object but is read through the view, so it
    // comes back under the immutable class.
    EXPECT_EQ(result(call(view, "getImportedElement")).className(), "Q7R.ImmutableClass");
    EXPECT_EQ(boundTo(result(vplx::host::getProperty(importHost.get(), "importingNamespace"))).first,
              importing.getImpl());
    for (const char* property : {"importedElement", "importingNamespace"})
        EXPECT_EQ(vplx::host::setProperty(view.get(), property, importedHost.get()).error,
                  "You cannot set a read-only property")
            << property;
    EXPECT_EQ(boundTo(result(call(importHost, "getImportedElement"))).first, imported.getImpl());

    // The directed relationship's ends follow the references: from the
    // importing namespace to the imported element.
    EXPECT_EQ(elementsOf(result(call(importHost, "getSources"))),
              (std::vector<Q7R::ReferenceCountingIntf*>{importing.getImpl()}));
    EXPECT_EQ(elementsOf(result(call(importHost, "getTargets"))),
              (std::vector<Q7R::ReferenceCountingIntf*>{imported.getImpl()}));
}

TEST_F(ElementImportTest, SeventeenMetaPropertiesFromVisibilityToUri) {
    const std::vector<std::string> names = metaPropertyNames("ElementImport");
    // The import's own four properties, Visibility first, fill places 0 to 3, and the 13 of
    // DirectedRelationship follow from Source at 4 to Uri at 16: 4 + 13 = 17.
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names[0], "Visibility");
    EXPECT_EQ(names[4], "Source");
    EXPECT_EQ(names[6], "RelatedElement");
    EXPECT_EQ(names[16], "Uri");
}

} // namespace
} // namespace metaclass_test
