// tests/metaclasses/factory_to_metamodel/factory_test.cpp - "Q7R.Factory" and
// "Q7R.ImmutableFactory" through the host: what the two classes register
// (the frame's exception), new meta-models and factories, one new object
// per create method in the factory's model, the initial values of the
// create methods with arguments, comparisons, casts and the structured
// values the factory hands out, and the refusals of bad input.
#include "support.h"

#include "../../../metaclasses/factory_to_metamodel/bindings.h"

#include <vplx/host_api.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

class FactoryTest : public MetaclassTest {};

/// A new meta-model and its factory, made through the host.
TEST_F(FactoryTest, TheMutableClassListsItsFortyTwoMethodsWithTheirWords) {
    // The description is compared as a whole: texts, superclass, the absence of properties, and
    // the methods in the order of registration.
    const vplx::host::ClassDesc cls = describe("Q7R.Factory");
    EXPECT_EQ(cls.description, "An implementation of the factory design pattern");
    ASSERT_EQ(cls.superclasses.size(), 1u);
    EXPECT_EQ(cls.superclasses[0].name, "Q7R.FactoryObject");
    EXPECT_TRUE(cls.properties.empty());
    // A method with two forms stands here twice, once per form. Adding, dropping or moving a form
    // therefore needs a matching change in this list.
    const std::vector<std::string> expected = {
        "createNewFactory", "createNewModel", "getMetaModel", "createFromString", "createFromString",
        "createAssociation", "createDataType", "createConstraint", "createConstraint", "createOpaqueExpression",
        "createOperation", "createParameter", "createElementImport", "createElementImport", "createPackageImport",
        "createPackageImport", "createExpression", "createComment", "createPackageMerge", "createPackageMerge",
        "createProperty", "createProperty", "createPackage", "createPackage", "createPrimitiveType",
        "createEnumeration", "createEnumerationLiteral", "createStereotype", "createExtensionEnd",
        "createExtensionEnd", "createProfile", "createProfile", "createClass", "createArgument", "createArgument",
        "createTestDefaultValue", "cast", "toObject", "toQ7RObject", "cast", "toFactoryObject",
        "toQ7RFactoryObject"};
    std::vector<std::string> names;
    for (const auto& method : cls.methods) {
        names.push_back(method.name);
        // The static methods are told by name, and both forms of "cast" count among them. They
        // must carry attribute value 8 and the others 0.
        const bool isStatic = method.name == "createNewFactory" || method.name == "createNewModel" ||
                              method.name == "cast";
        EXPECT_EQ(method.attributes, isStatic ? 8u : 0u) << method.name;
        EXPECT_EQ(method.description, "") << method.name;
    }
    EXPECT_EQ(names, expected);
}

// Input names are looked up per form, since the forms of one method share a name and differ in
// their inputs.
TEST_F(FactoryTest, ArgumentNamesAreTheTablesOwn) {
    const vplx::host::ClassDesc cls = describe("Q7R.Factory");
    struct Case {
        const char* method;
        // The count picks the form: createPackage with 2 is self plus the URI, while its form
        // without arguments has 1 and is passed over.
        std::size_t inputs;  // self included
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"createPackage", 2, {"aQ7R_Package_Uri"}},
        {"createProfile", 2, {"aQ7R_Package_Uri"}},
        {"createPackageMerge", 4, {"aMergeType", "aReceivingPackage", "aMergedPackage"}},
        {"createArgument", 3, {"aName", "aValue"}},
        {"createExtensionEnd", 3, {"aQ7R_ExtensionEnd_Type", "aIsID"}},
        {"createFromString", 3, {"", ""}},
    };
    for (const Case& c : cases) {
        // Guards against a check that passes by never running: if no form has the wanted number of
        // inputs, the comparison in the loop is skipped and only this flag reports it.
        bool found = false;
        for (const auto& method : methodsNamed(cls, c.method)) {
            if (method.inputs.size() != c.inputs) continue;
            found = true;
            std::vector<std::string> names;
            // Starts at 1 to leave out self, which the expected names do not include.
            for (std::size_t i = 1; i < method.inputs.size(); ++i) names.push_back(method.inputs[i].name);
            EXPECT_EQ(names, c.names) << c.method;
        }
        EXPECT_TRUE(found) << c.method;
    }
}

