// tests/metaclasses/association_to_class_object/class_object_test.cpp - the
// ClassObject binding through the host: what it registers (class infos,
// member orders, superclasses, argument names, attribute words), the generic
// value access by name and by meta-property on both classes, the read-only
// properties and their refusals, the meta-property class, and the text
// inputs that are refused before the library is reached.
#include "metaclass_session.h"

#include "../../../metaclasses/association_to_class_object/bindings.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {
namespace {

using Rows = std::vector<std::string>;
// Expected rows are compared as whole strings with what memberRows gives, so the kind word and the
// single space belong to the format: m("get") makes "method get" and p("uri") makes "property
// uri".
std::string m(const char* name) { return std::string("method ") + name; }
std::string p(const char* name) { return std::string("property ") + name; }

// Compared with the whole error text, so a change of even one character in the binding's message
// fails the null reference test.
constexpr const char* kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

/// The names of the inputs after the object, joined by ", ".
std::string argumentNames(const vplx::host::MethodDesc& method) {
    std::string names;
    for (const auto& in : method.inputs) {
        // The object is itself an input, named "self". Skipping it leaves just the arguments a
        // caller writes.
        if (in.name == "self") continue;
        // The separator depends on names being non-empty after the first argument. That holds even
        // for an unnamed one, because it adds "-".
        if (!names.empty()) names += ", ";
        // An unnamed input still has to be counted, so it shows as "-". Two inputs called "name"
        // and "" give "name, -", while an empty result means that the method takes nothing besides
        // the object.
        names += in.name.empty() ? "-" : in.name;
    }
    return names;
}

// Gives each test a fresh model with two operations in it: one typed, on which the calls are made,
// and one held as a plain object, which serves as the value to set, find and remove. Tests change
// the model freely because nothing carries over to the next one.
class ClassObjectTest : public MetaclassTest {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, so the library objects below are
        // made and dropped while its setup is in force.
        MetaclassTest::SetUp();
        model = Q7R::testing::makeModel("urn:class-object-test");
        operation = Q7R::narrowCast<Q7R::Operation>(Q7R::testing::makeObject(model, "Operation"));
        other = Q7R::testing::makeObject(model, "Operation");
    }
    void TearDown() override {
        // The handles are emptied by hand because the fixture's members are destroyed only after
        // TearDown has returned, which would be after the base class has cleaned up. The model
        // goes last, after the objects made in it.
        operation = Q7R::Operation();
        other = Q7R::Object();
        model = Q7R::Model();
        MetaclassTest::TearDown();
    }
    /// The object announced under a class object class of either side.
    Value asClassObject(const Q7R::ImmutableObject& object, bool immutable) {
        // One flag picks both the side and the class name, so a mutable object cannot be paired
        // with the immutable class name by mistake.
        return hostAs(object, immutable, immutable ? "Q7R.ImmutableClassObject" : "Q7R.ClassObject");
    }
    /// The host object of a meta-property of Operation (by its static method).
    static Value operationProperty(const char* name) { return result(callClass("Q7R.OperationMetaProperty", name)); }

    Q7R::Model model;
    Q7R::Operation operation;
    Q7R::Object other;
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(ClassObjectTest, RowFourteenHandsOverElevenClassInfosInTheFrameOrder) {
    // Each pair is a class name without its "Q7R." prefix and its description, where "" stands for
    // a class registered without one. The first two classes have none.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ImmutableClassObject", ""},
        {"ClassObject", ""},
        {"ClassObjectMetaProperty", "This class has static methods to access meta properties"},
        {"SequenceOfClassObject", "A sequence of ClassObject whose values can be changed"},
        {"SequenceOfImmutableClassObject", "A sequence of ClassObject whose values can be changed"},
        {"ImmutableSequenceOfClassObject", "A sequence of ClassObject whose values cannot be changed"},
        {"ImmutableSequenceOfImmutableClassObject",
         "A sequence of ImmutableClassObject whose values cannot be changed"},
        {"ClassObjectIterator", "An iterator for traversing a modifiable list of ClassObject objects"},
        {"ImmutableClassObjectIterator",
         "An iterator for traversing a non-modifiable list of ImmutableClassObject objects"},
        {"ClassObjectImmutableIterator", "An iterator for traversing a modifiable list of ClassObject objects"},
        {"ImmutableClassObjectImmutableIterator",
         "An iterator for traversing a non-modifiable list of ImmutableClassObject objects"},
    };
    // Comparing whole vectors checks the number of classes, their order and their descriptions in
    // one step, so a new class needs its pair at the right position above.
    EXPECT_EQ(classInfosOfRow(14, "registerClassObjectClasses"), expected);
    Q7R::bx::createClassObjectClassInfos(nullptr);  // nothing, no crash
}

