// platform/q7r/src/logger.cpp - the library's logger and its levels.
#include <q7r/logger.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

#include <zr/zr.h>

namespace Q7R {

namespace {
// Filters messages by level, formats those that pass and keeps them in a bounded queue of records,
// printing them too when the console is on. A LogLevel holds its name and setting beside the
// number in its base class, and copying carries all of them along. All logging goes through log,
// which measures and builds the text before deliver stores it.
const char* settingName(LogLevel::Setting setting) noexcept {
    switch (setting) {
    case LogLevel::All: return "All";
    case LogLevel::Trace: return "Trace";
    case LogLevel::Debug: return "Debug";
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Fatal: return "Fatal";
    case LogLevel::Off: return "Off";
    }
    return "Off";
}
} // namespace

LogLevel::LogLevel() noexcept : LogLevel(Off) {}

LogLevel::LogLevel(Setting setting) noexcept
    : Tolvane::System::Level(static_cast<int>(setting)), name_(settingName(setting)), value_(setting) {}

LogLevel::LogLevel(const LogLevel& other) noexcept
    : Tolvane::System::Level(other), name_(other.name_), value_(other.value_) {}

LogLevel& LogLevel::operator=(const LogLevel& other) noexcept {
    Tolvane::System::Level::operator=(other);
    name_ = other.name_;
    value_ = other.value_;
    return *this;
}

LogLevel::~LogLevel() = default;

Logger::Logger() : level_(LogLevel::Info) {}

Logger* Logger::instance() {
    // Never deleted, so destructors of static objects can still log while the process ends.
    static Logger* logger = new Logger;  // lives as long as the process
    return logger;
}

LogLevel Logger::getLevel() const { return level_; }

void Logger::setLevel(const LogLevel& level) { level_ = level; }

bool Logger::isLoggable(const LogLevel& level) const {
    // Off on either side blocks the message; otherwise one at exactly the logger's own level
    // passes.
    return level.getValue() != LogLevel::Off && level_.getValue() != LogLevel::Off &&
           level.getValue() >= level_.getValue();
}

void Logger::log(const LogLevel& level, const char* format, ...) {
    if (!isLoggable(level) || format == nullptr) return;
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real
    // formatting.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // One extra place for the terminator that vsnprintf writes: "abc" needs 3, is formatted
        // into 4 and is cut back to 3.
        text.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);
    deliver(level, std::move(text));
}

void Logger::deliver(const LogLevel& level, std::string text) {
    if (console_) zrPrintf("%s: %s\n", level.getName(), text.c_str());
    // Dropping the oldest record first keeps the queue from growing beyond kSinkCapacity.
    if (records_.size() == kSinkCapacity) records_.pop_front();
    records_.push_back(LogRecord{level, std::move(text)});
}

} // namespace Q7R
