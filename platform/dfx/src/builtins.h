// platform/dfx/src/builtins.h - the host functions the stand-in provides
// itself (registered before any test registers its own).
#pragma once

#include <cctype>

#include "dfx/dfx.h"

namespace dfx {
namespace detail {
void builtinSprintf(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[]);
} // namespace detail
} // namespace dfx
