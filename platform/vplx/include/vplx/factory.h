// platform/vplx/include/vplx/factory.h - the host factory: ready-made method,
// constructor and property records, class-info bases, typed value accessors,
// and the binding registry that ties module handles to host objects.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include <vplx/plx.h>

namespace vplx {
namespace factory {

// ---------------------------------------------------------------------------
// Attribute words

/// Flag word of a method. The host reads: 2 sealed, 8 static (class-level,
/// the object is not passed), 512 defining, 4096 hidden (not listed as visible;
/// also keeps the static rule from adding 8). The two readers give bit 0 and
/// bit 9.
class MethodAttributes {
public:
    enum : std::uint32_t { Sealed = 2u, Static = 8u, Defining = 512u, Hidden = 4096u };

    MethodAttributes() noexcept = default;
    explicit MethodAttributes(std::uint32_t word) noexcept : word_(word) {}
    MethodAttributes(const MethodAttributes&) noexcept = default;
    MethodAttributes& operator=(const MethodAttributes&) noexcept = default;

    virtual bool isAbstract() const noexcept { return (word_ & 1u) != 0; }
    virtual bool isDefining() const noexcept { return (word_ & Defining) != 0; }

    std::uint32_t word() const noexcept { return word_; }
    void setWord(std::uint32_t word) noexcept { word_ = word; }
    bool has(std::uint32_t bits) const noexcept { return (word_ & bits) == bits; }

    friend MethodAttributes operator|(MethodAttributes a, MethodAttributes b) noexcept {
        return MethodAttributes(a.word_ | b.word_);
    }

private:
    std::uint32_t word_ = 0;
};

/// The static rule of the host's method template for class-level methods:
/// 8 is or-ed into the word unless the word holds 4096.
inline MethodAttributes applyStaticRule(MethodAttributes attributes) noexcept {
    if (!attributes.has(MethodAttributes::Hidden)) attributes.setWord(attributes.word() | MethodAttributes::Static);
    return attributes;
}

/// Flag word of a property, passed by value; PropertyImplBase maps its bits to
/// the flag queries and the access rules.
using PropertyAttributes = std::uint32_t;

// ---------------------------------------------------------------------------
// Method records

/// A method info holding a name, an attribute word, a description and an owned
/// signature (empty at construction; fill it in place or replace it). The word
/// may change after construction. isStatic/isSealed/isVisible read bits 8, 2
/// and 4096 of the word at the time they are asked.
class VplxMethod : public PLXMethodInfo {
public:
    VplxMethod(const char* name, MethodAttributes attributes, const char* description);
    ~VplxMethod() override;
    VplxMethod(const VplxMethod&) = delete;
    VplxMethod& operator=(const VplxMethod&) = delete;

    const char* getName() const override { return name_.c_str(); }
    const char* getDescription() const override { return description_.c_str(); }
    const char* getDetailedDescription() const override { return description_.c_str(); }
    /// A copy of the owned signature (the caller owns the copy).
    PLXMethodSignature* getMethodSignature() const override;
    bool isStatic() const override { return attributes_.has(MethodAttributes::Static); }
    bool isSealed() const override { return attributes_.has(MethodAttributes::Sealed); }
    bool isVisible() const override { return !attributes_.has(MethodAttributes::Hidden); }

    MethodAttributes& attributes() noexcept { return attributes_; }
    const MethodAttributes& attributes() const noexcept { return attributes_; }
    void setAttributes(MethodAttributes attributes) noexcept { attributes_ = attributes; }

    /// The owned signature, to be filled before the method is added.
    PLXMethodSignature* signature() const noexcept { return signature_; }
    /// Replaces the owned signature (takes ownership; null gives an empty one).
    void setSignature(PLXMethodSignature* signature);

private:
    std::string name_;
    std::string description_;
    MethodAttributes attributes_;
    PLXMethodSignature* signature_;
};

namespace impl {

/// A method bound to a body through an invoker: invoke passes the record and
/// the host's five arguments unchanged to the invoker, which reads the body
/// back with body<B>(), converts the inputs, calls the body and stores the
/// result. The body is any trivially copyable callable handle of at most two
/// words: a function pointer or a pointer to member (function). The record
/// adds nothing and catches nothing.
class MethodImpl : public VplxMethod {
public:
    using InvokerFunction = void (*)(const MethodImpl& method, const PLXClient* client,
                                     std::uint32_t* outputCount, Slot* outputs,
                                     std::uint32_t inputCount, Slot* inputs);

