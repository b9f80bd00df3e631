// platform/vplx/src/infos.cpp - names, slot conversions, the default virtual
// operations of the info bases, and the host factory's records.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "host.h"

namespace vplx {

// ---------------------------------------------------------------------------
// Names

namespace {
// Interned texts: the map's keys view into the stored copies, which never move
// or die, so a lookup by any string_view costs one hash and no allocation.
struct NameTable {
    // The keys view the character copies made by intern, not the caller's text, so an entry stays
    // valid after the caller's string is gone. No entry is ever erased here, which is what lets
    // other code keep a returned pointer.
    std::unordered_map<std::string_view, const char*> names;

    /// Texts come mostly from the same places (a module's static rows): a
    /// small cache by the caller's pointer answers those without hashing. An
    /// entry is taken only when the text there still reads the same (the
    /// pointer may be a temporary's, reused for another text).
    struct Recent {
        const char* from = nullptr;
        const char* interned = nullptr;
    };
    Recent recent[512];

    // Equal texts give the same pointer back, whichever overload they came through. A null pointer
    // counts as the empty text.
    const char* intern(const char* text) {
        if (!text) return intern(std::string_view());
        // The slot comes from the address alone: 0x1008 shifted right by 3 is 513, and 513 & 511
        // is slot 1. Addresses 4096 bytes apart share a slot and simply displace each other, which
        // costs a hash lookup but never a wrong answer.
        Recent& r = recent[(reinterpret_cast<std::uintptr_t>(text) >> 3) & 511];
        // An unused slot has a null from, and text is not null here, so strcmp is never reached
        // with a null interned pointer.
        if (r.from == text && std::strcmp(text, r.interned) == 0) return r.interned;
        const char* interned = intern(std::string_view(text));
        r = Recent{text, interned};
        return interned;
    }

