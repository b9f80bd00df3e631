// tests/fuzz/libfuzzer_entry.cpp - the host-call fuzzer under libFuzzer
// (clang, -DQ7R_LIBFUZZER=ON): each input's bytes are one session's choices.
// The module is found next to the executable (<build>/lib/q7r_bx.so) unless
// Q7R_FUZZ_MODULE names it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host_call_fuzzer.h"

namespace {
q7r_fuzz::HostFuzzer* fuzzer = nullptr;

std::string modulePath() {
    if (const char* env = std::getenv("Q7R_FUZZ_MODULE")) return env;
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "q7r_bx.so";
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/')) + "/../lib/q7r_bx.so";
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzer = new q7r_fuzz::HostFuzzer;  // lives as long as the process, like the host
    std::string error;
    if (!fuzzer->load(modulePath(), &error)) {
        std::fprintf(stderr, "host_call_libfuzzer: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    q7r_fuzz::BytesChooser chooser(data, size);
    q7r_fuzz::Options options;
    options.steps = 100000;  // the input's length bounds the session
    std::string problem;
    if (!fuzzer->runSession(chooser, options, &problem)) {
        std::fprintf(stderr, "host_call_libfuzzer: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
