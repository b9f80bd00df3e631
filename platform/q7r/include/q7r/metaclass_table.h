// platform/q7r/include/q7r/metaclass_table.h - the metaclass table
// (metaclasses.def) expanded into the class enum, compile-time rows and the
// run-time descriptors every other part of the library reads: superclasses,
// own properties, each class's full meta-property list by index, and the slot
// layout of generic objects.
//
// Nothing here is written per metaclass: a metaclass is a row of the table.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Property flag words of the table rows.
#define Q7R_F_READONLY 1u
#define Q7R_F_DERIVED 2u
#define Q7R_F_ORDERED 4u
#define Q7R_F_UNIQUE 8u
#define Q7R_F_COMPOSITE 16u
#define Q7R_F_UNION 32u

namespace Q7R {

/// One enumerator per metaclass, in table order. Count is the number of them.
enum class MetaclassId : std::uint16_t {
#define Q7R_METACLASS(Name, IsAbstract, Supers) Name,
#include <q7r/metaclasses.def>
    Count
};

inline constexpr std::size_t kNumMetaclasses = static_cast<std::size_t>(MetaclassId::Count);

namespace meta {

struct MetaclassRow {
    const char* name;
    bool isAbstract;
    const char* supers;
};

struct OwnRow {
    MetaclassId cls;
    unsigned index;
    const char* name;
    const char* type;
    int lower;
    int upper;
    unsigned flags;
    const char* opposite;
};

/// One entry of a class's meta-property list (own or inherited).
struct ListRow {
    MetaclassId cls;
    unsigned index;
    const char* name;
    MetaclassId defining;
};

inline constexpr MetaclassRow kMetaclassRows[] = {
#define Q7R_METACLASS(Name, IsAbstract, Supers) {#Name, IsAbstract, Supers},
#include <q7r/metaclasses.def>
};

inline constexpr OwnRow kOwnRows[] = {
#define Q7R_OWN(Class, Index, MetaName, Type, Lower, Upper, Flags, Opposite) \
    {MetaclassId::Class, Index, MetaName, Type, Lower, Upper, Flags, Opposite},
#include <q7r/metaclasses.def>
};

inline constexpr ListRow kListRows[] = {
#define Q7R_OWN(Class, Index, MetaName, Type, Lower, Upper, Flags, Opposite) \
    {MetaclassId::Class, Index, MetaName, MetaclassId::Class},
#define Q7R_INHERITED(Class, Index, MetaName, DefiningClass) \
    {MetaclassId::Class, Index, MetaName, MetaclassId::DefiningClass},
#include <q7r/metaclasses.def>
};

inline constexpr std::size_t kNumOwnRows = sizeof(kOwnRows) / sizeof(kOwnRows[0]);
inline constexpr std::size_t kNumListRows = sizeof(kListRows) / sizeof(kListRows[0]);

// ---- compile-time reading of the superclass texts ----

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == ','; }

constexpr bool sameName(const char* a, std::size_t aLen, const char* b) {
    std::size_t i = 0;
    for (; i < aLen; ++i)
        if (b[i] != a[i]) return false;
    return b[i] == '\0';
}

/// Number of names in a superclass text.
constexpr int superCount(MetaclassId id) {
    const char* s = kMetaclassRows[static_cast<std::size_t>(id)].supers;
    int n = 0;
    for (std::size_t i = 0; s[i] != '\0';) {
        while (s[i] != '\0' && isSpace(s[i])) ++i;
        if (s[i] == '\0') break;
        ++n;
        while (s[i] != '\0' && !isSpace(s[i])) ++i;
    }
    return n;
}

/// The metaclass named by the k-th name of a superclass text; Count when the
/// name is not a metaclass.
constexpr MetaclassId superAt(MetaclassId id, int k) {
    const char* s = kMetaclassRows[static_cast<std::size_t>(id)].supers;
    int n = 0;
    for (std::size_t i = 0; s[i] != '\0';) {
        while (s[i] != '\0' && isSpace(s[i])) ++i;
        if (s[i] == '\0') break;
        std::size_t b = i;
        while (s[i] != '\0' && !isSpace(s[i])) ++i;
        if (n++ == k) {
            for (std::size_t m = 0; m < kNumMetaclasses; ++m)
                if (sameName(s + b, i - b, kMetaclassRows[m].name)) return static_cast<MetaclassId>(m);
            return MetaclassId::Count;
        }
    }
    return MetaclassId::Count;
}

constexpr bool allSupersKnown() {
    for (std::size_t m = 0; m < kNumMetaclasses; ++m)
        for (int k = 0; k < superCount(static_cast<MetaclassId>(m)); ++k)
            if (superAt(static_cast<MetaclassId>(m), k) == MetaclassId::Count) return false;
    return true;
}
static_assert(allSupersKnown(),
              "metaclasses.def: a superclass text names a class that has no Q7R_METACLASS row; "
              "fix the name or add the row");

/// True when a class's list rows run 1..n in order, consecutively in the table.
constexpr bool listIndicesConsecutive() {
    for (std::size_t i = 0; i < kNumListRows; ++i) {
        bool firstOfClass = i == 0 || kListRows[i - 1].cls != kListRows[i].cls;
        if (firstOfClass ? kListRows[i].index != 1 : kListRows[i].index != kListRows[i - 1].index + 1)
            return false;
    }
    return true;
}
static_assert(listIndicesConsecutive(),
              "metaclasses.def: the rows of one class must be consecutive with indices 1..n, no gaps");

constexpr bool derivesFrom(MetaclassId sub, MetaclassId super, int depth = 0) {
    if (sub == super) return true;
    if (depth > 64) return false;
    for (int k = 0; k < superCount(sub); ++k)
        if (derivesFrom(superAt(sub, k), super, depth + 1)) return true;
    return false;
}

} // namespace meta

