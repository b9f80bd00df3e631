// platform/zr/include/zr/zr.h - host utility library: memory, text output,
// log levels and the live-object counters.
//
// Memory: every block that the host utilities hand out (and every host info
// allocated through the info bases' operator new) comes from zrMalloc and is
// given back with zrFree. zrFree(nullptr) does nothing.
//
// Text output: zrPrintf is the host's console. By default it writes to
// stdout; while a zr::PrintCapture is alive the text goes to the innermost
// capture instead, so tests can read exactly what was printed.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "zr/level.h"
#include "zr/live_counts.h"

extern "C" {
/// Allocates size bytes (at least one) aligned for any scalar type; never null
/// (throws std::bad_alloc when memory runs out).
void* zrMalloc(std::size_t size);
/// Frees a block from zrMalloc; null is ignored.
void zrFree(void* block) noexcept;
/// printf-style output to the host console (or the active capture). Returns
/// the number of characters produced, negative on a format error.
int zrPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int zrVPrintf(const char* format, std::va_list args);
}

namespace zr {

/// Collects everything zrPrintf prints while it is alive. Captures nest: the
/// innermost one receives the text. Not copyable; destroy in reverse order.
class PrintCapture {
public:
    PrintCapture();
    ~PrintCapture();
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;

    const std::string& text() const noexcept { return text_; }
    void clear() noexcept { text_.clear(); }

private:
    friend int ::zrVPrintf(const char*, std::va_list);
    std::string text_;
    PrintCapture* outer_;
};

/// Number of blocks currently allocated with zrMalloc and not yet freed.
long liveBlocks() noexcept;

} // namespace zr