    const char* intern(std::string_view text) {
        auto it = names.find(text);
        if (it != names.end()) return it->second;
        char* copy = new char[text.size() + 1];
        if (!text.empty()) std::memcpy(copy, text.data(), text.size());  // an empty view may have no data
        copy[text.size()] = '\0';
        // The key has to be built over copy. A key over the parameter would dangle as soon as the
        // caller's buffer went away.
        names.emplace(std::string_view(copy, text.size()), copy);
        return copy;
    }
};
NameTable& nameTable() {
    static NameTable* table = new NameTable;  // lives as long as the process
    return *table;
}
} // namespace

PLXNameID::PLXNameID() noexcept : text_("") {}
PLXNameID::PLXNameID(const char* text) : text_(nameTable().intern(text)) {}
PLXNameID::PLXNameID(const std::string& text) : text_(nameTable().intern(text)) {}
PLXNameID::PLXNameID(std::string_view text) : text_(nameTable().intern(text)) {}
std::size_t PLXNameID::size() const noexcept { return std::strlen(text_); }

// ---------------------------------------------------------------------------
// Slots

double Slot::real() const noexcept {
    // Copying the bytes reads the stored pattern as a double without breaking the aliasing rules;
    // setDouble is the exact inverse.
    double d;
    std::memcpy(&d, &bits_, sizeof d);
    return d;
}

void Slot::setDouble(double value) noexcept { std::memcpy(&bits_, &value, sizeof value); }

// Maps a type name to the way its values travel in a slot. Any name not listed, such as that of a
// class, falls through to Object, so a new scalar type must be added here or its values will be
// demanded as objects.
SlotKind slotKindOf(PLXNameID type) noexcept {
    // The names are built on the first call only; later calls just compare.
    static const PLXNameID voidType("void"), empty, logical("logical scalar"), int32("int32 scalar"),
        uint32("uint32 scalar"), real("double scalar"), single("single scalar"), charVector("char vector"),
        chars("char"), any("any"), functionHandle("function_handle");
    if (type == voidType || type == empty) return SlotKind::None;
    if (type == logical) return SlotKind::Logical;
    if (type == int32) return SlotKind::Int32;
    if (type == uint32) return SlotKind::UInt32;
    if (type == real) return SlotKind::Double;
    if (type == single) return SlotKind::Single;
    if (type == charVector || type == chars) return SlotKind::Text;
    if (type == any) return SlotKind::Any;
    if (type == functionHandle) return SlotKind::FunctionHandle;
    return SlotKind::Object;
}

namespace {
[[noreturn]] void wrongKind(PLXNameID type, const qvArray* value) {
    throw std::runtime_error(detail::message(detail::Msg::WrongKind,
                                             {type.c_str(), value ? qvKindName(qvGetKind(value)) : "nothing"}));
}

// True for a whole number within [lo, hi]. NaN fails because it is unequal to itself, and the
// infinities pass the floor test but fail the range. Callers rely on this before casting, since
// converting an out-of-range double to an integer is undefined.
bool integral(double v, double lo, double hi) { return std::floor(v) == v && v >= lo && v <= hi; }
} // namespace

Slot slotFromArray(PLXNameID type, qvArray* value) { return slotFromArray(slotKindOf(type), type, value); }

// Works in two stages: kinds that carry an array return from the first switch, and scalar kinds go
// on to be read as one number. The type serves only the error text, so a caller that already knows
// the kind avoids the name comparisons.
Slot slotFromArray(SlotKind kind, PLXNameID type, qvArray* value) {
    // Null is refused for every kind, even Any, before any call looks at the array; the message
    // then says "nothing" in place of a kind name.
    if (!value) wrongKind(type, value);
    switch (kind) {
    case SlotKind::None:
    case SlotKind::Any: return Slot::fromArray(value);
    case SlotKind::Text:
        if (!qvIsText(value)) wrongKind(type, value);
        return Slot::fromArray(value);
    case SlotKind::Object:
        // An empty array is let through as well as an object, so code taking an Object slot must
        // be ready for it. Function handles below follow the same rule.
        if (qvGetKind(value) != qvKindObject && qvGetKind(value) != qvKindEmpty) wrongKind(type, value);
        return Slot::fromArray(value);
    case SlotKind::FunctionHandle:
        if (qvGetKind(value) != qvKindFunctionHandle && qvGetKind(value) != qvKindEmpty) wrongKind(type, value);
        return Slot::fromArray(value);
    default: break;
    }
    // From here on the value must be a single number; a matrix or a text ends in the error.
    if (!qvIsNumericScalar(value)) wrongKind(type, value);
    double v = qvGetScalarValue(value);
    switch (kind) {
    // Any nonzero value counts as true, so 0.5 and -1 both give true.
    case SlotKind::Logical: return Slot::fromLogical(v != 0.0);
    case SlotKind::Int32:
        // An array already of the wanted kind is read directly and needs no range test. Other
        // numeric kinds come through the double: 3.0 becomes 3, while 2.5 and 2147483648.0 are
        // refused.
        if (qvGetKind(value) == qvKindInt32) return Slot::fromInt32(qvGetInt32Value(value));
        if (!integral(v, -2147483648.0, 2147483647.0)) wrongKind(type, value);
        return Slot::fromInt32(static_cast<std::int32_t>(v));
    case SlotKind::UInt32:
        if (qvGetKind(value) == qvKindUInt32) return Slot::fromUInt32(qvGetUInt32Value(value));
        // The lower bound of 0 makes negative numbers an error instead of letting them reach the
        // unsigned cast.
        if (!integral(v, 0.0, 4294967295.0)) wrongKind(type, value);
        return Slot::fromUInt32(static_cast<std::uint32_t>(v));
    case SlotKind::Double: return Slot::fromDouble(v);
    case SlotKind::Single: return Slot::fromSingle(static_cast<float>(v));
    default: wrongKind(type, value);
    }
}

qvArray* arrayFromSlot(PLXNameID type, Slot slot) { return arrayFromSlot(slotKindOf(type), slot); }

// Scalar kinds get a newly created array, whereas the other kinds hand back the very array the
// slot holds, without a copy. Whoever cleans up must know which of the two happened;
// PropertyImpl::releaseValue decides it by the same kind.
qvArray* arrayFromSlot(SlotKind kind, Slot slot) {
    switch (kind) {
    case SlotKind::Logical: return qvCreateLogicalScalar(slot.logical());
    case SlotKind::Int32: return qvCreateInt32Scalar(slot.int32());
    case SlotKind::UInt32: return qvCreateUInt32Scalar(slot.uint32());
    case SlotKind::Double: return qvCreateDoubleScalar(slot.real());
    case SlotKind::Single: return qvCreateSingleScalar(slot.single());
    // A slot without an array becomes an empty array, so this branch never passes on the slot's
    // null.
    default: return slot.array() ? slot.array() : qvCreateEmptyArray();
    }
}

const PLXClient* PLXClient::host() noexcept {
    static const PLXClient client;
    return &client;
}

// ---------------------------------------------------------------------------
// Signatures

struct PLXMethodSignature::Contents {
    // Interned contents are never changed in place, because several signatures may show them and
    // the table finds them by a hash of these lists. Changes go through writable(), which makes a
    // private copy first.
    std::vector<Argument> inputs;
    std::vector<Argument> outputs;
    bool variableInputs = false;
    bool interned = false;  ///< listed in the table of shared contents
    // Starts at 1 for the signature that creates the contents. The shared table is not counted.
    std::uint32_t references = 1;
    std::size_t hash = 0;   ///< of the interned contents
};

namespace {
using Contents = PLXMethodSignature::Contents;
using ArgumentView = PLXMethodSignature::ArgumentView;

// Stands in for the lists of a signature that has no contents yet, so that inputs() and outputs()
// can return a reference without allocating.
const std::vector<PLXMethodSignature::Argument>& noArguments() noexcept {
    static const std::vector<PLXMethodSignature::Argument> none;
    return none;
}

// The shared contents by the hash of what they hold. The table holds no
// reference: contents leave it when their last signature lets go.
std::unordered_multimap<std::size_t, Contents*>& sharedContents() {
    static auto* table = new std::unordered_multimap<std::size_t, Contents*>;  // lives as long as the process
    return *table;
}

// The result depends on the order of the calls, so the same arguments in another order normally
// hash differently.
std::size_t mix(std::size_t h, std::size_t v) noexcept { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

std::size_t hashOf(const ArgumentView* inputs, std::size_t inputCount, const ArgumentView* outputs,
                   std::size_t outputCount, bool variableInputs) noexcept {
    // Seeds the hash with the shape: one output plus variable inputs contributes 1 * 2 + 1 = 3,
    // one output without them 2.
    std::size_t h = mix(inputCount, outputCount * 2 + (variableInputs ? 1 : 0));
    auto add = [&h](const ArgumentView* list, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // Types are interned (their address says it all); of a name the
            // length and the ends suffice to spread them, equal contents are
            // compared in full anyway.
            const std::string_view name = list[i].name;
            h = mix(h, PLXNameIDHash()(list[i].type));
            // For the name "ab" this gives (2 << 16) ^ (0x61 << 8) ^ 0x62 = 0x26162. Names such as
            // "abc" and "axc" give the same value, which is harmless only because sameArguments
            // decides in the end.
            h = mix(h, name.empty() ? 0
                                    : (name.size() << 16) ^ (std::size_t(static_cast<unsigned char>(name.front())) << 8) ^
                                          std::size_t(static_cast<unsigned char>(name.back())));
        }
    };
    add(inputs, inputCount);
    add(outputs, outputCount);
    return h;
}

// The full comparison behind a hash match: count, then type and name at each position. Order
// matters, and so do names: two signatures that differ only in an argument's name are not shared.
bool sameArguments(const std::vector<PLXMethodSignature::Argument>& held, const ArgumentView* views,
                   std::size_t count) noexcept {
    if (held.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (held[i].type != views[i].type || std::string_view(held[i].name) != views[i].name) return false;
    return true;
}

// Turns views into owned arguments. The views may point into a caller's temporary text, so the
// names are copied here before they are kept.
std::vector<PLXMethodSignature::Argument> argumentsOf(const ArgumentView* views, std::size_t count) {
    std::vector<PLXMethodSignature::Argument> arguments;
    arguments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) arguments.push_back({views[i].type, PLXString(views[i].name)});
    return arguments;
}

void acquire(Contents* contents) noexcept {
    if (contents) ++contents->references;
}

// Gives up one reference and destroys the contents with the last one. Null is accepted, as an
// unfilled or moved-from signature has no contents.
void release(Contents* contents) noexcept {
    if (!contents || --contents->references != 0) return;
    // The entry must leave the table before the delete, or a later assignShared with the same hash
    // would read freed memory.
    if (contents->interned) {
        auto& table = sharedContents();
        // Different contents can share a hash, so the entry is picked by its pointer and not by
        // the key alone.
        auto range = table.equal_range(contents->hash);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == contents) {
                table.erase(it);
                break;
            }
    }
    delete contents;
}
} // namespace

