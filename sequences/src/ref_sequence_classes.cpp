// sequences/src/ref_sequence_classes.cpp - the sequence and iterator host
// classes over metaclass references: their method tables, the argument and
// result kinds of their invokers, the few bodies of their own, the class
// infos and the eight factories.
//
// The invoker skeleton (ValueSequenceBinding::Shape) and most bodies are the
// value sequences' own; what differs for references is how each argument and
// result crosses (a sequence unwrapped under the generic name of its
// variant, elements as Object / ImmutableObject announced under their dynamic
// class, iterators under the generic iterator name) and removeAll.
#include <q7r_bx/sequences/ref_conversions.h>
#include <q7r_bx/sequences/ref_elements.h>
#include <q7r_bx/sequences/ref_sequence_classes.h>

#include <q7r_bx/values/sequence_methods.h>

#include <q7rbx/attributes.h>
#include <q7rbx/convert.h>
#include <q7rbx/messages.h>
#include <q7rbx/routines.h>

#include <new>

namespace Q7R {
namespace bx {

// ---------------------------------------------------------------------------
// The method record

GenericRefMethod::GenericRefMethod(const char* name, vplx::factory::MethodAttributes attributes,
                                   const char* description)
    : GenericMethod(name, attributes, description) {}

GenericRefMethod::~GenericRefMethod() = default;

vplx::PLXMethodSignature* GenericRefMethod::nextSignature() {
    if (!ownUsed_) {
        ownUsed_ = true;
        return signature();
    }
    more_.emplace_back(vplx::PLXMethodSignature::createMethodSignature());
    return more_.back().get();
}

const vplx::PLXMethodSignature& GenericRefMethod::signatureAt(std::size_t i) const {
    return i == 0 ? *signature() : *more_.at(i - 1);
}

namespace RefSequences {
namespace {

using namespace ValueSequenceBinding;

// Q7RBX_REF_MESSAGE(id, "text") - refusals of the reference iterators.
#define Q7RBX_REF_MESSAGES(X)                                                      \
    X(StepPastEnd, "iterator is at the end of its sequence: it cannot advance")     \
    X(StepBeforeFirst, "iterator is at the first element of its sequence: it cannot go back")

enum class RefMessage {
#define Q7RBX_REF_MESSAGE_ID(id, text) id,
    Q7RBX_REF_MESSAGES(Q7RBX_REF_MESSAGE_ID)
#undef Q7RBX_REF_MESSAGE_ID
};

[[noreturn, gnu::noinline, gnu::cold]] void raiseRef(RefMessage id) {
    switch (id) {
#define Q7RBX_REF_MESSAGE_CASE(id, text) \
    case RefMessage::id:                 \
        q7rAssertAlways(text);
        Q7RBX_REF_MESSAGES(Q7RBX_REF_MESSAGE_CASE)
#undef Q7RBX_REF_MESSAGE_CASE
    }
    raise(Msg::NullRef);
}

// ---------------------------------------------------------------------------
// Variants: the four sequence kinds, by (read-only, immutable elements). The
// names are those of Object's own classes; the order of each table is
// [read-only][immutable elements].

constexpr const char* kGenericSequence[2][2] = {
    {"Q7R.SequenceOfObject", "Q7R.SequenceOfImmutableObject"},
    {"Q7R.ImmutableSequenceOfObject", "Q7R.ImmutableSequenceOfImmutableObject"}};
constexpr const char* kGenericIterator[2][2] = {
    {"Q7R.ObjectIterator", "Q7R.ImmutableObjectIterator"},
    {"Q7R.ObjectImmutableIterator", "Q7R.ImmutableObjectImmutableIterator"}};
constexpr const char* kGenericElement[2] = {"Q7R.Object", "Q7R.ImmutableObject"};

template <bool ReadOnly, bool ImmutableElements>
struct Variant {
    using T = std::conditional_t<ImmutableElements, ImmutableObject, Object>;
    using Seq = std::conditional_t<ReadOnly, ImmutableSequence<T>, Sequence<T>>;
    static constexpr bool kReadOnly = ReadOnly;
    static constexpr bool kImmutableElements = ImmutableElements;
    static constexpr const char* sequenceName = kGenericSequence[ReadOnly][ImmutableElements];
    static constexpr const char* iteratorName = kGenericIterator[ReadOnly][ImmutableElements];
    static constexpr const char* elementName = kGenericElement[ImmutableElements];
    static constexpr const char* readOnlyName = kGenericSequence[1][ImmutableElements];
};

/// The sequence of input 0 for a variant (ref_conversions.h: the generic
/// name of the variant, or a reference sequence class of any metaclass that
/// fits it); anything else is a null sequence, which every body refuses with
/// the NULL-ref message.
template <class V>
typename V::Seq sequenceArgument(const vplx::Slot& slot) {
    using Seq = typename V::Seq;
    vplx::PLXInterfacePtr object = objectInput(slot.array());
    if (!object) return Seq();
    static const vplx::PLXNameID name(V::sequenceName);  // interned once per variant
    const auto found =
        referenceSequenceFromHost(*object, name, MetaclassId::Object, V::kReadOnly, V::kImmutableElements);
    return Seq(found.first, found.second);
}

// ---------------------------------------------------------------------------
// Argument kinds (Type, from)

template <class V>
struct SeqArg {
    using Type = typename V::Seq;
    static Type from(const vplx::Slot& slot) { return sequenceArgument<V>(slot); }
};

/// An element: an empty input is a null reference (the sequence's check
/// refuses it where one must enter).
template <class T>
struct ElemArg {
    using Type = T;
    static T from(const vplx::Slot& slot) {
        T element;
        vplx::PLXInterfacePtr object = objectInput(slot.array());
        if (object) {
            if constexpr (std::is_same_v<T, Object>) objectFromHost(element, *object);
            else immutableObjectFromHost(element, *object);
        }
        return element;
    }
};

/// How an iterator input is taken.
enum class IterUse {
    Self,    ///< input 0 of an iterator method: shared (the host object moves), of the element kind
    Clone,   ///< an argument of a sequence method: a clone, so the host object stays where it is
    Other    ///< the second of "eq"/"ne": shared, and a non-iterator is a null iterator
};

template <class T, IterUse Use>
struct IterArg {
    using Type = typename Sequence<T>::Iterator;
    static Type from(const vplx::Slot& slot) {
        if constexpr (Use == IterUse::Other) {
            HostIterator found = bx::iteratorFromHost(slot.array());
            return Type(found.getImpl(), found.getDeviant());
        } else {
            if constexpr (Use == IterUse::Self) requireIteratorClass(slot);
            Type shared = ValueSequenceBinding::iteratorFromHost<Type>(slot);
            if constexpr (Use == IterUse::Clone) return Type(shared);
            else return shared;
        }
    }
    /// An iterator method reads elements through its input 0: only an
    /// iterator of a reference class with the same element kind may be it.
    static void requireIteratorClass(const vplx::Slot& slot) {
        vplx::PLXInterfacePtr object = objectInput(slot.array());
        if (!object) return;  // refused as a null iterator next
        const RefClassKind& kind = refClassKind(object->getClassName());
        if (!kind.iterator || kind.immutableElements != std::is_same_v<T, ImmutableObject>) raise(Msg::NullRef);
    }
};

// ---------------------------------------------------------------------------
// Result kinds (Type, to)

template <class T>
struct ElemResult {
    using Type = T;
    static void to(T value, vplx::Slot& out) {
        if constexpr (std::is_same_v<T, Object>) objectToHostByDynamicName(std::move(value), out);
        else immutableObjectToHostByDynamicName(std::move(value), out);
    }
};

/// An iterator, announced under the generic iterator name of variant V
/// with V's read-only flag; a null iterator raises the NULL-ref message.
template <class V, class It = typename V::Seq::Iterator>
struct IterResult {
    using Type = It;
    static void to(const Type& value, vplx::Slot& out) {
        ValueSequenceBinding::iteratorToHost(value, V::iteratorName, V::kReadOnly, out);
    }
};

/// A new changeable sequence, announced under the name it answers (the
/// variant's generic name as default); a null sequence raises the NULL-ref
/// message.
template <class V>
struct SeqResult {
    using Type = Sequence<typename V::T>;
    static void to(Type value, vplx::Slot& out) {
        if (!value.isValid()) raise(Msg::NullRef);
        const char* name = value.getVplxName(false, V::kImmutableElements, V::sequenceName);
        ValueSequenceBinding::sequenceToHost(std::move(value), out, name);
    }
};

// ---------------------------------------------------------------------------
// Bodies of their own (the others are ValueSequenceBinding::Bodies and
// IteratorBodies)

struct RefBodies {
    /// Every occurrence of the element, by identity of the object. The
    /// module's multi-index sequences remove them in one pass (linear);
    /// other sequences by the iterator walk.
    template <class S, class T>
    static std::int32_t removeAll(S& s, T& element) {
        Generic::SequenceIntf* impl = &detail::sequenceImpl(s.getImpl());
        if (auto* proxy = dynamic_cast<GenericReferenceCountingSequenceProxy*>(impl)) impl = proxy->getWrapped();
        if (isModuleMultiIndex(impl)) {
            ReferenceCountingIntf* held = element.getImpl();
            if (held == nullptr) return 0;  // a sequence of references holds no null
            return dynamic_cast<ValueSequenceInternal::BulkRemovalIntf&>(*impl).removeAllEqual(
                Generic::Ref(held, Deviant(), nullptr));
        }
        return s.removeAll(element);
    }

