// sequences/src/ref_sequence_classes.cpp - the sequence and iterator host
// classes over metaclass references: how their elements, sequences and
// iterators cross (the SequenceKinds of Object and ImmutableObject elements),
// their records (the one method table of sequence_methods.def, each record
// with two signatures), the class infos and the eight factories.
//
// The bodies are the value sequences' own; what differs for references is how
// each argument and result crosses (a sequence unwrapped under the generic
// name of its variant, elements as Object / ImmutableObject announced under
// their dynamic class, iterators under the generic iterator name) and
// removeAll; an iterator steps as every iterator class does (checkedStep).
#include <q7r_bx/sequences/ref_conversions.h>
#include <q7r_bx/sequences/ref_elements.h>
#include <q7r_bx/sequences/ref_sequence_classes.h>

#include <q7r_bx/core/messages.h>
#include <q7r_bx/values/sequence_methods.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/routines.h>

#include <cstring>
#include <new>
#include <type_traits>

namespace Q7R {
namespace bx {

// ---------------------------------------------------------------------------
// The method record

GenericRefMethod::GenericRefMethod(const char* name, vplx::factory::MethodAttributes attributes,
                                   const char* description, const SequenceClass& cls)
    : SequenceMethod(name, attributes, description, cls) {}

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

// ---------------------------------------------------------------------------
// Elements: an empty input is a null reference (the sequence's check refuses
// it where one must enter); an element read out is announced under its
// dynamic class, with the deviant of its sequence.

template <class T>
Generic::Ref elementFromHost(const vplx::Slot& in) {
    T element;
    vplx::PLXInterfacePtr object = objectInput(in.array());
    if (object) {
        // An element of changeable references is handed out changeable
        // again ("at", the iterators): a read-only view is no such element.
        if constexpr (std::is_same_v<T, Object>) {
            refuseViewWhereChangeable(*object, "Q7R.Object");
            objectFromHost(element, *object);
        } else {
            immutableObjectFromHost(element, *object);
        }
    }
    return Generic::ElementTraits<T>::toRef(element);
}

template <class T>
void elementPointerToHost(void* element, Deviant deviant, vplx::Slot& out) {
    // The element as ElementTraits<T>::fromRef reads it, but with no count
    // of its own: the element (and its sequence) keep it until announced.
    using Interface = typename T::Interface;
    auto* counted = static_cast<ReferenceCountingIntf*>(element);
    auto* object = counted == nullptr
                       ? nullptr
                       : static_cast<Interface*>(counted->cast(CooperativeVisitor::internal::classInfoOf<Interface>()));
    if (object != nullptr) deviant = internal::deviantToSee(*object, deviant);
    detail::objectToHostByDynamicName<!std::is_same_v<T, Object>, T>(object, deviant, out);
}

template <class T>
void elementToHost(const Generic::Ref& element, Deviant deviant, vplx::Slot& out) {
    elementPointerToHost<T>(element.value(), deviant, out);
}

// ---------------------------------------------------------------------------
// Sequences and iterators

/// The sequence of an input (ref_conversions.h: the generic name of the
/// class's variant, or a reference sequence class of any metaclass that fits
/// it); anything else is a null sequence, which every body refuses with the
/// NULL-ref message. A reading method takes read-only sequences too.
HeldSequence sequenceFromHost(const SequenceClass& cls, const vplx::Slot& in, bool read) {
    vplx::PLXInterfacePtr object = objectInput(in.array());
    if (!object) return HeldSequence();
    const auto found = referenceSequenceFromHost(*object, read ? cls.readName : cls.sequenceName, MetaclassId::Object,
                                                 read || cls.readOnly, cls.immutableElements);
    return HeldSequence(found.first, found.second);
}

/// "at" as one call: the steps of the generic invoker over the row's body
/// (input count, the sequence of input 0, the index of input 1, the element
/// announced, the output count). The module's own multi-index sequences are
/// read in place and borrowed: the input array holds the host object, and its
/// binding the sequence, until the call returns, and reading an element and
/// announcing it run nothing that could delete a host object or drop a
/// binding. Any other implementation is held counted and read through
/// generic_at, as the generic invoker does.
template <class T>
void atInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
               std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCallOf(method, 2, inputCount, [&] {
        const SequenceClass& cls = sequenceClassOf(method);
        std::pair<Generic::SequenceIntf*, Deviant> found{nullptr, Deviant()};
        if (const vplx::PLXInterface* object = borrowedObjectInput(inputs[0].array()))
            found = referenceSequenceFromHost(*object, cls.sequenceName, MetaclassId::Object, cls.readOnly,
                                              cls.immutableElements);
        const std::int32_t index = hostIndexToZeroBased(inputs[1].int32());
        const ValueSequenceInternal::ErasedSequence* own =
            found.first != nullptr ? ownRefSequenceOf<T>(*found.first) : nullptr;
        if (own != nullptr) {
            elementPointerToHost<T>(const_cast<void*>(own->handleAt(index)), found.second, outputs[0]);
        } else {
            const HeldSequence sequence(found.first, found.second);
            elementAtByRef(*cls.kind, sequence, index, outputs[0]);
        }
        markResult(outputCount);
    });
}

/// Whether an iterator of host class `objectClass` may be an iterator input
/// of `cls`: an iterator class of the reference family over the same element
/// kind (the generic iterator name of the kind, under which "begin", "end"
/// and "clone" announce, and the class's own name in the common case). An
/// iterator method reads elements through it as that kind: an iterator over
/// read-only elements taken by a class of changeable ones would hand its
/// elements out changeable.
bool takesIteratorClass(const SequenceClass& cls, vplx::PLXNameID objectClass) {
    if (objectClass == cls.ownName || objectClass == cls.iteratorName) return true;
    const RefClassKind& kind = refClassKind(objectClass);
    return kind.iterator && kind.immutableElements == cls.immutableElements;
}

/// Input 0 of an iterator method: shared (the host object moves), through
/// the one checked iterator conversion: only an iterator of a class that
/// takesIteratorClass accepts may be it; any other host object of the
/// package is refused. A position argument of a sequence method: the same
/// check, then a clone, so the host object stays where it is. The second of
/// "eq" / "ne": shared, and anything else is a null iterator (it is at no
/// position of this class's sequences).
HeldIterator iteratorFromHost(const SequenceClass& cls, const vplx::Slot& in, IteratorUse use) {
    const vplx::PLXInterface* object = borrowedObjectInput(in.array());
    if (object == nullptr) {
        if (use != IteratorUse::Other) bx::raise(bx::Msg::NullRef);
        return HeldIterator();
    }
    const auto takes = [&cls](vplx::PLXNameID objectClass) { return takesIteratorClass(cls, objectClass); };
    if (use == IteratorUse::Other && !takes(object->getClassName())) return HeldIterator();
    // Borrowed: the host object's binding keeps the iterator, and the input
    // array the host object, until the call returns (an iterator body calls
    // nothing that could delete a host object).
    const void* handle = object->getHandle(detail::rootClassName());
    const auto found = DeviantRegistry::getVariantInfo(handle);
    Generic::IteratorIntf* iterator = ValueSequenceInternal::ownIteratorOf(found.first);
    if (iterator == nullptr) iterator = interfaceCast<Generic::IteratorIntf>(found.first);
    detail::checkIteratorClass(*object, handle != nullptr, iterator, takes, cls.iteratorName.c_str());
    HeldIterator shared = HeldIterator::borrowed(iterator, found.second);
    if (use == IteratorUse::Other) return shared;
    if (shared.getImpl() == nullptr) bx::raise(bx::Msg::NullRef);
    return use == IteratorUse::Position ? cloneOf(shared) : std::move(shared);
}

// ---------------------------------------------------------------------------
// Iterator methods in one call each: the steps of the generic invoker over the
// row's body (input count, the iterators of the inputs as iteratorFromHost
// takes them, the body, the result stored), with the conversions of this
// family inlined instead of reached through the kind.

/// The steps every iterator invoker shares: the call boundary over
/// `expected` inputs, then body(the method's class, the iterator of input 0).
template <class Body>
void onIterator(const vplx::factory::impl::MethodImpl& method, std::uint32_t expected, std::uint32_t inputCount,
                vplx::Slot* inputs, Body&& body) {
    hostCallOf(method, expected, inputCount, [&] {
        const SequenceClass& cls = sequenceClassOf(method);
        const HeldIterator self = iteratorFromHost(cls, inputs[0], IteratorUse::Self);
        body(cls, self);
    });
}

/// "eq" (Equal) and "ne".
template <bool Equal>
void iteratorCompareInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                            std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                            vplx::Slot* inputs) {
    onIterator(method, 2, inputCount, inputs, [&](const SequenceClass& cls, const HeldIterator& self) {
        const HeldIterator other = iteratorFromHost(cls, inputs[1], IteratorUse::Other);
        const bool same = iteratorEq(self.getImpl(), other.getImpl());
        ResultTraits<bool>::toHost(Equal ? same : !same, outputs[0]);
        markResult(outputCount);
    });
}

