// platform/q7r/include/q7r/typed_members_impl.h - bodies of the typed member
// functions of typed_members.h: each forwards to one compiled function of the
// library over the object's core and the reference's deviant.
#pragma once

#include <q7r/model_core.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace Q7R {

namespace Generic {
/// Reference classes travel through generic sequences as their
/// ReferenceCountingIntf pointer; an element read out is paired with the
/// sequence's deviant (an object of another model with its model's root).
template <class T>
struct ElementTraits<T, std::enable_if_t<internal::IsRef<T>::value>> {
    // The object goes into the sequence as its ReferenceCountingIntf base pointer, together with
    // the deviant that this reference was seen through. fromRef relies on exactly that pointer
    // type coming back.
    static Ref toRef(const T& value) {
        ReferenceCountingIntf* rc = value.getImpl();
        return makeCountedRef(rc, value.getDeviant());
    }
    // Rebuilds a typed reference from a sequence element. Both a null element and an object that
    // does not offer T's interface give a null T that still carries the sequence's deviant.
    static T fromRef(const Ref& ref, Deviant sequenceDeviant) {
        // This cast matches the one pointer type that toRef stores. A sequence filled with another
        // interface pointer must not be read through these traits.
        auto* rc = static_cast<ReferenceCountingIntf*>(ref.value());
        if (rc == nullptr) return T(nullptr, sequenceDeviant);
        // The object is asked for T's interface by class info rather than being downcast, because
        // the element may be of a class that lacks it. The outer static_cast only restores the
        // type of the pointer that cast() hands back.
        auto* p = static_cast<typename T::Interface*>(
            rc->cast(CooperativeVisitor::internal::classInfoOf<typename T::Interface>()));
        // deviantToSee takes the object by reference, so the null case has to be split off before
        // `*p` is evaluated.
        return T(p, p == nullptr ? sequenceDeviant : internal::deviantToSee(*p, sequenceDeviant));
    }
    // Sequence searches and comparisons treat two references as equal when isSameObject says so;
    // property values play no part here.
    static bool equal(const T& a, const T& b) { return a.isSameObject(b); }
};
} // namespace Generic

