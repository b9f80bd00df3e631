// platform/q7r/include/q7r/generic_sequence.h - the generic sequence and
// iterator interfaces, the boxed element value that crosses them, the
// counting proxies, and the typed references Sequence<T> / ImmutableSequence<T>.
//
// Who implements what:
// - This library (q7r) defines the interfaces below, the element box, the
//   counting proxies (SequenceProxy, GenericReferenceCountingSequenceProxy,
//   IteratorProxy), the creation request record, the list of references
//   (ListQImplInternal::ListQImplForRefs, whose operations the module's
//   ListQImpl<T> over reference types inherits) and the typed references.
// - The binding module implements the other sequences it creates for the
//   host: the list-backed implementation of value elements and the
//   multi-index implementations (their iterators on IteratorProxy), and the
//   creation routines; it wraps every new implementation in a
//   GenericReferenceCountingSequenceProxy.
// - The library's object model implements the sequences it hands out for
//   multi-valued properties (live views of an object's slots) and, for
//   reference classes, specialises Generic::ElementTraits.
//
// Conventions every implementation keeps:
// - Every operation after `cast` takes the sequence's Deviant first (except
//   generic_clone, generic_eq and generic_getVplxName); indices are 0-based and
//   checked by the implementation ("sequence index must be positive" below 0,
//   "sequence index out of bounds" at or past the size, insertion accepting the
//   size; "sequence is empty" for front, back and the pops).
// - A Ref passed in by value belongs to the operation, which drops it before
//   returning, also when it raises (the Ref destructor does this).
// - An IteratorPtr result is a new iterator with count 0 owned by the caller.
// - Value elements travel in a ValueBox<T> (makeValueRef / valueOf); reference
//   elements travel as their ReferenceCountingIntf pointer (always that
//   pointer, converted to void*, never another interface's), either holding a
//   reference (countingManager) or borrowed (no manager).
// - Destroying any sequence or iterator withdraws it from the host's binding
//   registry and then from the DeviantRegistry, so no host object stays bound
//   to a dead object; the interface destructors below do it for every
//   implementation.
#pragma once

#include <q7r/base.h>
#include <q7r/exception.h>