// Order matters as much as presence here: the rows are compared as sequences, so a member that is
// registered twice, left out or moved fails the test.
TEST_F(ClassObjectTest, BothClassesRegisterTheirMembersInOrder) {
    // The tail that both classes share. Each property row follows the methods that read it, for
    // example hasUri, getUri and then uri.
    const Rows closing = {m("getMetaClass"), m("getMetaType"), m("getAppliedStereotypeInstances"),
                          p("appliedStereotypeInstance"), m("getModelQ7R"), p("modelQ7R"), m("hasContainerQ7R"),
                          m("getContainerQ7R"), p("containerQ7R"), m("getContaineeQ7Rs"), p("containeeQ7R"),
                          m("hasRootModel"), m("getRootModel"), p("rootModel"), m("hasUri"), m("getUri"), p("uri")};
    // A repeated name is an overload: one row takes a property name as text, the other a
    // meta-property. The shared tail comes after these, then cast.
    Rows immutable = {m("Q7R.ImmutableClassObject"), m("MetaClass"), m("MetaProperty"), m("toString"), m("get"),
                      m("get"), m("getOne"), m("getOne"), m("has"), m("has")};
    immutable.insert(immutable.end(), closing.begin(), closing.end());
    // The immutable class has two casts, one from Q7R.ImmutableObject and one from Q7R.Object. The
    // mutable class has just one, from Q7R.Object.
    immutable.insert(immutable.end(), {m("cast"), m("cast")});
    // The same start as the immutable class, with the six rows that change values (setOrAdd,
    // remove and removeOne, two overloads of each) placed between has and the shared tail.
    Rows mutableRows = {m("Q7R.ClassObject"), m("MetaClass"), m("MetaProperty"), m("toString"), m("get"), m("get"),
                        m("getOne"), m("getOne"), m("has"), m("has"), m("setOrAdd"), m("setOrAdd"), m("remove"),
                        m("remove"), m("removeOne"), m("removeOne")};
    mutableRows.insert(mutableRows.end(), closing.begin(), closing.end());
    mutableRows.push_back(m("cast"));
    EXPECT_EQ(memberRows("Q7R.ImmutableClassObject"), immutable);
    EXPECT_EQ(memberRows("Q7R.ClassObject"), mutableRows);
    // The meta-property class has one method for each of the six properties, with a capital first
    // letter and in singular form: getContaineeQ7Rs above corresponds to ContaineeQ7R here.
    EXPECT_EQ(memberRows("Q7R.ClassObjectMetaProperty"),
              (Rows{m("Q7R.ClassObjectMetaProperty"), m("AppliedStereotypeInstance"), m("ModelQ7R"),
                    m("ContainerQ7R"), m("ContaineeQ7R"), m("RootModel"), m("Uri")}));
}

// The mutable class derives from Q7R.Object and the immutable one from Q7R.ImmutableObject;
// neither lists the other as its superclass.
TEST_F(ClassObjectTest, EachClassHasOneSuperclassOnItsOwnSide) {
    for (const auto& c : {std::pair<const char*, const char*>{"Q7R.ClassObject", "Q7R.Object"},
                          {"Q7R.ImmutableClassObject", "Q7R.ImmutableObject"}}) {
        const vplx::host::ClassDesc desc = describe(c.first);
        // An assertion rather than an expectation, because the next lines read element 0 and must
        // not run on an empty list.
        ASSERT_EQ(desc.superclasses.size(), 1u) << c.first;
        EXPECT_EQ(desc.superclasses[0].name, c.second);
        // All three flags are pinned: the first and third must be set and the second clear.
        EXPECT_TRUE(desc.superclasses[0].flags[0] && !desc.superclasses[0].flags[1] && desc.superclasses[0].flags[2]);
    }
    EXPECT_EQ(ancestors("Q7R.ClassObject"), std::set<std::string>{"Q7R.Object"});
    EXPECT_TRUE(describe("Q7R.ClassObjectMetaProperty").superclasses.empty());
}

// One expected method row. The strings are in the form that the loop below builds from the
// registered description, so both sides compare as plain text.
struct SignatureCase {
    const char* className;
    const char* method;
    // Position among the methods of the same name, counted from 0 in registration order. For get,
    // 0 is the overload by name and 1 the one by meta-property.
    std::size_t overload;
    std::uint32_t attributes;
    // An empty text means that the method declares no output, as for setOrAdd.
    const char* output;
    const char* names;   // of the inputs after the object, "-" for an empty name
    const char* inputs;  // their types, joined by ", "
};

