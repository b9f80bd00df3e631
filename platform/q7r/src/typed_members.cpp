// platform/q7r/src/typed_members.cpp - compiled bodies of the typed member
// functions and reflective access by property name, over the object core.
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unordered_set>

namespace Q7R {
namespace internal {

// Declared ahead because the functions below call one another across their definitions:
// objectsDeviating and getAllOf both hand plain object lists to it.
Generic::SequenceIntf* makeListSequence(const std::vector<ObjectBase*>& objects);
std::string textOfValue(const PropertyInfo& p, const Value& v, Deviant d);
/// `text` ends where a NUL follows it (a std::string's text, or a parsed
/// document's).
Value parseValue(const ObjectBase& o, const PropertyInfo& p, std::string_view text);
/// The value of a value property as a value object of the property's type.
ValueObject valueObjectOf(const PropertyInfo& p, const Value& v, Deviant d);

namespace {

// Marked noreturn so that a function can end in a refusal without a return after it, as parseValue
// does for reference properties.
[[noreturn]] void raise(const std::string& message) { q7rAssertAlways(message.c_str()); }

// The object base does not hand out the interface pointer itself; it is asked for by metaclass id
// and gets its static type back through the cast. The resulting handle reads the object in deviant
// d.
ImmutableObject asImmutableObject(ObjectBase* o, Deviant d) {
    return ImmutableObject(static_cast<NSInterface::ObjectIntf*>(o->castToMetaclass(MetaclassId::Object)), d);
}

// The mutators by property name call this before they touch the slot, so a refused change leaves
// the object as it was. Derived properties are refused along with read-only ones, because their
// values come from elsewhere.
void refuseReadOnly(const ObjectBase& o, int slot) {
    const PropertyInfo& p = o.slotProperty(slot);
    if (p.isReadOnly() || p.isDerived())
        raise(std::string("Cannot change the read-only property ") + p.name + " of " + o.metaclass().name);
}

/// A property that holds exactly one value has nothing a remove could take.
void refuseRemoveOfOneToOne(const ObjectBase& o, int slot) {
    const PropertyInfo& p = o.slotProperty(slot);
    // Both bounds have to be 1. A 0..1 property passes and can become empty, and a 1..* property
    // passes as well, since the test is about the declared bounds and not about how many values
    // are held now.
    if (p.lower == 1 && p.upper == 1) raise("Cannot invoke remove on a 1..1 property!");
}

// A null handle ends in throwNullRef, so a null is not stored as a reference by this route.
// Callers that accept null, such as setOneOf, have to deal with it before they call.
Value objectValue(const Object& value) {
    ObjectBase* v = objectBaseOf(value.getImpl());
    if (v == nullptr) throwNullRef();
    return Value(SlotRef(v));
}

/// A value for the slot: the object itself for a reference property, the
/// value object's text read as the property's type for a value property.
Value slotValueOf(const ObjectBase& object, int slot, const Object& value) {
    const PropertyInfo& p = object.slotProperty(slot);
    // References are settled first; objectValue makes its own null check. The lines after this one
    // handle value properties.
    if (p.isReference()) return objectValue(value);
    if (value.isNull()) throwNullRef();
    // The visitor cast asks the implementation whether it is a value object and yields null when
    // it is not. This turns a model object passed for, say, an integer property into a readable
    // refusal.
    void* vo = value.getImpl()->cast(CooperativeVisitor::internal::classInfoOf<NSInterface::ValueObjectIntf>());
    if (vo == nullptr)
        raise(std::string("The property ") + p.name + " of " + object.metaclass().name + " takes a value object, not a " +
              value.base().metaclass().name);
    // The value object goes through its text, so its own type need not match the property's: a
    // value object whose text is "5" fits an Integer property, while one whose text is "abc" is
    // refused by parseValue.
    return parseValue(object, p, static_cast<NSInterface::ValueObjectIntf*>(vo)->toString());
}

} // namespace

// The inverse of parseValue for all kinds but Reference, whose text is a description that
// parseValue does not read back. Each std::get relies on the value holding the alternative that
// belongs to p.kind; a mismatch throws std::bad_variant_access.
std::string textOfValue(const PropertyInfo& p, const Value& v, Deviant d) {
    switch (p.kind) {
    case ValueKind::Boolean: return std::get<bool>(v) ? "true" : "false";
    case ValueKind::Integer: return std::to_string(std::get<std::int64_t>(v));
    case ValueKind::UnlimitedNatural: {
        // The slot stores the number as a 64-bit integer, but the unlimited marker is a 32-bit
        // word. Narrowing before the comparison makes the two comparable, and ordinary numbers
        // then print unsigned.
        auto w = static_cast<std::uint32_t>(std::get<std::int64_t>(v));
        return w == UnlimitedNatural::kUnlimitedWord ? std::string("*") : std::to_string(w);
    }
    case ValueKind::Enumeration: return kindToString(p.typeName, static_cast<std::int32_t>(std::get<std::int64_t>(v)));
    case ValueKind::Real:
    case ValueKind::Double:
    case ValueKind::Single: {
        char buf[40];
        // Seventeen significant digits are enough for a double to read back as the same value, at
        // the price of longer texts: 0.1 is written as 0.10000000000000001. The longest result,
        // with sign, point and exponent, has 24 characters and fits the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
        return buf;
    }
    case ValueKind::String:
    case ValueKind::Structured: return std::get<std::string>(v);
    // The deviant matters for this kind alone: the text of an object includes its name, which can
    // differ from one deviant to another.
    case ValueKind::Reference: return objectToString(*std::get<SlotRef>(v).get(), d);
    }
    return std::string();
}

ValueObject valueObjectOf(const PropertyInfo& p, const Value& v, Deviant d) {
    ImmutableDataType type;
    int typeSlot = -1;
    // The data type is not part of PropertyInfo. It is read from the object that describes the
    // property in the metamodel, found by the owning metaclass and the property's index, and read
    // at the root deviant of that object's own model, not at d.
    const ObjectBase& meta = metaPropertyOf(p.owner, p.index).base();
    typeSlot = meta.metaclass().slotOfName("Type");
    std::vector<Value> t = meta.values(meta.model()->root(), typeSlot);
    if (!t.empty())
        type = ImmutableDataType(static_cast<NSInterface::DataTypeIntf*>(std::get<SlotRef>(t.front()).get()->castToMetaclass(
                                     MetaclassId::DataType)),
                                 meta.model()->root());
    if (type.isNull()) raise(std::string("The property ") + p.name + " has no data type");
    // The value is carried as text, written by textOfValue. Deviant d is used for that text, while
    // the type handle stays at the root of the metamodel.
    return ValueObject::make(type, String(textOfValue(p, v, d)));
}

// Turns text into the variant alternative that the property's kind uses in a slot. Refusals go
// through bad(), which raises and does not return; its declared return type just lets each case
// write "return bad()".
Value parseValue(const ObjectBase& o, const PropertyInfo& p, std::string_view text) {
    auto bad = [&]() -> Value {
        raise("Cannot read '" + messageText(std::string(text)) + "' as a " + p.typeName + " for the property " + p.name +
              " of " + o.metaclass().name);
    };
    switch (p.kind) {
    case ValueKind::Boolean:
        // The digits 1 and 0 are accepted on input, but textOfValue writes the words, so "1" comes
        // back as "true". Case matters: "True" is refused.
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
        return bad();
    case ValueKind::Integer: {
        // Without this test an empty text would pass as 0, since strtoll then stops at once on the
        // NUL and reports no error.
        if (text.empty()) return bad();
        // strtoll sets errno on overflow but does not clear it on success, so an earlier error
        // would otherwise make a good number look bad.
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(text.data(), &end, 10);
        // The end test refuses trailing characters, as in "12a". The range test keeps the value
        // within 32 bits although the slot is 64 bits wide: 2147483647 is accepted and 2147483648
        // is not. Reading *end needs the NUL that the declaration above asks for.
        if (*end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return bad();
        return static_cast<std::int64_t>(n);
    }
    case ValueKind::UnlimitedNatural: {
        // The usual texts ("*", a short number) read at once, as the type reads them.
        if (text == "*") return static_cast<std::int64_t>(UnlimitedNatural::kUnlimitedWord);
        // Nine digits reach at most 999999999, which fits a 32-bit word, so the loop needs no
        // overflow check. Longer texts, signs and the empty text fall through to the type's own
        // conversion.
        if (!text.empty() && text.size() <= 9 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::int64_t n = 0;
            // For "42" the sum goes 0, 4, 42. Leading zeros have no effect, so "007" gives 7.
            for (char c : text) n = n * 10 + (c - '0');
            return n;
        }
        // The type's converter reports failure in two ways, through the error holder or through an
        // empty result, and both are tested before the any_cast.
        BRIX::ErrorHolder err;
        BRIX::any a = UnlimitedNatural::getTypeInfo().convertFromString(std::string(text), err);
        if (err.hasError() || a.empty()) return bad();
        return static_cast<std::int64_t>(BRIX::any_cast<UnlimitedNatural>(a).value());
    }
    case ValueKind::Enumeration: {
        int n = kindLiteralCount(p.typeName);
        // The literal's position is what gets stored, matching textOfValue, which turns the number
        // back into its name. The comparison is exact, so case and blanks count.
        for (int i = 0; i < n; ++i)
            if (std::string_view(kindToString(p.typeName, i)) == text) return static_cast<std::int64_t>(i);
        return bad();
    }
    case ValueKind::Real:
    case ValueKind::Double:
    case ValueKind::Single: {
        // As with integers, strtod on an empty text would stop on the NUL and yield 0, so the
        // empty text is refused first.
        if (text.empty()) return bad();
        char* end = nullptr;
        double x = std::strtod(text.data(), &end);
        if (*end != '\0') return bad();
        return x;
    }
    case ValueKind::String:
    case ValueKind::Structured: return std::string(text);
    case ValueKind::Reference:
        raise(std::string("The property ") + p.name + " of " + o.metaclass().name + " holds objects, not text");
    }
    // Reached if the kind is none of those listed in the switch; such a value is refused and not
    // stored in some default form.
    return bad();
}


ImmutableSequence<ImmutableClassObject> objectsDeviating(ObjectBase& model, Deviant deviant) {
    std::vector<ObjectBase*> objs = coreOfModel(model).objectsDeviating(deviant);
    // The core reports all kinds of deviating objects, but the sequence promises class objects.
    // Objects that do not cast to ClassObject are dropped first, so that elements of the result
    // can be read as that type; the order of the others is kept.
    objs.erase(std::remove_if(objs.begin(), objs.end(),
                              [](ObjectBase* o) { return o->castToMetaclass(MetaclassId::ClassObject) == nullptr; }),
               objs.end());
    return ImmutableSequence<ImmutableClassObject>(makeListSequence(objs), deviant);
}

std::vector<ImmutableObject> allObjectsOf(ObjectBase& model, Deviant deviant) {
    ModelCore& core = coreOfModel(model);
    // The deviant is checked once before the scan, ahead of the existsIn questions that depend on
    // it.
    core.checkDeviant(deviant);
    std::vector<ImmutableObject> out;
    // The core lists objects regardless of deviant, so each one is asked whether it exists in the
    // one wanted. The result is a snapshot: objects created later do not appear in it.
    for (ObjectBase* o : core.objects())
        if (o->existsIn(deviant)) out.push_back(asImmutableObject(o, deviant));
    return out;
}

std::string modelUri(const ObjectBase& model, Deviant deviant) { return textOf(model, deviant, "Uri"); }

void setModelUri(ObjectBase& model, Deviant deviant, const std::string& uri) {
    int slot = model.slotForName("Uri");
    model.setValues(deviant, slot, {Value(uri)});
}

Object createObjectIn(ObjectBase& model, Deviant deviant, MetaclassId metaclass) {
    ObjectBase* o = coreOfModel(model).createObject(metaclass, deviant);
    return Object(static_cast<NSInterface::ObjectIntf*>(o->castToMetaclass(MetaclassId::Object)), deviant);
}

// Guards operations that take a model and an object separately. Models are compared by the
// identity of their core, so an equal-looking object from a second model is refused, and a null
// handle ends in throwNullRef.
void checkSameModel(ObjectBase& model, ReferenceCountingIntf* object) {
    ObjectBase* o = objectBaseOf(object);
    if (o == nullptr) throwNullRef();
    if (o->model() != &coreOfModel(model)) raise("The object does not belong to this model");
}

void setObjectIndexIn(ObjectBase& model, ReferenceCountingIntf* object, std::int32_t index) {
    // This has to come first: it rules out null and foreign objects before the core of this model
    // is asked to move the object.
    checkSameModel(model, object);
    coreOfModel(model).setObjectIndex(objectBaseOf(object), index);
}

// Reads the first value alone and returns an empty string when there is none, so a caller cannot
// tell an unset property from one set to the empty text. The other functions here use this to mean
// "no name".
std::string textOf(const ObjectBase& object, Deviant deviant, const char* property) {
    int slot = object.slotForName(property);
    std::vector<Value> v = object.values(deviant, slot);
    if (v.empty()) return std::string();
    return textOfValue(object.slotProperty(slot), v.front(), deviant);
}

bool hasProperty(const ObjectBase& object, Deviant deviant, const std::string& property) {
    return object.has(deviant, object.slotForName(property));
}

void setText(ObjectBase& object, Deviant deviant, const char* property, const std::string& text) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    object.setValues(deviant, slot, {Value(text)});
}

// An unset property reads as 0, which is the number of the enumeration's first literal. Callers
// that compare the result with a literal therefore treat unset as that first literal.
std::int32_t enumOf(const ObjectBase& object, Deviant deviant, const char* property) {
    std::vector<Value> v = object.values(deviant, object.slotForName(property));
    return v.empty() ? 0 : static_cast<std::int32_t>(std::get<std::int64_t>(v.front()));
}

void setEnum(ObjectBase& object, Deviant deviant, const char* property, std::int32_t value) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    const PropertyInfo& p = object.slotProperty(slot);
    // Literals are numbered from 0, so an enumeration with three of them accepts 0, 1 and 2. The
    // check is made here because the slot takes a plain integer and would not show that the number
    // has no name.
    if (value < 0 || value >= kindLiteralCount(p.typeName))
        raise(std::string("No literal ") + std::to_string(value) + " in " + p.typeName);
    object.setValues(deviant, slot, {Value(static_cast<std::int64_t>(value))});
}

std::string qualifiedName(const ObjectBase& object, Deviant deviant, const std::string& separator) {
    // No qualified name without a name, or when an enclosing one has none.
    std::string q = textOf(object, deviant, "Name");
    if (q.empty()) return q;
    // The walk goes outwards and puts each name in front. For a class C in package B in package A,
    // with "::" as separator, q goes "C", "B::C", "A::B::C".
    for (ObjectBase* ns = object.container(deviant); ns != nullptr; ns = ns->container(deviant)) {
        // The model itself and any container that has no name property end the walk, and what has
        // been collected so far is the answer. A container that could have a name but has none
        // ends it with an empty result instead.
        if (!ns->metaclass().conformsTo(MetaclassId::NamedElement) || ns->metaclass().conformsTo(MetaclassId::Model)) break;
        const std::string name = textOf(*ns, deviant, "Name");
        if (name.empty()) return std::string();
        q = name + separator + q;
    }
    return q;
}

ImmutableObject getOneOf(const ObjectBase& object, Deviant deviant, const std::string& property) {
    int slot = object.slotForName(property);
    const PropertyInfo& p = object.slotProperty(slot);
    std::vector<Value> v = object.values(deviant, slot);
    if (v.empty()) return ImmutableObject();
    // A plain value is wrapped as a value object, so callers get an object handle for both sorts
    // of property.
    if (!p.isReference()) return ImmutableObject(valueObjectOf(p, v.front(), deviant));
    ObjectBase* target = std::get<SlotRef>(v.front()).get();
    // The target may not be readable in the deviant of the object that refers to it, for instance
    // when it belongs to another model, so deviantToSee picks the one for the returned handle.
    return asImmutableObject(target, deviantToSee(*target, deviant));
}

ImmutableObject metaStereotypeOf(const ObjectBase& object, Deviant deviant) {
    object.readState(deviant);
    ObjectBase* stereotype = object.metaStereotype();
    if (stereotype == nullptr) return ImmutableObject();
    // A stereotype without a model is treated like no stereotype, because a handle needs a deviant
    // to read it in and deviantToSee is asked for one next.
    if (stereotype->model() == nullptr) return ImmutableObject();
    return asImmutableObject(stereotype, deviantToSee(*stereotype, deviant));
}

Sequence<Object> getAllOf(ObjectBase& object, Deviant deviant, const std::string& property, bool readOnly) {
    int slot = object.slotForName(property);
    const PropertyInfo& p = object.slotProperty(slot);
    // For references the sequence is made over the slot itself, and it is read-only if the caller
    // asks for that or the property does. Value properties get a list of freshly made value
    // objects instead, so the readOnly argument plays no part for them.
    if (p.isReference()) return makeSlotSequence(object, deviant, slot, readOnly || p.isReadOnly() || p.isDerived());
    std::vector<ValueObject> values;
    for (const Value& v : object.values(deviant, slot)) values.push_back(valueObjectOf(p, v, deviant));
    // These are plain pointers into the objects held by `values`, which therefore has to stay
    // alive until makeListSequence has been called.
    std::vector<ObjectBase*> bases;
    for (const ValueObject& v : values) bases.push_back(v.getImpl());
    return Sequence<Object>(makeListSequence(bases), deviant);
}

std::vector<String> valuesAsText(const ObjectBase& object, Deviant deviant, const std::string& property) {
    int slot = object.slotForName(property);
    std::vector<String> out;
    for (const Value& v : object.values(deviant, slot)) out.emplace_back(textOfValue(object.slotProperty(slot), v, deviant));
    return out;
}

// What "set" means depends on the property: a multi-valued one gains a value and keeps those it
// has, a single-valued one has its value replaced. The value is converted before the slot is
// written, so a value that does not fit changes nothing.
void setOrAddTo(ObjectBase& object, Deviant deviant, const std::string& property, const Object& value) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    if (object.slotProperty(slot).isMultiValued())
        object.addValue(deviant, slot, slotValueOf(object, slot, value));
    else
        object.setValues(deviant, slot, {slotValueOf(object, slot, value)});
}

