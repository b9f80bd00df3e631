// tests/services/logging_test.cpp - "Q7R.LogLevel" and "Q7R.Logger" through
// the host: the module loaded as the host loads it, calls as a script makes
// them, the library's logger read back through its memory sink, and every
// live counter back where it was after each test.
#include <q7r_bx/services/logging.h>

#include <dfx/dfx.h>
#include <q7r/logger.h>
#include <vplx/host_api.h>
#include <zr/zr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dfx {
namespace detail {
// The host's own "sprintf", for a spy that forwards to it.
void builtinSprintf(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[]);
} // namespace detail
} // namespace dfx

namespace {

using Q7R::LogLevel;
using Q7R::Logger;
using vplx::host::CallResult;
using vplx::host::Value;

// ADD_FAILURE records a problem without leaving the constructor, so the later steps still run and
// report their own errors against the first test.
struct Session {
    Session() {
        if (!vplx::host::loadModule(Q7R_BX_MODULE)) ADD_FAILURE() << vplx::host::lastError();
        if (!vplx::host::initializePackage("Q7R")) ADD_FAILURE() << vplx::host::lastError();
        // Initialise both classes now, so first uses do not show as counts.
        vplx::host::ClassDesc desc;
        vplx::host::describeClass("Q7R.Logger", &desc);
        vplx::host::describeClass("Q7R.LogLevel", &desc);
    }
};

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The function-local static runs the constructor in the first SetUp only. The object is
        // never deleted, so the loaded module outlives all tests. It has to come before the
        // snapshot below, or loading would count as a leak in the first test.
        static Session* session = new Session();  // once per process, kept
        (void)session;
        // The logger is one object shared by the whole process, so its level and records carry
        // over from test to test unless they are reset here.
        logger()->setLevel(LogLevel(LogLevel::Info));
        logger()->clearRecords();
        logger()->setConsoleOutput(false);  // read back from the sink instead
        // Taken last, so that whatever the steps above create or release is already part of the
        // baseline.
        before_ = zr::liveCountsSnapshot();
    }
    void TearDown() override {
        // The locals of the test body are gone by now, so any difference is something the module
        // or host still holds. An empty text means no counter differs. The comparison runs before
        // the logger is put back.
        EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), "") << "live objects left behind";
        logger()->setLevel(LogLevel(LogLevel::Info));
        logger()->clearRecords();
        logger()->setConsoleOutput(true);
    }
    static Logger* logger() { return Logger::instance(); }
    // Copies the message texts in the order they were logged. Levels are left out; a test that
    // cares about them reads records() directly.
    static std::vector<std::string> sinkTexts() {
        std::vector<std::string> texts;
        for (const Q7R::LogRecord& r : logger()->records()) texts.push_back(r.text);
        return texts;
    }

private:
    std::map<std::string, long> before_;
};

// The arguments are borrowed pointers: the Values behind them must live in the caller until the
// call returns.
CallResult level(const char* method, std::initializer_list<qvArray*> args = {}) {
    return vplx::host::invoke("Q7R.LogLevel", method, vplx::host::Args(args));
}

Value loggerObject() {
    CallResult r = vplx::host::invoke("Q7R.Logger", "instance", {});
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. On failure the caller gets an empty Value.
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? r.outputs[0].share() : Value();
}

/// script: lg.log(args...)
CallResult log(const Value& lg, std::vector<Value> args, int outputCount = -1) {
    // The logger object goes first, as input 0, so the level is input 1 and the format input 2.
    // This numbering shows in the host's error texts and in the input count that log checks.
    // `args` is held by value and keeps the arrays alive during the call.
    std::vector<qvArray*> inputs{lg.get()};
    for (const Value& a : args) inputs.push_back(a.get());
    vplx::host::CallOptions options;
    options.outputCount = outputCount;
    return vplx::host::invoke("Q7R.Logger", "log", vplx::host::Args(inputs), options);
}

std::vector<Value> values(std::initializer_list<const char*> texts) {
    std::vector<Value> v;
    for (const char* t : texts) v.push_back(Value::text(t));
    return v;
}

// Parallel to kValues and in ascending order of level. The registration test also relies on this
// order, as the class must list its level methods the same way.
const char* const kNames[] = {"All", "Trace", "Debug", "Info", "Warning", "Error", "Fatal", "Off"};
// The number at index k belongs to kNames[k], for example index 4: Warning, 127. A change to one
// array needs the same change in the other, and the loops over them assume eight elements.
const int kValues[] = {0, 62, 63, 64, 127, 192, 193, 255};