// A copy only shares the contents and counts one more holder; the lists are duplicated later, if
// one of the holders is changed.
PLXMethodSignature::PLXMethodSignature(const PLXMethodSignature& other) noexcept : contents_(other.contents_) {
    acquire(contents_);
}

PLXMethodSignature& PLXMethodSignature::operator=(const PLXMethodSignature& other) noexcept {
    // Acquire comes before release for the sake of self-assignment: a sole holder goes 1, 2, 1. In
    // the opposite order the count would reach 0 and the contents would be deleted while still
    // needed.
    acquire(other.contents_);
    release(contents_);
    contents_ = other.contents_;
    return *this;
}

PLXMethodSignature& PLXMethodSignature::operator=(PLXMethodSignature&& other) noexcept {
    // Moving hands over the reference without touching its count. Without this test a self-move
    // would release the contents and then go on using the pointer.
    if (this != &other) {
        release(contents_);
        contents_ = other.contents_;
        other.contents_ = nullptr;
    }
    return *this;
}

PLXMethodSignature::~PLXMethodSignature() { release(contents_); }

PLXMethodSignature* PLXMethodSignature::createMethodSignature() { return new PLXMethodSignature; }

// Every change to a signature passes through here. It yields contents that no other signature sees
// and that the table does not list, creating them on first use.
PLXMethodSignature::Contents& PLXMethodSignature::writable() {
    if (!contents_) {
        contents_ = new Contents;
    } else if (contents_->references > 1 || contents_->interned) {
        // The copy starts with one reference and is not interned. It is finished before the old
        // contents are released, so a failed allocation leaves the signature as it was.
        auto own = std::make_unique<Contents>();
        own->inputs = contents_->inputs;
        own->outputs = contents_->outputs;
        own->variableInputs = contents_->variableInputs;
        release(contents_);
        contents_ = own.release();
    }
    return *contents_;
}