TEST_F(ClassObjectTest, SignaturesNamesAndWordsOfBothClasses) {
    // The attribute word is compared whole, so one extra bit fails a row. MetaClass shows it: on
    // the mutable class the word is 520, which is 512 + 8, and on the immutable class it is 8. In
    // this table bit 8 is set for MetaClass, MetaProperty, cast and Uri.
    const SignatureCase cases[] = {
        {"Q7R.ClassObject", "toString", 0, 0, "char vector", "", ""},
        {"Q7R.ClassObject", "get", 0, 0, "Q7R.SequenceOfObject", "name", "char vector"},
        {"Q7R.ClassObject", "get", 1, 0, "Q7R.SequenceOfObject", "prop", "Q7R.ImmutableProperty"},
        {"Q7R.ClassObject", "getOne", 0, 0, "Q7R.Object", "name", "char vector"},
        {"Q7R.ClassObject", "getOne", 1, 0, "Q7R.Object", "prop", "Q7R.ImmutableProperty"},
        {"Q7R.ClassObject", "has", 0, 0, "logical scalar", "name", "char vector"},
        {"Q7R.ClassObject", "has", 1, 0, "logical scalar", "prop", "Q7R.ImmutableProperty"},
        {"Q7R.ClassObject", "setOrAdd", 0, 0, "", "name, val", "char vector, Q7R.Object"},
        {"Q7R.ClassObject", "setOrAdd", 1, 0, "", "prop, val", "Q7R.ImmutableProperty, Q7R.Object"},
        {"Q7R.ClassObject", "remove", 0, 0, "", "name, val", "char vector, Q7R.Object"},
        {"Q7R.ClassObject", "remove", 1, 0, "", "prop, val", "Q7R.ImmutableProperty, Q7R.Object"},
        {"Q7R.ClassObject", "removeOne", 0, 0, "", "name", "char vector"},
        {"Q7R.ClassObject", "removeOne", 1, 0, "", "prop", "Q7R.ImmutableProperty"},
        {"Q7R.ClassObject", "getMetaClass", 0, 0, "Q7R.ImmutableClass", "", ""},
        {"Q7R.ClassObject", "getMetaType", 0, 2, "Q7R.ImmutableType", "", ""},
        {"Q7R.ClassObject", "MetaClass", 0, 520, "Q7R.ImmutableClass", "", ""},
        {"Q7R.ClassObject", "MetaProperty", 0, 8, "Q7R.ClassObjectMetaProperty", "", ""},
        {"Q7R.ClassObject", "getUri", 0, 512, "char vector", "", ""},
        {"Q7R.ClassObject", "hasUri", 0, 512, "logical scalar", "", ""},
        {"Q7R.ClassObject", "getContaineeQ7Rs", 0, 512, "Q7R.ImmutableSequenceOfClassObject", "", ""},
        {"Q7R.ClassObject", "getAppliedStereotypeInstances", 0, 512, "Q7R.SequenceOfStereotypeObject", "", ""},
        {"Q7R.ClassObject", "getContainerQ7R", 0, 512, "Q7R.ClassObject", "", ""},
        {"Q7R.ClassObject", "getRootModel", 0, 512, "Q7R.Model", "", ""},
        {"Q7R.ClassObject", "cast", 0, 8, "Q7R.Object", "-", "Q7R.Object"},
        // The immutable class: the same rows without argument names.
        {"Q7R.ImmutableClassObject", "get", 0, 0, "Q7R.ImmutableSequenceOfImmutableObject", "-", "char vector"},
        {"Q7R.ImmutableClassObject", "get", 1, 0, "Q7R.ImmutableSequenceOfImmutableObject", "-",
         "Q7R.ImmutableProperty"},
        {"Q7R.ImmutableClassObject", "getOne", 0, 0, "Q7R.ImmutableObject", "-", "char vector"},
        {"Q7R.ImmutableClassObject", "getOne", 1, 0, "Q7R.ImmutableObject", "-", "Q7R.ImmutableProperty"},
        {"Q7R.ImmutableClassObject", "has", 1, 0, "logical scalar", "-", "Q7R.ImmutableProperty"},
        {"Q7R.ImmutableClassObject", "getMetaClass", 0, 0, "Q7R.ImmutableClass", "", ""},
        {"Q7R.ImmutableClassObject", "MetaClass", 0, 8, "Q7R.ImmutableClass", "", ""},
        {"Q7R.ImmutableClassObject", "getContaineeQ7Rs", 0, 512, "Q7R.ImmutableSequenceOfImmutableClassObject", "",
         ""},
        {"Q7R.ImmutableClassObject", "getModelQ7R", 0, 512, "Q7R.ImmutableModel", "", ""},
        {"Q7R.ImmutableClassObject", "cast", 0, 8, "Q7R.ImmutableObject", "-", "Q7R.ImmutableObject"},
        {"Q7R.ImmutableClassObject", "cast", 1, 8, "Q7R.ImmutableObject", "-", "Q7R.Object"},
        {"Q7R.ClassObjectMetaProperty", "Uri", 0, 8, "Q7R.ImmutableProperty", "", ""},
    };
    for (const SignatureCase& c : cases) {
        // Names the row in a failure message, for example "Q7R.ClassObject.get#1" for the second
        // overload of get.
        const std::string where = std::string(c.className) + "." + c.method + "#" + std::to_string(c.overload);
        const std::vector<vplx::host::MethodDesc> found = methodsNamed(describe(c.className), c.method);
        // Guards the index on the next line: overload 1 needs at least two methods of that name. A
        // missing overload ends the test here, whereas the expectations below report a wrong row
        // and go on to the next.
        ASSERT_GT(found.size(), c.overload) << where;
        const vplx::host::MethodDesc& method = found[c.overload];
        EXPECT_EQ(method.attributes, c.attributes) << where;
        // Reading the first output of a method that has none would be out of range, so an empty
        // list compares as "". Only the first output is looked at.
        EXPECT_EQ(method.outputs.empty() ? std::string() : method.outputs[0], c.output) << where;
        EXPECT_EQ(argumentNames(method), c.names) << where;
        std::string types;
        for (const auto& in : method.inputs) {
            if (in.name == "self") continue;
            // Skips self as argumentNames does, so names and types stay aligned: "name, val" goes
            // with "char vector, Q7R.Object".
            types += (types.empty() ? "" : ", ") + in.type;
        }
        EXPECT_EQ(types, c.inputs) << where;
    }
    // The immutable class has none of the changes.
    for (const char* change : {"setOrAdd", "remove", "removeOne"})
        EXPECT_TRUE(methodsNamed(describe("Q7R.ImmutableClassObject"), change).empty()) << change;
    // Neither class has the full standard set.
    for (const char* cls : {"Q7R.ClassObject", "Q7R.ImmutableClassObject"})
        for (const char* absent : {"isvalid", "clone", "cloneTo", "destroy", "getByteSize", "getInterfaceByteSize",
                                   "asDeviant", "asImmutable"})
            EXPECT_TRUE(methodsNamed(describe(cls), absent).empty()) << cls << "." << absent;
}

