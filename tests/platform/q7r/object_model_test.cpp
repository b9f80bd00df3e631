// tests/platform/q7r/object_model_test.cpp - references, slots, composite
// ownership, live sequences, lifetime across models, kinds and the package
// functions over the meta model.
#include "live_counts_fixture.h"

#include <regex>

namespace {

// Adds nothing to LiveCountsTest. Each case builds the models and objects it needs as locals, so
// no case depends on what another left behind.
class ObjectModelTest : public LiveCountsTest {};

TEST_F(ObjectModelTest, ReferencesCountAndConvert) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation op = model.create<Q7R::Operation>();
    // The count is taken as a baseline and not assumed to be 1, so the checks below hold however
    // many references exist besides op.
    const int base = op.getImpl()->numRef();
    {
        Q7R::Operation copy = op;
        Q7R::ImmutableOperation imm = op;                 // mutable -> immutable
        Q7R::ImmutableObject io = imm;                    // -> ImmutableObject
        Q7R::Object o = op;                               // -> Object
        Q7R::NamedElement named = op;                     // -> a mutable superclass
        Q7R::ImmutableMultiplicityElement multi = op;     // second superclass line
        // The six are copy, imm, io, o, named and multi: each conversion yields a further counted
        // reference to the same object, not a new object.
        EXPECT_EQ(base + 6, op.getImpl()->numRef());
        EXPECT_TRUE(io == op && o == op && named == op && multi == op);
        const Q7R::Operation& same = copy;
        copy = same;                                      // self-assignment changes nothing
        // The right-hand side is a temporary reference to the same object with another deviant.
        // Its own count is gone again at the end of the statement and copy still holds one, so the
        // total stays at base + 6.
        copy = Q7R::Operation(op.getImpl(), model.createDeviantWithName("d").getDeviant());
        EXPECT_EQ(base + 6, op.getImpl()->numRef());      // same object: only the deviant changed
        EXPECT_NE(op.getDeviant(), copy.getDeviant());
        EXPECT_TRUE(copy == op);                          // identity ignores the deviant
    }
    // The six references ended with the block. A higher number here would mean that one of the
    // conversions or assignments kept a count it did not give back.
    EXPECT_EQ(base, op.getImpl()->numRef());
    // These are compile-time checks: a conversion added later that drops immutability or narrows
    // implicitly stops the build. The size check likewise limits a reference to its object and its
    // deviant, so a further member or a virtual function would break it.
    static_assert(!std::is_convertible_v<Q7R::ImmutableOperation, Q7R::Operation>, "immutable stays immutable");
    static_assert(!std::is_convertible_v<Q7R::Object, Q7R::Operation>, "no implicit narrowing");
    static_assert(sizeof(Q7R::Operation) == 2 * sizeof(void*), "two words");
    // The reported name depends on the kind of reference as well as on the object: the same op is
    // an Operation through Object and an ImmutableOperation through ImmutableObject.
    EXPECT_EQ("Q7R.Operation", Q7R::Object(op).getFullyQualifiedVplxTypeName());
    EXPECT_EQ("Q7R.ImmutableOperation", Q7R::ImmutableObject(op).getFullyQualifiedVplxTypeName());
    // Only the first 13 characters, the length of "Q7R.Operation", are compared, so the rest of
    // the text may vary.
    EXPECT_EQ("Q7R.Operation", op.toString().substr(0, 13));
}

