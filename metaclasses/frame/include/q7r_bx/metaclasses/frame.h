// metaclasses/frame/include/q7r_bx/metaclasses/frame.h - the one metaclass
// binding frame: the three class infos of a metaclass and their creation
// with the eight reference sequence and iterator class infos, the
// meta-property class, and the row builder with which a metaclass binding
// writes its registration table.
//
// A binding is a struct with the metaclass id, whether it has a meta-property
// class, how its classes carry argument names (ArgumentNames), and two
// functions that fill the immutable and the mutable host class with rows, top
// to bottom in registration order; Q7RBX_BINDING declares it:
//
//   Q7RBX_BINDING(Operation, true)      // in the group's bindings.h
//   using P = frame::Own<MetaclassId::Operation>;
//   void OperationBinding::initializeImmutable(frame::Rows<ImmutableOperation>& rows) {
//       rows.opening(frame::kWithIsvalid).method(...)
//           .value(P::row("IsQuery"), &ImmutableOperation::isQuery)
//           .reference(P::row("Class"))...casts();
//   }
//   Q7RBX_BINDING_REGISTRATION(Operation)   // create/registerOperationClasses
//
// Every generated method runs through the core's generic invoker and every
// accessor through the core's call boundary, so every call checks its input
// count once, raises the null-reference message for a null object of a
// member call, converts through the value traits and turns whatever a
// dependency throws into a clear host error. Superclasses, meta-property
// lists and everything about a property but its quirks (see PropertyRow)
// come from the library's metaclass table; nothing of that is written per
// metaclass.
#pragma once

