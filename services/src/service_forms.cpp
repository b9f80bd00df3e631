// services/src/service_forms.cpp - the compiled part of the service forms.
#include <q7r_bx/services/service_forms.h>

namespace Q7R {
namespace bx {
namespace detail {

// A null result is read together with isObject: it stays true for an empty array or an object
// input without an interface, and turns false only for a non-empty array of another kind.
void* serviceHandle(const vplx::Slot& in, const vplx::PLXNameID& className, bool& isObject) {
    qvArray* array = in.array();
    isObject = true;
    // Tested before the kind, so an empty numeric array counts as a null object and not as a
    // non-object.
    if (qvGetNumberOfElements(array) == 0) return nullptr;
    if (qvGetKind(array) != qvKindObject) {
        isObject = false;
        return nullptr;
    }
    vplx::PLXInterfacePtr object = objectInput(array);
    if (!object) return nullptr;
    void* handle = object->getHandle(className);
    // The one refusal of an object input of another class.
    if (handle == nullptr) refuseOtherClass(*object, className.c_str());
    return handle;
}

// Nothing here keeps or deletes the new record: the raw pointer returned is the caller's to hand
// on.
vplx::factory::impl::MethodImpl* makeServiceConstructor(const char* hostName, const char* const* inputTypes,
                                                        std::size_t inputCount,
                                                        vplx::factory::impl::MethodImpl::InvokerFunction invoker) {
    auto* record = new vplx::factory::impl::VplxConstructor(hostName, vplx::factory::MethodAttributes(), "");
    record->setInvoker(invoker);
    vplx::factory::impl::Invoker::createSignatureFromList("", hostName, inputTypes, inputCount, record->signature());
    return record;
}

} // namespace detail
} // namespace bx
} // namespace Q7R