void PLXMethodSignature::addInput(PLXNameID type, PLXString name) {
    writable().inputs.push_back({type, std::move(name)});
}

void PLXMethodSignature::addOutput(PLXNameID type, PLXString name) {
    writable().outputs.push_back({type, std::move(name)});
}

void PLXMethodSignature::reserveInputs(std::size_t n) { writable().inputs.reserve(n); }

void PLXMethodSignature::setVariableInputs(bool variable) { writable().variableInputs = variable; }

// Replaces whatever the signature held with shared contents equal to the given rows, reusing those
// in use or creating and listing new ones. For example, two methods with the same types and names
// end up with one Contents and a reference count of 2.
void PLXMethodSignature::assignShared(const ArgumentView* inputs, std::size_t inputCount, const ArgumentView* outputs,
                                      std::size_t outputCount, bool variableInputs) {
    auto& table = sharedContents();
    const std::size_t hash = hashOf(inputs, inputCount, outputs, outputCount, variableInputs);
    Contents* found = nullptr;
    auto range = table.equal_range(hash);
    for (auto it = range.first; it != range.second && !found; ++it) {
        Contents* c = it->second;
        if (c->variableInputs == variableInputs && sameArguments(c->inputs, inputs, inputCount) &&
            sameArguments(c->outputs, outputs, outputCount))
            found = c;
    }
    if (found) {
        acquire(found);
    } else {
        auto made = std::make_unique<Contents>();
        made->inputs = argumentsOf(inputs, inputCount);
        made->outputs = argumentsOf(outputs, outputCount);
        made->variableInputs = variableInputs;
        // These fields must be set before the contents are listed, since release() uses the flag
        // and the hash to find the entry again.
        made->interned = true;
        made->hash = hash;
        // If emplace throws, made still owns the contents and frees them. On success the initial
        // reference of 1 becomes this signature's own.
        table.emplace(hash, made.get());
        found = made.release();
    }
    // The old contents go last, because found may be the same object; its count was raised above,
    // so it survives this release.
    release(contents_);
    contents_ = found;
}

const std::vector<PLXMethodSignature::Argument>& PLXMethodSignature::inputs() const noexcept {
    return contents_ ? contents_->inputs : noArguments();
}

const std::vector<PLXMethodSignature::Argument>& PLXMethodSignature::outputs() const noexcept {
    return contents_ ? contents_->outputs : noArguments();
}

bool PLXMethodSignature::hasVariableInputs() const noexcept { return contents_ && contents_->variableInputs; }

std::size_t PLXMethodSignature::sharedContentsCount() noexcept { return sharedContents().size(); }

// Adds up the references of all shared contents. Three signatures on one Contents make
// sharedContentsCount() 1 and this 3. Copies given out by getMethodSignature count too while they
// live.
std::size_t PLXMethodSignature::sharedContentsHolders() noexcept {
    std::size_t n = 0;
    for (const auto& entry : sharedContents()) n += entry.second->references;
    return n;
}

// Zero means that the signature has no contents yet, not that nobody owns it.
std::size_t PLXMethodSignature::holders() const noexcept { return contents_ ? contents_->references : 0; }

// ---------------------------------------------------------------------------
// Info bases

