// sequences/src/ref_elements.cpp - the element checks and live counters of
// the reference sequences, the one-proxy-per-implementation rule of
// makeSequenceProxy, and the instances of the reference implementations.
#include <q7r_bx/sequences/ref_elements.h>

#include <q7r_bx/core/messages.h>

#include <functional>
#include <typeinfo>
#include <unordered_map>

namespace Q7R {

// Lets sequences of counted references run on the shared value-sequence machinery. Each element
// family gets one table of callbacks that holds an element as a counted ReferenceCountingIntf
// pointer, and the family's check runs before a count is taken. proxyFor finds or makes the owner
// of a bare implementation through a map that the proxies themselves fill and clear.
// ownRefSequenceOf goes the other way, looking through a proxy to the multi-index implementation
// behind it.
template class ListQImpl<Object>;
template class ListQImpl<ImmutableObject>;
template class ListQImpl<ClassObject>;
template class MultiIndexImpl<Object, 0>;
template class MultiIndexImpl<Object, 1>;
template class MultiIndexImpl<ImmutableObject, 0>;
template class MultiIndexImpl<ImmutableObject, 1>;
template class ListQImpl<ValueObject>;
template class ListQImpl<ImmutableValueObject>;
template class MultiIndexImpl<ValueObject, 0>;
template class MultiIndexImpl<ValueObject, 1>;
template class MultiIndexImpl<ImmutableValueObject, 0>;
template class MultiIndexImpl<ImmutableValueObject, 1>;

namespace bx {
namespace RefSequences {

// Constructed on first call, so it can be used while other files' statics are still being
// initialized.
zr::LiveCounter& liveRefSequences() noexcept {
    static zr::LiveCounter counter("q7r_bx.refSequences");
    return counter;
}

zr::LiveCounter& liveRefIterators() noexcept {
    static zr::LiveCounter counter("q7r_bx.refIterators");
    return counter;
}

[[gnu::noinline, gnu::cold]] void raiseNullElement(const char* sequenceName) {
    raise(Msg::NullElement, {sequenceName});
}

// The pointer passed in is returned, not the result of the cast, because handles must keep the
// ReferenceCountingIntf address. Element and Name go unused, but the family list supplies four
// arguments.
#define Q7RBX_REF_FAMILY_CHECK(Family, Element, Intf, Name)                          \
    ReferenceCountingIntf* Family::check(ReferenceCountingIntf* element) {            \
        if (interfaceCast<Intf>(element) == nullptr) raiseNullElement(sequenceName);  \
        return element;                                                               \
    }
Q7RBX_REF_FAMILIES(Q7RBX_REF_FAMILY_CHECK)
#undef Q7RBX_REF_FAMILY_CHECK

namespace {
// A cast from void* adjusts nothing, so a handle must have been stored from exactly a
// ReferenceCountingIntf pointer.
ReferenceCountingIntf* counted(const void* handle) noexcept {
    return static_cast<ReferenceCountingIntf*>(const_cast<void*>(handle));
}
} // namespace

template <class Family>
const bx::ValueSequenceInternal::ElementRow& refElementRow() {
    // Entries are positional and must follow the field order of ElementRow. Equality and order go
    // by address; std::less orders even unrelated pointers, which a plain < does not guarantee.
    static const bx::ValueSequenceInternal::ElementRow row = {
        [](const Generic::Ref& element) -> void* {
            // Checked before counting, so a refused element leaves no count behind.
            ReferenceCountingIntf* held = Family::check(static_cast<ReferenceCountingIntf*>(element.value()));
            held->incRef();
            return held;
        },
        [](const void* handle) -> void* {
            // A copy is the same address with one more count: an object at count 1 stored in two
            // handles stands at 3, and is back at 1 once both are released.
            counted(handle)->incRef();
            return counted(handle);
        },
        [](void* handle) { counted(handle)->decRef(); },
        [](const void* handle) { return Generic::Ref(counted(handle), Deviant(), nullptr); },
        [](const void* a, const void* b) { return a == b; },
        [](const void* a, const void* b) { return std::less<const void*>()(a, b); },
        bx::ValueSequenceInternal::HandleOrder::Identity,
        nullptr,
        nullptr,
        &liveRefSequences,
        &liveRefIterators,
    };
    return row;
}

// The template body is visible only in this source file, so callers elsewhere link against these
// instantiations.
#define Q7RBX_REF_FAMILY_ROW(Family, Element, Intf, Name) \
    template const bx::ValueSequenceInternal::ElementRow& refElementRow<Family>();
Q7RBX_REF_FAMILIES(Q7RBX_REF_FAMILY_ROW)
#undef Q7RBX_REF_FAMILY_ROW

} // namespace RefSequences

namespace {

/// The live proxies made here, by the implementation each owns. Host thread
/// only; an entry lives exactly as long as its proxy.
std::unordered_map<const Generic::SequenceIntf*, Generic::SequenceIntf*>& proxies() {
    // Never deleted, so a proxy that dies during static destruction can still erase its entry.
    static auto* map = new std::unordered_map<const Generic::SequenceIntf*, Generic::SequenceIntf*>();
    return *map;
}

/// The library's forwarding proxy, which forgets its entry when it dies.
class OwningProxy final : public GenericReferenceCountingSequenceProxy {
public:
    explicit OwningProxy(Generic::SequenceIntf* wrapped) : GenericReferenceCountingSequenceProxy(wrapped) {
        proxies().emplace(wrapped, this);
    }
    // Runs before the base destructor, while getWrapped still yields the key. A stale entry would
    // make proxyFor return a dead proxy if a new implementation reused the address.
    ~OwningProxy() override { proxies().erase(getWrapped()); }
};

} // namespace

namespace RefSequences {

template <class T>
const bx::ValueSequenceInternal::ErasedSequence* ownRefSequenceOf(const Generic::SequenceIntf& impl) noexcept {
    const Generic::SequenceIntf* s = &impl;
    const std::type_info& outer = typeid(*s);
    // Compares exact types and unwraps one layer only.
    if (outer == typeid(OwningProxy) || outer == typeid(GenericReferenceCountingSequenceProxy)) {
        s = static_cast<const GenericReferenceCountingSequenceProxy*>(s)->getWrapped();
        if (s == nullptr) return nullptr;
    }
    const std::type_info& type = typeid(*s);
    // The exact match makes the static_cast valid. A class derived from MultiIndexImpl yields
    // null, and atInvoker then reads it through generic_at.
    if (type == typeid(MultiIndexImpl<T, 0>)) return static_cast<const MultiIndexImpl<T, 0>*>(s);
    if (type == typeid(MultiIndexImpl<T, 1>)) return static_cast<const MultiIndexImpl<T, 1>*>(s);
    return nullptr;
}
template const bx::ValueSequenceInternal::ErasedSequence* ownRefSequenceOf<Object>(const Generic::SequenceIntf&) noexcept;
template const bx::ValueSequenceInternal::ErasedSequence* ownRefSequenceOf<ImmutableObject>(
    const Generic::SequenceIntf&) noexcept;

} // namespace RefSequences

Generic::SequenceIntf* proxyFor(Generic::SequenceIntf* implementation) {
    if (implementation == nullptr) raise(Msg::NullRef);
    // A counted sequence already stands for itself: a second owner would
    // delete it while its holders still use it.
    if (dynamic_cast<SequenceProxy*>(implementation) != nullptr || implementation->numRef() > 0)
        return implementation;
    auto found = proxies().find(implementation);
    if (found != proxies().end()) return found->second;
    // The constructor enters the proxy in the map, so nothing is stored here.
    return new OwningProxy(implementation);
}

} // namespace bx
} // namespace Q7R
