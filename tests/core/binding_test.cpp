// tests/core/binding_test.cpp - a first hand-made binding over the core: a
// test package "Q7R" whose classes are built with the factory base, driven
// through the host. Covers conversions, adapters, properties, the shared
// "cast"/"getMetaType" invokers, the generic invoker and the refusals.
#include "support.h"

#include <q7r/model_core.h>
#include <q7r/q7r.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace q7r_bx_test;
using Q7R::bx::ClassMetaData;
using Q7R::bx::Q7rbxFactoryBase;
using vplx::host::Value;

namespace {

// The mutable and the immutable Property class read through this one table, so an index below
// means the same to both. PropertyMetaProperty also passes kClassIndex to internalGetMetaProperty,
// so the two numberings must agree.
const Q7R::IntrospectiveMethods* const kPropertyTable = &Q7R::NSInterface::PropertyIntf::sIntrospectiveMethods;
constexpr std::uint32_t kClassIndex = 6;              // "class" of Property
constexpr std::uint32_t kOwningAssociationIndex = 7;  // single-valued
constexpr std::uint32_t kRedefinedIndex = 8;          // multi-valued
constexpr std::uint32_t kOppositeIndex = 10;          // derived

// A failed narrowing gives a null reference rather than an error. The result is wrapped as
// Q7R::Object again, which is why the signature test expects "cast" to declare Q7R.Object and not
// Q7R.Property.
Q7R::Object castToProperty(Q7R::Object object) { return Q7R::Object(Q7R::bx::narrowCast<Q7R::Property>(object)); }
// Takes a mutable object but answers an immutable one, so casting a Q7R.Property host object here
// yields a Q7R.ImmutableProperty.
Q7R::ImmutableObject castToImmutableProperty(Q7R::Object object) {
    return Q7R::ImmutableObject(Q7R::bx::narrowCast<Q7R::ImmutableProperty>(object));
}

/// Queries that find no sequence: their results are null sequences.
Q7R::Sequence<Q7R::Property> noProperties() { return {}; }
Q7R::ImmutableSequence<Q7R::ImmutableProperty> noImmutableProperties() { return {}; }

/// A class info whose initializeClass is a function of the test.
class TestClassInfo : public ClassMetaData {
public:
    using Init = void (*)(vplx::PLXClass*, const vplx::PLXClient*);
    // The texts go straight to ClassMetaData, which copies them, so the caller's buffers may
    // change afterwards. The function pointer must not be null, since initializeClass calls it
    // unchecked.
    TestClassInfo(const char* name, const char* description, Init init) : ClassMetaData(name, description), init_(init) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override { init_(cls, client); }

private:
    Init init_;
};

// Root of the mutable branch, so no superclass is named. The factory is a temporary: what it adds
// goes to cls, and nothing needs it once the statement ends.
void initObject(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    Q7rbxFactoryBase(cls, client).addConstructor("Q7R.Object");
}
void initImmutableObject(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    Q7rbxFactoryBase(cls, client).addConstructor("Q7R.ImmutableObject");
    // getMetaType is added only at this root. ImmutableClassObject and ImmutableProperty name it
    // directly or through their superclass, and the mutable classes have no such method.
    Q7R::bx::addGetMetaTypeMethod(cls, {});
}
void initClassObject(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    // A superclass is named by its package-qualified string, so this text must match the package
    // name and the short class name given in initializePackage.
    cls->addSuperclass("Q7R.Object", true, false, true);
    Q7rbxFactoryBase(cls, client).addConstructor("Q7R.ClassObject");
}
void initImmutableClassObject(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    cls->addSuperclass("Q7R.ImmutableObject", true, false, true);
    Q7rbxFactoryBase(cls, client).addConstructor("Q7R.ImmutableClassObject");
}

// Registers the same feature in several forms, as accessor methods and as a host property, so the
// tests can compare both routes to one table entry. Accessors name their table and index here; no
// function is written per accessor.
void initProperty(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    using namespace Q7R::bx;
    cls->addSuperclass("Q7R.ClassObject", true, false, true);
    Q7rbxFactoryBase f(cls, client);
    // Serves as the constructor's name and as the class name handed to the accessors. The
    // signature test finds the constructor under this full name, not under "Property".
    const char* self = "Q7R.Property";
    f.addConstructor(self);
    // methodFlagDefining() is what the signature test reads back as attribute word 512.
    f.addHasMethod("hasClass", self, kPropertyTable, kClassIndex, methodFlagDefining());
    f.addRemoveMethod("removeClass", self, kPropertyTable, kClassIndex, methodFlagDefining());
    // "value" names the input after the object; the name "self" of the first input is not given
    // here but still appears in the signature.
    f.addSetMethod("setClass", self, kPropertyTable, kClassIndex, "Q7R.Class", "value", methodFlagDefining());
    f.addGetMethod("getClass", self, kPropertyTable, kClassIndex, "Q7R.Class", false, methodFlagDefining());
    f.addProperty("class", self, kPropertyTable, kClassIndex, "Q7R.Class", false, false, 0);
    // The flag after the type marks a multi-valued feature. Then the declared type names the host
    // class of the result, while a single-valued getter names it by the dynamic class of the
    // object found.
    f.addGetMethod("getRedefinedProperties", self, kPropertyTable, kRedefinedIndex, "Q7R.SequenceOfProperty", true,
                   methodFlagDefining());
    f.addProperty("redefinedProperty", self, kPropertyTable, kRedefinedIndex, "Q7R.SequenceOfProperty", true, true, 0);
    // Single-valued, but with the second flag set. That flag leaves the attribute word alone: the
    // attribute test expects 1 here just as for "class", where it is false.
    f.addProperty("owningAssociation", self, kPropertyTable, kOwningAssociationIndex, "Q7R.Association", false, true,
                  0);
    // The last argument is what sets this property apart in the attribute test: 2049, which is
    // 2048 on top of the 1 that the properties registered with 0 show.
    f.addProperty("opposite", self, kPropertyTable, kOppositeIndex, "Q7R.Property", false, false,
                  kDerivedPropertyAttributes);
    // Uses the shared cast invoker, which calls castToProperty; only the function differs from
    // class to class. The signature test expects attribute word 8 for it.
    addCastMethod(cls, "cast", &castToProperty, {});
    // A member function goes through the generic invoker, which takes the object from the first
    // input and refuses an empty one with the null reference message.
    addMethod<Q7R::Property>(cls, "getName", &Q7R::Property::getName);
    addMethod<Q7R::Property>(cls, "setName", &Q7R::Property::setName, {}, "name");
    // No result type is passed: it is derived from the C++ return type, so Sequence<Property> must
    // come out as "Q7R.SequenceOfProperty".
    addStaticMethod(cls, "noProperties", &noProperties);
    addStaticMethod(cls, "noImmutableProperties", &noImmutableProperties);
    // These two methods exist with a signature, yet a call does nothing but raise the given
    // message. No table or index is passed, so they cannot reach the library's accessors.
    addRefusedMethod(cls, "hasIsReadOnly", self, "logical scalar", Msg::HasOneToOne, methodFlagDefining());
    addRefusedMethod(cls, "removeIsReadOnly", self, "void", Msg::RemoveOneToOne, methodFlagDefining());
}

void initImmutableProperty(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    using namespace Q7R::bx;
    // The immutable classes form a separate chain beside the mutable one; ImmutableProperty is not
    // a superclass of Property on the host side.
    cls->addSuperclass("Q7R.ImmutableClassObject", true, false, true);
    Q7rbxFactoryBase f(cls, client);
    const char* self = "Q7R.ImmutableProperty";
    f.addConstructor(self);
    // Same table and index as the mutable getter. The class names passed here are what makes the
    // result immutable. No has, set or remove method is added to this class.
    f.addGetMethod("getClass", self, kPropertyTable, kClassIndex, "Q7R.ImmutableClass", false, methodFlagDefining());
    f.addGetMethod("getRedefinedProperties", self, kPropertyTable, kRedefinedIndex,
                   "Q7R.ImmutableSequenceOfImmutableProperty", true, methodFlagDefining());
    addImmutableCastMethod(cls, "cast", &castToImmutableProperty, {});
}

// Neither a superclass nor a constructor is added, so "Class" is the only method; the signature
// test relies on a method count of exactly 1.
void initPropertyMetaProperty(vplx::PLXClass* cls, const vplx::PLXClient* client) {
    Q7rbxFactoryBase(cls, client)
        .addMetaProperty("Class", &Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty, kClassIndex);
}

class TestPackage : public vplx::PLXPackageInfo {
public:
    // Classes are added below under short names and reached as "Q7R.Property" and so on, so
    // changing this text breaks the qualified literals used throughout the tests.
    const char* getName() const override { return "Q7R"; }
    // Each class is added after the one it names as its superclass: the two roots first, then the
    // class objects, then the properties. The class infos are allocated here and not deleted here.
    void initializePackage(vplx::PLXPackage* package) override {
        package->addClass(new TestClassInfo("ImmutableObject", "", &initImmutableObject));
        package->addClass(new TestClassInfo("Object", "", &initObject));
        package->addClass(new TestClassInfo("ImmutableClassObject", "", &initImmutableClassObject));
        package->addClass(new TestClassInfo("ClassObject", "", &initClassObject));
        package->addClass(new TestClassInfo("ImmutableProperty", "", &initImmutableProperty));
        package->addClass(new TestClassInfo("Property", "", &initProperty));
        package->addClass(new TestClassInfo("PropertyMetaProperty",
                                            "This class has static methods to access meta properties",
                                            &initPropertyMetaProperty));
    }
};

/// Registers the test package once per process, fills it and the library's
/// meta objects, before any live-count snapshot.
class BindingTest : public LiveCountsTest {
protected:
    static void SetUpTestSuite() {
        // The suite setup can run more than once in a process, for instance when tests are
        // repeated. The flag is set before the work, so a failed first attempt is not tried again
        // either.
        static bool registered = false;
        if (registered) return;
        registered = true;
        Q7R::initialize();
        vplx::PLXPackage::addPackage(new TestPackage());
        vplx::host::PackageDesc package;
        // Describing the package makes the host fill it now. The calls after it create meta
        // objects that outlive a test; created later, they would show up as a rise in the live
        // counts of whichever test came first.
        ASSERT_TRUE(vplx::host::describePackage("Q7R", &package)) << vplx::host::lastError();
        (void)Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(kClassIndex);
        (void)Q7R::ImmutableProperty::MetaClass();
        (void)Q7R::ImmutableClass::MetaClass();
    }
    // The base setup runs first so that the model and its two elements are created after the
    // snapshot and have to be gone again by the end of the test.
    void SetUp() override {
        LiveCountsTest::SetUp();
        model = Q7R::createModel();
        property = model.create<Q7R::Property>();
        cls = model.create<Q7R::Class>();
    }
    // The references are dropped before the base teardown, the elements ahead of their model. Left
    // to the member destructors, they would still be alive when the base class checks.
    void TearDown() override {
        property = Q7R::Property();
        cls = Q7R::Class();
        model = Q7R::Model();
        LiveCountsTest::TearDown();
    }
    // The object must not be null. Callers wrap it in a temporary reference that may itself be
    // counted, so only the difference between two calls means something, never the number alone.
    int refs(const Q7R::ImmutableObject& o) const { return o.getImpl()->numRef(); }

