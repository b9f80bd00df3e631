// metaclasses/object_to_packagemerge/bindings.h - the bindings of Object,
// Operation, OpaqueExpression, PackageImport and PackageMerge on the
// metaclass frame: each is its registration table (initializeImmutable /
// initializeMutable, rows in registration order) and its class-info names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

#define Q7RBX_BINDING(X, HasMetaPropertyClass)                                   \
    struct X##Binding {                                                          \
        static constexpr MetaclassId kId = MetaclassId::X;                       \
        static constexpr bool kHasMetaPropertyClass = HasMetaPropertyClass;      \
        using Immutable = Q7R::Immutable##X;                                     \
        using Mutable = Q7R::X;                                                  \
        static void initializeImmutable(frame::Rows<Immutable>& rows);           \
        static void initializeMutable(frame::Rows<Mutable>& rows);               \
    };                                                                           \
    using Immutable##X##Wrapper = frame::ObjectClassInfo<X##Binding, false>;     \
    using X##Wrapper = frame::ObjectClassInfo<X##Binding, true>;                 \
    /** Called once by the package initialisation; nothing for null. */         \
    void create##X##ClassInfos(vplx::PLXPackage* package);

Q7RBX_BINDING(Object, false)
Q7RBX_BINDING(Operation, true)
Q7RBX_BINDING(OpaqueExpression, true)
Q7RBX_BINDING(PackageImport, true)
Q7RBX_BINDING(PackageMerge, true)
#undef Q7RBX_BINDING

using OperationMetaPropertyWrapper = frame::MetaPropertyClassInfo<OperationBinding>;
using OpaqueExpressionMetaPropertyWrapper = frame::MetaPropertyClassInfo<OpaqueExpressionBinding>;
using PackageImportMetaPropertyWrapper = frame::MetaPropertyClassInfo<PackageImportBinding>;
using PackageMergeMetaPropertyWrapper = frame::MetaPropertyClassInfo<PackageMergeBinding>;

/// The package registration rows of these bindings define
/// create<X>ClassInfos under the row names (register<X>Classes).
#define Q7RBX_DEFINE_REGISTRATION(X)                                              \
    void create##X##ClassInfos(vplx::PLXPackage* package) { frame::createClassInfos<X##Binding>(package); } \
    void register##X##Classes(vplx::PLXPackage* package) { create##X##ClassInfos(package); }

} // namespace Q7R::bx
