// services/include/q7r_bx/services/service_class.h - what every creator of a
// service class info does once the info is made: hand it to the package, or,
// without a package, register it as a global class of the same name.
#pragma once

#include <vplx/vplx.h>

namespace Q7R {
namespace bx {

/// Takes over `info`: the package (or the host, as a global class) owns it.
inline void handOverServiceClass(vplx::PLXPackage* package, vplx::PLXClassInfo* info) {
    if (package != nullptr)
        package->addClass(info);
    else
        vplx::PLXClass::addGlobalClass(info);
}

} // namespace bx
} // namespace Q7R