    MethodImpl(const char* name, MethodAttributes attributes, const char* description);

    /// A method for a class-level function: the static rule applied to
    /// attributes (word 0 becomes 8; a word holding 4096 stays as it is).
    static MethodImpl* createStatic(const char* name, MethodAttributes attributes, const char* description);
    /// Applies the static rule to this record's word.
    void makeStatic() noexcept { setAttributes(applyStaticRule(attributes())); }

    void setInvoker(InvokerFunction invoker) noexcept { invoker_ = invoker; }
    InvokerFunction invoker() const noexcept { return invoker_; }

    template <class Body>
    void setBody(Body body) noexcept {
        static_assert(std::is_trivially_copyable<Body>::value && sizeof(Body) <= sizeof(BodyStorage),
                      "a method body is a function pointer or a pointer to member");
        std::memset(&body_, 0, sizeof body_);
        std::memcpy(&body_, &body, sizeof(Body));
    }
    template <class Body>
    Body body() const noexcept {
        static_assert(std::is_trivially_copyable<Body>::value && sizeof(Body) <= sizeof(BodyStorage),
                      "a method body is a function pointer or a pointer to member");
        Body b;
        std::memcpy(&b, &body_, sizeof(Body));
        return b;
    }

    /// Calls the invoker; a record without one raises "method has no invoker".
    void invoke(const PLXClient* client, std::uint32_t* outputCount, Slot* outputs,
                std::uint32_t inputCount, Slot* inputs) override;

private:
    struct BodyStorage {
        alignas(std::max_align_t) unsigned char bytes[2 * sizeof(void*)];
    };
    InvokerFunction invoker_ = nullptr;
    BodyStorage body_{};
};

/// A constructor record: a MethodImpl named by the class it constructs. The
/// host recognises a constructor by its name (the class's full name), puts the
/// object under construction into output 0 and passes the declared inputs.
class VplxConstructor : public MethodImpl {
public:
    using MethodImpl::MethodImpl;
};

/// Signature builder. Arguments after the two texts: the self type (a host
/// class name, or nullptr for a function without object), then any number of
/// further input types, then optionally the signature to fill (a
/// PLXMethodSignature*; without it a new signature is returned, owned by the
/// caller). argumentNames names the further inputs (not self), separated by
/// "," with optional blanks; missing names are "", the self input is "self".
/// outputType "void" (or null / "") declares no output; any other type one
/// output named "result". Returns the signature filled.
struct Invoker {
    template <class... Args>
    static PLXMethodSignature* createSignature(const char* argumentNames, const char* outputType, Args... args) {
        const char* types[sizeof...(Args) + 1] = {};
        PLXMethodSignature* target = nullptr;
        std::size_t n = 0;
        collect(types, n, target, args...);
        return createSignatureFromList(argumentNames, outputType, types, n, target);
    }

