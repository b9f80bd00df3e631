// platform/zr/include/zr/live_counts.h - named live-object counters.
//
// The host stand-in, the metamodel stand-in and the module all count the
// objects they make (host objects, bindings, metamodel objects, sequences,
// proxies, iterators, boxes ...). Tests snapshot every counter before a case
// and require the same values afterwards, failing paths included.
#pragma once

#include <map>
#include <string>

namespace zr {

/// One named counter. Define it as a function-local or namespace-scope static
/// next to the kind of object it counts; construction registers the name.
/// Several LiveCounter objects may share a name (they then add up).
class LiveCounter {
public:
    explicit LiveCounter(const char* name);
    LiveCounter(const LiveCounter&) = delete;
    LiveCounter& operator=(const LiveCounter&) = delete;

    void inc() noexcept {
        ++value_;
        ++made_;
    }
    void dec() noexcept { --value_; }
    long value() const noexcept { return value_; }
    /// How many were made in all (every inc), for benchmarks.
    long made() const noexcept { return made_; }
    const char* name() const noexcept { return name_; }

private:
    const char* name_;
    long value_ = 0;
    long made_ = 0;
};

/// Current value of every registered counter, summed by name.
std::map<std::string, long> liveCountsSnapshot();

/// How many objects the counters of `name` counted in all (0 for an unknown
/// name); allocates nothing.
long madeCount(const char* name) noexcept;

/// Counters whose values differ between two snapshots, as "name: before -> after"
/// lines (empty when balanced). A name missing from one side counts as 0.
std::string liveCountsDiff(const std::map<std::string, long>& before,
                           const std::map<std::string, long>& after);

} // namespace zr