namespace internal {

// Compiled bodies (src/typed_members.cpp).
ObjectBase* metaModelObject();
// Gives getObjectsDeviatingFromRoot its sequence. The yes-or-no form, hasObjectsDeviatingFromRoot,
// does not come through here but asks the model's core directly.
ImmutableSequence<ImmutableClassObject> objectsDeviating(ObjectBase& model, Deviant deviant);
std::vector<ImmutableObject> allObjectsOf(ObjectBase& model, Deviant deviant);
std::string modelUri(const ObjectBase& model, Deviant deviant);
void setModelUri(ObjectBase& model, Deviant deviant, const std::string& uri);
// The metaclass arrives as a run-time id, so the result is the general Object type, unlike the
// typed creates of a factory.
Object createObjectIn(ObjectBase& model, Deviant deviant, MetaclassId metaclass);
// Returns nothing, so a refusal can only show as an exception. toMutable calls it before it builds
// a mutable reference.
void checkSameModel(ObjectBase& model, ReferenceCountingIntf* object);
void setObjectIndexIn(ObjectBase& model, ReferenceCountingIntf* object, std::int32_t index);
// In this group `property` is a meta-property name such as "Name" or "Visibility", resolved
// against the object's class at run time. A misspelt name is therefore not caught when compiling.
std::string textOf(const ObjectBase& object, Deviant deviant, const char* property);
// Besides hasName and has, this decides whether an element import answers with its alias or with
// the name of the imported element.
bool hasProperty(const ObjectBase& object, Deviant deviant, const std::string& property);
void setText(ObjectBase& object, Deviant deviant, const char* property, const std::string& text);
std::int32_t enumOf(const ObjectBase& object, Deviant deviant, const char* property);
void setEnum(ObjectBase& object, Deviant deviant, const char* property, std::int32_t value);
std::string qualifiedName(const ObjectBase& object, Deviant deviant, const std::string& separator);
// Lets the overloads that take a property object share the code of those that take a name: the
// property is reduced to its name first.
std::string propertyNameOf(const ImmutableProperty& property);
ImmutableObject getOneOf(const ObjectBase& object, Deviant deviant, const std::string& property);
// `readOnly` separates the two callers: the immutable get passes true and the mutable get passes
// false. The returned type is the same Sequence<Object> in both cases, so the flag is what tells
// them apart.
Sequence<Object> getAllOf(ObjectBase& object, Deviant deviant, const std::string& property, bool readOnly);
std::vector<String> valuesAsText(const ObjectBase& object, Deviant deviant, const std::string& property);
void setOrAddTo(ObjectBase& object, Deviant deviant, const std::string& property, const Object& value);
// Takes no value, unlike removeValueFrom, since it acts on the property as a whole. It is what
// removeOne calls.
void clearValuesOf(ObjectBase& object, Deviant deviant, const std::string& property);
void removeValueFrom(ObjectBase& object, Deviant deviant, const std::string& property, const Object& value);
void setFromText(ObjectBase& object, Deviant deviant, const std::string& property, const std::string& text);

std::vector<Value> valuesNamed(const ObjectBase& object, Deviant deviant, const char* property);
/// The first value of the property, monostate for none.
Value valueNamed(const ObjectBase& object, Deviant deviant, const char* property);
// `value` must already hold the variant alternative that typedOf expects for the property's type;
// writeTyped takes care of that choice.
void setValueNamed(ObjectBase& object, Deviant deviant, const char* property, Value value);
// `slot` is an index that slotForName gave for the class of this same object. An index taken from
// an object of another class may name a different property.
Sequence<Object> makeSlotSequence(ObjectBase& object, Deviant deviant, int slot, bool readOnly);
// The list holds bare objects without a deviant. listOf adds the deviant when it wraps the result.
Generic::SequenceIntf* makeListSequence(const std::vector<ObjectBase*>& objects);
std::vector<ObjectBase*> namespacesOf(const ObjectBase& element, Deviant deviant);
bool distinguishable(const ObjectBase& a, const ObjectBase& b, Deviant deviant);
/// The same, by the names the two have as members of `ns`.
bool distinguishableIn(const ObjectBase& a, const ObjectBase& b, const ObjectBase& ns, Deviant deviant);
/// The names `element` has as a member of `ns`: its name when `ns` owns it,
/// else the alias (or name) of each element import of it, else its names in
/// the packages whose imports make it visible.
std::vector<std::string> namesOfMemberIn(const ObjectBase& ns, Deviant deviant, const ObjectBase& element);
/// `inherited` less the members that an own member of `owner` redefines.
std::vector<ObjectBase*> notRedefinedBy(const ObjectBase& owner, Deviant deviant, const std::vector<ObjectBase*>& inherited);
/// An immutable sequence of texts.
Generic::SequenceIntf* makeTextListSequence(const std::vector<std::string>& texts);
std::vector<ObjectBase*> ownedMembersOf(const ObjectBase& ns, Deviant deviant);
void checkObjectText(const ObjectBase& object, Deviant deviant, const std::string& text);
// Takes a deviant for each side, because the two references being compared may have been obtained
// through different deviants.
bool consistentOperations(const ObjectBase& operation, Deviant deviant, const ObjectBase& redefinee,
                          Deviant redefineeDeviant);
/// A property `redefinee` may redefine `property`: its type conforms, its
/// bounds lie within, and it is composite and derived where `property` is.
bool consistentProperties(const ObjectBase& property, Deviant deviant, const ObjectBase& redefinee,
                          Deviant redefineeDeviant);
std::vector<ObjectBase*> returnParametersOf(const ObjectBase& operation, Deviant deviant);
std::vector<ObjectBase*> allOwnedElementsOf(const ObjectBase& element, Deviant deviant);
// Backs general() and parents(), while allGeneralsOf below backs allParents().
std::vector<ObjectBase*> generalsOf(const ObjectBase& classifier, Deviant deviant);
std::vector<ObjectBase*> allGeneralsOf(const ObjectBase& classifier, Deviant deviant);
std::vector<ObjectBase*> allFeaturesOf(const ObjectBase& classifier, Deviant deviant);
// `classifier` is the one whose members are listed and `heir` the one that would receive them;
// swapping the two asks a different question.
std::vector<ObjectBase*> inheritableMembersOf(const ObjectBase& classifier, Deviant deviant, const ObjectBase& heir);
bool visibleFrom(const ObjectBase& classifier, Deviant deviant, const ObjectBase& element);
std::vector<ObjectBase*> inheritedMembersOf(const ObjectBase& classifier, Deviant deviant);
/// What a namespace's element and package imports bring in, less what
/// collides with its own members or with each other.
std::vector<ObjectBase*> importedMembersOf(const ObjectBase& ns, Deviant deviant);
/// A namespace's owned, imported and (for a classifier) inherited members, each once.
std::vector<ObjectBase*> membersOf(const ObjectBase& ns, Deviant deviant);
std::vector<ObjectBase*> visibleMembersOf(const ObjectBase& package, Deviant deviant);
ObjectBase* packagedClassNamed(const ObjectBase& package, Deviant deviant, const std::string& name);
std::vector<ObjectBase*> subsettingContextOf(const ObjectBase& property, Deviant deviant);
bool navigableProperty(const ObjectBase& property, Deviant deviant);
bool attributeOfAClassifier(const ObjectBase& property, Deviant deviant);
// The counterpart of notRedefinedBy with the same signature. DataType::inherit uses this one and
// Classifier::inherit the other.
std::vector<ObjectBase*> notHiddenBy(const ObjectBase& owner, Deviant deviant, const std::vector<ObjectBase*>& inherited);
// Passing an empty `owned` leaves only collisions among the candidates themselves.
// excludeCollisions and membersAreDistinguishable depend on that.
std::vector<ObjectBase*> withoutCollisions(const std::vector<ObjectBase*>& candidates, const std::vector<ObjectBase*>& owned,
                                           Deviant deviant);
/// The text an expression object stands for (see ImmutableMembers of
/// ValueSpecification); false when it has none.
bool findValueText(const ObjectBase& expression, Deviant deviant, std::string& text);
/// The text as a literal of one type; each raises, naming the type, when the
/// expression has no value of it.
Integer integerValueOf(const ObjectBase& expression, Deviant deviant);
Boolean booleanValueOf(const ObjectBase& expression, Deviant deviant);
String stringValueOf(const ObjectBase& expression, Deviant deviant);
UnlimitedNatural unlimitedValueOf(const ObjectBase& expression, Deviant deviant);

// Factories and redefinition (src/factory.cpp).
MetaModel newMetaModel();
Factory newFactoryIn(const Model& model);
/// The model a factory object works on: its Model property, else the model
/// owning it; raises when it has neither.
Model workingModelOf(const ObjectBase& factoryObject, Deviant deviant);
/// Refuses, before a new object of `cls` is made in `model`, a value its
/// reference property could not hold (the library's own texts).
void checkStorableIn(const Model& model, MetaclassId cls, const char* property, const ImmutableObject& value);
Object createFromText(const ObjectBase& factoryObject, Deviant deviant, const std::string& className);
Object valueFromText(const std::string& typeName, const std::string& text);
// `redefinee` is a pointer because the caller may hold a null reference, which baseOrNull turns
// into nullptr. The body has to cope with null, and so does that of validRedefinitionContext.
bool consistentRedefinition(const ObjectBase& element, Deviant deviant, const ObjectBase* redefinee,
                            Deviant redefineeDeviant);
bool validRedefinitionContext(const ObjectBase& element, Deviant deviant, const ObjectBase* redefined,
                              Deviant redefinedDeviant);
/// The base of a reference, or null for a null reference.
template <class R>
const ObjectBase* baseOrNull(const R& reference) {
    // The pointer is tested before base() is called, so a query can accept a null argument and
    // answer for it instead of dereferencing it.
    return reference.getImpl() == nullptr ? nullptr : &reference.base();
}

// Marks the enumeration-like value types. typedOf and writeTyped use it to move such a type
// through a 64-bit integer. A type without a specialisation counts as no kind and, if it matches
// no other branch either, stops at the static_assert in typedOf.
template <class T>
struct IsKind : std::false_type {};
// The variadic part swallows whatever further arguments the list passes for an entry, since only
// the type name matters here.
#define Q7R_IS_KIND(Kind, ...) \
    template <>                \
    struct IsKind<Kind> : std::true_type {};
// Expands to one specialisation for each entry of Q7R_KINDS, so a kind added to that list is
// picked up here without further edits.
Q7R_KINDS(Q7R_IS_KIND)
#undef Q7R_IS_KIND

/// The value of a typed property: monostate for none, else the stored form
/// of T (below).
template <class T>
T typedOf(const Value& v, const char* metaName);

// The plain form looks the property up by name on each call. The overload with a SlotCache does
// the same job while remembering the slot. The Value is a temporary that lives until typedOf has
// returned its own T.
template <class T, class R>
T readTyped(const R& ref, const char* metaName) {
    return typedOf<T>(valueNamed(ref.base(), ref.getDeviant(), metaName), metaName);
}

// Keeps one lookup result in a single 64-bit word: class id plus one in the upper half, the stored
// flag in bit 31, the slot in the low 31 bits. Class id 4 with stored slot 3 packs to
// 0x0000000580000003. The name is not part of the key, so a SlotCache must be used with one
// property name; with a second name, a hit would return the slot of the first.
inline SlotCache::Found SlotCache::find(const ObjectBase& object, const char* metaName) {
    // Shifting an unsigned 1 gives 0x80000000 without touching a sign bit, and widening it keeps
    // the upper half zero. kStored - 1 is then 0x7fffffff, the mask for the slot.
    constexpr std::uint64_t kStored = 1u << 31;
    // The plus one keeps 0 from being a key: without it, a word of zero would look like a valid
    // entry for metaclass 0 at slot 0.
    const std::uint64_t id = static_cast<std::uint64_t>(object.metaclassId()) + 1;
    // Relaxed order is enough because the whole entry sits in one atomic word and refers to no
    // other memory. Threads that race here may overwrite each other's entry, which costs a
    // repeated lookup but cannot mix the slot of one class with the id of another.
    std::uint64_t last = last_.load(std::memory_order_relaxed);
    if ((last >> 32) != id) {
        // The lookup comes before the store, so when it raises, the previous entry stays as it
        // was.
        const int slot = object.slotForName(metaName);  // raises for a name the class lacks
        // A derived property is remembered as not stored, which keeps readTyped away from the
        // in-place read and sends it to firstValue.
        const bool stored = !object.slotProperty(slot).isDerived();
        // The shift binds tighter than the bitwise or, so the three parts land in separate bit
        // ranges. The slot has to be non-negative and below 2^31, or it would spill into the flag
        // bit.
        last = id << 32 | (stored ? kStored : 0) | static_cast<std::uint32_t>(slot);
        last_.store(last, std::memory_order_relaxed);
    }
    // Hit and miss both unpack the local copy rather than reading last_ again, since another
    // thread may have stored an entry for a different class in the meantime.
    return Found{static_cast<int>(last & (kStored - 1)), (last & kStored) != 0};
}

/// What an empty slot reads as.
inline const Value kNoValue{};

/// The first value of a stored slot, read in place where `deviant` holds a
/// live state of the object's own (as a rule the model's root, kept inside
/// the object); null where firstValue has more to do: a state shown from a
/// parent deviant, an absent or orphaned object (which it refuses), or a
/// reference (whose target must be visible from the deviant).
inline const Value* storedFirstInPlace(const ObjectBase& object, Deviant deviant, int slot) {
    // Looks for a state held under this very deviant id. A state that is merely visible from a
    // parent deviant is not found this way and falls to the caller's slower path.
    const ObjectState* own = object.ownState(deviant.getId());
    // The null test has to come first, as the next test reads through `own`. The last comparison
    // turns away a deviant that belongs to a model other than the object's.
    if (own == nullptr || !own->alive || object.model() == nullptr || ModelCore::ofDeviant(deviant) != object.model())
        return nullptr;
    // The pointer returned below refers to a value inside the object's state. readTyped converts
    // it at once; holding it across a change to the object would leave it stale.
    const SlotValues values = own->slots[static_cast<std::size_t>(slot)];
    // An empty slot is a full answer, so it returns the address of kNoValue and not null. Null
    // means "ask firstValue", and using it here would send each unset property down the slow path.
    if (values.empty()) return &kNoValue;
    const Value& first = values.front();
    // Only the first value is looked at, which is what a single-valued getter wants. A SlotRef is
    // handed back as null so that firstValue can check that its target is visible.
    return std::holds_alternative<SlotRef>(first) ? nullptr : &first;
}

template <class T, class R>
T readTyped(const R& ref, const char* metaName, SlotCache& slot) {
    // The object is fetched once, so the slot found below and the value read with it belong to the
    // same object.
    const ObjectBase& object = ref.base();
    const SlotCache::Found found = slot.find(object, metaName);
    // Both conditions must hold for the short path: the property is stored, and the in-place read
    // produced an answer. If either fails, control drops to firstValue with the slot already
    // known, so the name is not looked up again.
    if (found.stored)
        if (const Value* v = storedFirstInPlace(object, ref.getDeviant(), found.slot)) return typedOf<T>(*v, metaName);
    // firstValue also handles derived properties, inherited states and references, and it raises
    // for objects it refuses. The result type is the same on both paths, because both end in
    // typedOf.
    return typedOf<T>(object.firstValue(ref.getDeviant(), found.slot), metaName);
}

template <class T>
T typedOf(const Value& v, const char* metaName) {
    // Computed once up front, because std::get throws on a variant that holds another alternative.
    // Each branch below checks `none` before it reads.
    const bool none = std::holds_alternative<std::monostate>(v);
    // Read only where a bound can be: the other getters skip the two compares.
    [[maybe_unused]] const auto bound = [metaName] {
        // Compares text through string_view, since comparing two const char pointers would test
        // addresses. An unset "Lower" or "Upper" reads as 1, whereas any other unset Integer or
        // UnlimitedNatural property reads as 0.
        return std::string_view(metaName) == "Lower" || std::string_view(metaName) == "Upper";
    };
    // if constexpr compiles just the matching branch for each T, so the other branches need not be
    // valid for that type.
    if constexpr (std::is_same_v<T, Boolean>) {
        // An unset Boolean reads as false. The && stops before std::get when there is no value.
        return Boolean(!none && std::get<bool>(v));
    } else if constexpr (std::is_same_v<T, Integer>) {
        // Integers are stored as 64 bits and narrowed here. writeTyped put them in from a 32-bit
        // value, so what it wrote comes back unchanged.
        return Integer(none ? (bound() ? 1 : 0) : static_cast<std::int32_t>(std::get<std::int64_t>(v)));
    } else if constexpr (std::is_same_v<T, UnlimitedNatural>) {
        // Goes through the same 64-bit form as Integer. Because 64 bits hold the whole unsigned
        // 32-bit range, even 4294967295 survives the trip: written as 4294967295 and cast back to
        // the same number.
        return UnlimitedNatural(none ? (bound() ? 1u : 0u) : static_cast<std::uint32_t>(std::get<std::int64_t>(v)));
    } else if constexpr (IsKind<T>::value) {
        // An unset kind property reads as the kind whose numeric value is 0, so the caller cannot
        // tell from this result alone whether the property was set.
        return T(none ? 0 : static_cast<int>(std::get<std::int64_t>(v)));
    } else if constexpr (std::is_same_v<T, String>) {
        // An unset text gives a default-constructed String, which may be distinct from one built
        // from stored text; the two cases are kept apart for that reason.
        return none ? String() : String(std::get<std::string>(v));
    } else {
        // The condition depends on T, so it fires only when the template is instantiated with a
        // type no branch handles. This turns a missing conversion into a compile error at the
        // getter.
        static_assert(std::is_same_v<T, Double> || std::is_same_v<T, Real> || std::is_same_v<T, Single>,
                      "readTyped: add the conversion of this value type");
        using Raw = typename T::RawType;
        // The three floating types share one stored form, double, and are narrowed to their own
        // raw type here. An unset value becomes Raw(), which is zero.
        return T(none ? Raw() : static_cast<Raw>(std::get<double>(v)));
    }
}

// Repeats the earlier declaration, which C++ permits. If one signature changes without the other,
// the two turn into separate overloads and callers may bind to the wrong one.
ImmutableObject getOneOf(const ObjectBase& object, Deviant deviant, const std::string& property);
// The reference counterpart of setValueNamed. The value keeps its full reference, deviant
// included, since the target may live in another model.
void setOneOf(ObjectBase& object, Deviant deviant, const char* property, const ImmutableObject& value);
// The common test behind Type::conformsTo, Classifier::conformsTo, Class::isSpecializationOf and
// Type::isInstance, so a change in its meaning reaches all four. `type` is the more special side
// and `other` the more general one.
bool specialises(const ObjectBase& type, const ObjectBase& other, Deviant deviant);
ImmutableProperty findAttribute(const ObjectBase& cls, Deviant deviant, const std::string& name);
// The result may be null, and isInstance checks for it before use.
const ObjectBase* metaClassObjectOf(const ObjectBase& object);
/// The meta-stereotype of a stereotype object as seen from `deviant` (in
/// its own model's root when it lives in another model); raises for an
/// object that does not exist in the deviant.
ImmutableObject metaStereotypeOf(const ObjectBase& object, Deviant deviant);

template <class T, class R>
T readReference(const R& ref, const char* metaName) {
    // The reference is read in its general form first and narrowed after that, so one compiled
    // function serves each T. The narrowed type is the getter's promise, not something getOneOf
    // knows about.
    ImmutableObject o = getOneOf(ref.base(), ref.getDeviant(), metaName);
    return narrowCastImpl<T>(o);
}

template <class R>
void writeReference(const R& ref, const char* metaName, const ImmutableObject& value) {
    // The name is resolved at run time against the object's class, so it must be the meta-property
    // name, which need not match the C++ setter's name.
    setOneOf(ref.base(), ref.getDeviant(), metaName, value);
}

template <class T, class R>
Sequence<T> referenceSequence(const R& ref, const char* metaName, bool readOnly) {
    // Reference and value sequences are built alike; the element type alone decides, through
    // ElementTraits, how an element is read out.
    return valueSequence<T>(ref, metaName, readOnly);
}

template <class T, class R>
void writeTyped(const R& ref, const char* metaName, const T& value) {
    // The inverse of typedOf: each branch must leave `v` holding the alternative that typedOf will
    // get for the same T. A mismatch would compile and then throw on the next read.
    Value v;
    // Boolean stores a bool, while integers, unlimited naturals and kinds are widened to int64. An
    // UnlimitedNatural of 5, for instance, is kept as the int64 5 and not as an unsigned value,
    // for which typedOf has no branch.
    if constexpr (std::is_same_v<T, Boolean>) v = value.value();
    else if constexpr (std::is_same_v<T, Integer> || std::is_same_v<T, UnlimitedNatural> || IsKind<T>::value)
        v = static_cast<std::int64_t>(value.value());
    else if constexpr (std::is_same_v<T, String>) v = std::string(value);
    else v = static_cast<double>(value.value());
    // `v` is moved as it is not used again, which spares a copy of a long text.
    setValueNamed(ref.base(), ref.getDeviant(), metaName, std::move(v));
}

template <class T, class R>
Sequence<T> valueSequence(const R& ref, const char* metaName, bool readOnly) {
    // The object serves twice below: its class gives the slot and its state supplies the values,
    // so both uses have to be of the same object. slotForName raises for a name the class lacks,
    // before a sequence is made.
    ObjectBase& b = ref.base();
    Sequence<Object> s = makeSlotSequence(b, ref.getDeviant(), b.slotForName(metaName), readOnly);
    // The same underlying sequence is wrapped again under the wanted element type. No elements are
    // converted here; that happens when they are read.
    return Sequence<T>(s.getImpl(), s.getDeviant());
}

template <class Elem>
ImmutableSequence<Elem> listOf(const std::vector<ObjectBase*>& objects, Deviant deviant) {
    // Pairs plain object pointers with one deviant for the whole list. Elements read out are then
    // viewed from that deviant, or from their own model's root if they belong to another model.
    return ImmutableSequence<Elem>(makeListSequence(objects), deviant);
}

template <class Elem>
std::vector<ObjectBase*> objectsOf(const ImmutableSequence<Elem>& sequence) {
    // The reverse of listOf. The pointers do not own the objects and the elements' deviants are
    // dropped, so the caller has to supply the deviant again and the objects must outlive the
    // vector.
    std::vector<ObjectBase*> out;
    // A sequence without an implementation counts as empty. Callers that must tell the two apart,
    // such as inherit, test isValid themselves beforehand.
    if (!sequence.isValid()) return out;
    // Sequence positions start at 1: with size 3 the loop reads positions 1, 2 and 3. Starting at
    // 0 would ask for a position that does not exist and miss the last one.
    for (std::int32_t i = 1; i <= sequence.size(); ++i) {
        Elem e = sequence.at(i);
        // Null elements are skipped, so the result can be shorter than the sequence. The address
        // taken is that of the object and not of the local `e`, which is why it stays valid after
        // the iteration.
        if (e.getImpl() != nullptr) out.push_back(&e.base());
    }
    return out;
}

// Reaches the concrete reference type from one of its member bases, which is where base() and
// getDeviant() are called. The cast holds only while Self derives from the class whose body uses
// it. The macro is undefined at the end so that it does not leak into including code.
#define Q7R_SELF static_cast<const Self&>(*this)

// ---- Object ----
template <class Self, class Next>
ImmutableObject ImmutableMembers<MetaclassId::Object, Self, Next>::fromString(const String& text) const {
    // The check reports a mismatch by raising, as it has no return value. If it passes, the result
    // is this same object; no new one is made from the text.
    checkObjectText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), text);
    return ImmutableObject(Q7R_SELF);
}

