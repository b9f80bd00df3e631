// tests/metaclasses/packageableelement_to_stereotypeobject/profile_test.cpp -
// the Stereotype, Profile, StereotypeObject and Relationship bindings through
// the host: the closed "getGenerals", the profile's stereotypes and its URI
// refusals, a stereotype applied to a class reached from both ends, and the
// related elements of relationships through the chains above them.
#include "support.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using ProfileTest = MetaclassModelTest;

// Compared as a whole string, so the binding must give exactly this text, with no prefix or class
// name added to it.
const char* const kRedefined = "This method cannot be invoked because it has been redefined!";

// The refusal is checked by two routes, first on the class with no object at all and then through
// a changeable and a read-only host object. Both routes must end in the same error text.
TEST_F(ProfileTest, GetGeneralsOfAStereotypeIsRefusedWithoutAnArgument) {
    Q7R::Object stereotype = make("Stereotype");
    // Both values wrap the same library object. The second argument of host() picks the read-only
    // class, and leaving it out gives the changeable one.
    Value s = host(stereotype), is = host(stereotype, true);
    for (const char* cls : {"Q7R.ImmutableStereotype", "Q7R.Stereotype"}) {
        EXPECT_EQ(superclassNames(cls),
                  std::vector<std::string>{std::string(cls) == "Q7R.Stereotype" ? "Q7R.Class" : "Q7R.ImmutableClass"});
        const auto getGenerals = methodsNamed(describe(cls), "getGenerals");
        // An assertion rather than an expectation, because the lines below index element 0 and
        // must not run on an empty list.
        ASSERT_EQ(getGenerals.size(), 1u) << cls;
        EXPECT_EQ(getGenerals[0].attributes, 522u) << cls;
        EXPECT_TRUE(getGenerals[0].inputs.empty()) << cls;
        EXPECT_TRUE(getGenerals[0].outputs.empty()) << cls;
        // The method declares no inputs, so it is called without even the object. The refusal
        // therefore cannot come from checking an argument.
        CallResult refused = callClass(cls, "getGenerals");
        EXPECT_FALSE(refused.ok) << cls;
        EXPECT_EQ(refused.error, kRedefined) << cls;
    }
    EXPECT_EQ(call(s, "getGenerals").error, kRedefined);
    EXPECT_EQ(call(is, "getGenerals").error, kRedefined);
    // What the class classes offer still reaches a stereotype.
    EXPECT_TRUE(elementsOf(result(call(s, "getOwnedAttributes"))).empty());
    // The vectors are compared element by element, so both the set of members and their
    // registration order are fixed. A member added to the binding needs its row here at the same
    // position.
    EXPECT_EQ(memberRows("Q7R.Stereotype"),
              (std::vector<std::string>{"method Q7R.Stereotype", "method MetaClass", "method MetaProperty",
                                        "method getMetaType", "method getGenerals", "method cast"}));
    // The read-only class registers "cast" twice, while the changeable list above ends in a single
    // "cast" row.
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutableStereotype"), "cast").size(), 2u);

    const std::vector<std::string> names = metaPropertyNames("Stereotype");
    // Stops the test before index 29, the last of the thirty entries, is read.
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names[0], "OwnedExtension");
    EXPECT_EQ(names[29], "Package");
    // A class that is no stereotype casts to nothing.
    Value cls = host(make("Class"));
    EXPECT_TRUE(elementsOf(result(call(s, "getOwnedOperations"))).empty());
    // Casting an object of the wrong kind is not an error. The call succeeds and returns a host
    // object bound to null, so a caller has to look at the bound pointer to learn that the cast
    // failed.
    CallResult cast = callClass("Q7R.Stereotype", "cast", {cls.get()});
    ASSERT_TRUE(cast.ok) << cast.error;
    EXPECT_EQ(boundTo(cast.output()).first, nullptr);
}