/// "getNext" (Forward) and "getPrev".
template <bool Forward>
void iteratorStepInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                         std::uint32_t* /*outputCount*/, vplx::Slot* /*outputs*/, std::uint32_t inputCount,
                         vplx::Slot* inputs) {
    onIterator(method, 1, inputCount, inputs,
               [&](const SequenceClass&, const HeldIterator& self) { checkedStep(self, Forward); });
}

/// "item".
template <class T>
void iteratorItemInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                         std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                         vplx::Slot* inputs) {
    onIterator(method, 1, inputCount, inputs, [&](const SequenceClass&, const HeldIterator& self) {
        const Deviant deviant = self.getDeviant();
        const Generic::Ref element = self.impl().generic_item(deviant);
        elementPointerToHost<T>(element.value(), deviant, outputs[0]);
        markResult(outputCount);
    });
}

/// The invoker of its own that a row of an iterator class takes, or null
/// (the row keeps the generic invoker).
template <class T>
vplx::factory::impl::MethodImpl::InvokerFunction iteratorRowInvoker(const char* name) {
    if (std::strcmp(name, "eq") == 0) return &iteratorCompareInvoker<true>;
    if (std::strcmp(name, "ne") == 0) return &iteratorCompareInvoker<false>;
    if (std::strcmp(name, "getNext") == 0) return &iteratorStepInvoker<true>;
    if (std::strcmp(name, "getPrev") == 0) return &iteratorStepInvoker<false>;
    if (std::strcmp(name, "item") == 0) return &iteratorItemInvoker<T>;
    return nullptr;
}

