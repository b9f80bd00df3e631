// core/include/q7r_bx/core/convert.h - the two directions between host objects and
// metamodel references, which every adapter, invoker and binding uses.
//
// From the host: a host object's handle under one fixed host class name, the
// deviant registry's (object, deviant) for it, the object narrowed by tag to
// the wanted interface, assigned into the caller's reference. Every object
// input takes this one checked step (checkedObject): a live host object of
// the package that stands for something of another class (no handle under
// the wanted name, or an object without the wanted interface) is refused
// with Msg::OtherClass, naming both classes. An empty input, a deleted or
// unbound host object, or a handle whose object is gone give a null
// reference; the operation that needs the object refuses it later.
//
// To the host: one host object per (object, deviant, immutable flag). The
// first announcement of a handle takes one reference of the object for the
// host object; later ones take none. The class metadata gives it back when
// the host deletes the host object.
#pragma once

#include <q7r_bx/core/tags.h>

#include <vplx/vplx.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Q7R {
namespace bx {

// ---------------------------------------------------------------------------
// Host array ownership

/// One owned reference of a host array, given back on destruction; passes to
/// the host only through release(), so early returns stay balanced.
class HostObj {
public:
    HostObj() noexcept = default;
    static HostObj steal(qvArray* owned) noexcept { return HostObj(owned); }
    static HostObj borrow(qvArray* borrowed) noexcept { return HostObj(qvShareArray(borrowed)); }
    HostObj(HostObj&& other) noexcept : array_(other.release()) {}
    HostObj& operator=(HostObj&& other) noexcept {
        HostObj(std::move(other)).swap(*this);
        return *this;
    }
    HostObj(const HostObj&) = delete;
    HostObj& operator=(const HostObj&) = delete;
    ~HostObj() { qvDestroyArray(array_); }