// Works from the class descriptions alone and creates no profile. The two classes differ in
// "removeUri", which the changeable one has, and in the number of "cast" rows.
TEST_F(ProfileTest, TheProfileRegistersItsStereotypesAndTheUriRefusals) {
    const vplx::host::ClassDesc immutable = describe("Q7R.ImmutableProfile");
    const vplx::host::ClassDesc changeable = describe("Q7R.Profile");
    EXPECT_EQ(superclassNames("Q7R.ImmutableProfile"), std::vector<std::string>{"Q7R.ImmutablePackage"});
    EXPECT_EQ(superclassNames("Q7R.Profile"), std::vector<std::string>{"Q7R.Package"});
    EXPECT_EQ(memberRows("Q7R.Profile"),
              (std::vector<std::string>{"method Q7R.Profile", "method MetaClass", "method MetaProperty",
                                        "method getMetaType", "method getOwnedStereotypes", "property ownedStereotype",
                                        "method hasUri", "method removeUri", "method cast"}));
    EXPECT_EQ(memberRows("Q7R.ImmutableProfile"),
              (std::vector<std::string>{"method Q7R.ImmutableProfile", "method MetaClass", "method MetaProperty",
                                        "method getMetaType", "method getOwnedStereotypes", "property ownedStereotype",
                                        "method hasUri", "method cast", "method cast"}));
    for (const char* name : {"hasUri", "removeUri"}) {
        // at(0) throws when the method is missing, which fails the test instead of reading past
        // the end of an empty list.
        const auto method = methodsNamed(changeable, name).at(0);
        EXPECT_EQ(method.attributes, 522u) << name;
        EXPECT_TRUE(method.isStatic) << name;
        EXPECT_TRUE(method.inputs.empty()) << name;
    }
    EXPECT_EQ(methodsNamed(immutable, "hasUri").at(0).attributes, 522u);
    // No "removeUri" on the read-only profile, not even one from above.
    EXPECT_TRUE(methodsNamed(immutable, "removeUri").empty());
    // Host classes inherit methods, so an empty result on the class itself is not enough. A
    // "removeUri" on a class above would still be callable on a read-only profile.
    for (const std::string& above : ancestors("Q7R.ImmutableProfile"))
        EXPECT_TRUE(methodsNamed(describe(above), "removeUri").empty()) << above;

    // The two classes differ in the sequence and in its elements. The changeable profile gives a
    // changeable sequence of changeable stereotypes, and the read-only one is immutable in both
    // respects.
    EXPECT_EQ(methodsNamed(changeable, "getOwnedStereotypes").at(0).outputs,
              std::vector<std::string>{"Q7R.SequenceOfStereotype"});
    EXPECT_EQ(methodsNamed(immutable, "getOwnedStereotypes").at(0).outputs,
              std::vector<std::string>{"Q7R.ImmutableSequenceOfImmutableStereotype"});

    const std::vector<std::string> names = metaPropertyNames("Profile");
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "OwnedStereotype");
    // The package's URI is listed under this longer name, and the count below makes sure that no
    // entry is called plain "Uri".
    EXPECT_EQ(names[6], "Q7R_Package_Uri");
    EXPECT_EQ(names[7], "QualifiedName");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Uri"), 0);
}

// The profile holds one stereotype and one ordinary class, so the owned stereotypes must come out
// as one element of the two.
TEST_F(ProfileTest, TheProfileGivesItsStereotypesAndRefusesTheUriHasAndRemove) {
    Q7R::Profile profile = Q7R::narrowCast<Q7R::Profile>(make("Profile", {{"Uri", "urn:profile"}}));
    Q7R::Object stereotype = make("Stereotype", {{"Name", "Audited"}});
    // The stereotype is added as a packaged element and never written to "ownedStereotype". The
    // getter has to find it by picking the stereotypes out of the packaged elements.
    profile.getPackagedElements().push_back(Q7R::narrowCast<Q7R::PackageableElement>(stereotype));
    profile.getPackagedElements().push_back(Q7R::narrowCast<Q7R::PackageableElement>(make("Class")));
    Value p = host(profile), ip = host(profile, true);

    Value owned = result(call(p, "getOwnedStereotypes"));
    EXPECT_EQ(owned.className(), "Q7R.SequenceOfStereotype");
    // Implementation pointers are compared, so the result must hold the very stereotype created
    // above and not an equal copy.
    EXPECT_EQ(elementsOf(owned), std::vector<Q7R::ReferenceCountingIntf*>{stereotype.getImpl()});
    Value immutableOwned = result(call(ip, "getOwnedStereotypes"));
    EXPECT_EQ(immutableOwned.className(), "Q7R.ImmutableSequenceOfImmutableStereotype");
    EXPECT_EQ(elementsOf(immutableOwned), std::vector<Q7R::ReferenceCountingIntf*>{stereotype.getImpl()});
    CallResult property = vplx::host::getProperty(ip.get(), "ownedStereotype");
    ASSERT_TRUE(property.ok) << property.error;
    EXPECT_EQ(property.output().className(), "Q7R.ImmutableSequenceOfImmutableStereotype");
    for (const Value* side : {&p, &ip}) {
        // The value offered is the sequence just read from the changeable profile. The refusal has
        // to come from the property being multi-valued, and it has the same text on both classes.
        CallResult write = vplx::host::setProperty(side->get(), "ownedStereotype", owned.get());
        EXPECT_EQ(write.error, "You cannot set a multi-valued property");
    }

    // Called on the class without an object, which works because both methods are registered as
    // static. The refusal depends on no particular profile.
    for (const char* cls : {"Q7R.ImmutableProfile", "Q7R.Profile"})
        EXPECT_EQ(callClass(cls, "hasUri").error, "Cannot invoke has on a 1..1 property!") << cls;
    EXPECT_EQ(callClass("Q7R.Profile", "removeUri").error, "Cannot invoke remove on a 1..1 property!");
    // The object form must reach the same static refusal, even though this profile does have a URI
    // that could be removed.
    EXPECT_EQ(call(p, "removeUri").error, "Cannot invoke remove on a 1..1 property!");
    // The URI itself still reads through the package's accessors.
    EXPECT_EQ(textOf(call(ip, "getUri")), "urn:profile");

    // The changeable class has no metaclass of its own: both calls must return host objects bound
    // to one library object.
    Value a = result(callClass("Q7R.ImmutableProfile", "MetaClass"));
    Value b = result(callClass("Q7R.Profile", "MetaClass"));
    EXPECT_EQ(boundTo(a).first, boundTo(b).first);
}

