// tests/metaclasses/factory_to_metamodel/factory_object_test.cpp - the
// FactoryObject, Feature, RedefinableElement and MetaModel bindings through
// the host: text creation and the model property of factory objects, the
// featuring classifiers and the redefinition queries (null arguments
// reaching the library), and the meta-model's own properties, deviants and
// closed "getGenerals"; the meta-property lists of all four.
#include "support.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// An empty derived fixture: GoogleTest names the suite after it, so these tests group apart from
// the other metaclass tests while sharing MetaclassTest's set-up.
class FactoryObjectTest : public MetaclassTest {};

// Compared for equality, not as a fragment, so a change of one character in the message makes the
// last test of this suite fail.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

// Lists a class's method names in the order describe reports them, duplicates kept, so callers can
// check positions. The filter is by name alone: rfind with start 0 can match only at the
// beginning, so a name starting with "Q7R." is dropped while "ModelQ7R" stays.
std::vector<std::string> staticMethods(const char* className) {
    std::vector<std::string> names;
    for (const auto& method : describe(className).methods)
        if (method.name.rfind("Q7R.", 0) != 0) names.push_back(method.name);
    return names;
}

// The short list is compared whole; the three longer ones by size and a few landmark positions.
// Positions here count from 0 and lie one below the index the library tables take in later tests:
// "Model" is 0 here and 1 there, "Q7R_MetaModel_Factory" is 1 here and 2 there.
TEST_F(FactoryObjectTest, MetaPropertyListsAreTheTablesOrder) {
    EXPECT_EQ(staticMethods("Q7R.FactoryObjectMetaProperty"),
              (std::vector<std::string>{"Model", "AppliedStereotypeInstance", "ModelQ7R", "ContainerQ7R",
                                        "ContaineeQ7R", "RootModel", "Uri"}));
    const std::vector<std::string> feature = staticMethods("Q7R.FeatureMetaProperty");
    // ASSERT, not EXPECT: front() and back() on an empty vector are undefined, so the test has to
    // stop here if the list came back empty.
    ASSERT_EQ(feature.size(), 17u);
    EXPECT_EQ(feature.front(), "FeaturingClassifier");
    EXPECT_EQ(feature.back(), "Uri");
    const std::vector<std::string> redefinable = staticMethods("Q7R.RedefinableElementMetaProperty");
    ASSERT_EQ(redefinable.size(), 16u);
    EXPECT_EQ(redefinable[0], "RedefinitionContext");
    EXPECT_EQ(redefinable[1], "RedefinedElement");
    const std::vector<std::string> metaModel = staticMethods("Q7R.MetaModelMetaProperty");
    ASSERT_EQ(metaModel.size(), 33u);
    EXPECT_EQ(metaModel[0], "TopPackage");
    EXPECT_EQ(metaModel[1], "Q7R_MetaModel_Factory");
    EXPECT_EQ(metaModel[3], "Q7R_Model_Uri");
    // The last entry, as 32 is the final index of 33; together with the size check it shows that
    // nothing was appended after "Package".
    EXPECT_EQ(metaModel[32], "Package");
}

TEST_F(FactoryObjectTest, CreateFromStringTakesOneOrTwoTextsInOrder) {
    Made made = newFactory();
    // Presents the factory under its base class, so that the calls below go through the binding of
    // "Q7R.FactoryObject" and not through the one of "Q7R.Factory". The false asks for the mutable
    // class, as it does in the other hostAs calls.
    Value asFactoryObject = hostAs(libraryObject<Q7R::FactoryObject>(made.factory), false, "Q7R.FactoryObject");
    const vplx::host::ClassDesc cls = describe("Q7R.FactoryObject");
    const auto forms = methodsNamed(cls, "createFromString");
    ASSERT_EQ(forms.size(), 2u);
    // Input 0 is self, so the one-text form has two inputs and the two-text form three; the text
    // names start at index 1.
    ASSERT_EQ(forms[0].inputs.size(), 2u);
    EXPECT_EQ(forms[0].inputs[1].name, "className");
    ASSERT_EQ(forms[1].inputs.size(), 3u);
    EXPECT_EQ(forms[1].inputs[1].name, "className");
    EXPECT_EQ(forms[1].inputs[2].name, "valueStr");

    Value made1 = result(call(asFactoryObject, "createFromString", {text("Comment").get()}));
    EXPECT_EQ(made1.className(), "Q7R.Comment");
    Value value = result(call(asFactoryObject, "createFromString", {text("VisibilityKind").get(), text("Private").get()}));
    EXPECT_EQ(value.className(), "Q7R.ValueObject");
    // The same two texts reversed. The error names 'Private', which shows that the first text is
    // taken as the class name and that the binding does not reorder its inputs.
    CallResult swapped = call(asFactoryObject, "createFromString", {text("Private").get(), text("VisibilityKind").get()});
    EXPECT_FALSE(swapped.ok);
    EXPECT_EQ(swapped.error, "createFromString: cannot create an object of class 'Private'");
}

