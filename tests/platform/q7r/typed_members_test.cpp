// tests/platform/q7r/typed_members_test.cpp - the typed accessors and queries
// that bindings call on particular metaclasses.
#include "live_counts_fixture.h"

namespace {

// Needs no teardown of its own: each test makes its model with createModel and lets it go at the
// end of its scope.
class TypedMembersTest : public LiveCountsTest {};

TEST_F(TypedMembersTest, ValueAccessorsReadDefaultsAndWriteTheirProperty) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation op = model.create<Q7R::Operation>();
    EXPECT_FALSE(op.isQuery().value());
    EXPECT_EQ(1, op.getLower().value());  // unset bounds read as 1..1
    EXPECT_EQ(1u, op.getUpper().value());
    op.setIsQuery(Q7R::Boolean(true));
    op.setLower(Q7R::Integer(0));
    // The bounds are now 0..*, which the cardinality checks below rely on: 1000 fits because there
    // is no upper limit, and -1 fails because it is under the lower bound of 0.
    op.setUpper(Q7R::UnlimitedNatural::unlimited());
    EXPECT_TRUE(op.isQuery().value());
    // Operation redefines the bounds: the accessors reach the redefining slots.
    EXPECT_EQ(std::vector<Q7R::String>{"*"}, op.getValuesAsText("Q7R_Operation_Upper"));
    // Lower is asked for by its plain name and Upper above by the name of its redefining slot;
    // both ways lead to the value the accessor wrote.
    EXPECT_EQ(std::vector<Q7R::String>{"0"}, op.getValuesAsText("Lower"));
    EXPECT_TRUE(op.isMultivalued().value());
    EXPECT_TRUE(op.includesCardinality(Q7R::Integer(1000)).value());
    EXPECT_FALSE(op.includesCardinality(Q7R::Integer(-1)).value());
    Q7R::Parameter p = model.create<Q7R::Parameter>();
    // Only the upper bound is set, so the lower one still reads as 1 and the range is 1..3. That
    // leaves 4 outside it. The operation's 0..* contains 1..3, but 1..3 does not contain 0..*,
    // hence the opposite answers below.
    p.setUpper(Q7R::UnlimitedNatural(3));
    EXPECT_FALSE(p.includesCardinality(Q7R::Integer(4)).value());
    EXPECT_TRUE(op.includesMultiplicity(p).value());
    EXPECT_FALSE(p.includesMultiplicity(op).value());
    EXPECT_EQ(3u, p.upperBound().value());
    p.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Return));
    EXPECT_EQ("Return", std::string(p.getDirection().toString()));

    Q7R::PackageImport imp = model.create<Q7R::PackageImport>();
    imp.setVisibility(Q7R::VisibilityKind(Q7R::VisibilityKind::Protected));
    EXPECT_EQ(Q7R::VisibilityKind(Q7R::VisibilityKind::Protected), imp.getVisibility());
    Q7R::PackageMerge merge = model.create<Q7R::PackageMerge>();
    // A kind can also be built from its number, and value() gives that number back.
    merge.setMergeType(Q7R::PackageMergeKind(1));
    EXPECT_EQ(1, merge.getMergeType().value());
    Q7R::Comment c = model.create<Q7R::Comment>();
    c.setBody("note");
    EXPECT_EQ("note", std::string(c.getBody()));
    c.setPersistence(Q7R::PersistenceKind(Q7R::PersistenceKind::Transient));
    // Pins the number behind Transient, so reordering the enumeration would fail here.
    EXPECT_EQ(1, c.getPersistence().value());
    // Changes through accessors are transactional like any other.
    model.beginTransaction("flags");
    // IsQuery was set to true earlier, before this transaction. The commit stores false, and the
    // single undo takes the whole transaction back, so true must show again.
    op.setIsQuery(Q7R::Boolean(false));
    model.commitTransaction();
    model.undo();
    EXPECT_TRUE(op.isQuery().value());
    // A read-only view cannot be used to change, and null raises.
    EXPECT_Q7R_ERROR(Q7R::Operation().isQuery(), Q7R::kNullRefMessage);
}

