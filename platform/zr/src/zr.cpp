// platform/zr/src/zr.cpp - host memory blocks, console output with capture,
// and the log-level base.
#include "zr/zr.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Blocks between zrMalloc and zrFree. Deliberately not a LiveCounter: host
// infos are zr blocks that the host keeps for the life of the process, and
// classes initialise lazily, so this figure legitimately grows during a test.
long& blockCount() {
    static long count = 0;
    return count;
}

// The innermost active capture, or null for stdout. Host thread only.
zr::PrintCapture*& activeCapture() {
    static zr::PrintCapture* capture = nullptr;
    return capture;
}
} // namespace

extern "C" void* zrMalloc(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    ++blockCount();
    return block;
}

extern "C" void zrFree(void* block) noexcept {
    if (!block) return;
    --blockCount();
    std::free(block);
}

extern "C" int zrVPrintf(const char* format, std::va_list args) {
    zr::PrintCapture* capture = activeCapture();
    if (!capture) return std::vprintf(format, args);
    std::va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) return needed;
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    capture->text_.append(buffer.data(), static_cast<std::size_t>(needed));
    return needed;
}

extern "C" int zrPrintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = zrVPrintf(format, args);
    va_end(args);
    return n;
}

namespace zr {

PrintCapture::PrintCapture() : outer_(activeCapture()) { activeCapture() = this; }

PrintCapture::~PrintCapture() { activeCapture() = outer_; }

long liveBlocks() noexcept { return blockCount(); }

} // namespace zr

namespace Tolvane {
namespace System {
Level::~Level() = default;
} // namespace System
} // namespace Tolvane