    Q7R::Model model;
    Q7R::Property property;
    Q7R::Class cls;
};

// ---------------------------------------------------------------------------
// Conversions

TEST_F(BindingTest, SameObjectGivesSameHostObjectAndOneReference) {
    // The baseline for the differences below: one more for the mutable host object, two more once
    // an immutable one stands beside it.
    const int base = refs(Q7R::ImmutableObject(property));
    vplx::Slot first, second, immutable;
    Q7R::bx::objectToHost(Q7R::Object(property), first, "Q7R.Property");
    Value a(first.array());
    EXPECT_EQ(refs(Q7R::ImmutableObject(property)), base + 1);
    // A second conversion must find the existing host object instead of making another, so it
    // returns the same object and takes no further reference.
    Q7R::bx::objectToHost(Q7R::Object(property), second, "Q7R.Property");
    Value b(second.array());
    EXPECT_EQ(a.object(), b.object());
    EXPECT_EQ(refs(Q7R::ImmutableObject(property)), base + 1);
    // The immutable class gets its own host object for the same element, and with it a reference
    // of its own.
    Q7R::bx::immutableObjectToHost(Q7R::ImmutableObject(property), immutable, "Q7R.ImmutableProperty");
    Value c(immutable.array());
    EXPECT_NE(c.object(), a.object());
    EXPECT_EQ(refs(Q7R::ImmutableObject(property)), base + 2);

    // Deleting through one array deletes the host object itself, so b, which shares it, is seen as
    // deleted too. The reference is given back once, not once per array.
    ASSERT_TRUE(vplx::host::deleteObject(a.get())) << vplx::host::lastError();
    EXPECT_EQ(refs(Q7R::ImmutableObject(property)), base + 1);
    EXPECT_TRUE(b.object()->isDeleted());
    c = Value();  // the last array of the immutable host object goes away
    EXPECT_EQ(refs(Q7R::ImmutableObject(property)), base);
}

/// A counted object that checks, when a reference is given back, that the
/// host object no longer finds its handle.
class WatchedObject : public Q7R::ReferenceCountingIntf {
public:
    // The object lives on the stack, so its address is withdrawn from the registry before another
    // object can come to occupy it.
    ~WatchedObject() override { Q7R::DeviantRegistry::retract(this); }
    // Reference changes are const in the interface, hence the mutable counter. Reaching zero
    // destroys nothing here, which lets the test read the count after the last release.
    void incRef() const override { ++count; }
    void decRef() const override {
        --count;
        // The question is asked inside the release, the one moment when the order matters: a
        // handle still found here would lead to an object that may already be gone.
        if (watched != nullptr) boundAtRelease = watched->getHandle("Q7R.ClassObject") != nullptr;
    }
    int numRef() const override { return count; }