namespace detail {
namespace {
// Counts infos that exist but have not been taken over by the host: each construction adds one,
// and either the hand-over or the destruction takes it away again.
zr::LiveCounter& pendingInfos() {
    static zr::LiveCounter counter("vplx.pendingInfos");
    return counter;
}
} // namespace

InfoOwnership::InfoOwnership() noexcept { pendingInfos().inc(); }
// The copy counts as a new pending info. It does not take over the source's hostOwned_, since
// handing over one object says nothing about its copy.
InfoOwnership::InfoOwnership(const InfoOwnership&) noexcept { pendingInfos().inc(); }
InfoOwnership::~InfoOwnership() {
    // An info marked as host-owned was already subtracted in markHostOwned; subtracting again here
    // would make the count drift below the truth.
    if (!hostOwned_) pendingInfos().dec();
}
// May be called repeatedly: only the first call lowers the counter.
void InfoOwnership::markHostOwned() noexcept {
    if (hostOwned_) return;
    hostOwned_ = true;
    pendingInfos().dec();
}
} // namespace detail

PLXPackageInfo::~PLXPackageInfo() = default;
const char* PLXPackageInfo::getDescription() const { return ""; }
// Goes through the virtual getDescription, so a derived class that overrides only the short text
// gets it for both. The class, method and property bases do the same.
const char* PLXPackageInfo::getDetailedDescription() const { return getDescription(); }
// The attemptToLoad defaults load nothing and answer null; a package that creates its members on
// demand overrides those it needs.
PLXPackageInfo* PLXPackageInfo::attemptToLoadSubPackage(const char*) { return nullptr; }
PLXClassInfo* PLXPackageInfo::attemptToLoadClass(const char*) { return nullptr; }
PLXMethodInfo* PLXPackageInfo::attemptToLoadFunction(const char*) { return nullptr; }
void* PLXPackageInfo::attemptToLoadType(const char*) { return nullptr; }
void* PLXPackageInfo::getMethodSelector() { return nullptr; }
void PLXPackageInfo::initializePackage(PLXPackage*) {}
bool PLXPackageInfo::isDestructible() const { return true; }
bool PLXPackageInfo::isLocked() const { return false; }

PLXClassInfo::~PLXClassInfo() = default;
const char* PLXClassInfo::getDescription() const { return ""; }
const char* PLXClassInfo::getDetailedDescription() const { return getDescription(); }
MemberAccess PLXClassInfo::getAccess() const { return MemberAccessPublic; }
// By default a class supplies no storage of its own, and releaseInstance correspondingly does
// nothing. A class that overrides one should look at the other and at hasInstanceRelease.
void* PLXClassInfo::newInstanceStorage() { return nullptr; }
void PLXClassInfo::releaseInstance(void*, void*) {}
bool PLXClassInfo::hasInstanceRelease() const { return false; }
bool PLXClassInfo::isHidden() const { return false; }
bool PLXClassInfo::isPropertyNameReservedByThisClass(const char*) const { return false; }
bool PLXClassInfo::canOtherClassContainThisClass(const char*) const { return true; }
bool PLXClassInfo::canThisClassContainOtherClass(const char*) const { return true; }
bool PLXClassInfo::isHandleClass() const { return false; }
bool PLXClassInfo::isEnumeration() const { return false; }
MemberAccess PLXClassInfo::getConnectAccess() const { return MemberAccessPublic; }
int PLXClassInfo::getConnectivity() const { return 0; }
void* PLXClassInfo::getCustomConnector() const { return nullptr; }
bool PLXClassInfo::isAbstract() const { return false; }
bool PLXClassInfo::isSealed() const { return false; }
bool PLXClassInfo::isPropertyTruncationAllowed() const { return false; }
bool PLXClassInfo::isConstructedOnLoad() const { return false; }
bool PLXClassInfo::arePropertiesCaseInsensitive() const { return false; }
bool PLXClassInfo::isInstanceLeaf() const { return false; }
bool PLXClassInfo::isDestructible() const { return true; }
bool PLXClassInfo::isLocked() const { return false; }
PLXPropInfo* PLXClassInfo::attemptToLoadProperty(const char*) { return nullptr; }
PLXMethodInfo* PLXClassInfo::attemptToLoadMethod(const char*) { return nullptr; }
void* PLXClassInfo::attemptToLoadEvent(const char*) { return nullptr; }
void PLXClassInfo::instanceLoaded(void*) {}
bool PLXClassInfo::customSave(void*) { return false; }
bool PLXClassInfo::customLoad(void*) { return false; }
// Null, unlike the empty texts returned for descriptions, so a caller must test it before using it
// as a string.
const char* PLXClassInfo::getModule() const { return nullptr; }
bool PLXClassInfo::areClassFunctionsAllowed() const { return true; }