// ---------------------------------------------------------------------------
// Q7R.LogLevel

TEST_F(LoggingTest, LogLevelRegistersFifteenFunctionsAndNothingElse) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.LogLevel", &desc)) << vplx::host::lastError();
    EXPECT_EQ(desc.description, "An enumeration which controls the importance of a log message");
    EXPECT_TRUE(desc.superclasses.empty());
    EXPECT_TRUE(desc.properties.empty());
    // What one registered function must look like. The expected rows are compared by position, so
    // the order of registration is tested along with the content.
    struct Row {
        const char* name;
        std::uint32_t attributes;
        std::vector<std::string> outputs;
        std::vector<std::string> inputs;
    };
    const std::vector<std::string> none, text{"char vector"}, two{"char vector", "char vector"},
        truth{"logical scalar"};
    // One disp, eight levels and six comparisons make the fifteen functions. Attribute 8 goes with
    // the static, input-free levels; 4096 goes with the functions that take level texts as inputs.
    std::vector<Row> rows{{"disp", 4096, none, text}};
    for (const char* n : kNames) rows.push_back({n, 8, text, none});
    for (const char* n : {"eq", "ne", "gt", "ge", "lt", "le"}) rows.push_back({n, 4096, truth, two});
    // Stops the test on a wrong count, since the loop below indexes desc.methods by the number of
    // expected rows.
    ASSERT_EQ(desc.methods.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const vplx::host::MethodDesc& m = desc.methods[k];
        EXPECT_EQ(m.name, rows[k].name);
        EXPECT_EQ(m.attributes, rows[k].attributes) << m.name;
        // Ties the two ways of reporting the same fact together: a method must be static exactly
        // when its attributes are 8.
        EXPECT_EQ(m.isStatic, rows[k].attributes == 8) << m.name;
        EXPECT_EQ(m.description, "") << m.name;
        EXPECT_EQ(m.outputs, rows[k].outputs) << m.name;
        std::vector<std::string> inputs;
        for (const auto& in : m.inputs) {
            inputs.push_back(in.type);
            EXPECT_EQ(in.name, "") << m.name << ": no argument names";
        }
        EXPECT_EQ(inputs, rows[k].inputs) << m.name;
        EXPECT_FALSE(m.variableInputs) << m.name;
        EXPECT_NE(m.name, "Q7R.LogLevel") << "no constructor";
    }
}

TEST_F(LoggingTest, EachLiteralReturnsItsOwnName) {
    for (const char* n : kNames) {
        // Calls each level twice, so that a first call which builds or changes something can't
        // spoil the answer of the second.
        CallResult first = level(n, {}), second = level(n, {});
        ASSERT_TRUE(first.ok) << n << ": " << first.error;
        EXPECT_EQ(first.outputCount, 1u);
        EXPECT_EQ(first.output().kind(), qvKindCharVector) << n;
        EXPECT_EQ(first.output().text(), n);
        EXPECT_EQ(second.output().text(), n) << "the constant level again";
    }
}

TEST_F(LoggingTest, ComparisonsOrderLevelsByValueAndUnknownTextsAsOff) {
    // The cases named for this class first, then every pair of names.
    struct Case {
        const char* op;
        const char* a;
        const char* b;
        bool expected;
    };
    // Texts that are no exact level name count as Off, 255. So lt("bogus", "Fatal") is 255 < 193,
    // false, and ne("", "Off") is 255 != 255, false. "info" fails to match because of its case.
    const Case named[] = {{"gt", "Error", "Warning", true}, {"ge", "Fatal", "Error", true},
                          {"lt", "All", "Trace", true},     {"eq", "bogus", "Off", true},
                          {"lt", "bogus", "Fatal", false},  {"eq", "info", "Off", true},
                          {"ne", "", "Off", false},         {"le", "Off", "bogus", true}};
    for (const Case& c : named) {
        Value a = Value::text(c.a), b = Value::text(c.b);
        CallResult r = level(c.op, {a.get(), b.get()});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output().kind(), qvKindLogical);
        EXPECT_EQ(r.output().number() != 0, c.expected) << c.op << "(" << c.a << ", " << c.b << ")";
    }
    // The standard functors applied to kValues serve as the reference. Six operators over 8 x 8
    // pairs give 384 calls, including each level against itself, where eq, ge and le must hold.
    const std::pair<const char*, std::function<bool(int, int)>> ops[] = {
        {"eq", std::equal_to<int>()}, {"ne", std::not_equal_to<int>()}, {"gt", std::greater<int>()},
        {"ge", std::greater_equal<int>()}, {"lt", std::less<int>()}, {"le", std::less_equal<int>()}};
    for (const auto& op : ops)
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) {
                Value a = Value::text(kNames[x]), b = Value::text(kNames[y]);
                CallResult r = level(op.first, {a.get(), b.get()});
                ASSERT_TRUE(r.ok) << r.error;
                // Example: gt with x = 4 and y = 3 compares Warning with Info, and the expected
                // answer is 127 > 64, true.
                EXPECT_EQ(r.output().number() != 0, op.second(kValues[x], kValues[y]))
                    << op.first << "(" << kNames[x] << ", " << kNames[y] << ")";
            }
}

