// platform/q7r/src/leak_checker.cpp - scopes over the library's list of live
// objects (every non-permanent object, by creation number).
#include "q7r/leak_checker.h"

#include "q7r/logger.h"
#include "q7r/model_core.h"

#include <zr/live_counts.h>


namespace Q7R {

namespace {
std::string describe(const internal::ObjectBase& o) {
    std::string text = o.metaclass().hostName;
    // The name as the object's own model shows it at its root, when it can.
    if (o.model() == nullptr) return text + " (orphan)";
    const int slot = o.metaclass().slotOfName("Name");
    const Deviant root = o.model()->root();
    if (slot >= 0 && o.existsIn(root)) {
        const internal::Value v = o.firstValue(root, slot);
        if (const auto* name = std::get_if<std::string>(&v)) text += " " + *name;
    }
    return text;
}
} // namespace

namespace {
zr::LiveCounter gLeakCheckers("q7r.leak_checkers");
} // namespace

LeakChecker::LeakChecker() { gLeakCheckers.inc(); }
LeakChecker::~LeakChecker() { gLeakCheckers.dec(); }

void LeakChecker::beginTrackLifetime() { scopes_.push_back(internal::ObjectBase::lastSerial()); }

void LeakChecker::endTrackLifetime() {
    if (scopes_.empty()) q7rAssertAlways("endTrackLifetime without an open beginTrackLifetime scope");
    const std::uint64_t mark = scopes_.back();
    scopes_.pop_back();
    std::vector<std::string> report;
    internal::ObjectBase::forEachLive([&](const internal::ObjectBase& o) {
        if (o.serial() > mark) report.push_back(describe(o));
    });
    for (const std::string& leak : report)
        Logger::instance()->log(LogLevel(LogLevel::Warning), "Leaked Q7R object: %s", leak.c_str());
    lastReport_ = std::move(report);
}

} // namespace Q7R