TEST_F(ObjectModelTest, CompositeOwnershipMovesAndDerivedPropertiesFollow) {
    Q7R::Model model = Q7R::createModel();
    auto a = makeNamed<Q7R::Package>(model, "A");
    auto b = makeNamed<Q7R::Package>(model, "B");
    auto c = makeNamed<Q7R::Class>(model, "C");
    // This single store is the only link made between A and C. Owner, Namespace and both qualified
    // names below are read from C without having been set on it.
    a.setOrAdd("PackagedElement", c);
    EXPECT_TRUE(c.getOne("Owner") == a);
    EXPECT_TRUE(c.getOne("Namespace") == a);
    EXPECT_EQ("A::C", std::string(c.getQualifiedName()));
    EXPECT_EQ("A.C", std::string(c.getQualifiedNameWithSeperator(".")));
    // Derived unions and addresses follow the stored properties.
    Q7R::Property area = makeNamed<Q7R::Property>(model, "area");
    c.setOrAdd("OwnedAttribute", area);
    // Attribute and Feature are not written anywhere in this test. They show area because it was
    // stored in OwnedAttribute. Each text is the type name, a space and the object's name.
    EXPECT_EQ(std::vector<Q7R::String>{"Q7R.Property area"}, c.getValuesAsText("Attribute"));
    EXPECT_EQ(std::vector<Q7R::String>{"Q7R.Property area"}, c.getValuesAsText("Feature"));
    EXPECT_EQ(std::vector<Q7R::String>{"Q7R.Class C"}, a.getValuesAsText("OwnedType"));
    // C and area are missing from the list because each has an owner by now; only the two
    // top-level packages remain.
    EXPECT_EQ((std::vector<Q7R::String>{"Q7R.Package A", "Q7R.Package B"}), model.getValuesAsText("Unparented"));
    // The URI is set after C was created and C still reports it, so the address is not fixed at
    // creation. C is the third object made in this model, and its number is 2.
    model.setUri("urn:m");
    EXPECT_EQ(std::vector<Q7R::String>{"urn:m#2"}, c.getValuesAsText("Uri"));
    b.setOrAdd("PackagedElement", c);  // an object has one owner: it moves
    EXPECT_TRUE(c.getOne("Owner") == b);
    EXPECT_TRUE(a.getValuesAsText("PackagedElement").empty());
    EXPECT_EQ(std::vector<Q7R::String>{"Q7R.Class C"}, b.getValuesAsText("OwnedElement"));
    // The store is checked against the property's type at run time, since setOrAdd takes the
    // property by name. The error names both the value's metaclass and the property.
    EXPECT_Q7R_ERROR(c.setOrAdd("OwnedAttribute", c), "A Class is not a Property (property OwnedAttribute of Class)");
    // inner goes into b first, so putting b into inner would close a ring of containers, in which
    // no object is outermost.
    Q7R::Package inner = model.create<Q7R::Package>();
    b.setOrAdd("PackagedElement", inner);
    EXPECT_Q7R_ERROR(inner.setOrAdd("PackagedElement", b), "An object cannot contain itself or one of its containers");
    // Destroying a container destroys its content; references to it drop out.
    Q7R::Property attr = model.create<Q7R::Property>();
    // attr has no owner, so destroying b does not reach it. It only refers to c, which lets the
    // test see what becomes of a reference whose target is destroyed.
    attr.setOrAdd("Type", c);
    b.destroy();
    EXPECT_FALSE(b.isValid());
    EXPECT_FALSE(c.isValid());
    EXPECT_FALSE(inner.isValid());
    EXPECT_TRUE(attr.getOne("Type").isNull());
    // Six objects were created. Destroying b took inner and c with it, and area through c, which
    // leaves two.
    EXPECT_EQ(2u, model.allObjects().size());  // a and attr
    model.beginTransaction();
    // The destruction takes place inside a transaction that is cancelled, so it is taken back, and
    // the reference held from before is valid again without being fetched anew.
    a.destroy();
    model.cancelTransaction();
    EXPECT_TRUE(a.isValid());
}