// The text is turned into a level first and the name of that level is printed, so "warning" in
// lower case comes out as "Off", not as it was typed.
TEST_F(LoggingTest, DispPrintsTheNameOfTheLevelTheTextStandsFor) {
    const std::pair<const char*, const char*> cases[] = {
        {"bogus", "Off\n"}, {"Warning", "Warning\n"}, {"warning", "Off\n"}, {"All", "All\n"}};
    for (const auto& c : cases) {
        // Created anew in each round, so its text holds the output of this one call only.
        zr::PrintCapture console;
        Value text = Value::text(c.first);
        CallResult r = level("disp", {text.get()});
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 0u) << "disp sets no output";
        EXPECT_EQ(console.text(), c.second) << c.first;
    }
}

TEST_F(LoggingTest, LevelFromTextKnowsExactlyTheEightNames) {
    for (int k = 0; k < 8; ++k) {
        const LogLevel l = Q7R::bx::levelFromText(kNames[k]);
        EXPECT_EQ(l.getValue(), kValues[k]) << kNames[k];
        EXPECT_STREQ(l.getName(), kNames[k]);
    }
    EXPECT_EQ(Q7R::bx::levelFromText("Info").getValue(), 64);
    // Near misses: wrong case, empty, a space at either end, a cut-off name, and "Info" followed
    // by a null character. The last is built with an explicit length of 5 so the null is part of
    // the string; a comparison that stops at the null would take it for Info.
    for (std::string text : {std::string("info"), std::string(""), std::string("Info "), std::string(" Info"),
                             std::string("Info\0", 5), std::string("INFO"), std::string("Of")}) {
        EXPECT_EQ(Q7R::bx::levelFromText(text).getValue(), 255) << '"' << text << '"';
        EXPECT_STREQ(Q7R::bx::levelFromText(text).getName(), "Off");
    }
}

// Deleting the host object must destroy the bound level exactly once and clear its handle.
TEST_F(LoggingTest, ALevelBoundToAHostObjectIsFreedWhenTheObjectIsDeleted) {
    // The module binds no level itself; one bound by another party is a heap
    // level, which the class lets go with its host object.
    static int destroyed = 0;
    // Counts destructions in a static, because a local class can't use the automatic variables of
    // the function around it. The destructor overrides a virtual one, so deleting through a
    // LogLevel pointer reaches the counter.
    struct CountedLevel : LogLevel {
        CountedLevel() : LogLevel(LogLevel::Debug) {}
        ~CountedLevel() override { ++destroyed; }
    };
    // The static is initialised once per process, so it is set back here in case the test is run
    // repeatedly.
    destroyed = 0;
    // Ownership passes to the binding below. The test never deletes the level itself; doing so
    // would free it twice.
    auto* bound = new CountedLevel();
    {
        Value object(vplx::factory::basic::BindingRegistry::announce(bound, "Q7R.LogLevel"));
        EXPECT_EQ(object.object()->getHandle("Q7R.LogLevel"), bound);
        ASSERT_TRUE(vplx::host::deleteObject(object.get())) << vplx::host::lastError();
        // Checked while `object` is still in scope: it is the delete call that frees the level,
        // not the release of the last Value.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(object.object()->getHandle("Q7R.LogLevel"), nullptr) << "unbound";
    }
    // Releasing the Value of the already deleted object must not destroy the level a second time.
    EXPECT_EQ(destroyed, 1);
}

