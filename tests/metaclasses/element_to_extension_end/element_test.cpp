// tests/metaclasses/element_to_extension_end/element_test.cpp - the Element
// binding through the host: what it registers, the persistence kind as a
// "Q7R.PersistenceKind" object (an empty array is kind 0, a foreign object is
// refused), ownership (owner, owned elements and comments, allOwnedElements,
// mustBeOwned) on both classes, casts, and the meta-property list.
#include "metaclass_session.h"

#include "../../../metaclasses/element_to_extension_end/bindings.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {
namespace {

using Rows = std::vector<std::string>;
// Builds a row in the form memberRows returns: m("owner") gives "method owner" and p("owner")
// gives "property owner", so a method and a property of the same name stay apart.
std::string m(const char* name) { return std::string("method ") + name; }
std::string p(const char* name) { return std::string("property ") + name; }

/// An operation owning a parameter and a comment; the parameter owns a
/// comment of its own.
class ElementTest : public MetaclassTest {
protected:
    // The base class sets up first, and the model is made before the objects because each is
    // created inside it.
    void SetUp() override {
        MetaclassTest::SetUp();
        model = Q7R::testing::makeModel();
        operation = Q7R::narrowCast<Q7R::Element>(Q7R::testing::makeObject(model, "Operation"));
        parameter = Q7R::narrowCast<Q7R::Element>(Q7R::testing::makeObject(model, "Parameter"));
        comment = Q7R::narrowCast<Q7R::Element>(Q7R::testing::makeObject(model, "Comment"));
        note = Q7R::narrowCast<Q7R::Element>(Q7R::testing::makeObject(model, "Comment"));
        // The property name is written in its qualified form here, while OwnedComment is used
        // plain. After these three calls the operation owns the parameter and the comment, and the
        // parameter owns the note. The ownership tests below compare against exactly this tree.
        Q7R::ClassObject(operation).setOrAdd(Q7R::String("Q7R_Operation_OwnedParameter"), Q7R::Object(parameter));
        Q7R::ClassObject(operation).setOrAdd(Q7R::String("OwnedComment"), Q7R::Object(comment));
        Q7R::ClassObject(parameter).setOrAdd(Q7R::String("OwnedComment"), Q7R::Object(note));
    }
    void TearDown() override {
        // The element handles are let go first, then the model, then the base class shuts down.
        // The test framework destroys the fixture only after TearDown, so without these lines the
        // handles would outlive the base class's cleanup.
        operation = parameter = comment = note = Q7R::Element();
        model = Q7R::Model();
        MetaclassTest::TearDown();
    }
    // Hosts an object under the general Element class, whatever its concrete class is. Plain
    // host() keeps the concrete one, so an operation would come out as an operation and not as
    // Q7R.Element.
    static Value asElement(const Q7R::ImmutableObject& object, bool immutable) {
        return hostAs(object, immutable, immutable ? "Q7R.ImmutableElement" : "Q7R.Element");
    }
    /// The objects a host sequence holds, read through its "at".
    static std::vector<Q7R::ReferenceCountingIntf*> contents(const Value& sequence) {
        // Positions run from 1 to size, both included, as the host counts; an empty sequence gives
        // an empty vector. The order is kept, so tests can compare it with an exact list.
        std::vector<Q7R::ReferenceCountingIntf*> out;
        const auto n = static_cast<std::int32_t>(numberOf(call(sequence, "size")));
        // The temporary index lives until the whole expression ends, so the pointer from get()
        // stays valid during the call.
        for (std::int32_t i = 1; i <= n; ++i)
            out.push_back(boundTo(result(call(sequence, "at", {int32(i).get()}))).first);
        return out;
    }