TEST_F(ObjectModelTest, SlotSequencesAreLiveAndChecked) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Class g1 = model.create<Q7R::Class>();
    Q7R::Class g2 = model.create<Q7R::Class>();
    const auto& m = Q7R::NSInterface::ClassIntf::sIntrospectiveMethods;
    // The property is addressed by its index, 2, and the result is wrapped again as a sequence of
    // ImmutableClass to get typed elements. It is a view onto cls and not a copy: changes made
    // through supers are changes to the object.
    Q7R::Sequence<Q7R::ImmutableClass> supers(m.sequenceGet(cls.getImpl(), cls.getDeviant(), 2, false).getImpl(),
                                              cls.getDeviant());  // SuperClass
    supers.push_back(g1);
    // g1 was appended and g2 is now put before it, so the order is g2, g1.
    supers.push_front(g2);
    EXPECT_EQ(2, supers.size());
    EXPECT_TRUE(supers.front() == g2);
    EXPECT_TRUE(supers.contains(g1));
    EXPECT_Q7R_ERROR(supers.push_back(g1), "The property SuperClass of Class holds each value once");
    // Positions start at 1. With two elements 1 and 2 are valid; 3 is past the end, and 0 has an
    // error of its own, so a caller who counts from zero is told so.
    EXPECT_Q7R_ERROR(supers.at(3), "sequence index out of bounds");
    EXPECT_Q7R_ERROR(supers.at(0), "sequence index must be positive");
    int seen = 0;
    // The iterator is advanced with next().
    for (auto it = supers.begin(); it != supers.end(); it.next()) ++seen;
    EXPECT_EQ(2, seen);
    // The return value is the number of elements removed. Since the property holds each value
    // once, it is 1 here, and g1 stays.
    EXPECT_EQ(1, supers.removeAll(g2));
    EXPECT_EQ(1, m.count(cls.getImpl(), cls.getDeviant(), 2));  // the object changed
    // Transactions see sequence changes like any other.
    model.beginTransaction("seq");
    // After the commit the undo restores g1, and the same supers shows it without being fetched
    // again.
    supers.clear();
    model.commitTransaction();
    model.undo();
    EXPECT_EQ(1, supers.size());
    // A read-only view refuses changes; values come out typed.
    Q7R::Sequence<Q7R::Object> attrs = m.sequenceGet(cls.getImpl(), cls.getDeviant(), 7, false);  // Attribute
    // cls has no attributes, so there is nothing to clear, and the call still fails: the refusal
    // depends on the property and not on the content.
    EXPECT_Q7R_ERROR(attrs.clear(), "Cannot change the read-only property Attribute of Class");
    Q7R::OpaqueExpression expr = model.create<Q7R::OpaqueExpression>();
    // The same wrapping for a property that holds strings, again addressed by index. The values
    // pushed here are read back below through the object, under the name Body.
    Q7R::Sequence<Q7R::String> bodies(
        Q7R::NSInterface::OpaqueExpressionIntf::sIntrospectiveMethods.sequenceGet(expr.getImpl(), expr.getDeviant(), 1, false)
            .getImpl(),
        expr.getDeviant());
    bodies.push_back(Q7R::String("x + 1"));
    bodies.push_back(Q7R::String("y"));
    EXPECT_EQ("y", std::string(bodies.at(2)));
    EXPECT_EQ((std::vector<Q7R::String>{"x + 1", "y"}), expr.getValuesAsText("Body"));
}

TEST_F(ObjectModelTest, ObjectsOutliveTheirModelAsOrphansAndNothingLeaks) {
    // survivor, like crossRef and its model, is declared outside the block so that it is still
    // held when the inner model goes away.
    Q7R::Class survivor;
    Q7R::Model other = Q7R::createModel();
    Q7R::Property crossRef = other.create<Q7R::Property>();
    {
        Q7R::Model model = Q7R::createModel();
        survivor = model.create<Q7R::Class>();
        survivor.setName("S");
        Q7R::Class cycleA = model.create<Q7R::Class>();
        Q7R::Class cycleB = model.create<Q7R::Class>();
        cycleA.setOrAdd("SuperClass", cycleB);
        // Reference counting alone cannot free two objects that hold each other, so ending the
        // model has to break such a pair.
        cycleB.setOrAdd("SuperClass", cycleA);  // a reference cycle inside the model
        Q7R::FactoryObject f = model.create<Q7R::Factory>();
        // This is a second kind of cycle: the model holds the object, and the object names the
        // model.
        f.setOrAdd("Model", model);             // an object naming its own model
        // A reference from another model would never be shown: refused.
        EXPECT_Q7R_ERROR(crossRef.setOrAdd("Type", survivor),
                         "A Class of another model cannot be stored in the property Type of Property");
    }
    // survivor still refers to its object, so it is not null but invalid. The error below
    // therefore differs from the one for a null reference, and it can still name the metaclass.
    EXPECT_FALSE(survivor.isValid());
    EXPECT_Q7R_ERROR(survivor.getName(), "The model of this Class no longer exists");
    EXPECT_TRUE(crossRef.getOne("Type").isNull());  // the orphan is not shown
}

