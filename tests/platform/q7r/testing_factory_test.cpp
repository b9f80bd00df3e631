// tests/platform/q7r/testing_factory_test.cpp - the test factory: objects of
// every metaclass with values, and their announcement as host objects.
#include "live_counts_fixture.h"

#include <q7r/testing.h>
#include <qv/qv.h>
#include <vplx/vplx.h>

namespace {

// Tests that create objects by metaclass name and hand them to the host. Only the teardown differs
// from LiveCountsTest: the default model is released first.
class TestingFactoryTest : public LiveCountsTest {
protected:
    void TearDown() override {
        // Must come before the base TearDown, so that whatever the default model still holds is
        // given up by the time the base runs.
        Q7R::testing::releaseDefaultModel();
        LiveCountsTest::TearDown();
    }
};

TEST_F(TestingFactoryTest, MakesEveryMetaclassWithItsDynamicClassName) {
    Q7R::Model model = Q7R::testing::makeModel();
    // Walks the ids from 0 to kNumMetaclasses - 1, so a metaclass added to the table is covered
    // here without a new test.
    for (std::size_t m = 0; m < Q7R::kNumMetaclasses; ++m) {
        const Q7R::MetaclassInfo& c = Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(m));
        Q7R::Object o = Q7R::testing::makeObject(model, c.name);
        ASSERT_FALSE(o.isNull()) << c.name;
        EXPECT_TRUE(o.isValid()) << c.name;
        EXPECT_EQ(c.hostName, o.getFullyQualifiedVplxTypeName());
        EXPECT_EQ(c.immutableHostName, Q7R::ImmutableObject(o).getFullyQualifiedVplxTypeName());
        // Only metaclasses that conform to NamedElement have a name to check. A find result of 0
        // means the generated name starts with the metaclass name; what follows it is left open.
        if (c.conformsTo(Q7R::MetaclassId::NamedElement)) {
            Q7R::NamedElement named = Q7R::narrowCast<Q7R::NamedElement>(o);
            EXPECT_EQ(0u, std::string(named.getName()).find(c.name)) << c.name;
        }
    }
    EXPECT_Q7R_ERROR(Q7R::testing::makeObject(model, "Bogus"), "Unknown metaclass Bogus");
}

TEST_F(TestingFactoryTest, SetsValuesFromText) {
    Q7R::Model model = Q7R::testing::makeModel();
    // The metaclass may be given with its prefix, as here, or bare, as in the calls below. Each
    // pair is a property name and the text to read its value from.
    Q7R::Object o = Q7R::testing::makeObject(
        model, "Q7R.Operation", {{"Name", "run"}, {"IsQuery", "true"}, {"Upper", "*"}, {"Lower", "2"}, {"Visibility", "Private"}});
    Q7R::Operation op = Q7R::narrowCast<Q7R::Operation>(o);
    EXPECT_EQ("run", std::string(op.getName()));
    EXPECT_EQ(std::vector<Q7R::String>{"true"}, op.getValuesAsText("IsQuery"));
    EXPECT_EQ(std::vector<Q7R::String>{"*"}, op.getValuesAsText("Upper"));
    EXPECT_EQ(std::vector<Q7R::String>{"2"}, op.getValuesAsText("Lower"));
    EXPECT_EQ(Q7R::VisibilityKind(Q7R::VisibilityKind::Private), op.getVisibility());
    EXPECT_Q7R_ERROR(Q7R::testing::makeObject(model, "Operation", {{"IsQuery", "maybe"}}),
                     "Cannot read 'maybe' as a Boolean for the property IsQuery of Operation");
    // The message gives the slot that Upper resolves to in Operation, the redefining
    // Q7R_Operation_Upper, and not the name passed in.
    EXPECT_Q7R_ERROR(Q7R::testing::makeObject(model, "Operation", {{"Upper", "abc"}}),
                     "Cannot read 'abc' as a UnlimitedNatural for the property Q7R_Operation_Upper of Operation");
    EXPECT_Q7R_ERROR(Q7R::testing::makeObject(model, "Operation", {{"QualifiedName", "x"}}),
                     "Cannot change the read-only property QualifiedName of Operation");
    EXPECT_Q7R_ERROR(Q7R::testing::makeObject(Q7R::Model(), "Class"), Q7R::kNullRefMessage);
}

