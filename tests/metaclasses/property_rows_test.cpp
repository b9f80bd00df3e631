// tests/metaclasses/property_rows_test.cpp - the property rows of the frame
// against the library's metaclass table: every own property of every bound
// metaclass is bound exactly once on each of its classes (or listed as
// deliberately unbound), and what the frame derives from a table row (host
// name, accessor stem, attribute word, value types, accessors) is right.
#include "metaclass_session.h"

#include <q7r_bx/metaclasses/frame.h>

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using Q7R::MetaclassId;
namespace frame = Q7R::bx::frame;

// Matches on metaclass and name together, so an entry excuses the property on that one metaclass
// and leaves a property of the same name elsewhere still required.
bool listedUnbound(MetaclassId id, const std::string& name) {
    for (const frame::UnboundProperty& u : frame::deliberatelyUnbound())
        if (u.metaclass == id && name == u.name) return true;
    return false;
}

// The check runs in two directions. First each metaclass whose host class exists must be in the
// bound list, then each own property of each bound metaclass must have the expected count, on the
// immutable side and the mutable side separately.
TEST(PropertyRows, EveryOwnPropertyOfABoundMetaclassIsBoundOnceOnEachSide) {
    ensureSession();
    const std::vector<MetaclassId> bound = frame::boundMetaclasses();
    // With an empty list the second loop would have no bodies to run and would pass without
    // checking anything.
    ASSERT_FALSE(bound.empty());
    // Every metaclass with a host class of its own is among them.
    const std::vector<std::string> classes = vplx::host::classNames("Q7R");
    for (std::size_t m = 0; m < Q7R::kNumMetaclasses; ++m) {
        const auto id = static_cast<MetaclassId>(m);
        const std::string hostName = Q7R::metaclassInfo(id).hostName;
        // A metaclass whose host name is not registered is passed over here, so it may be missing
        // from the bound list without failing.
        if (std::find(classes.begin(), classes.end(), hostName) == classes.end()) continue;
        EXPECT_NE(std::find(bound.begin(), bound.end(), id), bound.end()) << hostName << " was never filled";
    }
    for (MetaclassId id : bound) {
        const Q7R::MetaclassInfo& info = Q7R::metaclassInfo(id);
        for (bool mutableSide : {false, true}) {
            const std::vector<int> counts = frame::boundProperties(id, mutableSide);
            // Counts are looked up by the property's own index, so the vector is one longer than
            // the list of own properties: three own properties give four counts. This is an ASSERT
            // because the lookups below rely on that size.
            ASSERT_EQ(counts.size(), info.own.size() + 1) << info.name << " bound an index it does not own";
            for (const Q7R::PropertyInfo* own : info.own) {
                // A listed property must have a count of 0, so binding it while leaving it on the
                // list fails as well. For the others 0 means a forgotten row and 2 a duplicated
                // one.
                const int expected = listedUnbound(id, own->name) ? 0 : 1;
                EXPECT_EQ(counts[own->index], expected)
                    << (mutableSide ? "" : "Immutable") << info.name << "." << own->name;
            }
        }
    }
}

// The test above walks own properties, so a listed name that its metaclass does not own would go
// unnoticed there. This one walks the list instead.
TEST(PropertyRows, EveryDeliberatelyUnboundPropertyIsAnOwnPropertyOfTheTable) {
    for (const frame::UnboundProperty& u : frame::deliberatelyUnbound()) {
        bool found = false;
        for (const Q7R::PropertyInfo* own : Q7R::metaclassInfo(u.metaclass).own) found = found || u.name == std::string(own->name);
        EXPECT_TRUE(found) << u.name;
        EXPECT_NE(std::string(u.reason), "") << u.name;
    }
}