// ---------------------------------------------------------------------------
// Q7R.Logger: registration

const char* const kLogDetailedDescription =
    "LOG (LEVEL, FORMAT, ...) \n"
    "  Log a message at LogLevel LEVEL formatted according to FORMAT. \n"
    "  LEVEL can be one of (in ascending order of precedence):\n"
    "     Q7R.LogLevel.All\n"
    "     Q7R.LogLevel.Trace\n"
    "     Q7R.LogLevel.Debug\n"
    "     Q7R.LogLevel.Info\n"
    "     Q7R.LogLevel.Warning\n"
    "     Q7R.LogLevel.Error\n"
    "     Q7R.LogLevel.Fatal\n"
    "  \n"
    "Only messages with a log level greater than or equal to the current default log level arelogged.  "
    "FORMAT is a C printf(3) style format string.  This function accepts a variable numberof arguments";

TEST_F(LoggingTest, LoggerRegistersInstanceLevelAndLogInThatOrder) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.Logger", &desc)) << vplx::host::lastError();
    EXPECT_EQ(desc.description, "Customizable Logging class that allows messages to be logged to multiple destinations");
    EXPECT_TRUE(desc.superclasses.empty());
    // `members` lists methods and properties together in registration order, while `methods` and
    // `properties` split them by kind: 3 = 2 + 1. Only the combined list can show that Level
    // stands between instance and log.
    ASSERT_EQ(desc.members.size(), 3u);
    ASSERT_EQ(desc.methods.size(), 2u);
    ASSERT_EQ(desc.properties.size(), 1u);
    EXPECT_EQ(desc.members[0].kind, vplx::host::MemberDesc::Method);
    EXPECT_EQ(desc.members[1].kind, vplx::host::MemberDesc::Property);
    EXPECT_EQ(desc.members[2].kind, vplx::host::MemberDesc::Method);

    const vplx::host::MethodDesc& instance = desc.methods[0];
    EXPECT_EQ(instance.name, "instance");
    EXPECT_EQ(instance.attributes, 8u);
    EXPECT_TRUE(instance.isStatic);
    EXPECT_EQ(instance.outputs, std::vector<std::string>{"Q7R.Logger"});
    EXPECT_TRUE(instance.inputs.empty());

    const vplx::host::PropertyDesc& property = desc.properties[0];
    EXPECT_EQ(property.name, "Level");
    EXPECT_EQ(property.type, "char vector");
    EXPECT_EQ(property.attributes, 0u);
    EXPECT_EQ(property.description,
              "Current logging level (log messages with LogLevel below this value are discarded");
    EXPECT_EQ(property.accessors, (std::vector<std::string>{"get", "set"}));

    const vplx::host::MethodDesc& log = desc.methods[1];
    EXPECT_EQ(log.name, "log");
    EXPECT_EQ(log.description, "Log a message at the desired level formatted using a printf(3) style format string");
    EXPECT_FALSE(log.isStatic);
    EXPECT_TRUE(log.outputs.empty());
    // The signature counts the logger itself as "self" at position 0, so log(level, format, ...)
    // has four inputs, with varargin standing for any number of further ones.
    ASSERT_EQ(log.inputs.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"Q7R.Logger", "self"}, {"char vector", "level"}, {"char", "format"}, {"any", "varargin"}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(log.inputs[k].type, expected[k].first);
        EXPECT_EQ(log.inputs[k].name, expected[k].second);
    }
    EXPECT_TRUE(log.variableInputs);
    for (const auto& m : desc.methods) EXPECT_NE(m.name, "Q7R.Logger") << "no constructor";
    // With no constructor registered, a script can reach the logger only through the static
    // instance method.
    EXPECT_FALSE(vplx::host::construct("Q7R.Logger", {}).ok);
}

