// platform/q7r/src/metaclass_table.cpp - run-time descriptors built once from
// the compile-time rows of metaclasses.def.
#include "q7r/metaclass_table.h"

#include <cstring>
#include <memory>
#include <string>

namespace Q7R {
namespace {

// Maps the type name of a row to its value kind. refType is written in each case: it stays Count
// unless the name is that of a metaclass. The fixed names are tried first, so they win over a
// metaclass of the same name.
ValueKind kindOfType(const char* type, MetaclassId& refType) {
    refType = MetaclassId::Count;
    struct Row {
        const char* name;
        ValueKind kind;
    };
    // An enumeration kind used as a property type needs its row here. Without it the name falls
    // through to the last return and the constructor reports it as an unknown type.
    static const Row rows[] = {
        {"Boolean", ValueKind::Boolean},
        {"Integer", ValueKind::Integer},
        {"Real", ValueKind::Real},
        {"Double", ValueKind::Double},
        {"Single", ValueKind::Single},
        {"String", ValueKind::String},
        {"UnlimitedNatural", ValueKind::UnlimitedNatural},
        {"VisibilityKind", ValueKind::Enumeration},
        {"PersistenceKind", ValueKind::Enumeration},
        {"ParameterDirectionKind", ValueKind::Enumeration},
        {"PackageMergeKind", ValueKind::Enumeration},
        {"CloneKind", ValueKind::Enumeration},
        {"ValueObject", ValueKind::Structured},
        {"TestDefaultValue", ValueKind::Structured},
        {"Argument", ValueKind::Structured},
    };
    for (const Row& r : rows)
        if (std::strcmp(r.name, type) == 0) return r.kind;
    // Searches the compile-time rows, because the run-time classes are not built yet when the
    // properties are read.
    for (std::size_t m = 0; m < kNumMetaclasses; ++m)
        if (std::strcmp(meta::kMetaclassRows[m].name, type) == 0) {
            refType = static_cast<MetaclassId>(m);
            return ValueKind::Reference;
        }
    // An unknown type name is held as text; tableProblems() reports it.
    return ValueKind::Structured;
}

// The parts of the table point at each other: `own`, `metaProperties`, `slots` and `opposites`
// hold addresses of elements of `properties`. Once built, it may be neither copied nor grown.
struct Table {
    std::vector<PropertyInfo> properties;
    std::vector<MetaclassInfo> classes;
    std::vector<std::string> problems;