// The read-only class has no create methods, and it is the one that registers the six comparisons;
// the mutable class lists none of its own. That is why the comparison test below casts its
// factories to this class first.
TEST_F(FactoryTest, TheImmutableClassComparesAndConvertsOnly) {
    const vplx::host::ClassDesc cls = describe("Q7R.ImmutableFactory");
    ASSERT_EQ(cls.superclasses.size(), 1u);
    EXPECT_EQ(cls.superclasses[0].name, "Q7R.ImmutableFactoryObject");
    std::vector<std::string> names;
    for (const auto& method : cls.methods) names.push_back(method.name);
    EXPECT_EQ(names, (std::vector<std::string>{"getMetaModel", "eq", "ne", "gt", "ge", "lt", "le", "cast",
                                               "toImmutableObject", "toQ7RImmutableObject", "cast",
                                               "toImmutableFactoryObject", "toQ7RImmutableFactoryObject"}));
}

// The same function is run with a package that records what it is given and with none at all,
// where the classes must become known to the host by their bare names.
TEST_F(FactoryTest, ClassInfosComeFactoryFirstAndGoGlobalWithoutPackage) {
    RecordingPackage package;
    Q7R::bx::createFactoryClassInfos(&package);
    const auto infos = package.namesAndDescriptions();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].first, "Factory");
    EXPECT_EQ(infos[1].first, "ImmutableFactory");
    for (const auto& info : infos) EXPECT_EQ(info.second, "An implementation of the factory design pattern");

    // Must come before the calls with a null package: it shows that the recording run registered
    // nothing globally, and without it the two checks at the end would prove little.
    EXPECT_FALSE(vplx::host::hasClass("Factory"));
    Q7R::bx::createFactoryClassInfos(nullptr);
    Q7R::bx::createFactoryClassInfos(nullptr);  // the host keeps the first two
    EXPECT_TRUE(vplx::host::hasClass("Factory"));
    EXPECT_TRUE(vplx::host::hasClass("ImmutableFactory"));
}

// Several ways of reaching the model and the factory have to agree: the getter, the conversions,
// and the library's own notion of which model an object belongs to.
TEST_F(FactoryTest, NewModelsAndFactoriesAreMetaModelsAndFactoriesOfTheirModel) {
    Made made = newFactory();
    EXPECT_EQ(made.model.className(), "Q7R.MetaModel");
    EXPECT_EQ(made.factory.className(), "Q7R.Factory");
    EXPECT_EQ(result(call(made.factory, "getMetaModel")).object(), made.model.object());
    // The conversions return the host object itself, not a new one for the same factory; object()
    // compares that identity.
    EXPECT_EQ(result(call(made.factory, "toObject")).object(), made.factory.object());
    EXPECT_EQ(result(call(made.factory, "toQ7RFactoryObject")).object(), made.factory.object());
    // The factory is an object of the model it works on.
    const Q7R::Factory factory = libraryObject<Q7R::Factory>(made.factory);
    const Q7R::MetaModel model = libraryObject<Q7R::MetaModel>(made.model);
    EXPECT_TRUE(factory.getModelOf() == model);
    // Two new models are two models.
    Value other = result(callClass("Q7R.Factory", "createNewModel"));
    // createNewModel is static, so it is called on the class and takes no model to start from.
    EXPECT_NE(other.object(), made.model.object());
}

// Uses the forms without arguments. createArgument and createTestDefaultValue are left out, as
// they hand out structured values, which have a test of their own below.
TEST_F(FactoryTest, EachCreateMethodMakesANewObjectOfItsOwnClassInTheModel) {
    Made made = newFactory();
    const Q7R::Model model = libraryObject<Q7R::Model>(made.model);
    // Taken after the factory exists, so the factory is not counted among the new objects.
    const std::size_t before = model.allObjects().size();
    const char* const classes[] = {"Association", "DataType", "Constraint", "OpaqueExpression", "Operation",
                                   "Parameter", "ElementImport", "PackageImport", "Expression", "Comment",
                                   "PackageMerge", "Property", "Package", "PrimitiveType", "Enumeration",
                                   "EnumerationLiteral", "Stereotype", "ExtensionEnd", "Profile", "Class"};
    for (const char* name : classes) {
        const std::string method = std::string("create") + name;
        Value first = result(call(made.factory, method.c_str()));
        // The second call shows that a method makes a fresh object each time and does not return
        // the earlier one.
        Value second = result(call(made.factory, method.c_str()));
        EXPECT_EQ(first.className(), std::string("Q7R.") + name) << method;
        EXPECT_NE(first.object(), second.object()) << method;
        EXPECT_TRUE(libraryObject<Q7R::ClassObject>(first).getModelOf() == model) << method;
    }
    // Twenty classes made twice each must add exactly 40 objects, so a method that left a helper
    // object in the model would be noticed.
    EXPECT_EQ(model.allObjects().size(), before + 2 * std::size(classes));
}

