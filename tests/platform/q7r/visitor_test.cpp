// tests/platform/q7r/visitor_test.cpp - visitor tags, casts by ClassInfo and
// the dispatch-table lookup with its fallback to superclasses.
#include "live_counts_fixture.h"

namespace {

using Q7R::CooperativeVisitor::internal::ClassInfo;
using Q7R::CooperativeVisitor::internal::classInfoOf;
using Q7R::CooperativeVisitor::internal::GetTag;
using Q7R::CooperativeVisitor::internal::RootVisitationDomain;

struct Unrelated {};

// Computed while the test program's statics are initialised, before main.
const Q7R::CooperativeVisitor::internal::Tag gStaticTag = GetTag(typeid(Q7R::NSInterface::ClassIntf), typeid(Q7R::VisitationDomain));
const Q7R::CooperativeVisitor::internal::Tag gStaticDomain = GetTag(typeid(Q7R::VisitationDomain), typeid(RootVisitationDomain));

class VisitorTest : public LiveCountsTest {};

TEST_F(VisitorTest, TagsAreNonZeroStableAndDistinct) {
    EXPECT_NE(0u, gStaticTag);
    EXPECT_NE(0u, gStaticDomain);
    EXPECT_EQ(gStaticTag, GetTag(typeid(Q7R::NSInterface::ClassIntf), typeid(Q7R::VisitationDomain)));
    EXPECT_EQ(gStaticDomain, Q7R::CooperativeVisitor::internal::domainTag());
    auto a = GetTag(typeid(Q7R::NSInterface::PropertyIntf), typeid(Q7R::VisitationDomain));
    auto b = GetTag(typeid(Q7R::NSInterface::OperationIntf), typeid(Q7R::VisitationDomain));
    EXPECT_NE(a, b);
    EXPECT_NE(a, gStaticTag);
    // A type first seen now gets a new, non-zero tag of its own, stable afterwards.
    auto u = GetTag(typeid(Unrelated), typeid(Q7R::VisitationDomain));
    EXPECT_NE(0u, u);
    EXPECT_EQ(u, GetTag(typeid(Unrelated), typeid(Q7R::VisitationDomain)));
    EXPECT_NE(u, a);
    // The same type in another domain is counted there, independently.
    EXPECT_NE(0u, GetTag(typeid(Unrelated), typeid(Unrelated)));
}

TEST_F(VisitorTest, CastAnswersOwnAndSuperInterfacesAndNullForOthers) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    ASSERT_FALSE(cls.isNull());
    Q7R::ReferenceCountingIntf* rc = cls.getImpl();
    // Its own interface and every superclass's are the same object.
    void* asClass = rc->cast(classInfoOf<Q7R::NSInterface::ClassIntf>());
    void* asNamed = rc->cast(classInfoOf<Q7R::NSInterface::NamedElementIntf>());
    void* asObject = rc->cast(classInfoOf<Q7R::NSInterface::ObjectIntf>());
    ASSERT_NE(nullptr, asClass);
    ASSERT_NE(nullptr, asNamed);
    ASSERT_NE(nullptr, asObject);
    EXPECT_EQ(static_cast<Q7R::internal::ObjectBase*>(static_cast<Q7R::NSInterface::NamedElementIntf*>(asNamed)),
              &cls.base());
    EXPECT_EQ(static_cast<Q7R::ReferenceCountingIntf*>(&cls.base()),
              rc->cast(classInfoOf<Q7R::ReferenceCountingIntf>()));
    // Another metaclass, a foreign type and a foreign domain give null.
    EXPECT_EQ(nullptr, rc->cast(classInfoOf<Q7R::NSInterface::PropertyIntf>()));
    EXPECT_EQ(nullptr, rc->cast(classInfoOf<Q7R::NSInterface::ModelIntf>()));
    EXPECT_EQ(nullptr, rc->cast(ClassInfo{Q7R::CooperativeVisitor::internal::domainTag(),
                                          GetTag(typeid(Unrelated), typeid(Q7R::VisitationDomain))}));
    EXPECT_EQ(nullptr, rc->cast(ClassInfo{Q7R::CooperativeVisitor::internal::domainTag() + 100,
                                          classInfoOf<Q7R::NSInterface::ClassIntf>().type}));
    // Through the typed narrowing: a class is a Type but not a Property.
    Q7R::ImmutableType asType = Q7R::narrowCast<Q7R::ImmutableType>(Q7R::ImmutableObject(cls));
    EXPECT_FALSE(asType.isNull());
    Q7R::ImmutableProperty asProperty = Q7R::narrowCast<Q7R::ImmutableProperty>(Q7R::ImmutableObject(cls));
    EXPECT_TRUE(asProperty.isNull());
    EXPECT_EQ(cls.getDeviant(), asProperty.getDeviant());  // a failed narrowing keeps the deviant
}

using Handler = void (*)(Q7R::CooperativeVisitor::VisitorBase&, Q7R::NSInterface::ClassObjectIntf*, Q7R::Deviant);

struct Recorder : Q7R::CooperativeVisitor::Visitor<void, Q7R::ClassObject> {
    using Visitor::Visitor;
    std::vector<std::string> seen;
};

void onDefault(Q7R::CooperativeVisitor::VisitorBase& v, Q7R::NSInterface::ClassObjectIntf*, Q7R::Deviant) {
    static_cast<Recorder&>(v).seen.push_back("default");
}
void onNamed(Q7R::CooperativeVisitor::VisitorBase& v, Q7R::NSInterface::ClassObjectIntf*, Q7R::Deviant) {
    static_cast<Recorder&>(v).seen.push_back("named");
}
void onClass(Q7R::CooperativeVisitor::VisitorBase& v, Q7R::NSInterface::ClassObjectIntf*, Q7R::Deviant) {
    static_cast<Recorder&>(v).seen.push_back("class");
}

TEST_F(VisitorTest, DispatchFallsBackToNearestSuperclassThenDefault) {
    Q7R::CooperativeVisitor::internal::DispatchTable<Handler> table;
    table.defaultEntry() = &onDefault;
    table.setEntry(classInfoOf<Q7R::NSInterface::NamedElementIntf>(), &onNamed);
    table.setEntry(classInfoOf<Q7R::NSInterface::ClassIntf>(), &onClass);
    EXPECT_EQ(3u, table.numEntries());
    table.setEntry(classInfoOf<Q7R::NSInterface::ClassIntf>(), &onClass);  // replacing adds no entry
    EXPECT_EQ(3u, table.numEntries());

    Q7R::Model model = Q7R::createModel();
    Recorder r(&table);
    auto visit = [&](const Q7R::ClassObject& o) { r.visit(o.getImpl(), o.getDeviant()); };
    visit(model.create<Q7R::Class>());         // its own entry
    visit(model.create<Q7R::Stereotype>());    // Stereotype -> Class
    visit(model.create<Q7R::Operation>());     // Operation -> ... -> NamedElement
    visit(model.create<Q7R::Comment>());       // Element only: the default
    EXPECT_EQ((std::vector<std::string>{"class", "class", "named", "default"}), r.seen);
}

} // namespace