    /// The non-template core: types[0] is the self type or null, the rest the
    /// further inputs (null entries are skipped).
    static PLXMethodSignature* createSignatureFromList(const char* argumentNames, const char* outputType,
                                                      const char* const* types, std::size_t count,
                                                      PLXMethodSignature* target);

private:
    static void collect(const char**, std::size_t&, PLXMethodSignature*&) {}
    template <class First, class... Rest>
    static void collect(const char** types, std::size_t& n, PLXMethodSignature*& target, First first, Rest... rest) {
        if constexpr (std::is_same<First, PLXMethodSignature*>::value) {
            static_assert(sizeof...(Rest) == 0, "the signature to fill comes last");
            target = first;
        } else if constexpr (std::is_same<First, std::nullptr_t>::value) {
            types[n++] = nullptr;
        } else {
            static_assert(std::is_convertible<First, const char*>::value,
                          "signature types are texts (or nullptr for no self)");
            types[n++] = first;
        }
        collect(types, n, target, rest...);
    }
};

} // namespace impl

// ---------------------------------------------------------------------------
// Typed value accessors

/// How a value of type V crosses a slot. The host supplies bool, int32_t,
/// uint32_t, double, float and std::string ("char"); a binding specialises it
/// for its own value types. Members:
///   static const char* typeName();            host type name
///   static void toSlot(const V&, Slot&);      result form (arrays: a new array)
///   static V fromSlot(const Slot&);           input form (arrays are borrowed)
template <class V, class Enable = void>
struct HostValueTraits;

/// How a host object becomes a reference of class K, for ClassGetter and
/// ClassSetter. A binding specialises it:
///   static void fromHost(K& reference, PLXInterface& object);
template <class K, class Enable = void>
struct HostObjectTraits;

template <>
struct HostValueTraits<bool> {
    static const char* typeName() noexcept { return "logical scalar"; }
    static void toSlot(bool v, Slot& s) noexcept { s.setLogical(v); }
    static bool fromSlot(const Slot& s) noexcept { return s.logical(); }
};
template <>
struct HostValueTraits<std::int32_t> {
    static const char* typeName() noexcept { return "int32 scalar"; }
    static void toSlot(std::int32_t v, Slot& s) noexcept { s.setInt32(v); }
    static std::int32_t fromSlot(const Slot& s) noexcept { return s.int32(); }
};
template <>
struct HostValueTraits<std::uint32_t> {
    static const char* typeName() noexcept { return "uint32 scalar"; }
    static void toSlot(std::uint32_t v, Slot& s) noexcept { s.setUInt32(v); }
    static std::uint32_t fromSlot(const Slot& s) noexcept { return s.uint32(); }
};
template <>
struct HostValueTraits<double> {
    static const char* typeName() noexcept { return "double scalar"; }
    static void toSlot(double v, Slot& s) noexcept { s.setDouble(v); }
    static double fromSlot(const Slot& s) noexcept { return s.real(); }
};
template <>
struct HostValueTraits<float> {
    static const char* typeName() noexcept { return "single scalar"; }
    static void toSlot(float v, Slot& s) noexcept { s.setSingle(v); }
    static float fromSlot(const Slot& s) noexcept { return s.single(); }
};
template <>
struct HostValueTraits<std::string> {
    static const char* typeName() noexcept { return "char"; }
    static void toSlot(const std::string& v, Slot& s) { s.setArray(qvCreateStringN(v.data(), v.size())); }
    /// Throws std::runtime_error when the slot holds no text.
    static std::string fromSlot(const Slot& s);
};

namespace impl {

/// Reads a property value into a slot (in the form of its type name).
class Getter {
public:
    virtual void get(Slot& result, PLXInterface& object) const = 0;
    virtual const char* getTypeName() const = 0;
    virtual ~Getter();
    /// Clean-up after the host read a value: calls the hook if one is set and,
    /// for values that cross as arrays, destroys the array.
    virtual void release(PLXInterface* object, qvArray* value) const = 0;
};

/// Writes a property value from a slot.
class Setter {
public:
    virtual void set(PLXInterface& object, const Slot& value) const = 0;
    virtual const char* getTypeName() const = 0;
    virtual ~Setter();
};

/// Getter over a const member function of K returning R (normally V).
template <class V, class K, class Member, class R = V>
class ClassGetter : public Getter {
public:
    using Hook = void (*)(PLXInterface* object, qvArray* value);
    explicit ClassGetter(Member member, Hook hook = nullptr) noexcept : member_(member), hook_(hook) {}

