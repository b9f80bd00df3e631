// platform/vplx/include/vplx/plx.h - the host class-object system: names,
// call slots, host objects, signatures, the info bases a module derives from,
// and the class and package being built.
//
// Ownership: every info (package, class, method, property) handed to the host
// belongs to the host from then on; the host never destroys class infos while
// the process runs (host objects may still refer to them). Package, class and
// method infos are allocated through their base's operator new, which takes
// the block from zrMalloc; their operator delete gives it back with zrFree.
// Property infos use the ordinary allocator.
//
// Threads: the whole host runs on one thread; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <qv/qv.h>
#include <zr/zr.h>

namespace vplx {

class PLXClassInfo;
class PLXMethodInfo;
class PLXPropInfo;
class PLXPackage;

using PLXString = std::string;

// ---------------------------------------------------------------------------
// Names

/// An interned host name (class, method or type name). Construction looks the
/// text up in one process-wide hash table (O(1)); equal texts give equal ids,
/// compared by pointer. The text lives as long as the process.
class PLXNameID {
public:
    PLXNameID() noexcept;  ///< the empty name ""
    PLXNameID(const char* text);  // NOLINT: implicit on purpose (signature texts)
    PLXNameID(const std::string& text);
    explicit PLXNameID(std::string_view text);

    const char* c_str() const noexcept { return text_; }
    std::size_t size() const noexcept;
    bool empty() const noexcept { return text_[0] == '\0'; }

    friend bool operator==(PLXNameID a, PLXNameID b) noexcept { return a.text_ == b.text_; }
    friend bool operator!=(PLXNameID a, PLXNameID b) noexcept { return a.text_ != b.text_; }

private:
    const char* text_;
};

struct PLXNameIDHash {
    std::size_t operator()(PLXNameID id) const noexcept {
        return std::hash<const void*>()(static_cast<const void*>(id.c_str()));
    }
};

// ---------------------------------------------------------------------------
// Call slots

/// One input or output slot of a host call: 64 bits whose meaning follows the
/// signature type of its position.
///   "logical scalar"  raw word; an input is true when not 0, a result is 0 or 1
///   "int32 scalar"    the signed 32-bit value, sign-extended to 64 bits
///   "uint32 scalar"   the unsigned 32-bit value, zero-extended
///   "double scalar"   the IEEE 64-bit number
///   "single scalar"   a 64-bit number narrowed to 32 bits on the way in and
///                     widened on the way out (the slot holds a double)
///   every other type  a qvArray* ("char vector", "char", "any", host class
///                     names); null means "nothing written"
/// Output arrays a method stores belong to the host after the call; input
/// arrays stay the caller's (a method that keeps one takes qvShareArray).
class Slot {
public:
    constexpr Slot() noexcept = default;

    static Slot fromArray(qvArray* array) noexcept { Slot s; s.setArray(array); return s; }
    static Slot fromLogical(bool value) noexcept { Slot s; s.setLogical(value); return s; }
    static Slot fromInt32(std::int32_t value) noexcept { Slot s; s.setInt32(value); return s; }
    static Slot fromUInt32(std::uint32_t value) noexcept { Slot s; s.setUInt32(value); return s; }
    static Slot fromDouble(double value) noexcept { Slot s; s.setDouble(value); return s; }
    static Slot fromSingle(float value) noexcept { Slot s; s.setSingle(value); return s; }

    qvArray* array() const noexcept { return reinterpret_cast<qvArray*>(static_cast<std::uintptr_t>(bits_)); }
    bool logical() const noexcept { return bits_ != 0; }
    std::int32_t int32() const noexcept { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_)); }
    std::uint32_t uint32() const noexcept { return static_cast<std::uint32_t>(bits_); }
    double real() const noexcept;
    float single() const noexcept { return static_cast<float>(real()); }
    std::uint64_t word() const noexcept { return bits_; }

    void setArray(qvArray* array) noexcept { bits_ = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(array)); }
    void setLogical(bool value) noexcept { bits_ = value ? 1u : 0u; }
    void setInt32(std::int32_t value) noexcept { bits_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(value)); }
    void setUInt32(std::uint32_t value) noexcept { bits_ = value; }
    void setDouble(double value) noexcept;
    void setSingle(float value) noexcept { setDouble(static_cast<double>(value)); }
    void setWord(std::uint64_t bits) noexcept { bits_ = bits; }

private:
    std::uint64_t bits_ = 0;
};
static_assert(sizeof(Slot) == 8, "a slot is one 64-bit word");