    qvArray* get() const noexcept { return array_; }
    qvArray* release() noexcept { return std::exchange(array_, nullptr); }
    void swap(HostObj& other) noexcept { std::swap(array_, other.array_); }

private:
    explicit HostObj(qvArray* owned) noexcept : array_(owned) {}
    qvArray* array_ = nullptr;
};

/// A borrowed host array (an input of a call): never given back here.
using HostRef = const qvArray*;

/// The host object in element 0 of an input array, or null when the array is
/// empty (the callers' rule: an empty object input is a null reference).
vplx::PLXInterfacePtr objectInput(HostRef input);

/// The same object, borrowed (no count taken): the input array holds it for
/// the whole call. For the lookups of a hot path, which keep nothing. (An
/// empty array has no element 0: the host answers null for it.)
inline vplx::PLXInterface* borrowedObjectInput(HostRef input) {
    return vplx::PLXInterface::fromObject(qvGetObjectElement(input, 0));
}

// ---------------------------------------------------------------------------
// From the host

namespace detail {
/// Handle lookup and registry step shared by every from-host conversion:
/// the registered object and deviant of the host object's handle under
/// className (null object for none). The name is taken interned: callers on
/// a hot path keep one (see hostName) instead of interning the text per call.
/// The interned name of the package root "Q7R.Object", under which every
/// host object of the package answers its handle; interned once.
inline const vplx::PLXNameID& rootClassName() {
    static const vplx::PLXNameID name("Q7R.Object");
    return name;
}
/// The other package root, "Q7R.ImmutableObject", interned once.
inline const vplx::PLXNameID& immutableRootClassName() {
    static const vplx::PLXNameID name("Q7R.ImmutableObject");
    return name;
}

inline bool isRootClassName(const vplx::PLXNameID& className) {
    return className == rootClassName() || className == immutableRootClassName();
}

/// The registry's object and deviant of a handle that `object` answered
/// under className.
inline std::pair<ReferenceCountingIntf*, Deviant> registeredHandle(const void* handle,
                                                                   const vplx::PLXNameID& className) {
    // A root answers for every host object of the package, services and
    // structured values too, whose handles are no registry records: those
    // are looked up. Any other name answers only the registry's own handles.
    if (isRootClassName(className)) return DeviantRegistry::getVariantInfo(handle);
    return DeviantRegistry::getBoundVariantInfo(handle);
}

inline std::pair<ReferenceCountingIntf*, Deviant> registeredObject(const vplx::PLXInterface& object,
                                                                   const vplx::PLXNameID& className) {
    return registeredHandle(object.getHandle(className), className);
}

/// Raises Msg::OtherClass: `object` stands for something that is no
/// `wanted` (a host object of another class, an iterator or a sequence over
/// other elements, an object of another metaclass). Never returns.
[[noreturn]] void raiseOtherClass(const vplx::PLXInterface& object, const char* wanted);
/// Whether a host object that answered no handle under the wanted class
/// name is of another class: it is still bound in the package (it answers
/// the package root). A deleted or unbound host object is not (it stands
/// for a null reference).
inline bool isOfOtherClass(const vplx::PLXInterface& object) {
    return object.getHandle(rootClassName()) != nullptr;
}
/// The refusal of an object input that answered no handle under the wanted
/// class name: raiseOtherClass when isOfOtherClass.
void refuseOtherClass(const vplx::PLXInterface& object, const char* wanted);

/// What the one checked conversion found for a host object.
enum class Lookup : unsigned char {
    Taken,      ///< the object (or a null one: a deleted or unbound host object)
    OtherClass  ///< a host object of another class: to be refused
};

/// The one checked conversion of every object input: the registry's object
/// of `object`'s handle under className, narrowed by tag to Interface, and
/// its deviant, into `out`. `changeableForm` (or null): the reference taken
/// is a read-only one, which the changeable host object of the same object
/// also gives (the mutable classes are no subclasses of the immutable ones,
/// so the lookup under the immutable name misses it): then the handle under
/// the changeable form of className is taken. Answers OtherClass (`out`
/// null) for a host object of another class, or, under a package root, one
/// whose object lacks Interface; see refuseOtherClass for what gives a null
/// object.
template <class Interface>
Lookup lookUpObject(const vplx::PLXInterface& object, const vplx::PLXNameID& className,
                    const vplx::PLXNameID* changeableForm, std::pair<Interface*, Deviant>& out) {
    out = {nullptr, Deviant()};
    const void* handle = object.getHandle(className);
    // Whether the lookup answers for every class (a package root): then the
    // narrowing is what tells the class.
    const bool anyClass = isRootClassName(className);
    std::pair<ReferenceCountingIntf*, Deviant> found{nullptr, Deviant()};
    if (handle != nullptr) {
        found = registeredHandle(handle, className);
    } else if (changeableForm != nullptr && (handle = object.getHandle(*changeableForm)) != nullptr) {
        found = registeredHandle(handle, *changeableForm);
    } else {
        return isOfOtherClass(object) ? Lookup::OtherClass : Lookup::Taken;
    }
    Interface* narrowed = interfaceCast<Interface>(found.first);
    // Under a root, a bound handle that the registry does not know is no
    // metamodel object's (the host unbinds every handle of an object before
    // the object retracts it): a service, a structured value, a meta-property
    // object. A host object of the wanted class itself that holds no such
    // object stands for a null reference.
    if (narrowed == nullptr && anyClass) return Lookup::OtherClass;
    out = {narrowed, found.second};
    return Lookup::Taken;
}

/// lookUpObject, a host object of another class refused with
/// Msg::OtherClass naming `wanted`.
template <class Interface>
std::pair<Interface*, Deviant> checkedObject(const vplx::PLXInterface& object, const vplx::PLXNameID& className,
                                             const vplx::PLXNameID* changeableForm, const char* wanted) {
    std::pair<Interface*, Deviant> found;
    if (lookUpObject(object, className, changeableForm, found) == Lookup::OtherClass) raiseOtherClass(object, wanted);
    return found;
}

/// Host class name of a metaclass reference type ("Q7R.Class",
/// "Q7R.ImmutableClass"); the text lives as long as the process.
const char* referenceHostName(MetaclassId metaclass, bool isMutable);

/// The changeable form of a read-only reference type's class (see
/// checkedObject), interned once per type; null for every other type.
template <class Ref>
const vplx::PLXNameID* changeableFormOf() {
    if constexpr (internal::IsRef<Ref>::value) {
        if constexpr (!Ref::kIsMutable) {
            static const vplx::PLXNameID name(referenceHostName(Ref::kMetaclass, true));
            return &name;
        }
    }
    return nullptr;
}
} // namespace detail

/// Assigns to `destination` the reference of type Ref bound to `object` under
/// `className`, by the one checked conversion. Assigning the pointer the
/// destination already holds copies only the deviant. A text converts to
/// its interned name on each call.
template <class Ref>
void referenceFromHost(Ref& destination, const vplx::PLXInterface& object, const vplx::PLXNameID& className) {
    auto found = detail::checkedObject<typename Ref::Interface>(object, className, detail::changeableFormOf<Ref>(),
                                                                className.c_str());
    Ref converted(found.first, found.second);
    destination = std::move(converted);
}

/// The same into a null `destination` without taking a reference: for an
/// input that the host's array holds for the whole call. The destination is
/// given up with forget().
template <class Ref>
void borrowReferenceFromHost(Ref& destination, const vplx::PLXInterface& object, const vplx::PLXNameID& className) {
    auto found = detail::checkedObject<typename Ref::Interface>(object, className, detail::changeableFormOf<Ref>(),
                                                                className.c_str());
    destination.borrow(found.first, found.second);
}

// Q7RBX_FROM_HOST(function, "host class name", reference type)
#define Q7RBX_FROM_HOST_CONVERSIONS(X)                                                         \
    X(objectFromHost, "Q7R.Object", Object)                                                    \
    X(immutableObjectFromHost, "Q7R.ImmutableObject", ImmutableObject)                         \
    X(modelFromHost, "Q7R.Model", Model)                                                       \
    X(immutableModelFromHost, "Q7R.ImmutableModel", ImmutableModel)                            \
    X(classObjectFromHost, "Q7R.ClassObject", ClassObject)                                     \
    X(immutableClassObjectFromHost, "Q7R.ImmutableClassObject", ImmutableClassObject)          \
    X(immutableClassFromHost, "Q7R.ImmutableClass", ImmutableClass)                            \
    X(immutablePropertyFromHost, "Q7R.ImmutableProperty", ImmutableProperty)                   \
    X(immutableNamedElementFromHost, "Q7R.ImmutableNamedElement", ImmutableNamedElement)       \
    X(immutableNamespaceFromHost, "Q7R.ImmutableNamespace", ImmutableNamespace)                \
    X(namespaceFromHost, "Q7R.Namespace", Namespace)                                           \
    X(valueSpecificationFromHost, "Q7R.ValueSpecification", ValueSpecification)                \
    X(packageableElementFromHost, "Q7R.PackageableElement", PackageableElement)                \
    X(stereotypeFromHost, "Q7R.Stereotype", Stereotype)                                        \
    X(immutableRedefinableElementFromHost, "Q7R.ImmutableRedefinableElement", ImmutableRedefinableElement)

#define Q7RBX_DECLARE_FROM_HOST(function, hostName, Ref) \
    void function(Ref& destination, const vplx::PLXInterface& object);
Q7RBX_FROM_HOST_CONVERSIONS(Q7RBX_DECLARE_FROM_HOST)
#undef Q7RBX_DECLARE_FROM_HOST

/// Refuses with "You cannot set a read-only property" when `object`'s handle
/// under className is a read-only view (an immutable host object, which the
/// root lookup "Q7R.Object" also answers); a host object without a handle
/// passes. Every path that changes the object it is given goes through here
/// first.
void refuseReadOnlyView(const vplx::PLXInterface& object, const vplx::PLXNameID& className);

/// Refuses with Msg::ReadOnlyView (naming the view's class and `wanted`)
/// when `object` is a read-only view: for an input that becomes a
/// changeable reference the call hands on (the argument of a mutable cast,
/// an element of a sequence of changeable elements, the value of a
/// reference set, the object of a getter whose result is changeable). A
/// read-only view never gives write access, also not through what it leads
/// to.
void refuseViewWhereChangeable(const vplx::PLXInterface& object, const char* wanted);

/// A counted iterator reference taken from a host array: the iterator
/// interface (one reference held, given back on destruction) and the deviant.
class HostIterator {
public:
    HostIterator() noexcept = default;
    HostIterator(Generic::IteratorIntf* adopted, Deviant deviant) noexcept : impl_(adopted), deviant_(deviant) {}
    HostIterator(HostIterator&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)), deviant_(other.deviant_) {}
    HostIterator& operator=(HostIterator&& other) noexcept {
        HostIterator(std::move(other)).swap(*this);
        return *this;
    }
    HostIterator(const HostIterator&) = delete;
    HostIterator& operator=(const HostIterator&) = delete;
    ~HostIterator() {
        if (impl_ != nullptr) impl_->decRef();
    }
    Generic::IteratorIntf* getImpl() const noexcept { return impl_; }
    Deviant getDeviant() const noexcept { return deviant_; }
    void swap(HostIterator& other) noexcept {
        std::swap(impl_, other.impl_);
        std::swap(deviant_, other.deviant_);
    }

private:
    Generic::IteratorIntf* impl_ = nullptr;
    Deviant deviant_;
};

