// services/include/q7r_bx/services/handle_forms.h - the registration forms of
// the service classes whose host objects are bound to a handle of the
// module's own (a transaction, a visitor table, a report of changes), on top
// of the generic invoker:
//   - a bound handle as the object input of a member form: input 0's host
//     object asked for its handle under the class name;
//   - the constructor form: the host object under construction (output 0)
//     bound to a handle the body makes.
#pragma once

#include <q7r_bx/core/invoke.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Q7R {
namespace bx {

/// The object of a member body over a bound handle. A class derives from it,
/// adds its members (const member functions) and names its host class:
///   static const char* typeName();        e.g. "Q7R.Transaction"
/// and may add
///   static void onUnbound();              raised for a host object of the
///                                         class that holds no handle (else
///                                         the member refuses the null handle
///                                         with the null-reference message)
template <class Handle>
struct BoundHandle {
    using HandleType = Handle;
    Handle* handle = nullptr;
    Handle* getImpl() const noexcept { return handle; }
};

namespace detail {
template <class S, class = void>
struct IsBoundHandle : std::false_type {};
template <class S>
struct IsBoundHandle<S, std::enable_if_t<std::is_base_of<BoundHandle<typename S::HandleType>, S>::value>>
    : std::true_type {};

template <class S, class = void>
struct HasOnUnbound : std::false_type {};
template <class S>
struct HasOnUnbound<S, std::void_t<decltype(S::onUnbound())>> : std::true_type {};

/// The handle bound to element 0 of `input` under className: null for an
/// empty array; `unbound` set when the host object holds none.
void* boundHandle(const vplx::Slot& input, const vplx::PLXNameID& className, bool& unbound);
} // namespace detail

template <class S>
struct ArgTraits<S, std::enable_if_t<detail::IsBoundHandle<S>::value>> {
    static const char* typeName() { return S::typeName(); }
    static const vplx::PLXNameID& hostName() {
        static const vplx::PLXNameID name(S::typeName());
        return name;
    }
    static bool fromHost(const vplx::Slot& in, S& out) {
        if (qvGetNumberOfElements(in.array()) != 0 && qvGetKind(in.array()) != qvKindObject) return false;
        bool unbound = false;
        out.handle = static_cast<typename S::HandleType*>(detail::boundHandle(in, hostName(), unbound));
        if constexpr (detail::HasOnUnbound<S>::value)
            if (unbound) S::onUnbound();
        return true;
    }
};

namespace detail {

/// The body of a constructor: given the handle the host object under
/// construction holds already (or null), the handle to bind: that same one
/// reset in place, or a new one, the body having let the old one go first
/// (letGoOfHandle).
template <class Handle, class... A>
using ConstructorBody = Handle* (*)(Handle* existing, A... args);

/// The constructor's name is its class's full name: the handle is looked up
/// and bound under it.
template <class Handle, class... A>
void handleConstructorInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                              std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                              vplx::Slot* inputs) {
    using Body = ConstructorBody<Handle, A...>;
    using Args = std::tuple<std::decay_t<A>...>;
    hostCall(method.getName(), sizeof...(A), inputCount, [&] {
        Args args{};
        takeArguments(method, args, inputs, std::index_sequence_for<A...>());
        const vplx::PLXNameID className(method.getName());
        vplx::PLXInterfacePtr object = plxiGetArrayElement(outputs[0].array(), 0);
        Handle* existing = object ? static_cast<Handle*>(object->getHandle(className)) : nullptr;
        const Body body = method.body<Body>();
        Handle* made = std::apply([&](auto&... a) { return body(existing, a...); }, args);
        std::unique_ptr<Handle> fresh(made != existing ? made : nullptr);
        vplx::factory::basic::BindingRegistry::announceForConstructor(made, className, outputs[0].array(), true);
        fresh.release();
        markResult(outputCount);
    });
}

} // namespace detail

/// What a constructor body does with a handle it replaces: the binding goes
/// first (so a body that then fails leaves the host object bound to
/// nothing), then the handle.
template <class Handle>
void letGoOfHandle(Handle* existing) {
    if (existing == nullptr) return;
    vplx::factory::basic::BindingRegistry::remove(existing);
    delete existing;
}

/// Adds the constructor of the host class `className` ("Q7R.Transaction"):
/// a constructor record named by the class, attribute word 0, empty
/// description, no argument names, result type className, the body's
/// arguments (after `existing`) as its inputs.
template <class Handle, class... A>
void addHandleConstructor(vplx::PLXClass* cls, const char* className, detail::ConstructorBody<Handle, A...> body) {
    auto record = std::make_unique<vplx::factory::impl::VplxConstructor>(className, vplx::factory::MethodAttributes(), "");
    record->setInvoker(&detail::handleConstructorInvoker<Handle, A...>);
    record->setBody(body);
    const char* types[sizeof...(A) + 1] = {nullptr, detail::argTypeName<std::decay_t<A>>()...};
    vplx::factory::impl::Invoker::createSignatureFromList("", className, types, sizeof...(A) + 1,
                                                          record->signature());
    cls->addMethod(record.release());
}

} // namespace bx
} // namespace Q7R
