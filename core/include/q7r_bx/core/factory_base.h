// core/include/q7r_bx/core/factory_base.h - the factory base with which a class
// info's initializeClass adds a constructor, reference-property accessors,
// static meta-property accessors and host properties, and the adapters those
// members run.
//
// Each add operation makes one adapter, gives it its host signature and hands
// it to the host class (which owns it). Texts given to an add operation are
// stored, not copied, where the adapter keeps them: pass literals or texts
// that outlive the class.
#pragma once

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/messages.h>

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <cstdint>

namespace Q7R {
namespace bx {

using IntrospectiveMethods = ::Q7R::IntrospectiveMethods;
/// The lookup of a metaclass's meta-property by 1-based index
/// (ImmutableX::MetaProperty::internalGetMetaProperty).
using MetaPropertyFunction = ImmutableProperty (*)(unsigned index);

/// True when the name, or any part of it that follows a ".", begins with
/// "Immutable" ("Q7R.ImmutableProperty": true; "Q7R.Property",
/// "Q7R.SequenceOfImmutableProperty" and a name ending in ".": false).
bool isImmutableClassName(const char* name) noexcept;

// ---------------------------------------------------------------------------
// Adapters (the host calls invoke; only the destructor and invoke are theirs).
// Each invoke runs inside the call boundary (hostCall), which checks the
// input count and translates what the library or a dependency throws.

/// Common frame of the property-accessor adapters: the table and the index.
class Q7rbxAccessor : public vplx::factory::VplxMethod {
public:
    Q7rbxAccessor(const char* name, vplx::factory::MethodAttributes attributes,
                  const IntrospectiveMethods* methods, std::uint32_t propertyIndex);
    ~Q7rbxAccessor() override;

protected:
    /// Input 0 as a class object (the call boundary has checked the count);
    /// refuses an empty or unbound object before the table is called.
    ClassObject takeObject(const vplx::Slot* inputs) const;
    /// takeObject for the accessors that change the object: an immutable
    /// host object is refused with the read-only message.
    ClassObject takeChangeableObject(const vplx::Slot* inputs) const;

    const IntrospectiveMethods* methods_;
    std::uint32_t propertyIndex_;

private:
    /// Refuses a host object of another class than the declared object
    /// type (or, for a read-only type, its changeable form): the root lookup
    /// of takeObject answers every host object of the package.
    void refuseOtherClassOf(const vplx::PLXInterface& object, const char* declared) const;
    /// The declared type and its changeable form, interned on first use.
    mutable vplx::PLXNameID declaredNames_[2];
};

class Q7rbxGetter : public Q7rbxAccessor {
public:
    Q7rbxGetter(const char* name, vplx::factory::MethodAttributes attributes, const IntrospectiveMethods* methods,
                std::uint32_t propertyIndex, const char* valueTypeName, bool isImmutable, bool isMultiValued);
    ~Q7rbxGetter() override;
    void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs,
                std::uint32_t inputCount, vplx::Slot* inputs) override;

private:
    const char* valueTypeName_;
    bool isImmutable_;
    bool isMultiValued_;
};

/// The accessors that need nothing beyond the table and the index: set
/// (inputs self and value), has (self; a logical result) and remove (self).
#define Q7RBX_TABLE_ACCESSORS(X) X(Q7rbxSetter) X(Q7rbxHas) X(Q7rbxRemove)

#define Q7RBX_DECLARE_TABLE_ACCESSOR(Name)                                                    \
    class Name : public Q7rbxAccessor {                                                       \
    public:                                                                                   \
        using Q7rbxAccessor::Q7rbxAccessor;                                                   \
        ~Name() override;                                                                     \
        void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs, \
                    std::uint32_t inputCount, vplx::Slot* inputs) override;                   \
    };
Q7RBX_TABLE_ACCESSORS(Q7RBX_DECLARE_TABLE_ACCESSOR)
#undef Q7RBX_DECLARE_TABLE_ACCESSOR

class Q7rbxMetaProperty : public vplx::factory::VplxMethod {
public:
    Q7rbxMetaProperty(const char* name, MetaPropertyFunction function, std::uint32_t propertyIndex);
    ~Q7rbxMetaProperty() override;
    void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs,
                std::uint32_t inputCount, vplx::Slot* inputs) override;

private:
    MetaPropertyFunction metaPropertyFunction_;
    std::uint32_t propertyIndex_;
};

