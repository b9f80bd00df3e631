// platform/vplx/src/infos.cpp - names, slot conversions, the default virtual
// operations of the info bases, and the host factory's records.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

    const char* intern(const char* text) {
        if (!text) return intern(std::string_view());
        Recent& r = recent[(reinterpret_cast<std::uintptr_t>(text) >> 3) & 511];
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
    double d;
    std::memcpy(&d, &bits_, sizeof d);
    return d;
}

void Slot::setDouble(double value) noexcept { std::memcpy(&bits_, &value, sizeof value); }

SlotKind slotKindOf(PLXNameID type) noexcept {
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

bool integral(double v, double lo, double hi) { return std::floor(v) == v && v >= lo && v <= hi; }
} // namespace

Slot slotFromArray(PLXNameID type, qvArray* value) { return slotFromArray(slotKindOf(type), type, value); }

Slot slotFromArray(SlotKind kind, PLXNameID type, qvArray* value) {
    if (!value) wrongKind(type, value);
    switch (kind) {
    case SlotKind::None:
    case SlotKind::Any: return Slot::fromArray(value);
    case SlotKind::Text:
        if (!qvIsText(value)) wrongKind(type, value);
        return Slot::fromArray(value);
    case SlotKind::Object:
        if (qvGetKind(value) != qvKindObject && qvGetKind(value) != qvKindEmpty) wrongKind(type, value);
        return Slot::fromArray(value);
    case SlotKind::FunctionHandle:
        if (qvGetKind(value) != qvKindFunctionHandle && qvGetKind(value) != qvKindEmpty) wrongKind(type, value);
        return Slot::fromArray(value);
    default: break;
    }
    if (!qvIsNumericScalar(value)) wrongKind(type, value);
    double v = qvGetScalarValue(value);
    switch (kind) {
    case SlotKind::Logical: return Slot::fromLogical(v != 0.0);
    case SlotKind::Int32:
        if (qvGetKind(value) == qvKindInt32) return Slot::fromInt32(qvGetInt32Value(value));
        if (!integral(v, -2147483648.0, 2147483647.0)) wrongKind(type, value);
        return Slot::fromInt32(static_cast<std::int32_t>(v));
    case SlotKind::UInt32:
        if (qvGetKind(value) == qvKindUInt32) return Slot::fromUInt32(qvGetUInt32Value(value));
        if (!integral(v, 0.0, 4294967295.0)) wrongKind(type, value);
        return Slot::fromUInt32(static_cast<std::uint32_t>(v));
    case SlotKind::Double: return Slot::fromDouble(v);
    case SlotKind::Single: return Slot::fromSingle(static_cast<float>(v));
    default: wrongKind(type, value);
    }
}

qvArray* arrayFromSlot(PLXNameID type, Slot slot) { return arrayFromSlot(slotKindOf(type), slot); }

qvArray* arrayFromSlot(SlotKind kind, Slot slot) {
    switch (kind) {
    case SlotKind::Logical: return qvCreateLogicalScalar(slot.logical());
    case SlotKind::Int32: return qvCreateInt32Scalar(slot.int32());
    case SlotKind::UInt32: return qvCreateUInt32Scalar(slot.uint32());
    case SlotKind::Double: return qvCreateDoubleScalar(slot.real());
    case SlotKind::Single: return qvCreateSingleScalar(slot.single());
    default: return slot.array() ? slot.array() : qvCreateEmptyArray();
    }
}

const PLXClient* PLXClient::host() noexcept {
    static const PLXClient client;
    return &client;
}

PLXMethodSignature* PLXMethodSignature::createMethodSignature() { return new PLXMethodSignature; }

// ---------------------------------------------------------------------------
// Info bases

namespace detail {
namespace {
zr::LiveCounter& pendingInfos() {
    static zr::LiveCounter counter("vplx.pendingInfos");
    return counter;
}
} // namespace

InfoOwnership::InfoOwnership() noexcept { pendingInfos().inc(); }
InfoOwnership::InfoOwnership(const InfoOwnership&) noexcept { pendingInfos().inc(); }
InfoOwnership::~InfoOwnership() {
    if (!hostOwned_) pendingInfos().dec();
}
void InfoOwnership::markHostOwned() noexcept {
    if (hostOwned_) return;
    hostOwned_ = true;
    pendingInfos().dec();
}
} // namespace detail