#include <q7r_bx/metaclasses/kind_traits.h>
#include <q7r_bx/values/value_traits.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/call_boundary.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/factory_base.h>
#include <q7r_bx/core/invoke.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/routines.h>
#include <q7r_bx/core/tags.h>

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Q7R::bx {
namespace frame {

using vplx::factory::MethodAttributes;
using vplx::factory::PropertyAttributes;

/// The attribute words the tables use, from the one list
/// (q7r_bx/core/attribute_words.def).
inline constexpr std::uint32_t kSealed = kMethodSealed;
inline constexpr std::uint32_t kDefining = kMethodDefining;
inline constexpr std::uint32_t kHidden = kMethodHidden;
inline constexpr PropertyAttributes kLongName = kPropertyLongName;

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

// ---------------------------------------------------------------------------
// Property rows: the library's table says the rest

/// A property row: one own property of the library's metaclass table (found
/// by its table name, so a row never carries a bare or stale index) and only
/// what the table cannot say. From the table the frame takes the index, the
/// value type, the multiplicity and whether the property is read-only, and
/// derives:
///   host property name  the table name, first letter lowered
///                       ("RedefinedOperation" -> "redefinedOperation",
///                       "Q7R_Operation_Type" -> "q7R_Operation_Type")
///   accessor stem       the name without its "Q7R_<Class>_" part, plural
///                       for a multi-valued property ("Precondition" ->
///                       "Preconditions", "Body" -> "Bodies")
///   property word       LongName for a single-valued property under its
///                       long name, else none
///   reference types     "Q7R.Immutable<T>" / "Q7R.<T>"; multi-valued
///                       "Q7R.ImmutableSequenceOfImmutable<T>" /
///                       "Q7R.SequenceOf<T>" ("Q7R.ImmutableSequenceOf<T>"
///                       when read-only)
///   accessors           multi-valued: get; single: has where the lower
///                       bound is 0, remove and set where settable, get
struct PropertyRow {
    MetaclassId metaclass;
    unsigned index;                 ///< found in the table by name, never written
    const char* accessor = nullptr; ///< the stem where the derived one is wrong
    const char* hostName = nullptr; ///< the host property name where the derived one is wrong
    bool hasWords = false;          ///< whether `words` replaces the derived word
    PropertyAttributes words = 0;

    /// The host property name where it is not the derived one.
    constexpr PropertyRow withHostName(const char* name) const {
        PropertyRow row = *this;
        row.hostName = name;
        return row;
    }
    /// The accessor stem where it is not the derived one ("Unparented").
    constexpr PropertyRow withAccessor(const char* stem) const {
        PropertyRow row = *this;
        row.accessor = stem;
        return row;
    }
    /// The property word where it is not the derived one.
    constexpr PropertyRow withWords(PropertyAttributes word) const {
        PropertyRow row = *this;
        row.hasWords = true;
        row.words = word;
        return row;
    }
};

/// Raises Msg::NotAnOwnProperty: a row names a property its metaclass does
/// not own.
[[noreturn]] PropertyRow notAnOwnProperty(MetaclassId metaclass, std::string_view name);

/// The rows of metaclass X: Own<X>::row("IsQuery") is the row of X's own
/// property "IsQuery". A name X does not own stops the compilation where the
/// row is a constant (a constexpr table) and raises Msg::NotAnOwnProperty
/// when the class is filled otherwise (every class is filled by the tests).
template <MetaclassId X>
struct Own {
    static constexpr PropertyRow row(std::string_view name) {
        for (const meta::OwnRow& own : meta::kOwnRows)
            if (own.cls == X && name == own.name) return PropertyRow{X, own.index};
        return notAnOwnProperty(X, name);
    }
};

/// What the frame derives for a row (see PropertyRow), texts kept for the
/// process.
struct DerivedRow {
    const PropertyInfo* info;
    const char* property;       ///< host property name
    std::string stem;           ///< accessor stem
    PropertyAttributes words;
    bool multiValued;
    bool withHas;               ///< single-valued with lower bound 0
    bool readOnly;
    const char* immutableType;  ///< reference rows only
    const char* mutableType;
};
DerivedRow deriveRow(const PropertyRow& row);

/// Records that the class of `metaclass` on one side bound its own property
/// `index` (the coverage check of the tests reads it).
void noteBound(MetaclassId metaclass, bool mutableSide, unsigned index);
/// Forgets what one side of a metaclass bound (its class is filled anew).
void beginBinding(MetaclassId metaclass, bool mutableSide);
/// How often one side bound each own property, by 1-based index (entry 0
/// unused); empty when that class was never filled.
std::vector<int> boundProperties(MetaclassId metaclass, bool mutableSide);
/// The metaclasses whose classes were filled, in table order.
std::vector<MetaclassId> boundMetaclasses();

/// One own property a binding leaves unbound on purpose, with the reason.
struct UnboundProperty {
    MetaclassId metaclass;
    const char* name;
    const char* reason;
};
/// The list of unbound_properties.def.
std::vector<UnboundProperty> deliberatelyUnbound();

/// Tag of a method row whose object input is declared as another metaclass's
/// class on the row's side ("getMetaClass" of a model takes a class object).
template <MetaclassId X>
struct DeclaredAs {};
template <MetaclassId X>
inline constexpr DeclaredAs<X> declaredAs{};

/// opening(kWithIsvalid): "isvalid" right after the constructor.
inline constexpr bool kWithIsvalid = true;

/// Whether a binding of the full standard set registers "getTypeByteSize"
/// (only where the library's class offers it).
enum class TypeByteSize { Without, With };

/// An argument-name text that only the mutable class's signatures carry
/// (the immutable class registers the method with the empty text).
template <class Self>
constexpr const char* mutableNames(const char* names) {
    return Self::kIsMutable ? names : "";
}

/// How the two classes of a binding carry the argument names of its rows;
/// one setting per binding (Q7RBX_BINDING_NAMED), the rows stay the same.
enum class ArgumentNames {
    /// Both classes register each row with the names it is given (a row
    /// that wants them on the mutable class only says so: mutableNames).
    AsWritten,
    /// The immutable class registers every row with the empty text, except
    /// the argument "deviant" of "asDeviant" (Rows::asDeviant).
    MutableClassOnly,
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
    static_assert(Binding::kHasMetaPropertyClass, "this metaclass has no meta-property class");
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

/// The frame's one exception (Factory): "<X>" then "Immutable<X>", both
/// with `description`, no meta-property class and no sequences; with a null
/// package both go to the host's global classes instead of nowhere.
template <class Binding>
void createClassInfosWithoutSequences(vplx::PLXPackage* package, const char* description) {
    static_assert(!Binding::kHasMetaPropertyClass, "a binding without sequences has no meta-property class either");
    const char* name = metaclassInfo(Binding::kId).name;
    vplx::PLXClassInfo* infos[] = {new ObjectClassInfo<Binding, true>(name, description),
                                   new ObjectClassInfo<Binding, false>((std::string("Immutable") + name).c_str(),
                                                                       description)};
    for (vplx::PLXClassInfo* info : infos) {
        if (package != nullptr)
            package->addClass(info);
        else
            vplx::PLXClass::addGlobalClass(info);
    }
}

// ---------------------------------------------------------------------------
// Casts and conversions

/// The body of "cast": narrows a copy of the argument to Target by tags and
/// widens it back to Result (null when the object is no Target).
template <class Target, class Result, class Source>
Result castBody(Source source) {
    return Result(::Q7R::bx::narrowCast<Target>(source));
}

/// The body of a conversion to a more general or a read-only reference type
/// ("toObject", "toFactoryObject", "asImmutable"): the same object and
/// deviant (null stays null).
template <class Self, class Result>
Result widenBody(Self reference) {
    return Result(reference);
}

/// The identity comparisons ("eq" ... "le") of two references of one type:
/// the interface addresses as unsigned numbers, a null reference lowest.
#define Q7RBX_IDENTITY_BODY(name, op) \
    template <class R>                \
    bool identity_##name(R a, R b) {  \
        return object_##name(a, b);   \
    }
Q7RBX_COMPARISONS(Q7RBX_IDENTITY_BODY)
#undef Q7RBX_IDENTITY_BODY

/// The body of a method a metaclass redefines away or closes ("getGenerals"
/// of a class or a meta-model): raises Msg::Redefined, whatever the call.
[[noreturn]] void refuseRedefined();

/// The bodies of "has<X>" and "remove<X>" of a property that is exactly
/// one value: it is always set and cannot be removed, so both only raise
/// (Msg::HasOneToOne, Msg::RemoveOneToOne), whatever the call.
[[noreturn]] bool refuseHasOnSingleProperty();
[[noreturn]] void refuseRemoveOnSingleProperty();

/// A sequence result that a named to-host function announces (one another
/// binding exports, see exports.h) in place of the generic sequence
/// announcement; the name is the one the sequence reports, as the generic
/// one asks it.
template <class S, void (*ToHost)(S, vplx::Slot&, const vplx::PLXNameID&)>
struct AnnouncedBy {
    S sequence;
};

/// The body of a query row whose sequence result goes through ToHost: the
/// member of the object, its result wrapped (a null object raises the
/// null-reference message, as every member row does).
template <class Self, auto Member, auto ToHost>
auto announcedQueryBody(Self self) {
    if (self.getImpl() == nullptr) raise(Msg::NullRef);
    using S = std::decay_t<decltype((self.*Member)())>;
    return AnnouncedBy<S, ToHost>{(self.*Member)()};
}

} // namespace frame

/// The result shape of frame::AnnouncedBy: typed as the generic sequence
/// result, named as the generic one names it (a null sequence raises the
/// null-reference message there too), handed over by ToHost.
template <class S, void (*ToHost)(S, vplx::Slot&, const vplx::PLXNameID&)>
struct ResultTraits<frame::AnnouncedBy<S, ToHost>> {
    using Generic = ResultTraits<S>;
    static const char* typeName() { return Generic::typeName(); }
    static void toHost(frame::AnnouncedBy<S, ToHost> result, vplx::Slot& out) {
        S& sequence = result.sequence;
        if (sequence.getImpl() == nullptr) raise(Msg::NullRef);
        const vplx::PLXNameID name(
            sequence.getVplxName(!Generic::kMutable, !Generic::Element::kIsMutable, typeName()));
        ToHost(std::move(sequence), out, name);
    }
};

namespace frame {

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
    MemberGetter(const char* property, R (C::*member)() const) noexcept : property_(property), member_(member) {}
    void get(vplx::Slot& result, vplx::PLXInterface& object) const override {
        result = vplx::Slot();
        hostCall(property_, 0, 0, [&] {
            const Self reference = detail::selfOf<Self>(object);
            ResultTraits<Value>::toHost((reference.*member_)(), result);
        });
    }
    const char* getTypeName() const override { return ResultTraits<Value>::typeName(); }
    void release(vplx::PLXInterface* /*object*/, qvArray* value) const override {
        if (vplx::slotKindIsArray(vplx::slotKindOf(getTypeName()))) qvDestroyArray(value);
    }

private:
    const char* property_;
    R (C::*member_)() const;
};

template <class Self, class Member>
class MemberSetter;
template <class Self, class V, class C>
class MemberSetter<Self, void (C::*)(const V&) const> final : public vplx::factory::impl::Setter {
public:
    MemberSetter(const char* property, void (C::*member)(const V&) const) noexcept
        : property_(property), member_(member) {}
    void set(vplx::PLXInterface& object, const vplx::Slot& value) const override {
        hostCall(property_, 0, 0, [&] {
            const Self reference = detail::selfOf<Self>(object);
            V converted{};
            if (!ArgTraits<V>::fromHost(value, converted)) raiseArgumentType(kPropertySetName, 1, getTypeName());
            (reference.*member_)(converted);
        });
    }
    const char* getTypeName() const override { return ArgTraits<V>::typeName(); }

private:
    const char* property_;
    void (C::*member_)(const V&) const;
};

// ---------------------------------------------------------------------------
// The row builder

/// The compiled half of the row builder: what a property row registers that
/// does not depend on the class's C++ type (the accessors over the
/// introspective table, the derived names), built once for every class.
class TableRows {
public:
    TableRows(vplx::PLXClass* cls, const vplx::PLXClient* client, bool isMutable, const char* selfName,
              const IntrospectiveMethods* table) noexcept;

    /// A reference row, in the frame's order: has, remove, set (settable
    /// side), get, the property.
    void reference(const PropertyRow& row);
    /// The accessors of a value row that come before its setter and getter:
    /// has where the row has one, and remove where it is `settable`.
    DerivedRow valueAccessors(const PropertyRow& row, bool settable);
    /// "is<Stem>" for a Boolean whose stem begins with "Is", else "get<Stem>".
    static const char* getterName(const DerivedRow& d);
    /// "set<Stem>".
    static const char* setterName(const DerivedRow& d);
    Q7rbxFactoryBase& factory() noexcept { return factory_; }

private:
    DerivedRow bound(const PropertyRow& row) const;
    /// has where the row has one (single-valued, lower bound 0), then
    /// remove where it is also `settable`: the first accessors of every row.
    void hasAndRemove(const DerivedRow& d, std::uint32_t index, bool settable);
    void accessor(char role, const std::string& stem, std::uint32_t index, const char* type, bool multiValued);

    Q7rbxFactoryBase factory_;
    bool isMutable_;
    const char* selfName_;
    const IntrospectiveMethods* table_;
};

/// Registers the members of one host class in call order. Self is the
/// class's reference type (ImmutableOperation for "Q7R.ImmutableOperation").
template <class Self>
class Rows {
public:
    static constexpr bool kMutable = Self::kIsMutable;

    /// `hasMetaPropertyClass`: the binding's own flag (whether opening adds
    /// "MetaProperty"); `names`: its argument-name setting.
    Rows(vplx::PLXClass* cls, const vplx::PLXClient* client, bool hasMetaPropertyClass,
         ArgumentNames names = ArgumentNames::AsWritten)
        : cls_(cls),
          rows_(cls, client, kMutable, selfName(), &Self::Interface::sIntrospectiveMethods),
          hasMetaPropertyClass_(hasMetaPropertyClass),
          names_(names) {}

    static const char* selfName() { return ArgTraits<Self>::typeName(); }

    /// The rows every class opens with: the superclasses, the constructor,
    /// "isvalid" where asked (kWithIsvalid), "MetaClass", and "MetaProperty"
    /// where the binding has a meta-property class.
    Rows& opening(bool withIsvalid = false) {
        superclasses().constructor();
        if (withIsvalid) isvalid();
        metaClass();
        if (hasMetaPropertyClass_) metaProperty();
        return *this;
    }

    /// The direct superclasses of the library's table, on this side, with
    /// the frame's flags (true, false, true).
    Rows& superclasses() {
        const MetaclassInfo& info = metaclassInfo(Self::kMetaclass);
        for (MetaclassId super : info.supers) cls_->addSuperclass(hostNameOf(super, kMutable), true, false, true);
        return *this;
    }
    Rows& constructor() {
        rows_.factory().addConstructor(selfName());
        return *this;
    }
    /// An instance method over a const member function of Self (or a base).
    template <class R, class C, class... A>
    Rows& method(const char* name, R (C::*member)(A...) const, std::uint32_t attributes = 0,
                 const char* argumentNames = "") {
        addMethod<Self>(cls_, name, member, MethodAttributes(attributes), namesOnThisClass(argumentNames));
        return *this;
    }
    /// An instance method whose object is declared as the class of metaclass
    /// X on this side ("Q7R.ClassObject" / "Q7R.ImmutableClassObject").
    template <MetaclassId X, class R, class C, class... A>
    Rows& method(DeclaredAs<X> /*declared*/, const char* name, R (C::*member)(A...) const,
                 std::uint32_t attributes = 0, const char* argumentNames = "") {
        using Declared = std::conditional_t<kMutable, typename internal::MutableOfT<X>::type,
                                            typename internal::ImmutableOfT<X>::type>;
        addMethod<Declared>(cls_, name, member, MethodAttributes(attributes), namesOnThisClass(argumentNames));
        return *this;
    }
    /// An instance method whose body is a free function taking the object
    /// first (a null object reaches the body: "isvalid", comparisons).
    template <class R, class... A>
    Rows& selfFunction(const char* name, R (*function)(A...), std::uint32_t attributes = 0,
                       const char* argumentNames = "") {
        cls_->addMethod(Q7R::bx::detail::makeGenericMethod(name, MethodAttributes(attributes), false,
                                                           namesOnThisClass(argumentNames), function,
                                                           std::make_index_sequence<sizeof...(A)>()));
        return *this;
    }
    /// A method without object input; the static flag is added unless the
    /// word holds 4096.
    template <class R, class... A>
    Rows& function(const char* name, R (*function)(A...), std::uint32_t attributes = 0,
                   const char* argumentNames = "") {
        addStaticMethod(cls_, name, function, MethodAttributes(attributes), namesOnThisClass(argumentNames));
        return *this;
    }

    // ---- the frame's common rows ----
    Rows& isvalid() { return selfFunction("isvalid", &isValidBody<Self>); }
    /// The identity comparisons "eq" ... "le" as instance methods over two
    /// references of this class.
    Rows& identityComparisons() {
#define Q7RBX_IDENTITY_ROW(name, op) selfFunction(#name, &identity_##name<Self>);
        Q7RBX_COMPARISONS(Q7RBX_IDENTITY_ROW)
#undef Q7RBX_IDENTITY_ROW
        return *this;
    }
    /// "MetaClass": the immutable class's static; 512 on the mutable side.
    Rows& metaClass() { return function("MetaClass", &Self::MetaClass, kMutable ? kDefining : 0u); }
    Rows& metaProperty() {
        addMetaPropertyMethod(cls_, Self::kMetaclass);
        return *this;
    }
    Rows& getMetaType() { return method(declaredAs<MetaclassId::Object>, "getMetaType", &ImmutableObject::getMetaType, kSealed); }
    /// "getMetaClass" (the class of the object, result "Q7R.ImmutableClass"),
    /// its object declared as the class object of this side; every class
    /// that registers one passes its own attribute word.
    Rows& getMetaClass(std::uint32_t attributes) {
        return method(declaredAs<MetaclassId::ClassObject>, "getMetaClass", &ImmutableClassObject::getMetaClass,
                      attributes);
    }
    /// "asDeviant" into the deviant of a model: its argument is "deviant" on
    /// both classes, whatever the binding's argument-name setting.
    Rows& asDeviant() {
        addMethod<Self>(cls_, "asDeviant", &Self::asDeviant, MethodAttributes(0), "deviant");
        return *this;
    }
    /// "cast" (immutable side: from ImmutableObject, then from Object; mutable
    /// side: from Object).
    Rows& casts() {
        if constexpr (kMutable) {
            function("cast", &castBody<Self, Object, Q7R::bx::detail::NotAView<Object>>);
        } else {
            function("cast", &castBody<Self, ImmutableObject, ImmutableObject>);
            function("cast", &castBody<Self, ImmutableObject, Object>);
        }
        return *this;
    }
    /// A method the metaclass closes or redefines away ("getGenerals" of a
    /// class): registered again under its name as a refusal without result.
    Rows& redefinedAway(const char* name) { return refusal(name, &refuseRedefined); }

    /// The full standard set between "MetaProperty" and the casts, in the
    /// one order every class of it registers: the clones, then "destroy" on
    /// the mutable class or "getByteSize" on the immutable one, the static
    /// "getInterfaceByteSize", "getTypeByteSize" where the metaclass offers
    /// it (512 on the mutable class), "asDeviant". The mutable class
    /// registers it right after "MetaProperty", the immutable one after its
    /// properties.
    Rows& standardSet(TypeByteSize typeByteSize = TypeByteSize::Without) {
        clones();
        if constexpr (kMutable)
            method("destroy", &Self::destroy);
        else
            method("getByteSize", &Self::getByteSize);
        function("getInterfaceByteSize", &Self::getInterfaceByteSize);
        if (typeByteSize == TypeByteSize::With)
            function("getTypeByteSize", &Self::getTypeByteSize, kMutable ? kDefining : 0u);
        return asDeviant();
    }
    /// The last rows of a class of the full standard set: "cast", and on the
    /// mutable class "asImmutable" into the immutable reference of its
    /// metaclass (hidden, so not static).
    Rows& standardClosing() {
        casts();
        if constexpr (kMutable)
            function("asImmutable", &widenBody<Self, typename internal::ImmutableOfT<Self::kMetaclass>::type>, kHidden);
        return *this;
    }
    /// The has and remove of a property that is, or that the metaclass
    /// narrows to, exactly one value ("hasUri", and on the mutable class
    /// "removeUri"; "hasType" / "removeType" of an extension end): refusals,
    /// right after the property (after the own properties where it is a
    /// superclass's, as the URI of a profile). The has refusal's truth value
    /// is never delivered: the call ends with the error, its output
    /// untouched.
    Rows& oneToOneRefusals(const char* stem) {
        const std::string name(stem);
        refusal(persistentText("has" + name), &refuseHasOnSingleProperty);
        if constexpr (kMutable) refusal(persistentText("remove" + name), &refuseRemoveOnSingleProperty);
        return *this;
    }
    /// A query without arguments whose sequence result is announced by
    /// ToHost (the exported announcer of the element's binding).
    template <auto Member, auto ToHost>
    Rows& announcedQuery(const char* name) {
        return selfFunction(name, &announcedQueryBody<Self, Member, ToHost>);
    }

    // ---- properties: rows of the library's table (see PropertyRow) ----
    /// A reference property with its accessors, in the frame's order:
    /// has, remove, set (settable side), get, the property.
    Rows& reference(const PropertyRow& row) {
        rows_.reference(row);
        return *this;
    }
    template <std::size_t N>
    Rows& references(const PropertyRow (&table)[N]) {
        for (const PropertyRow& row : table) reference(row);
        return *this;
    }

    /// A value property over typed members: the accessors in the frame's
    /// order ([has], [remove, set] on a settable side, the getter), then the
    /// property. The setter is registered on the mutable side only; a row
    /// without one is read-only on both sides.
    template <class G>
    Rows& value(const PropertyRow& row, G getter) {
        const DerivedRow d = rows_.valueAccessors(row, false);
        method(TableRows::getterName(d), getter, kDefining);
        return valueProperty(d, getter, nullptr);
    }
    template <class G, class S>
    Rows& value(const PropertyRow& row, G getter, [[maybe_unused]] S setter) {
        if constexpr (!kMutable) {
            return value(row, getter);
        } else {
            const DerivedRow d = rows_.valueAccessors(row, true);
            method(TableRows::setterName(d), setter, kDefining, "value");
            method(TableRows::getterName(d), getter, kDefining);
            return valueProperty(d, getter, new MemberSetter<Self, S>(d.property, setter));
        }
    }

private:
    /// The host property of a value row over its typed getter and, where
    /// the row has one, its setter (null: read-only).
    template <class G>
    Rows& valueProperty(const DerivedRow& d, G getter, vplx::factory::impl::Setter* setter) {
        cls_->addProperty(new vplx::factory::impl::PropertyImpl(d.property, "", d.words,
                                                                new MemberGetter<Self, G>(d.property, getter), setter));
        return *this;
    }
    /// A refusal row: a static method without inputs whose body only raises,
    /// sealed and defining (522 with the static flag).
    template <class R>
    Rows& refusal(const char* name, R (*body)()) {
        return function(name, body, kSealed | kDefining);
    }
    /// The clone rows of the metaclass, in the order every class registers
    /// them: "clone" into a model, the same with a clone kind, "cloneTo" an
    /// object of the metaclass, the same with a clone kind.
    Rows& clones() {
        using Imm = typename internal::ImmutableOfT<Self::kMetaclass>::type;
        using Mut = typename internal::MutableOfT<Self::kMetaclass>::type;
        using CloneInModel = Mut (Imm::*)(const Model&) const;
        using CloneInModelKind = Mut (Imm::*)(const Model&, const CloneKind&) const;
        using CloneTo = void (Imm::*)(const Mut&) const;
        using CloneToKind = void (Imm::*)(const Mut&, const CloneKind&) const;
        return method("clone", static_cast<CloneInModel>(&Imm::clone))
            .method("clone", static_cast<CloneInModelKind>(&Imm::clone))
            .method("cloneTo", static_cast<CloneTo>(&Imm::cloneTo))
            .method("cloneTo", static_cast<CloneToKind>(&Imm::cloneTo));
    }

    /// The argument names a row carries on this class (see ArgumentNames).
    const char* namesOnThisClass(const char* names) const {
        return kMutable || names_ == ArgumentNames::AsWritten ? names : "";
    }

    vplx::PLXClass* cls_;
    TableRows rows_;
    bool hasMetaPropertyClass_;
    ArgumentNames names_;
};

/// The whole table of a metaclass whose own content is reference
/// properties alone: the opening rows, "getMetaType", the rows of the
/// tables in the order given, "cast". With no table it is the table of a
/// class with nothing of its own (PackageableElement, PrimitiveType). A
/// binding names it as its one table:
///   Q7RBX_BINDING_ONE_TABLE(Enumeration, frame::minimalSet<kEnumerationReferences>)
template <const auto&... Tables, class Self>
void minimalSet(Rows<Self>& rows) {
    rows.opening().getMetaType();
    (rows.references(Tables), ...);
    rows.casts();
}

template <class Binding, bool Mutable>
class ObjectClassInfo final : public ClassMetaData {
public:
    explicit ObjectClassInfo(const char* name, const char* description = "") : ClassMetaData(name, description) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override {
        beginBinding(Binding::kId, Mutable);
        if constexpr (Mutable) {
            Rows<typename Binding::Mutable> rows(cls, client, Binding::kHasMetaPropertyClass, Binding::kArgumentNames);
            Binding::initializeMutable(rows);
        } else {
            Rows<typename Binding::Immutable> rows(cls, client, Binding::kHasMetaPropertyClass, Binding::kArgumentNames);
            Binding::initializeImmutable(rows);
        }
    }
};

} // namespace frame