TEST_F(ClassObjectTest, PropertiesAreReadOnlyAndUriCarriesItsWord) {
    for (const char* cls : {"Q7R.ClassObject", "Q7R.ImmutableClassObject"}) {
        const vplx::host::ClassDesc desc = describe(cls);
        // Six is also the number of properties offered by the meta-property class; a new property
        // changes both.
        ASSERT_EQ(desc.properties.size(), 6u) << cls;
        for (const auto& property : desc.properties) {
            // accessors holds words, and none of them may be "set". This checks the property's
            // description; the test of refused writes checks what happens when one is set.
            EXPECT_EQ(std::count(property.accessors.begin(), property.accessors.end(), "set"), 0)
                << cls << "." << property.name;
            // Comparing two truth values tests both directions: uri must carry bit 2048 and the
            // other five properties must not.
            EXPECT_EQ((property.attributes & 2048u) != 0, property.name == "uri") << cls << "." << property.name;
        }
        // No set or remove method for any of them.
        for (const auto& method : desc.methods)
            EXPECT_TRUE(method.name.rfind("set", 0) != 0 || method.name == "setOrAdd") << cls << "." << method.name;
    }
}

// ---------------------------------------------------------------------------
// The generic value access

TEST_F(ClassObjectTest, AValueSetByNameReadsBackByPropertyAndByName) {
    // The operation is announced as Q7R.ClassObject, so the calls below go through that class's
    // methods and not through those of its own host class.
    Value object = asClassObject(operation, false);
    Value value = host(other);
    Value redefined = operationProperty("RedefinedOperation");
    // Several calls below pass this meta-property as their argument, so the test stops here if it
    // is not one.
    ASSERT_EQ(redefined.className(), "Q7R.ImmutableProperty");

    // setOrAdd leaves an output count of 0 at 0.
    vplx::host::CallOptions noOutputs;
    noOutputs.outputCount = 0;
    vplx::host::CallResult added =
        vplx::host::callMethod(object.get(), "setOrAdd", {text("RedefinedOperation").get(), value.get()}, noOutputs);
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_EQ(added.outputCount, 0u);

    // The value was set by name and is read by meta-property: both overloads must reach the same
    // slot of the object.
    Value one = result(call(object, "getOne", {redefined.get()}));
    EXPECT_EQ(one.object(), value.object()) << "the same host object of the value";
    // This sequence is kept on purpose. It is asked for its size again after the value is removed,
    // without a second call of get.
    Value all = result(call(object, "get", {text("RedefinedOperation").get()}));
    EXPECT_EQ(all.className(), "Q7R.SequenceOfObject");
    EXPECT_EQ(numberOf(call(all, "size")), 1);
    EXPECT_EQ(result(call(object, "get", {redefined.get()})).className(), "Q7R.SequenceOfObject");
    EXPECT_TRUE(truthOf(call(object, "has", {text("RedefinedOperation").get()})));
    EXPECT_TRUE(truthOf(call(object, "has", {redefined.get()})));

    // has with an output count of 0 answers all the same.
    vplx::host::CallResult has = vplx::host::callMethod(object.get(), "has", {redefined.get()}, noOutputs);
    ASSERT_TRUE(has.ok) << has.error;
    // Unlike setOrAdd, has raises the requested count of 0 to 1 and delivers its answer as the
    // number 1.0.
    ASSERT_EQ(has.outputCount, 1u);
    EXPECT_EQ(has.output(0).number(), 1.0);

    vplx::host::CallResult removed =
        vplx::host::callMethod(object.get(), "removeOne", {text("RedefinedOperation").get()}, noOutputs);
    ASSERT_TRUE(removed.ok) << removed.error;
    EXPECT_EQ(removed.outputCount, 0u);
    EXPECT_FALSE(truthOf(call(object, "has", {text("RedefinedOperation").get()})));
    EXPECT_EQ(numberOf(call(all, "size")), 0) << "the sequence is the library's live one";

    // By property, and remove of one given value.
    ASSERT_TRUE(call(object, "setOrAdd", {redefined.get(), value.get()}));
    // Read directly from the library, so the check does not depend on the host methods under test.
    EXPECT_EQ(Q7R::ImmutableClassObject(operation).get(Q7R::String("RedefinedOperation")).size(), 1u);
    vplx::host::CallResult gone =
        vplx::host::callMethod(object.get(), "remove", {redefined.get(), value.get()}, noOutputs);
    ASSERT_TRUE(gone.ok) << gone.error;
    EXPECT_EQ(gone.outputCount, 0u);
    EXPECT_EQ(Q7R::ImmutableClassObject(operation).get(Q7R::String("RedefinedOperation")).size(), 0u);
    // Together with the calls above, these lines run setOrAdd, remove and removeOne in both
    // overloads. The check through has uses the meta-property even where the change was made by
    // name.
    ASSERT_TRUE(call(object, "setOrAdd", {text("RedefinedOperation").get(), value.get()}));
    ASSERT_TRUE(call(object, "remove", {text("RedefinedOperation").get(), value.get()}));
    EXPECT_FALSE(truthOf(call(object, "has", {redefined.get()})));
    ASSERT_TRUE(call(object, "setOrAdd", {text("RedefinedOperation").get(), value.get()}));
    ASSERT_TRUE(call(object, "removeOne", {redefined.get()}));
    EXPECT_FALSE(truthOf(call(object, "has", {redefined.get()})));
}

