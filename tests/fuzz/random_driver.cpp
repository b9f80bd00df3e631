// tests/fuzz/random_driver.cpp - the host-call fuzzer as a seeded random
// driver (any compiler): sessions of pseudo-random steps, each replayable
// alone from its seed and number.
//
//   host_call_fuzz [--module PATH] [--seed N] [--sessions N] [--steps N]
//                  [--seconds S] [--session K] [--trace] [--hang-seconds S]
//                  [--unreached] [--strict]
//
// Runs sessions 0, 1, ... until --sessions or --seconds is reached (whichever
// comes first; 0 means no limit for --seconds). --session K runs only session K
// (with --trace: every call printed before it is made). Exit status 0 when
// every session held, 1 at the first problem (printed with the command that
// replays it), 2 for a usage error. A session running longer than
// --hang-seconds (default 120) is reported as a hang and aborts. --unreached
// lists the classes and members no call reached with an answer. --strict
// also requires a successful property set to read back as set.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host_call_fuzzer.h"

/// Present when a sanitizer runs in the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

void onHang(int) {
    const char head[] = "host_call_fuzz: hang in: ";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    const char* call = q7r_fuzz::currentCall();
    ignored = ::write(2, call, std::strlen(call));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
    std::abort();
}

/// The session running now, for the report of a sanitizer stop (which ends
/// the process before the session can report).
struct Running {
    std::string replay;  ///< the replay command of the session
} gRunning;

/// A sanitizer's death callback: the call and the replay of the session it
/// stopped, as a failing session prints them.
void onSanitizerStop() {
    const char head[] = "host_call_fuzz: a sanitizer stopped the call: ";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    const char* call = q7r_fuzz::currentCall();
    ignored = ::write(2, call, std::strlen(call));
    ignored = ::write(2, "\n", 1);
    ignored = ::write(2, gRunning.replay.data(), gRunning.replay.size());
    (void)ignored;
}

std::string defaultModule() {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "q7r_bx.so";
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/')) + "/../lib/q7r_bx.so";
}

/// Seed of session k: every session replays alone.
std::uint64_t sessionSeed(std::uint64_t seed, std::uint64_t k) { return seed * 0x9E3779B97F4A7C15ull + k; }

const char* kUsage =
    "usage: host_call_fuzz [--module PATH] [--seed N] [--sessions N] [--steps N] [--seconds S]\n"
    "                      [--session K] [--trace] [--hang-seconds S] [--unreached] [--strict]\n";

} // namespace

int main(int argc, char** argv) {
    std::string module = defaultModule();
    std::uint64_t seed = 1, sessions = 100, onlySession = 0;
    bool only = false, unreached = false;
    double seconds = 0;
    unsigned hangSeconds = 120;
    q7r_fuzz::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "host_call_fuzz: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--module") module = value();
        else if (a == "--seed") seed = std::strtoull(value(), nullptr, 10);
        else if (a == "--sessions") sessions = std::strtoull(value(), nullptr, 10);
        else if (a == "--steps") options.steps = std::strtoull(value(), nullptr, 10);
        else if (a == "--seconds") seconds = std::strtod(value(), nullptr);
        else if (a == "--session") {
            only = true;
            onlySession = std::strtoull(value(), nullptr, 10);
        } else if (a == "--trace") options.trace = true;
        else if (a == "--unreached") unreached = true;
        else if (a == "--strict") options.strict = true;
        else if (a == "--hang-seconds") hangSeconds = static_cast<unsigned>(std::strtoul(value(), nullptr, 10));
        else {
            std::cerr << "host_call_fuzz: unknown option '" << a << "'\n" << kUsage;
            return 2;
        }
    }

    q7r_fuzz::HostFuzzer fuzzer;
    std::string error;
    if (!fuzzer.load(module, &error)) {
        std::cerr << "host_call_fuzz: " << error << '\n';
        return 1;
    }
    ::signal(SIGALRM, &onHang);
    if (&__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&onSanitizerStop);
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::uint64_t first = only ? onlySession : 0, last = only ? onlySession + 1 : sessions;
    std::uint64_t ran = 0;
    for (std::uint64_t k = first; k < last; ++k) {
        if (!only && seconds > 0 && elapsed() >= seconds) break;
        q7r_fuzz::RandomChooser chooser(sessionSeed(seed, k));
        gRunning.replay = "replay: host_call_fuzz --module " + module + " --seed " + std::to_string(seed) +
                          " --steps " + std::to_string(options.steps) + " --session " + std::to_string(k) +
                          " --trace\n";
        std::string problem;
        ::alarm(hangSeconds);
        bool ok = fuzzer.runSession(chooser, options, &problem);
        ::alarm(0);
        ++ran;
        if (!ok) {
            std::cerr << "host_call_fuzz: session " << k << " (seed " << seed << "): " << problem << '\n'
                      << "replay: host_call_fuzz --module " << module << " --seed " << seed << " --steps "
                      << options.steps << " --session " << k << " --trace\n";
            return 1;
        }
    }
    std::cout << "sessions: " << ran << " of " << options.steps << " steps (seed " << seed << ")\n"
              << fuzzer.report(elapsed());
    if (unreached) std::cout << fuzzer.unreached();
    return 0;
}
