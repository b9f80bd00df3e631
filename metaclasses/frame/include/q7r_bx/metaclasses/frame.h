// metaclasses/frame/include/q7r_bx/metaclasses/frame.h - the one metaclass
// binding frame: the three class infos of a metaclass and their creation
// with the eight reference sequence and iterator class infos, the
// meta-property class, and the row builder with which a metaclass binding
// writes its registration table.
//
// A binding is a struct with the metaclass id, whether it has a meta-property
// class, and two functions that fill the immutable and the mutable host class
// with rows, top to bottom in registration order:
//
//   struct OperationBinding {
//       static constexpr MetaclassId kId = MetaclassId::Operation;
//       static constexpr bool kHasMetaPropertyClass = true;
//       static void initializeImmutable(frame::Rows<ImmutableOperation>& rows);
//       static void initializeMutable(frame::Rows<Operation>& rows);
//   };
//
// Every generated method runs through the core's generic invoker, so every
// call checks its input count, raises the null-reference message for a null
// object of a member call, and converts through the value traits.
// Superclasses and meta-property lists come from the library's metaclass
// table; nothing of that is written per metaclass.
#pragma once

#include <q7r_bx/metaclasses/kind_traits.h>
#include <q7r_bx/values/value_traits.h>

#include <q7rbx/core.h>

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace Q7R::bx {
namespace frame {

using vplx::factory::MethodAttributes;
using vplx::factory::PropertyAttributes;

// ---------------------------------------------------------------------------
// Meta-property handles and the pieces every metaclass shares

/// A fresh one-byte handle of a meta-property host object (counted as
/// "q7r_bx.metaPropertyHandles").
void* newMetaPropertyHandle();
/// Gives back a handle made by newMetaPropertyHandle.
void deleteMetaPropertyHandle(void* handle) noexcept;

/// "<X>MetaProperty" and "Q7R.<X>MetaProperty" of a metaclass (kept for the
/// process).
const char* metaPropertyClassName(MetaclassId id);
const char* metaPropertyHostName(MetaclassId id);

/// Adds the static "MetaProperty" of a metaclass class: a new handle per
/// call, announced under "Q7R.<X>MetaProperty".
void addMetaPropertyMethod(vplx::PLXClass* cls, MetaclassId id);

/// Fills "Q7R.<X>MetaProperty": its constructor, then one static method per
/// entry of the metaclass's meta-property list (the library's table, own
/// entries first), each bound to `lookup` with its 1-based index.
void initializeMetaPropertyClass(vplx::PLXClass* cls, const vplx::PLXClient* client, MetaclassId id,
                                 MetaPropertyFunction lookup);

/// The eight sequence and iterator class infos over references of `name`
/// ("Operation"), made by the reference sequence factories and handed to the
/// package one by one, in the fixed order.
void addReferenceSequenceClassInfos(vplx::PLXPackage* package, const char* name);

/// A copy of `text` kept for the process (accessor names the factory base
/// stores by pointer).
const char* persistentText(const std::string& text);

/// One reference property of a registration table. Accessor names follow
/// from `accessor` ("Class": "hasClass", "removeClass", "setClass",
/// "getClass"; multi-valued: "get<accessor>s").
struct ReferenceRow {
    const char* property;       ///< host property name ("class", "q7R_Operation_Type")
    const char* accessor;       ///< capitalised accessor stem ("Class", "Type")
    std::uint32_t index;        ///< index into the metaclass's introspective table
    const char* immutableType;  ///< value class on the immutable side
    const char* mutableType;    ///< value class on the mutable side
    bool multiValued;           ///< read-only sequence on both sides
    bool hasAndRemove;          ///< a "has" (and on the mutable side "remove") accessor
    PropertyAttributes attributes = 0;
};

/// The host class names of a metaclass in one direction.
inline const char* hostNameOf(MetaclassId id, bool isMutable) { return detail::referenceHostName(id, isMutable); }

// ---------------------------------------------------------------------------
// Class infos

/// The class info of the immutable (Mutable false) or the mutable class of
/// a binding; releasing an instance gives back the metamodel object
/// (ClassMetaData's own).
template <class Binding, bool Mutable>
class ObjectClassInfo;

/// The class info of "Q7R.<X>MetaProperty": deleting an instance removes its
/// binding and gives back its handle.
template <class Binding>
class MetaPropertyClassInfo final : public ClassMetaData {
public:
    MetaPropertyClassInfo()
        : ClassMetaData(metaPropertyClassName(Binding::kId), "This class has static methods to access meta properties") {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override {
        initializeMetaPropertyClass(cls, client, Binding::kId, &Binding::Immutable::MetaProperty::internalGetMetaProperty);
    }
    void releaseInstance(void* /*unused*/, void* handle) override {
        vplx::factory::basic::BindingRegistry::remove(handle);
        deleteMetaPropertyHandle(handle);
    }
};

/// create<X>ClassInfos: nothing for a null package; otherwise "Immutable<X>",
/// "<X>", "<X>MetaProperty" (where the binding has one), then the eight
/// reference sequence and iterator class infos.
template <class Binding>
void createClassInfos(vplx::PLXPackage* package) {
    if (package == nullptr) return;
    const char* name = metaclassInfo(Binding::kId).name;
    package->addClass(new ObjectClassInfo<Binding, false>((std::string("Immutable") + name).c_str()));
    package->addClass(new ObjectClassInfo<Binding, true>(name));
    if constexpr (Binding::kHasMetaPropertyClass) package->addClass(new MetaPropertyClassInfo<Binding>());
    addReferenceSequenceClassInfos(package, name);
}

// ---------------------------------------------------------------------------
// Casts and conversions

/// The body of "cast": narrows a copy of the argument to Target by tags and
/// widens it back to Result (null when the object is no Target).
template <class Target, class Result, class Source>
Result castBody(Source source) {
    return Result(::Q7R::bx::narrowCast<Target>(source));
}

/// The body of "asImmutable": the same object and deviant, read-only.
template <class Mutable, class Immutable>
Immutable asImmutableBody(Mutable reference) {
    return Immutable(reference);
}

/// The body of "isvalid" (a null reference answers false).
template <class Ref>
bool isValidBody(Ref reference) {
    return isValidRef(reference);
}

// ---------------------------------------------------------------------------
// Value-property adapters over typed member functions

namespace detail {
/// The reference a host object stands for, looked up under Self's class
/// name; null raises the null-reference message.
template <class Self>
Self selfOf(vplx::PLXInterface& object) {
    // The class name is interned once per Self, not per property access.
    static const vplx::PLXNameID className(ArgTraits<Self>::typeName());
    const auto found = DeviantRegistry::getVariantInfo(object.getHandle(className));
    Self reference(interfaceCast<typename Self::Interface>(found.first), found.second);
    if (reference.getImpl() == nullptr) raise(Msg::NullRef);
    return reference;
}
} // namespace detail

template <class Self, class Member>
class MemberGetter;
template <class Self, class R, class C>
class MemberGetter<Self, R (C::*)() const> final : public vplx::factory::impl::Getter {
public:
    using Value = std::decay_t<R>;
    explicit MemberGetter(R (C::*member)() const) noexcept : member_(member) {}
    void get(vplx::Slot& result, vplx::PLXInterface& object) const override {
        result = vplx::Slot();
        const Self reference = detail::selfOf<Self>(object);
        ResultTraits<Value>::toHost((reference.*member_)(), result);
    }
    const char* getTypeName() const override { return ResultTraits<Value>::typeName(); }
    void release(vplx::PLXInterface* /*object*/, qvArray* value) const override {
        if (vplx::slotKindIsArray(vplx::slotKindOf(getTypeName()))) qvDestroyArray(value);
    }

private:
    R (C::*member_)() const;
};

template <class Self, class Member>
class MemberSetter;
template <class Self, class V, class C>
class MemberSetter<Self, void (C::*)(const V&) const> final : public vplx::factory::impl::Setter {
public:
    explicit MemberSetter(void (C::*member)(const V&) const) noexcept : member_(member) {}
    void set(vplx::PLXInterface& object, const vplx::Slot& value) const override {
        const Self reference = detail::selfOf<Self>(object);
        V converted{};
        if (!ArgTraits<V>::fromHost(value, converted)) raiseArgumentType("property set", 1, getTypeName());
        (reference.*member_)(converted);
    }
    const char* getTypeName() const override { return ArgTraits<V>::typeName(); }

private:
    void (C::*member_)(const V&) const;
};

// ---------------------------------------------------------------------------
// The row builder

/// Registers the members of one host class in call order. Self is the
/// class's reference type (ImmutableOperation for "Q7R.ImmutableOperation").
template <class Self>
class Rows {
public:
    static constexpr bool kMutable = Self::kIsMutable;
    /// The root reference of this side ("Q7R.Object" or "Q7R.ImmutableObject").
    using Root = std::conditional_t<kMutable, Object, ImmutableObject>;

    Rows(vplx::PLXClass* cls, const vplx::PLXClient* client) : cls_(cls), factory_(cls, client) {}

    vplx::PLXClass* hostClass() const noexcept { return cls_; }
    static const char* selfName() { return ArgTraits<Self>::typeName(); }

    /// The direct superclasses of the library's table, on this side, with
    /// the frame's flags (true, false, true).
    Rows& superclasses() {
        const MetaclassInfo& info = metaclassInfo(Self::kMetaclass);
        for (MetaclassId super : info.supers) cls_->addSuperclass(hostNameOf(super, kMutable), true, false, true);
        return *this;
    }
    Rows& constructor() {
        factory_.addConstructor(selfName());
        return *this;
    }
    /// An instance method over a const member function of Self (or a base).
    template <class R, class C, class... A>
    Rows& method(const char* name, R (C::*member)(A...) const, std::uint32_t attributes = 0,
                 const char* argumentNames = "") {
        addMethod<Self>(cls_, name, member, MethodAttributes(attributes), argumentNames);
        return *this;
    }
    /// An instance method whose object is declared as Root ("getMetaType").
    template <class R, class C, class... A>
    Rows& rootMethod(const char* name, R (C::*member)(A...) const, std::uint32_t attributes = 0,
                     const char* argumentNames = "") {
        addMethod<Root>(cls_, name, member, MethodAttributes(attributes), argumentNames);
        return *this;
    }
    /// An instance method whose body is a free function taking the object
    /// first (a null object reaches the body: "isvalid", comparisons).
    template <class R, class... A>
    Rows& selfFunction(const char* name, R (*function)(A...), std::uint32_t attributes = 0,
                       const char* argumentNames = "") {
        cls_->addMethod(Q7R::bx::detail::makeGenericMethod(name, MethodAttributes(attributes), false, argumentNames,
                                                           function, std::make_index_sequence<sizeof...(A)>()));
        return *this;
    }
    /// A method without object input; the static flag is added unless the
    /// word holds 4096.
    template <class R, class... A>
    Rows& function(const char* name, R (*function)(A...), std::uint32_t attributes = 0,
                   const char* argumentNames = "") {
        addStaticMethod(cls_, name, function, MethodAttributes(attributes), argumentNames);
        return *this;
    }

    // ---- the frame's common rows ----
    Rows& isvalid() { return selfFunction("isvalid", &isValidBody<Self>); }
    /// "MetaClass": the immutable class's static; 512 on the mutable side.
    Rows& metaClass() { return function("MetaClass", &Self::MetaClass, kMutable ? 512u : 0u); }
    Rows& metaProperty() {
        addMetaPropertyMethod(cls_, Self::kMetaclass);
        return *this;
    }
    Rows& getMetaType() { return rootMethod("getMetaType", &ImmutableObject::getMetaType, 2u); }
    /// "cast" (immutable side: from ImmutableObject, then from Object; mutable
    /// side: from Object).
    Rows& casts() {
        if constexpr (kMutable) {
            function("cast", &castBody<Self, Object, Object>);
        } else {
            function("cast", &castBody<Self, ImmutableObject, ImmutableObject>);
            function("cast", &castBody<Self, ImmutableObject, Object>);
        }
        return *this;
    }
    /// "asImmutable" (hidden, so not static).
    template <class Immutable>
    Rows& asImmutable() {
        return function("asImmutable", &asImmutableBody<Self, Immutable>, 4096u);
    }

    // ---- reference properties over the introspective table ----
    Rows& has(const char* name, std::uint32_t index) {
        factory_.addHasMethod(name, selfName(), table(), index, methodFlagDefining());
        return *this;
    }
    Rows& remove(const char* name, std::uint32_t index) {
        factory_.addRemoveMethod(name, selfName(), table(), index, methodFlagDefining());
        return *this;
    }
    Rows& set(const char* name, std::uint32_t index, const char* valueType) {
        factory_.addSetMethod(name, selfName(), table(), index, valueType, "value", methodFlagDefining());
        return *this;
    }
    Rows& get(const char* name, std::uint32_t index, const char* valueType, bool multiValued) {
        factory_.addGetMethod(name, selfName(), table(), index, valueType, multiValued, methodFlagDefining());
        return *this;
    }
    Rows& referenceProperty(const char* name, std::uint32_t index, const char* valueType, bool multiValued,
                            bool readOnly, PropertyAttributes attributes = 0) {
        factory_.addProperty(name, selfName(), table(), index, valueType, multiValued, readOnly, attributes);
        return *this;
    }

    /// A reference property with its accessors, in the frame's order:
    /// has, remove, set (mutable side, single-valued), get, the property.
    Rows& reference(const ReferenceRow& row) {
        const std::string stem = row.accessor;
        const char* type = kMutable ? row.mutableType : row.immutableType;
        if (row.multiValued) {
            get(persistentText("get" + stem + "s"), row.index, type, true);
            return referenceProperty(row.property, row.index, type, true, true, row.attributes);
        }
        if (row.hasAndRemove) has(persistentText("has" + stem), row.index);
        if (kMutable) {
            if (row.hasAndRemove) remove(persistentText("remove" + stem), row.index);
            set(persistentText("set" + stem), row.index, type);
        }
        get(persistentText("get" + stem), row.index, type, false);
        return referenceProperty(row.property, row.index, type, false, !kMutable, row.attributes);
    }

    // ---- value properties over typed member functions ----
    /// A host property with a getter and, where given, a setter.
    template <class G>
    Rows& valueProperty(const char* name, G getter, PropertyAttributes attributes = 0) {
        cls_->addProperty(new vplx::factory::impl::PropertyImpl(name, "", attributes, new MemberGetter<Self, G>(getter),
                                                                nullptr));
        return *this;
    }
    template <class G, class S>
    Rows& valueProperty(const char* name, G getter, S setter, PropertyAttributes attributes = 0) {
        cls_->addProperty(new vplx::factory::impl::PropertyImpl(name, "", attributes, new MemberGetter<Self, G>(getter),
                                                                new MemberSetter<Self, S>(setter)));
        return *this;
    }

private:
    static const IntrospectiveMethods* table() { return &Self::Interface::sIntrospectiveMethods; }

    vplx::PLXClass* cls_;
    Q7rbxFactoryBase factory_;
};

template <class Binding, bool Mutable>
class ObjectClassInfo final : public ClassMetaData {
public:
    explicit ObjectClassInfo(const char* name) : ClassMetaData(name, "") {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override {
        if constexpr (Mutable) {
            Rows<typename Binding::Mutable> rows(cls, client);
            Binding::initializeMutable(rows);
        } else {
            Rows<typename Binding::Immutable> rows(cls, client);
            Binding::initializeImmutable(rows);
        }
    }
};

} // namespace frame
} // namespace Q7R::bx