    mutable int count = 0;
    const vplx::PLXInterface* watched = nullptr;
    // Starts as true so that the test also fails if decRef is never called, not only if the
    // binding is still there.
    mutable bool boundAtRelease = true;
};

// Announces a bare counted object, deletes its host object and reads what decRef noted. The count
// must go from 0 to 1 and back to 0, and the handle must be gone by the time the count drops.
TEST_F(BindingTest, DeletingReleasesOneReferenceAfterTheBindingIsGone) {
    WatchedObject object;
    {
        vplx::Slot out;
        Q7R::bx::announceToHost(&object, Q7R::Deviant(), false, out, "Q7R.ClassObject");
        Value host(out.array());
        EXPECT_EQ(object.count, 1);
        // Set only after the announcement, since the host object does not exist before it. The
        // handle is then checked to be present, or its absence at release would prove nothing.
        object.watched = host.object();
        ASSERT_NE(object.watched->getHandle("Q7R.ClassObject"), nullptr);
        ASSERT_TRUE(vplx::host::deleteObject(host.get())) << vplx::host::lastError();
        EXPECT_EQ(object.count, 0);
        EXPECT_FALSE(object.boundAtRelease);
        // host leaves scope next. Clearing the pointer keeps any later decRef from asking a host
        // object that no longer exists.
        object.watched = nullptr;
    }
}

TEST_F(BindingTest, FromHostNarrowsAndRefusesOtherClasses) {
    Value p = announce(Q7R::Object(property));
    Value c = announce(Q7R::Object(cls));
    Q7R::ClassObject asClassObject;
    // A Property is accepted where a ClassObject is expected, because the conversion narrows to
    // the wanted type instead of comparing class names.
    Q7R::bx::classObjectFromHost(asClassObject, *p.object());
    EXPECT_TRUE(asClassObject == property);
    // A class object given to modelFromHost is of another class: refused,
    // naming both, the destination untouched.
    Q7R::Model notAModel;
    // Preset to a text that no exception carries, so a conversion that wrongly succeeds shows up
    // in the comparison as "no refusal".
    std::string refusal = "no refusal";
    try {
        Q7R::bx::modelFromHost(notAModel, *c.object());
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    EXPECT_EQ(refusal, "A Q7R.Class cannot be taken where a Q7R.Model is expected");
    EXPECT_EQ(notAModel.getImpl(), nullptr);
    // Converting into a destination holding the same object changes only the deviant.
    Q7R::Model other = Q7R::createModel();
    // Pairs the property's implementation with the deviant of a different model. The conversion
    // then has the same implementation on both sides and only the deviant to replace.
    Q7R::ClassObject elsewhere(property.getImpl(), other.getDeviant());
    const int before = refs(Q7R::ImmutableObject(property));
    Q7R::bx::classObjectFromHost(elsewhere, *p.object());
    EXPECT_EQ(elsewhere.getDeviant(), property.getDeviant());
    // Whatever the conversion takes and gives back must cancel out; a missing release would leave
    // the count one higher.
    EXPECT_EQ(refs(Q7R::ImmutableObject(property)), before);
}

// ---------------------------------------------------------------------------
// Adapters through the host

TEST_F(BindingTest, GetterAnnouncesTheDynamicClassMutableOrImmutable) {
    // The value is set through the library, not the host, so the getter is tested independently of
    // the setter adapter.
    property.setOrAdd("Class", Q7R::Object(cls));
    Value p = announce(Q7R::Object(property));
    vplx::host::CallResult r = vplx::host::invoke("Q7R.Property", "getClass", {p.get()});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 1u);
    EXPECT_EQ(r.output().className(), "Q7R.Class");
    Value ip = announce(Q7R::ImmutableProperty(property));
    vplx::host::CallResult ri = vplx::host::invoke("Q7R.ImmutableProperty", "getClass", {ip.get()});
    ASSERT_TRUE(ri.ok) << ri.error;
    EXPECT_EQ(ri.output().className(), "Q7R.ImmutableClass");
    // Both results stand for the same class element, but the mutable and the immutable host object
    // are never one and the same.
    EXPECT_NE(ri.output().object(), r.output().object());
    // A multi-valued getter names its result by the declared value type.
    vplx::host::CallResult seq = vplx::host::invoke("Q7R.Property", "getRedefinedProperties", {p.get()});
    ASSERT_TRUE(seq.ok) << seq.error;
    // The property has no redefined properties, yet an object comes back: an empty sequence is a
    // valid result, unlike the sequence without implementation that is refused further down.
    EXPECT_EQ(seq.output().className(), "Q7R.SequenceOfProperty");
    vplx::host::CallResult iseq = vplx::host::invoke("Q7R.ImmutableProperty", "getRedefinedProperties", {ip.get()});
    ASSERT_TRUE(iseq.ok) << iseq.error;
    EXPECT_EQ(iseq.output().className(), "Q7R.ImmutableSequenceOfImmutableProperty");
}

// The adapter raises an output count of 0 to 1 and leaves larger ones as asked: 0 gives 1, 1 gives
// 1 and 2 stays 2, although only one output is filled.
TEST_F(BindingTest, HasOutputCountRule) {
    Value p = announce(Q7R::Object(property));
    struct Row {
        int asked;
        std::uint32_t expected;
    };
    for (const Row& row : {Row{0, 1u}, Row{1, 1u}, Row{2, 2u}}) {
        vplx::host::CallOptions options;
        options.outputCount = row.asked;
        vplx::host::CallResult r = vplx::host::invoke("Q7R.Property", "hasClass", {p.get()}, options);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, row.expected) << "asked " << row.asked;
        // No class was set on the fresh property, so the answer is false, delivered as the number
        // 0.
        EXPECT_EQ(r.output().number(), 0.0);
    }
}

