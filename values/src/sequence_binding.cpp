// values/src/sequence_binding.cpp - the type-independent parts of the value
// sequence host classes: input count check, handle lookup and announcement.
#include <q7r_bx/values/sequence_binding.h>

namespace Q7R::bx::ValueSequenceBinding {

// Only too few inputs are refused: with 2 declared, 1 given raises TooFewInputs, while 3 given
// pass.
void requireInputs(std::uint32_t given, std::size_t declared) {
    if (given < declared) raiseSequenceError(SeqMessage::TooFewInputs);
}

// Looks only at the first element of the array. An empty array, a null object and an object
// without a handle under className all give the same null pair, so a caller must test the pointer
// before using it.
std::pair<ReferenceCountingIntf*, Deviant> boundObject(qvArray* array, const char* className) {
    if (qvGetNumberOfElements(array) == 0) return {nullptr, Deviant()};
    vplx::PLXInterfacePtr object = omGetArrayElement(array, 0);
    if (!object) return {nullptr, Deviant()};
    void* handle = object->getHandle(vplx::PLXNameID(className));
    if (handle == nullptr) return {nullptr, Deviant()};
    return DeviantRegistry::getVariantInfo(handle);
}

// The count is taken only when the registry reports a new entry, so announcing the same handle
// again adds no second reference.
void announceToHost(ReferenceCountingIntf* object, Deviant deviant, bool immutable, const char* className,
                    vplx::Slot& out) {
    void* handle = DeviantRegistry::getId(object, deviant, immutable);
    bool isNew = false;
    qvArray* hostObject = vplx::factory::basic::BindingRegistry::announce(handle, vplx::PLXNameID(className), isNew);
    out.setArray(hostObject);
    if (isNew && object != nullptr) object->incRef();
}

// A slot with no bound object gives a default Deviant, not an error.
Deviant modelDeviantFromHost(const vplx::Slot& slot, const char* className) {
    return boundObject(slot.array(), className).second;
}

} // namespace Q7R::bx::ValueSequenceBinding
