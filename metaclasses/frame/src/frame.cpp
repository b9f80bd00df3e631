// metaclasses/frame/src/frame.cpp - the compiled part of the metaclass
// binding frame: meta-property handles, the "MetaProperty" method and the
// meta-property class, and the eight reference sequence and iterator class
// infos of a metaclass.
#include <q7r_bx/metaclasses/frame.h>

#include <q7r_bx/sequences/ref_sequence_classes.h>

#include <zr/live_counts.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Q7R::bx::frame {

namespace {

// Moves only in newMetaPropertyHandle and in deleteMetaPropertyHandle for a non-null handle, so
// its value is the number of handles made and not yet deleted.
zr::LiveCounter gMetaPropertyHandles("q7r_bx.metaPropertyHandles");

/// Per metaclass: "<X>MetaProperty" and "Q7R.<X>MetaProperty", built once.
struct MetaPropertyNames {
    std::string className;
    std::string hostName;
};
// The table is built on the first call and indexed by the numeric value of the id, so
// kMetaclassRows must be in MetaclassId order. Its strings are not changed afterwards, which keeps
// the c_str pointers given out by metaPropertyClassName and metaPropertyHostName valid.
const MetaPropertyNames& namesOf(MetaclassId id) {
    static const std::array<MetaPropertyNames, kNumMetaclasses> names = [] {
        std::array<MetaPropertyNames, kNumMetaclasses> all{};
        for (std::size_t i = 0; i < kNumMetaclasses; ++i) {
            all[i].className = std::string(meta::kMetaclassRows[i].name) + "MetaProperty";
            all[i].hostName = "Q7R." + all[i].className;
        }
        return all;
    }();
    return names[static_cast<std::size_t>(id)];
}

/// Owns a fresh handle until the host binding takes it over.
struct HandleGuard {
    void* handle;
    // True while this scope must delete the handle, as when an exception leaves before the host
    // has taken it; false for a handle that belongs to someone else.
    bool owned;
    ~HandleGuard() {
        if (owned) deleteMetaPropertyHandle(handle);
    }
};

using MetaclassOfRecord = MetaclassId (*)();

// Each instantiation is a function of its own, so its address alone carries the metaclass through
// a method record that has room for nothing but a body pointer.
template <MetaclassId X>
MetaclassId metaclassOf() {
    return X;
}

/// The body of "MetaProperty" and of the meta-property constructor: the
/// record's metaclass (the record keeps it as a function of its own).
MetaclassId recordMetaclass(const vplx::factory::impl::MethodImpl& method) {
    // The type asked for must be the one metaPropertyRecord passes to setBody. The first call
    // fetches the function pointer, the second runs it and yields the id.
    return method.body<MetaclassOfRecord>()();
}

/// Invoker of "MetaProperty": a new handle per call, announced under
/// "Q7R.<X>MetaProperty" into output 0.
void announceMetaProperty(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                          std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                          vplx::Slot* /*inputs*/) {
    hostCall(method.getName(), 0, inputCount, [&] {
        const vplx::PLXNameID name(metaPropertyHostName(recordMetaclass(method)));
        // The guard is armed before announce runs, so a failed announcement frees the new handle.
        // It is disarmed as soon as announce returns, since deleting after that would leave the
        // host array with a dead handle.
        HandleGuard guard{newMetaPropertyHandle(), true};
        qvArray* host = vplx::factory::basic::BindingRegistry::announce(guard.handle, name);
        guard.owned = false;
        outputs[0].setArray(host);
        markResult(outputCount);
    });
}

/// Invoker of the meta-property constructor: binds the object under
/// construction (output 0) to its handle, a new one when it has none.
void bindMetaPropertyObject(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                            std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                            vplx::Slot* /*inputs*/) {
    hostCall(method.getName(), 0, inputCount, [&] {
        const char* hostName = metaPropertyHostName(recordMetaclass(method));
        const vplx::PLXNameID name(hostName);
        qvArray* underConstruction = outputs[0].array();
        vplx::PLXInterfacePtr object = objectInput(underConstruction);
        // Checked before a handle is allocated, so this refusal has nothing to clean up.
        if (!object) raise(Msg::NullRef);
        void* existing = object->getHandle(name);
        // The guard owns the handle only if it was made here. An existing handle already belongs
        // to the object, and deleting it on a failure would leave that object pointing at freed
        // memory.
        HandleGuard guard{existing != nullptr ? existing : newMetaPropertyHandle(), existing == nullptr};
        vplx::factory::basic::BindingRegistry::announceForConstructor(guard.handle, name, underConstruction, true);
        guard.owned = false;
        markResult(outputCount);
    });
}

#define Q7RBX_METACLASS_OF(Name, IsAbstract, Supers) &metaclassOf<MetaclassId::Name>,
const MetaclassOfRecord kMetaclassOf[] = {
#define Q7R_METACLASS Q7RBX_METACLASS_OF
#include <q7r/metaclasses.def>
};
#undef Q7RBX_METACLASS_OF
// This compares the count alone. The order of the entries matters as well, because
// metaPropertyRecord picks the function by the numeric value of the id.
static_assert(sizeof(kMetaclassOf) / sizeof(kMetaclassOf[0]) == kNumMetaclasses, "one entry per metaclass");

// Returns a new record that the caller owns until it is handed to a class; both callers hold it in
// a unique_ptr up to that point.
vplx::factory::impl::MethodImpl* metaPropertyRecord(const char* name, MetaclassId id, bool constructor,
                                                    vplx::factory::impl::MethodImpl::InvokerFunction invoker) {
    const char* const noSelf[] = {nullptr};
    vplx::factory::impl::MethodImpl* record =
        constructor ? new vplx::factory::impl::VplxConstructor(name, MethodAttributes(), "")
                    : vplx::factory::impl::MethodImpl::createStatic(name, MethodAttributes(), "");
    record->setInvoker(invoker);
    // Both invokers read this body back through recordMetaclass, so it has to be set for either
    // kind of record.
    record->setBody(kMetaclassOf[static_cast<std::size_t>(id)]);
    vplx::factory::impl::Invoker::createSignatureFromList("", metaPropertyHostName(id), noSelf, 1, record->signature());
    return record;
}

} // namespace