TEST_F(FactoryObjectTest, TheModelPropertyIsSetOnTheMutableSideOnly) {
    Made made = newFactory();
    // A second pair is needed only for its model, which is foreign to the first factory.
    Made other = newFactory();
    // The library keeps a factory in the model it works on.
    CallResult foreign = call(made.factory, "setModel", {other.model.get()});
    EXPECT_EQ(foreign.error, "A MetaModel of another model cannot be stored in the property Model of Factory");
    // Clears the property so that its unset state can be seen: getModel then answers an empty
    // value, not an error, and hasModel answers false.
    ASSERT_TRUE(call(made.factory, "removeModel"));
    EXPECT_TRUE(result(call(made.factory, "getModel")).isEmpty());
    EXPECT_FALSE(truthOf(call(made.factory, "hasModel")));
    // Without the property a factory works on the model it belongs to.
    Value cls = result(call(made.factory, "createClass"));
    EXPECT_TRUE(libraryObject<Q7R::Class>(cls).getModelOf() == libraryObject<Q7R::Model>(made.model));
    ASSERT_TRUE(call(made.factory, "setModel", {made.model.get()}));
    // Compares host objects, not just library objects: the getter has to hand back the host object
    // that already stands for the model.
    EXPECT_EQ(result(call(made.factory, "getModel")).object(), made.model.object());
    // setModel reaches index 1 of the factory object's table.
    const Q7R::FactoryObject factory = libraryObject<Q7R::FactoryObject>(made.factory);
    EXPECT_TRUE(Q7R::NSInterface::FactoryObjectIntf::sIntrospectiveMethods.get(factory.getImpl(), factory.getDeviant(), 1) ==
                libraryObject<Q7R::Model>(made.model));

    // A read-only view of the same library factory. Reading the property still works, but the
    // model then comes back under its immutable class too, so no mutable object is reached through
    // the view.
    Value immutable = hostAs(libraryObject<Q7R::FactoryObject>(made.factory), true, "Q7R.ImmutableFactoryObject");
    CallResult refused = vplx::host::setProperty(immutable.get(), "model", made.model.get());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "You cannot set a read-only property");
    EXPECT_EQ(result(vplx::host::getProperty(immutable.get(), "model")).className(), "Q7R.ImmutableMetaModel");
}

// Mutability shows at two levels here. The sequence is immutable for both views of the feature,
// while its element type follows the view: Classifier for the mutable one, ImmutableClassifier for
// the read-only one.
TEST_F(FactoryObjectTest, FeaturesGiveTheirFeaturingClassifiersUnchangeable) {
    Made made = newFactory();
    const Q7R::Operation libraryOperation = libraryObject<Q7R::Operation>(result(call(made.factory, "createOperation")));
    const Q7R::Class owner = libraryObject<Q7R::Class>(result(call(made.factory, "createClass")));
    // Ownership by the class is set up directly on library objects, so only the feature queries
    // below go through the host.
    owner.getOwnedOperations().push_back(libraryOperation);

    Value feature = hostAs(libraryOperation, false, "Q7R.Feature");
    Value classifiers = result(call(feature, "getFeaturingClassifiers"));
    EXPECT_EQ(classifiers.className(), "Q7R.ImmutableSequenceOfClassifier");
    Value immutableFeature = hostAs(libraryOperation, true, "Q7R.ImmutableFeature");
    EXPECT_EQ(result(call(immutableFeature, "getFeaturingClassifiers")).className(),
              "Q7R.ImmutableSequenceOfImmutableClassifier");
    // Hands back the very value the getter returned, so the refusal comes from the property being
    // multi-valued and not from a value of the wrong type.
    CallResult refused = vplx::host::setProperty(feature.get(), "featuringClassifier", classifiers.get());
    EXPECT_EQ(refused.error, "You cannot set a multi-valued property");
}