PLXMethodInfo::~PLXMethodInfo() = default;
const char* PLXMethodInfo::getDescription() const { return ""; }
const char* PLXMethodInfo::getDetailedDescription() const { return getDescription(); }
MemberAccess PLXMethodInfo::getMemberAccess() const { return MemberAccessPublic; }
bool PLXMethodInfo::isFirstArgDispatch() const { return false; }
bool PLXMethodInfo::isStatic() const { return false; }
bool PLXMethodInfo::isAbstract() const { return false; }
bool PLXMethodInfo::isSealed() const { return false; }
bool PLXMethodInfo::isVisible() const { return true; }
bool PLXMethodInfo::isDestructible() const { return true; }
bool PLXMethodInfo::isLocked() const { return false; }
bool PLXMethodInfo::doesMethodOverrideAllSignatures() const { return false; }

PLXPropInfo::~PLXPropInfo() = default;
const char* PLXPropInfo::getDescription() const { return ""; }
const char* PLXPropInfo::getDetailedDescription() const { return getDescription(); }
qvArray* PLXPropInfo::getDefaultValue() const { return nullptr; }
PLXDataTypePtr PLXPropInfo::getDataType() const { return PLXDataTypePtr(); }
MemberAccess PLXPropInfo::getGetAccess() const { return MemberAccessPublic; }
MemberAccess PLXPropInfo::getSetAccess() const { return MemberAccessPublic; }
bool PLXPropInfo::isDefined() const { return false; }
bool PLXPropInfo::isConstant() const { return false; }
bool PLXPropInfo::isDependent() const { return false; }
bool PLXPropInfo::isTransient() const { return false; }
bool PLXPropInfo::isHidden() const { return false; }
bool PLXPropInfo::isAbortSet() const { return false; }
bool PLXPropInfo::isGetObservable() const { return false; }
bool PLXPropInfo::isSetObservable() const { return false; }
bool PLXPropInfo::isNonCopyable() const { return false; }
bool PLXPropInfo::isPartialMatchable() const { return false; }
bool PLXPropInfo::isAbstract() const { return false; }
bool PLXPropInfo::isStored() const { return true; }
bool PLXPropInfo::isDisplayHidden() const { return false; }
bool PLXPropInfo::isStatic() const { return false; }
bool PLXPropInfo::isCustomAccess() const { return false; }
const char* PLXPropInfo::getGrandfatheredProp() const { return nullptr; }
// Properties are read-only unless a derived class overrides this; the error names the property.
void PLXPropInfo::setValue(PLXInterface*, qvArray*) {
    throw std::runtime_error(detail::message(detail::Msg::ReadOnlyProperty, {getName()}));
}
// The default destroys the array, so it suits a getValue that returns a fresh array. A property
// that returns an array it keeps must override this.
void PLXPropInfo::releaseValue(PLXInterface*, qvArray* value) { qvDestroyArray(value); }
bool PLXPropInfo::isEventSource() const { return false; }
bool PLXPropInfo::isDestructible() const { return true; }
void* PLXPropInfo::getInterfaces() const { return nullptr; }
void* PLXPropInfo::getVQArrays() const { return nullptr; }

// ---------------------------------------------------------------------------
// Factory records