TEST_F(TypedMembersTest, GettersShowTheValuesOfTheDeviantTheyRead) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation op = model.create<Q7R::Operation>();
    Q7R::Comment note = model.create<Q7R::Comment>();
    op.setIsQuery(Q7R::Boolean(true));
    note.setBody("at the root");
    const Q7R::Deviant child = model.createDeviantWithName("child").getDeviant();
    // Built from the same implementation pointer as `op` but with the child deviant: a second view
    // of one object, not a copy. Which values it reads and writes depends on the deviant it
    // carries.
    Q7R::Operation opInChild(op.getImpl(), child);
    Q7R::Comment noteInChild(note.getImpl(), child);
    // Nothing of their own in the child yet: the root's values show there.
    EXPECT_TRUE(opInChild.isQuery().value());
    EXPECT_EQ("at the root", std::string(noteInChild.getBody()));
    // A change in the child is the child's alone.
    opInChild.setIsQuery(Q7R::Boolean(false));
    noteInChild.setBody("in the child");
    EXPECT_FALSE(opInChild.isQuery().value());
    EXPECT_EQ("in the child", std::string(noteInChild.getBody()));
    // The root views are read again after the child's writes, to show that the values set there
    // did not travel upwards.
    EXPECT_TRUE(op.isQuery().value());
    EXPECT_EQ("at the root", std::string(note.getBody()));
    // Destroyed in the child: refused there, still read at the root.
    opInChild.destroy();
    // Destroying through the child view ends the object's existence in that deviant only, so the
    // same getter raises in one view and still answers in the other.
    EXPECT_Q7R_ERROR(opInChild.isQuery(), "This Operation does not exist in the given deviant");
    EXPECT_TRUE(op.isQuery().value());
}

TEST_F(TypedMembersTest, OneGetterReadsTheRightSlotOfEachClassInTurn) {
    // Operation keeps its bounds in redefining slots, a Parameter in the
    // plain ones: one getter, through the common base, alternating between
    // the two, must find each class's own slot every time.
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation op = model.create<Q7R::Operation>();
    Q7R::Parameter p = model.create<Q7R::Parameter>();
    op.setUpper(Q7R::UnlimitedNatural(7));
    p.setUpper(Q7R::UnlimitedNatural(3));
    // The order matters: it has switches in both directions as well as repeats of the same class.
    // A getter that kept the slot found for the previous element would pass on a repeat but fail
    // on a switch, for instance giving a wrong value at index 1, where 3 must follow 7.
    const Q7R::ImmutableMultiplicityElement both[] = {op, p, op, op, p, p, op};
    const std::uint32_t expected[] = {7, 3, 7, 7, 3, 3, 7};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(expected[i], both[i].getUpper().value()) << i;
}

