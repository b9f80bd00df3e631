// platform/zr/include/zr/level.h - the host utility library's log-level class.
//
// Loggers built on the host utilities derive their level values from
// Tolvane::System::Level. The base only carries the numeric severity that
// orders levels; derived levels add their own name and value.
#pragma once

namespace Tolvane {
namespace System {

class Level {
public:
    Level() noexcept = default;
    explicit Level(int severity) noexcept : severity_(severity) {}
    Level(const Level&) noexcept = default;
    Level& operator=(const Level&) noexcept = default;
    virtual ~Level();

    int severity() const noexcept { return severity_; }

    friend bool operator==(const Level& a, const Level& b) noexcept { return a.severity_ == b.severity_; }
    friend bool operator!=(const Level& a, const Level& b) noexcept { return a.severity_ != b.severity_; }
    friend bool operator<(const Level& a, const Level& b) noexcept { return a.severity_ < b.severity_; }
    friend bool operator<=(const Level& a, const Level& b) noexcept { return a.severity_ <= b.severity_; }
    friend bool operator>(const Level& a, const Level& b) noexcept { return a.severity_ > b.severity_; }
    friend bool operator>=(const Level& a, const Level& b) noexcept { return a.severity_ >= b.severity_; }

private:
    int severity_ = 0;
};

} // namespace System
} // namespace Tolvane