TEST_F(ObjectModelTest, CloneCopiesValuesAndContentIntoAnotherModel) {
    Q7R::Model source = Q7R::createModel();
    Q7R::Model target = Q7R::createModel();
    Q7R::Class cls = source.create<Q7R::Class>();
    cls.setName("Shape");
    Q7R::Property attr = source.create<Q7R::Property>();
    attr.setName("area");
    cls.setOrAdd("OwnedAttribute", attr);
    attr.setOrAdd("Type", cls);  // points into the copied content: remapped

    // The copy is created in target together with its owned content, so attr is copied although
    // only cls is named.
    Q7R::Class copy = cls.clone(target);
    EXPECT_FALSE(copy == cls);
    EXPECT_EQ("Shape", std::string(copy.getName()));
    EXPECT_TRUE(copy.getModelOf() == target);
    std::vector<Q7R::String> attrs = copy.getValuesAsText("OwnedAttribute");
    ASSERT_EQ(1u, attrs.size());
    EXPECT_EQ("Q7R.Property area", std::string(attrs[0]));
    Q7R::ImmutableObject copiedAttr = copy.getOne("OwnedElement");
    EXPECT_FALSE(copiedAttr == attr);
    // The general reference has to be narrowed before a property can be read by name. Type must
    // lead to the copy: had it kept pointing at cls, target would hold a reference into another
    // model.
    EXPECT_TRUE(Q7R::narrowCast<Q7R::ImmutableClassObject>(copiedAttr).getOne("Type") == copy);
    EXPECT_EQ(2u, source.allObjects().size());  // the source is unchanged: cls and attr
    // cloneTo overwrites the values of an existing object.
    Q7R::Class other = target.create<Q7R::Class>();
    // other exists already and has no name, so the values are written into it. The name it shows
    // afterwards can only come from cls.
    cls.cloneTo(other, Q7R::CloneKind(Q7R::CloneKind::IncludeAllAssociations));
    EXPECT_EQ("Shape", std::string(other.getName()));
    EXPECT_Q7R_ERROR(cls.cloneTo(cls), "An object cannot be cloned onto itself");
    EXPECT_Q7R_ERROR(cls.clone(Q7R::Model()), Q7R::kNullRefMessage);
}

TEST_F(ObjectModelTest, CloneToAnotherMetaclassIsRefusedBeforeAnythingChanges) {
    // The owned attribute's Class points at the source; onto an Operation it
    // would point at the target, which is no Class. The refusal comes before
    // the copy starts: no new objects in the target's model, the target keeps
    // its values.
    Q7R::Model source = Q7R::createModel();
    Q7R::Model target = Q7R::createModel();
    // cls owns attr and attr points back at cls through its property Class. That back reference is
    // what makes a target of another metaclass impossible, as the copied attribute would have to
    // point at the target.
    Q7R::Class cls = source.create<Q7R::Class>();
    cls.setName("Shape");
    Q7R::Property attr = source.create<Q7R::Property>();
    cls.setOrAdd("OwnedAttribute", attr);
    attr.setOrAdd("Class", cls);
    Q7R::Operation op = target.create<Q7R::Operation>();
    op.setName("keep");
    const std::size_t before = target.allObjects().size();
    // Both sides are passed as general references, which lets a Class be paired with an Operation
    // in the call. The mismatch is then left to the check at run time.
    EXPECT_Q7R_ERROR(Q7R::ImmutableObject(cls).cloneTo(Q7R::Object(op)),
                     "A Operation is not a Class (property Class of Property)");
    EXPECT_EQ(before, target.allObjects().size());
    EXPECT_EQ("keep", std::string(op.getName()));
    // Onto an object of the source's own metaclass the same clone goes through.
    Q7R::Class other = target.create<Q7R::Class>();
    cls.cloneTo(other);
    EXPECT_EQ("Shape", std::string(other.getName()));
    // op was the only object before, so three are expected. The clone itself adds only the
    // attribute, because cls is copied onto other and not into a new object.
    EXPECT_EQ(before + 2, target.allObjects().size());  // other and the copied attribute
}

