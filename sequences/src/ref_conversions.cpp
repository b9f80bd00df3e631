// sequences/src/ref_conversions.cpp - which host classes are reference
// sequence and iterator classes, and the from-host conversions of reference
// sequences.
#include <q7r_bx/sequences/ref_conversions.h>

#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/tags.h>

#include <string_view>
#include <unordered_map>

namespace Q7R {
namespace bx {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

constexpr std::string_view kImmutable = "Immutable";

/// "[Immutable]<X>" with X a metaclass: X's id (Count for none), and
/// whether "Immutable" was there.
MetaclassId metaclassPart(std::string_view part, bool& immutable) {
    immutable = startsWith(part, kImmutable);
    if (immutable) part.remove_prefix(kImmutable.size());
    const MetaclassInfo* info = part.empty() ? nullptr : findMetaclass(part);
    return info != nullptr ? info->id : MetaclassId::Count;
}

RefClassKind classify(std::string_view name) {
    constexpr std::string_view kPackage = "Q7R.", kSequence = "SequenceOf", kIterator = "Iterator";
    RefClassKind kind;
    if (!startsWith(name, kPackage)) return kind;
    name.remove_prefix(kPackage.size());
    const bool readOnlySequence = startsWith(name, kImmutable) && startsWith(name.substr(kImmutable.size()), kSequence);
    if (readOnlySequence || startsWith(name, kSequence)) {
        name.remove_prefix(kSequence.size() + (readOnlySequence ? kImmutable.size() : 0));
        kind.element = metaclassPart(name, kind.immutableElements);
        kind.sequence = kind.element != MetaclassId::Count;
        kind.readOnly = readOnlySequence;
        return kind;
    }
    if (!endsWith(name, kIterator)) return kind;
    name.remove_suffix(kIterator.size());
    const bool readOnlyIterator = endsWith(name, kImmutable);
    if (readOnlyIterator) name.remove_suffix(kImmutable.size());
    kind.element = metaclassPart(name, kind.immutableElements);
    kind.iterator = kind.element != MetaclassId::Count;
    kind.readOnly = readOnlyIterator;
    return kind;
}

} // namespace

const RefClassKind& refClassKind(vplx::PLXNameID className) {
    // Keyed by the interned text, which lives as long as the process. The
    // last answer is kept in front: a loop asks about one class each call.
    static auto* cache = new std::unordered_map<const char*, RefClassKind>();
    static const char* lastName = nullptr;
    static const RefClassKind* lastKind = nullptr;
    if (className.c_str() == lastName) return *lastKind;
    auto found = cache->find(className.c_str());
    if (found == cache->end()) found = cache->emplace(className.c_str(), classify(className.c_str())).first;
    lastName = className.c_str();
    lastKind = &found->second;
    return found->second;
}

namespace {

/// Whether a sequence of host class `objectClass` may stand for the wanted
/// one (see ref_conversions.h). The last answer is kept: a loop over one
/// sequence class asks the same question on every call.
bool fitsClass(vplx::PLXNameID objectClass, MetaclassId element, bool readOnly, bool immutableElements) {
    struct Answer {
        vplx::PLXNameID objectClass;
        MetaclassId element = MetaclassId::Count;
        bool readOnly = false;
        bool immutableElements = false;
        bool fits = false;
    };
    static Answer last;
    if (last.objectClass == objectClass && !objectClass.empty() && last.element == element &&
        last.readOnly == readOnly && last.immutableElements == immutableElements)
        return last.fits;
    const RefClassKind& kind = refClassKind(objectClass);
    const bool fits = kind.sequence && (readOnly || !kind.readOnly) &&
                      (kind.immutableElements ? immutableElements : !immutableElements || readOnly) &&
                      metaclassInfo(kind.element).conformsTo(element);
    last = Answer{objectClass, element, readOnly, immutableElements, fits};
    return fits;
}

} // namespace

std::pair<Generic::SequenceIntf*, Deviant> referenceSequenceFromHost(const vplx::PLXInterface& object,
                                                                     const vplx::PLXNameID& className,
                                                                     MetaclassId element,
                                                                     bool readOnly, bool immutableElements) {
    void* handle = object.getHandle(className);
    if (handle == nullptr) {
        const vplx::PLXNameID objectClass = object.getClassName();
        if (!fitsClass(objectClass, element, readOnly, immutableElements)) {
            // The one refusal of an object input of another class (a
            // sequence of other elements, an iterator, any object).
            detail::refuseOtherClass(object, className.c_str());
            return {nullptr, Deviant()};
        }
        handle = object.getHandle(objectClass);
    }
    if (!readOnly && DeviantRegistry::isImmutableHandle(handle)) {
        refuseViewWhereChangeable(object, className.c_str());
        return {nullptr, Deviant()};
    }
    const auto found = DeviantRegistry::getVariantInfo(handle);
    Generic::SequenceIntf* sequence = interfaceCast<Generic::SequenceIntf>(found.first);
    if (sequence == nullptr && found.first != nullptr) detail::raiseOtherClass(object, className.c_str());
    return {sequence, found.second};
}

#define Q7RBX_DEFINE_SEQUENCE_FROM_HOST(function, hostName, SequenceType, Element, ReadOnly, ImmutableElements) \
    void function(SequenceType& destination, const vplx::PLXInterface& object) {                             \
        static const vplx::PLXNameID name(hostName);                                                         \
        const auto found =                                                                                   \
            referenceSequenceFromHost(object, name, MetaclassId::Element, ReadOnly, ImmutableElements);      \
        SequenceType converted(found.first, found.second);                                                  \
        destination = converted;                                                                             \
    }
Q7RBX_SEQUENCE_FROM_HOST_CONVERSIONS(Q7RBX_DEFINE_SEQUENCE_FROM_HOST)
#undef Q7RBX_DEFINE_SEQUENCE_FROM_HOST

} // namespace bx
} // namespace Q7R
