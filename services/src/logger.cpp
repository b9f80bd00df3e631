// services/src/logger.cpp - "Q7R.Logger": the library's one logger, its level
// as the property "Level", and "log", which formats through the host's
// "sprintf".
#include <q7r_bx/services/logging.h>
#include <q7r_bx/services/service_class.h>

#include <dfx/dfx.h>
#include <q7r/exception.h>

#include <memory>
#include <vector>

namespace Q7R {
namespace bx {
namespace {

const char* const kLoggerClassName = "Q7R.Logger";

const vplx::PLXNameID& loggerClassId() {
    static const vplx::PLXNameID id(kLoggerClassName);
    return id;
}

/// What "instance" hands out: the logger, announced under "Q7R.Logger".
struct LoggerHandle {
    Logger* logger = nullptr;
};

/// The receiver of the "Level" accessors: the logger bound to the host
/// object. The accessors forward to the logger's own getLevel / setLevel.
struct BoundLogger {
    Logger* logger = nullptr;
    LogLevel getLevel() const { return logger->getLevel(); }
    void setLevel(const LogLevel& level) const { logger->setLevel(level); }
};

LoggerHandle instance() { return LoggerHandle{Logger::instance()}; }

/// A block from qvCreateCStrFromArray, given back with qvFreeEx on every path.
struct FreeEx {
    void operator()(char* text) const noexcept { qvFreeEx(text); }
};
using HostCString = std::unique_ptr<char, FreeEx>;

/// The references "log" takes on the inputs it passes on, given back on
/// every path.
class SharedInputs {
public:
    SharedInputs(const vplx::Slot* inputs, std::size_t count) {
        arrays_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) arrays_.push_back(qvShareArray(inputs[i].array()));
    }
    ~SharedInputs() {
        for (qvArray* a : arrays_) qvDestroyArray(a);
    }
    SharedInputs(const SharedInputs&) = delete;
    SharedInputs& operator=(const SharedInputs&) = delete;
    qvArray** data() noexcept { return arrays_.data(); }
    int count() const noexcept { return static_cast<int>(arrays_.size()); }

private:
    std::vector<qvArray*> arrays_;
};

constexpr const char* kLogDetailedDescription =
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
    "Only messages with a log level greater than or equal to the current default log level arelogged.  FORMAT is "
    "a C printf(3) style format string.  This function accepts a variable numberof arguments";

} // namespace

template <>
struct ResultTraits<LoggerHandle> {
    static const char* typeName() { return kLoggerClassName; }
    static void toHost(LoggerHandle handle, vplx::Slot& out) {
        out.setArray(vplx::factory::basic::BindingRegistry::announce(handle.logger, loggerClassId()));
    }
};

} // namespace bx
} // namespace Q7R

namespace vplx {
namespace factory {

/// "Level" crosses as the level's name; a text naming no level sets Off.
template <>
struct HostValueTraits<Q7R::LogLevel> {
    static const char* typeName() noexcept { return "char vector"; }
    static void toSlot(const Q7R::LogLevel& level, Slot& s) { Q7R::bx::ResultTraits<Q7R::LogLevel>::toHost(level, s); }
    static Q7R::LogLevel fromSlot(const Slot& s) {
        Q7R::LogLevel level;
        Q7R::bx::ArgTraits<Q7R::LogLevel>::fromHost(s, level);
        return level;
    }
};

template <>
struct HostObjectTraits<Q7R::bx::BoundLogger> {
    static void fromHost(Q7R::bx::BoundLogger& reference, PLXInterface& object) {
        reference.logger = static_cast<Q7R::Logger*>(object.getHandle(Q7R::bx::loggerClassId()));
        if (reference.logger == nullptr) {
            Q7R::bx::detail::refuseOtherClass(object, Q7R::bx::loggerClassId().c_str());
            Q7R::bx::raise(Q7R::bx::Msg::NullRef);
        }
    }
};

} // namespace factory
} // namespace vplx