namespace detail {
/// The class check of every iterator input: an iterator reads its elements
/// as the type its class names, so only a host object whose class `takes`
/// holds an iterator the caller may read (an iterator class over the same
/// elements). `iterator` is what the root lookup narrowed to an iterator,
/// `bound` whether the host object answered a handle there at all (a
/// deleted or unbound one gives a null iterator): anything else than an
/// iterator of a class `takes` accepts raises Msg::OtherClass naming
/// `wanted`.
template <class Takes>
void checkIteratorClass(const vplx::PLXInterface& object, bool bound, const Generic::IteratorIntf* iterator,
                        const Takes& takes, const char* wanted) {
    if (!bound) return;
    if (iterator == nullptr || !takes(object.getClassName())) raiseOtherClass(object, wanted);
}
} // namespace detail

/// The iterator bound to element 0 of `input`, looked up under "Q7R.Object"
/// whatever the iterator class, then checked: `takes`(host class name) says
/// which iterator classes the caller reads (see detail::checkIteratorClass).
/// An empty array or a deleted or unbound object gives a null iterator.
template <class Takes>
HostIterator iteratorFromHost(HostRef input, const Takes& takes, const char* wanted) {
    const vplx::PLXInterface* element = borrowedObjectInput(input);
    if (element == nullptr) return HostIterator();
    const void* handle = element->getHandle(detail::rootClassName());
    auto found = DeviantRegistry::getVariantInfo(handle);
    Generic::IteratorIntf* iterator = interfaceCast<Generic::IteratorIntf>(found.first);
    detail::checkIteratorClass(*element, handle != nullptr, iterator, takes, wanted);
    if (iterator != nullptr) iterator->incRef();
    return HostIterator(iterator, found.second);
}