TEST_F(TypedMembersTest, ReflectiveAccessByNameGivesObjectsForEveryKindOfProperty) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Class general = model.create<Q7R::Class>();
    cls.setName("C");
    // A value property reads as value objects of the property's type.
    Q7R::ImmutableObject name = cls.getOne("Name");
    EXPECT_EQ("Q7R.ImmutableValueObject", name.getFullyQualifiedVplxTypeName());
    // `name` is typed only as an object, so its implementation is asked for the value object
    // interface through class information. The cast result is then wrapped with the same deviant,
    // which makes the value's text and data type readable.
    Q7R::ImmutableValueObject asValue(static_cast<Q7R::NSInterface::ValueObjectIntf*>(name.getImpl()->cast(
                                          Q7R::CooperativeVisitor::internal::classInfoOf<Q7R::NSInterface::ValueObjectIntf>())),
                                      name.getDeviant());
    EXPECT_EQ("C", std::string(asValue.toString()));
    EXPECT_EQ("String", std::string(Q7R::narrowCast<Q7R::ImmutableNamedElement>(Q7R::ImmutableObject(asValue.getMetaDataType())).getName()));
    // A property with a single value still reads through get as a sequence, here of size one.
    EXPECT_EQ(1, cls.get("Name").size());
    // A value object sets a value property from its text; a class object is refused there.
    cls.setOrAdd("Name", Q7R::Object(Q7R::ValueObject::make(asValue.getMetaDataType(), "D")));
    // The text of the value object has replaced "C": on this single-valued property setOrAdd sets
    // and does not add.
    EXPECT_EQ("D", std::string(cls.getName()));
    EXPECT_Q7R_ERROR(cls.setOrAdd("Name", general), "The property Name of Class takes a value object, not a Class");
    // A reference property gives a live sequence through get.
    Q7R::Sequence<Q7R::Object> generals = cls.get("General");
    // The push goes through the sequence, yet getOne on the class sees it at once, because the
    // sequence works on the property itself and not on a copy.
    generals.push_back(Q7R::Object(general));
    EXPECT_TRUE(cls.getOne("General") == general);
    EXPECT_TRUE(cls.has(Q7R::ImmutableClassifier::MetaProperty::internalGetMetaProperty(3)).value());  // General
    // Takes out the one value the property had, so has turns false afterwards.
    cls.remove("General", general);
    EXPECT_FALSE(cls.has("General").value());
    // An unknown property name raises, unlike getProperty in the next test, which gives a null
    // reference for a name it cannot find.
    EXPECT_Q7R_ERROR(cls.get("Nope"), "Class has no property Nope");
}

TEST_F(TypedMembersTest, ReferenceAccessorsAndTypeQueries) {
    Q7R::Model model = Q7R::createModel();
    auto shape = makeNamed<Q7R::Class>(model, "Shape");
    auto circle = makeNamed<Q7R::Class>(model, "Circle");
    auto area = makeNamed<Q7R::Property>(model, "area");
    auto radius = makeNamed<Q7R::Property>(model, "radius");
    shape.getOwnedAttributes().push_back(area);
    circle.getOwnedAttributes().push_back(radius);
    // This link is what makes `area` reachable from `circle` below: the class owns only `radius`
    // and finds the other attribute through its superclass.
    circle.getSuperClasses().push_back(shape);
    area.setType(shape);
    EXPECT_TRUE(area.getType() == shape);
    EXPECT_EQ("Q7R.Class", area.getType().getFullyQualifiedVplxTypeName());  // named by its dynamic class
    EXPECT_EQ(1, Q7R::ImmutableClass(shape).getOwnedAttributes().size());
    EXPECT_TRUE(circle.getProperty("area") == area);   // inherited
    EXPECT_TRUE(circle.getProperty("radius") == radius);
    EXPECT_TRUE(circle.getProperty("none").isNull());
    EXPECT_TRUE(circle.isSpecializationOf(shape).value());
    // Specialization runs one way: Circle has Shape as its superclass, and Shape has none.
    EXPECT_FALSE(shape.isSpecializationOf(circle).value());
    EXPECT_TRUE(circle.conformsTo(shape).value());
    // Setting a null type clears the property; it does not raise, though calls on a null reference
    // do.
    area.setType(Q7R::ImmutableType());
    EXPECT_TRUE(area.getType().isNull());
    // Metaclasses of the library: the meta types answer for library objects.
    EXPECT_TRUE(Q7R::ImmutableClass::MetaClass().conformsTo(Q7R::ImmutableClassifier::MetaClass()).value());
    // An instance counts for the general metaclasses of its own class as well: `circle` is a Class
    // and therefore a NamedElement, but not a Property.
    EXPECT_TRUE(Q7R::ImmutableNamedElement::MetaClass().isInstance(circle).value());
    EXPECT_FALSE(Q7R::ImmutableProperty::MetaClass().isInstance(circle).value());
    EXPECT_FALSE(Q7R::ImmutableClass::MetaClass().getProperty("Name").isNull());  // inherited meta-property
}