void clearValuesOf(ObjectBase& object, Deviant deviant, const std::string& property) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    // Clearing counts as a remove, so a 1..1 property cannot be emptied this way, even if it is
    // empty already.
    refuseRemoveOfOneToOne(object, slot);
    object.clearSlot(deviant, slot);
}

void removeValueFrom(ObjectBase& object, Deviant deviant, const std::string& property, const Object& value) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    refuseRemoveOfOneToOne(object, slot);
    Value v = slotValueOf(object, slot, value);
    // The values are taken as seen in this deviant, because the position found among them is
    // handed to removeValues for the same deviant. No change may come between this read and that
    // call, or the position would point at another value.
    const SlotValues held = object.readState(deviant).slots[static_cast<std::size_t>(slot)];
    auto it = std::find(held.begin(), held.end(), v);
    // Removing a value that is not held does nothing and is not an error. Among duplicates the
    // first one goes: with a, b, b held, removing b takes position 1 and leaves a, b.
    if (it == held.end()) return;
    object.removeValues(deviant, slot, static_cast<std::size_t>(it - held.begin()), 1);
}

void setFromText(ObjectBase& object, Deviant deviant, const std::string& property, const std::string& text) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    // Parsed before anything is written, so text that cannot be read leaves the slot as it was.
    // Afterwards the value is added or replaces the old one by the same rule as in setOrAddTo.
    Value v = parseValue(object, object.slotProperty(slot), text);
    if (object.slotProperty(slot).isMultiValued())
        object.addValue(deviant, slot, std::move(v));
    else
        object.setValues(deviant, slot, {std::move(v)});
}

