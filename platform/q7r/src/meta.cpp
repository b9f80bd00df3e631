// platform/q7r/src/meta.cpp - the library's meta model: one Class object per
// metaclass, one Property object per own property, the primitive types, the
// enumeration kinds with their literals, all in the package "Q7R" of a
// permanent MetaModel. Also the queries over it (MetaClass, meta-properties,
// getMetaType, GetTagFromName, contained classes, subclasses, kinds).
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace Q7R {
namespace internal {

CooperativeVisitor::internal::Tag metaclassTag(MetaclassId id);
Generic::SequenceIntf* makeListSequence(const std::vector<ObjectBase*>& objects);

namespace {

/// Sets a property by name when the object's class has it (the meta model
/// fills what the table offers and skips what it does not). A value the
/// property holds already (the other end of one set before) stays once.
void put(ObjectBase& o, Deviant d, const char* name, Value v) {
    // A negative slot means the class has no property of this name. It and a derived property are
    // passed over in silence, so a misspelled name in a call shows up as an unset property and not
    // as an error.
    int slot = o.metaclass().slotOfName(name);
    if (slot < 0 || o.slotProperty(slot).isDerived()) return;
    const PropertyInfo& p = o.slotProperty(slot);
    if (p.isMultiValued()) {
        const std::vector<Value> held = o.values(d, slot);
        if (std::find(held.begin(), held.end(), v) == held.end()) o.addValue(d, slot, std::move(v));
    } else {
        // A single-valued property is written as a list of one element, which replaces whatever
        // the slot held.
        o.setValues(d, slot, {std::move(v)});
    }
}

// The names must match the type names of the property rows, because the constructor finds a
// property's Type by looking that text up in `types`.
const char* const kPrimitiveTypes[] = {"Boolean", "Integer", "Real", "Double", "Single", "String",
                                       "UnlimitedNatural", "ValueObject", "TestDefaultValue", "Argument"};

// Built in one go by its constructor and then read through metaModel(). Position is identity here:
// `classes[m]` describes metaclass m and `properties[g]` the property with global id g, so neither
// vector may be reordered.
struct MetaModel {
    ModelCore* core = nullptr;
    ObjectBase* metaModel = nullptr;
    ObjectBase* package = nullptr;
    std::vector<ObjectBase*> classes;     // by MetaclassId
    std::vector<ObjectBase*> properties;  // by global property id
    std::map<std::string, ObjectBase*> types;         // primitive types and enumerations by name
    // The position in the vector is the number of the literal; kindToObject and kindFromObject
    // both count on it.
    std::map<std::string, std::vector<ObjectBase*>> literals;  // enumeration literals by kind

    // The steps build on each other: the model and its package, then the primitive types and
    // enumerations, then the classes, then the links between classes, and at last the properties,
    // which point at types and classes made before.
    MetaModel() {
        core = new ModelCore(true);
        Deviant root = core->root();
        // The model object comes straight from createObjectOfClass and not from
        // core->createObject, so it is not in the core's object list and starts without a state.
        // The empty root state has to be put by hand before put() can write a name into it.
        metaModel = createObjectOfClass(MetaclassId::MetaModel, core, true);
        core->setModelObject(metaModel);
        metaModel->putOwnState(root.getId(), metaModel->makeEmptyState());
        put(*metaModel, root, "Name", std::string("Q7R"));
        put(*metaModel, root, "Uri", std::string("http://q7r/metamodel"));

        package = core->createObject(MetaclassId::Package, root);
        put(*package, root, "Name", std::string("Q7R"));
        put(*package, root, "Uri", std::string("http://q7r/metamodel"));
        put(*metaModel, root, "TopPackage", SlotRef(package));

        for (const char* t : kPrimitiveTypes) {
            ObjectBase* pt = core->createObject(MetaclassId::PrimitiveType, root);
            put(*pt, root, "Name", std::string(t));
            put(*package, root, "PackagedElement", SlotRef(pt));
            types[t] = pt;
        }
#define Q7R_META_KIND(Kind, ...) addKind(#Kind, internal::kindLiterals(#Kind));
        // Expands to one addKind call per kind. kindLiterals hands over the literal names
        // separated by blanks, the form that addKind splits.
        Q7R_KINDS(Q7R_META_KIND)
#undef Q7R_META_KIND

        classes.resize(kNumMetaclasses);
        for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
            const MetaclassInfo& info = metaclassInfo(static_cast<MetaclassId>(m));
            ObjectBase* c = core->createObject(MetaclassId::Class, root);
            put(*c, root, "Name", std::string(info.name));
            put(*c, root, "IsAbstract", info.isAbstract);
            put(*package, root, "PackagedElement", SlotRef(c));
            classes[m] = c;
        }
        // Links are set in a second pass because a super or subclass may have a higher id than the
        // class that refers to it; by now `classes` holds an object for each id.
        for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
            const MetaclassInfo& info = metaclassInfo(static_cast<MetaclassId>(m));
            for (MetaclassId s : info.supers) {
                put(*classes[m], root, "SuperClass", SlotRef(classes[static_cast<std::size_t>(s)]));
                put(*classes[m], root, "General", SlotRef(classes[static_cast<std::size_t>(s)]));
            }
            for (MetaclassId s : info.subclasses) put(*classes[m], root, "SubClass", SlotRef(classes[static_cast<std::size_t>(s)]));
        }
        // Indexed by global id, the same number that PropertyInfo::globalId carries, so that
        // metaPropertyOf can go from a table row to its object without a search.
        properties.resize(meta::kNumOwnRows);
        for (std::size_t g = 0; g < meta::kNumOwnRows; ++g) {
            const PropertyInfo& p = propertyInfo(g);
            ObjectBase* o = core->createObject(MetaclassId::Property, root);
            put(*o, root, "Name", std::string(p.name));
            put(*o, root, "IsReadOnly", p.isReadOnly());
            put(*o, root, "IsDerived", p.isDerived());
            put(*o, root, "IsDerivedUnion", (p.flags & Q7R_F_UNION) != 0);
            put(*o, root, "IsComposite", p.isComposite());
            put(*o, root, "IsOrdered", p.isOrdered());
            put(*o, root, "IsUnique", p.isUnique());
            put(*o, root, "IsID", false);
            put(*o, root, "Lower", static_cast<std::int64_t>(p.lower));
            // A negative bound in the table means no upper limit and is stored as kUnlimitedWord.
            // A row with upper 1 stores 1, a row with upper -1 stores the unlimited word.
            put(*o, root, "Upper", static_cast<std::int64_t>(p.upper < 0 ? UnlimitedNatural::kUnlimitedWord
                                                                         : static_cast<std::uint32_t>(p.upper)));
            // A reference property finds its type by class id, the others by type name. When the
            // name has no entry the pointer is null and the Property object is left without a
            // Type.
            ObjectBase* type = p.isReference() ? classes[static_cast<std::size_t>(p.refType)] : types[p.typeName];
            if (type != nullptr) put(*o, root, "Type", SlotRef(type));
            ObjectBase* owner = classes[static_cast<std::size_t>(p.owner)];
            put(*owner, root, "OwnedAttribute", SlotRef(o));
            put(*o, root, "Class", SlotRef(owner));
            properties[g] = o;
        }
        // Has to come last: once the core is frozen, createObject and beginTransaction raise an
        // error.
        core->freeze();
    }

    // Makes the Enumeration object and one EnumerationLiteral per word of `names`, in the order of
    // the text. With the names "A  B C" the literals get the numbers 0, 1 and 2; a run of blanks
    // counts as one separator.
    void addKind(const char* kind, const char* names) {
        Deviant root = core->root();
        ObjectBase* e = core->createObject(MetaclassId::Enumeration, root);
        put(*e, root, "Name", std::string(kind));
        put(*package, root, "PackagedElement", SlotRef(e));
        types[kind] = e;
        std::istringstream in(names);
        std::string literal;
        while (in >> literal) {
            ObjectBase* l = core->createObject(MetaclassId::EnumerationLiteral, root);
            put(*l, root, "Name", literal);
            put(*e, root, "OwnedLiteral", SlotRef(l));
            put(*l, root, "Enumeration", SlotRef(e));
            literals[kind].push_back(l);
        }
    }

    // Compares addresses, so a Class object from some other model does not match even if it has
    // the same name. MetaclassId::Count stands for "not found".
    MetaclassId classOf(const ObjectBase* o) const {
        for (std::size_t m = 0; m < classes.size(); ++m)
            if (classes[m] == o) return static_cast<MetaclassId>(m);
        return MetaclassId::Count;
    }
    // The reverse of `properties`: finds the table row by the address of the Property object, or
    // gives null for an object that is not from this meta model.
    const PropertyInfo* propertyOf(const ObjectBase* o) const {
        for (std::size_t g = 0; g < properties.size(); ++g)
            if (properties[g] == o) return &propertyInfo(g);
        return nullptr;
    }
};

// The first call runs the MetaModel constructor. Nothing that the constructor calls may come back
// here, since entering the initialization of a local static again while it runs is undefined
// behaviour.
MetaModel& metaModel() {
    static MetaModel* m = new MetaModel;  // permanent: never destroyed, reachable to the end
    return *m;
}

// Wraps a meta-model object in the reference type R, seen in the root deviant. `as` must name the
// metaclass whose interface is R::Interface: the static_cast checks nothing, so a mismatched pair
// compiles and yields a wrong pointer.
template <class R>
R refTo(ObjectBase* o, MetaclassId as) {
    return R(static_cast<typename R::Interface*>(o->castToMetaclass(as)), metaModel().core->root());
}

// Turns a class reference back into its id. A Class object that a user made in an ordinary model
// is not among the library's own and raises an error.
MetaclassId classOfRef(const ImmutableClass& cls) {
    MetaclassId id = metaModel().classOf(&cls.base());
    if (id == MetaclassId::Count) q7rAssertAlways("The class is not a metaclass of the library");
    return id;
}

} // namespace