TEST_F(TypedMembersTest, OpaqueExpressionBodiesAreLiveSequences) {
    Q7R::Model model = Q7R::createModel();
    Q7R::OpaqueExpression e = model.create<Q7R::OpaqueExpression>();
    Q7R::Sequence<Q7R::String> bodies = e.getBodies();
    bodies.push_back("a");
    bodies.push_back("b");
    Q7R::ImmutableSequence<Q7R::String> read = Q7R::ImmutableOpaqueExpression(e).getBodies();
    EXPECT_EQ(2, read.size());
    // Positions in these sequences start at 1, so at(2) is the second body pushed.
    EXPECT_EQ("b", std::string(read.at(2)));
    // Rewraps the read-only sequence in the type that allows changes. The code compiles, so the
    // refusal has to come from the implementation behind it: the rule does not rest on the C++
    // type alone.
    Q7R::Sequence<Q7R::String> sneaky(read.getImpl(), read.getDeviant());
    EXPECT_Q7R_ERROR(sneaky.push_back("c"), "Cannot change the read-only property Body of OpaqueExpression");
    // The push is made on a temporary sequence and still reaches the expression, since the
    // temporary is only a view of the property.
    e.getLanguages().push_back("OCL");
    EXPECT_EQ((std::vector<Q7R::String>{"OCL"}), e.getValuesAsText("Language"));
}

TEST_F(TypedMembersTest, ValueQueriesReadAnExpressionsFirstBodyAsALiteral) {
    Q7R::Model model = Q7R::createModel();
    Q7R::OpaqueExpression e = model.create<Q7R::OpaqueExpression>();
    // Taken while the expression has no body and kept for the whole test. It reads the bodies at
    // each call, so the changes made through `e` below show in it.
    const Q7R::ImmutableValueSpecification asValue = e;
    // Without a body there is nothing to compute: isComputable answers false and stringValue
    // raises, but isNull is false too, so an empty expression does not count as the null value.
    EXPECT_FALSE(asValue.isComputable().value());
    EXPECT_FALSE(asValue.isNull().value());
    EXPECT_THROW(asValue.stringValue(), Q7R::Exception);
    // One body is put to each query in turn: "-12" reads as the integer -12 and as the string
    // itself, but it is neither a Boolean nor a natural.
    e.getBodies().push_back(Q7R::String("-12"));
    e.getBodies().push_back(Q7R::String("true"));  // only the first body counts
    EXPECT_TRUE(asValue.isComputable().value());
    EXPECT_EQ(-12, asValue.integerValue().value());
    EXPECT_EQ("-12", asValue.stringValue());
    EXPECT_THROW(asValue.booleanValue(), Q7R::Exception);
    EXPECT_THROW(asValue.unlimitedValue(), Q7R::Exception);  // no sign in a natural
    // The old bodies must go first, because only the first one is read; without the clear, "*"
    // would be third and "-12" would still be the value.
    e.getBodies().clear();
    e.getBodies().push_back(Q7R::String("*"));
    EXPECT_TRUE(asValue.unlimitedValue().isUnlimited());
    try {
        asValue.integerValue();
        // Reached only if integerValue returns without raising, which must fail the test;
        // otherwise the catch below checks the exact message.
        ADD_FAILURE() << "'*' read as an Integer";
    } catch (const Q7R::Exception& error) {
        EXPECT_STREQ("Cannot compute the value '*' as Integer", error.what());
    }

    // A grouping of one operand stands for it; of two, for nothing.
    Q7R::Expression grouping = model.create<Q7R::Expression>();
    // With `e` as its only operand the grouping takes over its value, the "*" set above, and so
    // reads as unlimited.
    Q7R::ClassObject(grouping).setOrAdd(Q7R::String("Operand"), Q7R::Object(e));
    EXPECT_TRUE(Q7R::ImmutableValueSpecification(grouping).unlimitedValue().isUnlimited());
    // Operand holds many values, so setOrAdd adds here, leaving two operands. The grouping then
    // has no single value to stand for and stops being computable.
    Q7R::ClassObject(grouping).setOrAdd(Q7R::String("Operand"), Q7R::Object(model.create<Q7R::OpaqueExpression>()));
    EXPECT_FALSE(Q7R::ImmutableValueSpecification(grouping).isComputable().value());

    // isNull is the value query here; a null reference is told by getImpl.
    const Q7R::ImmutableValueSpecification none;
    EXPECT_EQ(nullptr, none.getImpl());
    // Asking a null reference whether it is null raises instead of giving true, so callers have to
    // test getImpl first.
    EXPECT_THROW(none.isNull(), Q7R::Exception);
}

