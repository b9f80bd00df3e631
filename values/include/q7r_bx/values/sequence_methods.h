// values/include/q7r_bx/values/sequence_methods.h - the method tables of the
// value sequence host classes "Q7R.SequenceOf<T>" (24 methods) and
// "Q7R.ImmutableSequenceOf<T>" (7 methods), over an element row.
//
// The tables are data: registration order, attribute words and binding form
// are what the host lists, and tests compare them row by row. The bodies are
// written once; the forwarding ones (size, isEmpty, clear, the pops, erase at
// an index) do not depend on the element type at all.
#pragma once

#include <q7r_bx/values/sequence_binding.h>

#include <q7rbx/routines.h>

#include <cstdint>

namespace Q7R::bx::ValueSequenceBinding {

/// Attribute words of the method records.
inline constexpr std::uint32_t kPlain = 0;
inline constexpr std::uint32_t kStatic = vplx::factory::MethodAttributes::Static;
inline constexpr std::uint32_t kHidden = vplx::factory::MethodAttributes::Hidden;

/// Removes every element equal to `value` in one pass when the sequence is
/// one of the module's value sequences (reached through the counting proxy),
/// else by the library's iterator walk. Answers the number removed.
template <class T>
std::int32_t removeAllValues(Sequence<T>& sequence, const T& value) {
    Generic::SequenceIntf* impl = sequence.getImpl();
    if (impl == nullptr) raiseSequenceError(SeqMessage::NullRef);
    if (auto* proxy = dynamic_cast<GenericReferenceCountingSequenceProxy*>(impl)) impl = proxy->getWrapped();
    if (auto* bulk = dynamic_cast<ValueSequenceInternal::BulkRemovalIntf*>(impl))
        return bulk->removeAllEqual(Generic::makeValueRef<T>(value));
    return sequence.removeAll(value);
}

/// The bodies, one per host method; S is the sequence reference type.
struct Bodies {
    // The binding core's forwarding routines, shared with every sequence class.
    template <class S> static std::int32_t size(S& s) { return sequenceSize(s); }
    template <class S> static bool isEmpty(S& s) { return sequenceIsEmpty(s); }
    template <class S> static void clear(S& s) { sequenceClear(s); }
    template <class S> static void popBack(S& s) { sequencePopBack(s); }
    template <class S> static void popFront(S& s) { sequencePopFront(s); }
    template <class S> static void eraseAt(S& s, std::int32_t& index) { sequenceEraseAtIndex(s, index); }

    // Typed operations.
    template <class S, class T> static void append(S& s, T& v) { s.append(v); }
    template <class S, class T> static void pushBack(S& s, T& v) { s.push_back(v); }
    template <class S, class T> static void pushFront(S& s, T& v) { s.push_front(v); }
    template <class S, class T> static std::int32_t removeAll(S& s, T& v) { return removeAllValues(s, v); }
    template <class S, class T> static T back(S& s) { return s.back(); }
    template <class S, class T> static T front(S& s) { return s.front(); }
    template <class S, class T> static T at(S& s, std::int32_t& index) { return s.at(index); }
    template <class S, class T> static void insertAt(S& s, std::int32_t& index, T& v) { s.insert(index, v); }
    template <class S, class T> static void replace(S& s, std::int32_t& index, T& v) { s.replace(index, v); }

    template <class S> static typename S::Iterator begin(S& s) { return s.begin(); }
    template <class S> static typename S::Iterator end(S& s) { return s.end(); }
    template <class S> static typename S::Iterator erase(S& s, typename S::Iterator& p) { return s.erase(std::move(p)); }
    template <class S> static typename S::Iterator eraseRange(S& s, typename S::Iterator& first, typename S::Iterator& last) {
        return s.erase(std::move(first), std::move(last));
    }
    template <class S, class T> static typename S::Iterator insert(S& s, typename S::Iterator& p, T& v) {
        return s.insert(std::move(p), v);
    }

