// tests/platform/q7r/factory_test.cpp - new meta-models and factories, the
// create members and their initial values, objects and values from text,
// the redefinition queries with the derived redefinition contexts, and the
// structured values' counting of the object they hold.
#include "live_counts_fixture.h"

#include <utility>
#include <vector>

namespace {

// The tests share no state of their own: each one builds its model and factory afresh and checks
// what the factory creates, refuses or reads from text.
class FactoryTest : public LiveCountsTest {};

// The message expected from a call through a null reference, shared by the tests that pass or use
// one.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

TEST_F(FactoryTest, ANewFactoryWorksOnItsMetaModel) {
    const Q7R::MetaModel model = Q7R::Factory::createNewModel();
    ASSERT_FALSE(model.isNull());
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(model);
    EXPECT_TRUE(factory.getMetaModel() == model);
    // The read-only view of the factory must lead to the same meta-model as the factory itself.
    EXPECT_TRUE(Q7R::ImmutableFactory(factory).getMetaModel() == model);
    EXPECT_TRUE(factory.getModelOf() == model);
    const Q7R::Class made = factory.createClass();
    EXPECT_TRUE(made.getModelOf() == model);
    EXPECT_Q7R_ERROR(Q7R::Factory::createNewFactory(Q7R::Model()), kNullRef);
    // A factory of a plain model has no meta-model, and still creates there.
    const Q7R::Model plain = Q7R::createModel();
    const Q7R::Factory plainFactory = Q7R::Factory::createNewFactory(plain);
    EXPECT_TRUE(plainFactory.getMetaModel().isNull());
    EXPECT_TRUE(plainFactory.createComment().getModelOf() == plain);
}

TEST_F(FactoryTest, CreationsWithArgumentsSetTheirValuesAndCheckThemFirst) {
    const Q7R::MetaModel model = Q7R::Factory::createNewModel();
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(model);
    EXPECT_TRUE(factory.createProperty(Q7R::Boolean(true)).isID().value());
    EXPECT_EQ(factory.createPackage(Q7R::String("urn:a")).getUri(), "urn:a");
    const Q7R::Package receiving = factory.createPackage();
    // The merged package is null on purpose of the last check: a null argument is accepted and
    // leaves its property empty, while the receiving package is stored and can be read back by
    // property name.
    const Q7R::PackageMerge merge = factory.createPackageMerge(Q7R::PackageMergeKind(1), receiving, Q7R::Package());
    EXPECT_EQ(merge.getMergeType().value(), 1);
    EXPECT_TRUE(merge.getOne(Q7R::String("ReceivingPackage")) == receiving);
    EXPECT_TRUE(merge.getOne(Q7R::String("MergedPackage")).isNull());

    const Q7R::Model other = Q7R::createModel();
    const Q7R::Package foreign = other.create<Q7R::Package>();
    // The refused import must leave the object count as it was, so a failed creation leaves no
    // PackageImport behind in the model.
    const std::size_t before = model.allObjects().size();
    EXPECT_Q7R_ERROR(factory.createPackageImport(foreign, Q7R::Namespace()),
                     "A Package of another model cannot be stored in the property ImportedPackage of PackageImport");
    EXPECT_EQ(model.allObjects().size(), before);
}

TEST_F(FactoryTest, CreateFromStringNamesWhatItCannotCreate) {
    const Q7R::MetaModel model = Q7R::Factory::createNewModel();
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(model);
    EXPECT_EQ(factory.createFromString(Q7R::String("Stereotype")).getFullyQualifiedVplxTypeName(), "Q7R.Stereotype");
    // An unknown name and the two known-looking names Element and MetaModel get the same refusal,
    // and the message repeats the name that was asked for.
    for (const char* name : {"Nope", "Element", "MetaModel"})
        EXPECT_Q7R_ERROR(factory.createFromString(Q7R::String(name)),
                         std::string("createFromString: cannot create an object of class '") + name + "'");
    // With a second argument the first names a data type and the second is the text of the value,
    // so the result is a value object and not an element of the model.
    const Q7R::Object value = factory.createFromString(Q7R::String("Boolean"), Q7R::String("true"));
    EXPECT_EQ(value.getFullyQualifiedVplxTypeName(), "Q7R.ValueObject");
    const auto* held = dynamic_cast<const Q7R::NSInterface::ValueObjectIntf*>(value.getImpl());
    // This stops the test before a null pointer would be dereferenced in the next check.
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->toString(), "true");
}