    void get(Slot& result, PLXInterface& object) const override {
        result = Slot();
        K reference{};
        HostObjectTraits<K>::fromHost(reference, object);
        HostValueTraits<std::decay_t<R>>::toSlot((reference.*member_)(), result);
    }
    const char* getTypeName() const override { return HostValueTraits<std::decay_t<V>>::typeName(); }
    void release(PLXInterface* object, qvArray* value) const override {
        if (hook_) hook_(object, value);
        if (slotKindIsArray(slotKindOf(getTypeName()))) qvDestroyArray(value);
    }

private:
    Member member_;
    Hook hook_;
};

/// Setter over a const member function of K taking the value (V const&).
template <class VArg, class K, class Member>
class ClassSetter : public Setter {
public:
    using V = std::decay_t<VArg>;
    explicit ClassSetter(Member member) noexcept : member_(member) {}

    void set(PLXInterface& object, const Slot& value) const override {
        K reference{};
        HostObjectTraits<K>::fromHost(reference, object);
        V v = HostValueTraits<V>::fromSlot(value);
        (reference.*member_)(v);
    }
    const char* getTypeName() const override { return HostValueTraits<V>::typeName(); }

private:
    Member member_;
};

/// Property record with a name, a description and an attribute word.
/// Flag queries read bits 0-10, the inverse of bit 11, bits 12-14 and bit 15.
/// Get access: 1 if bit 21, else 2 if bit 22, else 3 if bit 20, else 0.
/// Set access: 1 if bit 24, else 2 if bit 25, else 3 if bit 23, else 0.
class PropertyImplBase : public PLXPropInfo {
public:
    PropertyImplBase(const char* name, const char* description, PropertyAttributes attributes);
    ~PropertyImplBase() override;

    const char* getName() const override { return name_.c_str(); }
    const char* getDescription() const override { return description_.c_str(); }
    const char* getDetailedDescription() const override { return getDescription(); }
    MemberAccess getGetAccess() const override;
    MemberAccess getSetAccess() const override;
    bool isDefined() const override { return bit(0); }
    bool isConstant() const override { return bit(1); }
    bool isDependent() const override { return bit(2); }
    bool isTransient() const override { return bit(3); }
    bool isHidden() const override { return bit(4); }
    bool isAbortSet() const override { return bit(5); }
    bool isGetObservable() const override { return bit(6); }
    bool isSetObservable() const override { return bit(7); }
    bool isNonCopyable() const override { return bit(8); }
    bool isPartialMatchable() const override { return bit(9); }
    bool isAbstract() const override { return bit(10); }
    bool isStored() const override { return !bit(11); }
    bool isDisplayHidden() const override { return bit(12); }
    bool isStatic() const override { return bit(13); }
    bool isCustomAccess() const override { return bit(14); }
    bool isEventSource() const override { return bit(15); }

    PropertyAttributes attributes() const noexcept { return attributes_; }

protected:
    bool bit(unsigned n) const noexcept { return ((attributes_ >> n) & 1u) != 0; }

private:
    std::string name_;
    std::string description_;
    PropertyAttributes attributes_;
};

/// Property over an owned getter and an owned setter (either may be null).
/// Data type: the getter's type name, else the setter's. Get access is 3
/// without a getter, set access 3 without a setter, else the bit rules.
/// getValue: the getter's slot as a new array (host conversion of its type);
/// setValue: the host converts the array to the setter's slot form first;
/// without a setter it raises "Property '<name>' is read-only" (without a
/// getter, getValue raises "Property '<name>' cannot be read").
class PropertyImpl : public PropertyImplBase {
public:
    PropertyImpl(const char* name, const char* description, PropertyAttributes attributes,
                 Getter* getter, Setter* setter);
    ~PropertyImpl() override;
    PropertyImpl(const PropertyImpl&) = delete;
    PropertyImpl& operator=(const PropertyImpl&) = delete;

    PLXDataTypePtr getDataType() const override;
    MemberAccess getGetAccess() const override;
    MemberAccess getSetAccess() const override;
    qvArray* getValue(PLXInterface* object) override;
    void setValue(PLXInterface* object, qvArray* value) override;
    void releaseValue(PLXInterface* object, qvArray* value) override;