// Class names are taken with or without the "Q7R." prefix. A refusal repeats the name just as it
// was given.
TEST_F(FactoryTest, CreateFromStringMakesTheNamedClassOrRefusesNamingIt) {
    Made made = newFactory();
    const Q7R::Model model = libraryObject<Q7R::Model>(made.model);
    EXPECT_EQ(result(call(made.factory, "createFromString", {text("Class").get()})).className(), "Q7R.Class");
    EXPECT_EQ(result(call(made.factory, "createFromString", {text("Q7R.Operation").get()})).className(),
              "Q7R.Operation");
    // Counted after the two successful calls, so the difference checked below covers the refused
    // ones alone.
    const std::size_t before = model.allObjects().size();
    // Besides an unknown name, the list has names of classes that do exist, such as NamedElement
    // and Model, but that this method does not create.
    for (const char* name : {"Nope", "", "NamedElement", "Model", "MetaModel"}) {
        CallResult refused = call(made.factory, "createFromString", {text(name).get()});
        EXPECT_FALSE(refused.ok) << name;
        EXPECT_EQ(refused.error, std::string("createFromString: cannot create an object of class '") + name + "'");
    }
    EXPECT_EQ(model.allObjects().size(), before) << "a refusal creates nothing";
    // The two-text form reads a value of a data type of the meta package.
    Value value = result(call(made.factory, "createFromString", {text("Integer").get(), text("42").get()}));
    EXPECT_EQ(value.className(), "Q7R.ValueObject");
    // "Class" is accepted by the one-text form above but refused here, since with a value text the
    // name has to be that of a data type.
    EXPECT_FALSE(call(made.factory, "createFromString", {text("Class").get(), text("42").get()}).ok);
}

// Each value is read back from the library object and not through the host, so a fault in a host
// getter could not hide one in the create method.
TEST_F(FactoryTest, CreateMethodsWithArgumentsSetTheirValues) {
    Made made = newFactory();
    // Value::logical is given a bool, so 5 reaches the host as true and 0 as false; the block
    // after this loop passes the number itself.
    for (int isID : {0, 5}) {
        Value property = result(call(made.factory, "createProperty", {Value::logical(isID != 0).get()}));
        EXPECT_EQ(libraryObject<Q7R::Property>(property).isID().value(), isID != 0) << isID;
    }
    {
        // A real int32 scalar where a logical is declared: 5 is converted and counts as true
        // because it is not zero.
        Value raw = Value(qvCreateInt32Scalar(5));
        Value property = result(call(made.factory, "createProperty", {raw.get()}));
        EXPECT_TRUE(libraryObject<Q7R::Property>(property).isID().value());
    }
    Value package = result(call(made.factory, "createPackage", {text("urn:p").get()}));
    EXPECT_EQ(libraryObject<Q7R::Package>(package).getUri(), "urn:p");
    Value profile = result(call(made.factory, "createProfile", {text("urn:q").get()}));
    EXPECT_EQ(profile.className(), "Q7R.Profile");
    EXPECT_EQ(libraryObject<Q7R::Profile>(profile).getUri(), "urn:q");

    // An empty kind is kind 0, empty packages stay unset.
    Value merge = result(call(made.factory, "createPackageMerge", {Value::empty().get(), Value::empty().get(),
                                                                   Value::empty().get()}));
    const Q7R::PackageMerge libraryMerge = libraryObject<Q7R::PackageMerge>(merge);
    EXPECT_EQ(libraryMerge.getMergeType().value(), 0);

    // A kind object and two packages arrive in input order.
    Value other = result(call(made.factory, "createPackage"));
    // No factory method makes a kind, so one is wrapped by hand in the library's object types and
    // announced to the host.
    Value kind = Value(Q7R::testing::announce(Q7R::ImmutableObject(Q7R::Object(Q7R::PackageMergeKind(1))), false));
    Value merged = result(call(made.factory, "createPackageMerge", {kind.get(), package.get(), other.get()}));
    // Kind 1 differs from the 0 that an empty kind gives, so reading 1 back shows that the
    // argument was used.
    EXPECT_EQ(libraryObject<Q7R::PackageMerge>(merged).getMergeType().value(), 1);

    // ElementImport keeps both of its arguments. (Class and Package objects
    // reach it under the declared class names: their own host classes are
    // not bound yet.)
    const Q7R::Class libraryClass = libraryObject<Q7R::Class>(result(call(made.factory, "createClass")));
    const Q7R::Package libraryPackage = libraryObject<Q7R::Package>(result(call(made.factory, "createPackage")));
    Value imported = hostAs(libraryClass, false, "Q7R.PackageableElement");
    Value importing = hostAs(libraryPackage, false, "Q7R.Namespace");
    Value import = result(call(made.factory, "createElementImport", {imported.get(), importing.get()}));
    const Q7R::ElementImport libraryImport = libraryObject<Q7R::ElementImport>(import);
    // The two arguments are objects of different classes, so an exchange of imported element and
    // importing namespace would show in these two checks.
    EXPECT_TRUE(libraryImport.getOne(Q7R::String("ImportedElement")) == libraryClass);
    EXPECT_TRUE(libraryImport.getOne(Q7R::String("ImportingNamespace")) == libraryPackage);
    // Empty arguments leave both unset.
    Value empty = Value::empty();
    Value bare = result(call(made.factory, "createElementImport", {empty.get(), empty.get()}));
    EXPECT_TRUE(libraryObject<Q7R::ElementImport>(bare).getOne(Q7R::String("ImportedElement")).isNull());
}