// Covers the read-only side: what the view answers must be immutable too, and the view must not be
// accepted where the mutable class is required.
TEST_F(ClassObjectTest, TheImmutableViewAnswersImmutableObjectsAndSequences) {
    // Set through the library because the immutable class offers no method that changes a value.
    Q7R::ClassObject(operation).setOrAdd(Q7R::String("RedefinedOperation"), other);
    Value view = asClassObject(operation, true);
    Value all = result(call(view, "get", {text("RedefinedOperation").get()}));
    EXPECT_EQ(all.className(), "Q7R.ImmutableSequenceOfImmutableObject");
    EXPECT_EQ(numberOf(call(all, "size")), 1);
    Value one = result(call(view, "getOne", {operationProperty("RedefinedOperation").get()}));
    // The signature declares only Q7R.ImmutableObject; the value arrives under the immutable class
    // of its actual kind, an operation.
    EXPECT_EQ(one.className(), "Q7R.ImmutableOperation");
    // Asking for the immutable host object of the same library object twice gives one and the same
    // host object.
    EXPECT_EQ(one.object(), host(other, true).object());
    EXPECT_EQ(textOf(call(view, "toString")), Q7R::ImmutableObject(operation).toString());
    EXPECT_EQ(result(call(view, "getMetaClass")).className(), "Q7R.ImmutableClass");
    // A read-only view is no class object of the mutable side.
    EXPECT_FALSE(callClass("Q7R.ClassObject", "setOrAdd", {view.get(), text("RedefinedOperation").get(),
                                                           host(other).get()}, 0)
                     .ok);
    EXPECT_EQ(Q7R::ImmutableClassObject(operation).get(Q7R::String("RedefinedOperation")).size(), 1u);
}

