// platform/brix/include/brix/process_memory.h - memory figure of the running
// process, read from the operating system.
#pragma once

namespace BRIX {

/// Resident memory of this process in bytes (VmRSS of /proc/self/status);
/// with `peak` true the high-water mark instead (VmHWM). Answers -1 when the
/// figure cannot be read. Never raises.
double GetCurrentProcessMemory(bool peak = false) noexcept;

} // namespace BRIX
