// values/include/q7r_bx/values/sequence_kinds.h - the argument and result
// kinds of the sequence and iterator host methods, as traits of the binding
// core's generic invoker, and what they read of the class they are bound in.
//
// Every sequence and iterator class, value or reference, binds the same
// bodies (sequence_methods.def) through the generic invoker; what differs
// between element types and between the two families is data of the class:
// a SequenceClass (host names, flags) pointing to a SequenceKind (how
// elements, sequences and iterators cross). The records are SequenceMethods,
// so an argument kind finds its class through the record it is invoked by.
// Inputs are converted left to right (the sequence of input 0 first, so a
// refused element value leaves the sequence untouched); every temporary
// reference is released by its destructor, also on the way out of a refusal.
#pragma once

#include <q7r_bx/core/invoke.h>

#include <q7r/generic_sequence.h>
#include <vplx/vplx.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace Q7R::bx {

namespace detail {
/// Raises the null-reference message; never returns.
[[noreturn]] void raiseNullReference();
} // namespace detail

/// A sequence or iterator implementation held for one call: one count (or
/// null) and the deviant it goes with.
template <class Interface>
class HeldReference {
public:
    HeldReference() noexcept = default;
    /// Shares `impl`, taking one count (null gives a null reference).
    HeldReference(Interface* impl, Deviant deviant) noexcept : impl_(impl), deviant_(deviant) {
        if (impl_ != nullptr) impl_->incRef();
    }
    /// Takes a fresh implementation with its first count.
    HeldReference(std::unique_ptr<Interface> fresh, Deviant deviant) noexcept : deviant_(deviant) {
        if (fresh == nullptr) return;
        fresh->incRef();
        impl_ = fresh.release();
    }
    /// Uses `impl` without a count of its own: for an implementation that
    /// something else keeps for the whole call (the host object of an input,
    /// which the input array holds).
    static HeldReference borrowed(Interface* impl, Deviant deviant) noexcept {
        HeldReference held;
        held.impl_ = impl;
        held.deviant_ = deviant;
        held.counted_ = false;
        return held;
    }
    HeldReference(HeldReference&& other) noexcept
        : impl_(std::exchange(other.impl_, nullptr)), deviant_(other.deviant_), counted_(other.counted_) {}
    HeldReference& operator=(HeldReference&& other) noexcept {
        std::swap(impl_, other.impl_);
        std::swap(deviant_, other.deviant_);
        std::swap(counted_, other.counted_);
        return *this;
    }
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;
    ~HeldReference() {
        if (impl_ != nullptr && counted_) impl_->decRef();
    }

    Interface* getImpl() const noexcept { return impl_; }
    Deviant getDeviant() const noexcept { return deviant_; }
    /// The implementation; a null reference raises the null-reference message.
    Interface& impl() const {
        if (impl_ == nullptr) detail::raiseNullReference();
        return *impl_;
    }

private:
    Interface* impl_ = nullptr;
    Deviant deviant_;
    bool counted_ = true;
};

using HeldSequence = HeldReference<Generic::SequenceIntf>;
using HeldIterator = HeldReference<Generic::IteratorIntf>;

/// A new iterator at the same position (null when there is none or the
/// implementation gives none).
HeldIterator cloneOf(const HeldIterator& iterator);

/// "getNext" / "getPrev" of every iterator class: a step that would not move
/// (past the end, before the first element) is refused with Msg::StepPastEnd
/// / Msg::StepBeforeFirst instead of silently staying in place. The module's
/// iterators tell it themselves; another implementation's is found out on a
/// copy.
void checkedStep(const HeldIterator& iterator, bool forward);

/// How an iterator input is taken.
enum class IteratorUse : unsigned char {
    Self,      ///< input 0 of an iterator method
    Position,  ///< a position argument of a sequence method
    Other      ///< the second iterator of "eq" / "ne"
};

struct SequenceClass;