TEST_F(BindingTest, SetterEmptyValuePassesNullAndRemoveKeepsTheCount) {
    Value p = announce(Q7R::Object(property));
    Value c = announce(Q7R::Object(cls));
    vplx::host::CallResult set = vplx::host::invoke("Q7R.Property", "setClass", {p.get(), c.get()});
    ASSERT_TRUE(set.ok) << set.error;
    // A setter declares no output, so here a count of 0 stays 0.
    EXPECT_EQ(set.outputCount, 0u);
    EXPECT_TRUE(property.has("Class").value());
    // An empty value is legal as the second input and means null, which unsets the feature. The
    // same empty value in the first position would be refused as a null reference.
    Value empty = Value::empty();
    vplx::host::CallResult unset = vplx::host::invoke("Q7R.Property", "setClass", {p.get(), empty.get()});
    ASSERT_TRUE(unset.ok) << unset.error;
    EXPECT_FALSE(property.has("Class").value());

    // The feature was just unset, so it is set again; otherwise the removal would have nothing to
    // remove and the final check would pass by itself.
    property.setOrAdd("Class", Q7R::Object(cls));
    vplx::host::CallOptions two;
    two.outputCount = 2;
    vplx::host::CallResult removed = vplx::host::invoke("Q7R.Property", "removeClass", {p.get()}, two);
    ASSERT_TRUE(removed.ok) << removed.error;
    // Remove has no result and leaves the count alone, so the 2 that was asked for is still there
    // afterwards.
    EXPECT_EQ(removed.outputCount, 2u);
    EXPECT_FALSE(property.has("Class").value());
}

TEST_F(BindingTest, PropertyReadsAndWritesThroughTheTable) {
    Value p = announce(Q7R::Object(property));
    Value c = announce(Q7R::Object(cls));
    vplx::host::CallResult set = vplx::host::setProperty(p.get(), "class", c.get());
    ASSERT_TRUE(set.ok) << set.error;
    vplx::host::CallResult get = vplx::host::getProperty(p.get(), "class");
    ASSERT_TRUE(get.ok) << get.error;
    // Object identity holds across the write and the read, because the class element already has a
    // mutable host object and the getter finds it again.
    EXPECT_EQ(get.output().object(), c.object());
    vplx::host::CallResult has = vplx::host::hasProperty(p.get(), "class");
    ASSERT_TRUE(has.ok) << has.error;
    EXPECT_EQ(has.output().number(), 1.0);
}

TEST_F(BindingTest, PropertyAttributeWordsAndTypes) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.Property", &desc)) << vplx::host::lastError();
    struct Row {
        const char* name;
        std::uint32_t attributes;
        const char* type;
    };
    // The expected words follow from the last argument given to addProperty: 0 ends up as 1, and
    // the derived attributes end up as 2049.
    const Row rows[] = {{"class", 1u, "Q7R.Class"},
                        {"redefinedProperty", 1u, "Q7R.SequenceOfProperty"},
                        {"owningAssociation", 1u, "Q7R.Association"},
                        {"opposite", 2049u, "Q7R.Property"}};
    for (const Row& row : rows) {
        const vplx::host::PropertyDesc* found = nullptr;
        for (const auto& p : desc.properties)
            if (p.name == row.name) found = &p;
        // An assertion that ends the test, since the next two lines dereference the pointer.
        ASSERT_NE(found, nullptr) << row.name;
        EXPECT_EQ(found->attributes, row.attributes) << row.name;
        EXPECT_EQ(found->type, row.type) << row.name;
    }
}

TEST_F(BindingTest, AccessorSignaturesAndAttributes) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.Property", &desc)) << vplx::host::lastError();
    // Returns a pointer into desc.methods, valid while desc lives and is not changed, or null when
    // no method has that name. Each caller therefore asserts before it dereferences.
    auto method = [&](const std::string& name) -> const vplx::host::MethodDesc* {
        for (const auto& m : desc.methods)
            if (m.name == name) return &m;
        return nullptr;
    };
    const vplx::host::MethodDesc* ctor = method("Q7R.Property");
    ASSERT_NE(ctor, nullptr);
    EXPECT_EQ(ctor->attributes, 0u);
    EXPECT_TRUE(ctor->inputs.empty());
    EXPECT_EQ(ctor->outputs, std::vector<std::string>{"Q7R.Property"});
    const vplx::host::MethodDesc* has = method("hasClass");
    ASSERT_NE(has, nullptr);
    EXPECT_EQ(has->attributes, 512u);
    EXPECT_EQ(has->outputs, std::vector<std::string>{"logical scalar"});
    const vplx::host::MethodDesc* set = method("setClass");
    ASSERT_NE(set, nullptr);
    // Ends the test on a wrong size, because the lines after it index both inputs.
    ASSERT_EQ(set->inputs.size(), 2u);
    EXPECT_EQ(set->inputs[0].name, "self");
    EXPECT_EQ(set->inputs[1].name, "value");
    EXPECT_EQ(set->inputs[1].type, "Q7R.Class");
    EXPECT_TRUE(set->outputs.empty());
    const vplx::host::MethodDesc* cast = method("cast");
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->attributes, 8u);
    // The declared output stays the general Q7R.Object, even though a successful cast returns an
    // object of the narrower class.
    EXPECT_EQ(cast->outputs, std::vector<std::string>{"Q7R.Object"});

    vplx::host::ClassDesc meta;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.PropertyMetaProperty", &meta)) << vplx::host::lastError();
    ASSERT_EQ(meta.methods.size(), 1u);
    EXPECT_EQ(meta.methods[0].attributes, 8u);
    // A meta property belongs to the metaclass and not to an object, so the method has no "self"
    // input and can be called with no arguments.
    EXPECT_TRUE(meta.methods[0].inputs.empty());
    EXPECT_EQ(meta.methods[0].outputs, std::vector<std::string>{"Q7R.ImmutableProperty"});
    EXPECT_EQ(meta.description, "This class has static methods to access meta properties");
}

