// tests/core/module_test.cpp - the module as the host loads it: entry points,
// the package "Q7R", its registration tables as data, "MetaPackage" and the
// package functions, driven through the host.
#include "support.h"

#include <q7r/q7r.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace q7r_bx_test;
using vplx::host::Value;

namespace Q7R {
namespace bx {
// Present once the change report class of the service classes is built.
__attribute__((weak)) ReportOfChangesHooks* reportOfChangesHooks();
} // namespace bx
} // namespace Q7R

namespace {

const char* const kModulePath = Q7RBX_MODULE_PATH;

// An ASSERT in a helper returns from the helper alone. A test calling this goes on after a failed
// load, with the failure recorded.
void loadModule() { ASSERT_TRUE(vplx::host::loadModule(kModulePath)) << vplx::host::lastError(); }

/// Row-by-row comparison, reported as a diff of the two lists.
std::string listDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    std::ostringstream out;
    const std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<none>";
        const std::string a = i < actual.size() ? actual[i] : "<none>";
        if (e != a) out << "row " << (i + 1) << ": expected " << e << ", got " << a << "\n";
    }
    return out.str();
}

std::vector<std::string> rowNames(const Q7R::bx::RegistrationTable& table) {
    std::vector<std::string> names;
    // The table is a plain pointer and a count, so it is walked by index; the names are copied
    // into strings.
    for (std::size_t i = 0; i < table.count; ++i) names.push_back(table.rows[i].name);
    return names;
}

// Answers a pointer into the given package, valid as long as that package lives and its function
// list is unchanged, or null when no function has the name.
const vplx::host::MethodDesc* findFunction(const vplx::host::PackageDesc& package, const std::string& name) {
    for (const auto& f : package.functions)
        if (f.name == name) return &f;
    return nullptr;
}

/// Loads the module and fills the package (and the library's meta objects)
/// before the live counters are taken: what lives for the whole process is
/// made once, outside every test's balance.
class ModuleTest : public LiveCountsTest {
protected:
    // The base set-up comes last here: objects made before it are already part of the starting
    // count and are not taken for leaks.
    void SetUp() override {
        loadModule();
        vplx::host::PackageDesc package;
        ASSERT_TRUE(vplx::host::describePackage("Q7R", &package)) << vplx::host::lastError();
        {
            // The block ends the life of the sequence before counting starts; what remains are the
            // meta objects that the two queries bring into being.
            Q7R::Sequence<Q7R::ImmutableClass> classes =
                Q7R::getContainedClasses(Q7R::ImmutablePackage::MetaClass(), {});
            Q7R::getAllSubClasses(Q7R::ImmutableClassifier::MetaClass(), classes, false);
        }
        (void)Q7R::MetaPackage().getFullyQualifiedVplxTypeName();
        LiveCountsTest::SetUp();
    }
};

// ---------------------------------------------------------------------------
// Entry points

TEST(EntryPoints, QueriesAnswerBeforeInitialisationAndRecordMatches) {
    // Calls the entry points directly, without loading the module through the host first.
    const void* functions = QueryVQFcns_q7r_bx();
    const Q7rbxModuleRecord* record = QueryVQFcnTable_q7r_bx();
    ASSERT_NE(functions, nullptr);
    ASSERT_NE(record, nullptr);
    // The record must point to the same list the other query answers, not to a copy.
    EXPECT_EQ(record->functionList, functions);
    EXPECT_EQ(record->moduleNumber, 0x15D15F96u);
    // The same number as above in decimal: 0x15D15F96 is 366043030.
    EXPECT_EQ(record->moduleNumber, 366043030u);
    EXPECT_EQ(record->timeStamp, 0x4A5B9200u);
    EXPECT_EQ(record->reserved, 0u);
    // The function list offers the host nothing: its words are zero.
    const void* const* words = static_cast<const void* const*>(functions);
    EXPECT_EQ(words[0], nullptr);
    // Expects that nothing in this process has initialised the module yet, so tests that load it
    // have to run after this one. The queries above must not trigger the registration themselves.
    EXPECT_EQ(Q7R::bx::detail::packagesRegistered(), 0);
}