/// Every occurrence of the element, by identity of the object. The module's
/// multi-index sequences remove them in one pass (linear); other sequences
/// by the iterator walk.
template <class T>
std::int32_t removeAll(const HeldSequence& sequence, Generic::Ref element) {
    Generic::SequenceIntf* impl = &detail::sequenceImpl(sequence.getImpl());
    if (auto* proxy = dynamic_cast<GenericReferenceCountingSequenceProxy*>(impl)) impl = proxy->getWrapped();
    if (auto* multi = dynamic_cast<bx::ValueSequenceInternal::MultiIndexSequence*>(impl)) {
        if (element.isNull()) return 0;  // a sequence of references holds no null
        return multi->removeAllEqual(Generic::Ref(element.value(), Deviant(), nullptr));
    }
    Sequence<T> walked(sequence.getImpl(), sequence.getDeviant());
    return walked.removeAll(Generic::ElementTraits<T>::fromRef(element, element.deviant()));
}

/// "make" / "makeUnique": a new, empty multi-index sequence behind a proxy,
/// in the model's deviant.
template <class T>
HeldSequence make(Deviant deviant, bool unique) {
    Sequence<T> result;
    createSequenceImpl<T>(hostMakeRequest(deviant, unique), result);
    return HeldSequence(result.getImpl(), result.getDeviant());
}