/// The constructor of a metaclass class: binds nothing (a constructed host
/// object stands for a null reference); it only asks the object under
/// construction for its handle under the class name.
class Q7rbxConstructor : public vplx::factory::VplxMethod {
public:
    Q7rbxConstructor(const char* name, const char* className);
    ~Q7rbxConstructor() override;
    void invoke(const vplx::PLXClient* client, std::uint32_t* outputCount, vplx::Slot* outputs,
                std::uint32_t inputCount, vplx::Slot* inputs) override;

private:
    const char* className_;
};

/// A host property over the table: reads as the getter does; writes refuse
/// multi-valued, then read-only properties, else go to the set entry.
class Q7rbxProperty : public vplx::factory::impl::PropertyImplBase {
public:
    Q7rbxProperty(const char* name, const IntrospectiveMethods* methods, std::uint32_t propertyIndex,
                  const char* valueTypeName, bool isImmutable, bool isMultiValued, bool isReadOnly,
                  vplx::factory::PropertyAttributes attributes);
    ~Q7rbxProperty() override;

    qvArray* getDefaultValue() const override;
    vplx::PLXDataTypePtr getDataType() const override;
    vplx::MemberAccess getSetAccess() const override;
    qvArray* getValue(vplx::PLXInterface* object) override;
    void setValue(vplx::PLXInterface* object, qvArray* value) override;
    void releaseValue(vplx::PLXInterface* object, qvArray* value) override;

private:
    ClassObject objectOf(vplx::PLXInterface* object) const;

    const IntrospectiveMethods* methods_;
    std::uint32_t propertyIndex_;
    const char* valueTypeName_;
    bool isImmutable_;
    bool isMultiValued_;
    bool isReadOnly_;
};

// ---------------------------------------------------------------------------
// The factory base

/// A short-lived local of initializeClass over the host class being built.
class Q7rbxFactoryBase {
public:
    /// Keeps the class; the client is not used.
    Q7rbxFactoryBase(vplx::PLXClass* cls, const vplx::PLXClient* client) noexcept;
    Q7rbxFactoryBase(const Q7rbxFactoryBase&) noexcept = default;
    Q7rbxFactoryBase& operator=(const Q7rbxFactoryBase&) noexcept = default;

    vplx::PLXClass* hostClass() const noexcept { return class_; }

    /// The constructor, named by the class's own host name, one output of
    /// type className, no input.
    void addConstructor(const char* className);
    /// Input "self" of className, output "value" of valueTypeName.
    void addGetMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                      std::uint32_t propertyIndex, const char* valueTypeName, bool multiValued,
                      vplx::factory::MethodAttributes attributes);
    /// Inputs "self" of className and argumentName of valueTypeName; no output.
    void addSetMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                      std::uint32_t propertyIndex, const char* valueTypeName, const char* argumentName,
                      vplx::factory::MethodAttributes attributes);
    /// Input "self" of className, output "value" of "logical scalar".
    void addHasMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                      std::uint32_t propertyIndex, vplx::factory::MethodAttributes attributes);
    /// Input "self" of className, no output.
    void addRemoveMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                         std::uint32_t propertyIndex, vplx::factory::MethodAttributes attributes);
    /// Static (word 8), no input, output "meta-property" of "Q7R.ImmutableProperty".
    void addMetaProperty(const char* name, MetaPropertyFunction metaPropertyFunction, std::uint32_t propertyIndex);
    /// A host property whose attribute word is propertyAttributes | 1.
    void addProperty(const char* name, const char* className, const IntrospectiveMethods* methods,
                     std::uint32_t propertyIndex, const char* valueTypeName, bool multiValued, bool readOnly,
                     vplx::factory::PropertyAttributes propertyAttributes);

private:
    vplx::PLXClass* class_;
};

/// A method whose every call is refused with one of the module's messages:
/// has and remove of 1..1 properties (Msg::HasOneToOne,
/// Msg::RemoveOneToOne) and methods a subclass redefines (Msg::Redefined).
/// Input "self" of className; output outputType, or none for "void".
void addRefusedMethod(vplx::PLXClass* cls, const char* name, const char* className, const char* outputType,
                      Msg message, vplx::factory::MethodAttributes attributes);

/// The same factory under its second exported name.
using Q7rbxFactory = Q7rbxFactoryBase;

} // namespace bx
} // namespace Q7R