// Works on the method record directly, without the host in between, to pin down who owns a
// signature.
TEST_F(LoggingTest, LogMethodInfoAnswersItsTextsAndANewSignatureEachTime) {
    auto method = std::make_unique<Q7R::bx::LogMethodWrapper>();
    EXPECT_STREQ(method->getName(), "log");
    EXPECT_STREQ(method->getDescription(),
                 "Log a message at the desired level formatted using a printf(3) style format string");
    EXPECT_STREQ(method->getDetailedDescription(), kLogDetailedDescription);
    // The caller owns each signature it asks for, hence the unique_ptr; a bare pointer would have
    // to be deleted by hand.
    std::unique_ptr<vplx::PLXMethodSignature> first(method->getMethodSignature());
    std::unique_ptr<vplx::PLXMethodSignature> second(method->getMethodSignature());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get()) << "each request builds its own signature";
    for (const auto* s : {first.get(), second.get()}) {
        ASSERT_EQ(s->numberOfInputs(), 4u);
        EXPECT_EQ(s->numberOfOutputs(), 0u);
        EXPECT_STREQ(s->inputs()[0].type.c_str(), "Q7R.Logger");
        EXPECT_EQ(s->inputs()[3].name, "varargin");
        EXPECT_TRUE(s->hasVariableInputs());
    }
    // Changes the first copy. `second`, built before the change, and `third`, built after it, must
    // both still have four inputs, which shows that no state is shared between them.
    first->addInput("int32 scalar", "extra");  // the caller owns its copy
    EXPECT_EQ(second->numberOfInputs(), 4u);
    std::unique_ptr<vplx::PLXMethodSignature> third(method->getMethodSignature());
    EXPECT_EQ(third->numberOfInputs(), 4u);
    EXPECT_FALSE(method->isStatic());
}

TEST_F(LoggingTest, LoggerAndLogLevelAreHandedOverOneAfterTheOther) {
    const std::vector<std::string> classes = vplx::host::classNames("Q7R");
    // Gives the index of a class in the list, or the size of the list if the name isn't found. The
    // assertion below therefore has to come first, to establish that Q7R.Logger is present.
    auto at = [&](const char* name) { return std::find(classes.begin(), classes.end(), name) - classes.begin(); };
    ASSERT_LT(at("Q7R.Logger"), static_cast<long>(classes.size()));
    EXPECT_EQ(at("Q7R.LogLevel"), at("Q7R.Logger") + 1);
}

TEST_F(LoggingTest, WithoutAPackageTheCreatorsMakeGlobalClasses) {
    // A null package is accepted: the classes are then registered as plain "Logger" and
    // "LogLevel", without the "Q7R." prefix. They carry the same texts and the same fifteen
    // methods as the packaged ones.
    Q7R::bx::createLoggerClassInfo(nullptr);
    Q7R::bx::createLogLevelClassInfo(nullptr);
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Logger", &desc)) << vplx::host::lastError();
    EXPECT_EQ(desc.description, "Customizable Logging class that allows messages to be logged to multiple destinations");
    ASSERT_TRUE(vplx::host::describeClass("LogLevel", &desc)) << vplx::host::lastError();
    EXPECT_EQ(desc.description, "An enumeration which controls the importance of a log message");
    EXPECT_EQ(desc.methods.size(), 15u);
}

// ---------------------------------------------------------------------------
// Q7R.Logger: instance and Level

TEST_F(LoggingTest, InstanceGivesTheOneLoggerAndRaisesACountOfZero) {
    vplx::host::CallOptions none;
    // Asks for no output. The method returns one all the same and sets the count to 1.
    none.outputCount = 0;
    CallResult r = vplx::host::invoke("Q7R.Logger", "instance", {}, none);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 1u);
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(r.output().size(), 1u);
    EXPECT_EQ(r.output().className(), "Q7R.Logger");
    // The handle bound to the host object is the library's own singleton, not a copy, so settings
    // made from a script act on the logger that C++ code uses.
    EXPECT_EQ(r.output().object()->getHandle("Q7R.Logger"), logger());
    Value again = loggerObject();
    EXPECT_EQ(again.object(), r.output().object()) << "the host registry keeps one object per logger";
}

TEST_F(LoggingTest, LevelReadsBackWhatWasSetAndUnknownTextsSetOff) {
    Value lg = loggerObject();
    CallResult get = vplx::host::getProperty(lg.get(), "Level");
    ASSERT_TRUE(get.ok) << get.error;
    EXPECT_EQ(get.output().kind(), qvKindCharVector);
    EXPECT_EQ(get.output().text(), "Info") << "the logger starts at Info";
    for (const char* n : kNames) {
        Value text = Value::text(n);
        ASSERT_TRUE(vplx::host::setProperty(lg.get(), "Level", text.get()).ok) << vplx::host::lastError();
        EXPECT_EQ(vplx::host::getProperty(lg.get(), "Level").output().text(), n);
        // Reads the library's logger past the host, so a setter that only remembered the text for
        // the getter would be caught.
        EXPECT_STREQ(logger()->getLevel().getName(), n) << "the library's logger holds it";
    }
    // The lower-case text is no level name. The set succeeds nevertheless and leaves the logger at
    // Off, 255, which stops all logging until the level is changed.
    Value bogus = Value::text("warning");
    ASSERT_TRUE(vplx::host::setProperty(lg.get(), "Level", bogus.get()).ok);
    EXPECT_EQ(vplx::host::getProperty(lg.get(), "Level").output().text(), "Off");
    EXPECT_EQ(logger()->getLevel().getValue(), 255);
}

