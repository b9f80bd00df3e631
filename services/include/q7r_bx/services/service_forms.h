// services/include/q7r_bx/services/service_forms.h - what every service class
// shares: its class info over the object it binds, the one creator, and the
// registration forms of its members (constructor, member, function,
// property). Methods run through the core's generic invoker; the forms only
// say how the bound object is found.
//
// A bound type joins by naming its host class:
//   template <> struct ServiceTraits<Serializer::XmiReader> {
//       static constexpr const char* kHostName = "Q7R.XmiReader";
//   };
// then Bound<Serializer::XmiReader> is an input that stands for the object a
// host object of "Q7R.XmiReader" holds.
#pragma once

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/invoke.h>
#include <q7r_bx/services/service_class.h>

#include <memory>
#include <utility>

namespace Q7R {
namespace bx {

template <class T>
struct ServiceTraits;

/// The interned host class name of a bound type.
template <class T>
const vplx::PLXNameID& serviceClassId() {
    static const vplx::PLXNameID id(ServiceTraits<T>::kHostName);
    return id;
}

/// The object bound to a host object of T's class. A host object that holds
/// none (an empty array, a deleted object, an object of another class) is
/// refused with the null-reference message before any body runs.
template <class T>
struct Bound {
    T* object = nullptr;
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
};

namespace detail {
/// The handle a host object holds under className, or null.
void* serviceHandle(const vplx::Slot& in, const vplx::PLXNameID& className, bool& isObject);
} // namespace detail

template <class T>
struct ArgTraits<Bound<T>> {
    static const char* typeName() { return ServiceTraits<T>::kHostName; }
    static bool fromHost(const vplx::Slot& in, Bound<T>& out) {
        bool isObject = true;
        out.object = static_cast<T*>(detail::serviceHandle(in, serviceClassId<T>(), isObject));
        if (!isObject) return false;
        if (out.object == nullptr) raise(Msg::NullRef);
        return true;
    }
};

/// Class info of a service class that binds one T per host object: the
/// instance release unbinds the handle, then destroys and frees the object.
template <class T>
class ServiceClassInfo : public ClassMetaData {
public:
    using ClassMetaData::ClassMetaData;
    void releaseInstance(void* /*unused*/, void* handle) override {
        vplx::factory::basic::BindingRegistry::remove(handle);
        delete static_cast<T*>(handle);
    }
};

/// The one creator: a new class info of type Info, handed to the package,
/// or registered as a global class without one.
template <class Info>
void createServiceClassInfo(vplx::PLXPackage* package) {
    handOverServiceClass(package, new Info());
}

namespace detail {

/// Invoker of the constructor form: makes the bound object from the inputs
/// and binds it to the host object under construction (output 0).
template <class Body>
void serviceConstructorInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                               std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                               vplx::Slot* inputs) {
    using Shape = CallShape<Body>;
    using T = std::remove_pointer_t<typename Shape::Result>;
    hostCall(method.getName(), Shape::kArity, inputCount, [&] {
        typename Shape::Args args{};
        takeArguments(method, args, inputs, std::make_index_sequence<Shape::kArity>());
        std::unique_ptr<T> made(Shape::call(method.body<Body>(), args, std::make_index_sequence<Shape::kArity>()));
        vplx::factory::basic::BindingRegistry::announceForConstructor(made.get(), serviceClassId<T>(),
                                                                      outputs[0].array(), true);
        made.release();  // the host object holds it now
        markResult(outputCount);
    });
}

vplx::factory::impl::MethodImpl* makeServiceConstructor(const char* hostName, const char* const* inputTypes,
                                                        std::size_t inputCount,
                                                        vplx::factory::impl::MethodImpl::InvokerFunction invoker);

} // namespace detail

/// Constructor form: a record named after the class, word 0, no argument
/// names; `make` builds the bound object from the inputs (its result type
/// names the class).
template <class T, class... A>
void addServiceConstructor(vplx::PLXClass* cls, T* (*make)(A...)) {
    using Body = T* (*)(A...);
    const char* types[sizeof...(A) + 1] = {nullptr, ArgTraits<std::decay_t<A>>::typeName()...};
    vplx::factory::impl::MethodImpl* record = detail::makeServiceConstructor(
        ServiceTraits<T>::kHostName, types, sizeof...(A) + 1, &detail::serviceConstructorInvoker<Body>);
    record->setBody(static_cast<Body>(make));
    cls->addMethod(record);
}

/// Member form: input 0 is the host object (its class the object type of
/// the signature), the body a function of the bound object and the further
/// inputs.
template <class R, class Self, class... A>
void addServiceMethod(vplx::PLXClass* cls, const char* name, R (*body)(Self, A...),
                      vplx::factory::MethodAttributes attributes = {}, const char* argumentNames = "") {
    cls->addMethod(detail::makeGenericMethod(name, attributes, false, argumentNames, body,
                                             std::make_index_sequence<sizeof...(A) + 1>()));
}

} // namespace bx
} // namespace Q7R