TEST(EntryPoints, TerminateAnswersZeroThenOneWithoutInitialisation) {
    // The 0 is given for the first call in the process. A test that terminates earlier would make
    // this line fail, which is why the order of these tests matters.
    EXPECT_EQ(VQTerminate_q7r_bx(), 0);
    EXPECT_EQ(VQTerminate_q7r_bx(), 1);
    EXPECT_EQ(VQTerminate_q7r_bx(), 1);
}

TEST(EntryPoints, InitialiseTwiceGivesOnePackageAndOneLibraryStart) {
    loadModule();
    loadModule();  // the host calls the entry point again
    // A third attempt, this time straight at the entry point. All of them together must leave both
    // counters at 1.
    VQInitialize_q7r_bx();
    EXPECT_EQ(Q7R::bx::detail::libraryInitializations(), 1);
    EXPECT_EQ(Q7R::bx::detail::packagesRegistered(), 1);
    const auto packages = vplx::host::packageNames();
    // The counter above is the module's own view; this asks the host whether it holds one package
    // of that name.
    EXPECT_EQ(std::count(packages.begin(), packages.end(), "Q7R"), 1);
    // Terminating marks only; a later initialisation still does nothing.
    (void)VQTerminate_q7r_bx();
    // The result of the call before is dropped because it depends on whether an earlier test has
    // terminated already; from the second call on it must be 1.
    EXPECT_EQ(VQTerminate_q7r_bx(), 1);
    VQInitialize_q7r_bx();
    // Still 1: the earlier registration stands and is not made again, and the function below can
    // still be found.
    EXPECT_EQ(Q7R::bx::detail::packagesRegistered(), 1);
    EXPECT_TRUE(vplx::host::hasFunction("Q7R", "MetaPackage"));
}

// ---------------------------------------------------------------------------
// Registration tables as data

TEST(RegistrationTable, ClassRegistrationsAreTheRequiredRowsInOrder) {
    const std::vector<std::string> expected = {
        "registerFactoryClasses", "registerAssertClasses", "registerCloneKindClasses",
        "registerPersistenceKindClasses", "registerPropertyClasses", "registerNamedElementClasses",
        "registerPackageClasses", "registerPrimitiveTypeClasses", "registerEnumerationClasses",
        "registerEnumerationLiteralClasses", "registerTypeClasses", "registerObjectClasses",
        "registerElementClasses", "registerClassObjectClasses", "registerStereotypeObjectClasses",
        "registerStereotypeClasses", "registerExtensionEndClasses", "registerProfileClasses",
        "registerModelClasses", "registerMetaModelClasses", "registerFactoryObjectClasses",
        "registerClassClasses", "registerBooleanSequenceClasses", "registerStringSequenceClasses",
        "registerSingleSequenceClasses", "registerDoubleSequenceClasses", "registerRealSequenceClasses",
        "registerIntegerSequenceClasses", "registerUnlimitedNaturalSequenceClasses", "registerArgumentClasses",
        "registerTestDefaultValueClasses", "registerClassifierClasses", "registerDirectedRelationshipClasses",
        "registerFeatureClasses", "registerMultiplicityElementClasses", "registerNamespaceClasses",
        "registerPackageableElementClasses", "registerRedefinableElementClasses", "registerRelationshipClasses",
        "registerStructuralFeatureClasses", "registerTypedElementClasses", "registerValueSpecificationClasses",
        "registerAssociationClasses", "registerDataTypeClasses", "registerConstraintClasses",
        "registerOpaqueExpressionClasses", "registerOperationClasses", "registerParameterClasses",
        "registerBehavioralFeatureClasses", "registerElementImportClasses", "registerPackageImportClasses",
        "registerExpressionClasses", "registerCommentClasses", "registerParameterDirectionKindClasses",
        "registerVisibilityKindClasses", "registerPackageMergeClasses", "registerPackageMergeKindClasses"};
    const Q7R::bx::RegistrationTable table = Q7R::bx::classRegistrations();
    // Compares names and order at once. An extra row at the end is reported as well, because
    // listDiff() runs to the longer length.
    EXPECT_EQ(listDiff(expected, rowNames(table)), "");
    // Numbers are consecutive and start at 1, so the row at index 0 has number 1 and a row added
    // in the middle means renumbering those behind it.
    for (std::size_t i = 0; i < table.count; ++i) EXPECT_EQ(table.rows[i].number, static_cast<int>(i) + 1);
}