TEST_F(TypedMembersTest, NamespaceAndNamedElementQueries) {
    Q7R::Model model = Q7R::createModel();
    auto outer = makeNamed<Q7R::Package>(model, "Outer");
    auto inner = makeNamed<Q7R::Package>(model, "Inner");
    auto a = makeNamed<Q7R::Class>(model, "A");
    auto b = makeNamed<Q7R::Class>(model, "B");
    auto twin = makeNamed<Q7R::Class>(model, "A");
    // Builds Outer, with Inner inside it, with A and B inside that. `twin` is also named "A" but
    // is left out of the tree until later, so the same questions can be asked before and after the
    // collision.
    outer.setOrAdd("PackagedElement", inner);
    inner.setOrAdd("PackagedElement", a);
    inner.setOrAdd("PackagedElement", b);

    Q7R::ImmutableSequence<Q7R::ImmutableNamespace> spaces = a.allNamespaces();
    ASSERT_EQ(2, spaces.size());
    // The nearest namespace comes first and the outermost last; the class itself is not in the
    // list.
    EXPECT_TRUE(spaces.at(1) == inner);
    EXPECT_TRUE(spaces.at(2) == outer);
    // Told apart by the names they have in the namespace: the twin is no
    // member of `inner` yet, so it has none there (it collides below).
    EXPECT_TRUE(a.isDistinguishableFrom(twin, inner).value());
    EXPECT_TRUE(a.isDistinguishableFrom(b, inner).value());
    EXPECT_TRUE(a.isDistinguishableFrom(inner, inner).value());  // other kind
    EXPECT_TRUE(inner.membersAreDistinguishable().value());
    // Copies the names into a plain vector to compare them as a whole. The loop runs from 1 up to
    // and including size(), as positions start at 1.
    EXPECT_EQ(std::vector<std::string>{"A"}, [&] {
        std::vector<std::string> n;
        auto names = inner.getNamesOfMember(a);
        for (std::int32_t i = 1; i <= names.size(); ++i) n.push_back(names.at(i));
        return n;
    }());
    EXPECT_EQ(0, inner.getNamesOfMember(twin).size());

    // importMembers keeps what collides with no owned member and no other import.
    Q7R::Package source = model.create<Q7R::Package>();
    Q7R::Class c = model.create<Q7R::Class>();
    c.setName("C");
    source.setOrAdd("PackagedElement", twin);
    source.setOrAdd("PackagedElement", c);
    // Fetches the members of `source` through the introspective methods and wraps the
    // implementation as a sequence of packageable elements, the type importMembers is given. The
    // size check that follows confirms that these are the two classes just added.
    Q7R::ImmutableSequence<Q7R::ImmutablePackageableElement> candidates(
        Q7R::NSInterface::PackageIntf::sIntrospectiveMethods.sequenceGet(source.getImpl(), source.getDeviant(), 1, true).getImpl(),
        source.getDeviant());
    ASSERT_EQ(2, candidates.size());
    // `inner` already owns a class named "A", so `twin` is dropped, while "C" meets no member of
    // that name and is kept.
    Q7R::ImmutableSequence<Q7R::ImmutablePackageableElement> kept = inner.importMembers(candidates);
    ASSERT_EQ(1, kept.size());
    EXPECT_TRUE(kept.at(1) == c);
    // Compares the candidates only with each other: "A" and "C" differ, so both stay, although
    // `inner` has an "A" of its own.
    EXPECT_EQ(2, inner.excludeCollisions(candidates).size());
    // Now two classes named "A" are members of `inner`, which turns both answers that were true
    // above.
    inner.setOrAdd("PackagedElement", twin);
    EXPECT_FALSE(inner.membersAreDistinguishable().value());
    EXPECT_FALSE(a.isDistinguishableFrom(twin, inner).value());
}