// The property is declared as a char vector, so a number is refused with an error and the level
// remains what SetUp made it. An unknown text, by contrast, is accepted as Off.
TEST_F(LoggingTest, LevelRefusesANonTextAndKeepsTheLevel) {
    Value lg = loggerObject();
    Value number = Value::int32(64);
    CallResult r = vplx::host::setProperty(lg.get(), "Level", number.get());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "expected char vector, got int32 scalar");
    EXPECT_STREQ(logger()->getLevel().getName(), "Info");
}

// Unlike a bound level, which is freed with its host object, the logger must survive: deletion
// only removes the binding.
TEST_F(LoggingTest, DeletingALoggerObjectLeavesTheLoggerAndItsLevel) {
    {
        Value lg = loggerObject();
        Value error = Value::text("Error");
        ASSERT_TRUE(vplx::host::setProperty(lg.get(), "Level", error.get()).ok);
        // Read after the object exists, so that deletion must lower the number by exactly one.
        const long bindings = vplx::host::liveBindings();
        ASSERT_TRUE(vplx::host::deleteObject(lg.get())) << vplx::host::lastError();
        EXPECT_EQ(vplx::host::liveBindings(), bindings - 1);
        EXPECT_FALSE(vplx::host::getProperty(lg.get(), "Level").ok) << "a deleted object is refused";
    }
    EXPECT_STREQ(logger()->getLevel().getName(), "Error");
    // Since the old binding is gone, this gives a usable object again, bound to the same logger;
    // the level Error set through the deleted object is still in force.
    Value fresh = loggerObject();
    EXPECT_EQ(vplx::host::getProperty(fresh.get(), "Level").output().text(), "Error");
    // Fatal, 193, passes the level Error, 192, so the message reaches the sink.
    ASSERT_TRUE(log(fresh, values({"Fatal", "still logging"})).ok) << vplx::host::lastError();
    EXPECT_EQ(sinkTexts(), std::vector<std::string>{"still logging"});
}

// ---------------------------------------------------------------------------
// Q7R.Logger: log

/// Replaces "sprintf" with a spy that records what it receives and forwards
/// to the host's own; puts the host's own back when it goes.
class SprintfSpy {
public:
    // The registered function captures `this`, so the spy must stay where it was built and be
    // alive for as long as it is registered. Tests keep it as a local, declared before the calls
    // it is to see.
    SprintfSpy() {
        dfx::registerFunction("sprintf", [this](int nOut, qvArray* out[], int nIn, qvArray* in[]) {
            ++calls;
            // Only the inputs of the latest call are kept, while `calls` goes on counting.
            inputs.clear();
            // The temporary Value releases a reference when it ends, so it is given one of its own
            // with qvShareArray; otherwise it would release the caller's array. toString puts text
            // in quotes, which lets a test tell the text '5' from the number 5.
            for (int k = 0; k < nIn; ++k) inputs.push_back(Value(qvShareArray(in[k])).toString());
            outputCount = nOut;
            dfx::detail::builtinSprintf(nOut, out, nIn, in);
        });
    }
    // Has to happen before the members go, since the registered function writes to them.
    ~SprintfSpy() { dfx::registerFunction("sprintf", &dfx::detail::builtinSprintf); }
    int calls = 0;
    // Stays at -1 until sprintf is called, so it can't be mistaken for a call with zero outputs.
    int outputCount = -1;
    std::vector<std::string> inputs;
};

TEST_F(LoggingTest, FewerThanThreeInputsAreRefusedBeforeAnythingElse) {
    Value lg = loggerObject();
    SprintfSpy spy;
    // The limit of three counts the logger object: no argument gives one input, a level alone
    // gives two, and both are refused. The spy shows that sprintf isn't reached.
    for (int given = 0; given < 2; ++given) {
        CallResult r = log(lg, given == 0 ? values({}) : values({"Info"}));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Missing arguments in call to Q7R.Logger.log");
    }
    EXPECT_EQ(spy.calls, 0);
    EXPECT_TRUE(logger()->records().empty());
}