TEST(RegistrationTable, ServiceStepsAreTheRequiredRowsInOrder) {
    const std::vector<std::string> expected = {
        "registerComparatorClasses", "registerStackTraceFunction", "registerClassQueryFunctions",
        "registerLoggerClasses", "registerLogLevelClasses", "registerXmiReferenceSchemeClasses",
        "registerXmiFormatClasses", "registerXmiWriterSettingsClasses", "registerXmiWriterClasses",
        "registerXmiReaderSettingsClasses", "registerXmiReaderClasses", "registerTransactionClasses",
        "registerLeakCheckerClasses", "registerChangeListenerFunctions", "registerValueObjectClasses",
        "registerGenericVisitorClasses", "registerRandomModelFunction", "registerProcessMemoryFunction"};
    const Q7R::bx::RegistrationTable table = Q7R::bx::serviceSteps();
    // Steps are compared by name even where a row has no function, so a step that is not built
    // must keep its place in the table.
    EXPECT_EQ(listDiff(expected, rowNames(table)), "");
    // The core's own steps are always there.
    for (std::size_t i = 0; i < table.count; ++i) {
        // Rows of other subsystems may have a null function; those of subsystem 1 may not.
        if (table.rows[i].subsystem == 1) {
            EXPECT_NE(table.rows[i].function, nullptr) << table.rows[i].name;
        }
    }
}

TEST(RegistrationTable, OnlyBuiltRowsRegisterClasses) {
    // Every class the package holds comes from a row whose function exists:
    // with no built row, the package holds no class at all.
    loadModule();
    bool anyBuilt = false;
    const Q7R::bx::RegistrationTable table = Q7R::bx::classRegistrations();
    // A row counts as built when its function pointer is set; one such row is enough.
    for (std::size_t i = 0; i < table.count; ++i) anyBuilt = anyBuilt || table.rows[i].function != nullptr;
    const auto classes = vplx::host::classNames("Q7R");
    if (!anyBuilt) {
        // The message is evaluated on failure only, that is when the list has an element, so
        // front() is not called on an empty list.
        EXPECT_TRUE(classes.empty()) << classes.front();
    }
    // rfind() with position 0 tests the prefix: each class name has to lie in the package's
    // namespace.
    for (const auto& name : classes) EXPECT_EQ(name.rfind("Q7R.", 0), 0u) << name;
}

// ---------------------------------------------------------------------------
// Package functions

