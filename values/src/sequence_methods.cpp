// values/src/sequence_methods.cpp - the bodies of the sequence and iterator
// host methods, the one method table bound to them, the records of the value
// classes, and the part of the value family that names no element type.
//
// Each body is instanced once for every sequence class, value or reference:
// it works on the generic interfaces, and what differs between classes comes
// with the argument kinds (their SequenceClass and SequenceKind).
#include <q7r_bx/values/sequence_methods.h>

#include <q7r_bx/core/messages.h>
#include <q7r_bx/values/value_sequence_impl.h>
#include <q7r_bx/values/value_sequence_kind.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/routines.h>

#include <array>
#include <cstring>
#include <vector>

namespace Q7R::bx {


// ---------------------------------------------------------------------------
// Held references and the argument and result kinds

void detail::raiseNullReference() { bx::raise(bx::Msg::NullRef); }

// A null iterator clones to a null one. Otherwise the copy has its own implementation, so stepping
// it leaves the original in place, and it keeps the same deviant.
HeldIterator cloneOf(const HeldIterator& iterator) {
    if (iterator.getImpl() == nullptr) return HeldIterator();
    return HeldIterator(iterator.getImpl()->generic_clone(), iterator.getDeviant());
}

SequenceMethod::~SequenceMethod() = default;

// The index goes to generic_at as it stands; a host index must be converted before it gets here.
// The element is read and converted under the same deviant.
void elementAtByRef(const SequenceKind& kind, const HeldSequence& sequence, std::int32_t index, vplx::Slot& out) {
    const Deviant deviant = sequence.getDeviant();
    kind.elementToHost(sequence.impl().generic_at(deviant, index), deviant, out);
}

// Moves the iterator one place or raises, and a refused step leaves it where it was. An
// implementation that offers a checked step does the test and the move in one call; the others are
// tried out on a clone first.
void checkedStep(const HeldIterator& iterator, bool forward) {
    Generic::IteratorIntf& impl = iterator.impl();
    const Msg refusal = forward ? Msg::StepPastEnd : Msg::StepBeforeFirst;
    if (auto* checked = ValueSequenceInternal::checkedStepOf(impl)) {
        if (!checked->stepIfMoves(forward)) raise(refusal);
        return;
    }
    // The refusal shows only as a step that changes nothing: an iterator at the end yields a probe
    // that still equals it after generic_getNext, so StepPastEnd is raised. The real iterator
    // moves only once the probe has moved, hence the second step below.
    Generic::IteratorPtr probe = impl.generic_clone();
    if (probe == nullptr) raise(Msg::NullRef);
    if (forward) probe->generic_getNext(iterator.getDeviant());
    else probe->generic_getPrev(iterator.getDeviant());
    if (probe->generic_eq(&impl)) raise(refusal);
    if (forward) impl.generic_getNext(iterator.getDeviant());
    else impl.generic_getPrev(iterator.getDeviant());
}

namespace detail {

// The two model classes are read by different functions, so the caller must say which one the slot
// holds. Without an object the model stays default-constructed and its deviant is returned.
Deviant modelDeviantFromHost(const vplx::Slot& in, bool immutable) {
    vplx::PLXInterfacePtr object = objectInput(in.array());
    if (immutable) {
        ImmutableModel model;
        if (object) immutableModelFromHost(model, *object);
        return model.getDeviant();
    }
    Model model;
    if (object) modelFromHost(model, *object);
    return model.getDeviant();
}

// Mutability and class name come from the class that produced the iterator, not from the iterator
// itself. The null test has to come before the announcement.
void iteratorResultToHost(const IteratorOutput& result, vplx::Slot& out) {
    const HeldIterator& it = result.iterator;
    if (it.getImpl() == nullptr) bx::raise(bx::Msg::NullRef);
    announceToHost(it.getImpl(), it.getDeviant(), result.cls->iteratorImmutable, out, result.cls->iteratorName);
}

// The implementation gives the class name, with madeName handed to it as an argument. The result
// is announced as changeable, whichever class made it.
void sequenceResultToHost(const SequenceOutput& result, vplx::Slot& out) {
    const HeldSequence& s = result.sequence;
    if (s.getImpl() == nullptr) bx::raise(bx::Msg::NullRef);
    const char* name = s.getImpl()->generic_getVplxName(false, result.cls->immutableElements, result.cls->madeName);
    announceToHost(s.getImpl(), s.getDeviant(), false, out, vplx::PLXNameID(name));
}

} // namespace detail

// ---------------------------------------------------------------------------
// The bodies, one per row of the table

namespace SequenceBodies {
namespace {

using Seq = SequenceInput;
using Read = SequenceReadInput;
using Elem = ElementInput;
using Position = IteratorInput<IteratorUse::Position>;
using Self = IteratorInput<IteratorUse::Self>;
using Other = IteratorInput<IteratorUse::Other>;

// Gives an iterator result the deviant and class of its sequence; iteratorResultToHost later picks
// the host class from them.
IteratorOutput positioned(const Seq& s, Generic::IteratorPtr it) {
    return {HeldIterator(std::move(it), s.sequence.getDeviant()), s.cls};
}
ElementOutput element(const Seq& s, Generic::Ref e) { return {std::move(e), s.sequence.getDeviant(), s.cls->kind}; }

// Same steps as pushBack. The element is moved out of the input, so v must not be used afterwards.
void append(Seq& s, Elem& v) { s.sequence.impl().generic_push_back(s.sequence.getDeviant(), std::move(v.element)); }
void clear(Seq& s) { sequenceClear(s.sequence); }
void popBack(Seq& s) { sequencePopBack(s.sequence); }
void popFront(Seq& s) { sequencePopFront(s.sequence); }
void pushBack(Seq& s, Elem& v) { s.sequence.impl().generic_push_back(s.sequence.getDeviant(), std::move(v.element)); }
void pushFront(Seq& s, Elem& v) { s.sequence.impl().generic_push_front(s.sequence.getDeviant(), std::move(v.element)); }
// Goes through the kind, because how elements are compared and removed differs between element
// types.
std::int32_t removeAll(Seq& s, Elem& v) { return s.cls->kind->removeAll(s.sequence, std::move(v.element)); }
IteratorOutput begin(Seq& s) { return positioned(s, s.sequence.impl().generic_begin(s.sequence.getDeviant())); }
IteratorOutput end(Seq& s) { return positioned(s, s.sequence.impl().generic_end(s.sequence.getDeviant())); }
// The iterator returned is the one generic_erase answers with, wrapped for this sequence; the
// position passed in is not updated here.
IteratorOutput erase(Seq& s, Position& p) {
    Generic::SequenceIntf& impl = s.sequence.impl();
    return positioned(s, impl.generic_erase(s.sequence.getDeviant(), &p.iterator.impl()));
}
IteratorOutput eraseRange(Seq& s, Position& first, Position& last) {
    Generic::SequenceIntf& impl = s.sequence.impl();
    const Generic::IteratorIntf* from = &first.iterator.impl();
    const Generic::IteratorIntf* to = &last.iterator.impl();
    return positioned(s, impl.generic_erase(s.sequence.getDeviant(), from, to));
}
// The index is handed on in the host's form, unlike in insertAt and replace, which convert it
// before the call.
void eraseAt(Seq& s, std::int32_t& index) { sequenceEraseAtIndex(s.sequence, index); }
IteratorOutput insert(Seq& s, Position& p, Elem& v) {
    Generic::SequenceIntf& impl = s.sequence.impl();
    const Generic::IteratorIntf* where = &p.iterator.impl();
    return positioned(s, impl.generic_insert(s.sequence.getDeviant(), where, std::move(v.element)));
}
void insertAt(Seq& s, std::int32_t& index, Elem& v) {
    s.sequence.impl().generic_insert(s.sequence.getDeviant(), hostIndexToZeroBased(index), std::move(v.element));
}
void replace(Seq& s, std::int32_t& index, Elem& v) {
    s.sequence.impl().generic_replace(s.sequence.getDeviant(), hostIndexToZeroBased(index), std::move(v.element));
}
ElementOutput back(Read& s) { return element(s, s.sequence.impl().generic_back(s.sequence.getDeviant())); }
bool isEmpty(Read& s) { return sequenceIsEmpty(s.sequence); }
ElementOutput front(Read& s) { return element(s, s.sequence.impl().generic_front(s.sequence.getDeviant())); }
std::int32_t size(Read& s) { return sequenceSize(s.sequence); }
// No element is read here. The result only refers to the sequence input and holds the converted
// index, so s must outlive it; the element is fetched when the result is turned into its host
// form.
ElementAtOutput at(Seq& s, std::int32_t& index) { return {&s, hostIndexToZeroBased(index)}; }

// ImmutableModel only selects the input type, while Unique is passed on to the kind. Only the
// deviant of the model is used, and the four functions below fix the two choices.
template <bool Unique, bool ImmutableModel>
SequenceOutput make(ModelInput<ImmutableModel>& model) {
    return {model.cls->kind->make(model.deviant, Unique), model.cls};
}
SequenceOutput makeFromImmutableModel(ModelInput<true>& m) { return make<false>(m); }
SequenceOutput makeFromModel(ModelInput<false>& m) { return make<false>(m); }
SequenceOutput makeUniqueFromImmutableModel(ModelInput<true>& m) { return make<true>(m); }
SequenceOutput makeUniqueFromModel(ModelInput<false>& m) { return make<true>(m); }

IteratorOutput clone(Self& it) { return {cloneOf(it.iterator), it.cls}; }
// Passes the raw pointers, because the second input may be null: IteratorUse::Other turns an empty
// array or a foreign iterator into a null iterator. ne is the exact negation, so the two can't
// disagree on such input.
bool eq(Self& a, Other& b) { return iteratorEq(a.iterator.getImpl(), b.iterator.getImpl()); }
bool ne(Self& a, Other& b) { return !iteratorEq(a.iterator.getImpl(), b.iterator.getImpl()); }
// The flag is the direction, true for forward. The step itself belongs to the kind.
void getNext(Self& it) { it.cls->kind->step(it.iterator, true); }
void getPrev(Self& it) { it.cls->kind->step(it.iterator, false); }
// The deviant is read once and used both to fetch the element and to convert it, so the two agree.
ElementOutput item(Self& it) {
    const Deviant deviant = it.iterator.getDeviant();
    return {it.iterator.impl().generic_item(deviant), deviant, it.cls->kind};
}

} // namespace
} // namespace SequenceBodies

// ---------------------------------------------------------------------------
// The table

namespace {

// The row macro below builds these names by joining k to the Word column, so a new word in the
// table needs a constant here.
constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kHidden = kMethodHidden;
constexpr std::uint32_t kStatic = kMethodStatic;

// The invoker depends only on the type of the body, and the body is stored beside it. Bodies of
// one type share an invoker: clear, popBack and popFront are all void(Seq&). Both settings must
// come from the same Body, as the invoker calls the stored pointer by that type.
template <auto Body>
void bindBody(vplx::factory::impl::MethodImpl& record) {
    record.setInvoker(&detail::genericInvoker<decltype(Body)>);
    record.setBody(Body);
}

template <auto Body>
constexpr std::size_t bodyArity() {
    return detail::CallShape<decltype(Body)>::kArity;
}

// Chooses by the number of inputs: the fourth argument wins. For (Seq, Elem) the list is Seq,
// Elem, T3, T2, T1, so T2 is taken; with three inputs T3 moves into fourth place. A row therefore
// needs one to three inputs.
#define Q7RBX_SEQ_PICK(_1, _2, _3, N, ...) N
#define Q7RBX_SEQ_T1(a) {SequenceToken::a}
#define Q7RBX_SEQ_T2(a, b) {SequenceToken::a, SequenceToken::b}
#define Q7RBX_SEQ_T3(a, b, c) {SequenceToken::a, SequenceToken::b, SequenceToken::c}
#define Q7RBX_SEQ_TOKENS(...) Q7RBX_SEQ_PICK(__VA_ARGS__, Q7RBX_SEQ_T3, Q7RBX_SEQ_T2, Q7RBX_SEQ_T1)(__VA_ARGS__)
// Same selection with numbers: (Seq, Elem) gives Seq, Elem, 3, 2, 1 and so 2.
#define Q7RBX_SEQ_COUNT(...) Q7RBX_SEQ_PICK(__VA_ARGS__, 3, 2, 1)

// The order of the rows is kept when they are sorted into sets, and so is the order in which the
// methods are added to a class. The Body column must name a function in SequenceBodies.
constexpr SequenceMethodRow kRows[] = {
#define Q7RBX_SEQUENCE_METHOD(Set, Families, Name, Word, Form, Body, Result, Inputs, Description)                 \
    {SequenceSet::Set,  SequenceFamilies::Families, Name, k##Word, SequenceForm::Form,                          \
     &bindBody<&SequenceBodies::Body>, SequenceToken::Result, Q7RBX_SEQ_TOKENS Inputs, Description},
#include <q7r_bx/values/sequence_methods.def>
};

// Every body takes one argument kind per signature input.
#define Q7RBX_SEQUENCE_METHOD(Set, Families, Name, Word, Form, Body, Result, Inputs, Description) \
    static_assert(bodyArity<&SequenceBodies::Body>() == Q7RBX_SEQ_COUNT Inputs, Name ": inputs and body differ");
#include <q7r_bx/values/sequence_methods.def>

// A row marked Both counts for either family. It runs at compile time for the checks below.
constexpr std::size_t countRows(SequenceSet set, SequenceFamilies family) {
    std::size_t n = 0;
    for (const SequenceMethodRow& row : kRows)
        if (row.set == set && (row.families == SequenceFamilies::Both || row.families == family)) ++n;
    return n;
}
// A row added to or removed from the table stops the build until these counts are changed too. A
// changeable row marked Both alters both of the first two numbers, from 24 to 25 for one more.
static_assert(countRows(SequenceSet::Changeable, SequenceFamilies::Values) == 24, "a changeable sequence class has 24 methods");
static_assert(countRows(SequenceSet::Changeable, SequenceFamilies::References) == 24, "a changeable sequence class has 24 methods");
static_assert(countRows(SequenceSet::ReadOnly, SequenceFamilies::Values) == 7, "a read-only sequence class has 7 methods");
static_assert(countRows(SequenceSet::ReadOnly, SequenceFamilies::References) == 7, "a read-only sequence class has 7 methods");
static_assert(countRows(SequenceSet::Iterator, SequenceFamilies::Values) == 6, "an iterator class has 6 methods");
static_assert(countRows(SequenceSet::Iterator, SequenceFamilies::References) == 6, "an iterator class has 6 methods");

// The first six tokens depend on the class and come from n, whose pointers are returned uncopied;
// the others have fixed texts. Void, End and any unlisted value give "void".
const char* resolve(SequenceToken t, const SignatureNames& n) {
    switch (t) {
    case SequenceToken::Seq: return n.seq;
    case SequenceToken::Read: return n.read;
    case SequenceToken::Elem: return n.elem;
    case SequenceToken::Iter: return n.iter;
    case SequenceToken::Own: return n.own;
    case SequenceToken::OwnItem: return n.ownItem;
    case SequenceToken::Int32: return "int32 scalar";
    case SequenceToken::Logical: return "logical scalar";
    case SequenceToken::ImmutableModel: return "Q7R.ImmutableModel";
    case SequenceToken::Model: return "Q7R.Model";
    case SequenceToken::Void:
    case SequenceToken::End: break;
    }
    return "void";
}

} // namespace

// The result is a view into the static tables, so it stays valid and the caller frees nothing. The
// set is used directly as the first index, so its values must stay within 0 to 2.
SequenceMethodRows sequenceMethodRows(SequenceSet set, bool references) {
    // [set][family], built once; the rows live as long as the process.
    static const auto tables = [] {
        std::array<std::array<std::vector<const SequenceMethodRow*>, 2>, 3> t;
        // Stores pointers into kRows, not copies. A row marked Both is entered in both family
        // lists of its set.
        for (const SequenceMethodRow& row : kRows)
            for (int f = 0; f < 2; ++f) {
                const SequenceFamilies family = f == 0 ? SequenceFamilies::Values : SequenceFamilies::References;
                if (row.families == SequenceFamilies::Both || row.families == family)
                    t[static_cast<std::size_t>(row.set)][static_cast<std::size_t>(f)].push_back(&row);
            }
        return t;
    }();
    const auto& rows = tables[static_cast<std::size_t>(set)][references ? 1 : 0];
    return {rows.data(), rows.size()};
}

void fillSequenceSignature(vplx::PLXMethodSignature* signature, const SequenceMethodRow& row,
                           const SignatureNames& names, bool nullSelf) {
    // Four places are enough: three inputs at most, and one for the null self entry.
    const char* types[4] = {};
    std::size_t n = 0;
    // A static method carries a null entry in front of its inputs. With nullSelf and one Model
    // input the list is null, "Q7R.Model" and n is 2; a member with the same input has n of 1.
    if (nullSelf) types[n++] = nullptr;
    for (SequenceToken t : row.inputs) {
        // Shorter input lists are closed by End, which must not reach the signature.
        if (t == SequenceToken::End) break;
        types[n++] = resolve(t, names);
    }
    vplx::factory::impl::Invoker::createSignatureFromList("", resolve(row.result, names), types, n, signature);
}

// Builds one method per row of the set, for the value family only. The static mark, signature and
// invoker are all set before the class receives the method.
void addValueSequenceMethods(vplx::PLXClass* cls, SequenceSet set, const SequenceClass& context,
                             const SignatureNames& names, bool withDescriptions) {
    for (const SequenceMethodRow* row : sequenceMethodRows(set, false)) {
        // The name and the attribute word come from the row, and the context ties the shared body
        // to this class. Descriptions are left empty unless asked for.
        auto* method = new SequenceMethod(row->name, vplx::factory::MethodAttributes(row->word),
                                          withDescriptions ? row->description : "", context);
        const bool member = row->form == SequenceForm::Member;
        // Must agree with the !member passed to the signature below: a static method has the null
        // self entry, a member has not.
        if (!member) method->makeStatic();
        fillSequenceSignature(method->signature(), *row, names, !member);
        row->bind(*method);
        // Has to follow bind, which sets the generic invoker and would overwrite this one. The
        // body stays bound; only the way "at" is called changes, and only for kinds with an
        // invoker of their own.
        if (context.kind->atInvoker != nullptr && std::strcmp(row->name, "at") == 0)
            method->setInvoker(context.kind->atInvoker);
        cls->addMethod(method);
    }
}

// ---------------------------------------------------------------------------
// The value family

namespace ValueFamily {

// Reads an iterator input. For Position and Self a missing or null iterator raises NullRef; for
// Other it becomes a null iterator, which eq and ne compare like any other.
HeldIterator iteratorFromHost(const SequenceClass& cls, const vplx::Slot& in, IteratorUse use) {
    // The second input of "eq" / "ne" may be anything, an empty array too:
    // it is then at no position of any sequence.
    const bool any = use == IteratorUse::Other;
    if (qvGetNumberOfElements(in.array()) == 0) {
        if (any) return HeldIterator();
        bx::raise(bx::Msg::NullRef);
    }
    // Accepts the changeable and the read-only iterator class of the element type alike, so the
    // two can be mixed in one call.
    const auto overTheElements = [&cls](const vplx::PLXNameID& objectClass) {
        return objectClass == cls.elementIterators[0] || objectClass == cls.elementIterators[1];
    };
    if (any) {
        // Only compared: an iterator of another class is at no position of
        // this class's sequences either.
        const vplx::PLXInterface* object = borrowedObjectInput(in.array());
        // Returns before the lookup below, which is given the same class test. A null object is
        // let through here and is dealt with by the null test after the lookup.
        if (object != nullptr && !overTheElements(object->getClassName())) return HeldIterator();
    }
    HostIterator found = bx::iteratorFromHost(in.array(), overTheElements, cls.iteratorName.c_str());
    if (found.getImpl() == nullptr) {
        if (any) return HeldIterator();
        bx::raise(bx::Msg::NullRef);
    }
    return HeldIterator(found.getImpl(), found.getDeviant());
}

// Removes the elements equal to the given one, in bulk where the implementation can, otherwise
// through walk. The count returned is that of the path taken.
std::int32_t removeAll(const HeldSequence& sequence, Generic::Ref element, WalkRemoval walk,
                       ValueSequenceInternal::BulkRemovalIntf::HandleEquality equal) {
    Generic::SequenceIntf* impl = sequence.getImpl();
    if (impl == nullptr) bx::raise(bx::Msg::NullRef);
    // Unwrapped before the next test, since it is the wrapped implementation that is asked for
    // bulk removal. One proxy layer is taken off.
    if (auto* proxy = dynamic_cast<GenericReferenceCountingSequenceProxy*>(impl)) impl = proxy->getWrapped();
    if (auto* bulk = dynamic_cast<bx::ValueSequenceInternal::BulkRemovalIntf*>(impl))
        return bulk->removeAllEqual(std::move(element), equal);
    // Works on the sequence as passed in, proxy included. The element is still whole here, because
    // it is moved only on the bulk path.
    return walk(sequence, element);
}

} // namespace ValueFamily
} // namespace Q7R::bx