TEST_F(BindingTest, MetaPropertyAnswersTheLibrarysProperty) {
    vplx::host::CallResult r = vplx::host::invoke("Q7R.PropertyMetaProperty", "Class", {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 1u);
    Q7R::ImmutableProperty expected = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(kClassIndex);
    // The expected name is asked of the library instead of being written out, because the host
    // class follows the dynamic class of the answer, which may be narrower than the declared
    // ImmutableProperty.
    EXPECT_EQ(r.output().className(), expected.getFullyQualifiedVplxTypeName());
    Q7R::ImmutableProperty bound;
    // Converts the answer back from the host, so the comparison covers the identity of the element
    // and not just its class name.
    Q7R::bx::immutablePropertyFromHost(bound, *r.output().object());
    EXPECT_TRUE(bound == expected);
}

TEST_F(BindingTest, ConstructedObjectStandsForANullReference) {
    // Constructing from the host creates a host object but no model element. Using it fails with
    // the null reference message, although the value itself is not empty.
    vplx::host::CallResult made = vplx::host::construct("Q7R.Property", {});
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ(made.outputCount, 1u);
    vplx::host::CallResult get = vplx::host::invoke("Q7R.Property", "getClass", {made.output().get()});
    EXPECT_FALSE(get.ok);
    EXPECT_EQ(get.error, "Cannot access NULL ref. Use isValid() before calling methods");
}

// ---------------------------------------------------------------------------
// Shared invokers and the generic invoker

TEST_F(BindingTest, CastToAWrongMetaclassGivesANullBoundObject) {
    // A class element is a valid object of the wrong metaclass. The call must succeed all the
    // same: only the result is null, and the output count is still 1.
    Value c = announce(Q7R::Object(cls));
    vplx::host::CallResult wrong = vplx::host::invoke("Q7R.Property", "cast", {c.get()});
    ASSERT_TRUE(wrong.ok) << wrong.error;
    EXPECT_EQ(wrong.outputCount, 1u);
    EXPECT_EQ(wrong.output().object(), nullptr);  // no object stands for a null reference
    Value p = announce(Q7R::Object(property));
    vplx::host::CallResult right = vplx::host::invoke("Q7R.Property", "cast", {p.get()});
    ASSERT_TRUE(right.ok) << right.error;
    // Casting to the class the object already has returns the very same host object, not a second
    // one.
    EXPECT_EQ(right.output().object(), p.object());
    vplx::host::CallResult immutable = vplx::host::invoke("Q7R.ImmutableProperty", "cast", {p.get()});
    ASSERT_TRUE(immutable.ok) << immutable.error;
    EXPECT_EQ(immutable.output().className(), "Q7R.ImmutableProperty");
    // Cast accepts an empty input and answers with an empty output, where the accessors and
    // getName raise the null reference message.
    Value empty = Value::empty();
    vplx::host::CallResult none = vplx::host::invoke("Q7R.Property", "cast", {empty.get()});
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.output().object(), nullptr);
}

TEST_F(BindingTest, GetMetaTypeAnswersTheDynamicMetaclass) {
    // Announced as immutable because getMetaType is registered only on the immutable root; the
    // mutable host object of this property would not have it.
    Value p = announce(Q7R::ImmutableObject(property));
    vplx::host::CallResult r = vplx::host::callMethod(p.get(), "getMetaType", {});
    ASSERT_TRUE(r.ok) << r.error;
    Q7R::ImmutableType expected = property.getMetaType();
    EXPECT_EQ(r.output().className(), expected.getFullyQualifiedVplxTypeName());
}

TEST_F(BindingTest, GenericInvokerConvertsArgumentsAndResults) {
    Value p = announce(Q7R::Object(property));
    Value name = Value::text("speed");
    vplx::host::CallResult set = vplx::host::invoke("Q7R.Property", "setName", {p.get(), name.get()});
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 0u);
    // Reads the name directly from the library, so an error in setName cannot be hidden by a
    // matching one in getName.
    EXPECT_EQ(property.getName().str(), "speed");
    vplx::host::CallResult get = vplx::host::invoke("Q7R.Property", "getName", {p.get()});
    ASSERT_TRUE(get.ok) << get.error;
    EXPECT_EQ(get.outputCount, 1u);
    EXPECT_EQ(get.output().text(), "speed");
    Value empty = Value::empty();
    // The object itself is empty here. The invoker must refuse before calling the member function,
    // which would otherwise run on a null reference.
    vplx::host::CallResult null = vplx::host::invoke("Q7R.Property", "getName", {empty.get()});
    EXPECT_FALSE(null.ok);
    EXPECT_EQ(null.error, "Cannot access NULL ref. Use isValid() before calling methods");
}

TEST_F(BindingTest, NullSequenceResultRaisesTheNullReferenceMessage) {
    struct Case {
        const char* method;
        const char* declared;
    };
    const Case cases[] = {{"noProperties", "Q7R.SequenceOfProperty"},
                          {"noImmutableProperties", "Q7R.ImmutableSequenceOfImmutableProperty"}};
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.Property", &desc)) << vplx::host::lastError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const vplx::host::MethodDesc* declared = nullptr;
        for (const auto& m : desc.methods)
            if (m.name == c.method) declared = &m;
        ASSERT_NE(declared, nullptr);
        // The signature must name the sequence class even though a call never delivers one, since
        // the declared type comes from the C++ return type and not from a value.
        EXPECT_EQ(declared->outputs, std::vector<std::string>{c.declared});
        vplx::host::CallResult r = vplx::host::invoke("Q7R.Property", c.method, {});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Cannot access NULL ref. Use isValid() before calling methods");
        // The failure happens while the result is converted, after the function has returned, and
        // must still leave no output counted.
        EXPECT_EQ(r.outputCount, 0u);
    }
}