TEST_F(ObjectModelTest, ValueObjectsAreCountedObjectsOfADataType) {
    // The type of the meta-property IsReadOnly is the primitive type Boolean.
    Q7R::ImmutableTypedElement isReadOnly = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(1);
    Q7R::ImmutableDataType boolean = Q7R::narrowCast<Q7R::ImmutableDataType>(Q7R::ImmutableObject(isReadOnly.getOne("Type")));
    // An assertion and not an expectation: the rest of the test would mean nothing with another
    // data type.
    ASSERT_EQ("Boolean", std::string(Q7R::narrowCast<Q7R::ImmutableNamedElement>(Q7R::ImmutableObject(boolean)).getName()));

    // yes and same come from separate calls and still compare equal, because type and text match.
    // For the model objects in the tests above, a clone with the same values is not equal to its
    // source.
    Q7R::ValueObject yes = Q7R::ValueObject::make(boolean, "true");
    Q7R::ValueObject same = Q7R::ValueObject::make(boolean, "true");
    Q7R::ValueObject no = Q7R::ValueObject::make(boolean, "false");
    EXPECT_TRUE(yes.isValid());
    EXPECT_EQ("true", std::string(yes.toString()));
    EXPECT_TRUE(yes == same);
    EXPECT_FALSE(yes == no);
    EXPECT_TRUE(yes.getMetaDataType() == boolean);
    Q7R::Object asObject = yes;
    EXPECT_EQ("Q7R.ValueObject", asObject.getFullyQualifiedVplxTypeName());
    EXPECT_TRUE(asObject.getMetaType() == boolean);
    // cast looks up an interface by its class information. It gives back the implementation's own
    // address for the interface the object has, and null for one it lacks, such as ClassObjectIntf
    // below.
    void* back = asObject.getImpl()->cast(
        Q7R::CooperativeVisitor::internal::classInfoOf<Q7R::NSInterface::ValueObjectIntf>());
    EXPECT_EQ(static_cast<void*>(yes.getImpl()), back);
    EXPECT_EQ(nullptr, asObject.getImpl()->cast(Q7R::CooperativeVisitor::internal::classInfoOf<Q7R::NSInterface::ClassObjectIntf>()));
    EXPECT_Q7R_ERROR(Q7R::ValueObject().toString(), Q7R::kNullRefMessage);
    EXPECT_Q7R_ERROR(Q7R::ValueObject::make(Q7R::ImmutableDataType(), "x"), Q7R::kNullRefMessage);
}