TEST_F(FactoryTest, RedefinitionContextsAreTheOwningClassifiers) {
    const Q7R::MetaModel model = Q7R::Factory::createNewModel();
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(model);
    const Q7R::Class general = factory.createClass();
    const Q7R::Class special = factory.createClass();
    // This generalization is what later makes a redefinition from special to general valid, and
    // not the other way round.
    special.getSuperClasses().push_back(general);
    const Q7R::Operation up = factory.createOperation();
    const Q7R::Operation down = factory.createOperation();
    // This operation is added to no classifier, so its list of redefinition contexts stays empty.
    const Q7R::Operation loose = factory.createOperation();
    general.getOwnedOperations().push_back(up);
    special.getOwnedOperations().push_back(down);

    const auto contexts = down.get(Q7R::String("RedefinitionContext"));
    ASSERT_EQ(contexts.size(), 1u);
    // Sequence indices start at 1 here, so this is the first and sole context.
    EXPECT_TRUE(contexts.at(1) == special);
    EXPECT_EQ(down.get(Q7R::String("FeaturingClassifier")).size(), 1u);
    EXPECT_EQ(loose.get(Q7R::String("RedefinitionContext")).size(), 0u);

    // The context of down is special, whose superclass general owns up, so the query holds.
    // Swapped, general does not specialize special; loose has no context to start from; and a null
    // argument gives false instead of an error.
    EXPECT_TRUE(down.isRedefinitionContextValid(up).value());
    EXPECT_FALSE(up.isRedefinitionContextValid(down).value());
    EXPECT_FALSE(loose.isRedefinitionContextValid(up).value());
    EXPECT_FALSE(down.isRedefinitionContextValid(Q7R::ImmutableRedefinableElement()).value());
    // The generic query: the operation rule for operations, false for null.
    const Q7R::ImmutableRedefinableElement asElement(down);
    EXPECT_TRUE(asElement.isConsistentWith(up).value());
    EXPECT_FALSE(asElement.isConsistentWith(Q7R::ImmutableRedefinableElement()).value());
    // A property and an operation are different kinds of element, and comparing them answers false
    // without raising.
    const Q7R::Property property = factory.createProperty();
    EXPECT_FALSE(Q7R::ImmutableRedefinableElement(property).isConsistentWith(up).value());
}

TEST_F(FactoryTest, AnArgumentHoldsOneReferenceOfItsValue) {
    const Q7R::MetaModel model = Q7R::Factory::createNewModel();
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(model);
    Q7R::Argument argument = factory.createArgument(Q7R::String("x"), Q7R::Object(factory));
    EXPECT_EQ(argument.getName(), "x");
    EXPECT_TRUE(argument.getValue() == factory);
    {
        // The copy and the TestDefaultValue built from it end with this block while argument lives
        // on, so each must take and release its own hold on the factory object.
        const Q7R::Argument copy = argument;
        EXPECT_TRUE(copy.getValue() == factory);
        const Q7R::TestDefaultValue value(copy);
        EXPECT_EQ(value.getArgument().getName(), "x");
    }
    // Without arguments the value is null and the name is empty; both can still be read without an
    // error.
    EXPECT_TRUE(factory.createArgument().getValue().isNull());
    EXPECT_TRUE(factory.createTestDefaultValue().getArgument().getName().empty());
    EXPECT_Q7R_ERROR(Q7R::Factory().createArgument(), kNullRef);
}