    // Declared before the elements, and members are destroyed in reverse order, so the elements
    // would go before the model even if TearDown had not emptied them.
    Q7R::Model model;
    Q7R::Element operation, parameter, comment, note;
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(ElementTest, RowThirteenHandsOverElevenClassInfosInTheFrameOrder) {
    // Pairs of class name, without the "Q7R." prefix, and description. Two element classes, one
    // meta-property class, four sequences and four iterators make eleven. The vectors are compared
    // whole, so order and wording both count.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ImmutableElement", ""},
        {"Element", ""},
        {"ElementMetaProperty", "This class has static methods to access meta properties"},
        {"SequenceOfElement", "A sequence of Element whose values can be changed"},
        {"SequenceOfImmutableElement", "A sequence of Element whose values can be changed"},
        {"ImmutableSequenceOfElement", "A sequence of Element whose values cannot be changed"},
        {"ImmutableSequenceOfImmutableElement", "A sequence of ImmutableElement whose values cannot be changed"},
        {"ElementIterator", "An iterator for traversing a modifiable list of Element objects"},
        {"ImmutableElementIterator", "An iterator for traversing a non-modifiable list of ImmutableElement objects"},
        {"ElementImmutableIterator", "An iterator for traversing a modifiable list of Element objects"},
        {"ImmutableElementImmutableIterator",
         "An iterator for traversing a non-modifiable list of ImmutableElement objects"},
    };
    EXPECT_EQ(classInfosOfRow(13, "registerElementClasses"), expected);
    Q7R::bx::createElementClassInfos(nullptr);  // nothing, no crash
}

TEST_F(ElementTest, BothClassesRegisterTheirMembersInOrder) {
    // Ownership can be read but not written from here: both classes have hasOwner and getOwner,
    // and neither has setOwner or removeOwner. Persistence is the one property with set and
    // remove, on the mutable class.
    EXPECT_EQ(memberRows("Q7R.ImmutableElement"),
              (Rows{m("Q7R.ImmutableElement"), m("MetaClass"), m("MetaProperty"), m("allOwnedElements"),
                    m("mustBeOwned"), m("getMetaType"), m("hasPersistence"), m("getPersistence"), p("persistence"),
                    m("getOwnedElements"), p("ownedElement"), m("hasOwner"), m("getOwner"), p("owner"),
                    m("getOwnedComments"), p("ownedComment"), m("cast"), m("cast")}));
    EXPECT_EQ(memberRows("Q7R.Element"),
              (Rows{m("Q7R.Element"), m("MetaClass"), m("MetaProperty"), m("allOwnedElements"), m("mustBeOwned"),
                    m("getMetaType"), m("hasPersistence"), m("removePersistence"), m("setPersistence"),
                    m("getPersistence"), p("persistence"), m("getOwnedElements"), p("ownedElement"), m("hasOwner"),
                    m("getOwner"), p("owner"), m("getOwnedComments"), p("ownedComment"), m("cast")}));
    // Ten names follow the constructor. Classes derived from Element list their own
    // meta-properties first and end with Uri as this one does.
    EXPECT_EQ(memberRows("Q7R.ElementMetaProperty"),
              (Rows{m("Q7R.ElementMetaProperty"), m("Persistence"), m("OwnedElement"), m("Owner"), m("OwnedComment"),
                    m("AppliedStereotypeInstance"), m("ModelQ7R"), m("ContainerQ7R"), m("ContaineeQ7R"),
                    m("RootModel"), m("Uri")}));
}

TEST_F(ElementTest, TheTwoHierarchiesStaySeparate) {
    for (const auto& c : {std::pair<const char*, const char*>{"Q7R.Element", "Q7R.ClassObject"},
                          {"Q7R.ImmutableElement", "Q7R.ImmutableClassObject"}}) {
        const vplx::host::ClassDesc desc = describe(c.first);
        // Exactly one superclass on each side, so each hierarchy is a single line up to its root.
        ASSERT_EQ(desc.superclasses.size(), 1u) << c.first;
        EXPECT_EQ(desc.superclasses[0].name, c.second);
    }
    // The whole set of ancestors is compared, so an immutable class appearing above Q7R.Element
    // would fail. In the host a mutable element is therefore not an immutable one by inheritance;
    // the two sides meet through casts.
    EXPECT_EQ(ancestors("Q7R.Element"), (std::set<std::string>{"Q7R.ClassObject", "Q7R.Object"}));
    EXPECT_EQ(ancestors("Q7R.ImmutableElement"),
              (std::set<std::string>{"Q7R.ImmutableClassObject", "Q7R.ImmutableObject"}));
    // The immutable class changes nothing.
    for (const auto& method : describe("Q7R.ImmutableElement").methods)
        EXPECT_TRUE(method.name.rfind("set", 0) != 0 && method.name.rfind("remove", 0) != 0) << method.name;
}

// One expected method signature. The attributes are compared as a whole number, so a change in one
// flag fails the row.
struct SignatureCase {
    const char* className;
    const char* method;
    std::uint32_t attributes;
    // Compared with the first output. A method that declares no outputs, such as setPersistence,
    // is matched by an empty text.
    const char* output;
    std::vector<std::pair<std::string, std::string>> inputs;  // (name, type), self included
};

TEST_F(ElementTest, SignaturesAndWords) {
    // The self input is not always typed with the class itself: getMetaType takes the root class
    // of its side, Q7R.Object or Q7R.ImmutableObject. The static methods MetaClass and
    // MetaProperty have no self, and the input of cast has no name.
    const SignatureCase cases[] = {
        {"Q7R.Element", "MetaClass", 520, "Q7R.ImmutableClass", {}},
        {"Q7R.ImmutableElement", "MetaClass", 8, "Q7R.ImmutableClass", {}},
        {"Q7R.Element", "MetaProperty", 8, "Q7R.ElementMetaProperty", {}},
        {"Q7R.Element", "allOwnedElements", 0, "Q7R.ImmutableSequenceOfImmutableElement", {{"self", "Q7R.Element"}}},
        {"Q7R.ImmutableElement", "mustBeOwned", 0, "logical scalar", {{"self", "Q7R.ImmutableElement"}}},
        {"Q7R.Element", "getMetaType", 2, "Q7R.ImmutableType", {{"self", "Q7R.Object"}}},
        {"Q7R.ImmutableElement", "getMetaType", 2, "Q7R.ImmutableType", {{"self", "Q7R.ImmutableObject"}}},
        {"Q7R.Element", "setPersistence", 512, "", {{"self", "Q7R.Element"}, {"value", "Q7R.PersistenceKind"}}},
        {"Q7R.Element", "getPersistence", 512, "Q7R.PersistenceKind", {{"self", "Q7R.Element"}}},
        {"Q7R.Element", "removePersistence", 512, "", {{"self", "Q7R.Element"}}},
        {"Q7R.Element", "getOwnedElements", 512, "Q7R.ImmutableSequenceOfElement", {{"self", "Q7R.Element"}}},
        {"Q7R.ImmutableElement", "getOwnedElements", 512, "Q7R.ImmutableSequenceOfImmutableElement",
         {{"self", "Q7R.ImmutableElement"}}},
        {"Q7R.Element", "getOwner", 512, "Q7R.Element", {{"self", "Q7R.Element"}}},
        {"Q7R.ImmutableElement", "getOwner", 512, "Q7R.ImmutableElement", {{"self", "Q7R.ImmutableElement"}}},
        {"Q7R.Element", "getOwnedComments", 512, "Q7R.SequenceOfComment", {{"self", "Q7R.Element"}}},
        {"Q7R.ImmutableElement", "getOwnedComments", 512, "Q7R.ImmutableSequenceOfImmutableComment",
         {{"self", "Q7R.ImmutableElement"}}},
        {"Q7R.Element", "cast", 8, "Q7R.Object", {{"", "Q7R.Object"}}},
    };
    for (const SignatureCase& c : cases) {
        const std::string where = std::string(c.className) + "." + c.method;
        const std::vector<vplx::host::MethodDesc> found = methodsNamed(describe(c.className), c.method);
        // Must be fatal, because the checks below read the first entry.
        ASSERT_FALSE(found.empty()) << where;
        EXPECT_EQ(found[0].attributes, c.attributes) << where;
        EXPECT_EQ(found[0].outputs.empty() ? std::string() : found[0].outputs[0], c.output) << where;
        // The descriptions are copied into plain pairs so that number, order, names and types of
        // the inputs are checked in one comparison.
        std::vector<std::pair<std::string, std::string>> inputs;
        for (const auto& in : found[0].inputs) inputs.emplace_back(in.name, in.type);
        EXPECT_EQ(inputs, c.inputs) << where;
    }
    // The loop looks at the first method of each name only, so the second cast of the immutable
    // class is counted separately.
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutableElement"), "cast").size(), 2u);
    for (const char* cls : {"Q7R.Element", "Q7R.ImmutableElement"})
        for (const auto& property : describe(cls).properties)
            if (property.name == "persistence") {
                EXPECT_EQ(property.type, "Q7R.PersistenceKind") << cls;
            }
}

// ---------------------------------------------------------------------------
// Persistence

TEST_F(ElementTest, PersistenceCrossesAsAKindObject) {
    // The kind is set in the library and read through the host, on both classes. The parameter is
    // the target of the writes, so a kind has to travel from one element to another.
    operation.setPersistence(Q7R::PersistenceKind::Transient);
    Value element = asElement(operation, false);
    Value view = asElement(operation, true);
    Value target = asElement(parameter, false);

    Value transient = result(call(element, "getPersistence"));
    EXPECT_EQ(transient.className(), "Q7R.PersistenceKind");
    EXPECT_EQ(result(call(view, "getPersistence")).className(), "Q7R.PersistenceKind");
    EXPECT_EQ(result(vplx::host::getProperty(view.get(), "persistence")).className(), "Q7R.PersistenceKind");
    Value extension = result(vplx::host::getProperty(element.get(), "persistence"));

    // Handed back, the object keeps its kind (method and property).
    ASSERT_TRUE(call(target, "setPersistence", {transient.get()}));
    // A kind object is not tied to the element it was read from: the one taken from the operation
    // sets the parameter.
    EXPECT_EQ(parameter.getPersistence(), Q7R::PersistenceKind::Transient);
    // The parameter already holds Transient, so the operation moves on to Extension first.
    // Otherwise a property write that did nothing would still pass.
    operation.setPersistence(Q7R::PersistenceKind::Extension);
    Value asObject = result(call(element, "getPersistence"));
    ASSERT_TRUE(vplx::host::setProperty(target.get(), "persistence", asObject.get()));
    EXPECT_EQ(parameter.getPersistence(), Q7R::PersistenceKind::Extension);
    (void)extension;

    // [] is kind 0, through the method and the property.
    Value none = Value::empty();
    ASSERT_TRUE(call(target, "setPersistence", {none.get()}));
    EXPECT_EQ(parameter.getPersistence(), Q7R::PersistenceKind(0));
    // Puts a named kind back between the two empty-array writes, so that the second zero has to
    // come from the property and not be left over from the method.
    parameter.setPersistence(Q7R::PersistenceKind::Transient);
    ASSERT_TRUE(vplx::host::setProperty(target.get(), "persistence", none.get()));
    EXPECT_EQ(parameter.getPersistence(), Q7R::PersistenceKind(0));

    // has and remove over the reflective table.
    EXPECT_TRUE(truthOf(call(target, "hasPersistence")));
    // The last write stored kind 0, and hasPersistence still answered true above. Zero is a stored
    // value like the others; it takes removal to make the property absent.
    ASSERT_TRUE(call(target, "removePersistence"));
    EXPECT_FALSE(truthOf(call(target, "hasPersistence")));
    // The immutable view reports the same absence, since it looks at the same parameter.
    EXPECT_FALSE(truthOf(call(asElement(parameter, true), "hasPersistence")));
}

TEST_F(ElementTest, AKindInputHoldingAnotherObjectIsRefusedAndChangesNothing) {
    // The value that has to survive every refused write below.
    parameter.setPersistence(Q7R::PersistenceKind::Transient);
    Value target = asElement(parameter, false);
    // The comment is a perfectly good element, so what is refused is its class and not an unusable
    // object.
    Value foreign = asElement(comment, false);
    CallResult byMethod = call(target, "setPersistence", {foreign.get()});
    EXPECT_FALSE(byMethod.ok);
    // The object itself counts as argument 1 of a method call, which makes the kind argument 2.
    // For a property write the new value is the one argument counted, hence "Argument 1" below.
    EXPECT_EQ(byMethod.error, "Argument 2 of setPersistence must be Q7R.PersistenceKind");
    CallResult byProperty = vplx::host::setProperty(target.get(), "persistence", foreign.get());
    EXPECT_FALSE(byProperty.ok);
    EXPECT_EQ(byProperty.error, "Argument 1 of property set must be Q7R.PersistenceKind");
    // A number or a text is no kind object either.
    EXPECT_FALSE(call(target, "setPersistence", {Value::real(1).get()}).ok);
    // The text spells the name of an existing kind, but names are not looked up: a caller has to
    // pass a kind object.
    EXPECT_FALSE(call(target, "setPersistence", {text("Transient").get()}).ok);
    EXPECT_EQ(parameter.getPersistence(), Q7R::PersistenceKind::Transient);
    // The read-only view offers no way to set it.
    EXPECT_FALSE(vplx::host::setProperty(asElement(parameter, true).get(), "persistence", Value::empty().get()).ok);
    // On the mutable class an empty array would have been accepted as kind 0, so the refusal comes
    // from the view being read-only and not from the value.
    EXPECT_EQ(parameter.getPersistence(), Q7R::PersistenceKind::Transient);
}

// ---------------------------------------------------------------------------
// Ownership

TEST_F(ElementTest, OwnerAndOwnedElementsOnBothClasses) {
    // The operation is the top of the tree and the parameter sits one level down, which gives one
    // element without an owner and one with.
    Value element = asElement(operation, false);
    Value operationView = asElement(operation, true);
    Value view = asElement(parameter, true);

    EXPECT_FALSE(truthOf(call(operationView, "hasOwner")));
    EXPECT_EQ(result(call(operationView, "getOwnedElements")).className(), "Q7R.ImmutableSequenceOfImmutableElement");
    // The factory-base accessors find immutable objects too.
    EXPECT_TRUE(truthOf(call(view, "hasOwner")));
    Value owner = result(call(view, "getOwner"));
    // Comparing host objects shows that the answer stays on the side it was asked from: the view
    // yields the operation's immutable object, and the mutable parameter, two lines down, yields
    // the mutable one.
    EXPECT_EQ(owner.object(), operationView.object());
    EXPECT_EQ(result(vplx::host::getProperty(view.get(), "owner")).object(), owner.object());
    EXPECT_EQ(result(call(asElement(parameter, false), "getOwner")).object(), element.object());

    Value owned = result(call(element, "getOwnedElements"));
    EXPECT_EQ(owned.className(), "Q7R.ImmutableSequenceOfElement");
    // Direct children only, the parameter before the comment. The note belongs to the parameter
    // and is missing here, unlike in allOwnedElements.
    EXPECT_EQ(contents(owned), (std::vector<Q7R::ReferenceCountingIntf*>{parameter.getImpl(), comment.getImpl()}));
    Value comments = result(call(element, "getOwnedComments"));
    // Comments come in a sequence that can be changed, while the owned elements come in one that
    // cannot, although both were read from the same mutable element.
    EXPECT_EQ(comments.className(), "Q7R.SequenceOfComment");
    EXPECT_NE(boundTo(comments).first, nullptr);
    EXPECT_EQ(result(vplx::host::getProperty(element.get(), "ownedComment")).className(), "Q7R.SequenceOfComment");
    EXPECT_EQ(result(call(view, "getOwnedComments")).className(), "Q7R.ImmutableSequenceOfImmutableComment");

    // The message depends on the property and is the same on both classes. Many-valued properties
    // are refused as such even where the class is read-only, and the single-valued owner is
    // read-only even on the mutable class.
    const std::pair<const char*, const char*> refusals[] = {
        {"ownedElement", "You cannot set a multi-valued property"},
        {"ownedComment", "You cannot set a multi-valued property"},
        {"owner", "You cannot set a read-only property"},
    };
    for (const auto& r : refusals)
        for (const Value* self : {&element, &view})
            EXPECT_EQ(vplx::host::setProperty(self->get(), r.first, owned.get()).error, r.second) << r.first;
}

TEST_F(ElementTest, AllOwnedElementsIsTransitiveAndMustBeOwnedIsTheMetaclasss) {
    // Both classes give the same read-only sequence type, and the result does not depend on the
    // side asked.
    for (bool immutable : {false, true}) {
        Value all = result(call(asElement(operation, immutable), "allOwnedElements"));
        EXPECT_EQ(all.className(), "Q7R.ImmutableSequenceOfImmutableElement");
        // The order is fixed: the operation's own children come first, then what they own. Going
        // down each branch before the next would have put the note ahead of the comment.
        EXPECT_EQ(contents(all), (std::vector<Q7R::ReferenceCountingIntf*>{parameter.getImpl(), comment.getImpl(),
                                                                          note.getImpl()}));
    }
    Value leaf = result(call(asElement(note, false), "allOwnedElements"));
    // An element that owns nothing gives an empty sequence, not a null or an error.
    EXPECT_EQ(numberOf(call(leaf, "size")), 0);

    // The operation has no owner in this model and still answers true. The answer describes what
    // its metaclass demands, not how the object currently stands.
    EXPECT_TRUE(truthOf(call(asElement(operation, false), "mustBeOwned")));
    EXPECT_TRUE(truthOf(call(asElement(comment, true), "mustBeOwned")));
    Q7R::Object package = Q7R::testing::makeObject(model, "Package");
    EXPECT_FALSE(truthOf(call(asElement(package, true), "mustBeOwned"))) << "a package may stand at the top";
    // The count is raised from 0.
    vplx::host::CallOptions noOutputs;
    // No outputs are requested on purpose. The method has a value to return, so it reports one
    // output even then, and a caller must be ready to take it.
    noOutputs.outputCount = 0;
    // callMethod takes the object apart from the arguments, so the argument list is empty.
    CallResult r = vplx::host::callMethod(asElement(operation, false).get(), "mustBeOwned", {}, noOutputs);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 1u);
}