TEST_F(ModuleTest, FunctionsAreRegisteredInOrderWithTheirSignatures) {
    loadModule();
    vplx::host::PackageDesc package;
    ASSERT_TRUE(vplx::host::describePackage("Q7R", &package)) << vplx::host::lastError();
    // Order matters here: it is the order in which the service steps run, with the listener
    // functions between the class queries and createRandomModel.
    std::vector<std::string> expected = {"MetaPackage", "iCompare", "compare", "getLastExceptionStackTrace",
                                         "getContainedClasses", "getAllSubClasses"};
    // The function is declared weak, so its address is null when nothing linked in defines it. The
    // address is compared and the function is not called.
    if (Q7R::bx::reportOfChangesHooks != nullptr)
        expected.insert(expected.end(),
                        {"registerObservingListener", "registerValidatorOnCommit", "registerModifierOnCommit"});
    expected.insert(expected.end(), {"createRandomModel", "getProcessMemory"});
    std::vector<std::string> actual;
    for (const auto& f : package.functions) actual.push_back(f.name);
    // A function registered twice or out of turn shows as a differing row.
    EXPECT_EQ(listDiff(expected, actual), "");

    // Outputs come before inputs in a row, the way a signature is read; an empty list means the
    // function takes or answers nothing.
    struct Row {
        const char* name;
        std::vector<std::string> outputs;
        std::vector<std::string> inputs;
    };
    const Row rows[] = {
        {"MetaPackage", {"Q7R.ImmutablePackage"}, {}},
        {"iCompare", {"logical scalar"}, {"Q7R.ImmutableObject", "Q7R.ImmutableObject"}},
        {"compare", {"logical scalar"}, {"Q7R.Object", "Q7R.Object"}},
        {"getLastExceptionStackTrace", {"char"}, {}},
        {"getContainedClasses", {"Q7R.SequenceOfImmutableClass"},
         {"Q7R.ImmutableClass", "Q7R.ImmutableSequenceOfImmutableProperty"}},
        {"getAllSubClasses", {}, {"Q7R.ImmutableClass", "Q7R.SequenceOfImmutableClass", "logical scalar"}},
        {"registerObservingListener", {}, {"Q7R.Model", "char"}},
        {"registerValidatorOnCommit", {}, {"Q7R.Model", "char"}},
        {"registerModifierOnCommit", {}, {"Q7R.Model", "char"}},
        {"createRandomModel", {"Q7R.ClassObject"},
         {"Q7R.ClassObject", "int32 scalar", "int32 scalar", "int32 scalar", "uint32 scalar"}},
        {"getProcessMemory", {"double scalar"}, {"logical scalar"}},
    };
    for (const Row& row : rows) {
        const vplx::host::MethodDesc* f = findFunction(package, row.name);
        // Stops the test before the null pointer is used below.
        ASSERT_NE(f, nullptr) << row.name;
        EXPECT_EQ(f->attributes, 8u) << row.name;
        EXPECT_TRUE(f->isStatic) << row.name;
        EXPECT_EQ(f->description, "") << row.name;
        EXPECT_EQ(f->outputs, row.outputs) << row.name;
        std::vector<std::string> inputs;
        // Only the types of the inputs are compared; their names are left out.
        for (const auto& in : f->inputs) inputs.push_back(in.type);
        EXPECT_EQ(inputs, row.inputs) << row.name;
    }
}

TEST_F(ModuleTest, MetaPackageAnswersThePackageByItsDynamicName) {
    loadModule();
    {
        // The block lets go of both results and the bound reference before the tear-down counts
        // live objects.
        vplx::host::CallResult r = vplx::host::callFunction("Q7R", "MetaPackage", {});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 1u);
        // The class is the package's own full type name, not the "Q7R.ImmutablePackage" that the
        // signature declares.
        EXPECT_EQ(r.output().className(), Q7R::MetaPackage().getFullyQualifiedVplxTypeName());
        // The same package comes back as the same host object.
        vplx::host::CallResult again = vplx::host::callFunction("Q7R", "MetaPackage", {});
        ASSERT_TRUE(again.ok) << again.error;
        // The first result is still held at this point, so the second call has a live host object
        // to find and must answer that one.
        EXPECT_EQ(again.output().object(), r.output().object());
        Q7R::ImmutablePackage bound;
        // The way back: a library reference is bound from the host object and has to equal the
        // package it began with.
        Q7R::bx::referenceFromHost(bound, *r.output().object(), "Q7R.ImmutablePackage");
        EXPECT_TRUE(bound == Q7R::MetaPackage());
    }
}

