// tests/fuzz/host_call_fuzzer.h - a fuzzer of host calls into a loaded module.
//
// The fuzzer reads what to call from the host's own description of every
// package the module registers (classes, methods, overloads, properties,
// package functions), so every class a later change registers is called
// too, with nothing to update here. A session draws each step from a
// Chooser: a call of a method, constructor, package function or property
// accessor with inputs taken from a pool (boundary numbers, NaN and
// infinities, empty and long texts, empty arrays, host objects returned
// earlier: live, deleted, immutable views, iterators, sequences, arrays of
// several objects), too few or too many inputs now and then, a deletion or a
// drop of a pool value. Results join the pool. At the end the session lets go
// of everything and requires every live counter back at its baseline.
//
// A host error is a fine answer. A crash or sanitizer report ends the
// process; a hang is caught by the driver's timer; an imbalance or a failure
// without an error text is reported by runSession.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace q7r_fuzz {

/// Where a session's choices come from.
class Chooser {
public:
    virtual ~Chooser() = default;
    /// True once a bounded source has nothing left (the session then ends).
    virtual bool exhausted() const = 0;
    virtual std::uint32_t next() = 0;
    /// A number in [0, n) (0 for n == 0).
    std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }
    bool oneIn(std::size_t n) { return below(n) == 0; }
};

/// Seeded pseudo-random choices without end (the step budget ends a session).
class RandomChooser : public Chooser {
public:
    explicit RandomChooser(std::uint64_t seed) : rng_(seed) {}
    bool exhausted() const override { return false; }
    std::uint32_t next() override { return static_cast<std::uint32_t>(rng_()); }

private:
    std::mt19937_64 rng_;
};

/// Choices read from a byte string (libFuzzer's input), two bytes each.
class BytesChooser : public Chooser {
public:
    BytesChooser(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool exhausted() const override { return pos_ >= size_; }
    std::uint32_t next() override {
        std::uint32_t v = 0;
        for (int i = 0; i < 2; ++i) v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0u);
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

struct Options {
    /// Steps of one session (a bounded chooser may end it sooner).
    std::size_t steps = 200;
    /// Print every call to stderr before making it.
    bool trace = false;
    /// Also require that a property set answering success reads back as set
    /// (meaning, not robustness: off in CTest).
    bool strict = false;
};

/// What the sessions so far reached.
struct Stats {
    std::uint64_t calls = 0;    ///< host calls made
    std::uint64_t okCalls = 0;  ///< of those, answered without a host error
    std::set<std::string> classesCalled, classesOk;
    std::set<std::string> membersCalled, membersOk;  ///< "Class.member"
    std::size_t classesKnown = 0, membersKnown = 0;
};

class Catalogue;

class HostFuzzer {
public:
    /// Loads the module as the host does and reads every package's
    /// description (which initialises every class). False with *error on
    /// failure.
    bool load(const std::string& modulePath, std::string* error);

    /// One session; false with *problem for an imbalance or a failure
    /// without an error text.
    bool runSession(Chooser& chooser, const Options& options, std::string* problem);

    const Stats& stats() const { return stats_; }
    /// Stats as a few readable lines.
    std::string report(double seconds) const;
    /// Classes and members never answered without an error, one a line.
    std::string unreached() const;

    HostFuzzer();
    ~HostFuzzer();

private:
    std::unique_ptr<Catalogue> catalogue_;
    std::map<std::string, long> baseline_;
    Stats stats_;
};

/// The call running now (for a driver's hang report); "" between calls.
const char* currentCall();

} // namespace q7r_fuzz