/// Declares the binding of metaclass X (XBinding), its class-info names
/// (ImmutableXWrapper, XWrapper, XMetaPropertyWrapper - the last one usable
/// only where the binding has a meta-property class) and createXClassInfos.
/// Names: the binding's frame::ArgumentNames setting (Q7RBX_BINDING: as
/// written).
#define Q7RBX_BINDING_NAMED(X, HasMetaPropertyClass, Names)                     \
    struct X##Binding {                                                         \
        static constexpr MetaclassId kId = MetaclassId::X;                      \
        static constexpr bool kHasMetaPropertyClass = HasMetaPropertyClass;     \
        static constexpr frame::ArgumentNames kArgumentNames = Names;           \
        using Immutable = Q7R::Immutable##X;                                    \
        using Mutable = Q7R::X;                                                 \
        static void initializeImmutable(frame::Rows<Immutable>& rows);          \
        static void initializeMutable(frame::Rows<Mutable>& rows);              \
    };                                                                          \
    using Immutable##X##Wrapper = frame::ObjectClassInfo<X##Binding, false>;    \
    using X##Wrapper = frame::ObjectClassInfo<X##Binding, true>;                \
    using X##MetaPropertyWrapper = frame::MetaPropertyClassInfo<X##Binding>;    \
    /** Called once by the package initialisation; nothing for null. */        \
    void create##X##ClassInfos(vplx::PLXPackage* package);
#define Q7RBX_BINDING(X, HasMetaPropertyClass) \
    Q7RBX_BINDING_NAMED(X, HasMetaPropertyClass, frame::ArgumentNames::AsWritten)

/// Defines createXClassInfos and the package registration row's
/// registerXClasses over it (in the binding's file).
#define Q7RBX_BINDING_REGISTRATION(X)                                                                      \
    void create##X##ClassInfos(vplx::PLXPackage* package) { frame::createClassInfos<X##Binding>(package); } \
    void register##X##Classes(vplx::PLXPackage* package) { create##X##ClassInfos(package); }

/// A binding whose two classes share one table, `AddRows(rows)` (a template
/// over the side in the binding's file): both initializers and the
/// registration row.
#define Q7RBX_BINDING_ONE_TABLE(X, AddRows)                                                          \
    void X##Binding::initializeImmutable(frame::Rows<X##Binding::Immutable>& rows) { AddRows(rows); } \
    void X##Binding::initializeMutable(frame::Rows<X##Binding::Mutable>& rows) { AddRows(rows); }     \
    Q7RBX_BINDING_REGISTRATION(X)

} // namespace Q7R::bx