TEST_F(ModuleTest, ProcessMemoryIsADoubleForEitherFlag) {
    loadModule();
    for (bool peak : {false, true}) {
        Value flag = Value::logical(peak);
        vplx::host::CallResult r = vplx::host::callFunction("Q7R", "getProcessMemory", {flag.get()});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 1u);
        EXPECT_EQ(r.output().kind(), qvKindDouble);
        // The amount differs from run to run, so all that can be asked is that it is above zero.
        EXPECT_GT(r.output().number(), 0.0);
    }
}

TEST_F(ModuleTest, StackTraceFunctionGivesTheLibrarysText) {
    loadModule();
    // Taken before any refusal in this test; whatever the library holds at this moment, the
    // function must give the same text.
    vplx::host::CallResult before = vplx::host::callFunction("Q7R", "getLastExceptionStackTrace", {});
    ASSERT_TRUE(before.ok) << before.error;
    EXPECT_TRUE(before.output().isText());
    EXPECT_EQ(before.output().text(), Q7R::getLastExceptionStackTrace());
    // A refused call records the library's message.
    Value count = Value::int32(-1), depth = Value::int32(1), children = Value::int32(1), seed = Value::uint32(1);
    Q7R::Model model = Q7R::createModel();
    {
        Value root = announce(model.create<Q7R::Package>());
        // Releases the root on every way out of the block, including the early return of a failed
        // ASSERT. It is declared after root, so it is destroyed first and its reference is still
        // valid then.
        struct Cleanup {
            const Value& v;
            ~Cleanup() { releaseUnregistered(v); }
        } cleanup{root};
        vplx::host::CallResult refused = vplx::host::callFunction(
            "Q7R", "createRandomModel", {root.get(), count.get(), depth.get(), children.get(), seed.get()});
        ASSERT_FALSE(refused.ok);
        vplx::host::CallResult after = vplx::host::callFunction("Q7R", "getLastExceptionStackTrace", {});
        ASSERT_TRUE(after.ok) << after.error;
        // Searches for the message instead of comparing, since the trace holds more than the
        // message.
        EXPECT_NE(after.output().text().find(refused.error), std::string::npos) << after.output().text();
    }
}

TEST_F(ModuleTest, ContainedClassesComeBackAsASequenceOfImmutableClasses) {
    loadModule();
    Q7R::ImmutableClass packageClass = Q7R::ImmutablePackage::MetaClass();
    // The library is asked directly first, so the host's answer is measured against it and not
    // against a fixed number.
    const std::int32_t expected = Q7R::getContainedClasses(packageClass, {}).size();
    // Without this an empty answer on both sides would pass for a match.
    ASSERT_GT(expected, 0);
    {
        Value cls = announce(packageClass);
        // An empty array stands for the empty property sequence, the same as the {} in the direct
        // call above.
        Value none = Value::empty();
        Value classifier = announce(Q7R::ImmutableClassifier::MetaClass());
        vplx::host::CallResult r = vplx::host::callFunction("Q7R", "getContainedClasses", {cls.get(), none.get()});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 1u);
        EXPECT_EQ(r.output().className(), "Q7R.SequenceOfImmutableClass");
        Q7R::Sequence<Q7R::ImmutableClass> seq;
        // The reference bound here shares its contents with the host's sequence. That is why
        // seq.size() can be used below to see what a later call through the host added.
        Q7R::bx::ArgTraits<Q7R::Sequence<Q7R::ImmutableClass>>::fromHost(vplx::Slot::fromArray(r.output().get()), seq);
        EXPECT_EQ(seq.size(), expected);

        // The same sequence given to getAllSubClasses gains the subclasses
        // of Classifier; the call answers nothing.
        for (bool onlyConcrete : {true, false}) {
            // Read again in each round, because both rounds append to the same sequence: the
            // second has to grow beyond what the first left.
            const std::int32_t size = seq.size();
            Value flag = Value::logical(onlyConcrete);
            vplx::host::CallResult sub = vplx::host::callFunction(
                "Q7R", "getAllSubClasses", {classifier.get(), r.output().get(), flag.get()});
            ASSERT_TRUE(sub.ok) << sub.error;
            EXPECT_EQ(sub.outputCount, 0u);
            EXPECT_GT(seq.size(), size);
        }
        // The result of the call is an announced object as well and is let go with the other two;
        // the empty array holds no object.
        for (const Value* v : std::initializer_list<const Value*>{&cls, &classifier, &r.output()}) releaseUnregistered(*v);
    }
}