// An error raised by the library must arrive as a failed call with its text unchanged, not end the
// process or turn into an empty answer.
TEST_F(ClassObjectTest, TheLibrarysRefusalsComeBackAsHostErrors) {
    Value object = asClassObject(operation, false);
    CallResult unknown = call(object, "getOne", {text("Nope").get()});
    EXPECT_FALSE(unknown.ok);
    // The message names the object's own metaclass, Operation, although the host object was
    // announced as a ClassObject.
    EXPECT_EQ(unknown.error, "Operation has no property Nope");
    // "" is a text: it reaches the library, which knows no such property.
    CallResult empty = call(object, "has", {text("").get()});
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, "Operation has no property ");
    // A derived property cannot be changed.
    EXPECT_FALSE(call(object, "setOrAdd", {text("Owner").get(), host(other).get()}).ok);
}

/// The error a method record of a class object class raises when invoked
/// directly with `inputs` (no host type check on the way); "" for none.
template <class Info>
std::string directError(const char* className, const char* method, std::size_t overload,
                        const std::vector<qvArray*>& inputs) {
    // The recording class stands in for the host's class object: initializeClass adds its method
    // records to it, and the wanted one is then picked from that list and invoked.
    RecordingClass cls(className);
    // Adding 4 skips the prefix "Q7R.", so "Q7R.ClassObject" becomes "ClassObject". className must
    // therefore start with these four characters.
    Info info(className + 4);
    info.initializeClass(&cls, nullptr);
    // Counts only records of the wanted name, since the name test comes first and cuts the
    // condition short. For overload 1 the first match compares 0 with 1 and is passed over; the
    // second compares 1 with 1 and is invoked.
    std::size_t seen = 0;
    for (vplx::PLXMethodInfo* record : cls.methods) {
        if (std::string(record->getName()) != method || seen++ != overload) continue;
        // Asks for one output, the number of slots provided in outputs.
        std::uint32_t count = 1;
        vplx::Slot outputs[1];
        std::vector<vplx::Slot> slots;
        for (qvArray* in : inputs) slots.push_back(vplx::Slot::fromArray(in));
        try {
            record->invoke(nullptr, &count, outputs, static_cast<std::uint32_t>(slots.size()), slots.data());
        } catch (const std::exception& e) {
            // The text is copied into the returned string before the exception object goes away.
            return e.what();
        }
        // No Value takes over this answer, so it is destroyed here. The null check covers a call
        // that put nothing into the slot.
        if (outputs[0].array() != nullptr) qvDestroyArray(outputs[0].array());
        return "";
    }
    // Without this failure, a method that is not registered would return "" and look like one that
    // raised no error.
    ADD_FAILURE() << className << "." << method << "#" << overload << " not registered";
    return "";
}

// Texts cross by one conversion: an array holding no text is refused before
// the library is called, whatever the method; the host refuses it first when
// it chooses the overload itself.
TEST_F(ClassObjectTest, ATextInputHoldingNoTextIsRefusedBeforeTheLibrary) {
    // One value is present from the start, so a remove or removeOne that got through in spite of
    // the bad text would show in the count at the end.
    Q7R::ClassObject(operation).setOrAdd(Q7R::String("RedefinedOperation"), other);
    Value object = asClassObject(operation, false);
    Value view = asClassObject(operation, true);
    Value value = host(other);
    Value none = Value::empty();
    Value number = Value::real(3);
    // Three ways of not being text: an empty array, a number and a host object.
    for (const Value* notText : {&none, &number, &value}) {
        const std::string what = notText->toString();
        for (const char* method : {"get", "getOne", "has"}) {
            // Overload 0 is the one by name. The object counts as argument 1, which makes the text
            // argument 2 in the message.
            EXPECT_EQ(directError<Q7R::bx::ClassObjectWrapper>("Q7R.ClassObject", method, 0,
                                                               {object.get(), notText->get()}),
                      std::string("Argument 2 of ") + method + " must be char vector")
                << method << "(" << what << ")";
            EXPECT_EQ(directError<Q7R::bx::ImmutableClassObjectWrapper>("Q7R.ImmutableClassObject", method, 0,
                                                                        {view.get(), notText->get()}),
                      std::string("Argument 2 of ") + method + " must be char vector")
                << method << "(" << what << ")";
            // The same call through the host must fail as well. Only the failure is checked,
            // because the host may refuse with its own message before the method is reached.
            EXPECT_FALSE(callClass("Q7R.ClassObject", method, {object.get(), notText->get()}, 0).ok) << method;
        }
        for (const char* method : {"setOrAdd", "remove"}) {
            // The object and the value are both good here, so the text in the middle is the only
            // input that can be refused.
            EXPECT_EQ(directError<Q7R::bx::ClassObjectWrapper>("Q7R.ClassObject", method, 0,
                                                               {object.get(), notText->get(), value.get()}),
                      std::string("Argument 2 of ") + method + " must be char vector")
                << method << "(" << what << ")";
            EXPECT_FALSE(callClass("Q7R.ClassObject", method, {object.get(), notText->get(), value.get()}, 0).ok)
                << method;
        }
        // Stands outside the loops because removeOne takes no value, and the immutable class does
        // not have it.
        EXPECT_EQ(directError<Q7R::bx::ClassObjectWrapper>("Q7R.ClassObject", "removeOne", 0,
                                                           {object.get(), notText->get()}),
                  "Argument 2 of removeOne must be char vector")
            << what;
    }
    EXPECT_EQ(Q7R::ImmutableClassObject(operation).get(Q7R::String("RedefinedOperation")).size(), 1u)
        << "nothing changed";
}

