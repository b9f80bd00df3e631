// platform/q7r/include/q7r/base.h - the library's root types: deviants, the
// reference-counted interface every library object offers, and the
// cooperative visitor (type tags, class infos, dispatch tables).
//
// Everything that crosses the host boundary reaches its object through an
// interface pointer; going from one interface of an object to another is done
// by asking the object (cast with a ClassInfo), never by converting pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace Q7R {

class Model;
class ImmutableModel;
class ReferenceCountingIntf;
class Deviant;

namespace internal {
class ListenerHolderBase;
struct ObjectState;
struct HandleRecord;
} // namespace internal

/// The visitation domain of every library interface (metaclass interfaces,
/// ReferenceCountingIntf, the generic sequence and iterator interfaces).
struct VisitationDomain {};

namespace CooperativeVisitor {
namespace internal {

/// The domain in which VisitationDomain itself has its index.
struct RootVisitationDomain {};

using Tag = std::uint64_t;

/// Index of `type` within `domain`: non-zero, small (tables use it as an
/// array position), the same for the same pair for the life of the process.
/// Safe to call from any static initialiser, before Q7R::initialize.
Tag GetTag(const std::type_info& type, const std::type_info& domain);

/// The argument of ReferenceCountingIntf::cast: first the domain index of
/// VisitationDomain, then the index of the wanted interface in it.
struct ClassInfo {
    Tag domain = 0;
    Tag type = 0;
    friend bool operator==(const ClassInfo& a, const ClassInfo& b) {
        return a.domain == b.domain && a.type == b.type;
    }
    friend bool operator!=(const ClassInfo& a, const ClassInfo& b) { return !(a == b); }
};

/// GetTag(VisitationDomain, RootVisitationDomain), computed once.
Tag domainTag();

/// GetTag(T, VisitationDomain), computed once per T.
template <class T>
Tag typeTag() {
    static Tag tag = 0;
    if (tag == 0) tag = GetTag(typeid(T), typeid(VisitationDomain));
    return tag;
}

/// The ClassInfo naming interface T.
template <class T>
ClassInfo classInfoOf() {
    return ClassInfo{domainTag(), typeTag<T>()};
}

/// A metaclass name ("Class", "Q7R.Class" or "Q7R.ImmutableClass") to its
/// canonical host class name ("Q7R.Class") and the ClassInfo of its
/// interface; first is null for a name the library does not know.
std::pair<const char*, ClassInfo> GetTagFromName(const char* name);

/// One row of a dispatch table: entry indices by class index; 0 means "no
/// entry of its own" (the lookup then tries the superclasses, then entry 0).
struct DispatchRow {
    std::uint64_t* indices = nullptr;
    std::uint64_t length = 0;
};

/// Two-level dispatch table keyed by ClassInfo (rows by domain, indices by
/// class). Entry 0 is the default and always exists. Arrays are sized
/// exactly, each growth allocates and copies (tables are small and built once).
template <class Entry>
class DispatchTable {
public:
    DispatchTable() : entries_(new Entry[1]()), numEntries_(1) {}
    DispatchTable(const DispatchTable&) = delete;
    DispatchTable& operator=(const DispatchTable&) = delete;
    ~DispatchTable() { clear(); delete[] entries_; }

    /// Back to one default (value-initialised) entry and no rows.
    void reset() {
        clear();
        delete[] entries_;
        entries_ = new Entry[1]();
        numEntries_ = 1;
    }

    void resizeEntries(std::uint64_t n) {
        Entry* fresh = new Entry[n]();
        for (std::uint64_t i = 0; i < numEntries_ && i < n; ++i) fresh[i] = entries_[i];
        delete[] entries_;
        entries_ = fresh;
        numEntries_ = n;
    }

    void resizeRows(std::uint64_t n) {
        DispatchRow* fresh = new DispatchRow[n]();
        for (std::uint64_t d = 0; d < numRows_ && d < n; ++d) {
            fresh[d].length = rows_[d].length;
            fresh[d].indices = new std::uint64_t[rows_[d].length]();
            for (std::uint64_t c = 0; c < rows_[d].length; ++c) fresh[d].indices[c] = rows_[d].indices[c];
        }
        freeRows();
        rows_ = fresh;
        numRows_ = n;
    }

    /// Stores `entry` for `info`, replacing the class's entry if it has one.
    void setEntry(const ClassInfo& info, const Entry& entry) {
        if (info.domain >= numRows_) resizeRows(info.domain + 1);
        DispatchRow& row = rows_[info.domain];
        if (info.type >= row.length) {
            auto* grown = new std::uint64_t[info.type + 1]();
            for (std::uint64_t c = 0; c < row.length; ++c) grown[c] = row.indices[c];
            delete[] row.indices;
            row.indices = grown;
            row.length = info.type + 1;
        }
        if (row.indices[info.type] != 0) {
            entries_[row.indices[info.type]] = entry;
        } else {
            row.indices[info.type] = numEntries_;
            resizeEntries(numEntries_ + 1);
            entries_[numEntries_ - 1] = entry;
        }
    }

    /// Entry 0 is the default, returned for an index out of range too.
    Entry entryAt(std::uint64_t i) const { return i < numEntries_ ? entries_[i] : entries_[0]; }
    Entry& defaultEntry() { return entries_[0]; }