TEST_F(ModuleTest, EmptyClassInputPassesANullClass) {
    loadModule();
    Value none = Value::empty();
    // The same empty array serves for both the class and the properties.
    vplx::host::CallResult r = vplx::host::callFunction("Q7R", "getContainedClasses", {none.get(), none.get()});
    // Whatever the library answers for no class reaches the host unchanged.
    try {
        // The direct call follows the host call and decides which outcome is right: if it returns,
        // the host call must have succeeded; if it throws, the host must have failed with the same
        // text.
        const std::int32_t n = Q7R::getContainedClasses(Q7R::ImmutableClass(), {}).size();
        ASSERT_TRUE(r.ok) << r.error;
        (void)n;
    } catch (const std::exception& e) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, e.what());
    }
}

TEST_F(ModuleTest, RandomModelFillsTheRootsModel) {
    loadModule();
    Q7R::Model model = Q7R::createModel();
    // The model's size before the root is created, so the sum at the end holds whatever a new
    // model contains.
    const std::size_t before = model.allObjects().size();
    {
        // Announced under the name the function looks it up by.
        vplx::Slot slot;
        Q7R::bx::objectToHost(model.create<Q7R::Package>(), slot, "Q7R.ClassObject");
        Value root(slot.array());
        // Five objects are requested, with a depth of 2, up to 3 children and a fixed seed; the
        // count is the figure checked at the end.
        Value count = Value::int32(5), depth = Value::int32(2), children = Value::int32(3), seed = Value::uint32(7);
        vplx::host::CallResult r = vplx::host::callFunction(
            "Q7R", "createRandomModel", {root.get(), count.get(), depth.get(), children.get(), seed.get()});
        ASSERT_TRUE(r.ok) << r.error;
        // The returned root is the one object the caller gets; the new objects are found through
        // the model.
        EXPECT_EQ(r.outputCount, 1u);
        // The root comes back as the same host object, under its own class.
        EXPECT_EQ(r.output().object(), root.object());
        EXPECT_EQ(r.output().className(), "Q7R.ClassObject");
        // Done before the block ends, so the host no longer holds the root when the model is
        // measured.
        releaseUnregistered(root);
    }
    // One for the root plus the five requested: with 0 objects before, 6 are expected.
    EXPECT_EQ(model.allObjects().size(), before + 1 + 5);
}

TEST_F(ModuleTest, RepeatedPackageInitialisationAddsNothingTwice) {
    loadModule();
    vplx::host::PackageDesc first;
    ASSERT_TRUE(vplx::host::describePackage("Q7R", &first)) << vplx::host::lastError();
    // Runs the whole registration again on a package that is already filled.
    ASSERT_TRUE(vplx::host::initializePackage("Q7R")) << vplx::host::lastError();
    vplx::host::PackageDesc second;
    ASSERT_TRUE(vplx::host::describePackage("Q7R", &second)) << vplx::host::lastError();
    // Compares the packages as text, so a doubled function, a changed signature and a different
    // order would all fail here.
    EXPECT_EQ(vplx::host::formatPackage(first), vplx::host::formatPackage(second));
}

/// A signature as text: every input and output with its name and type.
std::string signatureKey(const vplx::PLXMethodSignature& s) {
    // Inputs stand before the arrow and outputs after it. One input "value" of type "char" and no
    // output gives "value:char,->"; variable inputs add "..." at the end. Because names are part
    // of the key, two signatures with equal types but different names count as different.
    std::string key;
    for (const auto& in : s.inputs()) key += in.name + ":" + in.type.c_str() + ",";
    key += "->";
    for (const auto& out : s.outputs()) key += out.name + ":" + out.type.c_str() + ",";
    return key + (s.hasVariableInputs() ? "..." : "");
}

