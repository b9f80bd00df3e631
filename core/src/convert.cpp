// core/src/convert.cpp - host object <-> metamodel reference conversions and
// the shared "cast" / "getMetaType" rows.
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/invoke.h>
#include <q7r_bx/core/messages.h>

#include <string>
#include <vector>

namespace Q7R {
namespace bx {

vplx::PLXInterfacePtr objectInput(HostRef input) { return vplx::PLXInterfacePtr(borrowedObjectInput(input)); }

namespace detail {
namespace {
/// Interned host class names by metaclass id, [0] mutable and [1] immutable,
/// and the two value-object names after them.
struct DynamicNames {
    // Both lists get kNumMetaclasses + 1 entries: index i is metaclass id i, and the extra last
    // one is the value-object name. dynamicHostName indexes them without a range check, so the
    // fill order must stay the id order.
    std::vector<vplx::PLXNameID> forms[2];
    DynamicNames() {
        // The bound is <= on purpose: the pass with i == kNumMetaclasses adds the value-object
        // names.
        for (std::size_t i = 0; i <= kNumMetaclasses; ++i)
            for (int immutable = 0; immutable < 2; ++immutable) {
                const bool valueObject = i == kNumMetaclasses;
                // The last pass has no metaclass id of its own, so 0 fills in; the value-object
                // branch below never reads it.
                const auto id = static_cast<MetaclassId>(valueObject ? 0 : i);
                // The library's own texts: for a value object, those of one.
                const internal::ObjectBase* none = nullptr;
                forms[immutable].emplace_back(
                    valueObject ? std::string(immutable ? "Q7R.ImmutableValueObject" : "Q7R.ValueObject")
                                : internal::hostClassNameRef(none, id, immutable != 0));
            }
    }
};
} // namespace

// Picks the name by what the object is at run time; staticClass counts only for a null object. The
// reference stays valid after the call because the table is static and is not changed once built.
const vplx::PLXNameID& dynamicHostName(const internal::ObjectBase* object, MetaclassId staticClass,
                                       bool immutable) {
    static const DynamicNames names;
    const auto& form = names.forms[immutable ? 1 : 0];
    if (object == nullptr) return form[static_cast<std::size_t>(staticClass)];
    // Asked before metaclassId(), so a value object gets the shared last entry whatever its
    // metaclass id is.
    if (object->isValueObject()) return form[kNumMetaclasses];
    return form[static_cast<std::size_t>(object->metaclassId())];
}
} // namespace detail

// Each generated function interns its host name once, on its first call, and reuses it for later
// conversions.
#define Q7RBX_DEFINE_FROM_HOST(function, hostName, Ref)                    \
    void function(Ref& destination, const vplx::PLXInterface& object) {    \
        static const vplx::PLXNameID name(hostName);                       \
        referenceFromHost(destination, object, name);                      \
    }
Q7RBX_FROM_HOST_CONVERSIONS(Q7RBX_DEFINE_FROM_HOST)
#undef Q7RBX_DEFINE_FROM_HOST

void refuseReadOnlyView(const vplx::PLXInterface& object, const vplx::PLXNameID& className) {
    if (DeviantRegistry::isImmutableHandle(object.getHandle(className))) raise(Msg::SetReadOnly);
}

// Differs from refuseReadOnlyView in two ways: the handle is looked up under the root class name,
// and the error names both the object's class and the wanted one.
void refuseViewWhereChangeable(const vplx::PLXInterface& object, const char* wanted) {
    if (DeviantRegistry::isImmutableHandle(object.getHandle(detail::rootClassName())))
        raise(Msg::ReadOnlyView, {object.getClassName().c_str(), wanted != nullptr ? wanted : ""});
}

namespace detail {

[[noreturn]] __attribute__((noinline, cold)) void raiseOtherClass(const vplx::PLXInterface& object,
                                                                  const char* wanted) {
    raise(Msg::OtherClass, {object.getClassName().c_str(), wanted != nullptr ? wanted : ""});
}

// Returns normally when the object is not of another class, so the caller goes on after it.
__attribute__((noinline, cold)) void refuseOtherClass(const vplx::PLXInterface& object, const char* wanted) {
    if (isOfOtherClass(object)) raiseOtherClass(object, wanted);
}

} // namespace detail

void announceToHost(ReferenceCountingIntf* object, Deviant deviant, bool immutable, vplx::Slot& out,
                    const vplx::PLXNameID& className) {
    announceCountedToHost(interfaceCast<ReferenceCountingIntf>(object), deviant, immutable, out, className);
}

// The host side holds one count per announced handle, not one per announcement. Announcing the
// same handle twice gives isNew true, then false, so incRef and bind run once, matching the single
// decRef and unbind in ClassMetaData::releaseInstance. Counting each time would leave the object
// with a count nobody gives back.
void announceCountedToHost(ReferenceCountingIntf* counted, Deviant deviant, bool immutable, vplx::Slot& out,
                           const vplx::PLXNameID& className) {
    void* handle = DeviantRegistry::getId(counted, deviant, immutable);
    bool isNew = false;
    // The owner of a registry handle is its object (the library's resolver
    // answers the same), so the host need not ask.
    out.setArray(vplx::factory::basic::BindingRegistry::announceOwned(handle, counted, className, isNew));
    if (isNew && counted != nullptr) {
        counted->incRef();
        DeviantRegistry::bind(handle);
    }
}

// ---------------------------------------------------------------------------
// The shared "cast" and "getMetaType" rows: generic methods like every other

void addCastMethod(vplx::PLXClass* cls, const char* methodName, CastTarget target,
                   vplx::factory::MethodAttributes attributes) {
    addStaticMethod(cls, methodName, target, attributes);
}

void addImmutableCastMethod(vplx::PLXClass* cls, const char* methodName, ImmutableCastTarget target,
                            vplx::factory::MethodAttributes attributes) {
    addStaticMethod(cls, methodName, target, attributes);
}

void addGetMetaTypeMethod(vplx::PLXClass* cls, vplx::factory::MethodAttributes attributes) {
    // The typed constant fixes the exact member-pointer type that addMethod receives.
    const MetaTypeTarget body = &ImmutableObject::getMetaType;
    addMethod<ImmutableObject>(cls, "getMetaType", body, attributes);
}

} // namespace bx
} // namespace Q7R