// ---- reference-frame helpers ----

Deviant deviantOfModel(const ImmutableModel& model) {
    if (model.isNull()) throwNullRef();
    return model.getDeviant();
}

void destroyObject(ObjectBase& object, Deviant deviant) {
    // An object that owns a core is the model itself. Destroying it like a member would pull the
    // core from under the other objects, so its life ends through its references instead.
    if (object.ownedCore() != nullptr) raise("A model cannot be destroyed; release its last reference instead");
    object.destroyIn(deviant);
}

// Gives the metaclass's host name, followed by a blank and the element's name where it has one.
// checkObjectText compares against this exact form, so a change here also changes which texts it
// accepts.
std::string objectToString(const ObjectBase& object, Deviant deviant) {
    std::string s = object.metaclass().hostName;
    // The name is read only if the kind has one and the object exists in this deviant, so a
    // destroyed object can still be described by its kind alone, for example in a message.
    if (object.metaclass().conformsTo(MetaclassId::NamedElement) && object.existsIn(deviant)) {
        std::string name = textOf(object, deviant, "Name");
        if (!name.empty()) s += " " + name;
    }
    return s;
}

} // namespace internal
} // namespace Q7R

namespace Q7R {
namespace internal {

std::vector<Value> valuesNamed(const ObjectBase& object, Deviant deviant, const char* property) {
    return object.values(deviant, object.slotForName(property));
}

// Unlike valuesNamed, this gives a single variant even for an empty property. Callers such as
// lowerBoundOf test which alternative it holds before they take the number out.
Value valueNamed(const ObjectBase& object, Deviant deviant, const char* property) {
    return object.firstValue(deviant, object.slotForName(property));
}

void setValueNamed(ObjectBase& object, Deviant deviant, const char* property, Value value) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    object.setValues(deviant, slot, {std::move(value)});
}

// Nearest namespace first, without the element itself. Containers of other kinds are left out but
// do not stop the walk.
std::vector<ObjectBase*> namespacesOf(const ObjectBase& element, Deviant deviant) {
    std::vector<ObjectBase*> out;
    for (ObjectBase* c = element.container(deviant); c != nullptr; c = c->container(deviant))
        if (c->metaclass().conformsTo(MetaclassId::Namespace)) out.push_back(c);
    return out;
}

namespace {
/// The types of a behavioral feature's parameters, in order.
std::vector<const ObjectBase*> parameterTypesOf(const ObjectBase& feature, Deviant deviant) {
    std::vector<const ObjectBase*> out;
    for (const Value& v : feature.values(deviant, feature.slotForName("OwnedParameter"))) {
        const ObjectBase& parameter = *std::get<SlotRef>(v).get();
        const Value type = parameter.firstValue(deviant, parameter.slotForName("Type"));
        const auto* r = std::get_if<SlotRef>(&type);
        // A parameter without a type puts a null in the list, so positions stay aligned: (A,
        // untyped) and (untyped, A) remain different signatures, and two untyped parameters
        // compare equal.
        out.push_back(r != nullptr ? r->get() : nullptr);
    }
    return out;
}

/// Two elements whose names collide: behavioral features are told apart
/// by the types of their parameters.
bool sameSignature(const ObjectBase& a, const ObjectBase& b, Deviant deviant) {
    // Unless both are behavioral features there is no signature to tell them apart, so the answer
    // is true and the name alone decides in the callers.
    if (!a.metaclass().conformsTo(MetaclassId::BehavioralFeature) || !b.metaclass().conformsTo(MetaclassId::BehavioralFeature))
        return true;
    return parameterTypesOf(a, deviant) == parameterTypesOf(b, deviant);
}

// Conformance in either direction counts, so an element of a general kind can collide with one of
// a more specific kind, while elements of unrelated kinds may share a name.
bool relatedKinds(const ObjectBase& a, const ObjectBase& b) {
    return a.metaclass().conformsTo(b.metaclassId()) || b.metaclass().conformsTo(a.metaclassId());
}
} // namespace

// Compares the elements' own names, without regard to import aliases; distinguishableIn is the one
// that looks at names inside a namespace. Two unnamed elements of related kinds both read as the
// empty name and so count as having the same one.
bool distinguishable(const ObjectBase& a, const ObjectBase& b, Deviant deviant) {
    if (!relatedKinds(a, b)) return true;
    return textOf(a, deviant, "Name") != textOf(b, deviant, "Name") || !sameSignature(a, b, deviant);
}

bool distinguishableIn(const ObjectBase& a, const ObjectBase& b, const ObjectBase& ns, Deviant deviant) {
    if (!relatedKinds(a, b)) return true;
    // Within a namespace an element can go by several names, or by none. One name in common is
    // enough for a clash: {X, Y} and {Y, Z} share Y, and then the signatures decide. An element
    // with no name there clashes with nothing.
    const std::vector<std::string> mine = namesOfMemberIn(ns, deviant, a), theirs = namesOfMemberIn(ns, deviant, b);
    bool shared = false;
    for (const std::string& n : mine) shared = shared || std::find(theirs.begin(), theirs.end(), n) != theirs.end();
    return !shared || !sameSignature(a, b, deviant);
}

std::vector<ObjectBase*> ownedMembersOf(const ObjectBase& ns, Deviant deviant) {
    std::vector<ObjectBase*> out;
    for (const Value& v : ns.values(deviant, ns.slotForName("OwnedMember"))) out.push_back(std::get<SlotRef>(v).get());
    return out;
}

void checkObjectText(const ObjectBase& object, Deviant deviant, const std::string& text) {
    // The text is not parsed. The caller already has a candidate object, and its description in
    // this deviant has to match the text character by character.
    if (objectToString(object, deviant) != text) raise("fromString: no object for the text '" + messageText(text) + "'");
}

namespace {
/// The owned parameters of an operation, in order.
std::vector<ObjectBase*> parametersOf(const ObjectBase& operation, Deviant deviant) {
    // Return parameters are owned parameters too and are included here; returnParametersOf picks
    // them out by direction.
    std::vector<ObjectBase*> out;
    for (const Value& v : operation.values(deviant, operation.slotForName("OwnedParameter")))
        out.push_back(std::get<SlotRef>(v).get());
    return out;
}
/// A typed element's type, or null.
const ObjectBase* typeOf(const ObjectBase& element, Deviant deviant) {
    std::vector<Value> v = element.values(deviant, element.slotForName("Type"));
    return v.empty() ? nullptr : std::get<SlotRef>(v.front()).get();
}
} // namespace

bool consistentOperations(const ObjectBase& operation, Deviant deviant, const ObjectBase& redefinee,
                          Deviant redefineeDeviant) {
    // Asked first because parametersOf looks up a property that operations have.
    if (!redefinee.metaclass().conformsTo(MetaclassId::Operation)) return false;
    const std::vector<ObjectBase*> mine = parametersOf(operation, deviant);
    const std::vector<ObjectBase*> theirs = parametersOf(redefinee, redefineeDeviant);
    // Parameters are paired by position below, so the counts have to agree before the indexes are
    // used on both lists.
    if (mine.size() != theirs.size()) return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const ObjectBase* mineType = typeOf(*mine[i], deviant);
        const ObjectBase* theirType = typeOf(*theirs[i], redefineeDeviant);
        if (mineType == nullptr || theirType == nullptr) {
            // Two untyped parameters match each other; one typed and one untyped do not.
            if (mineType != theirType) return false;
            continue;
        }
        // Each type of the redefinee has to be the same as, or a specialisation of, the type at
        // the same position. If Car specialises Vehicle, then (Vehicle) can be redefined by (Car),
        // but not (Car) by (Vehicle).
        if (!specialises(*theirType, *mineType, redefineeDeviant)) return false;
    }
    return true;
}