void refuseRedefined() { raise(Msg::Redefined); }
// No value is returned because raise does not come back; the bool only gives the function the
// shape of a "has" accessor.
bool refuseHasOnSingleProperty() { raise(Msg::HasOneToOne); }
void refuseRemoveOnSingleProperty() { raise(Msg::RemoveOneToOne); }

const char* persistentText(const std::string& text) {
    // Never shrinks: the host keeps the pointers for the process. The nodes
    // of the set never move, so a pointer stays valid.
    static std::unordered_set<std::string> texts;
    // For a text that is already present, insert returns the existing node, so equal texts share
    // one pointer and repeated binding does not make the set grow.
    return texts.insert(text).first->c_str();
}

namespace {
std::string lowerFirst(std::string text) {
    // Works on ASCII letters alone and touches only the first character: "Type" becomes "type",
    // while an empty text or one that starts with another character comes back unchanged.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

/// "Precondition" -> "Preconditions", "Body" -> "Bodies", "SuperClass" ->
/// "SuperClasses".
std::string plural(const std::string& stem) {
    const std::size_t n = stem.size();
    // "Body" has 'd' before its 'y' and becomes "Bodies"; "Key" has a vowel there and becomes
    // "Keys". The length test comes first because stem[n - 2] needs two characters.
    const bool consonantY = n >= 2 && stem[n - 1] == 'y' && std::string("aeiou").find(stem[n - 2]) == std::string::npos;
    if (consonantY) return stem.substr(0, n - 1) + "ies";
    return n >= 1 && stem[n - 1] == 's' ? stem + "es" : stem + "s";
}

/// The table name without its long-name part: "Q7R_Operation_Type" -> "Type".
std::string shortName(const PropertyInfo& info) {
    const std::string name = info.name;
    const std::string prefix = std::string("Q7R_") + metaclassInfo(info.owner).name + "_";
    // A name that lacks the prefix of its own owner is returned whole, and deriveRow relies on
    // that to tell long names from short ones. A name shorter than the prefix simply compares
    // unequal.
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

/// Per metaclass and side: how often each own property was bound.
std::map<MetaclassId, std::array<std::vector<int>, 2>>& boundCounts() {
    // Slot 0 of the array is the immutable side and slot 1 the mutable one. Inside a vector the
    // position is the property's 1-based index, so element 0 stands for no property.
    static std::map<MetaclassId, std::array<std::vector<int>, 2>> counts;
    return counts;
}
} // namespace

// Never returns; the PropertyRow result type lets the call stand where a row is expected.
PropertyRow notAnOwnProperty(MetaclassId metaclass, std::string_view name) {
    raise(Msg::NotAnOwnProperty, {name, metaclassInfo(metaclass).name});
}

DerivedRow deriveRow(const PropertyRow& row) {
    const MetaclassInfo& owner = metaclassInfo(row.metaclass);
    // Row indexes start at 1, the list at 0. The checked at() turns an index of 0 or one past the
    // end into an exception instead of a stray read.
    const PropertyInfo& info = *owner.own.at(row.index - 1);
    DerivedRow d{};
    d.info = &info;
    // A name given by the row is used as it stands and its pointer is kept, so that text must
    // outlive the binding; a derived name is made persistent first.
    d.property = row.hostName != nullptr ? row.hostName : persistentText(lowerFirst(info.name));
    d.multiValued = info.isMultiValued();
    d.readOnly = info.isReadOnly();
    // Only a single-valued property that may be absent can be asked for: bounds 0..1 give true,
    // 1..1 gives false, and a multi-valued property gives false whatever its lower bound.
    d.withHas = !d.multiValued && info.lower == 0;
    const std::string stem = shortName(info);
    // A length difference means shortName cut the prefix off. "Q7R_Operation_Type" owned by
    // Operation leaves "Type", so a single-valued property gets the accessor stem "Type" and,
    // unless the row has words of its own, kLongName.
    const bool longName = stem.size() != std::char_traits<char>::length(info.name);
    // An accessor given by the row is taken literally and never made plural; only a derived stem
    // is.
    d.stem = row.accessor != nullptr ? std::string(row.accessor) : d.multiValued ? plural(stem) : stem;
    // hasWords is tested rather than the value, so a row can ask for 0 and thereby suppress
    // kLongName.
    d.words = row.hasWords ? row.words : (longName && !d.multiValued ? kLongName : 0u);
    // For a value property both type names stay as the value initialization of d left them; only
    // references have a host class to name.
    if (info.isReference()) {
        if (d.multiValued) {
            d.immutableType = Q7R::bx::detail::sequenceHostName(info.refType, false, false);
            // A read-only list still gets the mutable side's element form, but names a different
            // sequence class from a changeable one.
            d.mutableType = Q7R::bx::detail::sequenceHostName(info.refType, true, !d.readOnly);
        } else {
            d.immutableType = hostNameOf(info.refType, false);
            d.mutableType = hostNameOf(info.refType, true);
        }
    }
    return d;
}

// Self name and table are kept as bare pointers and passed on with each method added, so both must
// outlive this object.
TableRows::TableRows(vplx::PLXClass* cls, const vplx::PLXClient* client, bool isMutable, const char* selfName,
                     const IntrospectiveMethods* table) noexcept
    : factory_(cls, client), isMutable_(isMutable), selfName_(selfName), table_(table) {}

// reference and valueAccessors each call this once per row, which makes the counts a record of how
// often a property was bound. Counting comes before deriving, so a row whose derivation throws has
// been counted too.
DerivedRow TableRows::bound(const PropertyRow& row) const {
    noteBound(row.metaclass, isMutable_, row.index);
    return deriveRow(row);
}

/// One accessor over the table: 'h'as, 'r'emove, 's'et or 'g'et (the type
/// is the set and get accessors' alone).
void TableRows::accessor(char role, const std::string& stem, std::uint32_t index, const char* type,
                         bool multiValued) {
    const MethodAttributes defining = methodFlagDefining();
    // Names go through persistentText because the host keeps the pointers. Any role other than
    // 'h', 'r' or 's' is treated as a getter, and multiValued matters to the getter alone.
    switch (role) {
        case 'h': factory_.addHasMethod(persistentText("has" + stem), selfName_, table_, index, defining); break;
        case 'r': factory_.addRemoveMethod(persistentText("remove" + stem), selfName_, table_, index, defining); break;
        case 's':
            factory_.addSetMethod(persistentText("set" + stem), selfName_, table_, index, type, "value", defining);
            break;
        default:
            factory_.addGetMethod(persistentText("get" + stem), selfName_, table_, index, type, multiValued, defining);
    }
}

void TableRows::hasAndRemove(const DerivedRow& d, std::uint32_t index, bool settable) {
    // A property without "has" gets no "remove" either, even when it is settable: a mandatory
    // value can be replaced but not taken away.
    if (!d.withHas) return;
    accessor('h', d.stem, index, nullptr, false);
    if (settable) accessor('r', d.stem, index, nullptr, false);
}

void TableRows::reference(const PropertyRow& row) {
    const DerivedRow d = bound(row);
    const char* type = isMutable_ ? d.mutableType : d.immutableType;
    // A multi-valued reference never gets a setter. An optional writable single reference with
    // stem "Type" gets hasType, removeType, setType and getType on the mutable side, but only
    // hasType and getType on the immutable one.
    const bool settable = isMutable_ && !d.multiValued && !d.readOnly;
    hasAndRemove(d, row.index, settable);
    if (settable) accessor('s', d.stem, row.index, type, false);
    accessor('g', d.stem, row.index, type, d.multiValued);
    factory_.addProperty(d.property, selfName_, table_, row.index, type, d.multiValued, !settable, d.words);
}

// Adds only "has" and "remove" and returns the derived row, from which the caller can build its
// getter and setter. The value of settable is taken as the caller gives it.
DerivedRow TableRows::valueAccessors(const PropertyRow& row, bool settable) {
    DerivedRow d = bound(row);
    hasAndRemove(d, row.index, settable);
    return d;
}

const char* TableRows::getterName(const DerivedRow& d) {
    // A Boolean with stem "IsAbstract" is read through isAbstract; a Boolean "Leaf" gives getLeaf,
    // and a stem starting with "Is" on any other kind keeps the "get" prefix.
    const bool isFlag = d.info->kind == ValueKind::Boolean && d.stem.compare(0, 2, "Is") == 0;
    if (!isFlag) return persistentText("get" + d.stem);
    std::string name = d.stem;
    name[0] = 'i';
    return persistentText(name);
}

// The "Is" of a flag stays here, so isAbstract is paired with setIsAbstract.
const char* TableRows::setterName(const DerivedRow& d) { return persistentText("set" + d.stem); }

// Call this before the rows of one side are bound: it sets that side's counts back to zero, so
// binding again does not add to the earlier run. The extra element is there because indexes start
// at 1.
void beginBinding(MetaclassId metaclass, bool mutableSide) {
    std::vector<int>& counts = boundCounts()[metaclass][mutableSide ? 1 : 0];
    counts.assign(metaclassInfo(metaclass).own.size() + 1, 0);
}

void noteBound(MetaclassId metaclass, bool mutableSide, unsigned index) {
    std::vector<int>& counts = boundCounts()[metaclass][mutableSide ? 1 : 0];
    // Grows the vector for an index beyond what beginBinding laid out, or when beginBinding has
    // not run for this side.
    if (index >= counts.size()) counts.resize(index + 1, 0);
    ++counts[index];
}

std::vector<int> boundProperties(MetaclassId metaclass, bool mutableSide) {
    // Uses find rather than operator[], so a query does not create an entry that boundMetaclasses
    // would then report. In the copy returned, 0 marks a property not bound and 2 or more one
    // bound repeatedly.
    const auto found = boundCounts().find(metaclass);
    return found == boundCounts().end() ? std::vector<int>() : found->second[mutableSide ? 1 : 0];
}

// A metaclass is listed once either of its sides has been begun or counted, in ascending id order
// because the map is sorted.
std::vector<MetaclassId> boundMetaclasses() {
    std::vector<MetaclassId> ids;
    for (const auto& entry : boundCounts()) ids.push_back(entry.first);
    return ids;
}

std::vector<UnboundProperty> deliberatelyUnbound() {
    return {
#define Q7RBX_UNBOUND(Metaclass, Name, Reason) UnboundProperty{MetaclassId::Metaclass, Name, Reason},
#include <q7r_bx/metaclasses/unbound_properties.def>
    };
}

void* newMetaPropertyHandle() {
    // The single byte holds no information; it gives each live handle an address of its own.
    void* handle = new unsigned char(0);
    gMetaPropertyHandles.inc();
    return handle;
}

void deleteMetaPropertyHandle(void* handle) noexcept {
    // Null returns before the counter is touched, which keeps increments and decrements paired.
    if (handle == nullptr) return;
    delete static_cast<unsigned char*>(handle);
    gMetaPropertyHandles.dec();
}

const char* metaPropertyClassName(MetaclassId id) { return namesOf(id).className.c_str(); }
const char* metaPropertyHostName(MetaclassId id) { return namesOf(id).hostName.c_str(); }

void addMetaPropertyMethod(vplx::PLXClass* cls, MetaclassId id) {
    std::unique_ptr<vplx::factory::impl::MethodImpl> record(
        metaPropertyRecord("MetaProperty", id, false, &announceMetaProperty));
    // The record is released only as an argument of this call, so the unique_ptr covers it until
    // the class receives it.
    cls->addMethod(record.release());
}

void initializeMetaPropertyClass(vplx::PLXClass* cls, const vplx::PLXClient* client, MetaclassId id,
                                 MetaPropertyFunction lookup) {
    std::unique_ptr<vplx::factory::impl::MethodImpl> constructor(
        metaPropertyRecord(cls->getName(), id, true, &bindMetaPropertyObject));
    cls->addMethod(constructor.release());
    Q7rbxFactoryBase factory(cls, client);
    const std::vector<const PropertyInfo*>& list = metaclassInfo(id).metaProperties;
    // The number registered with each property is its position plus one, so lookup must count from
    // 1: the first entry of the list is asked for as 1.
    for (std::size_t i = 0; i < list.size(); ++i)
        factory.addMetaProperty(list[i]->name, lookup, static_cast<std::uint32_t>(i + 1));
}

void addReferenceSequenceClassInfos(vplx::PLXPackage* package, const char* name) {
    const std::string x = name;
    const std::string e = "Q7R." + x;
    const std::string ie = "Q7R.Immutable" + x;
    const std::string changeable = "A sequence of " + x + " whose values can be changed";
    const std::string modifiable = "An iterator for traversing a modifiable list of " + x + " objects";
    const std::string nonModifiable = "An iterator for traversing a non-modifiable list of Immutable" + x + " objects";
    // Rows 2 and 7 reuse the description of the row before them; host
    // scripts read these texts, so they stay as they are.
    struct SequenceRow {
        GenericRefSequenceWrapper* (*factory)(const char*, const char*, const char*, const char*, const char*);
        std::string name, description, element, iterator;
    };
    // For "Operation" the first row gives the class "Q7R.SequenceOfOperation" with element
    // "Q7R.Operation" and iterator "Q7R.OperationIterator". Each iterator name here must equal
    // "Q7R." plus a name in the iterators table below, so a change to one table has to be made in
    // the other.
    const SequenceRow sequences[] = {
        {&createSequenceOfRefClassInfo, "SequenceOf" + x, changeable, e, e + "Iterator"},
        {&createSequenceOfImmutableRefClassInfo, "SequenceOfImmutable" + x, changeable, ie, ie + "Iterator"},
        {&createImmutableSequenceOfRefClassInfo, "ImmutableSequenceOf" + x,
         "A sequence of " + x + " whose values cannot be changed", e, e + "ImmutableIterator"},
        {&createImmutableSequenceOfImmutableRefClassInfo, "ImmutableSequenceOfImmutable" + x,
         "A sequence of Immutable" + x + " whose values cannot be changed", ie, ie + "ImmutableIterator"},
    };
    for (const SequenceRow& row : sequences) {
        const std::string host = "Q7R." + row.name;
        // A factory that returns null adds no class and the loop goes on. The texts passed are
        // locals of this function, so their pointers are good only until it returns.
        if (GenericRefSequenceWrapper* info = row.factory(row.name.c_str(), row.description.c_str(), host.c_str(),
                                                          row.element.c_str(), row.iterator.c_str()))
            package->addClass(info);
    }
    struct IteratorRow {
        GenericRefIteratorWrapper* (*factory)(const char*, const char*, const char*, const char*);
        std::string name, description, element;
    };
    const IteratorRow iterators[] = {
        {&createIteratorOfRefClassInfo, x + "Iterator", modifiable, e},
        {&createIteratorOfImmutableRefClassInfo, "Immutable" + x + "Iterator", nonModifiable, ie},
        {&createImmutableIteratorOfRefClassInfo, x + "ImmutableIterator", modifiable, e},
        {&createImmutableIteratorOfImmutableRefClassInfo, "Immutable" + x + "ImmutableIterator", nonModifiable, ie},
    };
    for (const IteratorRow& row : iterators) {
        const std::string host = "Q7R." + row.name;
        if (GenericRefIteratorWrapper* info =
                row.factory(row.name.c_str(), row.description.c_str(), host.c_str(), row.element.c_str()))
            package->addClass(info);
    }
}

} // namespace Q7R::bx::frame