namespace Q7R {
namespace bx {

// ---- "log" ----

LogMethodWrapper::~LogMethodWrapper() = default;

const char* LogMethodWrapper::getName() const { return "log"; }

const char* LogMethodWrapper::getDescription() const {
    return "Log a message at the desired level formatted using a printf(3) style format string";
}

const char* LogMethodWrapper::getDetailedDescription() const { return kLogDetailedDescription; }

vplx::PLXMethodSignature* LogMethodWrapper::getMethodSignature() const {
    vplx::PLXMethodSignature* signature = vplx::PLXMethodSignature::createMethodSignature();
    signature->addInput("Q7R.Logger", "self");
    signature->addInput("char vector", "level");
    signature->addInput("char", "format");
    signature->addInput("any", "varargin");
    signature->setVariableInputs();
    return signature;
}

void LogMethodWrapper::invoke(const vplx::PLXClient* /*client*/, std::uint32_t* /*outputCount*/,
                              vplx::Slot* /*outputs*/, std::uint32_t inputCount, vplx::Slot* inputs) {
    // The count is checked here, with this method's own message.
    hostCall(getName(), 0, inputCount, [&] {
        if (inputCount < 3) raise(Msg::LogMissingArguments);
        // The receiver is not read: every host Logger stands for the one
        // logger. A host object of another class is no Logger, though.
        if (const vplx::PLXInterface* receiver = borrowedObjectInput(inputs[0].array()))
            if (receiver->getHandle(loggerClassId()) == nullptr) detail::refuseOtherClass(*receiver, "Q7R.Logger");
        LogLevel level;
        ArgTraits<LogLevel>::fromHost(inputs[1], level);
        Logger* logger = Logger::instance();
        if (!logger->isLoggable(level)) return;  // dropped before anything is formatted

        SharedInputs formatAndArguments(inputs + 2, inputCount - 2);
        qvArray* results[2] = {nullptr, nullptr};
        const int status =
            dfxCallVELQOR(2, results, formatAndArguments.count(), formatAndArguments.data(), "sprintf");
        Vprotected_qvArray text, message;
        text.myLocalize(results[0]);
        message.myLocalize(results[1]);
        const HostCString messageText(qvCreateCStrFromArray(message.get(), qvMallocEx));
        // The host's own text, unchanged: the script wrote the format and
        // reads the refusal in the host's words.
        if (status != 0) q7rAssertAlways(messageText.get());
        const HostCString formatted(qvCreateCStrFromArray(text.get(), qvMallocEx));
        // The finished text is data: it never becomes a format again.
        logger->log(level, "%s", formatted.get());
    });
}

// ---- the class ----

LoggerWrapper::LoggerWrapper()
    : ClassMetaData("Logger", "Customizable Logging class that allows messages to be logged to multiple destinations") {}

LoggerWrapper::~LoggerWrapper() = default;

void LoggerWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    // "Returns the singleton instance of Logger"
    addStaticMethod(cls, "instance", &instance);
    using Getter = vplx::factory::impl::ClassGetter<LogLevel, BoundLogger, LogLevel (BoundLogger::*)() const>;
    using Setter =
        vplx::factory::impl::ClassSetter<const LogLevel&, BoundLogger, void (BoundLogger::*)(const LogLevel&) const>;
    cls->addProperty(new vplx::factory::impl::PropertyImpl(
        "Level", "Current logging level (log messages with LogLevel below this value are discarded", 0,
        new Getter(&BoundLogger::getLevel), new Setter(&BoundLogger::setLevel)));
    cls->addMethod(new LogMethodWrapper());
}

void LoggerWrapper::releaseInstance(void* /*unused*/, void* handle) {
    // The logger belongs to the library and outlives every host object.
    vplx::factory::basic::BindingRegistry::remove(handle);
}

void createLoggerClassInfo(vplx::PLXPackage* package) {
    handOverServiceClass(package, new LoggerWrapper());
}

void registerLoggerClasses(vplx::PLXPackage* package) { createLoggerClassInfo(package); }

} // namespace bx
} // namespace Q7R