namespace {
/// A multiplicity element's bounds as UML reads them: 1 where none is set,
/// the upper one -1 for unlimited.
std::int64_t lowerBoundOf(const ObjectBase& element, Deviant deviant) {
    const Value v = valueNamed(element, deviant, "Lower");
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 1;
}
std::int64_t upperBoundOf(const ObjectBase& element, Deviant deviant) {
    const Value v = valueNamed(element, deviant, "Upper");
    if (!std::holds_alternative<std::int64_t>(v)) return 1;
    // The same narrowing to a 32-bit word as in textOfValue, so that the unlimited marker is
    // recognised whatever the stored 64-bit number looks like. Because -1 then stands for the
    // largest bound, callers have to test the sign before they compare sizes.
    const auto word = static_cast<std::uint32_t>(std::get<std::int64_t>(v));
    return word == UnlimitedNatural::kUnlimitedWord ? -1 : static_cast<std::int64_t>(word);
}
// An unset flag, or a value that is not a boolean, reads as false.
bool flagOf(const ObjectBase& element, Deviant deviant, const char* property) {
    const Value v = valueNamed(element, deviant, property);
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}
} // namespace

// The redefinee may narrow the property but not widen it: its type has to be the same or more
// special, its bounds have to lie within the property's, and the flags listed below may be gained
// but not lost.
bool consistentProperties(const ObjectBase& property, Deviant deviant, const ObjectBase& redefinee,
                          Deviant redefineeDeviant) {
    if (!redefinee.metaclass().conformsTo(MetaclassId::Property)) return false;
    const ObjectBase* mineType = typeOf(property, deviant);
    const ObjectBase* theirType = typeOf(redefinee, redefineeDeviant);
    // An untyped property accepts any type in the redefinee, and none. A typed one refuses an
    // untyped redefinee, which would allow more than it does.
    if (mineType != nullptr && (theirType == nullptr || !specialises(*theirType, *mineType, redefineeDeviant))) return false;
    const std::int64_t upper = upperBoundOf(property, deviant), theirUpper = upperBoundOf(redefinee, redefineeDeviant);
    // With this and the next test, 0..5 can be redefined as 1..3, but 1..5 cannot be redefined as
    // 0..3, since the lower bound 0 is below 1.
    if (lowerBoundOf(redefinee, redefineeDeviant) < lowerBoundOf(property, deviant)) return false;
    // An unlimited property puts no limit on the redefinee. For a limited one, the redefinee's -1
    // is tested apart, because as a plain number it would compare as smaller than any limit.
    if (upper >= 0 && (theirUpper < 0 || theirUpper > upper)) return false;
    for (const char* flag : {"IsComposite", "IsDerived"})
        if (flagOf(property, deviant, flag) && !flagOf(redefinee, redefineeDeviant, flag)) return false;
    return true;
}