TEST_F(FactoryTest, ArgumentsCompareByNameAndValueInOneConsistentOrder) {
    const Q7R::MetaModel model = Q7R::Factory::createNewModel();
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(model);
    const Q7R::ImmutableDataType argumentType = Q7R::Argument::MetaDataType();
    const Q7R::ImmutableDataType otherType = Q7R::TestDefaultValue::MetaDataType();
    ASSERT_FALSE(argumentType.isNull());
    EXPECT_FALSE(argumentType == otherType);
    // one and alsoOne are separate value objects with the same type and text, so they compare
    // equal only if content is compared and not the address. oneOfOther has the same text under
    // another type and must differ.
    const Q7R::Object one(Q7R::ValueObject::make(argumentType, "1"));
    const Q7R::Object alsoOne(Q7R::ValueObject::make(argumentType, "1"));
    const Q7R::Object two(Q7R::ValueObject::make(argumentType, "2"));
    const Q7R::Object oneOfOther(Q7R::ValueObject::make(otherType, "1"));
    // Groups of equal values; values of different groups differ.
    const std::vector<std::vector<Q7R::Argument>> groups = {
        {Q7R::Argument("a", Q7R::Object()), Q7R::Argument("a", Q7R::Object())},
        {Q7R::Argument("a", one), Q7R::Argument("a", alsoOne)},
        {Q7R::Argument("a", two)},
        {Q7R::Argument("a", oneOfOther)},
        {Q7R::Argument("a", Q7R::Object(factory))},
        {Q7R::Argument("a", Q7R::Object(model))},
        {Q7R::Argument("b", one)},
        {Q7R::Argument("", Q7R::Object())},
    };
    // The groups are flattened to ten arguments, each tagged with its group number. The tag is the
    // expected answer: two arguments are equal exactly when their tags match.
    std::vector<std::pair<std::size_t, Q7R::Argument>> all;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const auto& a : groups[g]) all.emplace_back(g, a);
    // Every ordered pair is visited, including an argument with itself, which gives 100 pairs; the
    // third loop below extends them to triples.
    for (const auto& [ga, a] : all)
        for (const auto& [gb, b] : all) {
            SCOPED_TRACE(a.toString() + " / " + b.toString());
            EXPECT_EQ(a == b, ga == gb);
            EXPECT_EQ(a != b, ga != gb);
            EXPECT_EQ(!(a < b) && !(b < a), ga == gb);  // equivalent exactly when equal
            // A strict order may hold in one direction only, and the loop after this check demands
            // that it is transitive as well. Sorted containers rely on both.
            if (a < b) {
                EXPECT_FALSE(b < a);
            }
            for (const auto& [gc, c] : all)
                if (a < b && b < c) {
                    EXPECT_TRUE(a < c);
                }
        }
    // The text form reads back for every value but a model object.
    for (const auto& [g, a] : all) {
        // This selects the arguments holding the factory or the model. They can be printed, but
        // their text cannot be read back, so an error is expected in place of a round trip.
        if (!a.getValue().isNull() && dynamic_cast<const Q7R::NSInterface::ValueObjectIntf*>(a.getValue().getImpl()) == nullptr) {
            EXPECT_Q7R_ERROR(Q7R::Argument::fromString(a.toString()),
                             "an Argument whose value is not a value object does not read back");
            continue;
        }
        EXPECT_TRUE(Q7R::Argument::fromString(a.toString()) == a) << a.toString();
        // The wrapper has a text form of its own around that of the argument, so it gets a
        // separate round trip.
        const Q7R::TestDefaultValue value(a);
        EXPECT_TRUE(Q7R::TestDefaultValue::fromString(value.toString()) == value) << value.toString();
    }
    // The name is q, a backslash and a quote. In the text both special characters gain a backslash
    // in front, and the value follows as its type name and its quoted text.
    EXPECT_EQ(Q7R::Argument("q\\\"", one).toString(), "Argument(\"q\\\\\\\"\", Argument \"1\")");
    // None of these is a complete TestDefaultValue text; the last one lacks just its outer closing
    // parenthesis.
    for (const char* bad : {"", "Argument(", "Argument(\"a\", null", "Argument(\"a\", null) ", "Argument(\"a\", Nothing \"1\")",
                            "TestDefaultValue(Argument(\"a\", null)"})
        EXPECT_THROW(Q7R::TestDefaultValue::fromString(bad), Q7R::Exception) << bad;
    // Validity depends on the name: an argument with an empty name can be built, compared and
    // printed, but does not count as valid.
    EXPECT_TRUE(Q7R::Argument("a", one).isValid());
    EXPECT_FALSE(Q7R::Argument("", one).isValid());
}

} // namespace