// A Package stands in the place of the kind, which is the first argument after self. The object
// count shows that the refusal leaves no half-made PackageMerge in the model.
TEST_F(FactoryTest, AMergeTypeThatIsNoKindIsRefusedAndCreatesNothing) {
    Made made = newFactory();
    Value package = result(call(made.factory, "createPackage"));
    const Q7R::Model model = libraryObject<Q7R::Model>(made.model);
    const std::size_t before = model.allObjects().size();
    CallResult refused =
        call(made.factory, "createPackageMerge", {package.get(), Value::empty().get(), Value::empty().get()});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(model.allObjects().size(), before);
}

// Because the inputs are read from the class description, a new create method with an object input
// is tested without being named here. It then has to be added to the set at the end.
TEST_F(FactoryTest, EveryCreateMethodRefusesAnObjectOfAnotherClassOrAReadOnlyViewAndMakesNothing) {
    // Found from the class's own listing: every create method with an object
    // input, each such input in turn given an object of a class it does not
    // take (a Comment) and a read-only view of an object it does take, the
    // other inputs good. An empty input stays the null the library takes.
    Made made = newFactory();
    const Q7R::Model model = libraryObject<Q7R::Model>(made.model);
    const vplx::host::ClassDesc cls = describe("Q7R.Factory");
    // One Comment serves as the wrong object throughout. It lives in the same model as the good
    // values, so it is refused for its class and not as an object of another model.
    const Q7R::Comment comment = Q7R::narrowCast<Q7R::Comment>(Q7R::testing::makeObject(model, "Comment"));
    // Turns a declared type into the metaclass name, "Q7R.Namespace" into "Namespace", and gives
    // an empty string for inputs not under test: texts, logicals, the factory itself and the merge
    // kind.
    auto metaclassOf = [](const std::string& type) {
        return type.rfind("Q7R.", 0) == 0 && type != "Q7R.Factory" && type != "Q7R.PackageMergeKind" ? type.substr(4)
                                                                                                     : std::string();
    };
    // Collects the methods that were really tried. Without the comparison at the end, a changed
    // type name could empty the loop and the test would still pass.
    std::set<std::string> reached;
    std::map<std::string, int> overloads;
    for (const vplx::host::MethodDesc& method : cls.methods) {
        vplx::host::CallOptions options;
        // Numbers the forms of each name in listing order: the first createConstraint gets 0, the
        // second 1. The increment has to stand before the skip below, so that the number counts
        // each listed form.
        options.overload = overloads[method.name]++;
        if (method.name.rfind("create", 0) != 0 || method.isStatic) continue;
        std::vector<Value> good;
        // Builds one acceptable value per input, in input order, so that good[i] belongs to
        // method.inputs[i]. General types such as Namespace or ValueSpecification get an object of
        // a concrete subclass, here Package or Expression; other metaclasses are created under
        // their own name.
        for (const auto& in : method.inputs) {
            const std::string metaclass = metaclassOf(in.type);
            // Self is the first input. The handle is shared and not moved, because the same
            // factory is needed again for each following method.
            if (in.type == "Q7R.Factory") good.push_back(made.factory.share());
            else if (in.type == "char vector") good.push_back(text("x"));
            else if (in.type == "logical scalar") good.push_back(Value::logical(true));
            else if (in.type == "Q7R.PackageMergeKind") good.push_back(Value::empty());
            else if (metaclass == "Object") good.push_back(hostAs(Q7R::testing::makeObject(model, "Class"), false, "Q7R.Class"));
            else if (metaclass == "PackageableElement") good.push_back(hostAs(Q7R::testing::makeObject(model, "Class"), false, "Q7R.Class"));
            else if (metaclass == "Namespace") good.push_back(hostAs(Q7R::testing::makeObject(model, "Package"), false, "Q7R.Package"));
            else if (metaclass == "ValueSpecification") good.push_back(hostAs(Q7R::testing::makeObject(model, "Expression"), false, "Q7R.Expression"));
            else if (!metaclass.empty()) good.push_back(hostAs(Q7R::testing::makeObject(model, metaclass), false, in.type.c_str()));
            else ADD_FAILURE() << method.name << ": no good value of " << in.type;
        }
        // Calls the current form with the good values, putting the replacement at one index.
        // Passing an index past the end, as the last call in this loop does with inputs.size(),
        // replaces nothing.
        auto callWith = [&](std::size_t replaced, const Value& replacement) {
            std::vector<qvArray*> args;
            for (std::size_t i = 0; i < good.size(); ++i) args.push_back(i == replaced ? replacement.get() : good[i].get());
            return vplx::host::invoke("Q7R.Factory", method.name, vplx::host::Args(args), options);
        };
        for (std::size_t i = 0; i < method.inputs.size(); ++i) {
            const std::string& type = method.inputs[i].type;
            const std::string metaclass = metaclassOf(type);
            // Self is skipped here as well, since its type Q7R.Factory yields an empty name.
            if (metaclass.empty()) continue;
            const std::string where = method.name + " input " + std::to_string(i + 1);
            // Messages number the inputs from 1 with self included, so the first real argument, at
            // i = 1, is "Argument 2".
            const std::string refusal = "Argument " + std::to_string(i + 1) + " of " + method.name + " must be " + type;
            // The read-only class name is derived from the good value's own class and not from the
            // declared type: "Q7R.Class" loses four characters and becomes "Q7R.ImmutableClass".
            Value view = hostAs(libraryObject<Q7R::Object>(good[i]), true, ("Q7R.Immutable" + good[i].className().substr(4)).c_str());
            std::vector<Value> wrong;
            wrong.push_back(std::move(view));
            // An input declared as Q7R.Object takes a Comment, so there only the read-only view is
            // a wrong value.
            if (metaclass != "Object") wrong.push_back(hostAs(comment, false, "Q7R.Comment"));
            for (const Value& bad : wrong) {
                // Counted anew before each bad call, because the successful calls in this loop can
                // add objects to the model.
                const std::size_t before = model.allObjects().size();
                CallResult r = callWith(i, bad);
                EXPECT_FALSE(r.ok) << where << " given a " << bad.className();
                // A read-only view of any object is refused as the root class refuses it.
                if (metaclass != "Object") {
                    EXPECT_EQ(r.error, refusal) << where;
                }
                EXPECT_EQ(model.allObjects().size(), before) << where << ": a refused creation makes nothing";
                reached.insert(method.name);
            }
            const Value empty = Value::empty();
            CallResult withNull = callWith(i, empty);
            EXPECT_TRUE(withNull.ok) << where << " given []: " << withNull.error;
        }
        // Methods without an object input never enter the set, so the closing call with good
        // values is skipped for them.
        if (reached.count(method.name) == 0) continue;
        // The same inputs of the right classes are taken.
        CallResult goodCall = callWith(method.inputs.size(), Value());
        EXPECT_TRUE(goodCall.ok) << method.name << ": " << goodCall.error;
    }
    // The exact set of methods expected to have an object input. It fails both when one is no
    // longer reached and when a new one appears.
    EXPECT_EQ(reached, (std::set<std::string>{"createArgument", "createConstraint", "createElementImport",
                                              "createExtensionEnd", "createPackageImport", "createPackageMerge"}));
}