    /// "make" and "makeUnique": a new empty multi-index sequence, reference
    /// counted, in the model's deviant.
    template <class T, bool Unique> static Sequence<T> make(Deviant& modelDeviant) {
        SequenceCreationRequest request;
        request.deviant = modelDeviant;
        request.kind = MULTI_INDEX;
        request.aIsUnique = Unique;
        request.aIsReferenceCounted = true;
        return createSequence<T>(request);
    }
};

/// The bodies of the iterator host classes; I is the iterator reference type.
struct IteratorBodies {
    /// A copy of an iterator reference holds a clone of its implementation.
    template <class I> static I clone(I& it) { return I(it); }
    template <class I> static bool eq(I& a, I& b) { return iteratorEq(a.getImpl(), b.getImpl()); }
    template <class I> static bool ne(I& a, I& b) { return !iteratorEq(a.getImpl(), b.getImpl()); }
    template <class I> static void getNext(I& it) { it.next(); }
    template <class I> static void getPrev(I& it) { it.prev(); }
    template <class I, class T> static T item(I& it) { return it.item(); }
};

/// The 6 methods of an iterator host class ("Q7R.<T>Iterator" when
/// Immutable is false, "Q7R.<T>ImmutableIterator" when true), in
/// registration order. Only rows with iterator host classes register them.
template <class Traits, bool Immutable>
void initializeIteratorClass(vplx::PLXClass* cls) {
    using T = typename Traits::Value;
    using Iter = IteratorArg<Traits, Immutable>;
    using I = typename Iter::Type;
    using Compare = Shape<LogicalResult, Iter, Iter>;
    using Step = Shape<VoidResult, Iter>;

    addMethod<Shape<IteratorResult<Traits, Immutable>, Iter>>(cls, "clone", kHidden, Form::Function,
                                                              &IteratorBodies::clone<I>);
    addMethod<Compare>(cls, "eq", kPlain, Form::Member, &IteratorBodies::eq<I>);
    addMethod<Compare>(cls, "ne", kPlain, Form::Member, &IteratorBodies::ne<I>);
    addMethod<Step>(cls, "getNext", kHidden, Form::Function, &IteratorBodies::getNext<I>);
    addMethod<Step>(cls, "getPrev", kHidden, Form::Function, &IteratorBodies::getPrev<I>);
    addMethod<Shape<ElementResult<Traits>, Iter>>(cls, "item", kPlain, Form::Member, &IteratorBodies::item<I, T>);
}

/// The 24 methods of "Q7R.SequenceOf<T>", in registration order.
template <class Traits>
void initializeSequenceClass(vplx::PLXClass* cls) {
    using T = typename Traits::Value;
    using Seq = SequenceArg<Traits, false>;
    using S = typename Seq::Type;
    using Elem = ElementArg<Traits>;
    using Iter = IteratorArg<Traits>;
    using IterOut = IteratorResult<Traits, false>;
    using Out = ElementResult<Traits>;
    using SeqOut = SequenceResult<Traits>;
    using Valued = Shape<VoidResult, Seq, Elem>;      // append, push_back, push_front
    using Simple = Shape<VoidResult, Seq>;            // clear, pop_back, pop_front
    using Positions = Shape<IterOut, Seq>;            // begin, end
    using IndexValued = Shape<VoidResult, Seq, IndexArg, Elem>;  // insert at an index, replace
    using Read = Shape<Out, Seq>;                     // back, front
    using MakeImmutable = Shape<SeqOut, ModelArg<true>>;
    using MakeMutable = Shape<SeqOut, ModelArg<false>>;

    addMethod<Valued>(cls, "append", kPlain, Form::Member, &Bodies::append<S, T>);
    addMethod<Simple>(cls, "clear", kPlain, Form::Member, &Bodies::clear<S>);
    addMethod<Simple>(cls, "pop_back", kPlain, Form::Member, &Bodies::popBack<S>);
    addMethod<Simple>(cls, "pop_front", kPlain, Form::Member, &Bodies::popFront<S>);
    addMethod<Valued>(cls, "push_back", kPlain, Form::Member, &Bodies::pushBack<S, T>);
    addMethod<Valued>(cls, "push_front", kPlain, Form::Member, &Bodies::pushFront<S, T>);
    addMethod<Shape<Int32Result, Seq, Elem>>(cls, "removeAll", kPlain, Form::Member, &Bodies::removeAll<S, T>);
    addMethod<Positions>(cls, "begin", kPlain, Form::Member, &Bodies::begin<S>);
    addMethod<Positions>(cls, "end", kPlain, Form::Member, &Bodies::end<S>);
    addMethod<Shape<IterOut, Seq, Iter>>(cls, "erase", kPlain, Form::Member, &Bodies::erase<S>);
    addMethod<Shape<IterOut, Seq, Iter, Iter>>(cls, "erase", kPlain, Form::Member, &Bodies::eraseRange<S>);
    addMethod<Shape<VoidResult, Seq, IndexArg>>(cls, "erase", kHidden, Form::Function, &Bodies::eraseAt<S>);
    addMethod<Shape<IterOut, Seq, Iter, Elem>>(cls, "insert", kHidden, Form::Member, &Bodies::insert<S, T>);
    addMethod<IndexValued>(cls, "insert", kHidden, Form::Function, &Bodies::insertAt<S, T>);
    addMethod<IndexValued>(cls, "replace", kHidden, Form::Function, &Bodies::replace<S, T>);
    addMethod<Read>(cls, "back", kPlain, Form::Member, &Bodies::back<S, T>);
    addMethod<Shape<LogicalResult, Seq>>(cls, "isEmpty", kPlain, Form::Member, &Bodies::isEmpty<S>);
    addMethod<Read>(cls, "front", kPlain, Form::Member, &Bodies::front<S, T>);
    addMethod<Shape<Int32Result, Seq>>(cls, "size", kPlain, Form::Member, &Bodies::size<S>);
    addMethod<Shape<Out, Seq, IndexArg>>(cls, "at", kHidden, Form::Function, &Bodies::at<S, T>);
    addMethod<MakeImmutable>(cls, "make", kStatic, Form::Static, &Bodies::make<T, false>);
    addMethod<MakeMutable>(cls, "make", kStatic, Form::Static, &Bodies::make<T, false>);
    addMethod<MakeImmutable>(cls, "makeUnique", kStatic, Form::Static, &Bodies::make<T, true>);
    addMethod<MakeMutable>(cls, "makeUnique", kStatic, Form::Static, &Bodies::make<T, true>);
}

/// The 7 methods of "Q7R.ImmutableSequenceOf<T>", in registration order.
template <class Traits>
void initializeImmutableSequenceClass(vplx::PLXClass* cls) {
    using T = typename Traits::Value;
    using Seq = SequenceArg<Traits, true>;
    using S = typename Seq::Type;
    using Positions = Shape<IteratorResult<Traits, true>, Seq>;
    using Read = Shape<ElementResult<Traits>, Seq>;

    addMethod<Positions>(cls, "begin", kPlain, Form::Member, &Bodies::begin<S>);
    addMethod<Positions>(cls, "end", kPlain, Form::Member, &Bodies::end<S>);
    addMethod<Read>(cls, "back", kPlain, Form::Member, &Bodies::back<S, T>);
    addMethod<Shape<LogicalResult, Seq>>(cls, "isEmpty", kPlain, Form::Member, &Bodies::isEmpty<S>);
    addMethod<Read>(cls, "front", kPlain, Form::Member, &Bodies::front<S, T>);
    addMethod<Shape<Int32Result, Seq>>(cls, "size", kPlain, Form::Member, &Bodies::size<S>);
    addMethod<Shape<ElementResult<Traits>, Seq, IndexArg>>(cls, "at", kHidden, Form::Function, &Bodies::at<S, T>);
}

} // namespace Q7R::bx::ValueSequenceBinding