TEST_F(FactoryObjectTest, RedefinitionQueriesPassNullArgumentsToTheLibrary) {
    Made made = newFactory();
    const Q7R::Class general = libraryObject<Q7R::Class>(result(call(made.factory, "createClass")));
    const Q7R::Class special = libraryObject<Q7R::Class>(result(call(made.factory, "createClass")));
    // This generalization is what the context query depends on: the redefining operation's class
    // must specialise the redefined one's. It is one-way, which the reversed query at the end of
    // the test relies on.
    special.getSuperClasses().push_back(general);
    const Q7R::Operation redefined = libraryObject<Q7R::Operation>(result(call(made.factory, "createOperation")));
    const Q7R::Operation redefining = libraryObject<Q7R::Operation>(result(call(made.factory, "createOperation")));
    general.getOwnedOperations().push_back(redefined);
    special.getOwnedOperations().push_back(redefining);

    // Runs the same queries on both classes, as each registers its own methods.
    for (bool immutable : {false, true}) {
        const char* cls = immutable ? "Q7R.ImmutableRedefinableElement" : "Q7R.RedefinableElement";
        Value self = hostAs(redefining, immutable, cls);
        // The argument is a read-only view in both rounds, because both classes declare this input
        // as ImmutableRedefinableElement, as checked below.
        Value upward = hostAs(redefined, true, "Q7R.ImmutableRedefinableElement");
        Value empty = Value::empty();
        EXPECT_TRUE(truthOf(call(self, "isRedefinitionContextValid", {upward.get()}))) << cls;
        EXPECT_TRUE(truthOf(call(self, "isConsistentWith", {upward.get()}))) << cls;
        // An empty argument arrives as null and gives a plain false. An empty self is different:
        // it is an error, as the last test of this suite shows.
        EXPECT_FALSE(truthOf(call(self, "isRedefinitionContextValid", {empty.get()}))) << cls;
        EXPECT_FALSE(truthOf(call(self, "isConsistentWith", {empty.get()}))) << cls;
        const auto methods = describe(cls).methods;
        for (const char* name : {"isConsistentWith", "isRedefinitionContextValid"}) {
            const auto forms = methodsNamed(describe(cls), name);
            ASSERT_EQ(forms.size(), 1u);
            // Index 1 is the first input after self. The two methods name it differently, hence
            // the choice by method name.
            EXPECT_EQ(forms[0].inputs.at(1).name, std::string(name) == "isConsistentWith" ? "redefinee" : "redefined");
            EXPECT_EQ(forms[0].inputs.at(1).type, "Q7R.ImmutableRedefinableElement");
        }
    }
    // The other way round the context is not valid: the general class does
    // not specialise the special one.
    Value downward = hostAs(redefined, false, "Q7R.RedefinableElement");
    Value target = hostAs(redefining, true, "Q7R.ImmutableRedefinableElement");
    EXPECT_FALSE(truthOf(call(downward, "isRedefinitionContextValid", {target.get()})));
}