TEST_F(BindingTest, OneToOneHasAndRemoveAreRefused) {
    Value p = announce(Q7R::Object(property));
    // A valid object is passed on purpose, so the refusal comes from the method itself and not
    // from a null check.
    vplx::host::CallResult has = vplx::host::invoke("Q7R.Property", "hasIsReadOnly", {p.get()});
    EXPECT_FALSE(has.ok);
    EXPECT_EQ(has.error, "Cannot invoke has on a 1..1 property!");
    vplx::host::CallResult remove = vplx::host::invoke("Q7R.Property", "removeIsReadOnly", {p.get()});
    EXPECT_FALSE(remove.ok);
    EXPECT_EQ(remove.error, "Cannot invoke remove on a 1..1 property!");
}

// ---------------------------------------------------------------------------
// Refusals of the adapters themselves (the library is never reached)

struct TableCalls {
    // Counts how often the fake table below is entered. The counter is shared between tests: some
    // expect exactly 0, so a test that does enter the table has to put the old value back.
    int count = 0;
};
TableCalls gCalls;
// The fakes ignore their arguments and only count the call, so the index 1 used with them has no
// meaning of its own.
Q7R::Object fakeGet(Q7R::ReferenceCountingIntf*, Q7R::Deviant, unsigned) { ++gCalls.count; return {}; }
bool fakeHas(Q7R::ReferenceCountingIntf*, Q7R::Deviant, unsigned) { ++gCalls.count; return false; }
void fakeSet(Q7R::ReferenceCountingIntf*, Q7R::Deviant, unsigned, const Q7R::Object&) { ++gCalls.count; }
void fakeRemove(Q7R::ReferenceCountingIntf*, Q7R::Deviant, unsigned) { ++gCalls.count; }
// Returns a sequence without implementation, the answer that a multi-valued getter has to refuse.
Q7R::Sequence<Q7R::Object> fakeSequence(Q7R::ReferenceCountingIntf*, Q7R::Deviant, unsigned, bool) {
    ++gCalls.count;
    return {};
}
// The null entries belong to operations that the adapters under test do not reach; a test that
// needs one has to fill it first.
const Q7R::IntrospectiveMethods kFakeTable = {&fakeGet,    &fakeHas, &fakeSet,      nullptr,
                                              &fakeRemove, nullptr,  &fakeSequence, Q7R::MetaclassId::Property};