// An empty array in the place of the object stands for a null reference. It must give the one
// fixed message, whichever method is called and on either class.
TEST_F(ClassObjectTest, AnEmptyObjectRaisesTheNullReferenceMessage) {
    Value none = Value::empty();
    for (const char* method : {"toString", "getMetaClass", "getUri", "getModelQ7R", "hasRootModel"}) {
        EXPECT_EQ(callClass("Q7R.ClassObject", method, {none.get()}).error, kNullRef) << method;
        EXPECT_EQ(callClass("Q7R.ImmutableClassObject", method, {none.get()}).error, kNullRef) << method;
    }
    // The property name is a proper text, so the message can come only from the empty object.
    EXPECT_EQ(callClass("Q7R.ClassObject", "getOne", {none.get(), text("Name").get()}, 0).error, kNullRef);
    EXPECT_EQ(callClass("Q7R.ClassObject", "removeOne", {none.get(), text("Name").get()}, 0).error, kNullRef);
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(ClassObjectTest, ContainmentModelAndUri) {
    // Adding the parameter to the operation through the generic access makes the operation its
    // container, which the rest of the test looks at from both ends.
    Q7R::Object parameter = Q7R::testing::makeObject(model, "Parameter");
    Q7R::ClassObject(operation).setOrAdd(Q7R::String("Q7R_Operation_OwnedParameter"), parameter);
    Value object = asClassObject(operation, false);
    Value view = asClassObject(operation, true);

    // (Parameter has no host class yet: its object is looked at before the
    // sequence announces it under its own class name.)
    Value inner = asClassObject(parameter, false);
    EXPECT_TRUE(truthOf(call(inner, "hasContainerQ7R")));
    EXPECT_EQ(result(call(inner, "getContainerQ7R")).object(), host(operation).object());
    // Lets go of the host object made under Q7R.ClassObject. While it was held, front could answer
    // with that same object, and the class name expected below would not be Q7R.Parameter.
    inner = Value();

    Value containees = result(call(object, "getContaineeQ7Rs"));
    EXPECT_EQ(containees.className(), "Q7R.ImmutableSequenceOfClassObject");
    ASSERT_EQ(numberOf(call(containees, "size")), 1);
    Value first = result(call(containees, "front"));
    EXPECT_EQ(first.className(), "Q7R.Parameter") << "a mutable object";
    // Compares the library object behind the host object, which shows that the sequence hands out
    // the parameter itself and not a copy.
    EXPECT_EQ(boundTo(first).first, parameter.getImpl());
    EXPECT_EQ(result(call(view, "getContaineeQ7Rs")).className(), "Q7R.ImmutableSequenceOfImmutableClassObject");
    EXPECT_EQ(result(vplx::host::getProperty(object.get(), "containeeQ7R")).className(),
              "Q7R.ImmutableSequenceOfClassObject");

    // The operation lies directly in the model, so it has no container, yet it still has a model
    // and a root model.
    EXPECT_FALSE(truthOf(call(object, "hasContainerQ7R")));

    EXPECT_EQ(result(call(object, "getModelQ7R")).object(), host(model).object());
    // The view must answer with the immutable host object of the model, not with the mutable one
    // expected on the line above.
    EXPECT_EQ(result(call(view, "getModelQ7R")).object(), host(model, true).object());
    EXPECT_TRUE(truthOf(call(object, "hasRootModel")));
    EXPECT_EQ(result(vplx::host::getProperty(object.get(), "rootModel")).object(), host(model).object());
    EXPECT_EQ(result(call(object, "getAppliedStereotypeInstances")).className(), "Q7R.SequenceOfStereotypeObject");
    EXPECT_EQ(result(call(view, "getAppliedStereotypeInstances")).className(),
              "Q7R.ImmutableSequenceOfImmutableStereotypeObject");

    // "uri" reads as getUri, on both classes.
    const std::string uri = textOf(call(object, "getUri"));
    // Only the start is fixed: the model's URI followed by "#". What comes after it identifies the
    // object and is not pinned; the checks below just require the same text each time.
    EXPECT_EQ(uri.rfind("urn:class-object-test#", 0), 0u) << uri;
    EXPECT_EQ(result(vplx::host::getProperty(object.get(), "uri")).text(), uri);
    EXPECT_EQ(result(vplx::host::getProperty(view.get(), "uri")).text(), uri);
    EXPECT_EQ(textOf(call(view, "getUri")), uri);
    EXPECT_TRUE(truthOf(call(view, "hasUri")));
}

// Refused writes come in two kinds. Five properties raise a message of the binding, depending on
// whether they hold many values or one, and uri is refused by the host itself.
TEST_F(ClassObjectTest, SettingAPropertyIsRefusedWithItsMessage) {
    Value object = asClassObject(operation, false);
    Value view = asClassObject(operation, true);
    Value value = host(other);
    // The same operation is offered to every property, although it is no model for modelQ7R, for
    // instance. The message depends on the property alone.
    const std::pair<const char*, const char*> cases[] = {
        {"appliedStereotypeInstance", "You cannot set a multi-valued property"},
        {"containeeQ7R", "You cannot set a multi-valued property"},
        {"modelQ7R", "You cannot set a read-only property"},
        {"containerQ7R", "You cannot set a read-only property"},
        {"rootModel", "You cannot set a read-only property"},
    };
    for (const auto& c : cases)
        for (const Value* self : {&object, &view})
            EXPECT_EQ(vplx::host::setProperty(self->get(), c.first, value.get()).error, c.second) << c.first;
    // "uri" has no setter: the host refuses the write, nothing changes.
    const std::string before = Q7R::ImmutableClassObject(operation).getUri();
    Value changed = text("urn:changed");
    for (const Value* self : {&object, &view}) {
        CallResult write = vplx::host::setProperty(self->get(), "uri", changed.get());
        EXPECT_FALSE(write.ok);
        // The wording belongs to the host, so the test asks only that there is an error text.
        EXPECT_FALSE(write.error.empty());
    }
    EXPECT_EQ(Q7R::ImmutableClassObject(operation).getUri(), before);
}

// The order of the names is part of the contract, since the library finds these properties by
// index.
TEST_F(ClassObjectTest, MetaPropertiesAreTheSixOwnInIndexOrder) {
    const char* names[] = {"AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R", "ContaineeQ7R", "RootModel",
                           "Uri"};
    for (std::uint32_t i = 0; i < 6; ++i) {
        vplx::host::CallOptions noOutputs;
        noOutputs.outputCount = 0;
        // Asks for no output; the method must still deliver its property and set the count to 1,
        // as has does.
        CallResult r = vplx::host::invoke("Q7R.ClassObjectMetaProperty", names[i], {}, noOutputs);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.outputCount, 1u) << "the count is 1 afterwards";
        EXPECT_EQ(r.output(0).className(), "Q7R.ImmutableProperty");
        // The library's index starts at 1 while the array starts at 0, hence i + 1: "ModelQ7R" at
        // position 1 must be bound to meta-property 2.
        EXPECT_EQ(boundTo(r.output(0)).first,
                  Q7R::ImmutableClassObject::MetaProperty::internalGetMetaProperty(i + 1).getImpl())
            << names[i];
    }
    Value meta = result(callClass("Q7R.ClassObject", "MetaProperty"));
    EXPECT_EQ(meta.className(), "Q7R.ClassObjectMetaProperty");
}