// The values here have acceptable classes and differ only in the model they belong to, so it is
// the library's check that refuses them and not the check on argument classes.
TEST_F(FactoryTest, AValueOfAnotherModelIsRefusedBeforeAnythingIsMade) {
    Made made = newFactory();
    Made other = newFactory();
    const Q7R::Model model = libraryObject<Q7R::Model>(made.model);
    // One host object per library object: each is announced under the class
    // its argument declares.
    const Q7R::Package first = libraryObject<Q7R::Package>(result(call(other.factory, "createPackage")));
    const Q7R::Package second = libraryObject<Q7R::Package>(result(call(other.factory, "createPackage")));
    Value foreignNamespace = hostAs(first, false, "Q7R.Namespace");
    Value foreignPackage = hostAs(second, false, "Q7R.Package");
    Value empty = Value::empty();
    // The count is of the receiving model, the one in which a refused creation could leave an
    // object behind.
    const std::size_t before = model.allObjects().size();
    // The message says Package although the object was announced as a Namespace: it names the
    // library object's own class, along with the property that would have held it.
    CallResult import = call(made.factory, "createElementImport", {empty.get(), foreignNamespace.get()});
    EXPECT_EQ(import.error,
              "A Package of another model cannot be stored in the property ImportingNamespace of ElementImport");
    // The foreign package is the third argument after self, so the message must name MergedPackage
    // and not the receiving side.
    CallResult merge = call(made.factory, "createPackageMerge", {empty.get(), empty.get(), foreignPackage.get()});
    EXPECT_EQ(merge.error, "A Package of another model cannot be stored in the property MergedPackage of PackageMerge");
    EXPECT_EQ(model.allObjects().size(), before) << "a refused creation makes nothing";
}