TEST_F(ModuleTest, MethodsOfOneSignatureShareItAndOthersDoNot) {
    loadModule();
    // A class of each family of registration: metaclass bindings, value and
    // reference sequences, iterators.
    std::size_t sharedPairs = 0;
    for (const char* className : {"Q7R.Class", "Q7R.ImmutableProperty", "Q7R.SequenceOfInteger",
                                  "Q7R.SequenceOfModel", "Q7R.ModelIterator"}) {
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(className, &desc)) << vplx::host::lastError();
        // Counts how often each method name has come up, starting from 0 for a new one.
        std::map<std::string, int> overloads;
        std::vector<const vplx::PLXMethodSignature*> signatures;
        for (const auto& m : desc.methods) {
            // The post-increment passes the current count and then raises it: the first method of
            // a name is looked up as overload 0, the next one as overload 1. This relies on
            // desc.methods listing overloads in the order findMethod() numbers them.
            vplx::host::MethodHandle h = vplx::host::findMethod(className, m.name, 0, overloads[m.name]++);
            ASSERT_TRUE(h) << className << "." << m.name;
            // One pointer is added per method, so signatures[i] belongs to desc.methods[i], which
            // the failure message below relies on.
            signatures.push_back(vplx::host::methodSignature(h));
            ASSERT_NE(signatures.back(), nullptr);
        }
        // Visits each pair once, with j above i: three methods give the pairs (0,1), (0,2) and
        // (1,2). Pairs across classes are not compared.
        for (std::size_t i = 0; i < signatures.size(); ++i)
            for (std::size_t j = i + 1; j < signatures.size(); ++j) {
                const bool same = signatureKey(*signatures[i]) == signatureKey(*signatures[j]);
                // Checked both ways: equal signatures must share their contents, and different
                // ones must not.
                EXPECT_EQ(signatures[i]->sharesContentsWith(*signatures[j]), same)
                    << className << ": " << desc.methods[i].name << " / " << desc.methods[j].name << " "
                    << signatureKey(*signatures[i]);
                sharedPairs += same ? 1 : 0;
            }
    }
    // If no two methods had the same signature, the loops would pass without having tested any
    // sharing.
    EXPECT_GT(sharedPairs, 0u) << "the classes have methods of one signature";
}

TEST_F(ModuleTest, RepeatedPackageInitialisationLetsGoOfTheSignaturesItDrops) {
    // The repeated functions are made again and dropped by the host: what
    // they held of the shared signatures must be given back.
    loadModule();
    // Both figures are taken once the package is filled, so they already include what the kept
    // functions hold.
    const std::size_t contents = vplx::PLXMethodSignature::sharedContentsCount();
    const std::size_t holders = vplx::PLXMethodSignature::sharedContentsHolders();
    // Two rounds, so that anything left behind by each initialisation adds up.
    for (int run = 0; run < 2; ++run) ASSERT_TRUE(vplx::host::initializePackage("Q7R")) << vplx::host::lastError();
    EXPECT_EQ(vplx::PLXMethodSignature::sharedContentsCount(), contents);
    // Checked besides the number of contents: a dropped function that kept its hold on a signature
    // still in use would raise the holders and leave that number as it was.
    EXPECT_EQ(vplx::PLXMethodSignature::sharedContentsHolders(), holders);
    Value flag = Value::logical(false);
    // Giving back too much would harm as well, so a function that stayed registered is called to
    // show that its signature is still intact.
    vplx::host::CallResult r = vplx::host::callFunction("Q7R", "getProcessMemory", {flag.get()});
    EXPECT_TRUE(r.ok) << r.error << " (a kept function calls with its signature)";
}

} // namespace