    // Builds in passes that depend on one another: properties, bare classes, ancestors, own
    // properties, listed slots, remaining slots, opposites. A pass may read what the earlier ones
    // filled for other classes, so their order matters.
    Table() {
        properties.reserve(meta::kNumOwnRows);
        for (std::size_t g = 0; g < meta::kNumOwnRows; ++g) {
            const meta::OwnRow& r = meta::kOwnRows[g];
            // The braces leave the opposites null, and the loops over them later take the first
            // null as the end.
            PropertyInfo p{};
            p.globalId = g;
            p.owner = r.cls;
            p.index = r.index;
            p.name = r.name;
            p.typeName = r.type;
            p.lower = r.lower;
            p.upper = r.upper;
            p.flags = r.flags;
            p.kind = kindOfType(r.type, p.refType);
            // Structured is also the fallback of kindOfType. The three names tested here are the
            // true structured types; another name with this kind was not recognised.
            if (p.kind == ValueKind::Structured && std::strcmp(r.type, "ValueObject") != 0 &&
                std::strcmp(r.type, "TestDefaultValue") != 0 && std::strcmp(r.type, "Argument") != 0)
                problems.push_back(std::string("unknown property type ") + r.type + " of " +
                                   meta::kMetaclassRows[static_cast<std::size_t>(r.cls)].name + "." + r.name);
            properties.push_back(p);
        }
        // The vector gets its full size at once, since the next passes reach other classes by id
        // while working on one.
        classes.resize(kNumMetaclasses);
        for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
            MetaclassInfo& c = classes[m];
            const meta::MetaclassRow& row = meta::kMetaclassRows[m];
            c.id = static_cast<MetaclassId>(m);
            c.name = row.name;
            c.hostName = std::string("Q7R.") + row.name;
            c.immutableHostName = std::string("Q7R.Immutable") + row.name;
            c.isAbstract = row.isAbstract;
            for (int k = 0; k < meta::superCount(c.id); ++k) c.supers.push_back(meta::superAt(c.id, k));
            // -1 means that this class has no slot for the property with that global id.
            c.slotOfGlobal.assign(meta::kNumOwnRows, -1);
        }
        for (MetaclassInfo& c : classes) {
            // Fills the opposite direction of `supers`. As the loop runs by id, the subclasses end
            // up in id order.
            for (MetaclassId s : c.supers) classes[static_cast<std::size_t>(s)].subclasses.push_back(c.id);
            // Ancestors, nearest first (breadth first), each once.
            std::vector<MetaclassId> queue = c.supers;
            // The queue grows while it is walked, so it is read by index. With A under B and C,
            // and both under D, the queue becomes B, C, D, D and the ancestors B, C, D: the second
            // D is already seen, and its supers are not added again.
            for (std::size_t i = 0; i < queue.size(); ++i) {
                bool seen = false;
                for (MetaclassId a : c.ancestors) seen = seen || a == queue[i];
                if (seen) continue;
                c.ancestors.push_back(queue[i]);
                for (MetaclassId s : classes[static_cast<std::size_t>(queue[i])].supers) queue.push_back(s);
            }
            // The ancestors leave out the class itself, so its own bit is set apart; conforming to
            // a class includes being that class.
            c.conforming.set(static_cast<std::size_t>(c.id));
            for (MetaclassId a : c.ancestors) c.conforming.set(static_cast<std::size_t>(a));
        }
        // From here on addresses of elements of `properties` are stored, so the vector must not
        // get another element.
        for (const PropertyInfo& p : properties) classes[static_cast<std::size_t>(p.owner)].own.push_back(&p);
        // The list rows decide which properties a class offers and in what order. A row whose
        // defining class lacks the property is reported and takes no slot.
        for (std::size_t i = 0; i < meta::kNumListRows; ++i) {
            const meta::ListRow& r = meta::kListRows[i];
            MetaclassInfo& c = classes[static_cast<std::size_t>(r.cls)];
            const PropertyInfo* found = nullptr;
            for (const PropertyInfo* p : classes[static_cast<std::size_t>(r.defining)].own)
                if (std::strcmp(p->name, r.name) == 0) found = p;
            if (found == nullptr) {
                problems.push_back(std::string(c.name) + " lists " + r.name + " from " +
                                   classes[static_cast<std::size_t>(r.defining)].name + ", which does not own it");
                continue;
            }
            // The slot number is the position in the list. It stays right because `slots` starts
            // as a copy of this list and grows at its end.
            c.slotOfGlobal[found->globalId] = static_cast<int>(c.metaProperties.size());
            c.metaProperties.push_back(found);
        }
        // A property of an ancestor that the class redefines under
        // "Q7R_<Class>_<Name>" reads and writes the redefining slot; one the
        // list leaves out gets a slot of its own after the listed ones.
        for (MetaclassInfo& c : classes) {
            // Has to be filled before slotOfName is asked below, which searches `slots` once it is
            // not empty and so also finds the slots added in this loop.
            c.slots = c.metaProperties;
            for (MetaclassId a : c.ancestors) {
                for (const PropertyInfo* p : classes[static_cast<std::size_t>(a)].own) {
                    if (c.slotOfGlobal[p->globalId] >= 0) continue;
                    // Two ancestors that own a property of the same name end up sharing a slot:
                    // the first one adds it, the second finds it here.
                    int slot = c.slotOfName(p->name);
                    if (slot < 0) {
                        slot = static_cast<int>(c.slots.size());
                        c.slots.push_back(p);
                    }
                    c.slotOfGlobal[p->globalId] = slot;
                }
            }
        }
        // Needs `own` and `conforming` of all classes, which the passes above have completed.
        resolveOpposites();
    }