// ---------------------------------------------------------------------------
// To the host

/// The one step behind every to-host conversion: narrows `object` to its
/// counted interface, gets the handle of (object, deviant, immutable),
/// announces it under className into `out` and takes one reference when the
/// binding is new. A null object is announced like any other.
void announceToHost(ReferenceCountingIntf* object, Deviant deviant, bool immutable, vplx::Slot& out,
                    const vplx::PLXNameID& className);
/// The same for an object known to be its own counted interface (a
/// metamodel object: its cast to the counted interface answers itself).
void announceCountedToHost(ReferenceCountingIntf* counted, Deviant deviant, bool immutable, vplx::Slot& out,
                           const vplx::PLXNameID& className);

namespace detail {
/// The announcement of a reference given up: `immutable` follows the
/// reference itself (for a sequence, the sequence, not its elements).
template <bool Immutable, class Ref>
void referenceToHost(Ref reference, vplx::Slot& out, const vplx::PLXNameID& className) {
    if constexpr (internal::IsRef<Ref>::value)
        announceCountedToHost(reference.getImpl(), reference.getDeviant(), Immutable, out, className);
    else
        announceToHost(reference.getImpl(), reference.getDeviant(), Immutable, out, className);
}
/// The interned host class name of an object's dynamic class (of
/// staticClass for null), in its mutable or immutable form, from a table by
/// metaclass id built once; value objects by their flag.
const vplx::PLXNameID& dynamicHostName(const internal::ObjectBase* object, MetaclassId staticClass,
                                       bool immutable);

/// The announcement of an object of reference type Ref (null too) under
/// its dynamic class name, taking no count of the caller's: whoever gave
/// `object` keeps it until this returns.
template <bool Immutable, class Ref>
void objectToHostByDynamicName(typename Ref::Interface* object, Deviant deviant, vplx::Slot& out) {
    const vplx::PLXNameID& name = dynamicHostName(object, Ref::kMetaclass, !Ref::kIsMutable);
    announceCountedToHost(object, deviant, Immutable, out, name);
}

/// The same under the reference's own dynamic class name (the form follows
/// the reference type, as getFullyQualifiedVplxTypeName does).
template <bool Immutable, class Ref>
void referenceToHostByDynamicName(Ref reference, vplx::Slot& out) {
    if constexpr (internal::IsRef<Ref>::value) {
        objectToHostByDynamicName<Immutable, Ref>(reference.getImpl(), reference.getDeviant(), out);
    } else {
        const std::string name = reference.getFullyQualifiedVplxTypeName();
        referenceToHost<Immutable>(std::move(reference), out, vplx::PLXNameID(name));
    }
}
} // namespace detail