TEST_F(ElementTest, CastGivesTheSameObjectOrNull) {
    Value op = host(operation);
    Value cast = result(callClass("Q7R.Element", "cast", {op.get()}));
    EXPECT_EQ(cast.object(), op.object());
    // The model is an object of the library but not an element, which makes it the fitting case
    // for a cast that fails.
    Value modelHost = host(model);
    CallResult notAnElement = callClass("Q7R.Element", "cast", {modelHost.get()});
    ASSERT_TRUE(notAnElement.ok) << notAnElement.error;
    // The call itself succeeded; the output is an object bound to nothing. Checking ok alone would
    // not reveal the failed cast.
    EXPECT_EQ(boundTo(notAnElement.output(0)).first, nullptr);
    // The immutable cast of a comment gives that comment.
    Value fromComment = result(callClass("Q7R.ImmutableElement", "cast", {host(comment, true).get()}, 0));
    EXPECT_EQ(boundTo(fromComment).first, comment.getImpl());
    Value fromMutable = result(callClass("Q7R.ImmutableElement", "cast", {op.get()}, 1));
    // From a mutable operation the immutable cast gives the immutable form of its concrete class,
    // not a bare Q7R.ImmutableElement.
    EXPECT_EQ(fromMutable.className(), "Q7R.ImmutableOperation");
    EXPECT_EQ(boundTo(result(callClass("Q7R.ImmutableElement", "cast", {host(model, true).get()}, 0))).first, nullptr);
}