// Builds a class with one applied stereotype for each test. The stereotype lives in a separate
// profile model, while the class comes from the base fixture's make().
class StereotypeObjectTest : public MetaclassModelTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since make() below belongs to it.
        MetaclassModelTest::SetUp();
        profileModel = Q7R::testing::makeModel("urn:profile-model");
        stereotype = Q7R::narrowCast<Q7R::Stereotype>(
            Q7R::testing::makeObject(profileModel, "Stereotype", {{"Name", "Entity"}}));
        base = Q7R::narrowCast<Q7R::Class>(make("Class", {{"Name", "Customer"}}));
        // Needs the class and the stereotype to exist already. The returned object is the link
        // between them, and the tests enter it from the class side as well as directly.
        applied = Q7R::testing::applyStereotype(base, stereotype);
    }
    // Replaces the handles with empty ones, in the reverse of the order they were made, before the
    // base fixture is torn down. Left alone, they would keep their references until the fixture's
    // destructor, which runs after TearDown().
    void TearDown() override {
        applied = Q7R::StereotypeObject();
        base = Q7R::Class();
        stereotype = Q7R::Stereotype();
        profileModel = Q7R::Model();
        MetaclassModelTest::TearDown();
    }
    Q7R::Model profileModel;
    Q7R::Stereotype stereotype;
    Q7R::Class base;
    Q7R::StereotypeObject applied;
};

// Follows the link all the way round: from the class to its applied instances, from the instance
// back to the class, and from the instance on to the stereotype.
TEST_F(StereotypeObjectTest, TheAppliedStereotypeReachesBackToItsBaseAndItsStereotype) {
    Value c = host(base);
    Value instances = result(call(c, "getAppliedStereotypeInstances"));
    EXPECT_EQ(instances.className(), "Q7R.SequenceOfStereotypeObject");
    ASSERT_EQ(elementsOf(instances), std::vector<Q7R::ReferenceCountingIntf*>{applied.getImpl()});
    // Sequence positions count from one on the host side: the list has a single element and index
    // 1 returns it.
    Value one = result(call(instances, "at", {int32(1).get()}));
    EXPECT_EQ(one.className(), "Q7R.StereotypeObject");

    // The base element is the class, as the same host object.
    Value baseBack = result(call(one, "getBaseElement"));
    EXPECT_EQ(baseBack.className(), "Q7R.Class");
    EXPECT_EQ(baseBack.object(), c.object());
    EXPECT_TRUE(truthOf(call(one, "hasBaseElement")));
    // The value written is the base element the object already has, so the refusal is about the
    // property being read-only and not about the value.
    CallResult write = vplx::host::setProperty(one.get(), "baseElement", c.get());
    EXPECT_EQ(write.error, "You cannot set a read-only property");

    // The meta-stereotype is read-only from either class.
    Value immutableOne = host(applied, true);
    EXPECT_EQ(immutableOne.className(), "Q7R.ImmutableStereotypeObject");
    for (const Value* side : {&one, &immutableOne}) {
        Value meta = result(call(*side, "getMetaStereotype"));
        EXPECT_EQ(meta.className(), "Q7R.ImmutableStereotype");
        EXPECT_EQ(boundTo(meta).first, stereotype.getImpl());
        EXPECT_EQ(textOf(call(meta, "getName")), "Entity");
    }
    // Read-only access carries over to what is reached. The same base comes back as "Q7R.Class"
    // from the changeable object and as "Q7R.ImmutableClass" here.
    EXPECT_EQ(result(call(immutableOne, "getBaseElement")).className(), "Q7R.ImmutableClass");
    EXPECT_EQ(result(call(one, "getMetaClass")).className(), "Q7R.ImmutableClass");
}