// A UUID is kept beside its object wherever the object lies: in its
// model's arena, on the heap (a model's own object, a value object), in an
// object that outlived its model or that holds states of other deviants.
// Each keeps the text it is given, byte for byte, over any number of
// changes, and the one it made while none was given.
TEST_F(ObjectModelTest, UuidsAreKeptAsGivenWhereverTheObjectLies) {
    // The form of a random UUID, version 4: the third group starts with 4, the fourth with 8, 9, a
    // or b, and the hex digits are in lower case.
    const std::regex made("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // The length 8 is given because the last piece begins with a zero byte, at which a plain C
    // string would end. It counts seven characters and the literal's closing zero. With 3 + 70 + 8
    // the text has 81 bytes, against 36 for the usual form, and includes markup characters, a
    // control byte and a byte outside ASCII.
    const std::string longer = "<&\"" + std::string(70, 'l') + std::string("\0zero\x01\xff", 8);
    // The texts in turn: a short one, one longer than the usual form, a
    // shorter one again (kept in the longer one's room), the usual form.
    const std::vector<std::string> texts = {"x", longer, "again", "0A1B2C3D-4E5F-4A6B-8C7D-0123456789AB"};
    // Runs one object through the whole series of changes. givenFirst tells that the object
    // already has a UUID, in which case the part that expects a generated one is left out. Each
    // run ends with the object holding the long text.
    auto check = [&](Q7R::internal::ObjectBase& o, const char* where, bool givenFirst) {
        SCOPED_TRACE(where);
        if (!givenFirst) {
            // The text is copied into a string of its own, so that the second read is compared
            // with the first and not with itself.
            const std::string first(o.uuid());
            EXPECT_TRUE(std::regex_match(first, made)) << first;
            EXPECT_EQ(first, o.uuid());  // kept once made
        }
        for (const std::string& text : texts) {
            o.setUuid(text);
            EXPECT_EQ(text, o.uuid());
        }
        // The argument comes from the object itself, so setUuid must cope with a source that may
        // lie in the storage it is about to write.
        o.setUuid(o.uuid());  // its own text
        EXPECT_EQ(texts.back(), o.uuid());
        // Again its own text, now from the tenth character on: "0A1B2C3D-" is dropped and
        // "4E5F-4A6B-8C7D-0123456789AB" remains. Source and destination may overlap at different
        // offsets here.
        o.setUuid(o.uuid().substr(9));
        EXPECT_EQ(texts.back().substr(9), o.uuid());
        // Empty: none given, so one is made and kept.
        o.setUuid("");
        const std::string remade(o.uuid());
        EXPECT_TRUE(std::regex_match(remade, made)) << remade;
        EXPECT_EQ(remade, o.uuid());
        o.setUuid(longer);
        EXPECT_EQ(longer, o.uuid());
    };
    Q7R::ImmutableTypedElement isReadOnly = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(1);
    Q7R::ImmutableDataType boolean = Q7R::narrowCast<Q7R::ImmutableDataType>(Q7R::ImmutableObject(isReadOnly.getOne("Type")));
    // A value object is made from a data type and a text, without any model being passed.
    Q7R::ValueObject value = Q7R::ValueObject::make(boolean, "true");
    check(*value.getImpl(), "value object", false);
    Q7R::Object outlived;
    {
        Q7R::Model model = Q7R::createModel("urn:uuids");
        check(model.base(), "model object", false);
        Q7R::Class plain = model.create<Q7R::Class>();
        check(plain.base(), "object of a model", false);
        Q7R::Class given = model.create<Q7R::Class>();
        // Set before any read, so no UUID has been generated that the given one would have to
        // replace.
        given.base().setUuid("first given");
        EXPECT_EQ("first given", given.base().uuid());
        check(given.base(), "object given one first", true);
        // Extras made after the UUID take it over; made before, they hold it.
        Q7R::Model other = model.createDeviantWithName("other");
        Q7R::Class later = model.create<Q7R::Class>();
        later.base().setUuid(longer);
        // A reference made from the same object and another deviant. Setting the name through it
        // gives the object a state for that deviant, after the long UUID is already in place.
        Q7R::Class(later.getImpl(), other.getDeviant()).setName("in other");
        EXPECT_EQ(longer, later.base().uuid());
        check(later.base(), "object with extras made after", true);
        Q7R::Class before = model.create<Q7R::Class>();
        // The reverse order: the other deviant's state comes first and no UUID has been given,
        // hence false in the check that follows.
        Q7R::Class(before.getImpl(), other.getDeviant()).setName("in other");
        check(before.base(), "object with extras made before", false);
        // The many UUID changes must not disturb the name kept for the other deviant.
        EXPECT_EQ("in other", std::string(Q7R::Class(before.getImpl(), other.getDeviant()).getName()));
        outlived = model.create<Q7R::Class>();
        outlived.base().setUuid("given while its model lived");
    }
    // The model ended with the block. The UUID can still be read and changed, whereas reading the
    // name of such an object fails, as the lifetime test shows.
    EXPECT_EQ(nullptr, outlived.base().model());
    EXPECT_EQ("given while its model lived", outlived.base().uuid());
    check(outlived.base(), "object that outlived its model", true);
}

TEST_F(ObjectModelTest, KindsCrossAsLiteralObjects) {
    // Each number from 0 to 3 goes out as a literal object and must come back as the same kind
    // value.
    for (int i = 0; i < 4; ++i) {
        Q7R::VisibilityKind v(i);
        Q7R::Object literal = v;
        EXPECT_EQ("Q7R.EnumerationLiteral", literal.getFullyQualifiedVplxTypeName());
        EXPECT_EQ(v, Q7R::VisibilityKind(literal));
    }
    // These lines tie numbers to literal texts, so reordering the literals of one of these kinds
    // shows up here.
    EXPECT_EQ("Package", std::string(Q7R::VisibilityKind(Q7R::VisibilityKind::Package).toString()));
    EXPECT_EQ("Return", std::string(Q7R::ParameterDirectionKind(3).toString()));
    EXPECT_EQ("Exdend", std::string(Q7R::PackageMergeKind(0).toString()));
    EXPECT_EQ("Extension", std::string(Q7R::PersistenceKind(2).toString()));
    EXPECT_EQ("ExcludeBidirectionalExternalAssociations", std::string(Q7R::CloneKind(2).toString()));
    EXPECT_Q7R_ERROR(static_cast<void>(Q7R::Object(Q7R::VisibilityKind(7))), "No literal 7 in VisibilityKind");
    // The literal carries the kind it belongs to, and that is checked: a literal of VisibilityKind
    // is not taken over by its number.
    EXPECT_Q7R_ERROR(Q7R::CloneKind(Q7R::Object(Q7R::VisibilityKind(0))), "The object is not a literal of CloneKind");
}

TEST_F(ObjectModelTest, ClassQueriesOverTheMetaModel) {
    Q7R::Sequence<Q7R::ImmutableClass> contained =
        Q7R::getContainedClasses(Q7R::ImmutableEnumeration::MetaClass(), Q7R::ImmutableSequence<Q7R::ImmutableProperty>());
    std::vector<std::string> names;
    // Sequences count from 1, so the loop runs up to and including size(). The names are copied
    // into a vector for the searches below.
    for (std::int32_t i = 1; i <= contained.size(); ++i) names.push_back(contained.at(i).getName());
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "EnumerationLiteral"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Comment"));  // OwnedComment
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "Element"));  // abstract

    Q7R::Model model = Q7R::createModel();
    // getAllSubClasses fills a sequence handed to it, so one has to exist first. This call only
    // supplies it; its content is cleared before use.
    Q7R::Sequence<Q7R::ImmutableClass> subs =
        Q7R::getContainedClasses(Q7R::ImmutableStereotype::MetaClass(), Q7R::ImmutableSequence<Q7R::ImmutableProperty>());
    subs.clear();
    Q7R::getAllSubClasses(Q7R::ImmutableClassifier::MetaClass(), subs, false);
    std::vector<std::string> all;
    for (std::int32_t i = 1; i <= subs.size(); ++i) all.push_back(subs.at(i).getName());
    // Whole vectors are compared, so the order of the subclasses counts as well as the set.
    // Classifier itself is not among them.
    EXPECT_EQ((std::vector<std::string>{"Enumeration", "Association", "Class", "DataType", "MetaModel", "PrimitiveType",
                                        "Stereotype"}),
              all);
    subs.clear();
    // With true as the last argument, abstract classes are left out, which the loop checks class
    // by class through the text of IsAbstract.
    Q7R::getAllSubClasses(Q7R::ImmutableTypedElement::MetaClass(), subs, true);
    for (std::int32_t i = 1; i <= subs.size(); ++i) EXPECT_FALSE(subs.at(i).getValuesAsText("IsAbstract") == std::vector<Q7R::String>{"true"});
}