TEST_F(LoggingTest, AMessageAtAnAcceptedLevelIsFormattedByTheHostAndLoggedAsData) {
    Value lg = loggerObject();
    SprintfSpy spy;
    // SetUp turned console output off. This test wants to see it, and the capture below takes what
    // is printed; TearDown turns it on again in any case.
    logger()->setConsoleOutput(true);
    zr::PrintCapture console;
    std::vector<Value> args = values({"Info", "%d%%"});
    args.push_back(Value::int32(5));
    CallResult r = log(lg, std::move(args), 0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outputCount, 0u) << "log sets no output";
    EXPECT_EQ(spy.calls, 1);
    // log asks sprintf for two outputs whatever was asked of log itself, here none.
    EXPECT_EQ(spy.outputCount, 2);
    // The logger and the level are held back; sprintf sees only what belongs to the format.
    EXPECT_EQ(spy.inputs, (std::vector<std::string>{"'%d%%'", "5"})) << "the format, then each further input";
    ASSERT_EQ(logger()->records().size(), 1u);
    EXPECT_EQ(logger()->records()[0].text, "5%");
    EXPECT_STREQ(logger()->records()[0].level.getName(), "Info");
    // On the console the level name comes before the text, while the record holds "5%" alone. The
    // lone percent sign arrives unchanged, as the finished text is handled as data.
    EXPECT_EQ(console.text(), "Info: 5%\n");

    // Asked for one output, it still stores none and leaves the count.
    CallResult one = log(lg, values({"Warning", "plain"}), 1);
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(one.outputCount, 1u);
    // Warning, 127, is at or above the level Info, 64, so the second message is logged after the
    // first.
    EXPECT_EQ(sinkTexts(), (std::vector<std::string>{"5%", "plain"}));
}

TEST_F(LoggingTest, WithExactlyThreeInputsSprintfGetsTheFormatAlone) {
    Value lg = loggerObject();
    SprintfSpy spy;
    ASSERT_TRUE(log(lg, values({"Error", "100%% done"})).ok) << vplx::host::lastError();
    // Three inputs are the logger, the level and the format. Even without values to insert the
    // format goes through sprintf, which is why "100%% done" ends up with a single percent sign.
    EXPECT_EQ(spy.inputs, std::vector<std::string>{"'100%% done'"});
    EXPECT_EQ(sinkTexts(), std::vector<std::string>{"100% done"});
}

// Text, integer, real and character values are handed on as they are, without a conversion by log,
// so the format decides how each one is written.
TEST_F(LoggingTest, FurtherInputsReachSprintfInOrderWhateverTheirKind) {
    Value lg = loggerObject();
    SprintfSpy spy;
    std::vector<Value> args = values({"Warning", "%s=%d|%.1f|%c", "x"});
    args.push_back(Value::int32(3));
    args.push_back(Value::real(2.5));
    args.push_back(Value::text("!"));
    ASSERT_TRUE(log(lg, std::move(args)).ok) << vplx::host::lastError();
    EXPECT_EQ(spy.inputs, (std::vector<std::string>{"'%s=%d|%.1f|%c'", "'x'", "3", "2.5", "'!'"}));
    EXPECT_EQ(sinkTexts(), std::vector<std::string>{"x=3|2.5|!"});
}

// The level is tested before the format is touched. Formats that sprintf would reject serve as the
// proof: the call can succeed only if sprintf was skipped.
TEST_F(LoggingTest, AMessageTheLoggerWouldDropIsNeverFormatted) {
    Value lg = loggerObject();
    logger()->setLevel(LogLevel(LogLevel::Error));
    SprintfSpy spy;
    // A bad format raises nothing when the level is below the logger's.
    CallResult r = log(lg, values({"Info", "%q"}));
    // Info, 64, is below the logger's Error, 192, so the message is dropped and the call still
    // counts as a success.
    EXPECT_TRUE(r.ok) << r.error;
    // A text naming no level means Off, which is never logged, even at All.
    logger()->setLevel(LogLevel(LogLevel::All));
    // By value alone Off would pass, as 255 >= 0, so dropping it is a rule of its own on top of
    // the comparison.
    for (const char* text : {"bogus", "info", "", "Off"}) {
        std::vector<Value> args = values({text, "%n"});
        args.push_back(Value::int32(1));
        CallResult dropped = log(lg, std::move(args));
        EXPECT_TRUE(dropped.ok) << text << ": " << dropped.error;
    }
    EXPECT_EQ(spy.calls, 0);
    EXPECT_TRUE(logger()->records().empty());
    // The counterpart: a message at All does pass when the logger is at All, 0 >= 0. It shows that
    // the empty sink above comes from the dropped levels and not from a logger that takes nothing.
    ASSERT_TRUE(log(lg, values({"All", "lowest"})).ok);
    EXPECT_EQ(sinkTexts(), std::vector<std::string>{"lowest"});
}