TEST_F(TypedMembersTest, ReturnResultGivesOnlyTheReturnParameters) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation op = model.create<Q7R::Operation>();
    // An operation without parameters gives an empty sequence, not an error.
    EXPECT_EQ(0, op.returnResult().size());
    Q7R::Parameter in = model.create<Q7R::Parameter>();  // unset direction reads as In
    Q7R::Parameter out = model.create<Q7R::Parameter>();
    Q7R::Parameter ret = model.create<Q7R::Parameter>();
    out.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Out));
    ret.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Return));
    op.getOwnedParameters().push_back(in);
    // Put between the other two on purpose of the check: a query that just took the first or the
    // last parameter would give the wrong one.
    op.getOwnedParameters().push_back(ret);
    op.getOwnedParameters().push_back(out);
    Q7R::ImmutableSequence<Q7R::ImmutableParameter> result = op.returnResult();
    ASSERT_EQ(1, result.size());
    EXPECT_TRUE(result.at(1) == ret);
    EXPECT_EQ(3, op.getOwnedParameters().size());  // the owned list is untouched
    EXPECT_Q7R_ERROR(Q7R::ImmutableOperation().returnResult(), Q7R::kNullRefMessage);
}

TEST_F(TypedMembersTest, IsConsistentWithComparesParameterCountsAndTypes) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation a = model.create<Q7R::Operation>();
    Q7R::Operation b = model.create<Q7R::Operation>();
    Q7R::Property notAnOperation = model.create<Q7R::Property>();
    // Two operations without parameters are consistent: the counts match and there is no type to
    // compare.
    EXPECT_TRUE(a.isConsistentWith(b).value());
    // An element of another metaclass gives false and does not raise; only the null reference at
    // the end of the test does.
    EXPECT_FALSE(a.isConsistentWith(notAnOperation).value());
    Q7R::Class general = model.create<Q7R::Class>();
    Q7R::Class special = model.create<Q7R::Class>();
    // Makes `special` conform to `general`, which the typed comparisons below depend on.
    special.getSuperClasses().push_back(general);
    Q7R::Parameter pa = model.create<Q7R::Parameter>();
    Q7R::Parameter pb = model.create<Q7R::Parameter>();
    a.getOwnedParameters().push_back(pa);
    EXPECT_FALSE(a.isConsistentWith(b).value());  // counts differ
    b.getOwnedParameters().push_back(pb);
    EXPECT_TRUE(a.isConsistentWith(b).value());  // both untyped
    pa.setType(general);
    EXPECT_FALSE(a.isConsistentWith(b).value());  // one typed, one not
    // The argument's parameter type has to conform to the receiver's. With `general` in `a` and
    // `special` in `b`, asking `a` about `b` succeeds, and asking `b` about `a` fails because
    // `general` does not conform to `special`.
    pb.setType(special);
    EXPECT_TRUE(a.isConsistentWith(b).value());   // the redefinee's type conforms
    EXPECT_FALSE(b.isConsistentWith(a).value());  // not the other way round
    EXPECT_Q7R_ERROR(a.isConsistentWith(Q7R::ImmutableRedefinableElement()), Q7R::kNullRefMessage);
}

TEST_F(TypedMembersTest, FromStringNamesTheObjectItsTextStandsFor) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Operation op = model.create<Q7R::Operation>();
    op.setName("run");
    // A round trip: the text from toString must lead back to the same object, so a change to the
    // text format has to be made on both sides.
    Q7R::ImmutableObject back = op.fromString(op.toString());
    EXPECT_TRUE(back == op);
    // No object here is named "walk", so the lookup raises with the text it was given instead of
    // returning a null object.
    EXPECT_Q7R_ERROR(op.fromString("Q7R.Operation walk"), "fromString: no object for the text 'Q7R.Operation walk'");
    EXPECT_Q7R_ERROR(Q7R::ImmutableObject().fromString(""), Q7R::kNullRefMessage);
}

} // namespace