namespace factory {

std::string HostValueTraits<std::string>::fromSlot(const Slot& s) {
    if (!qvIsText(s.array())) wrongKind("char", s.array());
    const char* data = qvGetTextData(s.array());
    // The length is passed explicitly, so characters after an embedded NUL are kept and the text
    // needs no terminator.
    return std::string(data, qvGetNumberOfElements(s.array()));
}

// Null texts become "" because building a std::string from a null pointer is undefined. The
// signature is created at once, so signature_ is never null and getMethodSignature can dereference
// it unchecked.
VplxMethod::VplxMethod(const char* name, MethodAttributes attributes, const char* description)
    : name_(name ? name : ""), description_(description ? description : ""), attributes_(attributes),
      signature_(PLXMethodSignature::createMethodSignature()) {}

VplxMethod::~VplxMethod() { delete signature_; }

// Returns a new object that the caller must delete. It is cheap, as it shares the contents, and
// changing it leaves the method's own signature untouched thanks to writable().
PLXMethodSignature* VplxMethod::getMethodSignature() const { return new PLXMethodSignature(*signature_); }

// Takes ownership of the pointer, so the caller must not delete it afterwards. Null resets the
// method to an empty signature instead of leaving none.
void VplxMethod::setSignature(PLXMethodSignature* signature) {
    // Passing the signature already held must do nothing; otherwise it would be deleted and then
    // stored again.
    if (signature == signature_) return;
    delete signature_;
    signature_ = signature ? signature : PLXMethodSignature::createMethodSignature();
}

namespace impl {

MethodImpl::MethodImpl(const char* name, MethodAttributes attributes, const char* description)
    : VplxMethod(name, attributes, description) {}

MethodImpl* MethodImpl::createStatic(const char* name, MethodAttributes attributes, const char* description) {
    return new MethodImpl(name, applyStaticRule(attributes), description);
}

// Forwards the raw slots to the invoker together with this record. Counts and slots are not
// checked here, so that is up to the invoker; only its absence is reported.
void MethodImpl::invoke(const PLXClient* client, std::uint32_t* outputCount, Slot* outputs,
                        std::uint32_t inputCount, Slot* inputs) {
    if (!invoker_) throw std::runtime_error(detail::message(detail::Msg::NoInvoker, {getName()}));
    invoker_(*this, client, outputCount, outputs, inputCount, inputs);
}

namespace {
// Reads "a, b,c" one trimmed name at a time; "" once the names run out.
class NameReader {
public:
    explicit NameReader(const char* text) : rest_(text ? text : ""), more_(text && *text) {}
    // An empty name does not by itself mean the end: "a,,b" yields "a", "", "b", and then "" for
    // every further call.
    std::string_view next() {
        if (!more_) return {};
        const std::size_t comma = rest_.find(',');
        std::string_view part = rest_.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // Without another comma this was the last name, so the next call must stop instead of
        // returning it again.
        if (comma == std::string_view::npos) more_ = false;
        else rest_.remove_prefix(comma + 1);
        return part;
    }

private:
    std::string_view rest_;
    bool more_;
};
} // namespace

// Builds a signature from a row of type names and a comma-separated list of argument names. With a
// target, it fills that one and returns it, ownership unchanged; without one, the caller owns the
// new signature returned.
PLXMethodSignature* Invoker::createSignatureFromList(const char* argumentNames, const char* outputType,
                                                     const char* const* types, std::size_t count,
                                                     PLXMethodSignature* target) {
    // The rows are described first and built only when no identical
    // signature is in use already (most methods share theirs).
    using ArgumentView = PLXMethodSignature::ArgumentView;
    // Up to 8 types are handled on the stack; from the 9th on a vector takes over. The test uses
    // count, which includes null types, so there is always room for every input.
    constexpr std::size_t kInline = 8;
    ArgumentView inlineInputs[kInline];
    std::vector<ArgumentView> moreInputs;
    ArgumentView* inputs = inlineInputs;
    if (count > kInline) {
        moreInputs.resize(count);
        inputs = moreInputs.data();
    }
    std::size_t inputCount = 0;
    // The first type is that of the object itself and takes no name from the list. A null there
    // leaves out the self argument.
    if (count > 0 && types[0]) inputs[inputCount++] = {PLXNameID(types[0]), "self"};
    NameReader names(argumentNames);
    // A null type is skipped and uses up no name. With types {"A", "double scalar", null, "int32
    // scalar"} and names "x, y" the inputs are self, x and y. If names run short, the remaining
    // inputs get an empty one.
    for (std::size_t i = 1; i < count; ++i)
        if (types[i]) inputs[inputCount++] = {PLXNameID(types[i]), names.next()};
    ArgumentView output;
    std::size_t outputCount = 0;
    if (outputType && *outputType) {
        output.type = PLXNameID(outputType);
        output.name = "result";
        // A "void" result maps to SlotKind::None and so adds no output.
        outputCount = slotKindOf(output.type) != SlotKind::None ? 1 : 0;
    }

    // Holds a newly created signature until the end, so an exception on the way frees it. A
    // caller's target is never placed here and is never deleted.
    std::unique_ptr<PLXMethodSignature> made(target ? nullptr : PLXMethodSignature::createMethodSignature());
    PLXMethodSignature* signature = target ? target : made.get();
    // Sharing replaces everything the signature held, so it is used only on an empty one. A target
    // with just the variable-inputs flag set counts as filled, or that flag could be lost.
    if (signature->numberOfInputs() == 0 && signature->numberOfOutputs() == 0 && !signature->hasVariableInputs()) {
        signature->assignShared(inputs, inputCount, &output, outputCount);
    } else {
        // Appending to a signature filled before: its own contents grow.
        signature->reserveInputs(signature->numberOfInputs() + inputCount);
        for (std::size_t i = 0; i < inputCount; ++i) signature->addInput(inputs[i].type, PLXString(inputs[i].name));
        if (outputCount) signature->addOutput(output.type, PLXString(output.name));
    }
    return target ? target : made.release();
}

Getter::~Getter() = default;
Setter::~Setter() = default;

PropertyImplBase::PropertyImplBase(const char* name, const char* description, PropertyAttributes attributes)
    : name_(name ? name : ""), description_(description ? description : ""), attributes_(attributes) {}

PropertyImplBase::~PropertyImplBase() = default;

// The order of the tests settles combinations: with bits 20 and 21 both set the answer is
// Protected. With none of the three set, access is public. getSetAccess applies the same scheme to
// bits 23 to 25.
MemberAccess PropertyImplBase::getGetAccess() const {
    if (bit(21)) return MemberAccessProtected;
    if (bit(22)) return MemberAccessPrivate;
    if (bit(20)) return MemberAccessNone;
    return MemberAccessPublic;
}

MemberAccess PropertyImplBase::getSetAccess() const {
    if (bit(24)) return MemberAccessProtected;
    if (bit(25)) return MemberAccessPrivate;
    if (bit(23)) return MemberAccessNone;
    return MemberAccessPublic;
}

// Takes ownership of both accessors, which the destructor deletes, so one accessor must not be
// given to two properties. Either may be null, making the property unreadable or read-only.
PropertyImpl::PropertyImpl(const char* name, const char* description, PropertyAttributes attributes,
                           Getter* getter, Setter* setter)
    : PropertyImplBase(name, description, attributes), getter_(getter), setter_(setter) {}

PropertyImpl::~PropertyImpl() {
    delete getter_;
    delete setter_;
}

// The getter's type wins when both accessors exist, and the setter's is used only for a property
// that cannot be read.
PLXDataTypePtr PropertyImpl::getDataType() const {
    if (getter_) return PLXDataTypePtr(getter_->getTypeName());
    if (setter_) return PLXDataTypePtr(setter_->getTypeName());
    return PLXDataTypePtr();
}

// A missing getter overrides the attribute bits, so the reported access agrees with getValue,
// which would throw. The set side mirrors this.
MemberAccess PropertyImpl::getGetAccess() const {
    return getter_ ? PropertyImplBase::getGetAccess() : MemberAccessNone;
}

MemberAccess PropertyImpl::getSetAccess() const {
    return setter_ ? PropertyImplBase::getSetAccess() : MemberAccessNone;
}

// The getter fills a raw slot and the getter's type name decides how it is wrapped. The result
// should go back through releaseValue, which relies on that same type name.
qvArray* PropertyImpl::getValue(PLXInterface* object) {
    if (!getter_ || !object) throw std::runtime_error(detail::message(detail::Msg::UnreadableProperty, {getName()}));
    Slot slot;
    getter_->get(slot, *object);
    return arrayFromSlot(getter_->getTypeName(), slot);
}

void PropertyImpl::setValue(PLXInterface* object, qvArray* value) {
    if (!setter_ || !object) throw std::runtime_error(detail::message(detail::Msg::ReadOnlyProperty, {getName()}));
    // Conversion runs before the setter is called, so a value of the wrong kind throws without
    // changing the object.
    setter_->set(*object, slotFromArray(setter_->getTypeName(), value));
}

// Undoes getValue. For a "double scalar" getter the array was created by arrayFromSlot and is
// destroyed here; for "char vector" the array came from the getter, and its release alone decides
// what happens to it.
void PropertyImpl::releaseValue(PLXInterface* object, qvArray* value) {
    if (!getter_) {
        qvDestroyArray(value);
        return;
    }
    // The getter is told first, while the array still exists; destroying a scalar's array earlier
    // would hand it a dangling pointer.
    getter_->release(object, value);
    // Scalars crossed as raw slots; the array around them is this record's own.
    if (!slotKindIsArray(slotKindOf(getter_->getTypeName()))) qvDestroyArray(value);
}

} // namespace impl

VplxFactoryClassInfo::VplxFactoryClassInfo(const char* name, const char* description)
    : name_(name ? name : ""), description_(description ? description : "") {}

VplxFactoryClassInfo::~VplxFactoryClassInfo() = default;

} // namespace factory
} // namespace vplx