TEST_F(FactoryTest, ANewFactoryWithoutAModelIsTheNullReferenceError) {
    Made made = newFactory();
    // A mutable object that is certainly no model, for the second round of the loop.
    Value cls = result(call(made.factory, "createClass"));
    // No model at all is the null reference; an object of another class is
    // refused as such.
    for (Value* input : {static_cast<Value*>(nullptr), &cls}) {
        Value empty = Value::empty();
        // A null pointer in the list stands for the round with an empty input.
        CallResult refused = callClass("Q7R.Factory", "createNewFactory", {input != nullptr ? input->get() : empty.get()});
        EXPECT_FALSE(refused.ok);
        // createNewFactory is static and has no self, so here Argument 1 is the model; for the
        // instance methods number 1 is self.
        EXPECT_EQ(refused.error, input == nullptr ? "Cannot access NULL ref. Use isValid() before calling methods"
                                                  : "Argument 1 of createNewFactory must be Q7R.Model");
    }
}

TEST_F(FactoryTest, ComparisonsAreByIdentityWithNullLowest) {
    Made made = newFactory();
    Made other = newFactory();
    // The factories are cast to the read-only class because the comparison methods are registered
    // there.
    Value a = result(callClass("Q7R.ImmutableFactory", "cast", {made.factory.get()}));
    Value b = result(callClass("Q7R.ImmutableFactory", "cast", {other.factory.get()}));
    ASSERT_EQ(a.className(), "Q7R.ImmutableFactory");
    EXPECT_TRUE(truthOf(call(a, "eq", {a.get()})));
    EXPECT_FALSE(truthOf(call(a, "ne", {a.get()})));
    EXPECT_TRUE(truthOf(call(a, "le", {a.get()})));
    EXPECT_FALSE(truthOf(call(a, "lt", {a.get()})));
    // Any two factories are ordered one way, by their library objects.
    const bool aBelow = truthOf(call(a, "lt", {b.get()}));
    // Which of the two comes first is not fixed, so the test checks only that the answers agree: a
    // < b exactly when b > a, and just one of a < b and b < a holds.
    EXPECT_EQ(truthOf(call(b, "gt", {a.get()})), aBelow);
    EXPECT_NE(truthOf(call(b, "lt", {a.get()})), aBelow);
    EXPECT_TRUE(truthOf(call(a, "ne", {b.get()})));
    // An empty input is null and orders below every factory.
    Value empty = Value::empty();
    // Here an empty value is allowed in the place of self and compares as null, unlike in the
    // create methods, where it is an error.
    EXPECT_TRUE(truthOf(callClass("Q7R.ImmutableFactory", "lt", {empty.get(), a.get()})));
    EXPECT_TRUE(truthOf(call(a, "gt", {empty.get()})));
    EXPECT_FALSE(truthOf(call(a, "eq", {empty.get()})));
}