/// How a property's values are held.
enum class ValueKind : std::uint8_t {
    Boolean,
    Integer,
    Real,
    Double,
    Single,
    String,
    UnlimitedNatural,
    Enumeration,  // one of the enumeration kinds; held as its literal number
    Structured,   // ValueObject, TestDefaultValue, Argument: held as text
    Reference,    // a metaclass
};

struct MetaclassInfo;

/// One property a class defines itself (a Q7R_OWN row), resolved.
struct PropertyInfo {
    std::size_t globalId;  // position in meta::kOwnRows
    MetaclassId owner;
    unsigned index;        // 1-based, in the owner's list
    const char* name;
    const char* typeName;
    int lower;
    int upper;             // -1 for *
    unsigned flags;
    ValueKind kind;
    MetaclassId refType;   // for Reference; Count otherwise
    /// The other ends of a reference property (the "Opposite" column), each
    /// for the values of its owner's class; null past the last.
    static constexpr std::size_t kMaxOpposites = 2;
    const PropertyInfo* opposites[kMaxOpposites] = {};
    /// Nesting alone gives both ends: a composite whose other ends are
    /// single-valued (the nested object names its holder there), or the
    /// one single end that names the holder of a composite.
    bool heldByNesting = false;
    /// A composite, or the other end of one.
    bool nestingEnd = false;

    bool isMultiValued() const { return upper < 0 || upper > 1; }
    bool isReadOnly() const { return (flags & Q7R_F_READONLY) != 0; }
    bool isDerived() const { return (flags & Q7R_F_DERIVED) != 0; }
    bool isComposite() const { return (flags & Q7R_F_COMPOSITE) != 0; }
    bool isUnique() const { return (flags & Q7R_F_UNIQUE) != 0; }
    bool isOrdered() const { return (flags & Q7R_F_ORDERED) != 0; }
    bool isReference() const { return kind == ValueKind::Reference; }
    bool hasOpposite() const { return opposites[0] != nullptr; }
    /// The end that holds an owner back in a value of class `valueClass`, or
    /// null when the value's class has none.
    const PropertyInfo* oppositeFor(const MetaclassInfo& valueClass) const;
    /// Whether the property holds what an object is: every stored property
    /// but a model's own address (a model read from a file has that file as
    /// its address, wherever it was written from). A file carries these, and
    /// two objects are equal when these are.
    bool isContent() const {
        return !isDerived() && !(owner == MetaclassId::Model && std::string_view(name) == "Q7R_Model_Uri");
    }
};

/// One metaclass, resolved from the table.
struct MetaclassInfo {
    MetaclassId id;
    const char* name;               // "Operation"
    std::string hostName;           // "Q7R.Operation"
    std::string immutableHostName;  // "Q7R.ImmutableOperation"
    bool isAbstract;
    std::vector<MetaclassId> supers;       // direct, in table order
    std::vector<MetaclassId> ancestors;    // every superclass, nearest first, no repeats
    std::vector<MetaclassId> subclasses;   // direct
    std::vector<const PropertyInfo*> own;  // the class's own rows, by index
    /// The meta-property list as the host sees it: entry i is index i+1.
    std::vector<const PropertyInfo*> metaProperties;
    /// The slot layout of a generic object of this class: the meta-property
    /// list first (slot i = index i+1), then every property of an ancestor
    /// that the list leaves out (an object has all of them).
    std::vector<const PropertyInfo*> slots;
    /// Global property id -> slot of this class, or -1 when an object of the
    /// class has no such property. A property redefined here under
    /// "Q7R_<Class>_<Name>" maps to the redefining slot.
    std::vector<int> slotOfGlobal;
    /// The class itself and its ancestors, by id.
    std::bitset<kNumMetaclasses> conforming;

    bool conformsTo(MetaclassId other) const {
        return static_cast<std::size_t>(other) < kNumMetaclasses && conforming[static_cast<std::size_t>(other)];
    }
    /// Slot of the property with this name (either form of a redefined name), or -1.
    /// Names asked once are remembered (typed accessors ask on every call).
    int slotOfName(std::string_view metaName) const;

private:
    int searchSlotOfName(std::string_view metaName) const;
    // Keys view the texts kept beside them (a deque never moves its elements).
    mutable std::unordered_map<std::string_view, int> slotByName_;
    mutable std::deque<std::string> cachedNames_;
};

namespace detail {
/// The classes, by id, once the table is built (asked on nearly every
/// access to an object: kept where an inline look-up finds it).
extern const MetaclassInfo* builtClasses;
const MetaclassInfo& metaclassInfoBuilding(MetaclassId id);
} // namespace detail

inline const MetaclassInfo& metaclassInfo(MetaclassId id) {
    if (detail::builtClasses != nullptr && static_cast<std::size_t>(id) < kNumMetaclasses)
        return detail::builtClasses[static_cast<std::size_t>(id)];
    return detail::metaclassInfoBuilding(id);
}
/// "Operation", "Q7R.Operation" or "Q7R.ImmutableOperation"; null if unknown.
const MetaclassInfo* findMetaclass(std::string_view name);
const PropertyInfo& propertyInfo(std::size_t globalId);
/// The property at a 1-based index of a class's list; null when out of range.
const PropertyInfo* metaPropertyAt(MetaclassId id, unsigned index);

/// Every inherited row names a property its defining class owns; answers the
/// rows that do not (empty when the table is consistent).
std::vector<std::string> tableProblems();

} // namespace Q7R