    /// Reads the "Opposite" column: each name is "Class.MetaName" of a
    /// property that Class owns, typed so that it holds this property's
    /// owner, and naming this property back.
    void resolveOpposites() {
        for (PropertyInfo& p : properties) {
            const char* text = meta::kOwnRows[p.globalId].opposite;
            // Counts accepted names. A rejected one does not advance it, so the opposites stay
            // packed at the front with no null between them.
            std::size_t n = 0;
            for (std::size_t i = 0; text[i] != '\0';) {
                while (text[i] == ' ') ++i;
                const std::size_t b = i;
                while (text[i] != '\0' && text[i] != ' ') ++i;
                // Reached when blanks end the text: after "A.x  " the scan stops at the terminator
                // with no word left.
                if (b == i) break;
                const std::string word(text + b, i - b);
                const PropertyInfo* q = ownNamed(word);
                const std::string where = std::string(classes[static_cast<std::size_t>(p.owner)].name) + "." + p.name;
                // An opposite beyond kMaxOpposites is turned down here too, before the write below
                // could leave the array.
                if (q == nullptr || !p.isReference() || !q->isReference() || n == PropertyInfo::kMaxOpposites) {
                    problems.push_back("the opposite " + word + " of " + where + " is no reference property of its class");
                    continue;
                }
                if (!classes[static_cast<std::size_t>(q->owner)].conformsTo(p.refType) ||
                    !classes[static_cast<std::size_t>(p.owner)].conformsTo(q->refType))
                    problems.push_back("the opposite " + word + " of " + where + " does not hold its type");
                p.opposites[n++] = q;
            }
        }
        // The check for the way back runs as a loop of its own, because the opposite may stand
        // later in the table and has its own opposites only after the first loop is through.
        for (const PropertyInfo& p : properties)
            for (const PropertyInfo* q : p.opposites) {
                if (q == nullptr) break;
                bool back = false;
                for (const PropertyInfo* r : q->opposites) back = back || r == &p;
                if (!back)
                    problems.push_back(std::string(classes[static_cast<std::size_t>(q->owner)].name) + "." + q->name +
                                       " does not name " + classes[static_cast<std::size_t>(p.owner)].name + "." +
                                       p.name + " as its opposite");
            }
        for (PropertyInfo& p : properties) {
            // Counts the opposites, the single-valued ones and the composite ones. A composite
            // property with two single-valued opposites has single 2 and ends 2 and counts as held
            // by nesting; if one of them is multi-valued, 1 differs from 2 and it does not. A
            // property that is not composite needs exactly one opposite, and that one composite.
            // Without opposites the answer is false.
            std::size_t ends = 0, single = 0, composite = 0;
            for (const PropertyInfo* q : p.opposites) {
                if (q == nullptr) break;
                ++ends;
                single += q->isMultiValued() ? 0 : 1;
                composite += q->isComposite() ? 1 : 0;
            }
            // A single end with one composite opposite can only have been
            // given by the nesting when no value of it came otherwise.
            p.heldByNesting = ends != 0 && (p.isComposite() ? single == ends : ends == 1 && composite == 1);
            // Wider than heldByNesting: it is enough that the property is composite or that one of
            // its opposites is.
            p.nestingEnd = p.isComposite() || composite != 0;
        }
    }

    /// The property "Class.MetaName" names among Class's own, or null.
    const PropertyInfo* ownNamed(const std::string& qualified) const {
        // For "Class.Name" the dot is at 5. The length test below compares whole names, so a class
        // called ClassObject is not taken for Class because of its first letters.
        const std::size_t dot = qualified.find('.');
        if (dot == std::string::npos) return nullptr;
        for (const MetaclassInfo& c : classes)
            if (std::strlen(c.name) == dot && qualified.compare(0, dot, c.name) == 0)
                for (const PropertyInfo* q : c.own)
                    if (qualified.compare(dot + 1, std::string::npos, q->name) == 0) return q;
        return nullptr;
    }
};

// The first call builds the table. The constructor has to work on its own members and must not
// call this function, as the static is still being initialized then.
const Table& table() {
    static const Table* t = new Table;  // read during static init of other objects and at exit
    return *t;
}

} // namespace

