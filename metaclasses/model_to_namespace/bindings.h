// metaclasses/model_to_namespace/bindings.h - the bindings of Model,
// MultiplicityElement, NamedElement and Namespace on the metaclass frame:
// each is its registration table (initializeImmutable / initializeMutable,
// rows in registration order) and its class-info names; and the one result
// check these tables add to the frame's rows.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

#include <q7rbx/messages.h>

namespace Q7R::bx {

#define Q7RBX_MODEL_GROUP_BINDING(X)                                             \
    struct X##Binding {                                                          \
        static constexpr MetaclassId kId = MetaclassId::X;                       \
        static constexpr bool kHasMetaPropertyClass = true;                      \
        using Immutable = Q7R::Immutable##X;                                     \
        using Mutable = Q7R::X;                                                  \
        static void initializeImmutable(frame::Rows<Immutable>& rows);           \
        static void initializeMutable(frame::Rows<Mutable>& rows);               \
    };                                                                           \
    using Immutable##X##Wrapper = frame::ObjectClassInfo<X##Binding, false>;     \
    using X##Wrapper = frame::ObjectClassInfo<X##Binding, true>;                 \
    using X##MetaPropertyWrapper = frame::MetaPropertyClassInfo<X##Binding>;     \
    /** Called once by the package initialisation; nothing for null. */         \
    void create##X##ClassInfos(vplx::PLXPackage* package);

Q7RBX_MODEL_GROUP_BINDING(Model)
Q7RBX_MODEL_GROUP_BINDING(MultiplicityElement)
Q7RBX_MODEL_GROUP_BINDING(NamedElement)
Q7RBX_MODEL_GROUP_BINDING(Namespace)
#undef Q7RBX_MODEL_GROUP_BINDING

/// The package registration row of a binding (register<X>Classes) runs
/// create<X>ClassInfos.
#define Q7RBX_MODEL_GROUP_REGISTRATION(X)                                                                      \
    void create##X##ClassInfos(vplx::PLXPackage* package) { frame::createClassInfos<X##Binding>(package); } \
    void register##X##Classes(vplx::PLXPackage* package) { create##X##ClassInfos(package); }

namespace results {

/// The body of a method whose result is a sequence the host must never see
/// as a null reference: the member runs on the object (a null object raises
/// the null-reference message, as every member call does), and a null
/// result sequence raises the same message instead of reaching the host as
/// an unusable sequence object. Bound with Rows::selfFunction.
template <auto Member>
struct NonNullSequence;
template <class R, class C, class... A, R (C::*Member)(A...) const>
struct NonNullSequence<Member> {
    template <class Self>
    static R body(Self self, A... args) {
        if (self.getImpl() == nullptr) raise(Msg::NullRef);
        R result = (self.*Member)(args...);
        if (result.getImpl() == nullptr) raise(Msg::NullRef);
        return result;
    }
};

} // namespace results
} // namespace Q7R::bx
