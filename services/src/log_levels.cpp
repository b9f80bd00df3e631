// services/src/log_levels.cpp - "Q7R.LogLevel" and the conversion of level
// texts.
#include <q7r_bx/services/logging.h>
#include <q7r_bx/services/service_class.h>

#include <zr/zr.h>

#include <functional>
#include <map>

namespace Q7R {
namespace bx {

namespace {

// Names in ascending order of precedence; the table of levelFromText and the
// literal methods both come from here.
struct LevelName {
    const char* name;
    LogLevel::Setting setting;
};
constexpr LevelName kLevels[] = {
    {"All", LogLevel::All},     {"Trace", LogLevel::Trace}, {"Debug", LogLevel::Debug}, {"Info", LogLevel::Info},
    {"Warning", LogLevel::Warning}, {"Error", LogLevel::Error}, {"Fatal", LogLevel::Fatal}, {"Off", LogLevel::Off},
};

// Byte-wise ordered (std::string compares as unsigned bytes); transparent, so
// a lookup makes no copy of the text.
using NameTable = std::map<std::string, LogLevel, std::less<>>;

const NameTable& nameTable() {
    static const NameTable table = [] {
        NameTable t;
        for (const LevelName& l : kLevels) t.emplace(l.name, LogLevel(l.setting));
        return t;
    }();
    return table;
}

/// The literal methods: one constant level each, made on first use.
template <LogLevel::Setting S>
LogLevel literal() {
    static const LogLevel level(S);
    return level;
}

void display(LogLevel level) { zrPrintf("%s\n", level.getName()); }

template <class Compare>
bool compare(LogLevel a, LogLevel b) {
    return Compare()(a.getValue(), b.getValue());
}

} // namespace

LogLevel levelFromText(std::string_view text) {
    const NameTable& table = nameTable();
    const auto it = table.find(text);
    return it != table.end() ? it->second : LogLevel(LogLevel::Off);
}

bool ArgTraits<LogLevel>::fromHost(const vplx::Slot& in, LogLevel& out) {
    std::string text;
    out = detail::textFromHost(in, text) ? levelFromText(text) : LogLevel(LogLevel::Off);
    return true;
}

void ResultTraits<LogLevel>::toHost(const LogLevel& level, vplx::Slot& out) {
    out.setArray(qvCreateString(level.getName()));
}

LogLevelWrapper::LogLevelWrapper()
    : ClassMetaData("LogLevel", "An enumeration which controls the importance of a log message") {}

LogLevelWrapper::~LogLevelWrapper() = default;

void LogLevelWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addStaticMethod(cls, "disp", &display, methodFlagHidden());
    // Literals carry no flag: the function form makes them static.
    addStaticMethod(cls, "All", &literal<LogLevel::All>);
    addStaticMethod(cls, "Trace", &literal<LogLevel::Trace>);
    addStaticMethod(cls, "Debug", &literal<LogLevel::Debug>);
    addStaticMethod(cls, "Info", &literal<LogLevel::Info>);
    addStaticMethod(cls, "Warning", &literal<LogLevel::Warning>);
    addStaticMethod(cls, "Error", &literal<LogLevel::Error>);
    addStaticMethod(cls, "Fatal", &literal<LogLevel::Fatal>);
    addStaticMethod(cls, "Off", &literal<LogLevel::Off>);
    // The comparisons share one invoker (one body type) and differ by body.
    addStaticMethod(cls, "eq", &compare<std::equal_to<std::int32_t>>, methodFlagHidden());
    addStaticMethod(cls, "ne", &compare<std::not_equal_to<std::int32_t>>, methodFlagHidden());
    addStaticMethod(cls, "gt", &compare<std::greater<std::int32_t>>, methodFlagHidden());
    addStaticMethod(cls, "ge", &compare<std::greater_equal<std::int32_t>>, methodFlagHidden());
    addStaticMethod(cls, "lt", &compare<std::less<std::int32_t>>, methodFlagHidden());
    addStaticMethod(cls, "le", &compare<std::less_equal<std::int32_t>>, methodFlagHidden());
}

void LogLevelWrapper::releaseInstance(void* /*unused*/, void* handle) {
    // This module never binds a level to a host object; a level bound by
    // someone else is the heap copy it was given.
    vplx::factory::basic::BindingRegistry::remove(handle);
    delete static_cast<LogLevel*>(handle);
}

void createLogLevelClassInfo(vplx::PLXPackage* package) {
    handOverServiceClass(package, new LogLevelWrapper());
}

void registerLogLevelClasses(vplx::PLXPackage* package) { createLogLevelClassInfo(package); }

} // namespace bx
} // namespace Q7R