// Compares the declared input of two methods. "getMetaStereotype" names the class itself as the
// type of its object, while "getMetaClass" takes the more general ClassObject type.
TEST_F(StereotypeObjectTest, GetMetaStereotypeTakesItsObjectOnlyUnderItsOwnClass) {
    for (const char* cls : {"Q7R.ImmutableStereotypeObject", "Q7R.StereotypeObject"}) {
        const vplx::host::ClassDesc desc = describe(cls);
        const auto method = methodsNamed(desc, "getMetaStereotype").at(0);
        EXPECT_EQ(method.attributes, 0u) << cls;
        ASSERT_EQ(method.inputs.size(), 1u) << cls;
        EXPECT_EQ(method.inputs[0].type, cls);
        EXPECT_EQ(method.outputs, std::vector<std::string>{"Q7R.ImmutableStereotype"}) << cls;
        const auto getMetaClass = methodsNamed(desc, "getMetaClass").at(0);
        EXPECT_EQ(getMetaClass.attributes, 2u) << cls;
        // The declared type follows the side: the changeable class takes a changeable ClassObject
        // and the read-only class an immutable one.
        EXPECT_EQ(getMetaClass.inputs.at(0).type,
                  std::string(cls) == "Q7R.StereotypeObject" ? "Q7R.ClassObject" : "Q7R.ImmutableClassObject");
        // With the write refused in the test above, no setter or remover may be registered either.
        // The base element can be queried with "has" and "get" only.
        EXPECT_TRUE(methodsNamed(desc, "setBaseElement").empty()) << cls;
        EXPECT_TRUE(methodsNamed(desc, "removeBaseElement").empty()) << cls;
    }
    EXPECT_EQ(memberRows("Q7R.StereotypeObject"),
              (std::vector<std::string>{"method Q7R.StereotypeObject", "method MetaClass", "method MetaProperty",
                                        "method getMetaStereotype", "method getMetaClass", "method getMetaType",
                                        "method hasBaseElement", "method getBaseElement", "property baseElement",
                                        "method cast"}));
    // Another object handed in as the object is refused, not read.
    Value c = host(base);
    CallResult refused = callClass("Q7R.StereotypeObject", "getMetaStereotype", {c.get()});
    EXPECT_FALSE(refused.ok);
    // Checks that there is a message, but leaves its wording open.
    EXPECT_FALSE(refused.error.empty());

    const std::vector<std::string> names = metaPropertyNames("StereotypeObject");
    EXPECT_EQ(names, (std::vector<std::string>{"BaseElement", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R",
                                               "ContaineeQ7R", "RootModel", "Uri"}));
}

TEST_F(ProfileTest, RelationshipsGiveTheirRelatedElementsThroughTheirChains) {
    const vplx::host::ClassDesc changeable = describe("Q7R.Relationship");
    EXPECT_EQ(superclassNames("Q7R.Relationship"), std::vector<std::string>{"Q7R.Element"});
    EXPECT_EQ(superclassNames("Q7R.ImmutableRelationship"), std::vector<std::string>{"Q7R.ImmutableElement"});
    // Even the changeable class returns an immutable sequence, though its elements are changeable.
    // On the read-only class below, the elements are immutable too.
    EXPECT_EQ(methodsNamed(changeable, "getRelatedElements").at(0).outputs,
              std::vector<std::string>{"Q7R.ImmutableSequenceOfElement"});
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutableRelationship"), "getRelatedElements").at(0).outputs,
              std::vector<std::string>{"Q7R.ImmutableSequenceOfImmutableElement"});
    for (const char* cls : {"Q7R.ImmutableRelationship", "Q7R.Relationship"})
        for (const char* absent : {"hasRelatedElements", "hasRelatedElement", "setRelatedElements", "removeRelatedElements"})
            EXPECT_TRUE(methodsNamed(describe(cls), absent).empty()) << cls << " " << absent;

    const std::vector<std::string> names = metaPropertyNames("Relationship");
    EXPECT_EQ(names, (std::vector<std::string>{"RelatedElement", "Persistence", "OwnedElement", "Owner", "OwnedComment",
                                               "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R",
                                               "RootModel", "Uri"}));

    // An association answers through its chain.
    Q7R::Object association = make("Association");
    Value a = host(association);
    // Association has two direct superclasses, in this order. "getRelatedElements" is reached
    // through the second one, Relationship.
    EXPECT_EQ(superclassNames("Q7R.Association"), (std::vector<std::string>{"Q7R.Classifier", "Q7R.Relationship"}));
    Value related = result(call(a, "getRelatedElements"));
    EXPECT_EQ(related.className(), "Q7R.ImmutableSequenceOfElement");
    // Writing back the sequence just read is refused, so an inherited multi-valued property is
    // protected in the same way as one on the class itself.
    CallResult write = vplx::host::setProperty(a.get(), "relatedElement", related.get());
    EXPECT_EQ(write.error, "You cannot set a multi-valued property");
}

} // namespace
} // namespace metaclass_test
