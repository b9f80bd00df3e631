// platform/zr/src/live_counts.cpp - registry behind zr::LiveCounter.
#include "zr/live_counts.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace zr {
namespace {
// Counters are statics of several shared objects; the registry must exist
// before the first of them is constructed, hence the function-local static.
std::vector<const LiveCounter*>& registry() {
    static std::vector<const LiveCounter*> counters;
    return counters;
}
} // namespace

LiveCounter::LiveCounter(const char* name) : name_(name) { registry().push_back(this); }

std::map<std::string, long> liveCountsSnapshot() {
    std::map<std::string, long> out;
    for (const LiveCounter* c : registry()) out[c->name()] += c->value();
    return out;
}

long madeCount(const char* name) noexcept {
    long made = 0;
    for (const LiveCounter* c : registry())
        if (std::strcmp(c->name(), name) == 0) made += c->made();
    return made;
}

std::string liveCountsDiff(const std::map<std::string, long>& before,
                           const std::map<std::string, long>& after) {
    std::ostringstream os;
    auto at = [](const std::map<std::string, long>& m, const std::string& k) {
        auto it = m.find(k);
        return it == m.end() ? 0L : it->second;
    };
    std::map<std::string, long> keys = before;
    keys.insert(after.begin(), after.end());
    for (const auto& kv : keys) {
        long b = at(before, kv.first), a = at(after, kv.first);
        if (a != b) os << kv.first << ": " << b << " -> " << a << "\n";
    }
    return os.str();
}

} // namespace zr