std::vector<ObjectBase*> returnParametersOf(const ObjectBase& operation, Deviant deviant) {
    std::vector<ObjectBase*> out;
    for (ObjectBase* parameter : parametersOf(operation, deviant))
        if (enumOf(*parameter, deviant, "Direction") == ParameterDirectionKind::Return) out.push_back(parameter);
    return out;
}

std::vector<ObjectBase*> allOwnedElementsOf(const ObjectBase& element, Deviant deviant) {
    // Level by level: the direct owned elements first, then what they own,
    // and so on. Ownership is a tree; `seen` keeps an element from appearing
    // twice all the same.
    std::vector<ObjectBase*> out;
    // The starting element is marked as seen from the outset, so it cannot turn up in its own
    // result even if ownership were to lead back to it.
    std::unordered_set<const ObjectBase*> seen{&element};
    const int slot = element.slotForName("OwnedElement");
    for (const Value& v : element.values(deviant, slot)) {
        const auto* r = std::get_if<SlotRef>(&v);
        if (r != nullptr && r->get() != nullptr && seen.insert(r->get()).second) out.push_back(r->get());
    }
    // The list is also the queue: the loop appends to it while it runs. It goes by index because
    // push_back can move the storage, which would invalidate iterators.
    for (std::size_t i = 0; i < out.size(); ++i) {
        ObjectBase* owned = out[i];
        // Objects of other kinds are not expanded, since the lookup of OwnedElement is meant for
        // elements. They stay in the list during the walk and are taken out after it.
        if (!owned->metaclass().conformsTo(MetaclassId::Element)) continue;
        for (const Value& v : owned->values(deviant, owned->slotForName("OwnedElement"))) {
            const auto* r = std::get_if<SlotRef>(&v);
            if (r != nullptr && r->get() != nullptr && seen.insert(r->get()).second) out.push_back(r->get());
        }
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](ObjectBase* o) { return !o->metaclass().conformsTo(MetaclassId::Element); }),
              out.end());
    return out;
}

// Every party to a clash between candidates is dropped, not just the later one: with two
// candidates named X and one named Y, only Y is left. Against an owned element the candidate loses
// and the owned one is unaffected.
std::vector<ObjectBase*> withoutCollisions(const std::vector<ObjectBase*>& candidates, const std::vector<ObjectBase*>& owned,
                                           Deviant deviant) {
    std::vector<ObjectBase*> out;
    for (ObjectBase* c : candidates) {
        bool clash = false;
        // An element has the same name as itself, so without the test o != c each candidate would
        // clash with its own entry and the result would be empty.
        for (ObjectBase* o : candidates) clash = clash || (o != c && !distinguishable(*c, *o, deviant));
        for (ObjectBase* o : owned) clash = clash || (o != c && !distinguishable(*c, *o, deviant));
        if (!clash) out.push_back(c);
    }
    return out;
}

} // namespace internal
} // namespace Q7R

namespace Q7R {
namespace internal {

ImmutableType metaTypeOf(const ObjectBase& object);

void setOneOf(ObjectBase& object, Deviant deviant, const char* property, const ImmutableObject& value) {
    int slot = object.slotForName(property);
    refuseReadOnly(object, slot);
    // Null means "no value" here, so the slot is cleared; objectValue would answer a null with an
    // exception.
    if (value.isNull()) {
        object.clearSlot(deviant, slot);
        return;
    }
    // The mutable handle is built just to pass through objectValue, which takes the object behind
    // it.
    object.setValues(deviant, slot, {objectValue(Object(value.getImpl(), value.getDeviant()))});
}

namespace {
/// Direct generalisations of a type: SuperClass and General, each once.
std::vector<ObjectBase*> parentsOf(const ObjectBase& type, Deviant d) {
    std::vector<ObjectBase*> out;
    // Which of the two properties a type has depends on its kind, so each is looked up with
    // slotOfName and skipped when the answer is negative. A parent found under both names is
    // listed once.
    for (const char* name : {"SuperClass", "General"}) {
        int slot = type.metaclass().slotOfName(name);
        if (slot < 0) continue;
        for (const Value& v : type.values(d, slot)) {
            ObjectBase* p = std::get<SlotRef>(v).get();
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
    }
    return out;
}
/// A type's deviant for reading: its own model's root when `d` belongs elsewhere.
Deviant readable(const ObjectBase& o, Deviant d) {
    // A walk over generals or imports can cross into another model, where the caller's deviant
    // means nothing; the root of that model is used there. An object without a model has no root
    // to offer, so d is kept.
    return o.existsIn(d) || o.model() == nullptr ? d : o.model()->root();
}
} // namespace

// A breadth-first search upwards that also answers true for a type and itself. With C below B
// below A, specialises(C, A) grows the queue C, B, A and finds A at the third step. The queue
// doubles as the list of visited types, so a cycle of generals ends the search.
bool specialises(const ObjectBase& type, const ObjectBase& other, Deviant deviant) {
    std::vector<const ObjectBase*> queue{&type};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i] == &other) return true;
        for (ObjectBase* p : parentsOf(*queue[i], readable(*queue[i], deviant)))
            if (std::find(queue.begin(), queue.end(), p) == queue.end()) queue.push_back(p);
    }
    return false;
}