// A cast to ClassObject narrows nothing that the host can see: the object keeps the class of its
// actual kind.
TEST_F(ClassObjectTest, CastKeepsClassObjectsAndMetaClassIsTheLibrarys) {
    // getMetaClass of an object is its own metaclass.
    EXPECT_EQ(boundTo(result(call(asClassObject(operation, false), "getMetaClass"))).first,
              Q7R::ImmutableOperation::MetaClass().getImpl());
    Value object = host(operation);
    Value cast = result(callClass("Q7R.ClassObject", "cast", {object.get()}));
    // The cast hands back the very host object it was given, not a new one for the same library
    // object.
    EXPECT_EQ(cast.object(), object.object());
    Value immutable = result(callClass("Q7R.ImmutableClassObject", "cast", {object.get()}, 1));
    // Casting a mutable object on the immutable class changes the side but not the kind, so the
    // answer is an immutable operation.
    EXPECT_EQ(immutable.className(), "Q7R.ImmutableOperation");
    Value fromView = result(callClass("Q7R.ImmutableClassObject", "cast", {host(operation, true).get()}, 0));
    EXPECT_EQ(fromView.object(), host(operation, true).object());
    Value metaClass = result(callClass("Q7R.ClassObject", "MetaClass"));
    EXPECT_EQ(metaClass.className(), "Q7R.ImmutableClass");
    // Called on the class, MetaClass gives the metaclass of ClassObject itself, whereas
    // getMetaClass above gives that of the operation. The mutable class is compared with the
    // library's immutable one because both must be bound to the same metaclass.
    EXPECT_EQ(boundTo(metaClass).first, Q7R::ImmutableClassObject::MetaClass().getImpl());
}

} // namespace
} // namespace metaclass_test