/// How the host carries a signature type in a slot.
enum class SlotKind { None, Logical, Int32, UInt32, Double, Single, Text, Any, Object, FunctionHandle };

/// "void" -> None, the five scalar names, "char vector"/"char" -> Text,
/// "any" -> Any, "function_handle" -> FunctionHandle, every other name (a
/// host class) -> Object.
SlotKind slotKindOf(PLXNameID type) noexcept;
inline bool slotKindIsArray(SlotKind kind) noexcept {
    return kind == SlotKind::Text || kind == SlotKind::Any || kind == SlotKind::Object ||
           kind == SlotKind::FunctionHandle;
}

/// The host's conversion of a script value into the slot form of type.
/// Scalars: any numeric scalar is accepted when its value fits the type exactly
/// ("logical scalar" also takes any number, true when not 0). Texts: a text
/// array. Objects: an object array or an empty array. Function handles: a
/// function handle or an empty array. "any": every array.
/// Array kinds keep the pointer (no new reference). Throws std::runtime_error
/// "expected <type>, got <kind>" otherwise, and for a null array.
Slot slotFromArray(PLXNameID type, qvArray* value);
/// The same when the slot kind of type is known already (kind == slotKindOf(type)).
Slot slotFromArray(SlotKind kind, PLXNameID type, qvArray* value);

/// The host's conversion of an output slot back into a script value: a new
/// scalar array for scalar kinds; for array kinds the slot's own array (its
/// reference passes to the caller), or a new empty array when the slot is null.
qvArray* arrayFromSlot(PLXNameID type, Slot slot);
/// The same by the slot kind of the type (as the host keeps it per method).
qvArray* arrayFromSlot(SlotKind kind, Slot slot);

// ---------------------------------------------------------------------------
// Host objects

/// The requesting client of a call; the stand-in has one, and modules only
/// pass it on.
class PLXClient {
public:
    static const PLXClient* host() noexcept;
};

/// Access levels of members: 0 public, 1 protected, 2 private, 3 none (the
/// member cannot be reached that way at all).
enum MemberAccess : int {
    MemberAccessPublic = 0,
    MemberAccessProtected = 1,
    MemberAccessPrivate = 2,
    MemberAccessNone = 3
};

/// A host object (an element of an object array). It carries its host class
/// and at most one binding to a module handle (see BindingRegistry).
class PLXInterface : public qvObject {
public:
    /// The handle bound to this object when className is the object's class,
    /// any of its superclasses (transitively), or one of the two root classes
    /// of the object's package P, "<P>.Object" and "<P>.ImmutableObject"
    /// ("Q7R.Object" and "Q7R.ImmutableObject" for every "Q7R." class, whatever
    /// superclasses are registered or initialised so far); otherwise null.
    /// Also null when the object is unbound (never bound, removed, retracted)
    /// or deleted. Object classes that no package registers (announcement-only
    /// names) have no superclasses, so only their own name and the package
    /// roots find their handle. Which objects are read-only views is the
    /// module's to know: the host answers both roots for every object.
    virtual void* getHandle(PLXNameID const& className) const = 0;
    /// The host class the object was made or announced under.
    virtual PLXNameID getClassName() const noexcept = 0;
    /// True once the host deleted the object (its class released the binding);
    /// the object itself lives on while arrays still hold it.
    virtual bool isDeleted() const noexcept = 0;

    /// Type tags (qvObject::qvTypeTag) of host objects: every PLXInterface
    /// carries one of the two; the host's own objects the second.
    static constexpr std::uint32_t kInterfaceTag = 0x504c5849u;   // "PLXI"
    static constexpr std::uint32_t kHostObjectTag = 0x504c584fu;  // "PLXO"
    static bool isInterfaceTag(std::uint32_t tag) noexcept { return tag == kInterfaceTag || tag == kHostObjectTag; }

    /// The element as a host object, by its tag (no dynamic_cast); null for
    /// null and for objects of other families.
    static PLXInterface* fromObject(qvObject* object) noexcept {
        return object && isInterfaceTag(object->qvTypeTag()) ? static_cast<PLXInterface*>(object) : nullptr;
    }

protected:
    explicit PLXInterface(std::uint32_t tag = kInterfaceTag) noexcept : qvObject(tag) {}
    ~PLXInterface() = default;
};