std::vector<ObjectBase*> generalsOf(const ObjectBase& classifier, Deviant deviant) {
    std::vector<ObjectBase*> out;
    // parentsOf gives whatever the slots hold; nulls and parents that are not classifiers are
    // taken out here, so allGeneralsOf can dereference what it receives.
    for (ObjectBase* p : parentsOf(classifier, readable(classifier, deviant)))
        if (p != nullptr && p->metaclass().conformsTo(MetaclassId::Classifier)) out.push_back(p);
    return out;
}

std::vector<ObjectBase*> allGeneralsOf(const ObjectBase& classifier, Deviant deviant) {
    // Level by level, each once; a cycle of generals ends where it closes,
    // and the classifier itself is never its own parent.
    std::vector<ObjectBase*> out;
    std::unordered_set<const ObjectBase*> seen{&classifier};
    for (ObjectBase* p : generalsOf(classifier, deviant))
        if (seen.insert(p).second) out.push_back(p);
    // Grows the list while walking it, by index for that reason. For D below B and C, which are
    // both below A, the result is B, C, A: nearer generals come first, and A appears once.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (ObjectBase* p : generalsOf(*out[i], deviant))
            if (seen.insert(p).second) out.push_back(p);
    return out;
}

namespace {
/// The values of a reference property of `o` (none when its class has no
/// such property).
std::vector<ObjectBase*> referencesNamed(const ObjectBase& o, Deviant d, const char* property) {
    std::vector<ObjectBase*> out;
    // slotOfName answers with a negative number where the class lacks the property, so callers may
    // ask about objects of any kind and get an empty list.
    const int slot = o.metaclass().slotOfName(property);
    if (slot < 0) return out;
    for (const Value& v : o.values(d, slot))
        if (const auto* r = std::get_if<SlotRef>(&v))
            if (r->get() != nullptr) out.push_back(r->get());
    return out;
}
bool isPrivate(const ObjectBase& element, Deviant d) {
    // The slot is tested first because enumOf assumes that the property exists. An element without
    // a visibility counts as not private.
    return element.metaclass().slotOfName("Visibility") >= 0 &&
           enumOf(element, d, "Visibility") == VisibilityKind::Private;
}
} // namespace