TEST_F(ElementTest, MetaPropertiesRunFromPersistenceToUri) {
    // The library numbers these from 1: Persistence is 1 and Uri, the last of ten, is 10.
    // Comparing the bound pointers shows that the host returns the library's own object and not a
    // copy.
    EXPECT_EQ(boundTo(result(callClass("Q7R.ElementMetaProperty", "Persistence"))).first,
              Q7R::ImmutableElement::MetaProperty::internalGetMetaProperty(1).getImpl());
    EXPECT_EQ(boundTo(result(callClass("Q7R.ElementMetaProperty", "Uri"))).first,
              Q7R::ImmutableElement::MetaProperty::internalGetMetaProperty(10).getImpl());
    // The inherited ones are ClassObject's own.
    EXPECT_EQ(boundTo(result(callClass("Q7R.ElementMetaProperty", "Uri"))).first,
              boundTo(result(callClass("Q7R.ClassObjectMetaProperty", "Uri"))).first);
    EXPECT_EQ(result(callClass("Q7R.Element", "MetaClass")).className(), "Q7R.ImmutableClass");
    // MetaClass is asked on the mutable class and compared with the immutable class in the
    // library, so both sides share one metaclass object.
    EXPECT_EQ(boundTo(result(callClass("Q7R.Element", "MetaClass"))).first,
              Q7R::ImmutableElement::MetaClass().getImpl());
}

} // namespace
} // namespace metaclass_test