/// A counted reference to a host object (null allowed).
class PLXInterfacePtr {
public:
    PLXInterfacePtr() noexcept = default;
    explicit PLXInterfacePtr(PLXInterface* object) noexcept : p_(object) { if (p_) p_->qvAddRef(); }
    PLXInterfacePtr(const PLXInterfacePtr& o) noexcept : PLXInterfacePtr(o.p_) {}
    PLXInterfacePtr(PLXInterfacePtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    PLXInterfacePtr& operator=(PLXInterfacePtr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~PLXInterfacePtr() { if (p_) p_->qvRelease(); }

    PLXInterface* get() const noexcept { return p_; }
    PLXInterface* operator->() const noexcept { return p_; }
    PLXInterface& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept { PLXInterfacePtr().swap(*this); }
    void swap(PLXInterfacePtr& o) noexcept { std::swap(p_, o.p_); }

private:
    PLXInterface* p_ = nullptr;
};

// ---------------------------------------------------------------------------
// Signatures

/// The declared outputs and inputs of a method, in call order. Inputs of an
/// instance method start with the object ("self"). A signature with variable
/// inputs accepts any number of inputs: those at declared positions are
/// converted by their declared types, further ones pass as arrays ("any"),
/// and the method itself refuses too few.
///
/// The contents are counted and shared: a copy shares them with its source,
/// and a signature assigned with assignShared takes the contents of an
/// identical one still in use anywhere in the process (methods built from
/// the same rows share one). The first change made through a signature whose
/// contents are shared gives it contents of its own, so sharing never shows;
/// the last signature to let go of contents frees them.
class PLXMethodSignature {
public:
    struct Argument {
        PLXNameID type;
        PLXString name;
    };
    /// An argument as the builders describe it (the name is copied if it is
    /// kept).
    struct ArgumentView {
        PLXNameID type;
        std::string_view name;
    };

    PLXMethodSignature() noexcept = default;
    PLXMethodSignature(const PLXMethodSignature& other) noexcept;
    PLXMethodSignature(PLXMethodSignature&& other) noexcept : contents_(other.contents_) { other.contents_ = nullptr; }
    PLXMethodSignature& operator=(const PLXMethodSignature& other) noexcept;
    PLXMethodSignature& operator=(PLXMethodSignature&& other) noexcept;
    ~PLXMethodSignature();

    /// A new empty signature; whoever receives it owns it (plain delete).
    static PLXMethodSignature* createMethodSignature();

    void addInput(PLXNameID type, PLXString name);
    void addOutput(PLXNameID type, PLXString name);
    /// Room for n inputs in all (the builder knows how many come).
    void reserveInputs(std::size_t n);
    /// The marker for a variable number of further inputs.
    void setVariableInputs(bool variable = true);

    /// Replaces the contents with these inputs and outputs: those of an
    /// identical signature in use when there is one (nothing is built then),
    /// else new contents that later identical assignments share.
    void assignShared(const ArgumentView* inputs, std::size_t inputCount, const ArgumentView* outputs,
                      std::size_t outputCount, bool variableInputs = false);

    const std::vector<Argument>& inputs() const noexcept;
    const std::vector<Argument>& outputs() const noexcept;
    std::size_t numberOfInputs() const noexcept { return inputs().size(); }
    std::size_t numberOfOutputs() const noexcept { return outputs().size(); }
    bool hasVariableInputs() const noexcept;

    /// Whether both signatures hold the very same contents (not merely equal ones).
    bool sharesContentsWith(const PLXMethodSignature& other) const noexcept {
        return contents_ != nullptr && contents_ == other.contents_;
    }
    /// Number of distinct shared contents alive in the process (those made by
    /// assignShared and still held by some signature).
    static std::size_t sharedContentsCount() noexcept;
    /// Signatures holding those shared contents, over all of them.
    static std::size_t sharedContentsHolders() noexcept;
    /// Signatures holding this one's contents, this one included (0 when empty).
    std::size_t holders() const noexcept;

    struct Contents;

private:
    Contents& writable();

    Contents* contents_ = nullptr;
};

/// The value type of a property.
class PLXDataTypePtr {
public:
    PLXDataTypePtr() noexcept = default;
    explicit PLXDataTypePtr(PLXNameID type) noexcept : type_(type), set_(true) {}
    explicit PLXDataTypePtr(const char* type) : PLXDataTypePtr(PLXNameID(type ? type : "")) {}
    PLXNameID getName() const noexcept { return type_; }
    explicit operator bool() const noexcept { return set_; }

private:
    PLXNameID type_;
    bool set_ = false;
};

// ---------------------------------------------------------------------------
// Info bases. Every virtual operation has the host's default except where a
// module must answer (marked pure). The order of declaration is the slot order.

namespace detail {
/// Counts infos a module made but has not handed to the host yet (and that
/// were not destroyed either): "vplx.pendingInfos". An info the host took is
/// the host's for good, so lazy class initialisation keeps the figure level.
class InfoOwnership {
protected:
    InfoOwnership() noexcept;
    InfoOwnership(const InfoOwnership&) noexcept;
    InfoOwnership& operator=(const InfoOwnership&) noexcept { return *this; }
    ~InfoOwnership();

public:
    /// Called by the host when it takes the info over.
    void markHostOwned() noexcept;
    bool isHostOwned() const noexcept { return hostOwned_; }

private:
    bool hostOwned_ = false;
};

/// Allocation of host infos: blocks from zrMalloc, given back with zrFree by
/// the deleting destructors (PLXClassInfo::operator new and its siblings).
class ZrAllocated {
public:
    static void* operator new(std::size_t size) { return zrMalloc(size); }
    static void operator delete(void* block) noexcept { zrFree(block); }
};
} // namespace detail

/// Package record a module hands to PLXPackage::addPackage.
class PLXPackageInfo : public detail::ZrAllocated, public detail::InfoOwnership {
public:
    PLXPackageInfo() = default;
    virtual ~PLXPackageInfo();
    virtual const char* getName() const = 0;
    virtual const char* getDescription() const;
    virtual const char* getDetailedDescription() const;
    virtual PLXPackageInfo* attemptToLoadSubPackage(const char* name);
    virtual PLXClassInfo* attemptToLoadClass(const char* name);
    virtual PLXMethodInfo* attemptToLoadFunction(const char* name);
    virtual void* attemptToLoadType(const char* name);
    virtual void* getMethodSelector();
    /// Fills the package; the host may call it more than once.
    virtual void initializePackage(PLXPackage* package);
    virtual bool isDestructible() const;
    virtual bool isLocked() const;
};

/// The class being built, handed to PLXClassInfo::initializeClass.
class PLXClass {
public:
    /// Full host name ("Q7R.Model"); the text lives as long as the process.
    virtual const char* getName() const = 0;
    /// Appends a superclass; the three flags are recorded and listed, the
    /// stand-in gives them no further meaning.
    virtual void addSuperclass(PLXNameID const& superclass, bool flag1, bool flag2, bool flag3) = 0;
    /// Takes the method info over. Same-named methods are overloads, told
    /// apart by their signatures.
    virtual void addMethod(PLXMethodInfo* method) = 0;
    /// Takes the property info over.
    virtual void addProperty(PLXPropInfo* property) = 0;

    /// Registers a class that belongs to no package, known by its bare name.
    static void addGlobalClass(PLXClassInfo* info);

protected:
    ~PLXClass() = default;
};

/// Class record a module hands to PLXPackage::addClass.
class PLXClassInfo : public detail::ZrAllocated, public detail::InfoOwnership {
public:
    PLXClassInfo() = default;
    virtual ~PLXClassInfo();
    /// Short name without the package ("Model").
    virtual const char* getName() const = 0;
    virtual const char* getDescription() const;
    virtual const char* getDetailedDescription() const;
    virtual MemberAccess getAccess() const;
    /// Registers superclasses, methods and properties; the host calls it once
    /// per class, lazily, the first time the class is used.
    virtual void initializeClass(PLXClass* cls, const PLXClient* client) = 0;
    virtual void* newInstanceStorage();
    /// Called once when the host deletes a bound host object of the class,
    /// after the host removed the binding; handle is the object's handle.
    virtual void releaseInstance(void* unused, void* handle);
    virtual bool hasInstanceRelease() const;
    virtual bool isHidden() const;
    virtual bool isPropertyNameReservedByThisClass(const char* name) const;
    virtual bool canOtherClassContainThisClass(const char* other) const;
    virtual bool canThisClassContainOtherClass(const char* other) const;
    virtual bool isHandleClass() const;
    virtual bool isEnumeration() const;
    virtual MemberAccess getConnectAccess() const;
    virtual int getConnectivity() const;
    virtual void* getCustomConnector() const;
    virtual bool isAbstract() const;
    virtual bool isSealed() const;
    virtual bool isPropertyTruncationAllowed() const;
    virtual bool isConstructedOnLoad() const;
    virtual bool arePropertiesCaseInsensitive() const;
    virtual bool isInstanceLeaf() const;
    virtual bool isDestructible() const;
    virtual bool isLocked() const;
    virtual PLXPropInfo* attemptToLoadProperty(const char* name);
    virtual PLXMethodInfo* attemptToLoadMethod(const char* name);
    virtual void* attemptToLoadEvent(const char* name);
    virtual void instanceLoaded(void* handle);
    virtual bool customSave(void* handle);
    virtual bool customLoad(void* handle);
    virtual const char* getModule() const;
    virtual bool areClassFunctionsAllowed() const;
};

/// Method record (methods, constructors, package functions).
class PLXMethodInfo : public detail::ZrAllocated, public detail::InfoOwnership {
public:
    PLXMethodInfo() = default;
    virtual ~PLXMethodInfo();
    virtual const char* getName() const = 0;
    virtual const char* getDescription() const;
    virtual const char* getDetailedDescription() const;
    virtual MemberAccess getMemberAccess() const;
    /// A new signature owned by the caller. The host asks once, when the
    /// method is added, and keeps the answer.
    virtual PLXMethodSignature* getMethodSignature() const = 0;
    /// One call. outputCount comes in as the number of outputs asked for and
    /// is set to the number given; outputs has room for at least
    /// max(asked, declared, 1) slots, all zero on entry (a constructor finds
    /// the object under construction in output 0); inputs holds inputCount
    /// slots in signature order (see Slot). The host catches every exception
    /// a method throws and turns it into a host error with its what() text.
    virtual void invoke(const PLXClient* client, std::uint32_t* outputCount, Slot* outputs,
                        std::uint32_t inputCount, Slot* inputs) = 0;
    virtual bool isFirstArgDispatch() const;
    virtual bool isStatic() const;
    virtual bool isAbstract() const;
    virtual bool isSealed() const;
    virtual bool isVisible() const;
    virtual bool isDestructible() const;
    virtual bool isLocked() const;
    virtual bool doesMethodOverrideAllSignatures() const;
};

/// Property record. getValue gives a new array (the host reads it, then hands
/// it back to releaseValue); setValue takes a borrowed array.
class PLXPropInfo : public detail::InfoOwnership {
public:
    PLXPropInfo() = default;
    virtual ~PLXPropInfo();
    virtual const char* getName() const = 0;
    virtual const char* getDescription() const;
    virtual const char* getDetailedDescription() const;
    virtual qvArray* getDefaultValue() const;
    virtual PLXDataTypePtr getDataType() const;
    virtual MemberAccess getGetAccess() const;
    virtual MemberAccess getSetAccess() const;
    // Flag queries; PropertyImplBase answers them from its attribute word
    // (bits 0-10, then the inverse of bit 11, then bits 12-14; bit 15 below).
    virtual bool isDefined() const;
    virtual bool isConstant() const;
    virtual bool isDependent() const;
    virtual bool isTransient() const;
    virtual bool isHidden() const;
    virtual bool isAbortSet() const;
    virtual bool isGetObservable() const;
    virtual bool isSetObservable() const;
    virtual bool isNonCopyable() const;
    virtual bool isPartialMatchable() const;
    virtual bool isAbstract() const;
    virtual bool isStored() const;
    virtual bool isDisplayHidden() const;
    virtual bool isStatic() const;
    virtual bool isCustomAccess() const;
    virtual const char* getGrandfatheredProp() const;
    virtual qvArray* getValue(PLXInterface* object) = 0;
    virtual void setValue(PLXInterface* object, qvArray* value);
    virtual void releaseValue(PLXInterface* object, qvArray* value);
    virtual bool isEventSource() const;
    virtual bool isDestructible() const;
    virtual void* getInterfaces() const;
    virtual void* getVQArrays() const;
};

/// The package being filled, handed to PLXPackageInfo::initializePackage.
class PLXPackage {
public:
    /// Registers a package; the host takes the info over, asks its name now
    /// and initialises the package on first use (or on request).
    static void addPackage(PLXPackageInfo* info);

    virtual const char* getName() const = 0;
    /// Takes the class info over; the class is known as "<package>.<name>",
    /// in the order of addition. A second info under a known name (a repeated
    /// package initialisation) is destroyed, the first stays; adding the very
    /// same info again is ignored.
    virtual void addClass(PLXClassInfo* info) = 0;
    /// Takes the method info over as a package function (same overload and
    /// duplicate rules as classes: a repeat of name and signature is dropped).
    virtual void addFunction(PLXMethodInfo* method) = 0;

protected:
    ~PLXPackage() = default;
};

} // namespace vplx

// Element access of object arrays. Both answer a null pointer when the array
// is null, empty, not an object array or shorter than index + 1.
vplx::PLXInterfacePtr omGetArrayElement(const qvArray* array, std::size_t index);
vplx::PLXInterfacePtr plxiGetArrayElement(const qvArray* array, std::size_t index);