/// How the classes over one element type cross between host and library:
/// elements (by the element type), and sequences and iterators (by the family:
/// value or reference sequences).
struct SequenceKind {
    /// The element of an input as a Ref; raises for a refused value.
    Generic::Ref (*elementFromHost)(const vplx::Slot& in);
    /// Stores an element read from a sequence of `deviant`.
    void (*elementToHost)(const Generic::Ref& element, Deviant deviant, vplx::Slot& out);
    /// The sequence of an input (`read`: for a reading method only); null
    /// when the input holds none this class takes.
    HeldSequence (*sequenceFromHost)(const SequenceClass& cls, const vplx::Slot& in, bool read);
    /// The iterator of an input.
    HeldIterator (*iteratorFromHost)(const SequenceClass& cls, const vplx::Slot& in, IteratorUse use);
    /// "removeAll": removes every occurrence and answers how many went.
    std::int32_t (*removeAll)(const HeldSequence& sequence, Generic::Ref element);
    /// "make" / "makeUnique": a new, empty, counted multi-index sequence.
    HeldSequence (*make)(Deviant deviant, bool unique);
    /// "getNext" / "getPrev".
    void (*step)(const HeldIterator& iterator, bool forward);
    /// "at": stores the element at a 0-based index of the sequence (null
    /// refused with the null-reference message) as elementToHost stores
    /// what generic_at answers; the index checks are the implementation's.
    void (*elementAt)(const SequenceKind& kind, const HeldSequence& sequence, std::int32_t index, vplx::Slot& out);
    /// The invoker of "at" when the kind has one of its own (the whole call
    /// in one function, as the generic invoker would run it); null: the
    /// generic invoker of the row.
    vplx::factory::impl::MethodImpl::InvokerFunction atInvoker;
};

/// elementAt through generic_at and elementToHost: the form every kind has.
void elementAtByRef(const SequenceKind& kind, const HeldSequence& sequence, std::int32_t index, vplx::Slot& out);

/// What the calls of one sequence or iterator host class read of it.
struct SequenceClass {
    const SequenceKind* kind = nullptr;
    vplx::PLXNameID ownName;         ///< the class's own host name
    vplx::PLXNameID sequenceName;    ///< a sequence input is looked up under it
    vplx::PLXNameID readName;        ///< ... and for a reading method under it
    vplx::PLXNameID iteratorName;    ///< iterator results are announced under it
    /// The iterator classes over the class's elements, changeable and
    /// read-only form: an iterator input of a value class must be of one
    /// of them (it is read as that element type).
    vplx::PLXNameID elementIterators[2];
    bool iteratorImmutable = false;  ///< ... with this flag
    const char* madeName = "";       ///< default name of the results of "make"
    bool readOnly = false;           ///< the class (or its sequence) is read-only
    bool immutableElements = false;  ///< its elements are immutable references
};

/// The record of every sequence and iterator method: a generic method that
/// knows the class it is bound in.
class SequenceMethod : public GenericMethod {
public:
    SequenceMethod(const char* name, vplx::factory::MethodAttributes attributes, const char* description,
                   const SequenceClass& cls)
        : GenericMethod(name, attributes, description), class_(&cls) {}
    ~SequenceMethod() override;
    const SequenceClass& sequenceClass() const noexcept { return *class_; }

private:
    const SequenceClass* class_;
};

/// The class a sequence method record is bound in.
inline const SequenceClass& sequenceClassOf(const vplx::factory::impl::MethodImpl& record) {
    return static_cast<const SequenceMethod&>(record).sequenceClass();
}

// ---------------------------------------------------------------------------
// Argument kinds

/// Input 0 of a sequence method (or, in a reading method, SequenceReadInput).
struct SequenceInput {
    HeldSequence sequence;
    const SequenceClass* cls = nullptr;
};
struct SequenceReadInput : SequenceInput {};

/// An element input, converted by the class's element type.
struct ElementInput {
    Generic::Ref element;
};

/// An iterator input.
template <IteratorUse Use>
struct IteratorInput {
    HeldIterator iterator;
    const SequenceClass* cls = nullptr;
};

/// The deviant of the model of an input ("Q7R.ImmutableModel" or
/// "Q7R.Model"): an empty input or an object that is no model gives the
/// deviant of a default model reference.
template <bool Immutable>
struct ModelInput {
    Deviant deviant;
    const SequenceClass* cls = nullptr;
};

