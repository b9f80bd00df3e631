// platform/q7r/include/q7r/logger.h - the metamodel library's logger and its
// levels.
//
// There is one logger (Logger::instance()). A message is kept when its level
// is at or above the logger's current level; nothing is kept at Off, neither
// a message of level Off nor any message while the logger stands at Off.
// Kept messages go to every destination: the memory sink (always; the most
// recent kSinkCapacity records, for whoever wants to read them back) and the
// host console through zrPrintf as "<Level>: <text>" (on unless switched
// off). Host thread only; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include <zr/level.h>

namespace Q7R {

/// A log level: the host utilities' level (its severity is the setting)
/// with the library's name and value.
class LogLevel : public Tolvane::System::Level {
public:
    /// The settings, in ascending order of precedence.
    enum Setting : std::int32_t {
        All = 0,
        Trace = 62,
        Debug = 63,
        Info = 64,
        Warning = 127,
        Error = 192,
        Fatal = 193,
        Off = 255
    };

    /// Off: the level that stands wherever one must exist before the real
    /// one is known.
    LogLevel() noexcept;
    explicit LogLevel(Setting setting) noexcept;
    LogLevel(const LogLevel& other) noexcept;
    LogLevel& operator=(const LogLevel& other) noexcept;
    ~LogLevel() override;

    /// The setting's own name ("All" ... "Off"); owned by the library.
    const char* getName() const noexcept { return name_; }
    std::int32_t getValue() const noexcept { return value_; }

private:
    const char* name_;
    std::int32_t value_;
};

/// One message as the memory sink keeps it.
struct LogRecord {
    LogLevel level;
    std::string text;
};

class Logger {
public:
    /// How many of the latest records the memory sink keeps.
    static constexpr std::size_t kSinkCapacity = 4096;

    /// The one logger; lives as long as the process.
    static Logger* instance();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// The current level; Info until someone sets another.
    LogLevel getLevel() const;
    void setLevel(const LogLevel& level);
    /// Whether a message of `level` would be kept now.
    bool isLoggable(const LogLevel& level) const;

    /// Formats with the C rules and hands the text to every destination when
    /// isLoggable(level); otherwise does nothing (the arguments are not read).
    void log(const LogLevel& level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    /// The memory sink, oldest first.
    const std::deque<LogRecord>& records() const noexcept { return records_; }
    void clearRecords() noexcept { records_.clear(); }
    /// The console destination.
    void setConsoleOutput(bool on) noexcept { console_ = on; }
    bool consoleOutput() const noexcept { return console_; }

private:
    Logger();
    void deliver(const LogLevel& level, std::string text);

    LogLevel level_;
    std::deque<LogRecord> records_;
    bool console_ = true;
};

} // namespace Q7R