TEST_F(TestingFactoryTest, AnnounceGivesOneHostObjectPerFormAndOneReference) {
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::Object cls = Q7R::testing::makeObject(model, "Class");
    // Read before the first announce, as the check below counts from it: from n, the first call
    // gives n + 1, the repeat leaves it there, and the immutable form gives n + 2.
    const int refs = cls.getImpl()->numRef();
    qvArray* first = Q7R::testing::announce(cls);
    qvArray* again = Q7R::testing::announce(cls);
    qvArray* immutable = Q7R::testing::announce(cls, true);
    EXPECT_EQ(refs + 2, cls.getImpl()->numRef());  // one per new binding, none for the repeat
    vplx::PLXInterfacePtr a = omGetArrayElement(first, 0);
    vplx::PLXInterfacePtr b = omGetArrayElement(again, 0);
    vplx::PLXInterfacePtr c = omGetArrayElement(immutable, 0);
    // Two announcements of one form share a single host object, so the pointers are equal; the
    // immutable form has a host object of its own.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_STREQ("Q7R.Class", a->getClassName().c_str());
    EXPECT_STREQ("Q7R.ImmutableClass", c->getClassName().c_str());
    void* handle = a->getHandle(vplx::PLXNameID("Q7R.Class"));
    EXPECT_TRUE(Q7R::DeviantRegistry::getVariantInfo(handle).first == cls.getImpl());

    // The model crosses back through its host object.
    qvArray* modelHost = Q7R::testing::announce(model);
    EXPECT_TRUE(Q7R::testing::modelFromHost(modelHost) == model);
    // A null host array gives a null model rather than an error.
    EXPECT_TRUE(Q7R::testing::modelFromHost(nullptr).isNull());
    qvArray* made = Q7R::testing::make("Property", modelHost);
    vplx::PLXInterfacePtr p = omGetArrayElement(made, 0);
    EXPECT_STREQ("Q7R.Property", p->getClassName().c_str());

    // Give back what the host objects hold, as deleting them would.
    for (auto [obj, arr, imm] : {std::tuple<Q7R::ReferenceCountingIntf*, qvArray*, bool>{cls.getImpl(), first, false},
                                 {cls.getImpl(), immutable, true}}) {
        (void)arr;
        // The id depends on the object, the deviant and the form, so the two rounds find two
        // different bindings. `again` has no round because it shares the binding of `first`; a
        // further decRef would drop a reference that announce never took.
        void* h = Q7R::DeviantRegistry::getId(obj, cls.getDeviant(), imm);
        vplx::factory::basic::BindingRegistry::remove(h);
        obj->decRef();
    }
    for (auto [arr, ref] : {std::pair<qvArray*, Q7R::ImmutableObject>{modelHost, model},
                            {made, Q7R::ImmutableObject()}}) {
        vplx::PLXInterfacePtr e = omGetArrayElement(arr, 0);
        // The handle is asked for under the element's own class name, so the same steps serve the
        // model and the Property.
        void* h = e->getHandle(e->getClassName());
        // The object is looked up while its binding still exists, and the pointer is kept for the
        // decRef that follows the removal.
        auto info = Q7R::DeviantRegistry::getVariantInfo(h);
        vplx::factory::basic::BindingRegistry::remove(h);
        info.first->decRef();
        (void)ref;
    }
    a.reset(); b.reset(); c.reset(); p.reset();
    // `again` is destroyed too: it shares its element with `first` but is an array of its own.
    for (qvArray* arr : {first, again, immutable, modelHost, made}) qvDestroyArray(arr);
}

TEST_F(TestingFactoryTest, ADyingObjectUnbindsItsHostObjects) {
    qvArray* host = nullptr;
    {
        Q7R::Model model = Q7R::testing::makeModel();
        Q7R::Object cls = Q7R::testing::makeObject(model, "Class");
        host = Q7R::testing::announce(cls);
        cls.getImpl()->decRef();  // take the host's reference back, so the object can die
    }
    vplx::PLXInterfacePtr e = omGetArrayElement(host, 0);
    // The host object outlives the Class it stood for, and must answer null here instead of a
    // pointer to a destroyed object.
    EXPECT_EQ(nullptr, e->getHandle(vplx::PLXNameID("Q7R.Class")));  // retracted through the owner resolver
    e.reset();
    qvDestroyArray(host);
}

} // namespace
