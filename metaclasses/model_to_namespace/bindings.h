// metaclasses/model_to_namespace/bindings.h - the bindings of Model,
// MultiplicityElement, NamedElement and Namespace on the metaclass frame:
// each is its registration table (initializeImmutable / initializeMutable,
// rows in registration order) and its class-info names; and the result
// checks of the sequence queries.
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

/// A binding whose two classes share one table, `addRows(rows)` (a template
/// over the side in the binding's file): both initializers and the
/// registration row.
#define Q7RBX_MODEL_GROUP_ONE_TABLE(X)                                                                      \
    void X##Binding::initializeImmutable(frame::Rows<X##Binding::Immutable>& rows) { addRows(rows); }      \
    void X##Binding::initializeMutable(frame::Rows<X##Binding::Mutable>& rows) { addRows(rows); }          \
    Q7RBX_MODEL_GROUP_REGISTRATION(X)

/// An argument-name text that only the mutable class's signatures carry
/// (the immutable class registers these methods with the empty text).
template <class Self>
constexpr const char* mutableNames(const char* names) {
    return Self::kIsMutable ? names : "";
}

namespace results {

// The checks of the queries whose result is a sequence the host must never
// see as a null reference. A binding writes such a query as a captureless
// lambda over these two (bound with Rows::selfFunction):
//   +[](Self self) { return results::nonNull(results::object(self).allNamespaces()); }

/// The object of a query: a null object raises the null-reference message,
/// as every member call of the frame does.
template <class Ref>
const Ref& object(const Ref& reference) {
    if (reference.getImpl() == nullptr) raise(Msg::NullRef);
    return reference;
}

/// A query's result sequence: a null sequence raises the null-reference
/// message instead of reaching the host as an unusable sequence object.
template <class Sequence>
Sequence nonNull(Sequence result) {
    if (result.getImpl() == nullptr) raise(Msg::NullRef);
    return result;
}

} // namespace results
} // namespace Q7R::bx