namespace detail {
/// The deviant of the model bound to an input.
Deviant modelDeviantFromHost(const vplx::Slot& in, bool immutable);
} // namespace detail

template <class S>
struct ArgTraits<S, std::enable_if_t<std::is_base_of_v<SequenceInput, S>>> {
    static const char* typeName() { return "sequence"; }
    static bool fromHost(const vplx::factory::impl::MethodImpl& record, const vplx::Slot& in, S& out) {
        out.cls = &sequenceClassOf(record);
        out.sequence = out.cls->kind->sequenceFromHost(*out.cls, in, std::is_same_v<S, SequenceReadInput>);
        return true;
    }
};
template <>
struct ArgTraits<ElementInput> {
    static const char* typeName() { return "element"; }
    static bool fromHost(const vplx::factory::impl::MethodImpl& record, const vplx::Slot& in, ElementInput& out) {
        out.element = sequenceClassOf(record).kind->elementFromHost(in);
        return true;
    }
};
template <IteratorUse Use>
struct ArgTraits<IteratorInput<Use>> {
    static const char* typeName() { return "iterator"; }
    static bool fromHost(const vplx::factory::impl::MethodImpl& record, const vplx::Slot& in,
                         IteratorInput<Use>& out) {
        out.cls = &sequenceClassOf(record);
        out.iterator = out.cls->kind->iteratorFromHost(*out.cls, in, Use);
        return true;
    }
};
template <bool Immutable>
struct ArgTraits<ModelInput<Immutable>> {
    static const char* typeName() { return Immutable ? "Q7R.ImmutableModel" : "Q7R.Model"; }
    static bool fromHost(const vplx::factory::impl::MethodImpl& record, const vplx::Slot& in,
                         ModelInput<Immutable>& out) {
        out.cls = &sequenceClassOf(record);
        out.deviant = detail::modelDeviantFromHost(in, Immutable);
        return true;
    }
};

// ---------------------------------------------------------------------------
// Result kinds

/// An element read from a sequence or an iterator.
struct ElementOutput {
    Generic::Ref element;
    Deviant deviant;
    const SequenceKind* kind;
};
/// A new iterator, announced under the class's iterator name.
struct IteratorOutput {
    HeldIterator iterator;
    const SequenceClass* cls;
};
/// The element of "at": the sequence input and the 0-based index, read
/// when the result is stored (by the class's elementAt).
struct ElementAtOutput {
    const SequenceInput* sequence;
    std::int32_t index;
};
/// A new sequence ("make"), announced under the name it gives itself.
struct SequenceOutput {
    HeldSequence sequence;
    const SequenceClass* cls;
};

namespace detail {
/// Announce an iterator / a made sequence; null raises the null-reference message.
void iteratorResultToHost(const IteratorOutput& result, vplx::Slot& out);
void sequenceResultToHost(const SequenceOutput& result, vplx::Slot& out);
} // namespace detail

template <>
struct ResultTraits<ElementOutput> {
    static const char* typeName() { return "element"; }
    static void toHost(const ElementOutput& result, vplx::Slot& out) {
        result.kind->elementToHost(result.element, result.deviant, out);
    }
};
template <>
struct ResultTraits<ElementAtOutput> {
    static const char* typeName() { return "element"; }
    static void toHost(const ElementAtOutput& result, vplx::Slot& out) {
        const SequenceKind& kind = *result.sequence->cls->kind;
        kind.elementAt(kind, result.sequence->sequence, result.index, out);
    }
};
template <>
struct ResultTraits<IteratorOutput> {
    static const char* typeName() { return "iterator"; }
    static void toHost(const IteratorOutput& result, vplx::Slot& out) { detail::iteratorResultToHost(result, out); }
};
template <>
struct ResultTraits<SequenceOutput> {
    static const char* typeName() { return "sequence"; }
    static void toHost(const SequenceOutput& result, vplx::Slot& out) { detail::sequenceResultToHost(result, out); }
};

} // namespace Q7R::bx