    /// "make" / "makeUnique": a new, empty multi-index sequence behind a
    /// proxy, in the model's deviant.
    template <class T, bool Unique>
    static Sequence<T> make(Deviant& modelDeviant) {
        SequenceImplRequest request;
        request.deviant = modelDeviant;
        request.kind = MULTIINDEX;
        request.aIsUnique = Unique;
        request.aIsReferenceCounted = true;
        Sequence<T> result;
        return createSequenceImpl<T>(request, result);
    }

    /// "getNext" / "getPrev": a step that would not move (the end, the
    /// first element) is refused instead of silently staying in place.
    template <class I, bool Forward>
    static void step(I& it) {
        Generic::IteratorIntf& impl = *it.getImpl();
        Generic::IteratorPtr probe = impl.generic_clone();
        if (probe == nullptr) raise(Msg::NullRef);
        if (Forward) probe->generic_getNext(it.getDeviant());
        else probe->generic_getPrev(it.getDeviant());
        if (probe->generic_eq(&impl)) raiseRef(Forward ? RefMessage::StepPastEnd : RefMessage::StepBeforeFirst);
        if (Forward) it.next();
        else it.prev();
    }

private:
    static bool isModuleMultiIndex(const Generic::SequenceIntf* impl) {
        return dynamic_cast<const ValueSequenceInternal::MultiIndexSequence*>(impl) != nullptr;
    }
};

// ---------------------------------------------------------------------------
// Method tables

/// Signature entries: S/E/I the class's own sequence, element and iterator
/// names (generic: those of the variant); R the sequence as read (generic:
/// the read-only sequence name); Own / OwnItem an iterator class's own name
/// (generic: "Q7R.ObjectIterator", and for "item" the iterator of the element
/// kind); the rest fixed host types.
enum class Tok : unsigned char { End, S, E, I, R, Own, OwnItem, Int32, Logical, Void, ImmutableModel, Model };

/// Instance: both signatures start with the self type. StaticForm: the
/// second starts with a null self entry, and 8 is or-ed into the word unless
/// it holds 4096. Static: the same, for class-level methods.
enum class Form : unsigned char { Instance, StaticForm, Static };

struct Names {
    const char* s;
    const char* e;
    const char* i;
    const char* r;
    const char* own;
    const char* ownItem;
};

const char* resolve(Tok t, const Names& n) {
    switch (t) {
    case Tok::S: return n.s;
    case Tok::E: return n.e;
    case Tok::I: return n.i;
    case Tok::R: return n.r;
    case Tok::Own: return n.own;
    case Tok::OwnItem: return n.ownItem;
    case Tok::Int32: return "int32 scalar";
    case Tok::Logical: return "logical scalar";
    case Tok::ImmutableModel: return "Q7R.ImmutableModel";
    case Tok::Model: return "Q7R.Model";
    case Tok::Void:
    case Tok::End: break;
    }
    return "void";
}

struct Row {
    const char* name;
    std::uint32_t attributes;
    Form form;
    Tok result;
    Tok args[3];
    void (*bind)(vplx::factory::impl::MethodImpl& method);
    const char* description = "";
};

template <class Sh, typename Sh::Body B>
void bind(vplx::factory::impl::MethodImpl& method) {
    method.setInvoker(&Sh::invoke);
    method.setBody(B);
}

void fillSignature(vplx::PLXMethodSignature* signature, const Row& row, const Names& names, bool nullSelf) {
    const char* types[4] = {};
    std::size_t n = 0;
    if (nullSelf) types[n++] = nullptr;
    for (Tok t : row.args) {
        if (t == Tok::End) break;
        types[n++] = resolve(t, names);
    }
    vplx::factory::impl::Invoker::createSignatureFromList("", resolve(row.result, names), types, n, signature);
}

/// One record: the specific signature, the static rule for the static and
/// static-form rows, the generic signature, the invoker and body, added.
void addRow(vplx::PLXClass* cls, const Row& row, const Names& specific, const Names& generic) {
    auto* method = new GenericRefMethod(row.name, vplx::factory::MethodAttributes(row.attributes), row.description);
    fillSignature(method->nextSignature(), row, specific, false);
    if (row.form != Form::Instance) method->makeStatic();
    fillSignature(method->nextSignature(), row, generic, row.form != Form::Instance);
    row.bind(*method);
    cls->addMethod(method);
}

template <std::size_t N>
void addRows(vplx::PLXClass* cls, const Row (&rows)[N], const Names& specific, const Names& generic) {
    for (const Row& row : rows) addRow(cls, row, specific, generic);
}

constexpr std::uint32_t kHidden = vplx::factory::MethodAttributes::Hidden;

/// The 24 records of a changeable sequence class, in registration order.
template <bool ImmutableElements>
void initializeChangeable(vplx::PLXClass* cls, const Names& specific) {
    using V = Variant<false, ImmutableElements>;
    using RV = Variant<true, ImmutableElements>;  // the reading methods run the read-only invokers
    using T = typename V::T;
    using S = Sequence<T>;
    using RS = ImmutableSequence<T>;
    using Seq = SeqArg<V>;
    using RSeq = SeqArg<RV>;
    using Elem = ElemArg<T>;
    using Iter = IterArg<T, IterUse::Clone>;
    using IterOut = IterResult<V>;
    using B = Bodies;
    using Valued = Shape<VoidResult, Seq, Elem>;
    using Simple = Shape<VoidResult, Seq>;
    using Positions = Shape<IterOut, Seq>;
    using IndexValued = Shape<VoidResult, Seq, IndexArg, Elem>;
    using Read = Shape<ElemResult<T>, RSeq>;
    using MakeI = Shape<SeqResult<V>, ModelArg<true>>;
    using MakeM = Shape<SeqResult<V>, ModelArg<false>>;
    using Tk = Tok;

    static const Row rows[] = {
        {"append", 0, Form::Instance, Tk::Void, {Tk::S, Tk::E}, &bind<Valued, &B::append<S, T>>},
        {"clear", 0, Form::Instance, Tk::Void, {Tk::S}, &bind<Simple, &B::clear<S>>},
        {"pop_back", 0, Form::Instance, Tk::Void, {Tk::S}, &bind<Simple, &B::popBack<S>>},
        {"pop_front", 0, Form::Instance, Tk::Void, {Tk::S}, &bind<Simple, &B::popFront<S>>},
        {"push_back", 0, Form::Instance, Tk::Void, {Tk::S, Tk::E}, &bind<Valued, &B::pushBack<S, T>>},
        {"push_front", 0, Form::Instance, Tk::Void, {Tk::S, Tk::E}, &bind<Valued, &B::pushFront<S, T>>},
        {"removeAll", 0, Form::Instance, Tk::Int32, {Tk::S, Tk::E},
         &bind<Shape<Int32Result, Seq, Elem>, &RefBodies::removeAll<S, T>>},
        {"begin", 0, Form::Instance, Tk::I, {Tk::S}, &bind<Positions, &B::begin<S>>},
        {"end", 0, Form::Instance, Tk::I, {Tk::S}, &bind<Positions, &B::end<S>>},
        {"erase", 0, Form::Instance, Tk::I, {Tk::S, Tk::I}, &bind<Shape<IterOut, Seq, Iter>, &B::erase<S>>},
        {"erase", 0, Form::Instance, Tk::I, {Tk::S, Tk::I, Tk::I},
         &bind<Shape<IterOut, Seq, Iter, Iter>, &B::eraseRange<S>>},
        {"erase", kHidden, Form::StaticForm, Tk::Void, {Tk::S, Tk::Int32},
         &bind<Shape<VoidResult, Seq, IndexArg>, &B::eraseAt<S>>},
        {"insert", kHidden, Form::Instance, Tk::I, {Tk::S, Tk::I, Tk::E},
         &bind<Shape<IterOut, Seq, Iter, Elem>, &B::insert<S, T>>},
        {"insert", kHidden, Form::StaticForm, Tk::Void, {Tk::S, Tk::Int32, Tk::E},
         &bind<IndexValued, &B::insertAt<S, T>>},
        {"replace", kHidden, Form::StaticForm, Tk::Void, {Tk::S, Tk::Int32, Tk::E},
         &bind<IndexValued, &B::replace<S, T>>},
        {"back", 0, Form::Instance, Tk::E, {Tk::R}, &bind<Read, &B::back<RS, T>>},
        {"isEmpty", 0, Form::Instance, Tk::Logical, {Tk::R}, &bind<Shape<LogicalResult, RSeq>, &B::isEmpty<RS>>},
        {"front", 0, Form::Instance, Tk::E, {Tk::R}, &bind<Read, &B::front<RS, T>>},
        {"size", 0, Form::Instance, Tk::Int32, {Tk::R}, &bind<Shape<Int32Result, RSeq>, &B::size<RS>>},
        {"at", kHidden, Form::StaticForm, Tk::E, {Tk::S, Tk::Int32},
         &bind<Shape<ElemResult<T>, Seq, IndexArg>, &B::at<S, T>>},
        {"make", 0, Form::Static, Tk::S, {Tk::ImmutableModel}, &bind<MakeI, &RefBodies::make<T, false>>},
        {"make", 0, Form::Static, Tk::S, {Tk::Model}, &bind<MakeM, &RefBodies::make<T, false>>},
        {"makeUnique", 0, Form::Static, Tk::S, {Tk::ImmutableModel}, &bind<MakeI, &RefBodies::make<T, true>>},
        {"makeUnique", 0, Form::Static, Tk::S, {Tk::Model}, &bind<MakeM, &RefBodies::make<T, true>>},
    };
    static_assert(sizeof(rows) / sizeof(Row) == 24, "a changeable sequence class has 24 records");
    const Names generic{V::sequenceName, V::elementName, V::iteratorName, V::readOnlyName, nullptr, nullptr};
    addRows(cls, rows, specific, generic);
}

/// The 7 records of an unchangeable sequence class, in registration order.
template <bool ImmutableElements>
void initializeUnchangeable(vplx::PLXClass* cls, const Names& specific) {
    using V = Variant<true, ImmutableElements>;
    using T = typename V::T;
    using RS = ImmutableSequence<T>;
    using Seq = SeqArg<V>;
    using Positions = Shape<IterResult<V>, Seq>;
    using Read = Shape<ElemResult<T>, Seq>;
    using B = Bodies;
    using Tk = Tok;

    static const Row rows[] = {
        {"begin", 0, Form::Instance, Tk::I, {Tk::S}, &bind<Positions, &B::begin<RS>>},
        {"end", 0, Form::Instance, Tk::I, {Tk::S}, &bind<Positions, &B::end<RS>>},
        {"back", 0, Form::Instance, Tk::E, {Tk::S}, &bind<Read, &B::back<RS, T>>},
        {"front", 0, Form::Instance, Tk::E, {Tk::S}, &bind<Read, &B::front<RS, T>>},
        {"isEmpty", 0, Form::Instance, Tk::Logical, {Tk::S}, &bind<Shape<LogicalResult, Seq>, &B::isEmpty<RS>>},
        {"size", 0, Form::Instance, Tk::Int32, {Tk::S}, &bind<Shape<Int32Result, Seq>, &B::size<RS>>},
        {"at", kHidden, Form::StaticForm, Tk::E, {Tk::S, Tk::Int32},
         &bind<Shape<ElemResult<T>, Seq, IndexArg>, &B::at<RS, T>>},
    };
    static_assert(sizeof(rows) / sizeof(Row) == 7, "an unchangeable sequence class has 7 records");
    const Names generic{V::sequenceName, V::elementName, V::iteratorName, V::sequenceName, nullptr, nullptr};
    addRows(cls, rows, specific, generic);
}

/// The 6 records of an iterator class of flavour (read-only, immutable elements).
template <bool ReadOnly, bool ImmutableElements>
void initializeIterator(vplx::PLXClass* cls, const Names& specific) {
    using V = Variant<ReadOnly, ImmutableElements>;
    using T = typename V::T;
    using I = typename Sequence<T>::Iterator;
    using Self = IterArg<T, IterUse::Self>;
    using Compare = Shape<LogicalResult, Self, IterArg<T, IterUse::Other>>;
    using Step = Shape<VoidResult, Self>;
    using IB = IteratorBodies;
    using Tk = Tok;

    // A clone keeps the flavour of the iterator it copies.
    static const Row rows[] = {
        {"clone", kHidden, Form::StaticForm, Tk::Own, {Tk::Own}, &bind<Shape<IterResult<V, I>, Self>, &IB::clone<I>>,
         "Creates a new copy of an iterator just like this one"},
        {"eq", 0, Form::Instance, Tk::Logical, {Tk::Own, Tk::Own}, &bind<Compare, &IB::eq<I>>,
         "Are two iterators at the same point in the sequence"},
        {"ne", 0, Form::Instance, Tk::Logical, {Tk::Own, Tk::Own}, &bind<Compare, &IB::ne<I>>,
         "Are two iterators NOT at the same point in the sequence"},
        {"getNext", kHidden, Form::StaticForm, Tk::Void, {Tk::Own}, &bind<Step, &RefBodies::step<I, true>>,
         "Advance to the next field in the sequence if possible."},
        {"getPrev", kHidden, Form::StaticForm, Tk::Void, {Tk::Own}, &bind<Step, &RefBodies::step<I, false>>,
         "Go to the previous field in the sequence if possible."},
        {"item", 0, Form::Instance, Tk::E, {Tk::OwnItem}, &bind<Shape<ElemResult<T>, Self>, &IB::item<I, T>>,
         "Return the element at the current position."},
    };
    const Names generic{nullptr, kGenericElement[ImmutableElements], nullptr, nullptr, "Q7R.ObjectIterator",
                        kGenericIterator[0][ImmutableElements]};
    addRows(cls, rows, specific, generic);
}

/// A class-info allocation that answers null instead of raising.
template <class Info, class... A>
Info* allocate(A... args) {
    void* block = nullptr;
    try {
        block = vplx::PLXClassInfo::operator new(sizeof(Info));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (block == nullptr) return nullptr;
    try {
        return ::new (block) Info(args...);
    } catch (...) {
        vplx::PLXClassInfo::operator delete(block);
        throw;
    }
}

const char* orEmpty(const char* text) noexcept { return text != nullptr ? text : ""; }

} // namespace
} // namespace RefSequences

// ---------------------------------------------------------------------------
// Class infos

GenericRefClassWrapper::GenericRefClassWrapper(const char* name, const char* description, const char* hostName,
                                               bool immutable, const char* elementHostName, bool immutableElements)
    : ClassMetaData(name, description),
      immutable_(immutable),
      hostName_(RefSequences::orEmpty(hostName)),
      elementHostName_(RefSequences::orEmpty(elementHostName)),
      immutableElements_(immutableElements) {}

GenericRefClassWrapper::GenericRefClassWrapper(const GenericRefClassWrapper& other) = default;
GenericRefClassWrapper& GenericRefClassWrapper::operator=(const GenericRefClassWrapper& other) = default;
GenericRefClassWrapper::~GenericRefClassWrapper() = default;

GenericRefSequenceWrapper::GenericRefSequenceWrapper(const char* name, const char* description,
                                                     const char* hostName, bool immutableSequence,
                                                     const char* elementHostName, bool immutableElements,
                                                     const char* iteratorHostName)
    : GenericRefClassWrapper(name, description, hostName, immutableSequence, elementHostName, immutableElements),
      iteratorHostName_(RefSequences::orEmpty(iteratorHostName)) {}

GenericRefSequenceWrapper::GenericRefSequenceWrapper(const GenericRefSequenceWrapper& other) = default;
GenericRefSequenceWrapper& GenericRefSequenceWrapper::operator=(const GenericRefSequenceWrapper& other) = default;
GenericRefSequenceWrapper::~GenericRefSequenceWrapper() = default;

void GenericRefSequenceWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) {
    using namespace RefSequences;
    const Names specific{hostName(), elementHostName(), iteratorHostName(), hostName(), nullptr, nullptr};
    if (immutableSequence()) {
        if (immutableElements()) initializeUnchangeable<true>(cls, specific);
        else initializeUnchangeable<false>(cls, specific);
    } else {
        if (immutableElements()) initializeChangeable<true>(cls, specific);
        else initializeChangeable<false>(cls, specific);
    }
}

GenericRefIteratorWrapper::GenericRefIteratorWrapper(const char* name, const char* description,
                                                     const char* hostName, bool immutableIterator,
                                                     const char* elementHostName, bool immutableElements)
    : GenericRefClassWrapper(name, description, hostName, immutableIterator, elementHostName, immutableElements) {}

GenericRefIteratorWrapper::GenericRefIteratorWrapper(const GenericRefIteratorWrapper& other) = default;
GenericRefIteratorWrapper& GenericRefIteratorWrapper::operator=(const GenericRefIteratorWrapper& other) = default;
GenericRefIteratorWrapper::~GenericRefIteratorWrapper() = default;

void GenericRefIteratorWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) {
    using namespace RefSequences;
    const Names specific{nullptr, elementHostName(), nullptr, nullptr, hostName(), hostName()};
    if (immutableIterator()) {
        if (immutableElements()) initializeIterator<true, true>(cls, specific);
        else initializeIterator<true, false>(cls, specific);
    } else {
        if (immutableElements()) initializeIterator<false, true>(cls, specific);
        else initializeIterator<false, false>(cls, specific);
    }
}

// ---------------------------------------------------------------------------
// Factories

// Q7RBX_REF_SEQUENCE_FACTORY(function, immutable sequence, immutable elements)
#define Q7RBX_REF_SEQUENCE_FACTORIES(X)                       \
    X(createSequenceOfRefClassInfo, false, false)             \
    X(createSequenceOfImmutableRefClassInfo, false, true)     \
    X(createImmutableSequenceOfRefClassInfo, true, false)     \
    X(createImmutableSequenceOfImmutableRefClassInfo, true, true)

#define Q7RBX_DEFINE_SEQUENCE_FACTORY(function, immutableSequence, immutableElements)                           \
    GenericRefSequenceWrapper* function(const char* name, const char* description, const char* hostName,       \
                                        const char* elementHostName, const char* iteratorHostName) {          \
        return RefSequences::allocate<GenericRefSequenceWrapper>(name, description, hostName, immutableSequence, \
                                                                 elementHostName, immutableElements,           \
                                                                 iteratorHostName);                            \
    }
Q7RBX_REF_SEQUENCE_FACTORIES(Q7RBX_DEFINE_SEQUENCE_FACTORY)
#undef Q7RBX_DEFINE_SEQUENCE_FACTORY

// Q7RBX_REF_ITERATOR_FACTORY(function, immutable iterator, immutable elements)
#define Q7RBX_REF_ITERATOR_FACTORIES(X)                        \
    X(createIteratorOfRefClassInfo, false, false)              \
    X(createIteratorOfImmutableRefClassInfo, false, true)      \
    X(createImmutableIteratorOfRefClassInfo, true, false)      \
    X(createImmutableIteratorOfImmutableRefClassInfo, true, true)

#define Q7RBX_DEFINE_ITERATOR_FACTORY(function, immutableIterator, immutableElements)                           \
    GenericRefIteratorWrapper* function(const char* name, const char* description, const char* hostName,       \
                                        const char* elementHostName) {                                         \
        return RefSequences::allocate<GenericRefIteratorWrapper>(name, description, hostName, immutableIterator, \
                                                                 elementHostName, immutableElements);          \
    }
Q7RBX_REF_ITERATOR_FACTORIES(Q7RBX_DEFINE_ITERATOR_FACTORY)
#undef Q7RBX_DEFINE_ITERATOR_FACTORY

} // namespace bx
} // namespace Q7R