    const DispatchRow* rows() const { return rows_; }
    std::uint64_t numRows() const { return numRows_; }
    std::uint64_t numEntries() const { return numEntries_; }

private:
    void freeRows() {
        for (std::uint64_t d = 0; d < numRows_; ++d) delete[] rows_[d].indices;
        delete[] rows_;
        rows_ = nullptr;
        numRows_ = 0;
    }
    void clear() { freeRows(); }

    Entry* entries_;
    std::uint64_t numEntries_;
    DispatchRow* rows_ = nullptr;
    std::uint64_t numRows_ = 0;
};

} // namespace internal
} // namespace CooperativeVisitor

/// A state of a model: its root deviant or one of its named deviants. A plain
/// 64-bit id (0 = no deviant); the library keeps what the id stands for.
class Deviant {
public:
    using Id = std::uint64_t;

    constexpr Deviant() noexcept = default;
    constexpr explicit Deviant(Id id) noexcept : id_(id) {}

    constexpr Id getId() const noexcept { return id_; }
    constexpr bool isNull() const noexcept { return id_ == 0; }

    friend constexpr bool operator==(Deviant a, Deviant b) noexcept { return a.id_ == b.id_; }
    friend constexpr bool operator!=(Deviant a, Deviant b) noexcept { return a.id_ != b.id_; }
    friend constexpr bool operator<(Deviant a, Deviant b) noexcept { return a.id_ < b.id_; }

    /// False for a null deviant and for one whose model or name was removed.
    bool isAlive() const;
    /// The root deviant of this deviant's model (itself for a root); null for
    /// a null or dead deviant.
    Deviant getRootDeviant() const;
    bool isRoot() const;
    /// The model seen in this deviant (a null reference for a dead deviant).
    Model getModel() const;

    /// Listener registration; the deviant takes the holder over and deletes
    /// it with its model. Raises for a null or dead deviant (the holder is
    /// deleted then too, so nothing leaks).
    void registerObservingListener(internal::ListenerHolderBase* holder) const;
    void registerValidatorOnCommit(internal::ListenerHolderBase* holder) const;
    void registerModifierOnCommit(internal::ListenerHolderBase* holder) const;

    /// Sentinels of an object's implementation lookup for a deviant
    /// (ObjectIntf::getImplementation): the object does not exist there /
    /// the deviant holds nothing of its own and shows the root's state.
    static internal::ObjectState* const InvalidObject;
    static internal::ObjectState* const FallbackToRoot;

private:
    Id id_ = 0;
};

/// Base of every library object; its destructor is the first virtual slot.
class Cleanup {
public:
    Cleanup() noexcept = default;
    Cleanup(const Cleanup&) noexcept = default;
    Cleanup& operator=(const Cleanup&) noexcept = default;
    virtual ~Cleanup();
};

/// The interface every library object offers. Slot order (relied on by the
/// module): destructor, incRef, decRef, numRef, getVisitMethod, cast, isValid.
class ReferenceCountingIntf : public Cleanup {
public:
    ~ReferenceCountingIntf() override;

    /// Take / release one reference; the object decides what 0 means.
    virtual void incRef() const = 0;
    virtual void decRef() const = 0;
    virtual int numRef() const = 0;

    /// Index of the entry of `rows` that applies to this object: its own
    /// class's, else the nearest superclass's, else 0 (the default).
    virtual std::uint64_t getVisitMethod(const CooperativeVisitor::internal::DispatchRow* rows,
                                         std::uint64_t numRows) const;

    /// The interface named by `info` of this same object, or null when the
    /// object does not offer it. The result points to that interface's
    /// subobject; static_cast it to the interface type.
    virtual void* cast(const CooperativeVisitor::internal::ClassInfo& info);

    /// Whether the object exists in `deviant`. Objects outside models (sequences,
    /// iterators) answer true.
    virtual bool isValid(Deviant deviant) const;

    /// The object's own room for its two handle records (mutable, immutable)
    /// of the DeviantRegistry, or null (the default) when it keeps none and
    /// the registry keeps them for it.
    virtual internal::HandleRecord* embeddedHandleRecords() noexcept;
};

namespace CooperativeVisitor {

/// Base of every visitor object; handlers receive the visitor as this type.
class VisitorBase {
public:
    virtual ~VisitorBase();
};

namespace internal {

/// The dispatch part of a visitor over references of type Arg (a reference
/// class; Arg::Interface is its interface). The table is not owned.
template <class R, class Arg>
class Visitor {
public:
    using Handler = R (*)(VisitorBase& self, typename Arg::Interface* object, Deviant deviant);
    using Table = DispatchTable<Handler>;

    explicit Visitor(const Table* table) noexcept : table_(table) {}
    const Table* dispatchTable() const noexcept { return table_; }

protected:
    /// Picks the object's entry and calls it; a null entry does nothing.
    R dispatch(VisitorBase& self, typename Arg::Interface* object, Deviant deviant) const {
        if (table_ == nullptr || object == nullptr) return R();
        Handler h = table_->entryAt(object->getVisitMethod(table_->rows(), table_->numRows()));
        if (h == nullptr) return R();
        return h(self, object, deviant);
    }

private:
    const Table* table_;
};

} // namespace internal

/// A visitor over references of type Arg.
template <class R, class Arg>
class Visitor : public internal::Visitor<R, Arg>, public VisitorBase {
public:
    using internal::Visitor<R, Arg>::Visitor;
    /// Visits one object seen in one deviant.
    R visit(typename Arg::Interface* object, Deviant deviant) {
        return this->dispatch(*this, object, deviant);
    }
};

} // namespace CooperativeVisitor
} // namespace Q7R