TEST_F(ObjectModelTest, RandomModelsAreBoundedAndDeterministic) {
    // Builds a fresh model for each call and returns its objects as text. Separate models can thus
    // be compared by content, where the objects themselves would never be equal.
    auto build = [](std::uint32_t seed) {
        Q7R::Model model = Q7R::createModel();
        Q7R::Package top = model.create<Q7R::Package>();
        Q7R::createRandomModel(top, 50, 3, 4, seed);
        std::vector<std::string> out;
        for (const auto& o : model.allObjects()) out.push_back(o.toString());
        return out;
    };
    std::vector<std::string> first = build(7);
    // The 50 objects asked for and top.
    EXPECT_EQ(51u, first.size());
    EXPECT_EQ(first, build(7));
    EXPECT_NE(first, build(8));
    Q7R::Model model = Q7R::createModel();
    Q7R::Package top = model.create<Q7R::Package>();
    // The bounds are probed from just outside: 100001 is one above the largest count and -1 one
    // below the smallest.
    EXPECT_Q7R_ERROR(Q7R::createRandomModel(top, 100001, 3, 4, 1),
                     "createRandomModel: the object count must lie between 0 and 100000");
    EXPECT_Q7R_ERROR(Q7R::createRandomModel(top, -1, 3, 4, 1),
                     "createRandomModel: the object count must lie between 0 and 100000");
    EXPECT_Q7R_ERROR(Q7R::createRandomModel(top, 5, 0, 4, 1), "createRandomModel: the depth must be at least 1");
    EXPECT_Q7R_ERROR(Q7R::createRandomModel(Q7R::ClassObject(), 5, 1, 1, 1), Q7R::kNullRefMessage);
    // Only top is left, so none of the refused calls on it had created an object before it failed.
    EXPECT_EQ(1u, model.allObjects().size());
}

} // namespace