PLXPackageInfo::~PLXPackageInfo() = default;
const char* PLXPackageInfo::getDescription() const { return ""; }
const char* PLXPackageInfo::getDetailedDescription() const { return getDescription(); }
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
void PLXPropInfo::setValue(PLXInterface*, qvArray*) {
    throw std::runtime_error(detail::message(detail::Msg::ReadOnlyProperty, {getName()}));
}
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
    return std::string(data, qvGetNumberOfElements(s.array()));
}

VplxMethod::VplxMethod(const char* name, MethodAttributes attributes, const char* description)
    : name_(name ? name : ""), description_(description ? description : ""), attributes_(attributes),
      signature_(PLXMethodSignature::createMethodSignature()) {}

VplxMethod::~VplxMethod() { delete signature_; }

PLXMethodSignature* VplxMethod::getMethodSignature() const { return new PLXMethodSignature(*signature_); }

void VplxMethod::setSignature(PLXMethodSignature* signature) {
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

void MethodImpl::invoke(const PLXClient* client, std::uint32_t* outputCount, Slot* outputs,
                        std::uint32_t inputCount, Slot* inputs) {
    if (!invoker_) throw std::runtime_error(detail::message(detail::Msg::NoInvoker, {getName()}));
    invoker_(*this, client, outputCount, outputs, inputCount, inputs);
}

namespace {
// Splits "a, b,c" into trimmed names.
std::vector<std::string_view> splitNames(const char* text) {
    std::vector<std::string_view> names;
    if (!text || !*text) return names;
    std::string_view rest(text);
    while (true) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        names.emplace_back(part);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}
} // namespace

PLXMethodSignature* Invoker::createSignatureFromList(const char* argumentNames, const char* outputType,
                                                     const char* const* types, std::size_t count,
                                                     PLXMethodSignature* target) {
    PLXMethodSignature* signature = target ? target : PLXMethodSignature::createMethodSignature();
    signature->reserveInputs(signature->numberOfInputs() + count);
    const std::vector<std::string_view> names = splitNames(argumentNames);  // views into argumentNames
    if (count > 0 && types[0]) signature->addInput(types[0], "self");
    std::size_t nameIndex = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (!types[i]) continue;
        signature->addInput(types[i], nameIndex < names.size() ? std::string(names[nameIndex]) : std::string());
        ++nameIndex;
    }
    if (outputType && *outputType && slotKindOf(outputType) != SlotKind::None)
        signature->addOutput(outputType, "result");
    return signature;
}

Getter::~Getter() = default;
Setter::~Setter() = default;

PropertyImplBase::PropertyImplBase(const char* name, const char* description, PropertyAttributes attributes)
    : name_(name ? name : ""), description_(description ? description : ""), attributes_(attributes) {}

PropertyImplBase::~PropertyImplBase() = default;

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

PropertyImpl::PropertyImpl(const char* name, const char* description, PropertyAttributes attributes,
                           Getter* getter, Setter* setter)
    : PropertyImplBase(name, description, attributes), getter_(getter), setter_(setter) {}

PropertyImpl::~PropertyImpl() {
    delete getter_;
    delete setter_;
}

PLXDataTypePtr PropertyImpl::getDataType() const {
    if (getter_) return PLXDataTypePtr(getter_->getTypeName());
    if (setter_) return PLXDataTypePtr(setter_->getTypeName());
    return PLXDataTypePtr();
}

MemberAccess PropertyImpl::getGetAccess() const {
    return getter_ ? PropertyImplBase::getGetAccess() : MemberAccessNone;
}

MemberAccess PropertyImpl::getSetAccess() const {
    return setter_ ? PropertyImplBase::getSetAccess() : MemberAccessNone;
}

qvArray* PropertyImpl::getValue(PLXInterface* object) {
    if (!getter_ || !object) throw std::runtime_error(detail::message(detail::Msg::UnreadableProperty, {getName()}));
    Slot slot;
    getter_->get(slot, *object);
    return arrayFromSlot(getter_->getTypeName(), slot);
}

void PropertyImpl::setValue(PLXInterface* object, qvArray* value) {
    if (!setter_ || !object) throw std::runtime_error(detail::message(detail::Msg::ReadOnlyProperty, {getName()}));
    setter_->set(*object, slotFromArray(setter_->getTypeName(), value));
}

void PropertyImpl::releaseValue(PLXInterface* object, qvArray* value) {
    if (!getter_) {
        qvDestroyArray(value);
        return;
    }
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