template <class T>
const SequenceKind& refKindOf() {
    static const SequenceKind kind = {&elementFromHost<T>, &elementToHost<T>, &sequenceFromHost, &iteratorFromHost,
                                      &removeAll<T>,       &make<T>,          &checkedStep,      &elementAtByRef,
                                      &atInvoker<T>};
    return kind;
}

const SequenceKind& refKind(bool immutableElements) {
    return immutableElements ? refKindOf<ImmutableObject>() : refKindOf<Object>();
}

// ---------------------------------------------------------------------------
// Records

/// One record per row: the specific signature, the static rule for the
/// function and static forms, the generic signature (with a null self entry
/// for those forms), the invoker and body, added.
void addRows(vplx::PLXClass* cls, SequenceSet set, const SequenceClass& context, const SignatureNames& specific,
             const SignatureNames& generic) {
    for (const SequenceMethodRow* row : sequenceMethodRows(set, true)) {
        auto* method =
            new GenericRefMethod(row->name, vplx::factory::MethodAttributes(row->word), row->description, context);
        const bool member = row->form == SequenceForm::Member;
        fillSequenceSignature(method->nextSignature(), *row, specific, false);
        if (!member) method->makeStatic();
        fillSequenceSignature(method->nextSignature(), *row, generic, !member);
        row->bind(*method);
        if (context.kind->atInvoker != nullptr && std::strcmp(row->name, "at") == 0)
            method->setInvoker(context.kind->atInvoker);
        if (set == SequenceSet::Iterator) {
            const auto own = context.immutableElements ? iteratorRowInvoker<ImmutableObject>(row->name)
                                                       : iteratorRowInvoker<Object>(row->name);
            if (own != nullptr) method->setInvoker(own);
        }
        cls->addMethod(method);
    }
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
    const bool ro = immutableSequence();
    const bool ie = immutableElements();
    context_.kind = &refKind(ie);
    context_.ownName = vplx::PLXNameID(hostName());
    context_.sequenceName = vplx::PLXNameID(kGenericSequence[ro][ie]);
    context_.readName = vplx::PLXNameID(kGenericSequence[1][ie]);
    context_.iteratorName = vplx::PLXNameID(kGenericIterator[ro][ie]);
    context_.iteratorImmutable = ro;
    context_.madeName = kGenericSequence[0][ie];
    context_.readOnly = ro;
    context_.immutableElements = ie;
    const SignatureNames specific{hostName(), hostName(), elementHostName(), iteratorHostName(), nullptr, nullptr};
    const SignatureNames generic{kGenericSequence[ro][ie], kGenericSequence[1][ie], kGenericElement[ie],
                                 kGenericIterator[ro][ie], nullptr, nullptr};
    addRows(cls, ro ? SequenceSet::ReadOnly : SequenceSet::Changeable, context_, specific, generic);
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
    const bool ro = immutableIterator();
    const bool ie = immutableElements();
    context_.kind = &refKind(ie);
    context_.ownName = vplx::PLXNameID(hostName());
    // The class's own objects pass the element-kind check without a lookup
    // only when its name passes it.
    const RefClassKind& own = refClassKind(context_.ownName);
    if (!own.iterator || own.immutableElements != ie) context_.ownName = vplx::PLXNameID();
    context_.iteratorName = vplx::PLXNameID(kGenericIterator[ro][ie]);  // a clone keeps the flavour
    context_.iteratorImmutable = ro;
    context_.readOnly = ro;
    context_.immutableElements = ie;
    const SignatureNames specific{nullptr, nullptr, elementHostName(), nullptr, hostName(), hostName()};
    const SignatureNames generic{nullptr, nullptr, kGenericElement[ie], nullptr, kGenericIterator[0][0],
                                 kGenericIterator[0][ie]};
    addRows(cls, SequenceSet::Iterator, context_, specific, generic);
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