// ---- Operation queries ----
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Operation, Self, Next>::isConsistentWith(
    const ImmutableRedefinableElement& redefinee) const {
    // Replaces the general redefinition test for operations. The argument is dereferenced directly
    // here, whereas the RedefinableElement version lets a null one through to its compiled
    // function.
    return Boolean(consistentOperations(Q7R_SELF.base(), Q7R_SELF.getDeviant(), redefinee.base(),
                                        redefinee.getDeviant()));
}
template <class Self, class Next>
ImmutableSequence<ImmutableParameter> ImmutableMembers<MetaclassId::Operation, Self, Next>::returnResult() const {
    // The result is a sequence even if an operation has a single return parameter, so callers must
    // be ready for an empty one.
    return listOf<ImmutableParameter>(returnParametersOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()),
                                      Q7R_SELF.getDeviant());
}

// ---- Element queries ----
template <class Self, class Next>
ImmutableSequence<ImmutableElement> ImmutableMembers<MetaclassId::Element, Self, Next>::allOwnedElements() const {
    // The deviant is used twice for different ends: first to decide which elements are owned in
    // that view, then to show the elements found in the same view.
    return listOf<ImmutableElement>(allOwnedElementsOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Element, Self, Next>::mustBeOwned() const {
    // Decided by the metaclass alone: false for a package and for any metaclass conforming to
    // Package, true for the rest. The object's current owner is not looked at.
    return Boolean(!Q7R_SELF.base().metaclass().conformsTo(MetaclassId::Package));
}

// ---- MultiplicityElement queries ----
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::MultiplicityElement, Self, Next>::isMultivalued() const {
    // The unlimited case is tested on its own, so the answer does not depend on which number
    // stands for it. An upper bound of 1 gives false, 2 gives true.
    UnlimitedNatural u = this->getUpper();
    return Boolean(u.isUnlimited() || u.value() > 1);
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::MultiplicityElement, Self, Next>::includesCardinality(Integer c) const {
    // With bounds 2 and 5, a count of 3 passes both tests, 1 fails the lower one and 6 the upper
    // one. With an unlimited upper bound only the lower one restricts the count.
    UnlimitedNatural u = this->getUpper();
    // Lower bounds are signed and upper bounds unsigned. The c >= 0 test must precede the cast,
    // otherwise -1 would become 4294967295 in the comparison with the upper bound.
    return Boolean(this->getLower().value() <= c.value() &&
                   (u.isUnlimited() || (c.value() >= 0 && static_cast<std::uint32_t>(c.value()) <= u.value())));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::MultiplicityElement, Self, Next>::includesMultiplicity(
    const ImmutableMultiplicityElement& other) const {
    // True when the other range lies wholly inside this one. For 1..5 against 2..3, 1 <= 2 holds
    // and 5 < 3 does not, so the answer is true; against 0..3 the lower test fails. The upper
    // bounds go through the type's own operator<, leaving the ordering of unlimited to it.
    return Boolean(this->getLower().value() <= other.getLower().value() && !(this->getUpper() < other.getUpper()));
}

// ---- Namespace queries ----
template <class Self, class Next>
ImmutableSequence<String> ImmutableMembers<MetaclassId::Namespace, Self, Next>::getNamesOfMember(
    const ImmutableNamedElement& element) const {
    // An element can have several names in one namespace, hence a sequence. Everything is viewed
    // from the namespace's deviant; that of `element` is not consulted.
    return ImmutableSequence<String>(
        makeTextListSequence(namesOfMemberIn(Q7R_SELF.base(), Q7R_SELF.getDeviant(), element.base())), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
ImmutableSequence<ImmutablePackageableElement> ImmutableMembers<MetaclassId::Namespace, Self, Next>::importMembers(
    const ImmutableSequence<ImmutablePackageableElement>& imports) const {
    // Own members are passed along as `owned`, so an import loses against a member of the
    // namespace as well as against another import that it collides with.
    std::vector<ObjectBase*> owned = ownedMembersOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
    return listOf<ImmutablePackageableElement>(withoutCollisions(objectsOf(imports), owned, Q7R_SELF.getDeviant()),
                                               Q7R_SELF.getDeviant());
}
template <class Self, class Next>
ImmutableSequence<ImmutablePackageableElement> ImmutableMembers<MetaclassId::Namespace, Self, Next>::excludeCollisions(
    const ImmutableSequence<ImmutablePackageableElement>& imports) const {
    // The object is not needed for the answer, yet the call is kept so that this method goes
    // through base() as its neighbours do. Removing it could change what happens for a reference
    // that base() refuses.
    Q7R_SELF.base();
    // The empty second list is the whole difference from importMembers: own members of this
    // namespace do not knock out an import here.
    return listOf<ImmutablePackageableElement>(withoutCollisions(objectsOf(imports), {}, Q7R_SELF.getDeviant()),
                                               Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Namespace, Self, Next>::membersAreDistinguishable() const {
    // Reuses the collision filter as a test: if it drops anything, the sizes differ and the answer
    // is false. With three members of which two collide, fewer than three remain. Imported and
    // inherited members are not part of this check.
    std::vector<ObjectBase*> owned = ownedMembersOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
    return Boolean(withoutCollisions(owned, {}, Q7R_SELF.getDeviant()).size() == owned.size());
}

// ---- Class and Type queries ----
template <class Self, class Next>
ImmutableProperty ImmutableMembers<MetaclassId::Class, Self, Next>::getProperty(const String& name) const {
    // Returns whatever reference findAttribute produces, including the deviant it chose, which
    // need not be this object's.
    return findAttribute(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
}
template <class Self, class Next>
Later<Property, Self> MutableMembers<MetaclassId::Class, Self, Next>::getProperty(const String& name) const {
    // Does the same lookup as the immutable version and then wraps the result as a mutable
    // Property. The found deviant is carried over, so changes made through it land in the view
    // where the property was found.
    const ImmutableProperty found = findAttribute(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
    return Property(found.getImpl(), found.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Class, Self, Next>::isSpecializationOf(const ImmutableClass& other) const {
    // Both classes are viewed from this reference's deviant; the one held by `other` is ignored.
    return Boolean(specialises(Q7R_SELF.base(), other.base(), Q7R_SELF.getDeviant()));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Type, Self, Next>::conformsTo(const ImmutableType& other) const {
    return Boolean(specialises(Q7R_SELF.base(), other.base(), Q7R_SELF.getDeviant()));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Type, Self, Next>::isInstance(const ImmutableObject& object) const {
    // Works on the object's metaclass object, which may be absent; the answer is then false. The
    // comparison runs from that metaclass up towards this type, so an instance of a special class
    // also counts as an instance of its generals.
    const ObjectBase* meta = metaClassObjectOf(object.base());
    return Boolean(meta != nullptr && specialises(*meta, Q7R_SELF.base(), Q7R_SELF.getDeviant()));
}

// ---- ValueSpecification queries ----
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::ValueSpecification, Self, Next>::isComputable() const {
    // The text is needed as an output argument but thrown away; only whether there is one matters.
    std::string text;
    return Boolean(findValueText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), text));
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::ValueSpecification, Self, Next>::integerValue() const {
    // Raises if the expression has no integer value. isComputable does not rule that out, as it
    // merely says that some text exists, not that it reads as an integer.
    return integerValueOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::ValueSpecification, Self, Next>::booleanValue() const {
    return booleanValueOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::ValueSpecification, Self, Next>::stringValue() const {
    return stringValueOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
UnlimitedNatural ImmutableMembers<MetaclassId::ValueSpecification, Self, Next>::unlimitedValue() const {
    return unlimitedValueOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::ValueSpecification, Self, Next>::isNull() const {
    std::string text;
    // The order of the && matters: the text means something only after findValueText returned
    // true. An expression with no text at all is therefore not null but simply not computable.
    return Boolean(findValueText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), text) && text == "null");
}

// ---- Classifier and DataType queries ----
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Classifier, Self, Next>::conformsTo(const ImmutableClassifier& other) const {
    return Boolean(specialises(Q7R_SELF.base(), other.base(), Q7R_SELF.getDeviant()));
}
template <class Self, class Next>
ImmutableSequence<ImmutableClassifier> ImmutableMembers<MetaclassId::Classifier, Self, Next>::general() const {
    // Lists what generalsOf yields for this deviant, so two deviants of one model may give
    // different answers for the same classifier.
    return listOf<ImmutableClassifier>(generalsOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
ImmutableSequence<ImmutableClassifier> ImmutableMembers<MetaclassId::Classifier, Self, Next>::parents() const {
    // Simply another name for general(). A change to that method changes this one too.
    return general();
}
template <class Self, class Next>
ImmutableSequence<ImmutableClassifier> ImmutableMembers<MetaclassId::Classifier, Self, Next>::allParents() const {
    return listOf<ImmutableClassifier>(allGeneralsOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
ImmutableSequence<ImmutableFeature> ImmutableMembers<MetaclassId::Classifier, Self, Next>::allFeatures() const {
    return listOf<ImmutableFeature>(allFeaturesOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
ImmutableSequence<ImmutableNamedElement> ImmutableMembers<MetaclassId::Classifier, Self, Next>::inheritableMembers(
    const ImmutableClassifier& c) const {
    // This classifier supplies the members and `c` is the heir for whom they are picked. `c` is
    // viewed from this reference's deviant.
    return listOf<ImmutableNamedElement>(inheritableMembersOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), c.base()),
                                         Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Classifier, Self, Next>::hasVisibilityOf(const ImmutableNamedElement& n) const {
    return Boolean(visibleFrom(Q7R_SELF.base(), Q7R_SELF.getDeviant(), n.base()));
}
template <class Self, class Next>
ImmutableSequence<ImmutableNamedElement> ImmutableMembers<MetaclassId::Classifier, Self, Next>::inherit(
    const ImmutableSequence<ImmutableNamedElement>& inhs) const {
    // Fetched before the validity test, so a problem with this reference shows up regardless of
    // the argument.
    const ObjectBase& self = Q7R_SELF.base();
    // An absent list gives back a default-constructed sequence and not an empty list, so the
    // difference between "nothing passed" and "nothing left" is not lost. objectsOf alone would
    // blur the two.
    if (!inhs.isValid()) return ImmutableSequence<ImmutableNamedElement>();
    return listOf<ImmutableNamedElement>(notRedefinedBy(self, Q7R_SELF.getDeviant(), objectsOf(inhs)), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Classifier, Self, Next>::maySpecializeType(const ImmutableClassifier& c) const {
    // A test between metaclasses, not between the two classifiers' own generalisations. The
    // direction matters: this one's metaclass must conform to that of `c`, so the reverse call can
    // give another answer.
    return Boolean(Q7R_SELF.base().metaclass().conformsTo(c.base().metaclassId()));
}
template <class Self, class Next>
ImmutableSequence<ImmutableNamedElement> ImmutableMembers<MetaclassId::DataType, Self, Next>::inherit(
    const ImmutableSequence<ImmutableNamedElement>& inhs) const {
    const ObjectBase& self = Q7R_SELF.base();
    if (!inhs.isValid()) return ImmutableSequence<ImmutableNamedElement>();
    // Has the same shape as Classifier::inherit but filters with notHiddenBy, so a data type
    // applies a different rule to what it takes over.
    return listOf<ImmutableNamedElement>(notHiddenBy(self, Q7R_SELF.getDeviant(), objectsOf(inhs)), Q7R_SELF.getDeviant());
}

// ---- NamedElement queries ----
template <class Self, class Next>
ImmutableSequence<ImmutableNamespace> ImmutableMembers<MetaclassId::NamedElement, Self, Next>::allNamespaces() const {
    // Returned in the order in which namespacesOf lists them; listOf does not sort or remove
    // duplicates.
    return listOf<ImmutableNamespace>(namespacesOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::NamedElement, Self, Next>::isDistinguishableFrom(const ImmutableNamedElement& other,
                                                                                      const ImmutableNamespace& ns) const {
    // Nothing cannot be confused with an element; without a namespace the
    // elements' own names decide.
    const ObjectBase& self = Q7R_SELF.base();
    // Null arguments are settled before base() is called on them. `other` goes first, so a null
    // element is distinguishable whether or not a namespace was given.
    if (other.isNull()) return Boolean(true);
    if (ns.isNull()) return Boolean(distinguishable(self, other.base(), Q7R_SELF.getDeviant()));
    // With a namespace, the names compared are those the two have as its members, so an alias
    // given by an import can separate elements whose own names are equal.
    return Boolean(distinguishableIn(self, other.base(), ns.base(), Q7R_SELF.getDeviant()));
}

// ---- Model, read side ----
template <class Self, class Next>
Self ImmutableMembers<MetaclassId::Model, Self, Next>::createDeviantWithName(const String& name) const {
    // The new reference points to the same model object and differs in its deviant alone. This
    // reference keeps its own deviant; work in the new one has to go through the returned value.
    return Self(Q7R_SELF.getImpl(), coreOfModel(Q7R_SELF.base()).createDeviant(name));
}
template <class Self, class Next>
Self ImmutableMembers<MetaclassId::Model, Self, Next>::getRootDeviant() const {
    // Gives a second view of the same model object; neither this reference nor the model is
    // altered.
    return Self(Q7R_SELF.getImpl(), coreOfModel(Q7R_SELF.base()).root());
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getCurrentChangeLevel() const {
    return Integer(coreOfModel(Q7R_SELF.base()).currentChangeLevel());
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getDefaultMaximumUndoStackLength() const {
    Q7R_SELF.base();
    // The default is a static value of ModelCore and thus the same for each model. The limit in
    // force for this model comes from getMaximumUndoStackLength.
    return Integer(ModelCore::defaultMaximumUndoStackLength());
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getMaximumUndoStackLength() const {
    return Integer(coreOfModel(Q7R_SELF.base()).maximumUndoStackLength());
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getUndoStackLength() const {
    return Integer(coreOfModel(Q7R_SELF.base()).undoStackLength());
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getRedoStackLength() const {
    return Integer(coreOfModel(Q7R_SELF.base()).redoStackLength());
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getUndoChangeLevelAt(Integer n) const {
    // The four methods that take a position hand it to the core unchanged. Which positions are
    // accepted, and what an unfit one leads to, is for the core to decide.
    return Integer(coreOfModel(Q7R_SELF.base()).undoChangeLevelAt(n.value()));
}
template <class Self, class Next>
Integer ImmutableMembers<MetaclassId::Model, Self, Next>::getRedoChangeLevelAt(Integer n) const {
    return Integer(coreOfModel(Q7R_SELF.base()).redoChangeLevelAt(n.value()));
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::Model, Self, Next>::getUndoNameAt(Integer n) const {
    return String(coreOfModel(Q7R_SELF.base()).undoNameAt(n.value()));
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::Model, Self, Next>::getRedoNameAt(Integer n) const {
    return String(coreOfModel(Q7R_SELF.base()).redoNameAt(n.value()));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Model, Self, Next>::hasObjectsDeviatingFromRoot() const {
    // Asks the core directly and tests for emptiness, without wrapping the objects in a sequence
    // first.
    return Boolean(!coreOfModel(Q7R_SELF.base()).objectsDeviating(Q7R_SELF.getDeviant()).empty());
}
template <class Self, class Next>
ImmutableSequence<ImmutableClassObject>
ImmutableMembers<MetaclassId::Model, Self, Next>::getObjectsDeviatingFromRoot() const {
    return objectsDeviating(Q7R_SELF.base(), Q7R_SELF.getDeviant());
}
template <class Self, class Next>
ImmutableMetaModel ImmutableMembers<MetaclassId::Model, Self, Next>::getMetaModel() const {
    Q7R_SELF.base();
    ObjectBase* mm = metaModelObject();
    // The metamodel object belongs to its own model, so the reference gets the root of that model.
    // This reference's deviant belongs to a different model and would not fit.
    return ImmutableMetaModel(static_cast<NSInterface::MetaModelIntf*>(mm->castToMetaclass(MetaclassId::MetaModel)),
                              mm->model()->root());
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::Model, Self, Next>::getUri() const {
    return String(modelUri(Q7R_SELF.base(), Q7R_SELF.getDeviant()));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Model, Self, Next>::isInTransaction() const {
    return Boolean(coreOfModel(Q7R_SELF.base()).inTransaction());
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::Model, Self, Next>::getDeviantName() const {
    // Depends on the deviant of the reference it is called on, so two references to one model can
    // give different names.
    return String(coreOfModel(Q7R_SELF.base()).deviantName(Q7R_SELF.getDeviant()));
}
template <class Self, class Next>
std::vector<ImmutableObject> ImmutableMembers<MetaclassId::Model, Self, Next>::allObjects() const {
    // Returns a plain vector rather than a library sequence, built when the call is made.
    return allObjectsOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
}

// ---- Model, changes ----
template <class Self, class Next>
Self MutableMembers<MetaclassId::Model, Self, Next>::createDeviantWithName(const String& name) const {
    // Differs from the read-side method in that Self is here a mutable reference type, so the new
    // deviant can be changed through the result.
    return Self(Q7R_SELF.getImpl(), coreOfModel(Q7R_SELF.base()).createDeviant(name));
}
template <class Self, class Next>
Self MutableMembers<MetaclassId::Model, Self, Next>::getRootDeviant() const {
    return Self(Q7R_SELF.getImpl(), coreOfModel(Q7R_SELF.base()).root());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::beginTransaction() const {
    // Forwards to the same core call as the named version, with an empty name. The transaction is
    // opened for the deviant of this reference.
    coreOfModel(Q7R_SELF.base()).beginTransaction(Q7R_SELF.getDeviant(), std::string());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::beginTransaction(const String& name) const {
    coreOfModel(Q7R_SELF.base()).beginTransaction(Q7R_SELF.getDeviant(), name);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::commitTransaction() const {
    // Passes on this reference's deviant, just as beginTransaction does, so begin and commit
    // should be called on references with the same deviant. The same goes for cancelTransaction.
    coreOfModel(Q7R_SELF.base()).commitTransaction(Q7R_SELF.getDeviant());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::cancelTransaction() const {
    coreOfModel(Q7R_SELF.base()).cancelTransaction(Q7R_SELF.getDeviant());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::undo() const {
    // No deviant is passed here or in the other undo and redo calls: the stacks belong to the
    // model as a whole, whichever reference the call is made on.
    coreOfModel(Q7R_SELF.base()).undo();
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::redo() const {
    coreOfModel(Q7R_SELF.base()).redo();
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::undoToChangeLevel(Integer level) const {
    coreOfModel(Q7R_SELF.base()).undoToChangeLevel(level.value());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::redoToChangeLevel(Integer level) const {
    coreOfModel(Q7R_SELF.base()).redoToChangeLevel(level.value());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::setMaximumUndoStackLength(Integer length) const {
    coreOfModel(Q7R_SELF.base()).setMaximumUndoStackLength(length.value());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::clearUndoStack() const {
    coreOfModel(Q7R_SELF.base()).clearUndoStack();
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::clearRedoStack() const {
    coreOfModel(Q7R_SELF.base()).clearRedoStack();
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::assignToRoot() const {
    // The deviant of this reference is what takes part, so the method has to be called on a
    // reference to that deviant and not on the one from getRootDeviant. syncFromRoot is addressed
    // in the same way.
    coreOfModel(Q7R_SELF.base()).assignToRoot(Q7R_SELF.getDeviant());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::syncFromRoot() const {
    coreOfModel(Q7R_SELF.base()).syncFromRoot(Q7R_SELF.getDeviant());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::removeDeviantWithName(const String& name) const {
    // The deviant to remove is picked by name; the one this reference is seen through is not
    // involved in the choice.
    coreOfModel(Q7R_SELF.base()).removeDeviant(name);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::setUri(const String& uri) const {
    setModelUri(Q7R_SELF.base(), Q7R_SELF.getDeviant(), uri);
}
template <class Self, class Next>
ClassObject MutableMembers<MetaclassId::Model, Self, Next>::toMutable(const ImmutableClassObject& object) const {
    // The check must precede the construction below, which turns a read-only reference into a
    // mutable one without testing anything itself.
    checkSameModel(Q7R_SELF.base(), object.getImpl());
    // Keeps the object's own deviant and does not switch to this model reference's, so writes go
    // to the view the caller was already reading.
    return ClassObject(object.getImpl(), object.getDeviant());
}
template <class Self, class Next>
void MutableMembers<MetaclassId::Model, Self, Next>::setObjectIndex(const ClassObject& object, Integer index) const {
    // Passes the object without its deviant, so the index applies to the object itself and not to
    // one view of it.
    setObjectIndexIn(Q7R_SELF.base(), object.getImpl(), index.value());
}
template <class Self, class Next>
Object MutableMembers<MetaclassId::Model, Self, Next>::createObject(MetaclassId metaclass) const {
    return createObjectIn(Q7R_SELF.base(), Q7R_SELF.getDeviant(), metaclass);
}

// ---- NamedElement ----
template <class Self, class Next>
String ImmutableMembers<MetaclassId::ElementImport, Self, Next>::getName() const {
    // An import's own alias wins. Without one, the name is taken from the imported element, and if
    // nothing is imported the result is a default String. The result is computed on each call, so
    // renaming the imported element shows at once.
    if (hasProperty(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "Alias")) return this->getAlias();
    const ImmutableObject imported = getOneOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "ImportedElement");
    if (imported.isNull()) return String();
    // Read through the deviant of the imported reference, as the imported element may belong to
    // another model in which this import's deviant means nothing.
    return String(textOf(imported.base(), imported.getDeviant(), "Name"));
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::NamedElement, Self, Next>::getName() const {
    return String(textOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "Name"));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::NamedElement, Self, Next>::hasName() const {
    return Boolean(hasProperty(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "Name"));
}
template <class Self, class Next>
VisibilityKind ImmutableMembers<MetaclassId::NamedElement, Self, Next>::getVisibility() const {
    // The enumeration is read as its number and turned back into the kind here; setVisibility
    // sends the same number the other way.
    return VisibilityKind(static_cast<int>(enumOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "Visibility")));
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::NamedElement, Self, Next>::getQualifiedName() const {
    // Uses "::", the usual UML separator. The longer-named method below lets the caller choose
    // another and is otherwise the same.
    return String(qualifiedName(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "::"));
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::NamedElement, Self, Next>::getQualifiedNameWithSeperator(
    const String& separator) const {
    return String(qualifiedName(Q7R_SELF.base(), Q7R_SELF.getDeviant(), separator));
}
template <class Self, class Next>
void MutableMembers<MetaclassId::NamedElement, Self, Next>::setName(const String& name) const {
    setText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "Name", name);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::NamedElement, Self, Next>::setVisibility(const VisibilityKind& kind) const {
    setEnum(Q7R_SELF.base(), Q7R_SELF.getDeviant(), "Visibility", kind.value());
}

// ---- StereotypeObject ----
template <class Self, class Next>
Later<ImmutableStereotype, Self> ImmutableMembers<MetaclassId::StereotypeObject, Self, Next>::getMetaStereotype()
    const {
    // metaStereotypeOf returns a general object reference that already carries a fitting deviant,
    // and the cast narrows it to the declared type.
    return narrowCastImpl<Later<ImmutableStereotype, Self>>(metaStereotypeOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()));
}

// ---- ClassObject ----
template <class Self, class Next>
ImmutableClass ImmutableMembers<MetaclassId::ClassObject, Self, Next>::getMetaClass() const {
    // Depends on the class id alone, so objects of the same class share the answer whatever
    // deviant they are seen from.
    return metaClassOf(Q7R_SELF.base().metaclassId());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::ClassObject, Self, Next>::has(const String& name) const {
    return Boolean(hasProperty(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::ClassObject, Self, Next>::has(const ImmutableProperty& property) const {
    // The property object contributes nothing but its name. The test is then the same as for the
    // text overload, run against this object's class.
    return Boolean(hasProperty(Q7R_SELF.base(), Q7R_SELF.getDeviant(), propertyNameOf(property)));
}
template <class Self, class Next>
ImmutableObject ImmutableMembers<MetaclassId::ClassObject, Self, Next>::getOne(const String& name) const {
    return getOneOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
}
template <class Self, class Next>
ImmutableObject ImmutableMembers<MetaclassId::ClassObject, Self, Next>::getOne(const ImmutableProperty& property) const {
    return getOneOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), propertyNameOf(property));
}
template <class Self, class Next>
ImmutableSequence<ImmutableObject> ImmutableMembers<MetaclassId::ClassObject, Self, Next>::get(const String& name) const {
    // Asks for a read-only sequence and then wraps it in the immutable type as well. The flag
    // keeps the underlying sequence itself from accepting changes.
    Sequence<Object> s = getAllOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name, true);
    return ImmutableSequence<ImmutableObject>(s.getImpl(), s.getDeviant());
}
template <class Self, class Next>
ImmutableSequence<ImmutableObject> ImmutableMembers<MetaclassId::ClassObject, Self, Next>::get(
    const ImmutableProperty& property) const {
    // String is spelled out so that the overload taking a name is chosen. Going through it keeps
    // both forms in step.
    return get(String(propertyNameOf(property)));
}
template <class Self, class Next>
Sequence<Object> MutableMembers<MetaclassId::ClassObject, Self, Next>::get(const String& name) const {
    // With `false` the sequence is writable, so changing it is a way to change the property.
    return getAllOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name, false);
}
template <class Self, class Next>
Sequence<Object> MutableMembers<MetaclassId::ClassObject, Self, Next>::get(const ImmutableProperty& property) const {
    return get(String(propertyNameOf(property)));
}
template <class Self, class Next>
Object MutableMembers<MetaclassId::ClassObject, Self, Next>::getOne(const String& name) const {
    // Reads through the same function as the immutable getOne and wraps the pointer and deviant
    // again as a mutable Object.
    ImmutableObject o = getOneOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
    return Object(o.getImpl(), o.getDeviant());
}
template <class Self, class Next>
Object MutableMembers<MetaclassId::ClassObject, Self, Next>::getOne(const ImmutableProperty& property) const {
    return getOne(String(propertyNameOf(property)));
}
template <class Self, class Next>
std::vector<String> ImmutableMembers<MetaclassId::ClassObject, Self, Next>::getValuesAsText(const String& name) const {
    return valuesAsText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
}
template <class Self, class Next>
ImmutableModel ImmutableMembers<MetaclassId::ClassObject, Self, Next>::getModelOf() const {
    ObjectBase& b = Q7R_SELF.base();
    // An object can be without a model, and a model core without a model object. Both give an
    // empty reference, and the order of the tests avoids calling modelObject on null.
    if (b.model() == nullptr || b.model()->modelObject() == nullptr) return ImmutableModel();
    ObjectBase* m = b.model()->modelObject();
    // The model reference takes over this object's deviant, so navigating from an object to its
    // model stays in the same view.
    return ImmutableModel(static_cast<NSInterface::ModelIntf*>(m->castToMetaclass(MetaclassId::Model)),
                          Q7R_SELF.getDeviant());
}
template <class Self, class Next>
String ImmutableMembers<MetaclassId::ClassObject, Self, Next>::getUri() const {
    // Takes the uncached read, since there is no SlotCache argument here; the name is resolved on
    // each call. Model answers getUri in its own way, through modelUri.
    return readTyped<String>(Q7R_SELF, "Uri");
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::setOrAdd(const String& name, const Object& value) const {
    setOrAddTo(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name, value);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::setOrAdd(const ImmutableProperty& property,
                                                                   const Object& value) const {
    setOrAddTo(Q7R_SELF.base(), Q7R_SELF.getDeviant(), propertyNameOf(property), value);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::remove(const String& name, const Object& value) const {
    // Removes the given value, while removeOne takes no value and clears the property.
    removeValueFrom(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name, value);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::remove(const ImmutableProperty& property,
                                                                 const Object& value) const {
    removeValueFrom(Q7R_SELF.base(), Q7R_SELF.getDeviant(), propertyNameOf(property), value);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::removeOne(const String& name) const {
    // Despite the singular name, this hands over to clearValuesOf, which receives no value to
    // single one out.
    clearValuesOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::removeOne(const ImmutableProperty& property) const {
    clearValuesOf(Q7R_SELF.base(), Q7R_SELF.getDeviant(), propertyNameOf(property));
}
template <class Self, class Next>
void MutableMembers<MetaclassId::ClassObject, Self, Next>::setValueFromText(const String& name,
                                                                           const String& text) const {
    setFromText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name, text);
}

// ---- RedefinableElement ----
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::RedefinableElement, Self, Next>::isConsistentWith(
    const ImmutableRedefinableElement& redefinee) const {
    // A null argument is allowed: it arrives as nullptr together with the deviant of the null
    // reference. The compiled function decides what that means.
    return Boolean(consistentRedefinition(Q7R_SELF.base(), Q7R_SELF.getDeviant(), baseOrNull(redefinee),
                                          redefinee.getDeviant()));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::RedefinableElement, Self, Next>::isRedefinitionContextValid(
    const ImmutableRedefinableElement& redefined) const {
    return Boolean(validRedefinitionContext(Q7R_SELF.base(), Q7R_SELF.getDeviant(), baseOrNull(redefined),
                                            redefined.getDeviant()));
}

// ---- Package ----
template <class Self, class Next>
ImmutableSequence<ImmutablePackageableElement> ImmutableMembers<MetaclassId::Package, Self, Next>::visibleMembers()
    const {
    // The list is built for one deviant and shown in that deviant, so members added in another are
    // not mixed in.
    return listOf<ImmutablePackageableElement>(visibleMembersOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()),
                                               Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Package, Self, Next>::makesVisible(const ImmutableNamedElement& el) const {
    // Computes the complete list and then searches it from the front, so asking for many elements
    // in a loop repeats that work each time.
    const std::vector<ObjectBase*> visible = visibleMembersOf(Q7R_SELF.base(), Q7R_SELF.getDeviant());
    const ObjectBase* element = baseOrNull(el);
    // Membership is decided by object address, not by name, and a null argument answers false. The
    // deviant of `el` plays no part.
    return Boolean(element != nullptr && std::find(visible.begin(), visible.end(), element) != visible.end());
}
template <class Self, class Next>
Later<Class, Self> MutableMembers<MetaclassId::Package, Self, Next>::getClass(const String& name) const {
    ObjectBase* found = packagedClassNamed(Q7R_SELF.base(), Q7R_SELF.getDeviant(), name);
    // No class of that name yields an empty reference and not an exception, so callers have to
    // test the result.
    if (found == nullptr) return Later<Class, Self>();
    // castToMetaclass supplies the pointer for the Class interface, which the static_cast then
    // names. The result keeps the package's deviant, so changes made through it go there.
    return Later<Class, Self>(static_cast<NSInterface::ClassIntf*>(found->castToMetaclass(MetaclassId::Class)),
                              Q7R_SELF.getDeviant());
}

// ---- Property ----
template <class Self, class Next>
ImmutableSequence<ImmutableClassifier> ImmutableMembers<MetaclassId::Property, Self, Next>::subsettingContext() const {
    return listOf<ImmutableClassifier>(subsettingContextOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()),
                                       Q7R_SELF.getDeviant());
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Property, Self, Next>::isNavigable() const {
    return Boolean(navigableProperty(Q7R_SELF.base(), Q7R_SELF.getDeviant()));
}
template <class Self, class Next>
Boolean ImmutableMembers<MetaclassId::Property, Self, Next>::isAttribute(const ImmutableProperty& p) const {
    // The question concerns the argument and not this property, whose object is merely fetched and
    // then ignored.
    Q7R_SELF.base();
    const ObjectBase* property = baseOrNull(p);
    // Uses the argument's deviant, since the argument is the one examined. A null argument gives
    // false.
    return Boolean(property != nullptr && attributeOfAClassifier(*property, p.getDeviant()));
}

// ---- FactoryObject ----
template <class Self, class Next>
Object MutableMembers<MetaclassId::FactoryObject, Self, Next>::createFromString(const String& className) const {
    // This form needs the factory object, as the new object is made in the model it works on.
    return createFromText(Q7R_SELF.base(), Q7R_SELF.getDeviant(), className);
}
template <class Self, class Next>
Object MutableMembers<MetaclassId::FactoryObject, Self, Next>::createFromString(const String& className,
                                                                              const String& valueStr) const {
    Q7R_SELF.base();
    // Builds a value from its type name and text alone; neither the factory's model nor its
    // deviant is passed on.
    return valueFromText(className, valueStr);
}

// ---- Factory ----
template <class Self, class Next>
ImmutableMetaModel ImmutableMembers<MetaclassId::Factory, Self, Next>::getMetaModel() const {
    // Reads the Model property first and narrows it afterwards, because the property is typed as a
    // model while the caller wants the metamodel.
    return narrowCastImpl<ImmutableMetaModel>(readReference<ImmutableModel>(Q7R_SELF, "Model"));
}
template <class Self, class Next>
MetaModel MutableMembers<MetaclassId::Factory, Self, Next>::createNewModel() {
    // Takes nothing from a factory, and neither does createNewFactory, whose new factory is tied
    // to the model given as argument.
    return newMetaModel();
}
template <class Self, class Next>
Factory MutableMembers<MetaclassId::Factory, Self, Next>::createNewFactory(const Model& model) {
    return newFactoryIn(model);
}
template <class Self, class Next>
MetaModel MutableMembers<MetaclassId::Factory, Self, Next>::getMetaModel() const {
    return narrowCastImpl<MetaModel>(readReference<Model>(Q7R_SELF, "Model"));
}
// For an entry Name, defines a createName() without arguments that makes the object in the
// factory's working model. `.template` is required because the type of the call before it depends
// on Self, and without it the `<` would parse as a comparison.
#define Q7R_DEFINE_CREATE(Name)                                                                    \
    template <class Self, class Next>                                                              \
    Name MutableMembers<MetaclassId::Factory, Self, Next>::create##Name() const {                  \
        return workingModelOf(Q7R_SELF.base(), Q7R_SELF.getDeviant()).template create<Name>();     \
    }
// One method body arises from each entry of the list. The creates with arguments further down call
// some of these, for instance createProperty() and createPackage().
Q7R_FACTORY_CREATES(Q7R_DEFINE_CREATE)
#undef Q7R_DEFINE_CREATE

/// A new T of a factory's model with reference properties set from
/// (meta-property name, value) pairs; a null value leaves its property unset.
/// Every value is checked before the object is made, so a refused call makes
/// nothing.
template <class T, class Self>
T createWithReferences(const Self& factory, std::initializer_list<std::pair<const char*, ImmutableObject>> values) {
    // Resolved once, so the checks and the creation below refer to the same model. It raises if
    // the factory has neither a Model property nor an owning model.
    const Model model = workingModelOf(factory.base(), factory.getDeviant());
    // Kept as a loop of its own: merging it with the writing loop would leave a half-filled object
    // in the model when the second value is refused. Checking needs the class alone, so it works
    // before an object exists.
    for (const auto& value : values)
        if (!value.second.isNull()) checkStorableIn(model, T::kMetaclass, value.first, value.second);
    T made = model.template create<T>();
    // Writes in the order of the list. Null values are skipped in both loops by the same test, so
    // whatever is written here has been checked above.
    for (const auto& value : values)
        if (!value.second.isNull()) writeReference(made, value.first, value.second);
    return made;
}
template <class Self, class Next>
Constraint MutableMembers<MetaclassId::Factory, Self, Next>::createConstraint(
    const ValueSpecification& condition) const {
    // A null condition is accepted and yields a constraint whose Specification is not set.
    return createWithReferences<Constraint>(Q7R_SELF, {{"Specification", condition}});
}
template <class Self, class Next>
ElementImport MutableMembers<MetaclassId::Factory, Self, Next>::createElementImport(
    const PackageableElement& importedElement, const Namespace& importingNamespace) const {
    // The strings must match the metaclass's property names, and each value must stand next to its
    // own name. Both values share the type ImmutableObject, so the compiler would not notice a
    // swap.
    return createWithReferences<ElementImport>(
        Q7R_SELF, {{"ImportedElement", importedElement}, {"ImportingNamespace", importingNamespace}});
}
template <class Self, class Next>
PackageImport MutableMembers<MetaclassId::Factory, Self, Next>::createPackageImport(
    const Package& importedPackage, const Namespace& importingNamespace) const {
    // Either argument may be null; the import is still created, with that side left unset.
    return createWithReferences<PackageImport>(
        Q7R_SELF, {{"ImportedPackage", importedPackage}, {"ImportingNamespace", importingNamespace}});
}
/// A new object given one value by its setter.
template <class T, class C, class V>
T withValue(T made, void (C::*setter)(const V&) const, const V& value) {
    (made.*setter)(value);
    // Returns the reference to the object that was just changed, so a create method can be written
    // as one expression.
    return made;
}
template <class Self, class Next>
PackageMerge MutableMembers<MetaclassId::Factory, Self, Next>::createPackageMerge(
    const PackageMergeKind& mergeType, const Package& receivingPackage, const Package& mergedPackage) const {
    // The references are set first and the merge type afterwards. Class C of the setter is deduced
    // apart from T, since an inherited setter's pointer names the base that declares it. V is
    // deduced from both setter and value, so the two must agree exactly.
    return withValue(createWithReferences<PackageMerge>(
                         Q7R_SELF, {{"ReceivingPackage", receivingPackage}, {"MergedPackage", mergedPackage}}),
                     &PackageMerge::setMergeType, mergeType);
}
template <class Self, class Next>
Property MutableMembers<MetaclassId::Factory, Self, Next>::createProperty(const Boolean& isID) const {
    // Calls the overload without arguments, which finds the working model and makes the object;
    // the flag is set on the finished property.
    return withValue(createProperty(), &Property::setIsID, isID);
}
template <class Self, class Next>
Package MutableMembers<MetaclassId::Factory, Self, Next>::createPackage(const String& uri) const {
    return withValue(createPackage(), &Package::setUri, uri);
}
template <class Self, class Next>
ExtensionEnd MutableMembers<MetaclassId::Factory, Self, Next>::createExtensionEnd(const Stereotype& type,
                                                                                const Boolean& isID) const {
    // The type goes in under the name "Q7R_ExtensionEnd_Type" and not plain "Type", so the string
    // has to stay as the metaclass defines it. It is checked beforehand like the other references,
    // and isID follows once the object exists.
    return withValue(createWithReferences<ExtensionEnd>(Q7R_SELF, {{"Q7R_ExtensionEnd_Type", type}}),
                     &ExtensionEnd::setIsID, isID);
}
template <class Self, class Next>
Profile MutableMembers<MetaclassId::Factory, Self, Next>::createProfile(const String& uri) const {
    // Works like createPackage above, but takes the address of Profile's setUri, so the setter is
    // looked up in the class being made.
    return withValue(createProfile(), &Profile::setUri, uri);
}

#undef Q7R_SELF

} // namespace internal
} // namespace Q7R
