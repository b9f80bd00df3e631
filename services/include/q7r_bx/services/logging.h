// services/include/q7r_bx/services/logging.h - the host classes "Q7R.Logger"
// and "Q7R.LogLevel" over the library's logger, and how a level crosses
// between host and library: as the text of its name.
//
// A text that names none of the eight levels exactly (case and bytes) stands
// for Off, wherever a level is read from the host.
#pragma once

#include <q7r_bx/core/core.h>

#include <q7r/logger.h>

#include <string>
#include <string_view>

namespace Q7R {
namespace bx {

/// The level named exactly `text` ("All" ... "Off"), else Off.
LogLevel levelFromText(std::string_view text);

/// The host classes, each handed to `package` (or registered as a global
/// class without one). Steps 4 and 5 of registerServiceClasses call them.
void createLoggerClassInfo(vplx::PLXPackage* package);
void createLogLevelClassInfo(vplx::PLXPackage* package);
void registerLoggerClasses(vplx::PLXPackage* package);
void registerLogLevelClasses(vplx::PLXPackage* package);

/// Class info of "Q7R.Logger". A host Logger object is bound to the library's
/// one logger; deleting it only drops the binding.
class LoggerWrapper : public ClassMetaData {
public:
    LoggerWrapper();
    ~LoggerWrapper() override;
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    void releaseInstance(void* unused, void* handle) override;
};

/// Class info of "Q7R.LogLevel": static literals, "disp" and six
/// comparisons over level texts; no instances of its own.
class LogLevelWrapper : public ClassMetaData {
public:
    LogLevelWrapper();
    ~LogLevelWrapper() override;
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    void releaseInstance(void* unused, void* handle) override;
};

/// The method "log" of "Q7R.Logger": (self, level, format, ...). Formats
/// with the host's "sprintf" and hands the finished text to the logger as
/// the one argument of "%s"; a message the logger would drop is never
/// formatted.
class LogMethodWrapper : public vplx::PLXMethodInfo {
public:
    LogMethodWrapper() = default;
    ~LogMethodWrapper() override;
    const char* getName() const override;
    const char* getDescription() const override;
    const char* getDetailedDescription() const override;
    /// A new signature on every call; the caller owns it.
    vplx::PLXMethodSignature* getMethodSignature() const override;
    void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs,
                std::uint32_t inputCount, vplx::Slot* inputs) override;
};

/// A level input: the text's level (Off for a text naming none, and for a
/// non-text, which the host's "char vector" check keeps out anyway).
template <>
struct ArgTraits<LogLevel> {
    static const char* typeName() { return "char vector"; }
    static bool fromHost(const vplx::Slot& in, LogLevel& out);
};
/// A level result: a new host text of its name.
template <>
struct ResultTraits<LogLevel> {
    static const char* typeName() { return "char vector"; }
    static void toHost(const LogLevel& level, vplx::Slot& out);
};

} // namespace bx
} // namespace Q7R