namespace Q7R {
namespace bx {

/// The receiver of the property form's getter and setter: forwards to the
/// bound object's own accessors (one instance per accessor).
template <class T>
struct BoundReceiver : Bound<T> {
    template <class G, G (T::*Get)() const>
    G get() const {
        return (this->object->*Get)();
    }
    template <class S, void (T::*Set)(S)>
    void set(S value) const {
        (this->object->*Set)(value);
    }
};

namespace detail {
template <class M>
struct GetterOf;
template <class T, class G>
struct GetterOf<G (T::*)() const> {
    using Object = T;
    using Value = G;
};
template <class T, class G>
struct GetterOf<G (T::*)() const noexcept> : GetterOf<G (T::*)() const> {};
template <class M>
struct SetterOf;
template <class T, class S>
struct SetterOf<void (T::*)(S)> {
    using Object = T;
    using Value = S;
};
template <class T, class S>
struct SetterOf<void (T::*)(S) noexcept> : SetterOf<void (T::*)(S)> {};
} // namespace detail

} // namespace bx
} // namespace Q7R

namespace vplx {
namespace factory {

template <class T>
struct HostObjectTraits<Q7R::bx::BoundReceiver<T>> {
    static void fromHost(Q7R::bx::BoundReceiver<T>& reference, PLXInterface& object) {
        reference.object = static_cast<T*>(object.getHandle(Q7R::bx::serviceClassId<T>()));
        if (reference.object == nullptr) {
            Q7R::bx::detail::refuseOtherClass(object, Q7R::bx::serviceClassId<T>().c_str());
            Q7R::bx::raise(Q7R::bx::Msg::NullRef);
        }
    }
};

} // namespace factory
} // namespace vplx

namespace Q7R {
namespace bx {

/// Property form: a record with the name, the description and the word,
/// a ClassGetter over the bound object's Get and a ClassSetter over its Set;
/// the host type is Get's value type.
template <auto Get, auto Set>
void addServiceProperty(vplx::PLXClass* cls, const char* name, const char* description,
                        vplx::factory::PropertyAttributes attributes = 0) {
    using T = typename detail::GetterOf<decltype(Get)>::Object;
    using G = typename detail::GetterOf<decltype(Get)>::Value;
    using S = typename detail::SetterOf<decltype(Set)>::Value;
    static_assert(std::is_same<T, typename detail::SetterOf<decltype(Set)>::Object>::value, "one bound type");
    using R = BoundReceiver<T>;
    using Getter = vplx::factory::impl::ClassGetter<std::decay_t<G>, R, G (R::*)() const, G>;
    using Setter = vplx::factory::impl::ClassSetter<S, R, void (R::*)(S) const>;
    cls->addProperty(new vplx::factory::impl::PropertyImpl(name, description, attributes,
                                                           new Getter(&R::template get<G, Get>),
                                                           new Setter(&R::template set<S, Set>)));
}

} // namespace bx
} // namespace Q7R