std::vector<ObjectBase*> allFeaturesOf(const ObjectBase& classifier, Deviant deviant) {
    // The classifier's own features are taken whatever their visibility; those of its generals are
    // taken in the loop below unless they are private.
    std::vector<ObjectBase*> out = referencesNamed(classifier, readable(classifier, deviant), "Feature");
    for (ObjectBase* general : allGeneralsOf(classifier, deviant)) {
        const Deviant d = readable(*general, deviant);
        for (ObjectBase* f : referencesNamed(*general, d, "Feature"))
            if (!isPrivate(*f, d) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
    return out;
}

// An owner sees its own members even if they are private; for other elements it is enough not to
// be private. Whether the element can be reached through a general is not asked here, so callers
// choose the candidates.
bool visibleFrom(const ObjectBase& classifier, Deviant deviant, const ObjectBase& element) {
    const std::vector<ObjectBase*> own = referencesNamed(classifier, readable(classifier, deviant), "OwnedMember");
    if (std::find(own.begin(), own.end(), &element) != own.end()) return true;
    return !isPrivate(element, readable(element, deviant));
}

std::vector<ObjectBase*> inheritableMembersOf(const ObjectBase& classifier, Deviant deviant, const ObjectBase& heir) {
    std::vector<ObjectBase*> out;
    // An heir that does not specialise the classifier inherits nothing. The identity test in front
    // saves the walk when both are the same object.
    if (&heir != &classifier && !specialises(heir, classifier, deviant)) return out;
    for (ObjectBase* m : referencesNamed(classifier, readable(classifier, deviant), "Member"))
        if (visibleFrom(heir, deviant, *m)) out.push_back(m);
    return out;
}

std::vector<ObjectBase*> inheritedMembersOf(const ObjectBase& classifier, Deviant deviant) {
    // Over all generals, not the direct ones' inherited members: a cycle of
    // generals cannot recurse, and each member comes once.
    std::vector<ObjectBase*> out;
    for (ObjectBase* general : allGeneralsOf(classifier, deviant))
        for (ObjectBase* m : referencesNamed(*general, readable(*general, deviant), "OwnedMember"))
            if (visibleFrom(classifier, deviant, *m) && std::find(out.begin(), out.end(), m) == out.end())
                out.push_back(m);
    // Data types and other classifiers drop members by different rules: for a data type, an own
    // member that cannot be told apart hides the inherited one; elsewhere a member gives way only
    // to an own member that names it as redefined.
    if (classifier.metaclass().conformsTo(MetaclassId::DataType)) return notHiddenBy(classifier, deviant, out);
    return notRedefinedBy(classifier, deviant, out);
}

// Looks at the redefinitions stated by the owner's own members. A redefinition made by a general
// further up is not considered, and an equal name alone does not remove a member.
std::vector<ObjectBase*> notRedefinedBy(const ObjectBase& owner, Deviant deviant, const std::vector<ObjectBase*>& inherited) {
    std::vector<ObjectBase*> redefined;
    for (ObjectBase* own : ownedMembersOf(owner, readable(owner, deviant)))
        for (ObjectBase* r : referencesNamed(*own, readable(*own, deviant), "RedefinedElement")) redefined.push_back(r);
    std::vector<ObjectBase*> out;
    for (ObjectBase* c : inherited)
        if (std::find(redefined.begin(), redefined.end(), c) == redefined.end()) out.push_back(c);
    return out;
}

std::vector<ObjectBase*> notHiddenBy(const ObjectBase& owner, Deviant deviant, const std::vector<ObjectBase*>& inherited) {
    const std::vector<ObjectBase*> own = ownedMembersOf(owner, readable(owner, deviant));
    std::vector<ObjectBase*> out;
    for (ObjectBase* c : inherited) {
        bool hidden = false;
        // The comparison is distinguishable's: related kinds, the same name and, for behavioral
        // features, the same parameter types. An inherited operation f(A) therefore stays beside
        // an own f(B).
        for (ObjectBase* o : own) hidden = hidden || (o != c && !distinguishable(*c, *o, deviant));
        if (!hidden) out.push_back(c);
    }
    return out;
}

namespace {
/// The first value of a single-valued reference property, or null.
ObjectBase* referenceNamed(const ObjectBase& o, Deviant d, const char* property) {
    const std::vector<ObjectBase*> values = referencesNamed(o, d, property);
    return values.empty() ? nullptr : values.front();
}
// Unlike isPrivate, this does not check that the property exists, so the argument has to be of a
// kind with a visibility, as the imports passed to it are.
bool isPublic(const ObjectBase& o, Deviant d) { return enumOf(o, d, "Visibility") == VisibilityKind::Public; }
// Ignores null, so callers can pass the result of referenceNamed straight in, and keeps the order
// of first appearance.
void addOnce(std::vector<ObjectBase*>& out, ObjectBase* o) {
    if (o != nullptr && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
}
/// The class or data type that owns a property (its Class or Datatype
/// value, else a classifier containing it), or null. An association that
/// owns the property as an end is no such owner.
ObjectBase* owningClassifierOf(const ObjectBase& property, Deviant d) {
    if (ObjectBase* c = referenceNamed(property, d, "Class")) return c;
    if (ObjectBase* t = referenceNamed(property, d, "Datatype")) return t;
    ObjectBase* owner = property.container(d);
    // In UML an association is itself a classifier, so it has to be excluded by name; otherwise
    // each end owned by its association would look like an attribute of a class.
    const bool attributeOwner = owner != nullptr && owner->metaclass().conformsTo(MetaclassId::Classifier) &&
                                !owner->metaclass().conformsTo(MetaclassId::Association);
    return attributeOwner ? owner : nullptr;
}
} // namespace

std::vector<ObjectBase*> visibleMembersOf(const ObjectBase& package, Deviant deviant) {
    // Imported packages level by level, each once: a cycle of imports ends
    // where it closes.
    std::vector<ObjectBase*> out;
    // Starts with the package itself and grows as public imports are found. If P publicly imports
    // Q and Q publicly imports R, the result has the elements of P, then Q, then R.
    std::vector<const ObjectBase*> packages{&package};
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const ObjectBase& p = *packages[i];
        const Deviant d = readable(p, deviant);
        for (ObjectBase* e : referencesNamed(p, d, "PackagedElement")) addOnce(out, e);
        for (ObjectBase* import : referencesNamed(p, d, "ElementImport"))
            if (isPublic(*import, d)) addOnce(out, referenceNamed(*import, d, "ImportedElement"));
        for (ObjectBase* import : referencesNamed(p, d, "PackageImport")) {
            // Private imports stop here, those of the starting package included, because this is
            // the view from outside. importedMembersOf gives the view from inside and follows them
            // at its first level.
            ObjectBase* imported = isPublic(*import, d) ? referenceNamed(*import, d, "ImportedPackage") : nullptr;
            if (imported != nullptr && std::find(packages.begin(), packages.end(), imported) == packages.end())
                packages.push_back(imported);
        }
    }
    return out;
}

namespace {
// Tries three sources in order and stops at the first that applies: ownership, then import by
// name, then import of a package. `out` and `asked` are shared by the whole recursion, so a name
// is listed once and a namespace is asked once.
void namesOfMemberInto(const ObjectBase& ns, Deviant deviant, const ObjectBase& element, std::vector<std::string>& out,
                       std::vector<const ObjectBase*>& asked) {
    if (std::find(asked.begin(), asked.end(), &ns) != asked.end()) return;  // a cycle of imports
    asked.push_back(&ns);
    const Deviant d = readable(ns, deviant);
    auto add = [&out](std::string name) {
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    };
    const std::vector<ObjectBase*> owned = ownedMembersOf(ns, d);
    if (std::find(owned.begin(), owned.end(), &element) != owned.end()) {
        add(textOf(element, readable(element, d), "Name"));
        return;
    }
    // Imported by name: under the alias where the import gives one.
    bool imported = false;
    // All matching imports are gathered before returning, because one element can be imported
    // twice: with the alias Y and again without one, an element X goes by both Y and X.
    for (ObjectBase* import : referencesNamed(ns, d, "ElementImport")) {
        if (referenceNamed(*import, d, "ImportedElement") != &element) continue;
        imported = true;
        const std::string alias = textOf(*import, d, "Alias");
        add(alias.empty() ? textOf(element, readable(element, d), "Name") : alias);
    }
    if (imported) return;
    for (ObjectBase* import : referencesNamed(ns, d, "PackageImport"))
        if (ObjectBase* package = referenceNamed(*import, d, "ImportedPackage")) {
            // The visible members are checked before the recursion so that names are taken only
            // from packages that show the element to others; the recursion alone would also find
            // it behind a private import.
            const std::vector<ObjectBase*> visible = visibleMembersOf(*package, deviant);
            if (std::find(visible.begin(), visible.end(), &element) != visible.end())
                namesOfMemberInto(*package, deviant, element, out, asked);
        }
}
} // namespace

// The result is empty when the element is neither owned nor imported here, and distinguishableIn
// depends on that.
std::vector<std::string> namesOfMemberIn(const ObjectBase& ns, Deviant deviant, const ObjectBase& element) {
    std::vector<std::string> out;
    std::vector<const ObjectBase*> asked;
    namesOfMemberInto(ns, deviant, element, out, asked);
    return out;
}

std::vector<ObjectBase*> importedMembersOf(const ObjectBase& ns, Deviant deviant) {
    const Deviant d = readable(ns, deviant);
    std::vector<ObjectBase*> candidates;
    // Visibility of the import is not asked at this level: a private import still brings the
    // element into the importing namespace itself.
    for (ObjectBase* import : referencesNamed(ns, d, "ElementImport"))
        addOnce(candidates, referenceNamed(*import, d, "ImportedElement"));
    for (ObjectBase* import : referencesNamed(ns, d, "PackageImport"))
        if (ObjectBase* imported = referenceNamed(*import, d, "ImportedPackage"))
            for (ObjectBase* e : visibleMembersOf(*imported, deviant)) addOnce(candidates, e);
    // An element the namespace owns is its own member, not an import.
    const std::vector<ObjectBase*> owned = ownedMembersOf(ns, d);
    // Has to run before the collision check. An owned element that is also imported would not
    // clash with itself there, and so would come back as imported.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](ObjectBase* c) { return std::find(owned.begin(), owned.end(), c) != owned.end(); }),
                     candidates.end());
    return withoutCollisions(candidates, owned, d);
}

std::vector<ObjectBase*> membersOf(const ObjectBase& ns, Deviant deviant) {
    const Deviant d = readable(ns, deviant);
    // The order of the result is fixed: owned members, then imported, then inherited. An element
    // that arrives by several ways keeps its first place.
    std::vector<ObjectBase*> out = ownedMembersOf(ns, d);
    for (ObjectBase* m : importedMembersOf(ns, deviant)) addOnce(out, m);
    if (ns.metaclass().conformsTo(MetaclassId::Classifier))
        for (ObjectBase* m : inheritedMembersOf(ns, deviant)) addOnce(out, m);
    return out;
}

ObjectBase* packagedClassNamed(const ObjectBase& package, Deviant deviant, const std::string& name) {
    const Deviant d = readable(package, deviant);
    // Looks at the direct contents alone, not at nested or imported packages. Specialised kinds of
    // class match as well, and of several with the same name the first is returned.
    for (ObjectBase* e : referencesNamed(package, d, "PackagedElement"))
        if (e->metaclass().conformsTo(MetaclassId::Class) && textOf(*e, d, "Name") == name) return e;
    return nullptr;
}

std::vector<ObjectBase*> subsettingContextOf(const ObjectBase& property, Deviant deviant) {
    const Deviant d = readable(property, deviant);
    std::vector<ObjectBase*> out;
    if (ObjectBase* association = referenceNamed(property, d, "Association")) {
        for (ObjectBase* end : referencesNamed(*association, d, "MemberEnd")) {
            // For an end of an association the context is the type at the other end. With ends a
            // of type A and b of type B, the context of b is A.
            if (end == &property) continue;
            ObjectBase* type = referenceNamed(*end, d, "Type");
            if (type != nullptr && type->metaclass().conformsTo(MetaclassId::Classifier)) addOnce(out, type);
        }
        // Returns even when no type was found, so an association end does not fall back on the
        // classifier that owns it.
        return out;
    }
    addOnce(out, owningClassifierOf(property, d));
    return out;
}

// A property owned by a class or data type is navigable without more ado. An end owned by its
// association has to be listed among that association's navigable ends, and a property with
// neither owner nor association is not navigable.
bool navigableProperty(const ObjectBase& property, Deviant deviant) {
    const Deviant d = readable(property, deviant);
    if (owningClassifierOf(property, d) != nullptr) return true;
    ObjectBase* association = referenceNamed(property, d, "Association");
    if (association == nullptr) association = referenceNamed(property, d, "OwningAssociation");
    if (association == nullptr) return false;
    const std::vector<ObjectBase*> navigable = referencesNamed(*association, d, "NavigableOwnedEnd");
    return std::find(navigable.begin(), navigable.end(), &property) != navigable.end();
}

bool attributeOfAClassifier(const ObjectBase& property, Deviant deviant) {
    const Deviant d = readable(property, deviant);
    ObjectBase* owner = owningClassifierOf(property, d);
    if (owner == nullptr) return false;
    const std::vector<ObjectBase*> attributes = referencesNamed(*owner, readable(*owner, d), "Attribute");
    // The owner found above may be just the container, so the property is looked for among its
    // attributes by identity before the answer is true.
    return std::find(attributes.begin(), attributes.end(), &property) != attributes.end();
}

ImmutableProperty findAttribute(const ObjectBase& cls, Deviant deviant, const std::string& name) {
    // Searches breadth-first with the class itself first, so its own attribute wins over an
    // inherited one of the same name, and a nearer general wins over a farther one. The queue also
    // serves as the visited list, which ends cycles.
    std::vector<const ObjectBase*> queue{&cls};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Deviant d = readable(*queue[i], deviant);
        int slot = queue[i]->metaclass().slotOfName("OwnedAttribute");
        // A type without this property contributes no attributes, but its parents are still queued
        // below.
        if (slot >= 0)
            for (const Value& v : queue[i]->values(d, slot)) {
                ObjectBase* p = std::get<SlotRef>(v).get();
                if (textOf(*p, d, "Name") == name)
                    return ImmutableProperty(static_cast<NSInterface::PropertyIntf*>(p->castToMetaclass(MetaclassId::Property)), d);
            }
        for (ObjectBase* p : parentsOf(*queue[i], d))
            if (std::find(queue.begin(), queue.end(), p) == queue.end()) queue.push_back(p);
    }
    return ImmutableProperty();
}