ObjectBase* metaModelObject() { return metaModel().metaModel; }

// An id of kNumMetaclasses or more, such as a "none" value, makes at() throw std::out_of_range.
ImmutableClass metaClassOf(MetaclassId id) {
    return refTo<ImmutableClass>(metaModel().classes.at(static_cast<std::size_t>(id)), MetaclassId::Class);
}

// The index starts at 1 and runs over the listed properties of the class, inherited ones included.
// The object returned is the shared one of the defining row, so two classes that inherit one
// property give the same Property.
ImmutableProperty metaPropertyOf(MetaclassId id, unsigned index) {
    const PropertyInfo* p = metaPropertyAt(id, index);
    if (p == nullptr)
        q7rAssertAlways(("Invalid meta-property index " + std::to_string(index) + " for " + metaclassInfo(id).name).c_str());
    return refTo<ImmutableProperty>(metaModel().properties[p->globalId], MetaclassId::Property);
}

// A value object reports its own type; for other objects the metaclass id picks the Class object,
// which is then viewed as a Type.
ImmutableType metaTypeOf(const ObjectBase& object) {
    if (const auto* value = dynamic_cast<const NSInterface::ValueObjectIntf*>(&object)) return value->getMetaDataType();
    return refTo<ImmutableType>(metaModel().classes.at(static_cast<std::size_t>(object.metaclassId())), MetaclassId::Type);
}