// A cast that does not fit is a successful call with an empty result, so a caller has to test the
// result and cannot wait for an error.
TEST_F(FactoryTest, CastsAnswerFactoriesAndNullForAnythingElse) {
    Made made = newFactory();
    Value cls = result(call(made.factory, "createClass"));
    Value mutableCast = result(callClass("Q7R.Factory", "cast", {made.factory.get()}, 0));
    EXPECT_EQ(mutableCast.object(), made.factory.object());
    // The host gives a null reference as an empty array, whatever the class.
    for (const char* cls_ : {"Q7R.Factory", "Q7R.ImmutableFactory"}) {
        CallResult cast = callClass(cls_, "cast", {cls.get()});
        // Stops the test on failure, so that output() is read only from a call that succeeded.
        ASSERT_TRUE(cast.ok) << cls_ << ": " << cast.error;
        EXPECT_TRUE(cast.output().isEmpty()) << cls_;
    }
}

// Arguments and test default values are structured values: each host object holds its own library
// copy, and that copy lives and dies with the host object.
TEST_F(FactoryTest, EachArgumentIsAHostObjectWithItsOwnCopy) {
    Made made = newFactory();
    Value first = result(call(made.factory, "createArgument"));
    Value second = result(call(made.factory, "createArgument", {text("x").get(), made.model.get()}));
    Value value = result(call(made.factory, "createTestDefaultValue"));
    EXPECT_EQ(first.className(), "Q7R.Argument");
    EXPECT_EQ(value.className(), "Q7R.TestDefaultValue");
    EXPECT_NE(first.object(), second.object());
    // The pointer leads to the copy inside the host object and is only borrowed: it must not be
    // freed here, and it holds no longer than that object does.
    const auto* copy = static_cast<const Q7R::Argument*>(handleOf(second));
    // The following checks dereference the pointer, so a null one has to end the test here.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "x");
    EXPECT_TRUE(copy->getValue() == libraryObject<Q7R::MetaModel>(made.model));
    // Deleting one frees its copy only (the counters' check at the end of
    // the test sees every copy freed).
    const long live = zr::liveCountsSnapshot()["q7r_bx.structuredValues"];
    EXPECT_TRUE(vplx::host::deleteObject(first.get()));
    // Exactly one copy fewer: deleting the first Argument frees its copy at once and leaves those
    // of the second one and of the default value alone.
    EXPECT_EQ(zr::liveCountsSnapshot()["q7r_bx.structuredValues"], live - 1);
    // The handle is fetched again and the name read once more, to show that the second Argument
    // does not share data with the deleted one.
    EXPECT_EQ(static_cast<const Q7R::Argument*>(handleOf(second))->getName(), "x");
}

// Three kinds of method are tried: one that makes a model object, one that only reads, and one
// that hands out a structured value. The last does not slip through merely because its result is
// not a model object.
TEST_F(FactoryTest, ACallThroughAnEmptySelfIsTheNullReferenceError) {
    Value empty = Value::empty();
    for (const char* method : {"createClass", "getMetaModel", "createArgument"}) {
        CallResult refused = callClass("Q7R.Factory", method, {empty.get()});
        EXPECT_FALSE(refused.ok) << method;
        EXPECT_EQ(refused.error, "Cannot access NULL ref. Use isValid() before calling methods") << method;
    }
}

} // namespace
} // namespace metaclass_test
