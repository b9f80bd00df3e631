// services/src/handle_forms.cpp - the compiled part of the handle-bound
// registration forms.
#include <q7r_bx/services/handle_forms.h>

namespace Q7R {
namespace bx {
namespace detail {

void* boundHandle(const vplx::Slot& input, const vplx::PLXNameID& className, bool& unbound) {
    vplx::PLXInterfacePtr object = objectInput(input.array());
    if (!object) return nullptr;
    void* handle = object->getHandle(className);
    // The one refusal of an object input of another class.
    if (handle == nullptr) refuseOtherClass(*object, className.c_str());
    unbound = handle == nullptr;
    return handle;
}

} // namespace detail
} // namespace bx
} // namespace Q7R