TEST(PropertyRows, TheFrameDerivesNamesWordsAndTypesFromTheTable) {
    // One row as a binding would write it, followed by what deriveRow must make of it.
    struct Case {
        frame::PropertyRow row;
        const char* property;
        const char* stem;
        unsigned words;
        bool multiValued, withHas, readOnly;
        const char* immutableType;  // null for a value property
        const char* mutableType;
    };
    using Op = frame::Own<MetaclassId::Operation>;
    using Ns = frame::Own<MetaclassId::Namespace>;
    // For example, Q7R_Operation_OwnedParameter keeps its full name with a small first letter as
    // the host property, while its stem drops the prefix and turns plural. Body shows an irregular
    // plural, Bodies. A read-only list such as OwnedMember has an immutable sequence even on the
    // mutable side, though of mutable elements. withHostName changes the property name and leaves
    // the stem alone.
    const Case cases[] = {
        {Op::row("Class"), "class", "Class", 0, false, true, false, "Q7R.ImmutableClass", "Q7R.Class"},
        {Op::row("Q7R_Operation_Type"), "q7R_Operation_Type", "Type", frame::kLongName, false, true, false,
         "Q7R.ImmutableType", "Q7R.Type"},
        {Op::row("Q7R_Operation_OwnedParameter"), "q7R_Operation_OwnedParameter", "OwnedParameters", 0, true, false,
         false, "Q7R.ImmutableSequenceOfImmutableParameter", "Q7R.SequenceOfParameter"},
        {Op::row("Q7R_Operation_Lower"), "q7R_Operation_Lower", "Lower", frame::kLongName, false, true, false,
         nullptr, nullptr},
        {Op::row("IsQuery"), "isQuery", "IsQuery", 0, false, false, false, nullptr, nullptr},
        {Ns::row("OwnedMember"), "ownedMember", "OwnedMembers", 0, true, false, true,
         "Q7R.ImmutableSequenceOfImmutableNamedElement", "Q7R.ImmutableSequenceOfNamedElement"},
        {Ns::row("ImportedMember").withWords(2048u), "importedMember", "ImportedMembers", 2048u, true, false, true,
         "Q7R.ImmutableSequenceOfImmutablePackageableElement", "Q7R.ImmutableSequenceOfPackageableElement"},
        {frame::Own<MetaclassId::NamedElement>::row("Namespace"), "namespace", "Namespace", 0, false, true, true,
         "Q7R.ImmutableNamespace", "Q7R.Namespace"},
        {frame::Own<MetaclassId::OpaqueExpression>::row("Body"), "body", "Bodies", 0, true, false, false, nullptr,
         nullptr},
        {frame::Own<MetaclassId::Class>::row("SuperClass"), "superClass", "SuperClasses", 0, true, false, false,
         "Q7R.ImmutableSequenceOfImmutableClass", "Q7R.SequenceOfClass"},
        {frame::Own<MetaclassId::Model>::row("Unparented").withAccessor("Unparented"), "unparented", "Unparented", 0,
         true, false, true, "Q7R.ImmutableSequenceOfImmutableClassObject", "Q7R.ImmutableSequenceOfClassObject"},
        {frame::Own<MetaclassId::PackageImport>::row("ImportedPackage"), "importedPackage", "ImportedPackage", 0,
         false, false, false, "Q7R.ImmutablePackage", "Q7R.Package"},
        {frame::Own<MetaclassId::PackageImport>::row("ImportedPackage").withHostName("imported"), "imported",
         "ImportedPackage", 0, false, false, false, "Q7R.ImmutablePackage", "Q7R.Package"},
    };
    for (const Case& c : cases) {
        const frame::DerivedRow d = frame::deriveRow(c.row);
        SCOPED_TRACE(c.property);
        EXPECT_STREQ(d.property, c.property);
        EXPECT_EQ(d.stem, c.stem);
        EXPECT_EQ(d.words, c.words);
        EXPECT_EQ(d.multiValued, c.multiValued);
        EXPECT_EQ(d.withHas, c.withHas);
        EXPECT_EQ(d.readOnly, c.readOnly);
        // A value property has no host class to compare, so it is enough that the table does not
        // call it a reference.
        if (c.immutableType == nullptr) {
            EXPECT_FALSE(d.info->isReference());
            continue;
        }
        EXPECT_STREQ(d.immutableType, c.immutableType);
        EXPECT_STREQ(d.mutableType, c.mutableType);
    }
}

TEST(PropertyRows, ARowNamingAPropertyTheMetaclassDoesNotOwnIsRefused) {
    // Inherited, from another metaclass, and unknown names alike.
    for (const char* name : {"Name", "ImportedPackage", "NoSuchProperty"}) {
        // Stays empty if row() accepts the name, so a missing exception fails the comparison below
        // just as a wrong message does.
        std::string error;
        try {
            (void)frame::Own<MetaclassId::Operation>::row(name);
        } catch (const Q7R::Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, std::string(name) + " is not an own property of Operation in the library's metaclass table");
    }
}

} // namespace
} // namespace metaclass_test