// Covers the primitive types and the enumerations. An unknown name gives an empty reference and no
// error, so callers have to test the result.
ImmutableDataType metaDataTypeNamed(const std::string& name) {
    const auto& types = metaModel().types;
    const auto it = types.find(name);
    if (it == types.end()) return ImmutableDataType();
    return refTo<ImmutableDataType>(it->second, MetaclassId::DataType);
}

const PropertyInfo* propertyInfoOf(const ImmutableProperty& property) {
    return metaModel().propertyOf(&property.base());
}

// A property of the library takes its name from the table; one that belongs to a user's model has
// no table row and is asked for its own name.
std::string propertyNameOf(const ImmutableProperty& property) {
    const PropertyInfo* p = propertyInfoOf(property);
    return p != nullptr ? std::string(p->name) : std::string(property.getName());
}

// `number` counts from 0. For a kind with three literals 0 to 2 are accepted, while -1 and 3 raise
// an error.
Object kindToObject(const char* kind, std::int32_t number) {
    auto& lits = metaModel().literals[kind];
    if (number < 0 || number >= static_cast<std::int32_t>(lits.size()))
        q7rAssertAlways((std::string("No literal ") + std::to_string(number) + " in " + kind).c_str());
    return refTo<Object>(lits[static_cast<std::size_t>(number)], MetaclassId::Object);
}

// The inverse of kindToObject. It compares object identity, so an equally named literal of another
// enumeration is refused.
std::int32_t kindFromObject(const char* kind, const ImmutableObject& literal) {
    const ObjectBase& o = literal.base();
    auto& lits = metaModel().literals[kind];
    for (std::size_t i = 0; i < lits.size(); ++i)
        if (lits[i] == &o) return static_cast<std::int32_t>(i);
    q7rAssertAlways((std::string("The object is not a literal of ") + kind).c_str());
}

} // namespace internal

