// platform/brix/src/process_memory.cpp - the process memory figure from
// /proc/self/status.
#include <brix/process_memory.h>

#include <cstdio>
#include <cstring>

namespace BRIX {

// Gives bytes, or -1.0 when the status file cannot be opened, has no matching line, or shows no
// number there.
double GetCurrentProcessMemory(bool peak) noexcept {
    // Lines look like "VmRSS:\t   12345 kB".
    const char* key = peak ? "VmHWM:" : "VmRSS:";
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1.0;
    double bytes = -1.0;
    char line[256];
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, key, keyLength) != 0) continue;
        unsigned long long kib = 0;
        // %llu skips the tab and blanks after the key; 12345 kB becomes 12345 * 1024 = 12641280
        // bytes.
        if (std::sscanf(line + keyLength, "%llu", &kib) == 1) bytes = static_cast<double>(kib) * 1024.0;
        // Leaves the loop rather than returning, so the file still gets closed.
        break;
    }
    std::fclose(status);
    return bytes;
}

} // namespace BRIX