const ObjectBase* metaClassObjectOf(const ObjectBase& object) {
    ImmutableType t = metaTypeOf(object);
    return t.isNull() ? nullptr : &t.base();
}

namespace {
/// Operands nest as a composition tree; a bound all the same, so a cycle
/// made by hand cannot loop.
constexpr int kMaxGroupingDepth = 64;

/// The text the expression stands for, or the refusal when it has none.
std::string valueTextOf(const ObjectBase& expression, Deviant deviant) {
    std::string text;
    // findValueText reports a missing value as false, for callers that can do without one; here
    // the same case becomes an error that names the metaclass.
    if (!findValueText(expression, deviant, text))
        raise(std::string("The ") + expression.metaclass().name + " has no value to compute");
    return text;
}
[[noreturn]] void notAValueOf(const std::string& text, const char* type) {
    raise("Cannot compute the value '" + messageText(text) + "' as " + type);
}
} // namespace

// Follows single operands inwards until an opaque expression is reached and takes its first body.
// An expression around an expression around the body "5" needs three passes and gives "5". `text`
// is written only when the answer is true.
bool findValueText(const ObjectBase& expression, Deviant deviant, std::string& text) {
    const ObjectBase* at = &expression;
    for (int depth = 0; depth < kMaxGroupingDepth; ++depth) {
        if (at->metaclass().conformsTo(MetaclassId::OpaqueExpression)) {
            const std::vector<Value> bodies = at->values(deviant, at->slotForName("Body"));
            if (bodies.empty()) return false;
            text = std::get<std::string>(bodies.front());
            return true;
        }
        if (!at->metaclass().conformsTo(MetaclassId::Expression)) return false;
        const std::vector<Value> operands = at->values(deviant, at->slotForName("Operand"));
        // With no operand, or with several, there is nothing to pass through: operators are not
        // evaluated, so such an expression has no value.
        const SlotRef* only = operands.size() == 1 ? std::get_if<SlotRef>(&operands.front()) : nullptr;
        if (only == nullptr || only->get() == nullptr) return false;
        at = only->get();
    }
    // The nesting went deeper than the bound, which is answered like an expression without a
    // value.
    return false;
}

Integer integerValueOf(const ObjectBase& expression, Deviant deviant) {
    const std::string text = valueTextOf(expression, deviant);
    // A sign and digits, nothing else: strtoll alone would skip blanks.
    const std::size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (first >= text.size() || text[first] < '0' || text[first] > '9') notAValueOf(text, "Integer");
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // Catches what the first-digit test cannot see: trailing characters as in "7x", overflow of
    // long long through errno, and numbers outside 32 bits, which would be cut by the cast below.
    if (*end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) notAValueOf(text, "Integer");
    return Integer(static_cast<std::int32_t>(n));
}

Boolean booleanValueOf(const ObjectBase& expression, Deviant deviant) {
    const std::string text = valueTextOf(expression, deviant);
    // Stricter than parseValue: only the two words count, and "1" or "0" is refused.
    if (text == "true") return Boolean(true);
    if (text == "false") return Boolean(false);
    notAValueOf(text, "Boolean");
}

String stringValueOf(const ObjectBase& expression, Deviant deviant) {
    return String(valueTextOf(expression, deviant));
}

UnlimitedNatural unlimitedValueOf(const ObjectBase& expression, Deviant deviant) {
    const std::string text = valueTextOf(expression, deviant);
    BRIX::ErrorHolder errors;
    const BRIX::any value = UnlimitedNatural::getTypeInfo().convertFromString(text, errors);
    // Tested before the any_cast, which would throw on an empty value; this way the refusal shows
    // the text that could not be read.
    if (errors.hasError() || value.empty()) notAValueOf(text, "UnlimitedNatural");
    return BRIX::any_cast<UnlimitedNatural>(value);
}

} // namespace internal
} // namespace Q7R