/// A mutable object reference (Object, ClassObject, Class, ...), given up.
template <class Ref>
void objectToHost(Ref reference, vplx::Slot& out, const vplx::PLXNameID& className) {
    detail::referenceToHost<false>(std::move(reference), out, className);
}
/// An immutable object reference, given up.
template <class Ref>
void immutableObjectToHost(Ref reference, vplx::Slot& out, const vplx::PLXNameID& className) {
    detail::referenceToHost<true>(std::move(reference), out, className);
}
/// A Sequence<T>, given up (the flag follows the sequence, not its elements).
template <class Seq>
void sequenceToHost(Seq sequence, vplx::Slot& out, const vplx::PLXNameID& className) {
    detail::referenceToHost<false>(std::move(sequence), out, className);
}
/// An ImmutableSequence<T>, given up.
template <class Seq>
void immutableSequenceToHost(Seq sequence, vplx::Slot& out, const vplx::PLXNameID& className) {
    detail::referenceToHost<true>(std::move(sequence), out, className);
}

/// Announces a mutable object reference under its own dynamic class name.
template <class Ref>
void objectToHostByDynamicName(Ref reference, vplx::Slot& out) {
    detail::referenceToHostByDynamicName<false>(std::move(reference), out);
}
/// The same for an immutable reference.
template <class Ref>
void immutableObjectToHostByDynamicName(Ref reference, vplx::Slot& out) {
    detail::referenceToHostByDynamicName<true>(std::move(reference), out);
}

/// The output rule of every invoker: after storing a result, an output count
/// of 0 becomes 1; any other value stays.
inline void markResult(std::uint32_t* outputCount) noexcept {
    if (*outputCount == 0) *outputCount = 1;
}

// ---------------------------------------------------------------------------
// The shared "cast" and "getMetaType" rows (generic methods, see invoke.h)

using CastTarget = Object (*)(Object);
using ImmutableCastTarget = ImmutableObject (*)(Object);
using MetaTypeTarget = ImmutableType (ImmutableObject::*)() const;

/// Adds "cast" of a mutable metaclass class: output "Q7R.Object", input
/// "Q7R.Object", no object input; attributes get the static flag unless they
/// hold 4096.
void addCastMethod(vplx::PLXClass* cls, const char* methodName, CastTarget target,
                   vplx::factory::MethodAttributes attributes);
/// Adds "cast" of an immutable metaclass class: output "Q7R.ImmutableObject".
void addImmutableCastMethod(vplx::PLXClass* cls, const char* methodName, ImmutableCastTarget target,
                            vplx::factory::MethodAttributes attributes);

/// The same two under the names the metaclass bindings use for them.
inline void addCastFromObject(vplx::PLXClass* cls, const char* methodName, CastTarget target,
                              vplx::factory::MethodAttributes attributes) {
    addCastMethod(cls, methodName, target, attributes);
}
inline void addCastFromObjectToImmutable(vplx::PLXClass* cls, const char* methodName, ImmutableCastTarget target,
                                         vplx::factory::MethodAttributes attributes) {
    addImmutableCastMethod(cls, methodName, target, attributes);
}

/// Adds "getMetaType" (instance method, object declared "Q7R.ImmutableObject",
/// output "Q7R.ImmutableType" by dynamic name) bound to
/// ImmutableObject::getMetaType through the generic invoker.
void addGetMetaTypeMethod(vplx::PLXClass* cls, vplx::factory::MethodAttributes attributes);

} // namespace bx
} // namespace Q7R
