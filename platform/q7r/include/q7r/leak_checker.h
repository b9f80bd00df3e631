// platform/q7r/include/q7r/leak_checker.h - lifetime tracking of metamodel
// objects in nested scopes.
//
// beginTrackLifetime opens a scope; endTrackLifetime closes the innermost
// one and reports every object made since it opened that is still alive: one
// Warning of the library's logger per object ("Leaked Q7R object: <class>
// <name>"), and the same texts in lastReport(). Checkers are independent of
// each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Q7R {

class LeakChecker {
public:
    LeakChecker();
    ~LeakChecker();
    LeakChecker(const LeakChecker&) = delete;
    LeakChecker& operator=(const LeakChecker&) = delete;

    void beginTrackLifetime();
    /// Raises "endTrackLifetime without an open beginTrackLifetime scope"
    /// when no scope is open.
    void endTrackLifetime();
    /// What the last endTrackLifetime reported, oldest object first.
    const std::vector<std::string>& lastReport() const noexcept { return lastReport_; }
    /// Scopes open now.
    std::size_t depth() const noexcept { return scopes_.size(); }

private:
    std::vector<std::uint64_t> scopes_;  ///< creation number reached at each open
    std::vector<std::string> lastReport_;
};

} // namespace Q7R