// Covers what the meta-model adds to its two superclasses, first in the class description and then
// on a live model. The order of the superclasses is checked as well as their names.
TEST_F(FactoryObjectTest, AMetaModelIsAModelAndAClassWithItsOwnFactory) {
    const vplx::host::ClassDesc cls = describe("Q7R.MetaModel");
    ASSERT_EQ(cls.superclasses.size(), 2u);
    EXPECT_EQ(cls.superclasses[0].name, "Q7R.Model");
    EXPECT_EQ(cls.superclasses[1].name, "Q7R.Class");
    for (const char* name : {"getFactory", "setFactory"}) {
        const auto forms = methodsNamed(cls, name);
        ASSERT_EQ(forms.size(), 1u) << name;
        // The getter carries the type in its first output and the setter in the input after self;
        // both have to declare Q7R.Factory itself.
        const std::string declared = std::string(name) == "getFactory" ? forms[0].outputs.at(0) : forms[0].inputs.at(1).type;
        EXPECT_EQ(declared, "Q7R.Factory") << name;
    }
    // The spelling belongs to the registered interface, for the method and for its argument, so it
    // has to be matched letter for letter.
    const auto seperator = methodsNamed(describe("Q7R.ImmutableMetaModel"), "getQualifiedNameWithSeperator");
    ASSERT_EQ(seperator.size(), 1u);
    EXPECT_EQ(seperator[0].inputs.at(1).name, "seperator");

    Made made = newFactory();
    // The factory already works on this model, yet the model's own factory property starts out
    // empty. The two links are separate, and only setFactory fills this one.
    Value none = result(call(made.model, "getFactory"));
    EXPECT_TRUE(none.isEmpty());
    ASSERT_TRUE(call(made.model, "setFactory", {made.factory.get()}));
    EXPECT_EQ(result(call(made.model, "getFactory")).object(), made.factory.object());
    // The property goes by the name "q7R_MetaModel_Factory" and must lead to the same host object
    // as the getter.
    EXPECT_EQ(result(vplx::host::getProperty(made.model.get(), "q7R_MetaModel_Factory")).object(), made.factory.object());
    // It is index 2 of the meta-model's own table.
    const Q7R::MetaModel model = libraryObject<Q7R::MetaModel>(made.model);
    const Q7R::Object stored = Q7R::NSInterface::MetaModelIntf::sIntrospectiveMethods.get(model.getImpl(), model.getDeviant(), 2);
    EXPECT_TRUE(stored == libraryObject<Q7R::Factory>(made.factory));

    // Called on the class with no inputs, so the refusal does not depend on any object.
    CallResult generals = callClass("Q7R.MetaModel", "getGenerals");
    EXPECT_EQ(generals.error, "This method cannot be invoked because it has been redefined!");
    EXPECT_EQ(result(call(made.model, "createDeviantWithName", {text("d").get()})).className(), "Q7R.MetaModel");
    // Deviants keep the view they were asked through: a mutable model gives a MetaModel, this
    // read-only one an ImmutableMetaModel.
    Value immutable = host(model, true);
    EXPECT_EQ(result(call(immutable, "createDeviantWithName", {text("d").get()})).className(), "Q7R.ImmutableMetaModel");
    EXPECT_EQ(result(call(immutable, "getRootDeviant")).className(), "Q7R.ImmutableMetaModel");
}

TEST_F(FactoryObjectTest, CallsThroughAnEmptySelfAreTheNullReferenceError) {
    Value empty = Value::empty();
    // One method from each of the four bindings, two taking an argument after self and two taking
    // none.
    const struct {
        const char* cls;
        const char* method;
    } cases[] = {{"Q7R.FactoryObject", "createFromString"}, {"Q7R.MetaModel", "getRootDeviant"},
                 {"Q7R.RedefinableElement", "isConsistentWith"}, {"Q7R.ImmutableFeature", "getFeaturingClassifiers"}};
    for (const auto& c : cases) {
        // For isConsistentWith both inputs are empty. An empty argument alone gives false and no
        // error, so the error expected here can only come from self.
        Value second = std::string(c.method) == "isConsistentWith" ? Value::empty() : text("Class");
        // The two methods without arguments get self alone, so that the call matches their form
        // and the refusal is about the null and not about the number of inputs.
        CallResult refused = std::string(c.method) == "getRootDeviant" || std::string(c.method) == "getFeaturingClassifiers"
                                 ? callClass(c.cls, c.method, {empty.get()})
                                 : callClass(c.cls, c.method, {empty.get(), second.get()});
        EXPECT_FALSE(refused.ok) << c.cls << "." << c.method;
        EXPECT_EQ(refused.error, kNullRef) << c.cls << "." << c.method;
    }
}

} // namespace
} // namespace metaclass_test