// Picks the opposite that objects of `valueClass` really have. If several fit, the order in the
// "Opposite" column decides; null means that the class has none of them.
const PropertyInfo* PropertyInfo::oppositeFor(const MetaclassInfo& valueClass) const {
    for (const PropertyInfo* q : opposites) {
        if (q == nullptr) break;
        if (valueClass.slotOfGlobal[q->globalId] >= 0) return q;  // the class has the property: it conforms
    }
    return nullptr;
}

int MetaclassInfo::slotOfName(std::string_view metaName) const {
    // A bounded cache: the names are those of the table (and their short
    // forms); unknown names are searched each time and not remembered.
    auto it = slotByName_.find(metaName);
    if (it != slotByName_.end()) return it->second;
    const int slot = searchSlotOfName(metaName);
    // The key is a view of the copy kept in cachedNames_ and not of the caller's text, which may
    // be gone after the call. The stored strings must therefore stay where they are when the
    // container grows. Misses are left out, so a slot added later while the table is built is
    // still found.
    if (slot >= 0) slotByName_.emplace(std::string_view(cachedNames_.emplace_back(metaName)), slot);
    return slot;
}

// Tries the exact name first, then the short form of a redefinition, then the long form cut down
// to its short one. An exact match thus wins over a redefinition that answers to the same short
// name.
int MetaclassInfo::searchSlotOfName(std::string_view metaName) const {
    // While the table is being built a class may not have its slots yet; the listed properties
    // then take their place, with the same numbers.
    const std::vector<const PropertyInfo*>& layout = slots.empty() ? metaProperties : slots;
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (metaName == layout[i]->name) return static_cast<int>(i);
    // The short name of a redefinition: "Q7R_<Class>_<Name>" answers to "<Name>",
    // and a property listed under its short name answers to the long form.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        std::string_view n = layout[i]->name;
        if (n.size() > 4 && n.substr(0, 4) == "Q7R_") {
            // Looks for the underscore after the class part. In "Q7R_Class_Name" it is at 9, and
            // the text from 10 on is "Name".
            std::size_t us = n.find('_', 4);
            if (us != std::string_view::npos && n.substr(us + 1) == metaName) return static_cast<int>(i);
        }
    }
    if (metaName.size() > 4 && metaName.substr(0, 4) == "Q7R_") {
        std::size_t us = metaName.find('_', 4);
        // The rest is shorter than the name given, so the recursion comes to an end.
        if (us != std::string_view::npos) return searchSlotOfName(metaName.substr(us + 1));
    }
    return -1;
}

namespace detail {
// Null until metaclassInfoBuilding has run; after that it is the start of the class array, indexed
// by MetaclassId. The table is never destroyed, so the pointer does not go stale.
const MetaclassInfo* builtClasses = nullptr;

const MetaclassInfo& metaclassInfoBuilding(MetaclassId id) {
    const Table& t = table();
    builtClasses = t.classes.data();
    return t.classes.at(static_cast<std::size_t>(id));
}
} // namespace detail

// Accepts "Package", "Q7R.Package" and the forms with "Immutable" before the class name. The name
// is tried as it stands before "Immutable" is cut off, so a class whose real name began with that
// word would be found under it.
const MetaclassInfo* findMetaclass(std::string_view name) {
    if (name.substr(0, 4) == "Q7R.") name.remove_prefix(4);
    for (const MetaclassInfo& c : table().classes)
        if (name == c.name) return &c;
    if (name.substr(0, 9) == "Immutable") {
        name.remove_prefix(9);
        for (const MetaclassInfo& c : table().classes)
            if (name == c.name) return &c;
    }
    return nullptr;
}

const PropertyInfo& propertyInfo(std::size_t globalId) { return table().properties.at(globalId); }

// Index 1 is the first listed property; 0 and numbers past the list give null. Slots added for
// properties that the list leaves out cannot be reached by index.
const PropertyInfo* metaPropertyAt(MetaclassId id, unsigned index) {
    const MetaclassInfo& c = metaclassInfo(id);
    if (index == 0 || index > c.metaProperties.size()) return nullptr;
    return c.metaProperties[index - 1];
}

// Empty when all rows fit together; otherwise one sentence per mismatch found while the table was
// built.
std::vector<std::string> tableProblems() { return table().problems; }

} // namespace Q7R