// Calls a method directly, without the host in between, and returns the text of the exception or
// an empty string on success. Thus an empty result means that the call was not refused.
std::string invokeError(vplx::PLXMethodInfo& method, std::uint32_t inputCount, vplx::Slot* inputs) {
    std::uint32_t outputCount = 1;
    vplx::Slot outputs[2];
    try {
        method.invoke(vplx::PLXClient::host(), &outputCount, outputs, inputCount, inputs);
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached only when nothing was thrown. The result array then belongs to this function and has
    // to be freed here.
    qvDestroyArray(outputs[0].array());
    return "";
}

TEST_F(BindingTest, AccessorsRefuseEmptyObjectsAndMissingInputs) {
    using namespace Q7R::bx;
    // The adapters are built by hand and never added to a class, so no host check of arguments
    // comes before their own.
    Q7rbxGetter getter("getX", {}, &kFakeTable, 1, "Q7R.Class", false, false);
    Q7rbxGetter seqGetter("getXs", {}, &kFakeTable, 1, "Q7R.SequenceOfClass", false, true);
    Q7rbxSetter setter("setX", {}, &kFakeTable, 1);
    Q7rbxHas has("hasX", {}, &kFakeTable, 1);
    Q7rbxRemove remove("removeX", {}, &kFakeTable, 1);
    Value empty = Value::empty();
    // Gives a second kind of null object: a real host object with nothing bound to it, in contrast
    // to the empty value. Both must lead to the same message.
    vplx::host::CallResult unbound = vplx::host::construct("Q7R.Property", {});
    ASSERT_TRUE(unbound.ok) << unbound.error;
    const std::string nullRef = "Cannot access NULL ref. Use isValid() before calling methods";
    struct Row {
        vplx::PLXMethodInfo* method;
        std::uint32_t inputCount;
        qvArray* object;
        std::string expected;
    };
    // The last four rows pass too few inputs along with an empty object and expect the count
    // message, which fixes the order: the number of inputs is checked before the object is looked
    // at. A setter takes 2, the others 1.
    const Row rows[] = {
        {&getter, 1, empty.get(), nullRef},
        {&seqGetter, 1, empty.get(), nullRef},
        {&setter, 2, empty.get(), nullRef},
        {&has, 1, empty.get(), nullRef},
        {&remove, 1, empty.get(), nullRef},
        {&getter, 1, unbound.output().get(), nullRef},
        {&getter, 0, empty.get(), "Not enough input arguments: getX takes 1, got 0"},
        {&has, 0, empty.get(), "Not enough input arguments: hasX takes 1, got 0"},
        {&remove, 0, empty.get(), "Not enough input arguments: removeX takes 1, got 0"},
        {&setter, 1, empty.get(), "Not enough input arguments: setX takes 2, got 1"},
    };
    for (const Row& row : rows) {
        // The second slot is empty as well. For the setter that is a permitted null value, so the
        // refusal in its row can only concern the object.
        vplx::Slot inputs[2] = {vplx::Slot::fromArray(row.object), vplx::Slot::fromArray(empty.get())};
        EXPECT_EQ(invokeError(*row.method, row.inputCount, inputs), row.expected) << row.method->getName();
    }
    // Neither kind of refusal may come after a table call, or a null implementation would already
    // have been handed to the library.
    EXPECT_EQ(gCalls.count, 0) << "the library was called";
}

TEST_F(BindingTest, AMultiValuedGetterRefusesASequenceWithoutImplementation) {
    using namespace Q7R::bx;
    Q7rbxGetter seqGetter("getXs", {}, &kFakeTable, 1, "Q7R.SequenceOfClass", false, true);
    Q7rbxProperty seqProperty("xs", &kFakeTable, 1, "Q7R.SequenceOfClass", false, true, true, 0);
    Value p = announce(Q7R::Object(property));
    vplx::Slot inputs[1] = {vplx::Slot::fromArray(p.get())};
    // Remembers the shared counter, because here, unlike in the other refusals, the table has to
    // be called.
    const int before = gCalls.count;
    EXPECT_EQ(invokeError(seqGetter, 1, inputs), "Cannot access NULL ref. Use isValid() before calling methods");
    std::string error;
    try {
        // getValue hands its array to the caller. The refusal is expected to throw first; if it
        // does not, the array is still freed and the empty error text fails the test.
        qvDestroyArray(seqProperty.getValue(p.object()));
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot access NULL ref. Use isValid() before calling methods");
    // One call from the getter and one from the property: the missing implementation can only be
    // noticed in the table's answer.
    EXPECT_EQ(gCalls.count, before + 2) << "the table was asked, then nothing of its answer";
    // Restores the counter so that the tests expecting 0 hold in whatever order they run.
    gCalls.count = before;
}

TEST_F(BindingTest, SettingAPropertyRefusesMultiValuedFirstThenReadOnly) {
    using namespace Q7R::bx;
    struct Row {
        bool multiValued;
        bool readOnly;
        const char* expected;
    };
    // The first row has both flags set and expects the multi-valued message, which pins down the
    // order of the two checks.
    const Row rows[] = {{true, true, "You cannot set a multi-valued property"},
                        {true, false, "You cannot set a multi-valued property"},
                        {false, true, "You cannot set a read-only property"}};
    for (const Row& row : rows) {
        Q7rbxProperty p("x", &kFakeTable, 1, "Q7R.Class", false, row.multiValued, row.readOnly, 0);
        std::string error;
        try {
            // Both pointers are null, so the refusal has to come before either the object or the
            // value is touched.
            p.setValue(nullptr, nullptr);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, row.expected);
        // The advertised access follows the read-only flag alone: the row {true, false} reports
        // public access, although setting it is refused.
        EXPECT_EQ(p.getSetAccess(), row.readOnly ? vplx::MemberAccessNone : vplx::MemberAccessPublic);
    }
    EXPECT_EQ(gCalls.count, 0);
}

TEST(ClassMetaDataTexts, NamesAndDescriptionsAreCopiedAndNeverNull) {
    std::string name = "Model", description = "A model";
    TestClassInfo described(name.c_str(), description.c_str(), &initObject);
    // Overwrites the buffers the class info was built from. Had it kept the pointers, the next
    // checks would read "changed".
    name.assign("changed");
    description.assign("changed");
    EXPECT_STREQ(described.getName(), "Model");
    EXPECT_STREQ(described.getDescription(), "A model");
    EXPECT_STREQ(described.getDetailedDescription(), "A model");
    // A null description must become an empty string, so that readers of it need no null check.
    TestClassInfo bare("Model", nullptr, &initObject);
    ASSERT_NE(bare.getDescription(), nullptr);
    EXPECT_STREQ(bare.getDescription(), "");
    EXPECT_STREQ(bare.getDetailedDescription(), "");
    EXPECT_EQ(bare.newInstanceStorage(), nullptr);
    EXPECT_TRUE(bare.hasInstanceRelease());
    EXPECT_TRUE(bare.isHandleClass());
    // An unknown handle only loses its binding.
    bare.releaseInstance(nullptr, &name);
}

TEST(ImmutableClassName, DotSeparatedPartsAreTested) {
    struct Row {
        const char* name;
        bool expected;
    };
    // One dot-separated part has to begin with "Immutable". "SequenceOfImmutableProperty" has it
    // only in the middle and fails, "A.B.ImmutableX" passes by its third part, and "Immutabl" is
    // one letter short.
    const Row rows[] = {{"Q7R.ImmutableProperty", true},
                        {"ImmutableProperty", true},
                        {"Q7R.Property", false},
                        {"Q7R.SequenceOfImmutableProperty", false},
                        {"Q7R.", false},
                        {"Q7R.Immutabl", false},
                        {"A.B.ImmutableX", true},
                        {"", false}};
    for (const Row& row : rows) EXPECT_EQ(Q7R::bx::isImmutableClassName(row.name), row.expected) << row.name;
}

// ---------------------------------------------------------------------------
// Change listeners: one holder per model and kind

TEST_F(BindingTest, ListenerRegisteredTwiceKeepsOneHolderAndTheLastName) {
    using Q7R::bx::ModelListenerKind;
    Q7R::bx::ModelListenerRegistry registry;
    // Captures nothing and gets its context through the first parameter, for which null is passed
    // here. It creates the holder and registers it with the model's deviant.
    auto maker = [](void*, ModelListenerKind kind, const Q7R::Model& m) {
        auto holder = new Q7R::internal::ListenerHolderBase(nullptr);
        // A Modifier would take the else branch too. In this test that kind is used only with a
        // null model, where the registration fails by throwing.
        if (kind == ModelListenerKind::Observer)
            m.getDeviant().registerObservingListener(holder);
        else
            m.getDeviant().registerValidatorOnCommit(holder);
    };
    registry.registerListener(ModelListenerKind::Observer, model, "first", maker, nullptr);
    // Same kind and same model as before, so only the recorded function name is replaced: the
    // library still counts one observer, and the name read back is "second".
    registry.registerListener(ModelListenerKind::Observer, model, "second", maker, nullptr);
    registry.registerListener(ModelListenerKind::Validator, model, "check", maker, nullptr);
    Q7R::internal::ModelCore* core = Q7R::internal::ModelCore::ofDeviant(model.getDeviant());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->listenerCount(model.getDeviant(), Q7R::internal::ListenerKind::Observer), 1u);
    EXPECT_EQ(core->listenerCount(model.getDeviant(), Q7R::internal::ListenerKind::Validator), 1u);
    // functionName gives a pointer that is null when nothing is recorded, so it is checked before
    // being dereferenced below.
    ASSERT_NE(registry.functionName(ModelListenerKind::Observer, model), nullptr);
    EXPECT_EQ(*registry.functionName(ModelListenerKind::Observer, model), "second");
    EXPECT_EQ(*registry.functionName(ModelListenerKind::Validator, model), "check");
    EXPECT_EQ(registry.size(ModelListenerKind::Modifier), 0u);

    // A null model is refused by the library and leaves nothing recorded.
    EXPECT_THROW(registry.registerListener(ModelListenerKind::Modifier, Q7R::Model(), "f", maker, nullptr),
                 std::exception);
    // The library throws during registration, so the entry must not be recorded beforehand, or
    // must be taken back; otherwise the size would be 1.
    EXPECT_EQ(registry.size(ModelListenerKind::Modifier), 0u);
    registry.clear();
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Tags

TEST(Tags, EveryStaticIsComputedAtLoadAndReused) {
    // A zero entry would mean a tag that was not computed at load.
    for (std::size_t i = 0; i < Q7R::bx::kTagCount; ++i)
        EXPECT_NE(Q7R::bx::detail::gTagStatics[i], 0u) << "tag " << i;
    const std::size_t computed = Q7R::bx::detail::tagComputations();
    // Equal counts show that each tag was computed once: with no entry zero, a repeated
    // computation would push the counter above kTagCount.
    EXPECT_EQ(computed, Q7R::bx::kTagCount);
    // The tags are the library's own for the same pairs.
    EXPECT_EQ(Q7R::bx::domainTag(), Q7R::CooperativeVisitor::internal::domainTag());
    EXPECT_EQ(Q7R::bx::typeTag<Q7R::NSInterface::ClassIntf>(),
              Q7R::CooperativeVisitor::internal::typeTag<Q7R::NSInterface::ClassIntf>());
    EXPECT_EQ(Q7R::bx::typeTag<Q7R::ReferenceCountingIntf>(),
              Q7R::CooperativeVisitor::internal::typeTag<Q7R::ReferenceCountingIntf>());
    EXPECT_EQ(Q7R::bx::detail::tagComputations(), computed) << "a use after load computed a tag again";
}

TEST(Tags, NarrowingKeepsTheDeviantAndNeedsNoTagForNull) {
    Q7R::initialize();
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Property property = model.create<Q7R::Property>();
    // A type that is a class narrows; one that is not gives null with the deviant.
    EXPECT_TRUE(Q7R::bx::castToImmutableClass(Q7R::ImmutableType(cls)) == cls);
    // A primitive type is a type but not a class, so the cast fails without an error and gives a
    // null implementation.
    Q7R::ImmutableClass notAClass = Q7R::bx::castToImmutableClass(Q7R::ImmutableType(model.create<Q7R::PrimitiveType>()));
    EXPECT_EQ(notAClass.getImpl(), nullptr);
    // Even a null result keeps the deviant of its source, so it still tells which model it came
    // from.
    EXPECT_EQ(notAClass.getDeviant(), model.getDeviant());
    // An immutable class object gives a usable mutable reference.
    Q7R::ClassObject mutableAgain = Q7R::bx::castToClassObject(Q7R::ImmutableObject(property));
    ASSERT_NE(mutableAgain.getImpl(), nullptr);
    EXPECT_TRUE(mutableAgain.isValid());
    // Taken after the casts above, so the comparison at the end covers only the cast of a null
    // type.
    const std::size_t computed = Q7R::bx::detail::tagComputations();
    Q7R::ImmutableClass none = Q7R::bx::castToImmutableClass(Q7R::ImmutableType());
    EXPECT_EQ(none.getImpl(), nullptr);
    EXPECT_EQ(Q7R::bx::detail::tagComputations(), computed);
}

// ---------------------------------------------------------------------------
// The generic invoker's own refusals

/// A host class being built that keeps what is added, for direct calls.
class CapturingClass : public vplx::PLXClass {
public:
    // addMethod hands over ownership, so the kept methods are deleted here, once the test is done
    // with its references to them.
    ~CapturingClass() {
        for (vplx::PLXMethodInfo* m : methods) delete m;
    }
    const char* getName() const override { return "Q7R.Capture"; }
    void addSuperclass(vplx::PLXNameID const&, bool, bool, bool) override {}
    void addMethod(vplx::PLXMethodInfo* method) override { methods.push_back(method); }
    // Properties are not kept, but they are handed over just the same, so each is deleted at once
    // to avoid a leak.
    void addProperty(vplx::PLXPropInfo* property) override { delete property; }
    std::vector<vplx::PLXMethodInfo*> methods;
};

// An empty label gives 0, so the 42 expected below shows that both arguments arrived: 2 * 21 with
// the label "x".
std::int32_t twice(std::int32_t n, const std::string& label) { return label.empty() ? 0 : 2 * n; }

TEST(GenericInvoker, ChecksTheInputCountAndEachArgument) {
    CapturingClass cls;
    // The argument names come as one comma-separated text; the blank after the comma is dropped,
    // since the signature must show "label".
    Q7R::bx::addStaticMethod(&cls, "twice", &twice, {}, "n, label");
    ASSERT_EQ(cls.methods.size(), 1u);
    vplx::PLXMethodInfo& method = *cls.methods[0];
    {
        // The signature is allocated for the caller, so it is held by a unique_ptr and freed at
        // the end of the block.
        std::unique_ptr<vplx::PLXMethodSignature> sig(method.getMethodSignature());
        ASSERT_EQ(sig->inputs().size(), 2u);
        EXPECT_EQ(std::string(sig->inputs()[0].type.c_str()), "int32 scalar");
        EXPECT_EQ(sig->inputs()[1].name, "label");
        EXPECT_EQ(std::string(sig->inputs()[1].type.c_str()), "char");
        ASSERT_EQ(sig->outputs().size(), 1u);
        EXPECT_EQ(std::string(sig->outputs()[0].type.c_str()), "int32 scalar");
        EXPECT_TRUE(method.isStatic());
    }
    Value label = Value::text("x");
    Value number = Value::int32(4);
    vplx::Slot inputs[2] = {vplx::Slot::fromInt32(21), vplx::Slot::fromArray(label.get())};
    // Both slots are filled, but only one is announced. The invoker must go by the count it is
    // given and not by what lies in the second slot.
    EXPECT_EQ(invokeError(method, 1, inputs), "Not enough input arguments: twice takes 2, got 1");
    // The second input is a number where text is required. Arguments are numbered from 1 in the
    // message, so the array index 1 is reported as "Argument 2".
    vplx::Slot wrong[2] = {vplx::Slot::fromInt32(21), vplx::Slot::fromArray(number.get())};
    EXPECT_EQ(invokeError(method, 2, wrong), "Argument 2 of twice must be char");
    // Starts at 0 to show that the generic invoker raises the count to 1 when it delivers a
    // result, the same rule that the has adapter follows.
    std::uint32_t outputCount = 0;
    vplx::Slot outputs[1];
    method.invoke(vplx::PLXClient::host(), &outputCount, outputs, 2, inputs);
    EXPECT_EQ(outputs[0].int32(), 42);
    EXPECT_EQ(outputCount, 1u);
    // An output count the host set stays.
    outputCount = 3;
    method.invoke(vplx::PLXClient::host(), &outputCount, outputs, 2, inputs);
    EXPECT_EQ(outputCount, 3u);
}

} // namespace