TEST_F(LoggingTest, ASprintfFailureIsRaisedWithItsOwnMessage) {
    Value lg = loggerObject();
    struct Case {
        std::vector<Value> args;
        const char* error;
    };
    // Every level used here is accepted by the logger at Info, so each case gets as far as
    // sprintf. The messages cover an unknown conversion, a missing input, a wrong type, the
    // refused %n and an unused input.
    std::vector<Case> cases;
    cases.push_back({values({"Info", "%q"}), "sprintf: unknown conversion '%q'"});
    cases.push_back({values({"Info", "%s"}), "sprintf: not enough input arguments for the format"});
    cases.push_back({values({"Info", "%d", "x"}), "sprintf: %d needs a number"});
    cases.push_back({values({"Info", "%n", "x"}), "sprintf: the conversion %n is not allowed"});
    cases.push_back({values({"Fatal", "done", "extra"}), "sprintf: more input arguments than the format uses"});
    // Taken by non-const reference because the arguments are moved out; each case can be used only
    // once.
    for (Case& c : cases) {
        CallResult r = log(lg, std::move(c.args));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
    {
        // A host whose "sprintf" fails without a message of its own.
        dfx::registerFunction("sprintf", [](int, qvArray*[], int, qvArray*[]) { throw std::runtime_error("gone"); });
        CallResult r = log(lg, values({"Info", "x"}));
        // Put back by hand, right after the call and before the check, because no spy object does
        // it here. Left in place, the failing function would break each later test that formats a
        // message.
        dfx::registerFunction("sprintf", &dfx::detail::builtinSprintf);
        // The what() text of the exception becomes the error of the call as it stands, with no
        // prefix added.
        EXPECT_EQ(r.error, "gone");
    }
    EXPECT_TRUE(logger()->records().empty()) << "nothing reaches the logger on failure";
}

TEST_F(LoggingTest, TheFinishedTextIsNeverReadAsAFormatAgain) {
    Value lg = loggerObject();
    // The value "%s%n" is inserted for %s and gives the text "%s%n". In the next call the doubled
    // signs collapse to "%s%n%d". Read as a format once more, either text would ask for arguments
    // that don't exist; both must be stored character for character.
    ASSERT_TRUE(log(lg, values({"Info", "%s", "%s%n"})).ok) << vplx::host::lastError();
    ASSERT_TRUE(log(lg, values({"Info", "%%s%%n%%d"})).ok) << vplx::host::lastError();
    EXPECT_EQ(sinkTexts(), (std::vector<std::string>{"%s%n", "%s%n%d"}));
}

TEST_F(LoggingTest, ALevelThatIsNotTextOrAFormatThatIsNotTextIsRefusedByTheHost) {
    Value lg = loggerObject();
    std::vector<Value> badLevel;
    badLevel.push_back(Value::int32(64));
    badLevel.push_back(Value::text("x"));
    CallResult r = log(lg, std::move(badLevel));
    EXPECT_FALSE(r.ok);
    // The host checks inputs against the registered signature before log runs. The logger is input
    // 0, so the level is reported as input 1 and the format below as input 2, with the type named
    // in the signature: "char vector" for one, "char" for the other.
    EXPECT_EQ(r.error, "Input 1 of 'Q7R.Logger.log': expected char vector, got int32 scalar");
    std::vector<Value> badFormat = values({"Info"});
    badFormat.push_back(Value::int32(5));
    r = log(lg, std::move(badFormat));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Input 2 of 'Q7R.Logger.log': expected char, got int32 scalar");
    EXPECT_TRUE(logger()->records().empty());
}

} // namespace