    const Getter* getter() const noexcept { return getter_; }
    const Setter* setter() const noexcept { return setter_; }

private:
    Getter* getter_;
    Setter* setter_;
};

} // namespace impl

// ---------------------------------------------------------------------------
// Class-info bases

/// Class info holding its short name and description (owned copies); the
/// detailed description answers what getDescription answers.
class VplxFactoryClassInfo : public PLXClassInfo {
public:
    VplxFactoryClassInfo(const char* name, const char* description);
    ~VplxFactoryClassInfo() override;

    const char* getName() const override { return name_.c_str(); }
    const char* getDescription() const override { return description_.c_str(); }
    const char* getDetailedDescription() const override { return getDescription(); }

private:
    std::string name_;
    std::string description_;
};

namespace basic {

/// The host's registry of bindings between module handles and host objects.
/// One host object per handle: the first announcement of a handle makes a
/// host object of the named class (registered or not) and binds it; later
/// announcements of the same handle answer that object whatever name they
/// give. The registry does not keep host objects alive: an object whose last
/// array goes away is deleted like an explicitly deleted one (its binding
/// removed, then its class info's releaseInstance called once).
class BindingRegistry {
public:
    /// A new array holding the one host object of handle (new: isNew true).
    /// A null handle answers a new empty array and isNew false.
    static qvArray* announce(void* handle, PLXNameID const& className, bool& isNew);
    static qvArray* announce(void* handle, PLXNameID const& className);
    /// announce when the caller knows the owner of handle: owner must be what
    /// the installed resolvers answer for it (see setOwnerResolver); no
    /// resolver is asked then.
    static qvArray* announceOwned(void* handle, void const* owner, PLXNameID const& className, bool& isNew);
    /// Binds handle to the object in element 0 of hostObjectUnderConstruction
    /// (an array the host passed as output 0 of a constructor). Raises an error
    /// when the array holds no host object, or when the handle is bound to
    /// another object. The flag is recorded, not interpreted.
    static void announceForConstructor(void* handle, PLXNameID const& className,
                                       qvArray* hostObjectUnderConstruction, bool flag);
    /// Drops the binding of handle (unknown handles are ignored); the host
    /// object stays, unbound: its handle lookups answer null and deleting it
    /// calls no releaseInstance.
    static void remove(void* handle);
    /// Drops every binding whose handle belongs to object (see
    /// setOwnerResolver), with the same effect as remove.
    static void retract(void const* object);
    /// Installs how the owner of a handle is found; asked once per binding, at
    /// announcement. Without a resolver the owner is the handle. Each module
    /// (library) may install its own: they are asked in order of installation
    /// and the first answer that is neither null nor the handle itself wins
    /// (so a resolver answers null or the handle for handles it does not know).
    /// Installing the same resolver again changes nothing; null removes all.
    static void setOwnerResolver(void const* (*resolver)(void const* handle));
    /// Number of live bindings.
    static std::size_t size() noexcept;
};

} // namespace basic

/// Class info of classes whose host objects are bound to handles. With
/// OwnsHandle 0, releaseInstance only removes the binding (derived classes
/// add the release of what the handle stands for); with 1 it also deletes the
/// handle as a T*.
template <class T, int OwnsHandle>
class HandleClassInfo : public VplxFactoryClassInfo {
public:
    using VplxFactoryClassInfo::VplxFactoryClassInfo;

    void* newInstanceStorage() override { return nullptr; }
    void releaseInstance(void*, void* handle) override {
        basic::BindingRegistry::remove(handle);
        if constexpr (OwnsHandle != 0) delete static_cast<T*>(handle);
    }
    bool hasInstanceRelease() const override { return true; }
    bool isHandleClass() const override { return true; }
};

/// Class info of value classes whose host objects are bound to heap values.
/// The base's releaseInstance only removes the binding.
template <class T, class U>
class NonHandleClassInfo : public VplxFactoryClassInfo {
public:
    using VplxFactoryClassInfo::VplxFactoryClassInfo;

    void releaseInstance(void*, void* handle) override { basic::BindingRegistry::remove(handle); }
    bool hasInstanceRelease() const override { return true; }
    bool isHandleClass() const override { return false; }
};

} // namespace factory
} // namespace vplx