// ---- kinds ----
#define Q7R_KIND_MEMBERS(Kind, ...)                                                                     \
    Kind::Kind(const Object& literal) : value_(internal::kindFromObject(#Kind, ImmutableObject(literal))) {} \
    Kind::Kind(const ImmutableObject& literal) : value_(internal::kindFromObject(#Kind, literal)) {}     \
    Kind::operator Object() const { return internal::kindToObject(#Kind, value_); }
// Gives each kind two constructors from a literal object and the conversion back. value_ is the
// literal's position, so converting to an object and back returns the same value.
Q7R_KINDS(Q7R_KIND_MEMBERS)
#undef Q7R_KIND_MEMBERS

namespace internal {
namespace {
struct KindRow {
    const char* kind;
    const char* literals;
};
// The preprocessor turns the argument list into text: the arguments A, B become "A, B".
// literalText removes the comma before the text is split.
#define Q7R_KIND_ROW(Kind, ...) {#Kind, #__VA_ARGS__},
const KindRow kKindRows[] = {Q7R_KINDS(Q7R_KIND_ROW)};
#undef Q7R_KIND_ROW

/// The literal names of a kind with the commas of the macro list removed.
const std::string& literalText(const char* kind) {
    // Entries are added on first use and afterwards neither changed nor erased, and the map itself
    // is never destroyed. References to its strings therefore stay valid for the rest of the
    // process.
    static std::map<std::string, std::string>* texts = new std::map<std::string, std::string>;
    auto it = texts->find(kind);
    if (it != texts->end()) return it->second;
    for (const KindRow& r : kKindRows)
        if (std::strcmp(r.kind, kind) == 0) {
            std::string t = r.literals;
            std::replace(t.begin(), t.end(), ',', ' ');
            return (*texts)[kind] = t;
        }
    q7rAssertAlways((std::string("Unknown enumeration kind ") + kind).c_str());
}
} // namespace

// The pointer may be kept: it points into the permanent map of literalText.
const char* kindLiterals(const char* kind) { return literalText(kind).c_str(); }

int kindLiteralCount(const char* kind) {
    std::istringstream in(literalText(kind));
    std::string w;
    int n = 0;
    while (in >> w) ++n;
    return n;
}

// A number that has no literal is still printable: -1 of CloneKind becomes "CloneKind(-1)".
String kindToString(const char* kind, std::int32_t number) {
    std::istringstream in(literalText(kind));
    std::string w;
    for (std::int32_t i = 0; in >> w; ++i)
        if (i == number) return String(w);
    return String(std::string(kind) + "(" + std::to_string(number) + ")");
}

} // namespace internal

// ---- package functions ----

ImmutablePackage MetaPackage() { return internal::refTo<ImmutablePackage>(internal::metaModel().package, MetaclassId::Package); }

// Answers which concrete classes can be held by the given properties. With a null or empty list
// the composite reference properties of `cls` are used instead.
Sequence<ImmutableClass> getContainedClasses(const ImmutableClass& cls,
                                             const ImmutableSequence<ImmutableProperty>& properties) {
    // Run even when `properties` decides the result, so a class from outside the library raises an
    // error in both cases.
    MetaclassId id = internal::classOfRef(cls);
    std::vector<const PropertyInfo*> props;
    if (properties.isValid() && properties.size() > 0) {
        // Sequences count from 1, hence the range 1 to size().
        for (std::int32_t i = 1; i <= properties.size(); ++i) {
            const PropertyInfo* p = internal::propertyInfoOf(properties.at(i));
            // Foreign properties and those with a data type hold no objects of a metaclass and are
            // skipped. If nothing is left, the result is empty; the composite default is not used
            // then.
            if (p == nullptr || !p->isReference()) continue;
            props.push_back(p);
        }
    } else {
        for (const PropertyInfo* p : metaclassInfo(id).slots)
            if (p->isComposite() && p->isReference()) props.push_back(p);
    }
    std::vector<internal::ObjectBase*> out;
    for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
        const MetaclassInfo& c = metaclassInfo(static_cast<MetaclassId>(m));
        if (c.isAbstract) continue;
        // A class that fits several properties is added once, because the test asks whether one of
        // them matches. The result follows the order of the metaclass ids.
        bool fits = std::any_of(props.begin(), props.end(), [&](const PropertyInfo* p) { return c.conformsTo(p->refType); });
        if (fits) out.push_back(internal::metaModel().classes[m]);
    }
    return Sequence<ImmutableClass>(internal::makeListSequence(out), internal::metaModel().core->root());
}

// Adds direct and indirect subclasses to `out`, without the class itself. What `out` held before
// stays in it, so the caller starts with an empty sequence if it wants nothing else.
void getAllSubClasses(const ImmutableClass& cls, Sequence<ImmutableClass> out, bool onlyConcrete) {
    MetaclassId id = internal::classOfRef(cls);
    if (!out.isValid()) throwNullRef();
    for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
        const MetaclassInfo& c = metaclassInfo(static_cast<MetaclassId>(m));
        if (c.id == id || !c.conformsTo(id) || (onlyConcrete && c.isAbstract)) continue;
        out.push_back(internal::metaClassOf(c.id));
    }
}

namespace CooperativeVisitor {
namespace internal {
// Null and unknown names give a null name and an empty ClassInfo. The name returned is the plain
// host name, so "Q7R.ImmutablePackage" comes back as "Q7R.Package"; it points into the permanent
// class table and need not be copied.
std::pair<const char*, ClassInfo> GetTagFromName(const char* name) {
    if (name == nullptr) return {nullptr, ClassInfo{}};
    const MetaclassInfo* c = findMetaclass(name);
    if (c == nullptr) return {nullptr, ClassInfo{}};
    return {c->hostName.c_str(), ClassInfo{domainTag(), Q7R::internal::metaclassTag(c->id)}};
}
} // namespace internal
} // namespace CooperativeVisitor

} // namespace Q7R