#include <brix/list_data.h>

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Q7R {
namespace Generic {

class IteratorIntf;

/// Raised when a count is found below 0.
inline constexpr const char* kInternalErrorMessage = "An Internal Error has occurred";

/// Manager of a Ref's value: `add` true takes one hold, false drops one.
/// Must accept a null value (and do nothing for it).
using RefManager = void (*)(void* value, bool add);

/// One element value. Fields in order: the value's address, a word no maker
/// sets, the deviant attached to the value, the manager.
class Ref {
public:
    Ref() noexcept = default;
    /// Adopts one hold the maker has already taken; does not call the manager.
    Ref(void* held, Deviant attached, RefManager heldBy) noexcept
        : value_(held), deviant_(attached), manager_(heldBy) {}
    Ref(const Ref& other) : value_(other.value_), deviant_(other.deviant_), manager_(other.manager_) { hold(); }
    Ref(Ref&& other) noexcept
        : value_(std::exchange(other.value_, nullptr)), deviant_(other.deviant_),
          manager_(std::exchange(other.manager_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(value_, other.value_);
        std::swap(deviant_, other.deviant_);
        std::swap(manager_, other.manager_);
        return *this;
    }
    ~Ref() { reset(); }

    /// A copy carrying `deviant` (how an element taken out of a reference
    /// sequence is paired with the sequence's deviant).
    Ref withDeviant(Deviant deviant) const {
        Ref copy(*this);
        copy.deviant_ = deviant;
        return copy;
    }

    void* value() const noexcept { return value_; }
    Deviant deviant() const noexcept { return deviant_; }
    RefManager manager() const noexcept { return manager_; }
    bool isNull() const noexcept { return value_ == nullptr; }

    /// Drops this Ref's hold and makes it null.
    void reset() noexcept {
        if (manager_ != nullptr) manager_(value_, false);
        value_ = nullptr;
        manager_ = nullptr;
    }

private:
    void hold() const {
        if (manager_ != nullptr) manager_(value_, true);
    }

    void* value_ = nullptr;
    [[maybe_unused]] void* reserved_ = nullptr;  // kept for layout; no maker sets it
    Deviant deviant_;
    RefManager manager_ = nullptr;
};

/// Owning pointer to a new iterator (count 0); deleting it destroys the iterator.
using IteratorPtr = std::unique_ptr<IteratorIntf>;

/// The generic sequence interface. Slots in order (0-based): 0 destructor,
/// 1 incRef, 2 decRef, 3 numRef, 4 getVisitMethod, 5 cast (the first six from
/// ReferenceCountingIntf), then 6..25 as declared below.
class SequenceIntf : public ReferenceCountingIntf {
public:
    SequenceIntf() noexcept;
    SequenceIntf(const SequenceIntf&) = delete;
    SequenceIntf& operator=(const SequenceIntf&) = delete;
    /// Withdraws the object from the host binding registry and the
    /// DeviantRegistry, in that order.
    ~SequenceIntf() override;

    /// SequenceIntf's own entry, else ReferenceCountingIntf's.
    std::uint64_t getVisitMethod(const CooperativeVisitor::internal::DispatchRow* rows,
                                 std::uint64_t numRows) const override;
    /// Answers this for the SequenceIntf tag, else ReferenceCountingIntf's cast.
    void* cast(const CooperativeVisitor::internal::ClassInfo& info) override;

    virtual Ref generic_at(Deviant deviant, std::int32_t index) const = 0;                       // 6
    virtual Ref generic_front(Deviant deviant) const = 0;                                         // 7
    virtual Ref generic_back(Deviant deviant) const = 0;                                          // 8
    virtual IteratorPtr generic_begin(Deviant deviant) const = 0;                                 // 9
    virtual IteratorPtr generic_end(Deviant deviant) const = 0;                                   // 10
    virtual void generic_clear(Deviant deviant) = 0;                                              // 11
    virtual std::int32_t generic_size(Deviant deviant) const = 0;                                 // 12
    /// generic_size(deviant) == 0 unless an implementation knows better.
    virtual bool generic_empty(Deviant deviant) const;                                            // 13
    virtual IteratorPtr generic_insert(Deviant deviant, const IteratorIntf* position, Ref value) = 0;  // 14
    virtual void generic_insert(Deviant deviant, std::int32_t index, Ref value) = 0;              // 15
    virtual void generic_erase(Deviant deviant, std::int32_t index) = 0;                          // 16
    virtual IteratorPtr generic_erase(Deviant deviant, const IteratorIntf* first,
                                      const IteratorIntf* last) = 0;                              // 17
    virtual IteratorPtr generic_erase(Deviant deviant, const IteratorIntf* position) = 0;         // 18
    virtual void generic_pop_back(Deviant deviant) = 0;                                           // 19
    virtual void generic_pop_front(Deviant deviant) = 0;                                          // 20
    virtual void generic_push_back(Deviant deviant, Ref value) = 0;                               // 21
    virtual void generic_push_front(Deviant deviant, Ref value) = 0;                              // 22
    virtual void generic_replace(Deviant deviant, std::int32_t index, Ref value) = 0;             // 23
    virtual bool generic_contains(Deviant deviant, Ref value) const = 0;                          // 24
    /// Host class name for a sequence result: callers pass whether the result
    /// is read-only, whether its elements are immutable references, and the
    /// default name.
    virtual const char* generic_getVplxName(bool immutable, bool immutableElements,
                                            const char* defaultName) const = 0;                   // 25
};

/// The generic iterator interface. Slots: 0..5 as for SequenceIntf, then
/// 6 generic_item, 7 generic_getNext, 8 generic_getPrev, 9 generic_clone,
/// 10 generic_eq.
class IteratorIntf : public ReferenceCountingIntf {
public:
    IteratorIntf() noexcept;
    IteratorIntf(const IteratorIntf&) = delete;
    IteratorIntf& operator=(const IteratorIntf&) = delete;
    /// Withdraws the object from both registries, as ~SequenceIntf does.
    ~IteratorIntf() override;

    std::uint64_t getVisitMethod(const CooperativeVisitor::internal::DispatchRow* rows,
                                 std::uint64_t numRows) const override;
    void* cast(const CooperativeVisitor::internal::ClassInfo& info) override;

    /// A Ref with (a copy of) the element at the position.
    virtual Ref generic_item(Deviant deviant) const = 0;     // 6
    virtual void generic_getNext(Deviant deviant) = 0;        // 7
    virtual void generic_getPrev(Deviant deviant) = 0;        // 8
    /// A new iterator of the same class at the same position, count 0.
    virtual IteratorPtr generic_clone() const = 0;            // 9
    /// True when `other` is of the same class and at the same position;
    /// false for null.
    virtual bool generic_eq(const IteratorIntf* other) const = 0;  // 10
};

// ---------------------------------------------------------------------------
// Element values

/// The heap record behind a value Ref: a copy of the value and a plain hold
/// count (0 when made). Every live box is counted as "q7r.boxes".
template <class T>
struct ValueBox {
    T value;
    std::int32_t holds;
};

namespace detail {
/// Counts boxes made and freed ("q7r.boxes").
void countBox(bool made) noexcept;

/// One freed box of a plain T kept for the next box of T: the box of an
/// element read is freed before the next read makes one, so reading costs no
/// allocation. Like the counters, used from one thread (the host's).
template <class T>
inline constexpr bool kRecycledBox = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;
template <class T>
ValueBox<T>*& spareBox() noexcept {
    static ValueBox<T>* spare = nullptr;
    return spare;
}
} // namespace detail

/// The manager of ValueBox<T>: add takes one hold; drop releases one and frees
/// the box at 0. Does nothing for a null box.
template <class T>
void boxManager(void* box, bool add) noexcept {
    if (box == nullptr) return;
    auto* record = static_cast<ValueBox<T>*>(box);
    if (add) {
        ++record->holds;
        return;
    }
    if (--record->holds == 0) {
        detail::countBox(false);
        if constexpr (detail::kRecycledBox<T>) {
            ValueBox<T>*& spare = detail::spareBox<T>();
            if (spare == nullptr) {
                spare = record;
                return;
            }
        }
        delete record;
    }
}

/// A Ref over a new box holding a copy of `value`, with one hold.
template <class T>
Ref makeValueRef(const T& value) {
    ValueBox<T>* box = nullptr;
    if constexpr (detail::kRecycledBox<T>) box = std::exchange(detail::spareBox<T>(), nullptr);
    if (box != nullptr) *box = ValueBox<T>{value, 0};
    else box = new ValueBox<T>{value, 0};
    detail::countBox(true);
    Ref ref(box, Deviant(), &boxManager<T>);
    boxManager<T>(box, true);
    return ref;
}

/// A copy of the value in a value Ref; a null Ref raises the null-reference
/// message.
template <class T>
T valueOf(const Ref& ref) {
    if (ref.isNull()) throwNullRef();
    return static_cast<const ValueBox<T>*>(ref.value())->value;
}

/// Manager of a Ref that holds one reference of a library object (the value is
/// its ReferenceCountingIntf pointer): incRef on add, decRef on drop; nothing
/// for null.
void countingManager(void* object, bool add);

/// A Ref holding one new reference of `object` (null gives a null Ref).
Ref makeCountedRef(ReferenceCountingIntf* object, Deviant deviant);

/// How the typed references box and compare elements of type T. The primary
/// template serves value types (ValueBox<T>, T's ==); the library specialises
/// it for its reference classes.
template <class T, class = void>
struct ElementTraits {
    static Ref toRef(const T& value) { return makeValueRef(value); }
    static T fromRef(const Ref& ref, Deviant /*sequenceDeviant*/) { return valueOf<T>(ref); }
    static bool equal(const T& a, const T& b) { return static_cast<bool>(a == b); }
};

} // namespace Generic

// ---------------------------------------------------------------------------
// Counting proxies

namespace detail {
/// incRef of every counting proxy: refuses a negative count, then adds one.
void checkedIncRef(std::int32_t& count);
/// decRef of every counting proxy: subtracts one, refuses a negative result;
/// true when the count reached 0 (the caller then deletes the object).
bool checkedDecRef(std::int32_t& count);

/// The counting frame shared by the proxies: a plain 32-bit count, 0 when
/// made; the decRef that brings it to 0 deletes the object.
template <class Interface>
class Counted : public Interface {
public:
    // The checked forms only where the count is already wrong.
    void incRef() const override {
        if (count_ >= 0) ++count_;
        else checkedIncRef(count_);
    }
    void decRef() const override {
        if (count_ > 0 ? --count_ == 0 : checkedDecRef(count_)) delete this;
    }
    int numRef() const override { return count_; }

private:
    mutable std::int32_t count_ = 0;
};
} // namespace detail

// The operations of SequenceIntf every implementation overrides (slots 6 to
// 25 but generic_empty), as rows for the classes that declare or forward all
// of them: Q7R_GENERIC_SEQUENCE_OPERATION(Result, name, (parameters),
// (arguments), qualifier).
#define Q7R_GENERIC_SEQUENCE_OPERATIONS(X)                                                                   \
    X(Generic::Ref, generic_at, (Deviant deviant, std::int32_t index), (deviant, index), const)                \
    X(Generic::Ref, generic_front, (Deviant deviant), (deviant), const)                                        \
    X(Generic::Ref, generic_back, (Deviant deviant), (deviant), const)                                         \
    X(Generic::IteratorPtr, generic_begin, (Deviant deviant), (deviant), const)                                \
    X(Generic::IteratorPtr, generic_end, (Deviant deviant), (deviant), const)                                  \
    X(void, generic_clear, (Deviant deviant), (deviant), )                                                     \
    X(std::int32_t, generic_size, (Deviant deviant), (deviant), const)                                         \
    X(Generic::IteratorPtr, generic_insert,                                                                    \
      (Deviant deviant, const Generic::IteratorIntf* position, Generic::Ref value),                            \
      (deviant, position, std::move(value)), )                                                                 \
    X(void, generic_insert, (Deviant deviant, std::int32_t index, Generic::Ref value),                         \
      (deviant, index, std::move(value)), )                                                                    \
    X(void, generic_erase, (Deviant deviant, std::int32_t index), (deviant, index), )                          \
    X(Generic::IteratorPtr, generic_erase,                                                                     \
      (Deviant deviant, const Generic::IteratorIntf* first, const Generic::IteratorIntf* last),                \
      (deviant, first, last), )                                                                                \
    X(Generic::IteratorPtr, generic_erase, (Deviant deviant, const Generic::IteratorIntf* position),           \
      (deviant, position), )                                                                                   \
    X(void, generic_pop_back, (Deviant deviant), (deviant), )                                                  \
    X(void, generic_pop_front, (Deviant deviant), (deviant), )                                                 \
    X(void, generic_push_back, (Deviant deviant, Generic::Ref value), (deviant, std::move(value)), )           \
    X(void, generic_push_front, (Deviant deviant, Generic::Ref value), (deviant, std::move(value)), )          \
    X(void, generic_replace, (Deviant deviant, std::int32_t index, Generic::Ref value),                        \
      (deviant, index, std::move(value)), )                                                                    \
    X(bool, generic_contains, (Deviant deviant, Generic::Ref value), (deviant, std::move(value)), const)       \
    X(const char*, generic_getVplxName, (bool immutable, bool immutableElements, const char* defaultName),     \
      (immutable, immutableElements, defaultName), const)

/// Declares one operation row as an override.
#define Q7R_GENERIC_SEQUENCE_OVERRIDE(Result, name, parameters, arguments, qualifier) \
    Result name parameters qualifier override;

/// Counting base of sequences: slots 0..3 its own (count 0 when made), the
/// generic slots left to the derived class. Counted as "q7r.proxies".
class SequenceProxy : public detail::Counted<Generic::SequenceIntf> {
public:
    SequenceProxy() noexcept;
    ~SequenceProxy() override;
};

/// A SequenceProxy that forwards every generic operation to the sequence it
/// wraps and owns: it takes no reference of the wrapped sequence and deletes it
/// when it is destroyed itself.
class GenericReferenceCountingSequenceProxy : public SequenceProxy {
public:
    /// Raises the null-reference message for a null `wrapped` (nothing leaks).
    explicit GenericReferenceCountingSequenceProxy(Generic::SequenceIntf* wrapped);
    ~GenericReferenceCountingSequenceProxy() override;

    Generic::SequenceIntf* getWrapped() const noexcept { return wrapped_; }

    /// Each forwards to the wrapped sequence.
    Q7R_GENERIC_SEQUENCE_OPERATIONS(Q7R_GENERIC_SEQUENCE_OVERRIDE)

private:
    Generic::SequenceIntf* wrapped_;
};

/// Counting base of iterators: the same counting as SequenceProxy.
class IteratorProxy : public detail::Counted<Generic::IteratorIntf> {
public:
    IteratorProxy() noexcept = default;
};

// ---------------------------------------------------------------------------
// Creation requests and the library's list of references

/// Which implementation a creation request asks for. A request's kind is a
/// plain 32-bit number: values other than these two are refused by the
/// creation routines ("unknown sequence implementation requested").
enum SequenceImplKind : std::int32_t {
    BLIST = 0,        ///< list-backed (BRIX::BListData)
    MULTI_INDEX = 1,  ///< multi-index (random access plus an ordered index)
};

/// The one request record of every sequence creation routine (value,
/// enumeration and reference element types alike).
struct SequenceCreationRequest {
    Deviant deviant;                 ///< deviant of the new sequence reference
    SequenceImplKind kind = MULTI_INDEX;
    bool aIsUnique = false;          ///< hold each value at most once
    bool aIsReferenceCounted = true; ///< wrap in a GenericReferenceCountingSequenceProxy
};

/// Tags that select the value or the reference implementation of a sequence
/// template (value element types: TRUE_TYPE).
struct TRUE_TYPE {};
struct FALSE_TYPE {};

namespace ListQImplInternal {

/// The library's list of references over BRIX::BListData: each used slot holds
/// one element's ReferenceCountingIntf pointer, and the list holds one
/// reference of every element occurrence (taken when it enters, released when
/// it leaves). Bare: its own incRef and decRef do nothing; its owner (usually
/// a GenericReferenceCountingSequenceProxy) deletes it. Not unique.
///
/// Every element that enters (push, insert, replace) passes the element check
/// given at construction, which answers the pointer to hold or raises (for a
/// null element or one of another family). Elements read out come as Refs
/// holding one reference of their own, so they stay alive while the Ref does.
/// Iterators are slot positions: any insertion or removal other than through
/// the iterator that an operation returns leaves earlier iterators stale, and
/// a stale or foreign iterator is refused ("sequence index out of bounds")
/// rather than followed. An iterator may outlive its list (the host deletes
/// the sequence object and keeps the iterator): it then refuses every use
/// that would read the list.
class ListQImplForRefs : public Generic::SequenceIntf {
public:
    using ElementCheck = ReferenceCountingIntf* (*)(ReferenceCountingIntf* element);

    /// Designates BRIX::BListData::shared_null (one hold taken).
    explicit ListQImplForRefs(ElementCheck check) noexcept;
    /// Releases every element, last to first, then the storage.
    ~ListQImplForRefs() override;

    void incRef() const override {}
    void decRef() const override {}
    int numRef() const override { return 0; }

    /// generic_getVplxName answers `defaultName`.
    Q7R_GENERIC_SEQUENCE_OPERATIONS(Q7R_GENERIC_SEQUENCE_OVERRIDE)

    /// A position: the list and an index into it (its size for the end
    /// position), valid until the list's next insertion or removal.
    class Iterator final : public IteratorProxy {
    public:
        Iterator(const ListQImplForRefs* list, std::int32_t index, std::shared_ptr<const bool> alive) noexcept
            : list_(list), index_(index), alive_(std::move(alive)) {}
        Generic::Ref generic_item(Deviant deviant) const override;
        void generic_getNext(Deviant deviant) override;
        void generic_getPrev(Deviant deviant) override;
        Generic::IteratorPtr generic_clone() const override;
        bool generic_eq(const Generic::IteratorIntf* other) const override;

    private:
        friend class ListQImplForRefs;
        /// The list, refused once it is gone.
        const ListQImplForRefs& list() const;
        const ListQImplForRefs* list_;
        std::int32_t index_;
        std::shared_ptr<const bool> alive_;  // true while list_ exists unchanged
    };

private:
    /// Index of `position`'s slot; raises unless it is an iterator of this
    /// list at a slot in [begin, end] (end only when `endAllowed`).
    std::int32_t indexOf(const Generic::IteratorIntf* position, bool endAllowed) const;
    void makePrivate() const;
    /// Every iterator made so far stops denoting a position (an insertion
    /// or removal shifts the elements): they are refused from then on, never
    /// read at an index that now holds another element.
    void forgetIterators() const;
    void insertAt(std::int32_t index, Generic::Ref& value);
    void removeRange(std::int32_t index, std::int32_t count);
    Generic::IteratorPtr iteratorAt(std::int32_t index) const;

    mutable BRIX::BListData list_;
    [[maybe_unused]] std::uintptr_t reserved_ = 0;  // the factory's word; unused here
    ElementCheck check_;
    /// Shared with the iterators made since the last change; made with the
    /// first one, false once the list changes or is destroyed.
    mutable std::shared_ptr<bool> alive_;
};

} // namespace ListQImplInternal

// ---------------------------------------------------------------------------
// Typed references

template <class T>
class Sequence;
template <class T>
class ImmutableSequence;

namespace detail {

/// A typed iterator reference: the implementation (counted, possibly null)
/// and the deviant of the sequence that made it. Value semantics: a copy
/// holds its own clone, so stepping one copy never moves another.
template <class T, bool Mutable>
class IteratorRef {
public:
    IteratorRef() noexcept = default;
    /// Shares `impl`, taking one count (how an iterator from the host is held).
    IteratorRef(Generic::IteratorIntf* impl, Deviant deviant) : impl_(impl), deviant_(deviant) {
        if (impl_ != nullptr) impl_->incRef();
    }
    /// Takes a fresh implementation out of an owning pointer, with the first count.
    IteratorRef(Generic::IteratorPtr impl, Deviant deviant) : deviant_(deviant) { adopt(std::move(impl)); }
    IteratorRef(const IteratorRef& other) : deviant_(other.deviant_) {
        if (other.impl_ != nullptr) adopt(other.impl_->generic_clone());
    }
    IteratorRef(IteratorRef&& other) noexcept
        : impl_(std::exchange(other.impl_, nullptr)), deviant_(other.deviant_) {}
    IteratorRef& operator=(const IteratorRef& other) {
        if (other.impl_ != impl_) {
            release();
            if (other.impl_ != nullptr) adopt(other.impl_->generic_clone());
        }
        deviant_ = other.deviant_;
        return *this;
    }
    IteratorRef& operator=(IteratorRef&& other) noexcept {
        if (this != &other) {
            release();
            impl_ = std::exchange(other.impl_, nullptr);
            deviant_ = other.deviant_;
        }
        return *this;
    }
    ~IteratorRef() { release(); }

    bool isValid() const noexcept { return impl_ != nullptr; }
    Generic::IteratorIntf* getImpl() const noexcept { return impl_; }
    Deviant getDeviant() const noexcept { return deviant_; }

    /// The element at the position.
    T item() const { return Generic::ElementTraits<T>::fromRef(impl().generic_item(deviant_), deviant_); }
    void next() { impl().generic_getNext(deviant_); }
    void prev() { impl().generic_getPrev(deviant_); }

    /// Two null iterators are equal; otherwise generic_eq of the implementations.
    friend bool operator==(const IteratorRef& a, const IteratorRef& b) {
        if (a.impl_ == nullptr || b.impl_ == nullptr) return a.impl_ == b.impl_;
        return a.impl_->generic_eq(b.impl_);
    }
    friend bool operator!=(const IteratorRef& a, const IteratorRef& b) { return !(a == b); }

private:
    Generic::IteratorIntf& impl() const {
        if (impl_ == nullptr) throwNullRef();
        return *impl_;
    }
    void adopt(Generic::IteratorPtr fresh) {
        if (fresh == nullptr) return;
        fresh->incRef();
        impl_ = fresh.release();
    }
    void release() noexcept {
        if (impl_ != nullptr) std::exchange(impl_, nullptr)->decRef();
    }

    Generic::IteratorIntf* impl_ = nullptr;
    Deviant deviant_;
};

/// The two fields and the read operations shared by Sequence<T> and
/// ImmutableSequence<T>. Every operation through a null reference raises
/// "Cannot access NULL ref. Use isValid() before calling methods". Indices are
/// the host's, 1-based: the typed operation subtracts 1 and the
/// implementation checks the result.
template <class T>
class SequenceRef {
public:
    using ValueType = T;
    using Traits = Generic::ElementTraits<T>;

    SequenceRef() noexcept = default;
    /// Takes one count on `impl` (null gives a null sequence).
    SequenceRef(Generic::SequenceIntf* impl, Deviant deviant) : impl_(impl), deviant_(deviant) {
        if (impl_ != nullptr) impl_->incRef();
    }
    SequenceRef(const SequenceRef& other) : SequenceRef(other.impl_, other.deviant_) {}
    SequenceRef(SequenceRef&& other) noexcept
        : impl_(std::exchange(other.impl_, nullptr)), deviant_(other.deviant_) {}
    SequenceRef& operator=(const SequenceRef& other) {
        // Same pointer (self-assignment included): no count changes.
        if (other.impl_ != impl_) {
            if (other.impl_ != nullptr) other.impl_->incRef();
            Generic::SequenceIntf* old = std::exchange(impl_, other.impl_);
            if (old != nullptr) old->decRef();
        }
        deviant_ = other.deviant_;
        return *this;
    }
    SequenceRef& operator=(SequenceRef&& other) noexcept {
        if (this != &other) {
            Generic::SequenceIntf* old = std::exchange(impl_, std::exchange(other.impl_, nullptr));
            deviant_ = other.deviant_;
            if (old != nullptr) old->decRef();
        }
        return *this;
    }
    ~SequenceRef() {
        if (impl_ != nullptr) impl_->decRef();
    }

    bool isValid() const noexcept { return impl_ != nullptr; }
    Generic::SequenceIntf* getImpl() const noexcept { return impl_; }
    Deviant getDeviant() const noexcept { return deviant_; }

    T at(std::int32_t hostIndex) const { return read(impl().generic_at(deviant_, shift(hostIndex))); }
    T front() const { return read(impl().generic_front(deviant_)); }
    T back() const { return read(impl().generic_back(deviant_)); }
    std::int32_t size() const { return impl().generic_size(deviant_); }
    bool empty() const { return impl().generic_empty(deviant_); }
    bool contains(const T& value) const { return impl().generic_contains(deviant_, Traits::toRef(value)); }
    /// The host class name the implementation gives for this sequence.
    const char* getVplxName(bool immutable, bool immutableElements, const char* defaultName) const {
        return impl().generic_getVplxName(immutable, immutableElements, defaultName);
    }

protected:
    Generic::SequenceIntf& impl() const {
        if (impl_ == nullptr) throwNullRef();
        return *impl_;
    }
    T read(const Generic::Ref& ref) const { return Traits::fromRef(ref, deviant_); }
    /// Host index to the interface's 0-based index, in 64 bits so that the
    /// smallest 32-bit index still reaches the implementation as negative.
    static std::int32_t shift(std::int32_t hostIndex) noexcept {
        const std::int64_t zeroBased = static_cast<std::int64_t>(hostIndex) - 1;
        return zeroBased < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(zeroBased);
    }
    template <class Iterator>
    Iterator makeIterator(Generic::IteratorPtr impl) const {
        return Iterator(std::move(impl), deviant_);
    }

private:
    Generic::SequenceIntf* impl_ = nullptr;
    Deviant deviant_;
};

} // namespace detail

/// A sequence whose values can only be read.
template <class T>
class ImmutableSequence : public detail::SequenceRef<T> {
public:
    using Iterator = detail::IteratorRef<T, false>;
    using detail::SequenceRef<T>::SequenceRef;

    ImmutableSequence() noexcept = default;
    /// Every mutable sequence is also a read-only one.
    ImmutableSequence(const Sequence<T>& sequence) : ImmutableSequence(sequence.getImpl(), sequence.getDeviant()) {}

    Iterator begin() const { return this->template makeIterator<Iterator>(this->impl().generic_begin(this->getDeviant())); }
    Iterator end() const { return this->template makeIterator<Iterator>(this->impl().generic_end(this->getDeviant())); }
};

/// A sequence whose values can be changed.
template <class T>
class Sequence : public detail::SequenceRef<T> {
    using Base = detail::SequenceRef<T>;
    using Traits = typename Base::Traits;

public:
    using Iterator = detail::IteratorRef<T, true>;
    using Base::Base;

    Sequence() noexcept = default;

    Iterator begin() const { return this->template makeIterator<Iterator>(this->impl().generic_begin(this->getDeviant())); }
    Iterator end() const { return this->template makeIterator<Iterator>(this->impl().generic_end(this->getDeviant())); }

    /// Removes the element at `position`; the result is at what followed it.
    Iterator erase(Iterator position) {
        return this->template makeIterator<Iterator>(this->impl().generic_erase(this->getDeviant(), checked(position)));
    }
    /// Removes [first, last); the result is at what followed the range.
    Iterator erase(Iterator first, Iterator last) {
        return this->template makeIterator<Iterator>(
            this->impl().generic_erase(this->getDeviant(), checked(first), checked(last)));
    }
    /// Inserts before `position`; the result is at the inserted element (or at
    /// the equal element a unique sequence already held).
    Iterator insert(Iterator position, const T& value) {
        Generic::SequenceIntf& seq = this->impl();
        const Generic::IteratorIntf* where = checked(position);
        return this->template makeIterator<Iterator>(seq.generic_insert(this->getDeviant(), where, Traits::toRef(value)));
    }
    void insert(std::int32_t hostIndex, const T& value) {
        this->impl().generic_insert(this->getDeviant(), Base::shift(hostIndex), Traits::toRef(value));
    }
    void replace(std::int32_t hostIndex, const T& value) {
        this->impl().generic_replace(this->getDeviant(), Base::shift(hostIndex), Traits::toRef(value));
    }
    void push_back(const T& value) { this->impl().generic_push_back(this->getDeviant(), Traits::toRef(value)); }
    void append(const T& value) { push_back(value); }
    void push_front(const T& value) { this->impl().generic_push_front(this->getDeviant(), Traits::toRef(value)); }
    void clear() { this->impl().generic_clear(this->getDeviant()); }
    void pop_back() { this->impl().generic_pop_back(this->getDeviant()); }
    void pop_front() { this->impl().generic_pop_front(this->getDeviant()); }
    void erase(std::int32_t hostIndex) { this->impl().generic_erase(this->getDeviant(), Base::shift(hostIndex)); }

    /// Removes every element equal to `value` (ElementTraits<T>::equal), keeps
    /// the others in order, and answers how many it removed.
    std::int32_t removeAll(const T& value) {
        std::int32_t removed = 0;
        Iterator it = begin();
        Iterator last = end();
        while (!checked(it)->generic_eq(checked(last))) {
            if (Traits::equal(it.item(), value)) {
                it = erase(std::move(it));
                last = end();  // the old end position may no longer be valid
                ++removed;
            } else {
                it.getImpl()->generic_getNext(this->getDeviant());
            }
        }
        return removed;
    }

private:
    static const Generic::IteratorIntf* checked(const Iterator& iterator) {
        if (!iterator.isValid()) throwNullRef();
        return iterator.getImpl();
    }
};

} // namespace Q7R
