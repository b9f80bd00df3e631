// platform/q7r/src/serializer.cpp - XMI reader and writer over the metaclass
// table, on pugixml. Layout: q7r/serializer.h.
#include "q7r/serializer.h"

#include "q7r/library.h"
#include "q7r/model_core.h"
#include "poisoning.h"

#include <pugixml.hpp>
#include <zr/live_counts.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace Q7R {
namespace internal {
std::string textOfValue(const PropertyInfo& p, const Value& v, Deviant d);
Value parseValue(const ObjectBase& o, const PropertyInfo& p, std::string_view text);
} // namespace internal

namespace Serializer {

const char* const detail::XmiFormatLiterals::FormatStrings[kCount] = {"Standard", "MagicDraw", "Rhapsody"};
const char* const detail::XmiReferenceSchemeLiterals::FormatStrings[kCount] = {"Standard", "Extended", "Pack",
                                                                                "Export", "Any"};

XmiWriterSettings::XmiWriterSettings() : xmiVersion_("2.1") {}
XmiWriterSettings::~XmiWriterSettings() = default;
XmiWriterSettings::XmiWriterSettings(const XmiWriterSettings&) = default;
XmiWriterSettings& XmiWriterSettings::operator=(const XmiWriterSettings&) = default;

namespace {

using internal::ModelCore;
using internal::ObjectBase;
using internal::SlotRef;
using internal::Value;
namespace fs = std::filesystem;

constexpr const char* kXmiNamespace = "http://q7r/xmi";
constexpr const char* kQ7rNamespace = "http://q7r/metamodel";
constexpr const char* kRootName = "xmi:XMI";
constexpr const char* kFormatAttribute = "q7r:format";
constexpr const char* kUnparented = "Unparented";
constexpr const char* kTypePrefix = "q7r:";
/// What names the stereotype a stereotype object instantiates: written as
/// a reference, though it is held beside the object's slots.
constexpr const char* kStereotype = "q7r:stereotype";

long long gFailAfterBytes = -1;

[[noreturn]] void fail(const std::string& message) { q7rAssertAlways(message.c_str()); }

/// Properties a file carries: stored ones, not a model's own address.
bool isWritten(const PropertyInfo& p) { return p.isContent(); }

bool isModelObject(const ObjectBase& o) { return o.ownedCore() != nullptr; }

/// The file a URI names: a plain path or a file:// URI.
bool filePathOfUri(const std::string& uri, std::string& path) {
    if (uri.empty()) return false;
    if (uri.rfind("file://", 0) == 0) {
        path = uri.substr(7);
        return !path.empty();
    }
    if (uri.find("://") != std::string::npos || uri.rfind("urn:", 0) == 0) return false;
    path = uri;
    return true;
}

std::string uriOfModel(const ObjectBase& modelObject, Deviant d) {
    const int slot = modelObject.metaclass().slotOfName("Uri");
    if (slot < 0) return std::string();
    Value v = modelObject.firstValue(d, slot);
    const auto* text = std::get_if<std::string>(&v);
    return text != nullptr ? *text : std::string();
}

fs::path absolutePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec) p = fs::absolute(fs::path(path)).lexically_normal();
    return p;
}

std::string toHex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool fromHex(const char* hex, std::string& out) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; hex[i] != '\0'; i += 2) {
        const int a = nibble(hex[i]);
        const int b = hex[i + 1] == '\0' ? -1 : nibble(hex[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back(static_cast<char>(a * 16 + b));
    }
    return true;
}

/// What a file needs of a metaclass, worked out once: the slots it writes
/// (composite ones apart, they decide the nesting) and its element type.
struct ClassPlan {
    const MetaclassInfo* cls;
    std::vector<std::size_t> written;    ///< stored slots, in slot order
    std::vector<std::size_t> composite;  ///< the stored composite reference slots among them
    std::vector<std::size_t> plain;      ///< the others
    std::vector<std::size_t> references; ///< the reference slots among the others
    std::string typeName;                ///< "q7r:<Class>"
    bool stereotyped = false;            ///< its objects instantiate a stereotype
};

const std::vector<ClassPlan>& classPlans() {
    static const std::vector<ClassPlan> plans = [] {
        std::vector<ClassPlan> all(kNumMetaclasses);
        for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
            const MetaclassInfo& c = metaclassInfo(static_cast<MetaclassId>(m));
            ClassPlan& plan = all[m];
            plan.cls = &c;
            plan.typeName = std::string(kTypePrefix) + c.name;
            plan.stereotyped = c.conformsTo(MetaclassId::StereotypeObject);
            for (std::size_t s = 0; s < c.slots.size(); ++s) {
                const PropertyInfo& p = *c.slots[s];
                if (!isWritten(p)) continue;
                plan.written.push_back(s);
                if (p.isReference() && p.isComposite())
                    plan.composite.push_back(s);
                else
                    plan.plain.push_back(s);
                if (p.isReference() && !p.isComposite()) plan.references.push_back(s);
            }
        }
        return all;
    }();
    return plans;
}

/// The plan of an object's class, without looking the class up.
const ClassPlan& planOf(const ObjectBase& o) { return classPlans()[static_cast<std::size_t>(o.metaclassId())]; }

// ---------------------------------------------------------------------------
// Traversal: the objects a file holds, in document order

/// No slot: an entry of no holder's composite slot (the top, or one of no
/// container).
constexpr std::uint16_t kNoSlot = 0xFFFFu;

struct Entry {
    const ObjectBase* object;
    const char* slotName;    ///< the element name under the parent
    const internal::ObjectState* state;  ///< as the written deviant shows it
    const ClassPlan* plan;               ///< of the object's class
    int parent;              ///< index of the containing entry, -1 for the top
    std::uint32_t nested = 0;            ///< entries the walk placed under this one
    std::uint32_t compositeValues = 0;   ///< the values of its composite slots, when `bare`
    /// Known to hold no value but in its composite slots (its state need
    /// not be read again when those are all nested).
    bool bare = false;
    std::uint16_t slot = kNoSlot;        ///< the parent's composite slot that holds it
};

/// What the outline of a model knows of an object beyond its state.
struct Summary {
    std::uint32_t compositeValues = 0;
    bool bare = false;
};

Summary summaryOf(const internal::ObjectState& s, const ClassPlan& plan) {
    Summary r;
    if (s.slots.block() == nullptr) {
        r.bare = true;
        return r;
    }
    for (std::size_t slot : plan.composite) r.compositeValues += static_cast<std::uint32_t>(s.slots[slot].size());
    r.bare = std::all_of(plan.plain.begin(), plan.plain.end(), [&](std::size_t slot) { return s.slots[slot].empty(); });
    return r;
}

// The objects of a large model lie scattered in memory; a write asks for the
// slot tables and value lists it reads next before it reads them, so it does
// not wait on each in turn. Hints only: what is written never depends on them.

// Each asks for what is read next and no more: asking for more costs a large
// model more than it saves.

/// Where the slots of a state end (the start of its slot table).
void prefetchTable(const internal::ObjectState* s) {
    if (s == nullptr || s->slots.block() == nullptr) return;
    constexpr std::size_t kLine = 64;
    const char* ends = static_cast<const char*>(s->slots.block());
    const std::size_t bytes = s->slots.endsBytes();
    for (std::size_t at = 0; at < bytes; at += kLine) __builtin_prefetch(ends + at);
}

/// The first value of each non-empty slot among `slots` (their table read).
void prefetchValues(const internal::ObjectState* s, const std::vector<std::size_t>& slots) {
    if (s == nullptr || s->slots.block() == nullptr) return;
    for (std::size_t k : slots) {
        const internal::SlotValues values = s->slots[k];
        if (values.empty()) continue;
        // A value may span two lines.
        __builtin_prefetch(values.data());
        __builtin_prefetch(reinterpret_cast<const char*>(values.data()) + sizeof(Value) - 1);
    }
}

/// What a write reads of an object another one refers to: its model, place
/// and first state (the first lines of the object).
void prefetchTarget(const ObjectBase* o) {
    __builtin_prefetch(o);
    __builtin_prefetch(reinterpret_cast<const char*>(o) + 40);
}

/// Calls `to` with each object the values of `slots` of a state refer to.
template <class To>
void forEachTarget(const internal::ObjectState* s, const std::vector<std::size_t>& slots, To&& to) {
    if (s == nullptr || s->slots.block() == nullptr) return;
    for (std::size_t k : slots)
        for (const Value& v : s->slots[k])
            if (const auto* r = std::get_if<SlotRef>(&v))
                if (r->get() != nullptr) to(r->get());
}

/// Objects' stored values as one deviant shows them. What a slot shows is
/// ObjectBase::values of a stored property.
class StateView {
public:
    explicit StateView(Deviant d) : d_(d), core_(ModelCore::ofDeviant(d)) {}
    Deviant deviant() const noexcept { return d_; }
    /// The state `o` shows here, or null when it does not exist here. An
    /// object of the deviant's model with a state of its own there shows
    /// that state; the library's lookup decides every other case.
    const internal::ObjectState* state(const ObjectBase* o) const {
        if (core_ != nullptr && o->model() == core_)
            if (const internal::ObjectState* own = o->ownState(d_.getId())) return own->alive ? own : nullptr;
        return o->existsIn(d_) ? &o->readState(d_) : nullptr;
    }
    bool visible(const ObjectBase* target, const ObjectBase& holder) const {
        if (target == nullptr) return false;
        if (target->model() == holder.model() || target->model() == nullptr) return state(target) != nullptr;
        return target->existsIn(target->model()->root());
    }
    template <class F>
    void forEach(const ObjectBase& o, std::size_t slot, F&& f) const {
        forEachIn(state(&o), o, slot, std::forward<F>(f));
    }
    /// forEach over `s`, the state `o` shows here.
    template <class F>
    void forEachIn(const internal::ObjectState* s, const ObjectBase& o, std::size_t slot, F&& f) const {
        if (s == nullptr) return;
        for (const Value& v : s->slots[slot]) {
            if (const auto* r = std::get_if<SlotRef>(&v))
                if (!visible(r->get(), o)) continue;
            f(v);
        }
    }
    /// The values a slot shows, into `out` (cleared first); they stay
    /// valid while the states are not changed.
    void values(const internal::ObjectState* s, const ObjectBase& o, std::size_t slot,
                std::vector<const Value*>& out) const {
        out.clear();
        forEachIn(s, o, slot, [&](const Value& v) { out.push_back(&v); });
    }
    const ObjectBase* container(const ObjectBase* o) const {
        const internal::ObjectState* s = state(o);
        if (s == nullptr || s->owner == nullptr || state(s->owner) == nullptr) return nullptr;
        return s->owner;
    }

private:
    Deviant d_;
    const ModelCore* core_;
};

/// Where the objects of one model stand in a file: by their index in the
/// model (the Model object apart).
class Places {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit Places(const ModelCore* core) { reset(core); }
    /// No places, for the objects of `core` (the list's memory kept).
    void reset(const ModelCore* core) {
        core_ = core;
        modelObject_ = kNone;
        if (core_ != nullptr)
            byIndex_.assign(core_->objects().size(), kNone);
        else
            byIndex_.clear();
    }
    /// The place of `o`, npos when it has none (of another model too).
    std::size_t find(const ObjectBase* o) const noexcept {
        if (o == nullptr || core_ == nullptr || o->model() != core_) return npos;
        if (o == core_->modelObject()) return modelObject_ == kNone ? npos : modelObject_;
        return atIndex(o->indexInModel());
    }
    /// Asks for where find(o) looks (a hint; `o` read already).
    void prefetch(const ObjectBase* o) const noexcept {
        if (o != nullptr && o->model() == core_ && o->indexInModel() < byIndex_.size())
            __builtin_prefetch(&byIndex_[o->indexInModel()]);
    }
    /// The place of the model's object at `index` of its list, or npos.
    std::size_t atIndex(std::uint32_t index) const noexcept {
        return index < byIndex_.size() && byIndex_[index] != kNone ? byIndex_[index] : npos;
    }
    /// Gives `o` (of this model, at `index` of its list or kNoIndex) the
    /// place `place`; false when it had one.
    bool insert(const ObjectBase* o, std::uint32_t index, std::size_t place) {
        std::uint32_t* at = nullptr;
        if (index < byIndex_.size()) {
            at = &byIndex_[index];
        } else if (o == core_->modelObject()) {
            at = &modelObject_;
        } else {
            return false;  // not among the model's objects
        }
        if (*at != kNone) return false;
        *at = static_cast<std::uint32_t>(place);
        return true;
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    const ModelCore* core_ = nullptr;
    std::vector<std::uint32_t> byIndex_;
    std::uint32_t modelObject_ = kNone;
};

/// The objects of a file in document order, and each one's place in it.
struct Traversal {
    std::vector<Entry> order;
    Places index;
};

/// One object the walk has met and not yet placed.
struct Pending {
    const ObjectBase* object;
    std::uint32_t index;  ///< in its model's object list, or kNoIndex
    int parent;
    const char* name;
    const internal::ObjectState* state;
    const ClassPlan* plan;
    Summary summary;
    std::uint32_t first = 0, end = 0;  ///< its children in the outline, when outlined
    std::uint16_t slot = kNoSlot;      ///< the parent's composite slot that holds it
};

/// What a walk over a whole model needs of each of its objects (by index in
/// the model's list): the state the deviant shows, the class plan, the
/// composite children the walk may nest and whether anything else is held
/// (most objects of a large model hold little of their own). Worked out in
/// one pass over the list, which lies in memory about as the objects were
/// made, asking for each object's memory some steps before it is read; the
/// walk itself then reads only these lists.
class ModelOutline {
public:
    struct Child {
        const ObjectBase* object;
        std::uint32_t index;
        std::uint16_t slot;  ///< the holder's slot
        const char* name;
    };

    /// Outlines the objects of `core` as `view` shows them; the lists of an
    /// earlier outline are refilled in place.
    void outline(const ModelCore& core, const StateView& view) {
        objects_ = &core.objects();
        plans_ = &classPlans();
        const std::vector<ObjectBase*>& objects = *objects_;
        const std::size_t n = objects.size();
        known_.resize(n + 1);
        children_.clear();
        children_.reserve(n);
        childrenFollow_ = true;
        constexpr std::size_t kObjectAhead = 32, kStateAhead = 16, kChildrenAhead = 8;
        for (std::size_t i = 0; i < std::min(n, kStateAhead); ++i) resolve(i, view);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kObjectAhead < n) prefetchObject(objects[i + kObjectAhead]);
            if (i + kStateAhead < n) resolve(i + kStateAhead, view);
            if (i + kChildrenAhead < n)
                if (const internal::ObjectState* s = known_[i + kChildrenAhead].state)
                    for (std::size_t slot : known_[i + kChildrenAhead].plan->composite)
                        for (const Value& v : s->slots[slot])
                            if (const auto* r = std::get_if<SlotRef>(&v)) prefetchObject(r->get());
            Known& k = known_[i];
            k.first = static_cast<std::uint32_t>(children_.size());
            if (k.state != nullptr) {
                collect(*k.state, *k.plan, core, children_);
                k.summary = summaryOf(*k.state, *k.plan);
                for (std::size_t c = k.first; c < children_.size(); ++c)
                    childrenFollow_ = childrenFollow_ && children_[c].index > i && children_[c].index < n;
            } else {
                k.summary = Summary();
            }
        }
        known_[n] = {nullptr, nullptr, Summary(), static_cast<std::uint32_t>(children_.size())};
    }

    /// Whether each child the outline found comes after its holder in the
    /// model's list. Then no object holds itself through others, and
    /// `placeInListOrder` can place the model.
    bool childrenFollow() const noexcept { return childrenFollow_; }

    /// The children of `s`, the state `o` shows (of the model's content
    /// only; each to be placed if it shows here), in slot and value order.
    static void collect(const internal::ObjectState& s, const ClassPlan& plan, const ModelCore& core,
                        std::vector<Child>& out) {
        for (std::size_t slot : plan.composite) {
            const char* name = plan.cls->slots[slot]->name;
            for (const Value& v : s.slots[slot]) {
                const ObjectBase* child = std::get<SlotRef>(v).get();
                if (child == nullptr || child->model() != &core) continue;
                out.push_back({child, child->indexInModel(), static_cast<std::uint16_t>(slot), name});
            }
        }
    }

    std::size_t size() const noexcept { return known_.size() - 1; }
    const ObjectBase* object(std::size_t i) const noexcept { return (*objects_)[i]; }
    const internal::ObjectState* state(std::size_t i) const noexcept { return known_[i].state; }
    const ClassPlan* plan(std::size_t i) const noexcept { return known_[i].plan; }
    Summary summary(std::size_t i) const noexcept { return known_[i].summary; }
    std::uint32_t firstChild(std::size_t i) const noexcept { return known_[i].first; }
    std::uint32_t endChild(std::size_t i) const noexcept { return known_[i + 1].first; }
    const Child& child(std::uint32_t k) const noexcept { return children_[k]; }
    const std::vector<Child>& children() const noexcept { return children_; }

    // The walk's own lists, kept with the outline for the next walk.
    std::vector<Pending> stack;
    std::vector<Child> found;
    std::vector<std::uint32_t> sizes;  ///< placeInListOrder's: the entries of each object's subtree, 0 when it does not show

private:
    struct Known {
        const internal::ObjectState* state;
        const ClassPlan* plan;
        Summary summary;
        std::uint32_t first;  ///< its children: children_[first, known_[i + 1].first)
    };

    /// What the outline reads of an object (its class, model, place and
    /// first state) comes first in it and spans two lines at most.
    static void prefetchObject(const ObjectBase* o) {
        __builtin_prefetch(o);
        __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
    }

    void resolve(std::size_t i, const StateView& view) {
        const ObjectBase* o = (*objects_)[i];
        Known& k = known_[i];
        k.state = view.state(o);
        k.plan = &(*plans_)[static_cast<std::size_t>(o->metaclassId())];
        if (k.state != nullptr && k.state->slots.block() != nullptr) {
            // Where each slot ends, then the first values.
            __builtin_prefetch(k.state->slots.block());
            __builtin_prefetch(static_cast<const char*>(k.state->slots.block()) + 64);
        }
    }

    const std::vector<ObjectBase*>* objects_ = nullptr;
    const std::vector<ClassPlan>* plans_ = nullptr;
    bool childrenFollow_ = true;
    std::vector<Known> known_;  ///< one more than the objects: where the last one's children end
    std::vector<Child> children_;
};

/// Whether `o` starts a tree of its own in a model's file: nothing contains
/// it, and it is a class object.
bool startsTree(const ObjectBase& o, const StateView& view) {
    return view.container(&o) == nullptr && const_cast<ObjectBase&>(o).castToMetaclass(MetaclassId::ClassObject) != nullptr;
}

/// The same document order as the walk below, for a whole model whose every
/// child comes after its holder in the model's list (`outline` made, `t`
/// reset): each subtree's size summed from the end of the list, then each
/// object given its place from its holder's, both in list order, so that
/// the model's memory is read in order. False when an object is held twice
/// (the walk then decides where it goes); `t` is to be reset then.
bool placeInListOrder(const ObjectBase& top, const StateView& view, Traversal& t, ModelOutline& outline) {
    const std::size_t n = outline.size();
    std::vector<std::uint32_t>& sizes = outline.sizes;
    sizes.resize(n);
    for (std::size_t i = n; i-- > 0;) {
        std::uint32_t size = 0;
        if (outline.state(i) != nullptr) {
            size = 1;
            for (std::uint32_t k = outline.firstChild(i); k != outline.endChild(i); ++k)
                size += sizes[outline.child(k).index];
        }
        sizes[i] = size;
    }
    std::vector<Entry>& order = t.order;
    Places& seen = t.index;
    order.assign(n + 1, Entry{});
    // A holder gives each child its place, its parent and its element name;
    // the child fills in the rest when the sweep reaches it.
    auto placeChildren = [&](std::size_t at, std::uint32_t first, std::uint32_t end,
                             const std::vector<ModelOutline::Child>& children) {
        std::size_t next = at + 1;
        for (std::uint32_t k = first; k != end; ++k) {
            const ModelOutline::Child& c = children[k];
            if (sizes[c.index] == 0) continue;  // it does not show
            if (!seen.insert(c.object, c.index, next)) return false;
            order[next].parent = static_cast<int>(at);
            order[next].slotName = c.name;
            order[next].slot = c.slot;
            ++order[at].nested;
            next += sizes[c.index];
        }
        return true;
    };
    const internal::ObjectState* topState = view.state(&top);
    seen.insert(&top, top.indexInModel(), 0);
    order[0] = {&top, nullptr, topState, &planOf(top), -1, 0, 0, false};
    std::size_t end = 1;  // where the next tree of its own begins
    if (topState != nullptr) {
        std::vector<ModelOutline::Child>& found = outline.found;
        found.clear();
        ModelOutline::collect(*topState, planOf(top), *top.model(), found);
        for (const ModelOutline::Child& c : found) {
            if (c.index >= n) return false;
            end += sizes[c.index];
        }
        if (!placeChildren(0, 0, static_cast<std::uint32_t>(found.size()), found)) return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const internal::ObjectState* state = outline.state(i);
        if (state == nullptr) continue;
        const ObjectBase* o = outline.object(i);
        std::size_t at = seen.atIndex(i);
        if (at == Places::npos) {
            if (o == &top || !startsTree(*o, view)) continue;
            at = end;
            end += sizes[i];
            seen.insert(o, i, at);
            order[at].parent = 0;
            order[at].slotName = kUnparented;
        }
        Entry& e = order[at];
        e.object = o;
        e.state = state;
        e.plan = outline.plan(i);
        e.compositeValues = outline.summary(i).compositeValues;
        e.bare = outline.summary(i).bare;
        if (!placeChildren(at, outline.firstChild(i), outline.endChild(i), outline.children())) return false;
    }
    order.resize(end);
    return true;
}

/// Pre-order over composite content, then (for a model) the objects nothing
/// contains, into `t` (refilled). Iterative: nesting depth is the model's,
/// not the stack's. `outline` holds the lists of the walk between walks.
void traverseInto(const ObjectBase& top, const StateView& view, Traversal& t, ModelOutline& outline) {
    const ModelCore* core = top.model();
    std::vector<Entry>& order = t.order;
    order.clear();
    t.index.reset(core);
    Places& seen = t.index;
    // A whole model is outlined first; the content of one object is read
    // as the walk meets it.
    const bool outlined = isModelObject(top) && top.ownedCore() == core;
    if (outlined) {
        outline.outline(*core, view);
        if (outline.childrenFollow() && placeInListOrder(top, view, t, outline)) return;
        order.clear();
        t.index.reset(core);
    }
    const std::size_t outlinedSize = outlined ? outline.size() : 0;
    if (core != nullptr) order.reserve(core->objects().size() + 1);
    constexpr std::uint32_t kNoIndex = ObjectBase::kNoIndex;
    auto pending = [&](const ObjectBase* o, std::uint32_t index, int parent, const char* name,
                       std::uint16_t slot) -> Pending {
        if (index < outlinedSize)
            return {o,
                    index,
                    parent,
                    name,
                    outline.state(index),
                    outline.plan(index),
                    outline.summary(index),
                    outline.firstChild(index),
                    outline.endChild(index),
                    slot};
        return {o, index, parent, name, view.state(o), &planOf(*o), Summary(), 0, 0, slot};
    };
    std::vector<Pending>& stack = outline.stack;
    std::vector<ModelOutline::Child>& found = outline.found;
    stack.clear();
    auto run = [&](const ObjectBase* start, int parent, const char* name) {
        stack.push_back(pending(start, core != nullptr && start->model() == core ? start->indexInModel() : kNoIndex,
                                parent, name, kNoSlot));
        while (!stack.empty()) {
            // An object reached twice (held in two composite slots) is
            // placed once, where the walk meets it first.
            Pending p = stack.back();
            stack.pop_back();
            if (!seen.insert(p.object, p.index, order.size())) continue;
            const int index = static_cast<int>(order.size());
            order.push_back(
                {p.object, p.name, p.state, p.plan, p.parent, 0, p.summary.compositeValues, p.summary.bare, p.slot});
            if (p.parent >= 0 && std::string_view(p.name) != kUnparented) ++order[static_cast<std::size_t>(p.parent)].nested;
            if (p.state == nullptr) continue;
            // Pushed last to first, so that the first child is placed next;
            // a child shows when it has a state here.
            const std::size_t base = stack.size();
            const ModelOutline::Child* children = outline.children().data() + p.first;
            const ModelOutline::Child* end = outline.children().data() + p.end;
            if (p.index >= outlinedSize) {
                found.clear();
                ModelOutline::collect(*p.state, *p.plan, *core, found);
                children = found.data();
                end = children + found.size();
            }
            for (; children != end; ++children) {
                Pending child = pending(children->object, children->index, index, children->name, children->slot);
                if (child.state != nullptr) stack.push_back(child);
            }
            std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(base), stack.end());
        }
    };
    run(&top, -1, nullptr);
    if (outlined) {
        for (std::uint32_t i = 0; i < outline.size(); ++i) {
            const ObjectBase* o = outline.object(i);
            if (o != &top && seen.atIndex(i) == Places::npos && outline.state(i) != nullptr && startsTree(*o, view))
                run(o, 0, kUnparented);
        }
    } else if (isModelObject(top)) {
        for (const ObjectBase* o : top.ownedCore()->objects())
            if (o != &top && seen.find(o) == Places::npos && view.state(o) != nullptr && startsTree(*o, view))
                run(o, 0, kUnparented);
    }
}

/// traverseInto with lists of its own.
Traversal traverse(const ObjectBase& top, const StateView& view) {
    Traversal t{{}, Places(nullptr)};
    ModelOutline outline;
    traverseInto(top, view, t, outline);
    return t;
}

std::string idOf(std::size_t index) { return "id" + std::to_string(index + 1); }

/// idOf(index) into `out` (room for 24 characters), without a string; its length.
std::size_t formatId(std::size_t index, char* out) {
    char digits[20];
    std::size_t n = 0;
    for (std::size_t v = index + 1; v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    out[0] = 'i';
    out[1] = 'd';
    for (std::size_t k = 0; k < n; ++k) out[2 + k] = digits[n - 1 - k];
    out[2 + n] = '\0';
    return 2 + n;
}

/// The bytes past its end a text the reader compares may be read (see
/// sameText, under Reading).
constexpr std::size_t kTextPadding = 64;

/// The ids a writer gives the objects of a file in order, "id1", "id2",
/// ..., each made from the one before.
class SequentialId {
public:
    const char* text() const noexcept { return text_; }
    std::size_t size() const noexcept { return size_; }
    /// Becomes the id of the next object.
    void advance() noexcept {
        std::size_t i = size_;
        while (i > 2 && text_[i - 1] == '9') text_[--i] = '0';
        if (i > 2) {
            ++text_[i - 1];
            return;
        }
        text_[2] = '1';  // 9...9 + 1
        text_[size_++] = '0';
    }

private:
    char text_[kTextPadding] = "id1";  // room for sameText
    std::size_t size_ = 3;
};

// ---------------------------------------------------------------------------
// Writing

/// Text being made, appended through a cursor: a piece makes room for
/// what it puts once, then its bytes go in without further checks. The
/// storage is the caller's string, kept between writes (its size is the
/// room, not the text).
class TextOut {
public:
    explicit TextOut(std::string& storage) : storage_(storage) {
        if (storage_.size() < kInitialRoom) storage_.resize(kInitialRoom);
        begin_ = cursor_ = &storage_[0];
        end_ = begin_ + storage_.size();
    }
    const char* data() const noexcept { return begin_; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(cursor_ - begin_); }
    bool empty() const noexcept { return cursor_ == begin_; }
    void clear() noexcept { cursor_ = begin_; }
    /// Drops what was put after the first `size` characters.
    void truncate(std::size_t size) noexcept { cursor_ = begin_ + size; }

    /// Room for `n` more characters, where they go (then `advance`).
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n) grow(n);
        return cursor_;
    }
    void advance(char* to) noexcept { cursor_ = to; }

    void put(char c) {
        *room(1) = c;
        ++cursor_;
    }
    void put(const char* text, std::size_t n) {
        std::memcpy(room(n), text, n);
        cursor_ += n;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    template <std::size_t N>
    void put(const char (&literal)[N]) {
        put(literal, N - 1);
    }
    void put(const TextOut& other) { put(other.data(), other.size()); }

private:
    static constexpr std::size_t kInitialRoom = 16 * 1024;

    void grow(std::size_t n) {
        const std::size_t used = size();
        storage_.resize(std::max(2 * storage_.size(), used + n));
        begin_ = &storage_[0];
        cursor_ = begin_ + used;
        end_ = begin_ + storage_.size();
    }

    std::string& storage_;
    char* begin_;
    char* cursor_;
    char* end_;
};

/// What escaping asks of each byte: whether an attribute value escapes
/// it, whether a text escapes it, and whether it may make a text that XML
/// does not carry unchanged (a text XML carries is valid UTF-8 without
/// control characters but tab and line feed).
enum : unsigned char { kEscapedInAttribute = 1, kEscapedInText = 2, kAsked = 4 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        of[static_cast<unsigned char>('&')] = kEscapedInAttribute | kEscapedInText;
        of[static_cast<unsigned char>('<')] = kEscapedInAttribute | kEscapedInText;
        of[static_cast<unsigned char>('>')] = kEscapedInText;
        of[static_cast<unsigned char>('"')] = kEscapedInAttribute;
        for (int c = 0; c < 0x20; ++c)
            of[c] = static_cast<unsigned char>(kEscapedInAttribute | kAsked |
                                               (c == '\t' || c == '\n' || c == '\r' ? 0 : kEscapedInText));
        for (int c = 0x7f; c < 0x100; ++c) of[c] = kAsked;
    }
};
constexpr ByteClasses kByteClasses{};

/// The escape of a byte that `kByteClasses` marks as escaped, into `out`
/// (room for 6); its length.
std::size_t escapeOf(unsigned char ch, char* out) {
    switch (ch) {
    case '&': std::memcpy(out, "&amp;", 5); return 5;
    case '<': std::memcpy(out, "&lt;", 4); return 4;
    case '>': std::memcpy(out, "&gt;", 4); return 4;
    case '"': std::memcpy(out, "&quot;", 6); return 6;
    default:
        out[0] = '&';
        out[1] = '#';
        out[2] = static_cast<char>('0' + ch / 10);
        out[3] = static_cast<char>('0' + ch % 10);
        out[4] = ';';
        return 5;
    }
}

/// The bytes of a UTF-8 sequence that starts at `text[i]` (a byte of 0x80
/// or more): its lead byte, then its continuation bytes; 0 when it is none.
std::size_t utf8Length(const char* text, std::size_t i, std::size_t size) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int n = c >= 0xc2 && c < 0xe0 ? 1 : c >= 0xe0 && c < 0xf0 ? 2 : c >= 0xf0 && c < 0xf5 ? 3 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= size) return 0;
    for (int k = 1; k <= n; ++k)
        if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xc0) != 0x80) return 0;
    return static_cast<std::size_t>(n) + 1;
}

/// `text` into `to` with XML's special characters escaped as pugixml
/// escapes them in an attribute value (`inAttribute`: &, <, " and every
/// control character) or in a text (&, <, > and the control characters
/// but tab, line feed and carriage return). With `checked`, only a text
/// that XML carries unchanged: false, and `to` left as it was, for any other.
bool putEscaped(TextOut& to, const char* text, std::size_t size, bool inAttribute, bool checked) {
    const unsigned char escaped = inAttribute ? kEscapedInAttribute : kEscapedInText;
    const unsigned char stops = static_cast<unsigned char>(escaped | (checked ? kAsked : 0));
    const std::size_t before = to.size();
    std::size_t run = 0;  // not yet copied
    for (std::size_t i = 0; i < size;) {
        const auto ch = static_cast<unsigned char>(text[i]);
        const unsigned char cls = kByteClasses.of[ch];
        if ((cls & stops) == 0) {
            ++i;
            continue;
        }
        if (checked && (cls & kAsked) != 0) {
            if (ch >= 0x80) {
                const std::size_t n = utf8Length(text, i, size);
                if (n == 0) {
                    to.truncate(before);
                    return false;
                }
                i += n;
                continue;
            }
            if (ch != '\t' && ch != '\n') {  // the other control characters and DEL
                to.truncate(before);
                return false;
            }
            if ((cls & escaped) == 0) {
                ++i;
                continue;
            }
        }
        char* at = to.room(i - run + 6);
        std::memcpy(at, text + run, i - run);
        at += i - run;
        at += escapeOf(ch, at);
        to.advance(at);
        run = ++i;
    }
    to.put(text + run, size - run);
    return true;
}

/// The length of `text` up to its first zero (a C string's view of it).
std::size_t cLength(std::string_view text) {
    const void* zero = std::memchr(text.data(), 0, text.size());
    return zero == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(zero) - text.data());
}

/// ` name="value"`, the value escaped.
void putAttribute(TextOut& to, std::string_view name, const char* value, std::size_t size) {
    to.put(' ');
    to.put(name);
    to.put("=\"");
    putEscaped(to, value, size, true, false);
    to.put('"');
}
void putAttribute(TextOut& to, std::string_view name, const char* value) {
    putAttribute(to, name, value, std::strlen(value));
}

/// formatId(index) into `to`.
void putId(TextOut& to, std::size_t index) {
    char* at = to.room(24);
    to.advance(at + formatId(index, at));
}

/// The decimal digits of `value` (and its sign) into `out` (room for 20);
/// their length: what std::to_string gives.
std::size_t formatInteger(std::int64_t value, char* out) {
    char digits[20];
    std::size_t n = 0;
    std::uint64_t v = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::size_t k = 0;
    if (value < 0) out[k++] = '-';
    while (n > 0) out[k++] = digits[--n];
    return k;
}

/// The text of a value as internal::textOfValue makes it, without making a
/// string where it need not: a string's own text, numbers into `digits`
/// (room for 24), the rest into `scratch`. `plain` tells a text that needs
/// neither escaping nor asking whether XML carries it.
std::string_view valueText(const PropertyInfo& p, const Value& v, Deviant d, char* digits, std::string& scratch,
                           bool& plain) {
    plain = true;
    switch (p.kind) {
    case ValueKind::Boolean: return std::get<bool>(v) ? std::string_view("true") : std::string_view("false");
    case ValueKind::Integer: return std::string_view(digits, formatInteger(std::get<std::int64_t>(v), digits));
    case ValueKind::UnlimitedNatural: {
        const auto w = static_cast<std::uint32_t>(std::get<std::int64_t>(v));
        if (w == UnlimitedNatural::kUnlimitedWord) return std::string_view("*");
        return std::string_view(digits, formatInteger(static_cast<std::int64_t>(w), digits));
    }
    case ValueKind::String:
    case ValueKind::Structured: {
        plain = false;
        const std::string& text = std::get<std::string>(v);
        return std::string_view(text);
    }
    default:
        plain = false;
        scratch = internal::textOfValue(p, v, d);
        return std::string_view(scratch);
    }
}

/// What a file needs of the names of a class's slots, worked out once: each
/// slot's name, as a view.
const std::vector<std::vector<std::string_view>>& slotNames() {
    static const std::vector<std::vector<std::string_view>> names = [] {
        std::vector<std::vector<std::string_view>> all(kNumMetaclasses);
        for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
            const MetaclassInfo& c = metaclassInfo(static_cast<MetaclassId>(m));
            for (const PropertyInfo* p : c.slots) all[m].emplace_back(p->name);
        }
        return all;
    }();
    return names;
}

/// Writes a traversal's document as text, in the form pugixml saves one
/// (two spaces a level, " />" closing an empty element, a value's text on
/// its element's line, pugixml's escapes), without building the document:
/// a write costs little more than the text it makes.
class DocumentWriter {
public:
    DocumentWriter(const XmiWriterSettings& settings, const fs::path& target)
        : settings_(settings), targetDir_(target.parent_path()), content_(contentStorage_) {}

    /// Writes the document of `traversal` to `out`; `storage` is scratch.
    void write(pugi::xml_writer& out, const Traversal& traversal, StateView& view, std::string& storage) {
        const std::vector<Entry>& order = traversal.order;
        TextOut text(storage);
        out_ = &out;
        text_ = &text;
        view_ = &view;
        order_ = &order;
        local_ = &traversal.index;
        names_ = &slotNames();
        text.put("<?xml version=\"1.0\"?>\n<");
        text.put(kRootName, std::strlen(kRootName));
        const std::string& version = settings_.getXmiVersion();
        putAttribute(text, "xmi:version", version.data(), cLength(version));
        putAttribute(text, "xmlns:xmi", kXmiNamespace);
        putAttribute(text, "xmlns:q7r", kQ7rNamespace);
        putAttribute(text, kFormatAttribute, settings_.getOutputFormat().toString());
        text.put(">\n");
        open_.clear();
        const bool uuids = settings_.getSerializeUuid();
        SequentialId nextId;  // that of order[i]
        // Each stage reads only what the one before asked for; an entry
        // whose slots need no reading is not asked for.
        constexpr std::size_t kObjectAhead = 12, kTableAhead = 8, kValuesAhead = 5, kTargetsAhead = 2, kPlacesAhead = 1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i + kObjectAhead < order.size()) {
                const Entry& ahead = order[i + kObjectAhead];
                if (uuids || !skipsSlots(ahead)) {
                    __builtin_prefetch(ahead.object);
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead.object) + 64);
                }
                if (!skipsSlots(ahead)) __builtin_prefetch(ahead.state);
            }
            if (i + kTableAhead < order.size()) {
                const Entry& ahead = order[i + kTableAhead];
                if (!skipsSlots(ahead)) prefetchTable(ahead.state);
            }
            if (i + kValuesAhead < order.size()) {
                const Entry& ahead = order[i + kValuesAhead];
                if (!skipsSlots(ahead)) prefetchValues(ahead.state, ahead.plan->plain);
            }
            if (i + kTargetsAhead < order.size()) {
                const Entry& ahead = order[i + kTargetsAhead];
                // The objects its references name (its values read).
                if (!skipsSlots(ahead)) forEachTarget(ahead.state, ahead.plan->references, prefetchTarget);
            }
            if (i + kPlacesAhead < order.size()) {
                const Entry& ahead = order[i + kPlacesAhead];
                // Where they stand in the file (they were read).
                if (!skipsSlots(ahead))
                    forEachTarget(ahead.state, ahead.plan->references, [this](const ObjectBase* o) { local_->prefetch(o); });
            }
            const Entry& e = order[i];
            const ClassPlan& plan = *e.plan;
            // The entries before that are not its holder have ended.
            while (!open_.empty() && open_.back().entry != e.parent) close();
            const std::string_view name = e.parent < 0 ? std::string_view(plan.typeName) : std::string_view(e.slotName);
            char* at = text.room(2 * (open_.size() + 1) + name.size() + plan.typeName.size() + 48);
            std::memset(at, ' ', 2 * (open_.size() + 1));
            at += 2 * (open_.size() + 1);
            *at++ = '<';
            std::memcpy(at, name.data(), name.size());
            at += name.size();
            if (e.parent >= 0) {
                std::memcpy(at, " xmi:type=\"", 11);
                at += 11;
                std::memcpy(at, plan.typeName.data(), plan.typeName.size());
                at += plan.typeName.size();
                *at++ = '"';
            }
            std::memcpy(at, " xmi:id=\"", 9);
            at += 9;
            std::memcpy(at, nextId.text(), nextId.size());
            at += nextId.size();
            *at++ = '"';
            text.advance(at);
            nextId.advance();
            if (uuids) {
                const std::string_view uuid = e.object->uuid();
                putAttribute(text, "uuid", uuid.data(), cLength(uuid));
            }
            content_.clear();
            if (!skipsSlots(e)) writeSlots(i, plan, view.deviant());
            if (plan.stereotyped) writeStereotype(*e.object);
            // Its children, if any, come next.
            const bool holds = i + 1 < order.size() && order[i + 1].parent == static_cast<int>(i);
            if (content_.empty() && !holds) {
                text.put(" />\n");
            } else {
                text.put(">\n");
                text.put(content_);
                open_.push_back({static_cast<int>(i), name});
                if (!holds) close();
            }
            if (text.size() >= kFlushBytes) flush();
        }
        while (!open_.empty()) close();
        text.put("</");
        text.put(kRootName, std::strlen(kRootName));
        text.put(">\n");
        flush();
        text_ = nullptr;
    }

private:
    /// As much as FdWriter gathers: a flush this large goes to the file
    /// without being copied again.
    static constexpr std::size_t kFlushBytes = 256 * 1024;

    /// An element whose end is still to be written: its entry and name.
    struct Open {
        int entry;
        std::string_view name;
    };

    void close() {
        const std::string_view name = open_.back().name;
        const std::size_t depth = 2 * open_.size();
        char* at = text_->room(depth + name.size() + 4);
        std::memset(at, ' ', depth);
        at += depth;
        *at++ = '<';
        *at++ = '/';
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        *at++ = '>';
        *at++ = '\n';
        text_->advance(at);
        open_.pop_back();
    }

    void flush() {
        if (!text_->empty()) out_->write(text_->data(), text_->size());
        text_->clear();
    }

    /// An entry whose slots write nothing: known to hold values only in its
    /// composite slots, every one of them nested under it.
    static bool skipsSlots(const Entry& e) noexcept { return e.bare && e.compositeValues == e.nested; }

    /// The slots of the object at `index` of the document order: values
    /// written as attributes go into its start tag, the others into
    /// content_, as elements one level below it.
    void writeSlots(std::size_t index, const ClassPlan& plan, Deviant d) {
        const ObjectBase& o = *(*order_)[index].object;
        const internal::ObjectState* state = (*order_)[index].state;
        const MetaclassInfo& cls = *plan.cls;
        const std::vector<std::string_view>& names = (*names_)[static_cast<std::size_t>(cls.id)];
        std::vector<const Value*>& values = values_;
        depth_ = open_.size() + 2;
        // A state that holds no value writes none.
        if (state == nullptr || state->slots.block() == nullptr) return;
        // As many values in the composite slots as objects nested here: each
        // was nested (a value held twice makes more values than objects).
        std::size_t total = 0;
        for (std::size_t s : plan.composite) total += state->slots[s].size();
        const bool allNested = total == (*order_)[index].nested;
        const std::size_t implied = impliedSlot((*order_)[index], cls);
        for (std::size_t s : plan.written) {
            const internal::SlotValues held = state->slots[s];
            if (held.empty()) continue;
            const PropertyInfo& p = *cls.slots[s];
            if (s == implied && holdsOnly(held, (*order_)[static_cast<std::size_t>((*order_)[index].parent)].object))
                continue;
            if (p.isReference() && p.isComposite()) {
                if (allNested) continue;
                // Nested by the traversal; a value it could not nest (held
                // twice, or of another model) is written as a reference.
                // A nested value was shown to the traversal: only the others
                // need asking.
                values.clear();
                for (const Value& v : held) {
                    const ObjectBase* child = std::get<SlotRef>(v).get();
                    if (!nestedUnder(child, index) && view_->visible(child, o)) values.push_back(&v);
                }
                if (!values.empty()) writeReferences(names[s], values, false);
                continue;
            }
            if (p.isReference()) {
                view_->values(state, o, s, values);
                if (!values.empty()) writeReferences(names[s], values, settings_.getPreferAttributes());
            } else {
                writeValues(p, names[s], held, d);
            }
        }
    }

    /// The slot of the object of `e` (of class `cls`) that its nesting says
    /// holds its parent: the single-valued end that holds the parent back
    /// for the parent's slot it is nested in, which a reader fills in from
    /// that slot. kNoImplied when there is none.
    static constexpr std::size_t kNoImplied = static_cast<std::size_t>(-1);
    std::size_t impliedSlot(const Entry& e, const MetaclassInfo& cls) const {
        if (e.slot == kNoSlot || e.state == nullptr) return kNoImplied;
        const Entry& holder = (*order_)[static_cast<std::size_t>(e.parent)];
        const PropertyInfo* back = holder.plan->cls->slots[e.slot]->oppositeFor(cls);
        if (back == nullptr || back->isMultiValued()) return kNoImplied;
        return static_cast<std::size_t>(cls.slotOfGlobal[back->globalId]);
    }

    /// Whether `values` are `holder` alone.
    static bool holdsOnly(internal::SlotValues values, const ObjectBase* holder) {
        const auto* r = values.size() == 1 ? std::get_if<SlotRef>(values.begin()) : nullptr;
        return r != nullptr && r->get() == holder;
    }

    /// Whether the traversal nested `child` under the object at `parent`.
    bool nestedUnder(const ObjectBase* child, std::size_t parent) const {
        const std::size_t c = local_->find(child);
        if (c == Places::npos) return false;
        const Entry& e = (*order_)[c];
        return e.parent >= 0 && static_cast<std::size_t>(e.parent) == parent &&
               std::string_view(e.slotName) != kUnparented;
    }

    /// `<name` one level below the object, into content_.
    void startValue(std::string_view name) {
        char* at = content_.room(2 * depth_ + 1 + name.size());
        std::memset(at, ' ', 2 * depth_);
        at += 2 * depth_;
        *at++ = '<';
        std::memcpy(at, name.data(), name.size());
        content_.advance(at + name.size());
    }

    /// The values of a value property (none of them a reference).
    void writeValues(const PropertyInfo& p, std::string_view name, internal::SlotValues values, Deviant d) {
        char digits[24];
        bool plain = false;
        if (settings_.getPreferAttributes() && !p.isMultiValued()) {
            const std::string_view value = valueText(p, values.front(), d, digits, scratch_, plain);
            // A text XML would not carry unchanged goes into an element.
            const std::size_t before = text_->size();
            text_->put(' ');
            text_->put(name);
            text_->put("=\"");
            if (plain) {
                text_->put(value);
                text_->put('"');
                return;
            }
            if (putEscaped(*text_, value.data(), value.size(), true, true)) {
                text_->put('"');
                return;
            }
            text_->truncate(before);
        }
        for (const Value& v : values) {
            const std::string_view value = valueText(p, v, d, digits, scratch_, plain);
            startValue(name);
            content_.put('>');
            if (plain) content_.put(value);
            if (plain || putEscaped(content_, value.data(), value.size(), false, true)) {
                char* at = content_.room(name.size() + 4);
                *at++ = '<';
                *at++ = '/';
                std::memcpy(at, name.data(), name.size());
                at += name.size();
                *at++ = '>';
                *at++ = '\n';
                content_.advance(at);
            } else {
                content_.truncate(content_.size() - 1);  // the '>'
                putAttribute(content_, "q7r:hex", toHex(std::string(value)).c_str());
                content_.put(" />\n");
            }
        }
    }

    /// The stereotype `o` instantiates, as a reference beside its slots.
    void writeStereotype(const ObjectBase& o) {
        ObjectBase* stereotype = o.metaStereotype();
        if (!view_->visible(stereotype, o)) return;
        const Value value{SlotRef(stereotype)};
        values_.assign(1, &value);
        writeReferences(kStereotype, values_, settings_.getPreferAttributes());
    }

    void writeReferences(std::string_view name, const std::vector<const Value*>& values, bool asAttribute) {
        // Each target's place in this file, or kForeign for one of another file.
        constexpr std::size_t kForeign = static_cast<std::size_t>(-1);
        std::vector<std::size_t>& places = places_;
        places.clear();
        bool allLocal = true;
        for (const Value* v : values) {
            const std::size_t place = local_->find(std::get<SlotRef>(*v).get());
            places.push_back(place != Places::npos ? place : kForeign);
            allLocal = allLocal && place != Places::npos;
        }
        if (asAttribute && allLocal) {
            TextOut& to = *text_;
            to.put(' ');
            to.put(name);
            to.put("=\"");
            for (std::size_t k = 0; k < places.size(); ++k) {
                if (k != 0) to.put(' ');
                putId(to, places[k]);
            }
            to.put('"');
            return;
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            startValue(name);
            if (places[k] != kForeign) {
                content_.put(" xmi:idref=\"");
                putId(content_, places[k]);
                content_.put('"');
            } else {
                const std::string href = hrefOf(*std::get<SlotRef>(*values[k]).get());
                putAttribute(content_, "href", href.data(), cLength(href));
            }
            content_.put(" />\n");
        }
    }

    /// "<file relative to the target's directory>#<id in that model's file>".
    std::string hrefOf(const ObjectBase& target) {
        ModelCore* core = target.model();
        if (core == nullptr || core->modelObject() == nullptr)
            fail(std::string("Cannot write a reference to a ") + target.metaclass().name + " whose model no longer exists");
        const ObjectBase& modelObject = *core->modelObject();
        auto known = foreignIds_.find(core);
        if (known == foreignIds_.end()) {
            StateView rootView(core->root());
            known = foreignIds_.emplace(core, std::move(traverse(modelObject, rootView).index)).first;
        }
        const std::size_t place = known->second.find(&target);
        if (place == Places::npos)
            fail(std::string("Cannot write a reference to a ") + target.metaclass().name +
                 " that its own model does not hold");
        const std::string uri = uriOfModel(modelObject, core->root());
        std::string path, base = uri;
        if (filePathOfUri(uri, path)) base = absolutePath(path).lexically_relative(targetDir_).generic_string();
        if (base.empty())
            fail(std::string("Cannot write a reference into a model without a Uri (a ") + target.metaclass().name + ")");
        return base + "#" + idOf(place);
    }

    const XmiWriterSettings& settings_;
    fs::path targetDir_;
    pugi::xml_writer* out_ = nullptr;
    TextOut* text_ = nullptr;      ///< the document's text not yet handed to out_
    std::string contentStorage_;
    TextOut content_;              ///< the value elements of the object being written
    std::string scratch_;          ///< a value's text, when it is made
    const std::vector<std::vector<std::string_view>>* names_ = nullptr;
    std::size_t depth_ = 0;        ///< their level
    std::vector<Open> open_;       // innermost last
    StateView* view_ = nullptr;
    const std::vector<Entry>* order_ = nullptr;
    const Places* local_ = nullptr;
    std::vector<const Value*> values_;   // one slot's values at a time
    std::vector<std::size_t> places_;    // their targets' places
    std::unordered_map<const ModelCore*, Places> foreignIds_;
};

/// pugixml's output into a file descriptor, gathered into large writes
/// (pugixml hands over a few kilobytes at a time), failing (by the test seam
/// too) without losing track of the error.
class FdWriter : public pugi::xml_writer {
public:
    /// `buffer` is the caller's, kept between writes.
    FdWriter(int fd, std::vector<char>& buffer) : fd_(fd), buffer_(buffer) {
        buffer_.clear();
        buffer_.reserve(kCapacity);
    }
    void write(const void* data, size_t size) override {
        if (failed_) return;
        const char* p = static_cast<const char*>(data);
        if (buffer_.size() + size > kCapacity) {
            flush();
            if (size >= kCapacity) {
                put(p, size);
                return;
            }
        }
        buffer_.insert(buffer_.end(), p, p + size);
    }
    /// Writes what is gathered; false when any write failed.
    bool finish() {
        flush();
        return !failed_;
    }

private:
    static constexpr std::size_t kCapacity = 256 * 1024;

    void flush() {
        if (!buffer_.empty()) put(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    void put(const char* p, std::size_t size) {
        while (!failed_ && size > 0) {
            std::size_t chunk = size;
            if (gFailAfterBytes >= 0) {
                const long long room = gFailAfterBytes - written_;
                if (room <= 0) {
                    failed_ = true;
                    return;
                }
                chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(room));
            }
            const ssize_t n = ::write(fd_, p, chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed_ = true;
                return;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
            written_ += n;
        }
    }

    int fd_;
    std::vector<char>& buffer_;
    bool failed_ = false;
    long long written_ = 0;
};

/// The name of a temporary file beside `target`, to be completed by mkstemp:
/// the target's name and ".tmp-XXXXXX", the name cut short where that would
/// be longer than the directory takes.
std::vector<char> temporaryPattern(const fs::path& target) {
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    const fs::path dir = target.parent_path();
    long most = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = 255;
    std::string name = target.filename().string();
    const std::size_t room = static_cast<std::size_t>(most) - (sizeof kSuffix - 1);
    if (name.size() > room) name.resize(room);
    const std::string pattern = (dir / (name + kSuffix)).string();
    std::vector<char> out(pattern.begin(), pattern.end());
    out.push_back('\0');
    return out;
}

/// Writes what `produce` gives to a temporary beside `target`, flushes it, renames
/// it over the target. False when any step fails; nothing is left behind.
/// Only a regular file is replaced (it keeps its mode); a path that names
/// anything else (a directory, a pipe, a device) is left as it is.
bool saveAtomically(const std::function<void(pugi::xml_writer&)>& produce, const fs::path& target,
                    std::vector<char>& buffer) {
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    std::vector<char> name = temporaryPattern(target);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    FdWriter out(fd, buffer);
    try {
        produce(out);
    } catch (...) {
        // A model that cannot be written leaves no temporary behind.
        ::close(fd);
        ::unlink(name.data());
        throw;
    }
    bool ok = out.finish() && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(name.data(), target.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    return ok;
}

} // namespace

/// A large model's walk needs lists as long as the model, and its text
/// and output buffers; made anew for every write, their memory would come
/// fresh from the kernel each time. A writer keeps them between its writes
/// (no write reads what an earlier one left in them).
struct detail::WriteBuffers {
    Traversal traversal{{}, Places(nullptr)};
    ModelOutline outline;
    std::string text;
    std::vector<char> output;
};

namespace {

/// Whether a document nests elements deeper than a reader takes.
bool nestsTooDeep(const pugi::xml_document& doc) {
    // pugixml's own walk is iterative: the nesting is the file's to choose.
    struct Walker : pugi::xml_tree_walker {
        bool tooDeep = false;
        bool for_each(pugi::xml_node& node) override {
            // depth() is 0 for the children of the root element (at depth 1).
            if (depth() + 2 > XmiReader::kMaxDepth && node.type() == pugi::node_element) {
                tooDeep = true;
                return false;
            }
            return true;
        }
    } walker;
    doc.document_element().traverse(walker);
    return walker.tooDeep;
}

/// Whether the objects of a walk may nest too deep for a reader (then the
/// document is asked): each lies one level below its container, the top
/// one below the document's root, and an object's values take a few more.
bool mayNestTooDeep(const Traversal& t) {
    constexpr int kValueLevels = 8;
    std::vector<int> depth(t.order.size());
    for (std::size_t i = 0; i < t.order.size(); ++i) {
        const int parent = t.order[i].parent;
        depth[i] = parent < 0 ? 2 : depth[static_cast<std::size_t>(parent)] + 1;
        if (depth[i] + kValueLevels > XmiReader::kMaxDepth) return true;
    }
    return false;
}

bool writeTop(const XmiWriterSettings& settings, const std::string& fileName, const ObjectBase& top, Deviant d,
              detail::WriteBuffers& buffers) {
    if (fileName.empty()) return false;
    // An object whose model has gone has nothing a file could hold.
    if (top.model() == nullptr) return false;
    const fs::path target = absolutePath(fileName);
    DocumentWriter writer(settings, target);
    StateView view(d);
    traverseInto(top, view, buffers.traversal, buffers.outline);
    auto produce = [&](pugi::xml_writer& out) { writer.write(out, buffers.traversal, view, buffers.text); };
    if (!mayNestTooDeep(buffers.traversal)) return saveAtomically(produce, target, buffers.output);
    // What no reader would take back is not written: a model that may nest
    // that deep is written to memory first and asked as a reader would.
    struct ToText : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    } whole;
    produce(whole);
    pugi::xml_document doc;
    if (!doc.load_buffer(whole.text.data(), whole.text.size(), pugi::parse_default, pugi::encoding_utf8) ||
        nestsTooDeep(doc))
        return false;
    return saveAtomically([&](pugi::xml_writer& out) { out.write(whole.text.data(), whole.text.size()); }, target,
                          buffers.output);
}

// ---------------------------------------------------------------------------
// Reading
//
// Doctype nodes are kept so they can be refused; nothing is expanded
// (pugixml knows no entities but the predefined ones).
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype) & ~pugi::parse_eol;
//
// A file's names and ids are compared a word at a time: the buffer a
// document is parsed in ends in kTextPadding bytes past its text, so a
// comparison may read past a short text's end without leaving the buffer.

// One walk over a file's elements in document order makes each object when
// its element is met and sets its values when the element ends, so the
// document is read once and each new object's memory is still at hand when
// its values go in. What names an object by id waits until every file is
// read.

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first bytes of a word are its low ones");

/// Whether `text` is `known`, which is `length` characters long. Both lie in
/// a document's buffer or in an array with kTextPadding bytes to spare
/// after them; a longer `known` is compared character by character.
inline bool sameText(const char* text, const char* known, std::size_t length) noexcept {
    const std::size_t n = length + 1;  // with the terminating zero
    if (n > kTextPadding) return std::strcmp(text, known) == 0;
    std::size_t i = 0;
    std::uint64_t a = 0, b = 0;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&a, text + i, 8);
        std::memcpy(&b, known + i, 8);
        if (a != b) return false;
    }
    if (i == n) return true;
    std::memcpy(&a, text + i, 8);
    std::memcpy(&b, known + i, 8);
    const std::uint64_t firstBytes = (std::uint64_t{1} << (8 * (n - i))) - 1;
    return ((a ^ b) & firstBytes) == 0;
}

/// The stereotype a stereotype object instantiates, as the reader takes it:
/// a reference to a Stereotype in a slot that no class has (the object
/// holds it beside its slots). Read as many-valued, and refused when an
/// object's values go in if there is more than one.
constexpr int kStereotypeSlot = -2;

const PropertyInfo& stereotypeProperty() {
    static const PropertyInfo property{~std::size_t{0}, MetaclassId::StereotypeObject, 0, kStereotype,
                                       "Stereotype", 0, -1, 0, ValueKind::Reference, MetaclassId::Stereotype};
    return property;
}

/// The property a slot of the reader's holds (kStereotypeSlot included).
inline const PropertyInfo& propertyAt(const MetaclassInfo& cls, int slot) {
    return slot >= 0 ? *cls.slots[static_cast<std::size_t>(slot)] : stereotypeProperty();
}

constexpr std::size_t kNoNul = ~std::size_t{0};

/// Whether `text[at, end)` begins with a character reference whose value is
/// 0 ("&#0;", "&#x00;", ...).
bool isNulReference(const char* text, std::size_t at, std::size_t end) {
    std::size_t i = at + 2;
    if (i >= end || text[at + 1] != '#') return false;
    const bool hex = text[i] == 'x';
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < end && text[i] == '0') ++i;
    return i > digits && i < end && text[i] == ';';
}

/// Whether the position `at` of `text` lies in a comment, a CDATA section or
/// a processing instruction, where a reference is text like any other.
bool inLiteralText(const char* text, std::size_t at) {
    const std::string_view all(text, at);
    std::size_t i = 0;
    while ((i = all.find('<', i)) != std::string_view::npos) {
        const char* close = nullptr;
        if (all.compare(i, 4, "<!--") == 0) close = "-->";
        else if (all.compare(i, 9, "<![CDATA[") == 0) close = "]]>";
        else if (all.compare(i, 2, "<?") == 0) close = "?>";
        if (close == nullptr) {
            ++i;
            continue;
        }
        const std::size_t end = all.find(close, i + 2);
        if (end == std::string_view::npos) return true;
        i = end + std::strlen(close);
    }
    return false;
}

/// The offset of the first character reference to NUL in a document's text
/// (which XML does not allow, and which would cut the value it is in), or
/// kNoNul. A reference is rare: the text is searched for '&' alone.
std::size_t nulReference(const char* text, std::size_t size) {
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '&', size - (p - text)))) != nullptr; ++p) {
        const auto at = static_cast<std::size_t>(p - text);
        if (isNulReference(text, at, size) && !inLiteralText(text, at)) return at;
    }
    return kNoNul;
}

// A large file is parsed and read a piece at a time, so that neither the
// whole document nor the text already read is held beside the model, and
// each piece's nodes are read while they are still in the cache. The names
// and ids the reader keeps are copies. The content of the top object's
// element, and of every object whose element is too large for one piece,
// is cut where a node of it ends: in an indented file, where the
// indentation of the element's children says the next one begins; else
// where a look at its tags finds a node's end. Such an element's start tag
// is parsed alone, its content as a run of pieces. pugixml parses every
// byte of a piece as it would within the whole document, and refuses a
// piece that is not a run of whole nodes, so a file read this way gives
// what it gives whole. A large element that is not an object's is parsed
// whole, as one piece. Whatever does not fit that (a document type, a node
// the look does not know, a piece pugixml refuses, an element inside a
// reference, whose depth only the whole document says) leaves the read to
// the whole document, and so does any refusal: which of a file's faults is
// told first is the whole document's to say.

/// Files at least this large are read in pieces of about kPieceBytes (a
/// smaller file is read whole: its document is small beside the memory a
/// process has, and splitting costs a look at each tag).
constexpr std::size_t kPiecesFrom = 8u << 20;
constexpr std::size_t kPieceBytes = 64u << 10;
std::atomic<std::size_t> gPiecesFrom{kPiecesFrom};
std::atomic<std::size_t> gPieceBytes{kPieceBytes};
std::atomic<std::size_t> gPiecesGivenUp{0};

/// Thrown when a file read in pieces is to be read whole.
struct ReadWhole {};

/// White space as pugixml skips it within tags.
inline bool isTagSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The first of the bytes `Cs` or NUL from `p` on. The text read in
/// pieces holds no NUL before its end and one there, with kTextPadding
/// bytes behind it: sixteen at a time may be looked at.
template <char... Cs>
inline const char* firstOf(const char* p) noexcept {
#if defined(__SSE2__)
    for (;; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_cmpeq_epi8(v, _mm_setzero_si128());
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        if (const int bits = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#else
    while (*p != '\0' && ((*p != Cs) && ...)) ++p;
    return p;
#endif
}

/// Where `needle` (two bytes or more) first lies within [p, end), or null.
/// Looked for by its first and last bytes, sixteen places at a time.
const char* search(const char* p, const char* end, const std::string& needle) noexcept {
    const std::size_t n = needle.size();
    if (static_cast<std::size_t>(end - p) < n) return nullptr;
    const char* lastStart = end - n;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front()), last = _mm_set1_epi8(needle.back());
    for (; lastStart - p >= 15; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        for (; bits != 0; bits &= bits - 1) {
            const char* at = p + __builtin_ctz(bits);
            if (std::memcmp(at + 1, needle.data() + 1, n - 2) == 0) return at;
        }
    }
#endif
    for (; p <= lastStart; ++p)
        if (*p == needle.front() && std::memcmp(p, needle.data(), n) == 0) return p;
    return nullptr;
}

/// Past the '>' of the start tag at `p` (a '<'), its attribute values
/// skipped whole; null when the tag holds a '<' outside its values (which
/// pugixml refuses) or the text ends first.
const char* endOfStartTag(const char* p) noexcept {
    for (const char* s = p + 1;;) {
        s = firstOf<'>', '<', '"', '\''>(s);
        switch (*s) {
        case '>': return s + 1;
        case '"': s = firstOf<'"'>(s + 1); break;
        case '\'': s = firstOf<'\''>(s + 1); break;
        default: return nullptr;
        }
        if (*s == '\0') return nullptr;
        ++s;
    }
}

/// Past the comment, processing instruction or CDATA section at `p` (a
/// '<'); null for any other markup, or one that does not end before `end`.
const char* endOfMarkup(const char* p, const char* end) noexcept {
    auto past = [end](const char* from, const char* closing, std::size_t n) -> const char* {
        if (from > end) return nullptr;
        const void* at = ::memmem(from, static_cast<std::size_t>(end - from), closing, n);
        return at == nullptr ? nullptr : static_cast<const char*>(at) + n;
    };
    if (p[1] == '?') return past(p + 2, "?>", 2);
    if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) return past(p + 4, "-->", 3);
    if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) return past(p + 9, "]]>", 3);
    return nullptr;
}

/// What begins at a '<' at the top of an element's content.
struct Node {
    enum Kind { Whole, Large, EndTag, Unknown } kind;
    const char* next;  ///< Whole: past the node; Large: past its start tag
    /// Large: past the last of its children seen whole (its content up to
    /// there is a run of whole nodes), or where its content begins.
    const char* whole = nullptr;
};

/// The node at `p` (a '<'): one whole node; or an element that goes on
/// further than `budget` bytes from `p`; or the end tag of the element
/// whose content this is; or one the split does not know.
Node nodeAt(const char* p, const char* end, std::size_t budget) noexcept {
    if (p[1] == '/') return {Node::EndTag, p};
    if (p[1] == '!' || p[1] == '?') {
        const char* past = endOfMarkup(p, end);
        return {past != nullptr ? Node::Whole : Node::Unknown, past};
    }
    const char* tagEnd = endOfStartTag(p);
    if (tagEnd == nullptr) return {Node::Unknown, nullptr};
    if (tagEnd[-2] == '/') return {Node::Whole, tagEnd};
    const char* limit = static_cast<std::size_t>(end - p) > budget ? p + budget : end;
    int depth = 1;
    const char* s = tagEnd;
    const char* whole = tagEnd;
    while (depth > 0) {
        const char* lt = firstOf<'<'>(s);
        if (*lt == '\0') return {Node::Unknown, nullptr};
        if (lt >= limit) return {Node::Large, tagEnd, whole};
        if (lt[1] == '/') {
            s = firstOf<'>'>(lt);
            if (*s == '\0') return {Node::Unknown, nullptr};
            ++s;
            --depth;
        } else if (lt[1] == '!' || lt[1] == '?') {
            s = endOfMarkup(lt, end);
            if (s == nullptr) return {Node::Unknown, nullptr};
        } else {
            s = endOfStartTag(lt);
            if (s == nullptr) return {Node::Unknown, nullptr};
            if (s[-2] != '/') ++depth;
        }
        if (depth == 1) whole = s;
    }
    return {Node::Whole, s};
}

/// The text of a file read in pieces, in a buffer of pugixml's own: the
/// pages of the pieces read are given back to the system while the rest
/// is read (and marked for the sanitizer, so that nothing reads them again).
class PieceText {
public:
    PieceText() = default;
    PieceText(const PieceText&) = delete;
    PieceText& operator=(const PieceText&) = delete;
    ~PieceText() {
        if (data_ == nullptr) return;
        Q7R_UNPOISON(data_, size_);
        pugi::get_memory_deallocation_function()(data_);
    }

    /// Room for `bytes` bytes; false when there is none.
    bool allocate(std::size_t bytes) noexcept {
        data_ = static_cast<char*>(pugi::get_memory_allocation_function()(bytes));
        released_ = data_;
        size_ = data_ != nullptr ? bytes : 0;
        return data_ != nullptr;
    }
    char* data() const noexcept { return data_; }
    /// Gives back the pages that lie wholly between what was given back
    /// before and `upTo`.
    void release(const char* upTo) noexcept {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto from = (reinterpret_cast<std::uintptr_t>(released_) + page - 1) / page * page;
        const auto to = reinterpret_cast<std::uintptr_t>(upTo) / page * page;
        if (to <= from) return;
        Q7R_POISON(reinterpret_cast<char*>(from), to - from);
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        released_ = reinterpret_cast<char*>(to);
    }

private:
    char* data_ = nullptr;
    char* released_ = nullptr;
    std::size_t size_ = 0;
};

/// Past the end tag of element `name` at `p` (a '<') as pugixml takes it
/// (the name, white space, '>'); null when none lies there.
const char* pastEndTag(const char* p, const char* end, const char* name) noexcept {
    const std::size_t length = std::strlen(name);
    if (end - p < 2 || p[0] != '<' || p[1] != '/') return nullptr;
    p += 2;
    if (static_cast<std::size_t>(end - p) < length || std::memcmp(p, name, length) != 0) return nullptr;
    for (p += length; p < end && isTagSpace(*p);) ++p;
    return p < end && *p == '>' ? p + 1 : nullptr;
}

/// The name of the tag whose name begins at `p`, as far as `end`.
std::string_view tagName(const char* p, const char* end) noexcept {
    const char* e = p;
    while (e < end && !isTagSpace(*e) && *e != '/' && *e != '>') ++e;
    return std::string_view(p, static_cast<std::size_t>(e - p));
}

/// One object a file made, by its place in the file.
struct MadeObject {
    ObjectBase* made;
    internal::ObjectState* state;  ///< made's state in the file's deviant
};

/// The xmi:ids of a file -> the index of their object. A written file names
/// the object at index k "id<k+1>": such an id needs only a mark beside its
/// object; any other is kept in a hash map whose keys view the document's text.
class IdIndex {
public:
    void reserve(std::size_t objects) { byPlace_.reserve(objects); }
    /// Keeps copies of the ids it takes (of a file read in pieces, whose
    /// text goes as it is read).
    void keepCopies() noexcept { copies_ = true; }

    /// Adds the id of the next object (`index` counts them, from 0); false
    /// when another object has it. `id` lies in a document's buffer.
    bool add(const char* id, std::size_t index) {
        // Most often the id a writer gives it.
        std::size_t k = index;
        const bool placed = sameText(id, expected_.text(), expected_.size()) || placeOf(id, k);
        expected_.advance();
        if (placed && k == index) {
            byPlace_.push_back(true);
            return others_.empty() || others_.count(id) == 0;
        }
        byPlace_.push_back(false);
        if (placed && k < index && byPlace_[k]) return false;
        if (!copies_) return others_.emplace(id, index).second;
        if (others_.count(id) != 0) return false;
        const std::string& copy = copied_.emplace_back(id);
        return others_.emplace(copy, index).second;
    }

    bool find(std::string_view id, std::size_t& index) const {
        std::size_t k = 0;
        if (placeOf(id, k) && k < byPlace_.size() && byPlace_[k]) {
            index = k;
            return true;
        }
        auto it = others_.find(id);
        if (it == others_.end()) return false;
        index = it->second;
        return true;
    }

private:
    /// Whether `id` is the one a writer gives the object at k: "id", then
    /// the decimal k+1 without leading zeros (read only as far as it is
    /// such an id: most are, and need no measuring).
    static bool placeOf(std::string_view id, std::size_t& k) {
        if (id.size() < 3 || id.size() > 20 || id[0] != 'i' || id[1] != 'd' || id[2] == '0') return false;
        std::size_t n = 0;
        for (std::size_t i = 2; i < id.size(); ++i) {
            if (id[i] < '0' || id[i] > '9') return false;
            n = n * 10 + static_cast<std::size_t>(id[i] - '0');  // 18 digits at most: no overflow
        }
        k = n - 1;
        return true;
    }

    std::vector<unsigned char> byPlace_;  // bytes, not bits: one is added per object
    std::unordered_map<std::string_view, std::size_t> others_;  ///< keys on copied_, or on a document's text
    std::deque<std::string> copied_;
    bool copies_ = false;
    SequentialId expected_;  ///< the id a writer gives the next object
};

/// A reference value waiting for its target.
struct PendingReference {
    std::string file;           ///< canonical path of the target's file (empty: this file)
    std::string id;
};

/// One value of an object waiting for its slot, in the order the file gives
/// it: a parsed value, a reference, a nested object, the holder a nested
/// object names back (which its nesting vouches for), or a place kept in a
/// slot whose values are set once the objects they name are found.
struct SlotItem {
    int slot;
    enum Kind : std::uint8_t { Parsed, Reference, Nested, Holder, Kept } kind;
    std::uint32_t item;  ///< Reference: into the file's references; Nested: the child's index
    Value value;         ///< the value, or (once found) the target; a child is named by `item` alone

    SlotItem() = default;
    SlotItem(int s, Kind k, std::uint32_t i, Value&& v) noexcept : slot(s), kind(k), item(i), value(std::move(v)) {}
};

/// The values of an object that names objects by id, set once every file
/// has been read: items[begin, end) of the file's deferred items. Where the
/// object took its other values when its element ended, these are the
/// slots that wait, each with a place kept for every value.
struct DeferredObject {
    std::uint32_t object;
    std::uint32_t begin;
    std::uint32_t end;
    bool recorded = false;  ///< listed among the holders of ends already (it kept places)
};

struct LoadedFile {
    std::string path;           ///< as the model's Uri will show it
    std::string referredBy;     ///< the file whose href brought it in (empty for the first)
    std::string canonical;      ///< absolute; with links resolved once `resolved`
    bool resolved = false;
    pugi::xml_document doc;
    /// Read in pieces: the file's text (the document then holds only what
    /// comes before the top element's content), where it ends and where
    /// that content begins, and the start tags of its large elements, each
    /// parsed alone.
    PieceText text;
    const char* textEnd = nullptr;
    const char* topContent = nullptr;
    std::string topLead;  ///< the line break and indentation before the top element's start tag
    std::vector<std::unique_ptr<pugi::xml_document>> largeTags;
    std::vector<MadeObject> objects;
    IdIndex ids;  ///< xmi:id -> index into objects
    std::size_t fileBytes = 0;
    std::vector<PendingReference> references;
    std::vector<SlotItem> deferredItems;
    std::vector<DeferredObject> deferred;
    Model model;
    /// The model is new: what the file gives an object is the object's
    /// whole content, written straight into its state where nothing else
    /// needs checking. An update sets each slot through the object.
    bool fresh = true;
    /// Every end held by nesting holds its other end: the file named no
    /// object where such an end lies, and nothing went in through the
    /// checked writes (which move objects between owners).
    bool nestingHoldsEnds = true;
};

[[noreturn]] void refuse(const LoadedFile& f, const std::string& why) {
    if (!f.referredBy.empty())
        fail("Cannot read the XMI file '" + f.path + "' (referred to by '" + f.referredBy + "'): " + why);
    fail("Cannot read the XMI file '" + f.path + "': " + why);
}

/// The holder a nested object names back, in the slot its nesting says:
/// given to the object with its other values rather than among them, so
/// that they need not move to make room for it.
struct NamedHolder {
    int slot;
    ObjectBase* holder;
};

/// Sets the values a file gives one object, slot by slot.
class SlotWriter {
public:
    /// items[first, last) are the object's values in file order; they are
    /// moved from. With `orLater`, only a new object whose values all pass
    /// the checks takes them; otherwise nothing changes and false is
    /// returned, for the values to be set later (where a fault is refused in
    /// its turn).
    bool commit(LoadedFile& f, const MadeObject& o, SlotItem* first, SlotItem* last, bool orLater = false,
                bool recordHolder = true, const NamedHolder* named = nullptr) {
        if (first == last && named == nullptr) return true;
        // Only an object with a value at one end of a relation can miss the
        // other end; one whose ends all come from nesting only when the
        // nesting does not vouch for them.
        bool ends = named != nullptr, unnested = false;
        const MetaclassInfo& cls = o.made->metaclass();
        for (const SlotItem* k = first; k < last && !unnested; ++k) {
            if (k->slot < 0) continue;
            const PropertyInfo& p = *cls.slots[static_cast<std::size_t>(k->slot)];
            if (!p.hasOpposite()) continue;
            ends = true;
            unnested = !p.heldByNesting;
        }
        const bool committed = commitValues(f, o, first, last, orLater, named);
        if (committed && ends && recordHolder) holders_.push_back({&f, o.made, unnested});
        return committed;
    }

private:
    bool commitValues(LoadedFile& f, const MadeObject& o, SlotItem* first, SlotItem* last, bool orLater,
                      const NamedHolder* named = nullptr) {
        // Grouped by slot, stably: a slot's values keep the file's order.
        sortBySlot(first, last);
        if (first != last && first->slot == kStereotypeSlot) {
            // A stereotype object is rare: it takes its values in its usual turn.
            if (orLater) return false;
            if (named != nullptr) return commitWithHolder(f, o, first, last, *named);
            f.nestingHoldsEnds = false;
            first = takeStereotype(f, o, first, last);
            if (first == last) return true;
        }
        // A new object whose every slot passes the checks takes its values
        // in one block, straight from the items.
        if (f.fresh && o.state != nullptr && o.state->slots.block() == nullptr) {
            bool storable = true;
            for (SlotItem* group = first; group < last && storable;) {
                SlotItem* end = group;
                bool nested = true;
                for (; end < last && end->slot == group->slot; ++end) nested = nested && end->kind == SlotItem::Nested;
                storable = store(f, o, group->slot, group, end, nested, orLater);
                group = end;
            }
            if (storable) {
                // Every object of a new model but the model's own lies in
                // the model's arena: its values go beside it.
                internal::ObjectArena* arena =
                    o.made == &f.model.base() ? nullptr : f.model.base().ownedCore()->arena();
                // The holder, if any, goes in at its slot's place among the others.
                const auto n = static_cast<std::size_t>(last - first);
                std::size_t at = 0;
                while (at < n && (named == nullptr || first[at].slot < named->slot)) ++at;
                o.state->slots.fillEmpty(
                    named != nullptr ? n + 1 : n,
                    [&](std::size_t k) {
                        return static_cast<std::size_t>(k < at ? first[k].slot : k == at ? named->slot : first[k - 1].slot);
                    },
                    [&](std::size_t k) {
                        return k < at ? take(f, first[k]) : k == at ? Value(SlotRef(named->holder)) : take(f, first[k - 1]);
                    },
                    arena);
                return true;
            }
        }
        if (orLater) return false;
        if (named != nullptr) return commitWithHolder(f, o, first, last, *named);
        std::size_t stored = 0;
        auto flush = [&] {
            if (stored != 0) o.state->slots.setMany(stored, storedSlots_.data(), lists_.data());
            for (std::size_t k = 0; k < stored; ++k) lists_[k].clear();
            stored = 0;
        };
        for (SlotItem* group = first; group < last;) {
            const int slot = group->slot;
            SlotItem* end = group;
            bool allNested = true;
            for (; end < last && end->slot == slot; ++end) allNested = allNested && end->kind == SlotItem::Nested;
            if (lists_.size() <= stored) lists_.resize(stored + 1);
            if (storedSlots_.size() <= stored) storedSlots_.resize(stored + 1);
            const bool fast = f.fresh && store(f, o, slot, group, end, allNested);
            std::vector<Value>& list = lists_[stored];
            list.reserve(static_cast<std::size_t>(end - group));
            for (SlotItem* k = group; k < end; ++k) list.push_back(take(f, *k));
            group = end;
            if (fast) {
                storedSlots_[stored++] = static_cast<std::size_t>(slot);
                continue;
            }
            // setValues reads what this object holds so far.
            f.nestingHoldsEnds = false;
            std::vector<Value> own = std::move(list);
            list.clear();
            flush();
            try {
                o.made->setValues(f.model.getDeviant(), slot, std::move(own), true);
            } catch (const Exception& e) {
                refuse(f, e.what());
            }
        }
        flush();
        return true;
    }

private:
    /// The items and the holder as items of one list, set as any object's.
    bool commitWithHolder(LoadedFile& f, const MadeObject& o, SlotItem* first, SlotItem* last, const NamedHolder& named) {
        std::vector<SlotItem> all;
        all.reserve(static_cast<std::size_t>(last - first) + 1);
        for (SlotItem* k = first; k < last; ++k) all.push_back(std::move(*k));
        all.emplace_back(named.slot, SlotItem::Holder, 0, Value(SlotRef(named.holder)));
        return commitValues(f, o, all.data(), all.data() + all.size(), false);
    }

    /// Gives `o` the stereotype among the items (which come first); answers
    /// the items after it.
    static SlotItem* takeStereotype(const LoadedFile& f, const MadeObject& o, SlotItem* first, SlotItem* last) {
        if (first + 1 < last && first[1].slot == kStereotypeSlot)
            refuse(f, std::string("a ") + o.made->metaclass().name + " instantiates one stereotype, not several");
        ObjectBase* target = std::get<SlotRef>(first->value).get();
        checkTarget(f, *o.made, stereotypeProperty(), *target);
        o.made->setMetaStereotype(target);
        return first + 1;
    }

    /// Refuses a target that property `p` of `o` cannot hold: of another
    /// class, or of another model that does not hold it.
    /// With `quiet` a fault is only answered false.
    static bool checkTarget(const LoadedFile& f, const ObjectBase& o, const PropertyInfo& p, const ObjectBase& target,
                            bool quiet = false) {
        if (!target.metaclass().conformsTo(p.refType)) {
            if (quiet) return false;
            refuse(f, std::string("A ") + target.metaclass().name + " is not a " + p.typeName + " (property " + p.name +
                          " of " + o.metaclass().name + ")");
        }
        if (target.model() != o.model() && (target.model() == nullptr || !target.existsIn(target.model()->root()))) {
            if (quiet) return false;
            refuse(f, std::string("a ") + target.metaclass().name + " that its own model does not hold");
        }
        return true;
    }

    static Value take(const LoadedFile& f, SlotItem& item) {
        if (item.kind == SlotItem::Nested) return Value(SlotRef(f.objects[item.item].made));
        return std::move(item.value);
    }

    /// Checks only: the caller writes the values. Objects nested in a slot
    /// were made by this file for it, class-checked against it and given
    /// their owner when they were made. A fault is refused, or with `quiet`
    /// only answered false.
    bool store(const LoadedFile& f, const MadeObject& made, int slot, const SlotItem* first, const SlotItem* last,
               bool nested, bool quiet = false) {
        ObjectBase& o = *made.made;
        const PropertyInfo& p = o.slotProperty(slot);
        if (p.isComposite() && !nested) return false;
        if (made.state == nullptr) return false;
        if (nested) return o.model() == f.model.base().ownedCore();
        // The holder a nested object names back holds it: of the class the
        // end takes, in this model. Kept places are checked when filled.
        if (first->kind == SlotItem::Holder || first->kind == SlotItem::Kept) return true;
        if (p.isReference()) {
            for (const SlotItem* k = first; k < last; ++k)
                if (!checkTarget(f, o, p, *std::get<SlotRef>(k->value).get(), quiet)) return false;
        }
        const std::size_t count = static_cast<std::size_t>(last - first);
        if (p.isUnique() && count > 1) {
            if (p.isReference()) {
                std::vector<const ObjectBase*> targets;
                targets.reserve(count);
                for (const SlotItem* k = first; k < last; ++k) targets.push_back(std::get<SlotRef>(k->value).get());
                std::sort(targets.begin(), targets.end());
                if (std::adjacent_find(targets.begin(), targets.end()) != targets.end()) {
                    if (quiet) return false;
                    refuse(f, std::string("The property ") + p.name + " of " + o.metaclass().name +
                                  " holds each value once");
                }
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    for (std::size_t k = i + 1; k < count; ++k)
                        if (first[i].value == first[k].value) {
                            if (quiet) return false;
                            refuse(f, std::string("The property ") + p.name + " of " + o.metaclass().name +
                                          " holds each value once");
                        }
            }
        }
        return true;
    }

public:
    /// Commits the values of an object whose element ended while some of
    /// its slots name objects still to be found: those slots keep a place
    /// per value (filled where it lies once the objects are found) and wait
    /// in `f`'s deferred items; the others go in now, while the objects they
    /// name are at hand. False, with nothing changed, where that cannot be
    /// (a waiting composite slot, or a value that does not pass).
    ///
    /// A kept place names no object: nothing may read it before it is
    /// filled. Only checked writes read other objects' slots, and a new
    /// model's object is written through them only when its file named an
    /// object where nesting gives an end (a composite by reference): places
    /// are kept only before the first such reference, and every object
    /// that kept them is filled, in the order the objects ended, before the
    /// first object after that reference is set (which the walk never does:
    /// an object that names one the file gave before goes in only when
    /// every check passes).
    bool commitWithKeptPlaces(LoadedFile& f, std::uint32_t object, std::vector<SlotItem>& items, std::size_t from,
                              const NamedHolder* named) {
        SlotItem* first = items.data() + from;
        SlotItem* last = items.data() + items.size();
        const MadeObject& o = f.objects[object];
        if (!f.fresh || !f.nestingHoldsEnds || o.state == nullptr || o.state->slots.block() != nullptr) return false;
        sortBySlot(first, last);
        const MetaclassInfo& cls = o.made->metaclass();
        const auto begin = static_cast<std::uint32_t>(f.deferredItems.size());
        bool ready = false;
        for (SlotItem* group = first; group < last;) {
            SlotItem* end = group;
            bool waits = false;
            for (; end < last && end->slot == group->slot; ++end) waits = waits || end->kind == SlotItem::Reference;
            if (waits && (group->slot < 0 || cls.slots[static_cast<std::size_t>(group->slot)]->isComposite())) {
                putBack(f, first, last, begin);
                return false;
            }
            ready = ready || !waits;
            if (waits)
                for (SlotItem* k = group; k < end; ++k) {
                    f.deferredItems.push_back(std::move(*k));
                    *k = SlotItem(k->slot, SlotItem::Kept, 0, Value(SlotRef()));
                }
            group = end;
        }
        if (!ready || !commit(f, o, first, last, true, true, named)) {
            putBack(f, first, last, begin);
            return false;
        }
        DeferredObject d{object, begin, static_cast<std::uint32_t>(f.deferredItems.size())};
        d.recorded = true;
        f.deferred.push_back(d);
        return true;
    }

private:
    /// Undoes the moves of commitWithKeptPlaces: items[begin, ...) of the
    /// deferred items go back to the kept places, in order.
    static void putBack(LoadedFile& f, SlotItem* first, SlotItem* last, std::uint32_t begin) {
        std::uint32_t from = begin;
        for (SlotItem* k = first; k < last; ++k)
            if (k->kind == SlotItem::Kept) *k = std::move(f.deferredItems[from++]);
        f.deferredItems.resize(begin);
    }

    static void sortBySlot(SlotItem* first, SlotItem* last) {
        auto before = [](const SlotItem& a, const SlotItem& b) { return a.slot < b.slot; };
        if (last - first < 2) return;
        if (last - first > 16) {
            std::stable_sort(first, last, before);
            return;
        }
        // Mostly in order already: each item out of place moves once.
        for (SlotItem* k = first + 1; k < last; ++k) {
            if (!before(*k, *(k - 1))) continue;
            SlotItem moved = std::move(*k);
            SlotItem* j = k;
            for (; j != first && before(moved, *(j - 1)); --j) *j = std::move(*(j - 1));
            *j = std::move(moved);
        }
    }

public:
    /// Room for `more` objects with values at the ends of relations (most
    /// objects have one: the holder that nests them).
    void reserveHolders(std::size_t more) { holders_.reserve(holders_.size() + more); }

    /// The objects of `f` given values at one end of a relation, in commit
    /// order; where the nesting holds its ends, only those with a value at
    /// another end.
    std::vector<ObjectBase*> holdersOf(const LoadedFile& f) const {
        std::vector<ObjectBase*> out;
        for (const Holder& h : holders_)
            if (h.file == &f && (h.unnested || !f.nestingHoldsEnds)) out.push_back(h.object);
        return out;
    }

private:
    struct Holder {
        const LoadedFile* file;
        ObjectBase* object;
        bool unnested;  ///< a value lies at an end that nesting does not hold
    };
    std::vector<Holder> holders_;
    std::vector<std::vector<Value>> lists_;  // one object's stored slots at a time
    std::vector<std::size_t> storedSlots_;
};

class FileLoader {
public:
    /// With `pieces`, large files of new models are read in pieces.
    explicit FileLoader(bool pieces) : pieces_(pieces) {}

    /// Parses `fileName`, checks it and makes its objects with their values
    /// (into `into` when given, else into a new model); then every file it
    /// refers to, breadth first, each into a new model.
    void load(const std::string& fileName, const fs::path& canonical, Model* into) {
        loadOne(fileName, canonical, "", into);
        for (std::size_t i = 0; i < files_.size(); ++i) {
            std::vector<std::string> wanted;  // canonical paths
            for (const PendingReference& r : files_[i]->references)
                if (!r.file.empty() && r.file != kMetaModelKey && byPath_.count(r.file) == 0) wanted.push_back(r.file);
            const std::string referrer = files_[i]->path;
            for (const std::string& w : wanted) {
                if (byPath_.count(w) != 0) continue;
                loadOne(w, fs::path(w), referrer, nullptr).resolved = true;
            }
        }
    }

    std::vector<std::unique_ptr<LoadedFile>>& files() noexcept { return files_; }
    /// Whether a file was read in pieces.
    bool readInPieces() const noexcept {
        return std::any_of(files_.begin(), files_.end(), [](const auto& f) { return f->topContent != nullptr; });
    }

    LoadedFile& byCanonical(const std::string& canonical) { return *files_[byPath_.at(canonical)]; }
    /// The place of `f` in files(), in the order the files were read.
    std::size_t indexOf(const LoadedFile& f) const { return byPath_.at(f.canonical); }

    SlotWriter& writer() noexcept { return writer_; }

private:
    LoadedFile& loadOne(const std::string& fileName, const fs::path& canonical, const std::string& referredBy,
                        Model* into) {
        if (files_.size() >= static_cast<std::size_t>(XmiReader::kMaxFiles))
            fail("Cannot read the XMI file '" + fileName + "': it refers to more than " +
                 std::to_string(XmiReader::kMaxFiles) + " files");
        files_.push_back(std::make_unique<LoadedFile>());
        LoadedFile& f = *files_.back();
        f.path = fileName;
        f.referredBy = referredBy;
        f.canonical = canonical.string();
        byPath_[f.canonical] = files_.size() - 1;
        parse(f, into == nullptr);
        collect(f, into);
        return f;
    }

    /// Reads the file and parses it: whole, or (a new model's file, when
    /// the loader reads in pieces) what comes before its top element's content.
    void parse(LoadedFile& f, bool fresh) {
        // Opened first and asked what it is through the descriptor: one
        // look-up of the path. Not blocking, so that opening a pipe does not
        // wait for a writer before it is refused.
        const int fd = ::open(f.canonical.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            std::error_code ec;
            if (!fs::is_regular_file(fs::path(f.canonical), ec)) refuse(f, "no such file");
            refuse(f, "it cannot be opened");
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            refuse(f, "its size cannot be read");
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            refuse(f, "no such file");
        }
        const auto size = static_cast<std::uintmax_t>(st.st_size);
        if (size > XmiReader::kMaxFileBytes) {
            ::close(fd);
            refuse(f, "larger than " + std::to_string(XmiReader::kMaxFileBytes) + " bytes");
        }
        // Read straight into a buffer of pugixml's own that the document
        // then parses in place and keeps (no copy of a large file); to be
        // read in pieces, the file keeps it.
        const std::size_t capacity = static_cast<std::size_t>(size);
        const bool kept = pieces_ && fresh && capacity != 0 && capacity >= gPiecesFrom.load(std::memory_order_relaxed);
        char* buffer = nullptr;
        if (kept) {
            if (f.text.allocate(capacity + kTextPadding)) buffer = f.text.data();
        } else if (capacity != 0) {
            buffer = static_cast<char*>(pugi::get_memory_allocation_function()(capacity + kTextPadding));
        }
        auto drop = [&] {
            if (!kept) pugi::get_memory_deallocation_function()(buffer);
        };
        if (capacity != 0 && buffer == nullptr) {
            ::close(fd);
            refuse(f, "it cannot be read");
        }
        std::size_t length = 0;
        bool readFailed = false;
        while (length < capacity) {
            const ssize_t n = ::read(fd, buffer + length, capacity - length);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readFailed = true;
            if (n <= 0) break;
            length += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (readFailed) {
            drop();
            refuse(f, "it cannot be read");
        }
        if (buffer != nullptr) std::memset(buffer + length, 0, capacity + kTextPadding - length);
        f.fileBytes = length;
        const std::size_t nul = buffer == nullptr ? kNoNul : nulReference(buffer, length);
        if (nul != kNoNul) {
            drop();
            refuse(f, "not well-formed XML (a character reference to NUL at offset " + std::to_string(nul) + ")");
        }
        if (kept && length != 0 && std::memchr(buffer, 0, length) == nullptr && parseOutline(f, buffer, length)) {
            f.textEnd = buffer + length;
            f.ids.keepCopies();
        } else {
            pugi::xml_parse_result r =
                buffer == nullptr ? f.doc.load_buffer("", 0, kParseOptions, pugi::encoding_utf8)
                : kept            ? f.doc.load_buffer_inplace(buffer, length, kParseOptions, pugi::encoding_utf8)
                                  : f.doc.load_buffer_inplace_own(buffer, length, kParseOptions, pugi::encoding_utf8);
            if (!r)
                refuse(f, std::string("not well-formed XML (") + r.description() + " at offset " +
                              std::to_string(r.offset) + ")");
        }
        for (pugi::xml_node n : f.doc.children())
            if (n.type() == pugi::node_doctype) refuse(f, "a document type declaration is not accepted");
    }

    /// To read `f` in pieces: parses what comes before its top element's
    /// content (the prolog and the start tags of the root and of the top
    /// element, which are then closed) into its document. False, with
    /// nothing parsed, when the file is to be read whole.
    bool parseOutline(LoadedFile& f, const char* buffer, std::size_t length) {
        const char* end = buffer + length;
        const char* p = buffer;
        // The prolog: declarations, comments, processing instructions.
        for (;;) {
            while (p < end && isTagSpace(*p)) ++p;
            if (end - p < 2 || *p != '<') return false;
            if (p[1] != '?' && p[1] != '!') break;
            if ((p = endOfMarkup(p, end)) == nullptr) return false;
        }
        const char* rootTagEnd = endOfStartTag(p);
        if (rootTagEnd == nullptr || rootTagEnd[-2] == '/') return false;
        const std::string_view rootName = tagName(p + 1, rootTagEnd);
        // Then, within the root, the top element's start tag.
        for (p = rootTagEnd;;) {
            p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
            if (p == nullptr || end - p < 2 || p[1] == '/') return false;
            if (p[1] != '?' && p[1] != '!') break;
            if ((p = endOfMarkup(p, end)) == nullptr) return false;
        }
        const char* topTagEnd = endOfStartTag(p);
        if (topTagEnd == nullptr || topTagEnd[-2] == '/') return false;
        const std::string_view topName = tagName(p + 1, topTagEnd);
        if (rootName.empty() || topName.empty()) return false;
        const std::string closing = "</" + std::string(topName) + "></" + std::string(rootName) + ">";
        const auto head = static_cast<std::size_t>(topTagEnd - buffer);
        const std::size_t size = head + closing.size();
        char* outline = static_cast<char*>(pugi::get_memory_allocation_function()(size + kTextPadding));
        if (outline == nullptr) return false;
        std::memcpy(outline, buffer, head);
        std::memcpy(outline + head, closing.data(), closing.size());
        std::memset(outline + size, 0, kTextPadding);
        // The document owns the outline from here on, parsed or not.
        if (!f.doc.load_buffer_inplace_own(outline, size, kParseOptions, pugi::encoding_utf8)) {
            f.doc.reset();
            return false;
        }
        f.topContent = topTagEnd;
        f.topLead = leadOf(buffer, p);
        return true;
    }

    void checkDepth(LoadedFile& f) const {
        if (nestsTooDeep(f.doc)) refuseDepth(f);
    }

    const MetaclassInfo& classOf(const LoadedFile& f, const char* typeName) {
        // Most often the class of the element before.
        if (lastType_ != nullptr && sameText(typeName, lastType_, lastTypeLength_)) return *lastClass_;
        return lookUpClass(f, typeName);
    }

    [[gnu::noinline]] const MetaclassInfo& lookUpClass(const LoadedFile& f, const char* typeName) {
        // A file names few classes many times; each name is looked up once.
        // The keys are copies (padded for sameText): a file read in pieces
        // gives back the text of the pieces read.
        auto known = classByType_.find(typeName);
        if (known == classByType_.end()) {
            const MetaclassInfo* cls = &searchClass(f, typeName);
            std::string& key = ownedTexts_.emplace_back();
            copyPadded(key, typeName);
            known = classByType_.emplace(std::string_view(key.data(), std::strlen(typeName)), cls).first;
        }
        lastType_ = known->first.data();
        lastTypeLength_ = known->first.size();
        lastClass_ = known->second;
        return *lastClass_;
    }

    /// Makes `to` a copy of `text` with kTextPadding NULs after it (what
    /// sameText may read), in the room `to` has.
    static void copyPadded(std::string& to, std::string_view text) {
        to.reserve(text.size() + kTextPadding);
        to.assign(text).append(kTextPadding, '\0');
    }

    const MetaclassInfo& searchClass(const LoadedFile& f, const char* typeName) const {
        std::string_view name(typeName);
        if (name.rfind(kTypePrefix, 0) != 0) refuse(f, "unknown metaclass '" + std::string(name) + "'");
        const MetaclassInfo* cls = findMetaclass(name.substr(std::strlen(kTypePrefix)));
        if (cls == nullptr || cls->name != name.substr(std::strlen(kTypePrefix)))
            refuse(f, "unknown metaclass '" + std::string(name) + "'");
        return *cls;
    }

    /// What an object's element says of itself in its attributes: its
    /// class, id and uuid, and whether any value follows among them.
    struct Attributes {
        const char* type = nullptr;
        const char* id = nullptr;
        const char* uuid = nullptr;
        bool values = false;
    };

    static Attributes scanAttributes(pugi::xml_node node) {
        static constexpr char kType[kTextPadding] = "xmi:type";
        static constexpr char kId[kTextPadding] = "xmi:id";
        Attributes found;
        // A parsed attribute always has a name; the empty handle past the
        // last one has none.
        for (pugi::xml_attribute a = node.first_attribute();; a = a.next_attribute()) {
            const char* name = a.name();
            if (*name == '\0') break;
            if (sameText(name, kType, 8)) {
                if (found.type == nullptr) found.type = a.value();
            } else if (sameText(name, kId, 6)) {
                if (found.id == nullptr) found.id = a.value();
            } else if (name[0] == 'u' && std::strcmp(name, "uuid") == 0) {
                found.uuid = a.value();
            } else if (carriesValue(name)) {
                found.values = true;
            }
        }
        return found;
    }

    /// Whether an attribute of an object's element gives one of its values
    /// (the others name the object, its class or a namespace).
    static bool carriesValue(const char* name) noexcept {
        if (name[0] == 'x' && (std::strncmp(name, "xmi:", 4) == 0 || std::strncmp(name, "xmlns", 5) == 0)) return false;
        return !(name[0] == 'u' && std::strcmp(name, "uuid") == 0);
    }

    const MetaclassInfo& classOfChild(const LoadedFile& f, pugi::xml_node node, const char* type,
                                      const PropertyInfo* via) {
        if (type == nullptr) refuse(f, std::string("an element <") + node.name() + "> has no xmi:type");
        const MetaclassInfo& cls = classOf(f, type);
        // Children of one kind come in runs: the last pair that passed
        // passes again.
        if (&cls == lastNestedClass_ && via == lastVia_) return cls;
        if (cls.conformsTo(MetaclassId::Model)) refuse(f, std::string("a ") + cls.name + " cannot be nested in a model");
        if (via != nullptr && !cls.conformsTo(via->refType))
            refuse(f, std::string("a ") + cls.name + " is not a " + via->typeName + " (property " + via->name + ")");
        lastNestedClass_ = &cls;
        lastVia_ = via;
        return cls;
    }

    const PropertyInfo& propertyOf(const LoadedFile& f, const MetaclassInfo& cls, const char* name) const {
        const int slot = cls.slotOfName(name);
        if (slot < 0) refuse(f, std::string("unknown property '") + name + "' of " + cls.name);
        const PropertyInfo& p = *cls.slots[static_cast<std::size_t>(slot)];
        if (!isWritten(p)) refuse(f, std::string("the property ") + name + " of " + cls.name + " is not stored");
        return p;
    }

    /// Reads every object of the file. The nesting bound is checked as the
    /// walk goes (it knows the depth of every element it meets), but it is
    /// refused before anything else a file does wrong: any other refusal
    /// first has the whole document checked. What the walk does not enter
    /// (the content of a reference element or of a hex value, which a
    /// written file leaves empty) is checked on its own when it holds an
    /// element.
    void collect(LoadedFile& f, Model* into) {
        unseenElements_ = false;
        try {
            walk(f, into);
        } catch (...) {
            frames_.clear();
            items_.clear();
            counts_.clear();
            streams_.clear();
            large_ = pugi::xml_node();
            if (f.topContent != nullptr) throw ReadWhole();
            checkDepth(f);
            throw;
        }
        if (unseenElements_) {
            if (f.topContent != nullptr) throw ReadWhole();
            checkDepth(f);
        }
    }

    [[noreturn]] static void refuseDepth(const LoadedFile& f) {
        refuse(f, "elements nested deeper than " + std::to_string(XmiReader::kMaxDepth) + " levels");
    }

    /// An object whose element is being read: its children are met in
    /// document order, its values gather on items_ until its element ends.
    struct Frame {
        pugi::xml_node next;     ///< the next child of its element to look at
        std::uint32_t object;    ///< its index in the file
        const MetaclassInfo* cls;
        int depth;               ///< of its element (the XMI root's is 1)
        std::size_t items;       ///< where its values begin on items_
        std::size_t counts;      ///< where its slots with a value are marked on counts_ (kNotCounted: none yet)
        bool top;
        bool refers;             ///< a value names an object still to be found (later in the file, or in another)
        bool named;              ///< a value names an object the file gave before
        /// The slot that holds its holder back, which its nesting says
        /// (-1: none), and that holder.
        int back;
        ObjectBase* holder;
        /// Read in pieces: its place on streams_ (kNoStream: its element's
        /// children are all in the document).
        std::uint32_t stream;
    };
    static constexpr std::size_t kNotCounted = ~std::size_t{0};
    static constexpr std::uint32_t kNoStream = ~std::uint32_t{0};

    /// The content of an element read in pieces: where the next piece
    /// begins (null while a large child is read), and whether its end tag
    /// has been met.
    struct Stream {
        const char* at;
        const char* name;   ///< the element's, which its end tag repeats
        const char* whole;  ///< its content from `at` up to here is a run of whole nodes
        bool ended;
        /// Of an indented file: the line break and indentation before each
        /// of its children's tags, with the '<' (empty when not so), and
        /// before its own end tag, with "</" and its name.
        std::string lead;
        std::string close;
    };

    /// The line break and indentation before the tag at `tag`, back to
    /// `from`, with the tag's '<'; empty when white space from a line break
    /// does not lie before it.
    static std::string leadOf(const char* from, const char* tag) {
        const char* p = tag;
        while (p > from && (p[-1] == ' ' || p[-1] == '\t')) --p;
        if (p == from || p[-1] != '\n' || tag - p > 256) return std::string();
        return std::string(p - 1, tag + 1);
    }

    /// A stream for the content from `content` of the element named `name`,
    /// which `lead` leads to in its holder's content.
    static Stream streamOf(const char* content, const char* whole, const char* name, const std::string& lead) {
        Stream s{content, name, whole, false, std::string(), std::string()};
        if (lead.empty()) return s;
        s.lead = leadOf(content, firstOf<'<'>(content));
        s.close = lead;
        s.close.pop_back();
        s.close += "</";
        s.close += name;
        return s;
    }

    /// Where an indented file's stream `s` is cut next, found by the
    /// indentation of its children's tags: a piece [first, last) from its
    /// first node to the child that begins about `budget` bytes on (or to the
    /// last one before, when the next is far); or its first node, a child
    /// that goes on past twice that, as a large element whose start tag ends
    /// at `last`; or None when the file is not so indented there or the
    /// element may end first. pugixml refuses a piece cut elsewhere than
    /// between whole nodes, and the file is then read whole.
    enum class Cut { None, Piece, Large };
    static Cut indentedCut(const Stream& s, const char* end, std::size_t budget, const char*& first, const char*& last) {
        if (s.lead.empty() || s.whole > s.at) return Cut::None;
        first = firstOf<'<'>(s.at);
        if (first[0] == '\0' || first[1] == '/' || first[1] == '!' || first[1] == '?' ||
            static_cast<std::size_t>(end - first) <= 2 * budget)
            return Cut::None;
        // The first child's tag from `from` on, before `to`; null if none.
        auto child = [&s](const char* from, const char* to) -> const char* {
            for (const char* at; (at = search(from, to, s.lead)) != nullptr;) {
                const char* tag = at + s.lead.size() - 1;
                if (tag[1] != '/' && tag[1] != '!' && tag[1] != '?') return tag;
                from = tag;
            }
            return nullptr;
        };
        const char* far = first + 2 * budget;
        last = child(first + budget, far);
        if (last == nullptr)
            for (const char* c = first; (c = child(c + 1, first + budget)) != nullptr;) last = c;
        if (last != nullptr) return search(first, last, s.close) == nullptr ? Cut::Piece : Cut::None;
        if (search(first, far, s.close) != nullptr) return Cut::None;
        last = endOfStartTag(first);
        return last != nullptr && last[-2] != '/' ? Cut::Large : Cut::None;
    }

    /// Gives the innermost open object the start tag of its large child
    /// from `p` to `tagEnd`, whose content from there to `whole` is a run of
    /// whole nodes; that content is read in pieces of its own.
    void openLarge(LoadedFile& f, Frame& frame, Stream& s, const char* p, const char* tagEnd, const char* whole) {
        f.text.release(p);
        large_ = parseStartTag(f, p, tagEnd);
        largeStart_ = p;
        largeContent_ = tagEnd;
        largeWhole_ = whole;
        largeLead_ = s.lead;
        s.at = nullptr;
        frame.next = large_;
    }

    /// Gives the innermost open object, whose element is read in pieces,
    /// the children of its next piece; false once its end tag is met.
    bool nextPiece(LoadedFile& f, Frame& frame) {
        Stream& s = streams_[frame.stream];
        if (s.ended) return false;
        const char* end = f.textEnd;
        const std::size_t budget = gPieceBytes.load(std::memory_order_relaxed);
        const char* first = nullptr;
        const char* last = nullptr;
        // Text between the nodes is left out: the walk passes over an
        // object element's text, and pugixml refuses no text.
        const Cut cut = indentedCut(s, end, budget, first, last);
        if (cut == Cut::Large) {
            openLarge(f, frame, s, first, last, last);
            return true;
        }
        if (cut == Cut::Piece) {
            s.at = last;
        } else if (s.whole > s.at && (first = firstOf<'<'>(s.at)) < s.whole) {
            // Seen whole while its element was measured: a piece as it is.
            last = s.at = s.whole;
        } else {
            if (s.whole > s.at) s.at = s.whole;
            first = nullptr;
            for (const char* p = s.at;;) {
                p = firstOf<'<'>(p);
                if (*p == '\0') throw ReadWhole();
                const Node n = nodeAt(p, end, budget);
                if (n.kind == Node::Unknown) throw ReadWhole();
                if (n.kind == Node::EndTag) {
                    s.at = pastEndTag(p, end, s.name);
                    if (s.at == nullptr) throw ReadWhole();
                    s.ended = true;
                    break;
                }
                if (n.kind == Node::Large) {
                    if (first != nullptr) {
                        s.at = p;
                        break;
                    }
                    // Alone: its start tag now, its content in pieces of its own.
                    openLarge(f, frame, s, p, n.next, n.whole);
                    return true;
                }
                if (first == nullptr) first = p;
                last = p = n.next;
                if (static_cast<std::size_t>(last - first) >= budget) {
                    s.at = p;
                    break;
                }
            }
        }
        if (first == nullptr) return false;
        // What was read before has been copied where it is kept.
        f.text.release(first);
        // Parsed where it lies.
        if (!piece_.load_buffer_inplace(const_cast<char*>(first), static_cast<std::size_t>(last - first),
                                        kParseOptions | pugi::parse_fragment, pugi::encoding_utf8))
            throw ReadWhole();
        frame.next = piece_.first_child();
        return true;
    }

    /// The large element whose start tag the innermost open object met is
    /// not an object's: parsed whole, as the piece that follows. Its node.
    pugi::xml_node parseLarge(LoadedFile& f) {
        const Node n = nodeAt(largeStart_, f.textEnd, ~std::size_t{0});
        if (n.kind != Node::Whole ||
            !piece_.load_buffer_inplace(const_cast<char*>(largeStart_), static_cast<std::size_t>(n.next - largeStart_),
                                        kParseOptions | pugi::parse_fragment, pugi::encoding_utf8))
            throw ReadWhole();
        streams_.back().at = n.next;
        large_ = pugi::xml_node();
        return piece_.first_child();
    }

    /// The start tag from `p` to `tagEnd` of a large element, parsed alone
    /// as an empty element (kept as long as the file: its ids and names
    /// are read where it holds them).
    static pugi::xml_node parseStartTag(LoadedFile& f, const char* p, const char* tagEnd) {
        const auto n = static_cast<std::size_t>(tagEnd - p);  // up to its '>'
        char* copy = static_cast<char*>(pugi::get_memory_allocation_function()(n + 1 + kTextPadding));
        if (copy == nullptr) throw std::bad_alloc();
        std::memcpy(copy, p, n - 1);
        copy[n - 1] = '/';
        copy[n] = '>';
        std::memset(copy + n + 1, 0, kTextPadding);
        auto& doc = *f.largeTags.emplace_back(std::make_unique<pugi::xml_document>());
        if (!doc.load_buffer_inplace_own(copy, n + 1, kParseOptions, pugi::encoding_utf8)) throw ReadWhole();
        const pugi::xml_node element = doc.first_child();
        if (element.type() != pugi::node_element || element.next_sibling()) throw ReadWhole();
        return element;
    }

    /// After the top element's end tag: the root's, and nothing but white space.
    static void checkTail(const LoadedFile& f, const char* p, const char* rootName) {
        const char* end = f.textEnd;
        while (p < end && isTagSpace(*p)) ++p;
        p = pastEndTag(p, end, rootName);
        if (p == nullptr) throw ReadWhole();
        while (p < end && isTagSpace(*p)) ++p;
        if (p != end) throw ReadWhole();
    }

    void walk(LoadedFile& f, Model* into) {
        pugi::xml_node root = f.doc.document_element();
        if (std::strcmp(root.name(), kRootName) != 0) refuse(f, std::string("no XMI root (found <") + root.name() + ">)");
        if (!root.attribute("xmi:version")) refuse(f, "the XMI root has no xmi:version");
        pugi::xml_attribute marker = root.attribute(kFormatAttribute);
        if (marker) {
            bool known = false;
            for (const char* name : XmiFormat::FormatStrings) known = known || std::strcmp(name, marker.value()) == 0;
            if (!known) refuse(f, std::string("unknown XMI format '") + marker.value() + "'");
        }
        pugi::xml_node top;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (top) refuse(f, "more than one top element");
            top = c;
        }
        if (!top) refuse(f, "the XMI root holds no object");
        const MetaclassInfo& topClass = classOf(f, top.name());
        const bool topIsModel = topClass.conformsTo(MetaclassId::Model);
        if (into != nullptr) {
            if (topIsModel && !into->base().metaclass().conformsTo(topClass.id))
                refuse(f, std::string("a ") + topClass.name + " cannot update a " + into->base().metaclass().name);
            // Only a model that holds its own objects takes a file's.
            if (into->base().ownedCore() == nullptr)
                refuse(f, into->base().model() == nullptr
                              ? std::string("the model no longer exists")
                              : std::string("this ") + into->base().metaclass().name + " object has no model of its own");
            f.model = *into;
            f.fresh = false;
            f.nestingHoldsEnds = false;
        } else {
            f.model = internal::createModelOf(topIsModel ? topClass.id : MetaclassId::Model, String());
            f.model.setUri(String(f.path));
        }
        core_ = f.model.base().ownedCore();
        deviant_ = f.model.getDeviant();
        // A written file gives an object per 85 to 200 bytes: room for one
        // per 85, so that the lists of a large file do not move (a move
        // holds the old list and the new one at once). Room not filled is
        // never touched, and takes no memory.
        const std::size_t room = f.fileBytes / 85 + 16;
        core_->reserveObjects(core_->objects().size() + room);
        f.ids.reserve(room);
        f.objects.reserve(room);
        writer_.reserveHolders(room);
        frames_.clear();
        items_.clear();
        counts_.clear();
        {
            const Attributes own = scanAttributes(top);
            // An update's model may be of a subclass of the file's: its own
            // class places the slots.
            ObjectBase* made = topIsModel ? &f.model.base() : nullptr;
            const std::uint32_t index = make(f, top, own, topClass, made, nullptr);
            if (f.topContent != nullptr) {
                large_ = top;
                largeContent_ = largeWhole_ = f.topContent;
                largeLead_ = f.topLead;
            }
            open(f, top, top.first_child(), own, made != nullptr ? made->metaclass() : topClass, index, 2, true);
        }
        while (!frames_.empty()) {
            Frame& frame = frames_.back();
            pugi::xml_node c = frame.next;
            // A large element passed over without being opened: it was not an object's.
            if (large_ && c != large_) throw ReadWhole();
            // Within an element only elements have names (text has none;
            // comments and processing instructions are not kept, and the
            // empty handle past the last child has none either).
            const char* name = c.name();
            if (*name == '\0') {
                if (!c) {
                    if (frame.stream != kNoStream && nextPiece(f, frame)) continue;
                    close(f);
                    continue;
                }
                frame.next = c.next_sibling();
                continue;
            }
            frame.next = c.next_sibling();
            if (frame.depth + 1 > XmiReader::kMaxDepth) refuseDepth(f);
            const MetaclassInfo& cls = *frame.cls;
            const std::uint32_t index = frame.object;
            const int depth = frame.depth + 1;
            if (frame.top && std::strcmp(name, kUnparented) == 0 && cls.conformsTo(MetaclassId::Model)) {
                const Attributes own = scanAttributes(c);
                const MetaclassInfo& childClass = classOfChild(f, c, own.type, nullptr);
                const std::uint32_t child = make(f, c, own, childClass, nullptr, nullptr);
                open(f, c, c.first_child(), own, childClass, child, depth, false);
                continue;
            }
            const int slot = slotOf(f, cls, name);
            const PropertyInfo& p = propertyAt(cls, slot);
            if (p.isReference()) {
                if (p.isComposite()) {
                    const Attributes own = scanAttributes(c);
                    if (own.type != nullptr) {
                        // Nested: the child is this slot's value at this place.
                        count(f, frame, p, slot);
                        const MetaclassInfo& childClass = classOfChild(f, c, own.type, &p);
                        ObjectBase* holder = f.objects[index].made;
                        const std::uint32_t child = make(f, c, own, childClass, nullptr, holder);
                        addItem(slot, SlotItem::Nested, child);
                        // A file leaves out the end that holds the holder
                        // back: a new model's child takes it with its values.
                        const int back = f.fresh ? backSlot(p, childClass) : -1;
                        // An empty element without values (most of a
                        // file's objects) has nothing more to read.
                        const pugi::xml_node first = c.first_child();
                        if (own.values || first || back >= 0 || c == large_)
                            open(f, c, first, own, childClass, child, depth, false, back, holder);
                        continue;
                    }
                }
                if (c == large_) c = parseLarge(f);
                count(f, frame, p, slot);
                if (pugi::xml_attribute ref = c.attribute("xmi:idref")) {
                    refer(f, frame, slot, std::string_view(ref.value()));
                } else if (pugi::xml_attribute href = c.attribute("href")) {
                    if (p.isComposite()) refuse(f, std::string("the composite property ") + p.name + " cannot refer into another file");
                    refer(f, frame, slot, hrefReference(f, href.value()));
                } else {
                    refuse(f, std::string("the reference <") + name + "> names no object");
                }
                unseenElements_ = unseenElements_ || holdsElement(c);
            } else {
                if (c == large_) c = parseLarge(f);
                // Most often the element's one text, read where it lies.
                std::string_view text;
                const pugi::xml_node only = c.first_child();
                if (only && !only.next_sibling() && !c.first_attribute() &&
                    (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata)) {
                    text = only.value();
                } else {
                    text_.clear();
                    if (pugi::xml_attribute hex = c.attribute("q7r:hex")) {
                        if (!fromHex(hex.value(), text_)) refuse(f, std::string("a malformed q7r:hex value of ") + p.name);
                        unseenElements_ = unseenElements_ || holdsElement(c);
                    } else {
                        for (pugi::xml_node t = only; t; t = t.next_sibling()) {
                            if (t.type() == pugi::node_element) refuse(f, std::string("the value <") + name + "> holds an element");
                            if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) text_ += t.value();
                        }
                    }
                    text = text_;
                }
                count(f, frame, p, slot);
                addItem(slot, SlotItem::Parsed, 0, parse(f, index, p, text));
            }
        }
        if (large_) throw ReadWhole();
        if (f.topContent != nullptr) checkTail(f, topEnd_, f.doc.document_element().name());
    }

    /// Makes the object of an element (or takes `made`, the model's own),
    /// with the file's id and uuid; nested in `owner`'s composite slot when
    /// given. Its index in the file.
    std::uint32_t make(LoadedFile& f, pugi::xml_node node, const Attributes& own, const MetaclassInfo& cls,
                       ObjectBase* made, ObjectBase* owner) {
        const std::size_t index = f.objects.size();
        if (own.id == nullptr || *own.id == '\0') refuse(f, std::string("an element <") + node.name() + "> has no xmi:id");
        if (!f.ids.add(own.id, index)) refuse(f, std::string("duplicate xmi:id '") + own.id + "'");
        if (made == nullptr) made = core_->createObject(cls, deviant_);
        else if (ModelCore* own = made->model()) own->recordWhole(made, deviant_.getId());  // written in place below
        if (own.uuid != nullptr) made->setUuid(own.uuid);
        internal::ObjectState* state = made->ownState(deviant_.getId());
        // A new model's object nested in a composite slot is that slot's
        // value and nothing else's: its owner is known now. An update sets
        // owners through the object, with every check.
        if (owner != nullptr && f.fresh && state != nullptr) state->owner = owner;
        f.objects.push_back({made, state});
        return static_cast<std::uint32_t>(index);
    }

    /// Starts reading the element of object `index`, whose first child is
    /// `first`: its attribute values now, its children as the walk meets them.
    void open(LoadedFile& f, pugi::xml_node node, pugi::xml_node first, const Attributes& own, const MetaclassInfo& cls,
              std::uint32_t index, int depth, bool top, int back = -1, ObjectBase* holder = nullptr) {
        const bool inPieces = node == large_;
        if (!own.values && !first && back < 0 && !inPieces) return;
        // Filled in place: a frame built aside and copied in would be
        // written and read back in pieces of different sizes.
        Frame& frame = frames_.emplace_back();
        frame.next = first;
        frame.object = index;
        frame.cls = &cls;
        frame.depth = depth;
        frame.items = items_.size();
        frame.counts = kNotCounted;
        frame.top = top;
        frame.refers = false;
        frame.named = false;
        frame.back = back;
        frame.holder = holder;
        frame.stream = kNoStream;
        if (inPieces) {
            frame.stream = static_cast<std::uint32_t>(streams_.size());
            streams_.push_back(streamOf(largeContent_, largeWhole_, node.name(), largeLead_));
            large_ = pugi::xml_node();
        }
        if (!own.values) return;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            if (!carriesValue(name)) continue;
            const int slot = slotOf(f, cls, name);
            const PropertyInfo& p = propertyAt(cls, slot);
            if (p.isReference()) {
                // The ids are separated by white space (as the C locale has it).
                auto blank = [](char x) { return x == ' ' || (x >= '\t' && x <= '\r'); };
                const char* c = a.value();
                while (true) {
                    while (*c != '\0' && blank(*c)) ++c;
                    if (*c == '\0') break;
                    const char* b = c;
                    while (*c != '\0' && !blank(*c)) ++c;
                    count(f, frame, p, slot);
                    refer(f, frame, slot, std::string_view(b, static_cast<std::size_t>(c - b)));
                }
            } else {
                count(f, frame, p, slot);
                addItem(slot, SlotItem::Parsed, 0, parse(f, index, p, a.value()));
            }
        }
    }

    /// The element of the innermost open object has ended: its values go
    /// in, or wait for the objects they name.
    void close(LoadedFile& f) {
        Frame& frame = frames_.back();
        NamedHolder named{-1, nullptr};
        if (frame.back >= 0) {
            // Given by the file (written before the nesting said it): the
            // end is single-valued, so its value was counted.
            const bool given = frame.counts != kNotCounted &&
                               (counts_[frame.counts + static_cast<std::size_t>(frame.back) / 64] &
                                (std::uint64_t{1} << (static_cast<unsigned>(frame.back) % 64))) != 0;
            if (!given) {
                named = {frame.back, frame.holder};
                frame.named = true;
            }
        }
        const NamedHolder* holder = named.holder != nullptr ? &named : nullptr;
        if (frame.items == items_.size() && holder == nullptr) {
            // Nothing to set (a leaf, most often).
        } else if (frame.refers ? !writer_.commitWithKeptPlaces(f, frame.object, items_, frame.items, holder)
                                : !writer_.commit(f, f.objects[frame.object], items_.data() + frame.items,
                                                  items_.data() + items_.size(), frame.named, true, holder)) {
            // A value waits for its object, or one that names an object
            // the file gave before does not pass: it is refused in its turn.
            if (holder != nullptr) addItem(holder->slot, SlotItem::Holder, 0, Value(SlotRef(holder->holder)));
            const auto begin = static_cast<std::uint32_t>(f.deferredItems.size());
            f.deferredItems.insert(f.deferredItems.end(),
                                   std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(frame.items)),
                                   std::make_move_iterator(items_.end()));
            f.deferred.push_back({frame.object, begin, static_cast<std::uint32_t>(f.deferredItems.size())});
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(frame.items), items_.end());
        if (frame.counts != kNotCounted) counts_.resize(frame.counts);
        if (frame.stream != kNoStream) {
            // The element that holds it in pieces goes on after its end tag.
            const char* after = streams_.back().at;
            streams_.pop_back();
            (streams_.empty() ? topEnd_ : streams_.back().at) = after;
        }
        frames_.pop_back();
    }

    /// Counts a value of slot `slot` of the innermost open object, refusing
    /// a second one of a single-valued property. Only single-valued slots
    /// are counted, from the first such value on (most objects of a file
    /// have none).
    void count(const LoadedFile& f, Frame& frame, const PropertyInfo& p, int slot) {
        if (p.isMultiValued()) return;
        if (frame.counts == kNotCounted) {
            frame.counts = counts_.size();
            for (std::size_t words = (frame.cls->slots.size() + 63) / 64; words != 0; --words) counts_.push_back(0);
        }
        // A bit per slot: set by its first value.
        std::uint64_t& word = counts_[frame.counts + static_cast<std::size_t>(slot) / 64];
        const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(slot) % 64);
        const bool second = (word & bit) != 0;
        word |= bit;
        if (second)
            refuse(f, std::string("several values for the single-valued property ") + p.name + " of " + frame.cls->name);
    }

    /// The slot of a `cls` nested in composite slot `p` that holds its
    /// holder back, single-valued; -1 when there is none.
    static int backSlot(const PropertyInfo& p, const MetaclassInfo& cls) {
        const PropertyInfo* back = p.oppositeFor(cls);
        return back == nullptr || back->isMultiValued() ? -1 : cls.slotOfGlobal[back->globalId];
    }

    /// An item with its value, made in place.
    void addItem(int slot, SlotItem::Kind kind, std::uint32_t item, Value&& value) {
        items_.emplace_back(slot, kind, item, std::move(value));
    }

    SlotItem& addItem(int slot, SlotItem::Kind kind, std::uint32_t item) {
        SlotItem& added = items_.emplace_back();
        added.slot = slot;
        added.kind = kind;
        added.item = item;
        return added;
    }

    /// A reference of the innermost open object. One to an object the file
    /// gave before is that object now: the object's values can go in when
    /// its element ends, while its memory is at hand. Others wait until
    /// every file is read.
    void refer(LoadedFile& f, Frame& frame, int slot, std::string_view id) {
        // A file that names an object where nesting gives an end, or at the
        // other end of one, may say otherwise than its nesting.
        if (slot >= 0 && f.nestingHoldsEnds && propertyAt(*frame.cls, slot).nestingEnd) f.nestingHoldsEnds = false;
        std::size_t found = 0;
        if (f.ids.find(id, found)) {
            addItem(slot, SlotItem::Parsed, 0, Value(SlotRef(f.objects[found].made)));
            frame.named = true;
            return;
        }
        wait(f, frame, slot, {std::string(), std::string(id)});
    }

    /// A reference by href: into this file (as an id is) or another.
    void refer(LoadedFile& f, Frame& frame, int slot, PendingReference r) {
        if (r.file.empty()) return refer(f, frame, slot, std::string_view(r.id));
        if (slot >= 0 && f.nestingHoldsEnds && propertyAt(*frame.cls, slot).nestingEnd) f.nestingHoldsEnds = false;
        wait(f, frame, slot, std::move(r));
    }

    /// A reference whose object is found once every file is read.
    void wait(LoadedFile& f, Frame& frame, int slot, PendingReference r) {
        addItem(slot, SlotItem::Reference, static_cast<std::uint32_t>(f.references.size()));
        f.references.push_back(std::move(r));
        frame.refers = true;
    }

    /// `text` ends where a NUL follows it.
    Value parse(const LoadedFile& f, std::uint32_t object, const PropertyInfo& p, std::string_view text) const {
        try {
            return internal::parseValue(*f.objects[object].made, p, text);
        } catch (const Exception& e) {
            refuse(f, e.what());
        }
    }

    /// Whether an element holds an element the walk does not enter.
    static bool holdsElement(pugi::xml_node c) {
        for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling())
            if (t.type() == pugi::node_element) return true;
        return false;
    }

    /// The file's path with its links resolved, worked out when first
    /// asked: only a file that refers to another needs it (to find files
    /// relative to it, and to know a file met twice), and resolving costs a
    /// look-up per directory of the path.
    const std::string& resolvedPath(LoadedFile& f) {
        if (f.resolved) return f.canonical;
        std::string resolved = absolutePath(f.canonical).string();
        if (resolved != f.canonical) {
            const std::size_t index = byPath_.at(f.canonical);
            byPath_.erase(f.canonical);
            byPath_[resolved] = index;
            f.canonical = std::move(resolved);
        }
        f.resolved = true;
        return f.canonical;
    }

    PendingReference hrefReference(LoadedFile& f, const std::string& href) {
        const auto hash = href.rfind('#');
        if (hash == std::string::npos || hash + 1 == href.size()) refuse(f, "a malformed href '" + href + "'");
        const std::string base = href.substr(0, hash), id = href.substr(hash + 1);
        if (base.empty()) return {std::string(), id};
        std::string path;
        if (!filePathOfUri(base, path)) {
            if (base == kQ7rNamespace) return {std::string(kMetaModelKey), id};
            refuse(f, "the href '" + href + "' names no file");
        }
        fs::path target(path);
        if (target.is_relative()) target = fs::path(resolvedPath(f)).parent_path() / target;
        return {absolutePath(target.string()).string(), id};
    }

    /// A name asked and its slot; the name is a copy, padded for sameText.
    struct RecentSlot {
        const MetaclassInfo* cls = nullptr;
        std::string name;
        std::size_t length = 0;
        int slot = -1;
    };

    int slotOf(const LoadedFile& f, const MetaclassInfo& cls, const char* name) {
        // A file names the same few properties of a class again and again:
        // a small table of the latest answers, by class and name, saves
        // asking the class each time (the names view the documents' text).
        // The key mixes the class and the name's first few characters; a
        // hit compares the name without measuring it first.
        // Most often it is the name asked last, of the same class.
        if (&cls == lastSlotClass_ && sameText(name, lastSlotName_, lastSlotLength_)) return lastSlot_;
        const RecentSlot& recent = cachedSlotOf(f, cls, name);
        // The name as the table keeps it, which stays while it is the last.
        lastSlotClass_ = &cls;
        lastSlotName_ = recent.name.data();
        lastSlotLength_ = recent.length;
        lastSlot_ = recent.slot;
        return recent.slot;
    }

    const RecentSlot& cachedSlotOf(const LoadedFile& f, const MetaclassInfo& cls, const char* name) {
        // The name's first eight bytes (a document's text is padded: they
        // can be read), without what follows its end.
        std::uint64_t word = 0;
        std::memcpy(&word, name, sizeof word);
        const std::uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
        if (zeros != 0) word &= ((zeros & (~zeros + 1)) >> 7) - 1;
        const std::uint64_t key = (word ^ (static_cast<std::uint64_t>(cls.id) * 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
        RecentSlot& recent = recentSlots_[(key >> 58) % kRecentSlots];
        if (recent.cls == &cls && sameText(name, recent.name.data(), recent.length)) return recent;
        const int slot = std::strcmp(name, kStereotype) == 0 && cls.conformsTo(MetaclassId::StereotypeObject)
                             ? kStereotypeSlot
                             : cls.slotOfGlobal[propertyOf(f, cls, name).globalId];
        recent.cls = &cls;
        recent.length = std::strlen(name);
        copyPadded(recent.name, std::string_view(name, recent.length));
        recent.slot = slot;
        return recent;
    }

    static constexpr std::size_t kRecentSlots = 64;
    RecentSlot recentSlots_[kRecentSlots];

public:
    static constexpr const char* kMetaModelKey = "\x01meta";

private:
    std::vector<std::unique_ptr<LoadedFile>> files_;
    std::unordered_map<std::string, std::size_t> byPath_;
    std::unordered_map<std::string_view, const MetaclassInfo*> classByType_;  // keys on ownedTexts_
    std::deque<std::string> ownedTexts_;
    const char* lastType_ = nullptr;  ///< the type name last looked up (a document's text), its length and class
    std::size_t lastTypeLength_ = 0;
    const MetaclassInfo* lastClass_ = nullptr;
    const MetaclassInfo* lastSlotClass_ = nullptr;  ///< the class and name (a document's text) of the last slot asked
    const char* lastSlotName_ = nullptr;
    std::size_t lastSlotLength_ = 0;
    int lastSlot_ = -1;
    const MetaclassInfo* lastNestedClass_ = nullptr;  ///< with lastVia_: the last nested class checked
    const PropertyInfo* lastVia_ = nullptr;
    ModelCore* core_ = nullptr;        // of the file being walked
    Deviant deviant_;
    std::vector<Frame> frames_;        // the objects whose elements are open, innermost last
    std::vector<SlotItem> items_;      // their values, each one's after its container's
    std::vector<std::uint64_t> counts_;  // their slots that have a value, where counted
    std::string text_;                 // the text of the value being read
    SlotWriter writer_;
    bool unseenElements_ = false;      // the walk passed over elements it did not enter
    bool pieces_;                      // large files of new models are read in pieces
    pugi::xml_document piece_;         // the piece being read
    std::vector<Stream> streams_;      // the elements read in pieces whose end tags are still to come
    pugi::xml_node large_;             // a large element's start tag, before its object is opened
    const char* largeStart_ = nullptr;    // where the element begins
    const char* largeContent_ = nullptr;  // and where its content begins
    const char* largeWhole_ = nullptr;    // and up to where that is seen whole
    std::string largeLead_;               // the indentation before it (see Stream)
    const char* topEnd_ = nullptr;     // past the top element's end tag
};

/// Once every file is read: finds the objects the files name by id and
/// sets the values that were waiting for them.
class ReferenceResolver {
public:
    explicit ReferenceResolver(FileLoader& loader) : loader_(loader) {}

    void resolve() {
        for (const std::unique_ptr<LoadedFile>& file : loader_.files()) {
            LoadedFile& f = *file;
            // Every reference resolved first: a refusal names the first bad
            // one in file order.
            std::vector<ObjectBase*> targets(f.references.size());
            for (std::size_t k = 0; k < f.references.size(); ++k) targets[k] = target(f, f.references[k]);
            for (const DeferredObject& d : f.deferred) {
                SlotItem* first = f.deferredItems.data() + d.begin;
                SlotItem* last = f.deferredItems.data() + d.end;
                for (SlotItem* k = first; k < last; ++k)
                    if (k->kind == SlotItem::Reference) k->value = Value(SlotRef(targets[k->item]));
                loader_.writer().commit(f, f.objects[d.object], first, last, false, !d.recorded);
            }
            f.deferredItems.clear();
        }
        // A file may carry one end of a relation only (one written before
        // both ends were kept): the other end follows.
        for (const std::unique_ptr<LoadedFile>& file : loader_.files()) {
            try {
                internal::completeOppositeEnds(loader_.writer().holdersOf(*file), file->model.getDeviant(),
                                               file->nestingHoldsEnds);
            } catch (const Exception& e) {
                refuse(*file, e.what());
            }
        }
    }

private:
    ObjectBase* target(LoadedFile& f, const PendingReference& r) {
        if (r.file == FileLoader::kMetaModelKey) return metaObject(f, r.id);
        LoadedFile& in = r.file.empty() ? f : loader_.byCanonical(r.file);
        std::size_t found = 0;
        if (!in.ids.find(r.id, found)) {
            if (&in == &f) refuse(f, "no object has the xmi:id '" + r.id + "'");
            refuse(f, "the file '" + in.path + "' has no object with the xmi:id '" + r.id + "'");
        }
        return in.objects[found].made;
    }

    ObjectBase* metaObject(LoadedFile& f, const std::string& id) {
        if (metaIds_.empty()) {
            const ObjectBase& pkg = MetaPackage().base();
            const ObjectBase& meta = *pkg.model()->modelObject();
            StateView view(pkg.model()->root());
            const std::vector<Entry> order = traverse(meta, view).order;
            for (std::size_t i = 0; i < order.size(); ++i) metaIds_.emplace(idOf(i), const_cast<ObjectBase*>(order[i].object));
        }
        auto it = metaIds_.find(id);
        if (it == metaIds_.end()) refuse(f, "the meta model has no object with the xmi:id '" + id + "'");
        return it->second;
    }

    FileLoader& loader_;
    std::unordered_map<std::string, ObjectBase*> metaIds_;
};

Object asObject(ObjectBase* o, Deviant d) {
    return Object(static_cast<NSInterface::ObjectIntf*>(o->castToMetaclass(MetaclassId::Object)), d);
}

} // namespace

// ---------------------------------------------------------------------------

namespace {
zr::LiveCounter& readerCount() {
    static zr::LiveCounter counter("q7r.xmi_readers");
    return counter;
}
zr::LiveCounter& writerCount() {
    static zr::LiveCounter counter("q7r.xmi_writers");
    return counter;
}
} // namespace

XmiReader::XmiReader(const XmiReaderSettings& settings) : settings_(settings) { readerCount().inc(); }
XmiReader::~XmiReader() { readerCount().dec(); }

namespace {

/// Each model read keeps alive the models its references lead into, as long
/// as it lives, whoever else lets them go. A file is kept by those read
/// before it only (they are read in order of first reference, the first one
/// first), so no two models keep each other: a reference back into a file
/// read earlier does not keep that file's model.
void keepReferredModels(FileLoader& loader) {
    auto& files = loader.files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        LoadedFile& f = *files[i];
        ModelCore* core = f.model.base().ownedCore();
        for (const PendingReference& r : f.references) {
            if (r.file.empty() || r.file == FileLoader::kMetaModelKey) continue;
            const LoadedFile& to = loader.byCanonical(r.file);
            if (loader.indexOf(to) > i) core->keepAlive(&to.model.base());
        }
    }
}

/// The object a loader has read, once every file it read is kept.
Object readObject(FileLoader& loader, Model* into, std::vector<Model>& referred) {
    auto& files = loader.files();
    keepReferredModels(loader);
    std::vector<Model> models;
    for (std::size_t i = 1; i < files.size(); ++i) models.push_back(files[i]->model);
    referred = std::move(models);
    LoadedFile& first = *files.front();
    const MadeObject& top = first.objects.front();
    // An object read alone holds the model made for it.
    if (top.made->ownedCore() == nullptr && into == nullptr) top.made->anchorModel();
    return asObject(top.made, first.model.getDeviant());
}

Object readInto(const XmiReaderSettings& settings, const std::string& fileName, Model* into,
                std::vector<Model>& referred) {
    if (fileName.empty()) fail("Cannot read an XMI file without a name");
    // The dialects share one structure: the settings' input format decides
    // nothing the file's own marker does not.
    (void)settings;
    const fs::path canonical = fs::absolute(fs::path(fileName)).lexically_normal();
    if (into == nullptr) {
        // A new model's large files in pieces. Whatever fails once a file
        // was read so is read again whole (what the loader made goes with
        // it): which fault of a file is told first is the whole document's
        // to say. A refusal before any such file is the whole read's own.
        FileLoader loader(true);
        try {
            loader.load(fileName, canonical, nullptr);
            ReferenceResolver(loader).resolve();
            return readObject(loader, nullptr, referred);
        } catch (...) {
            if (!loader.readInPieces()) throw;
            gPiecesGivenUp.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // What an update changes of the model object itself (its values and
    // uuid), put back when the update is refused.
    std::optional<internal::ObjectState> modelState;
    std::string modelUuid;
    if (into != nullptr) {
        ObjectBase& mo = into->base();
        const Deviant d = into->getDeviant();
        if (const internal::ObjectState* own = mo.ownState(d.getId())) modelState = *own;
        modelUuid = mo.uuid();
    }
    FileLoader loader(false);
    try {
        loader.load(fileName, canonical, into);
        ReferenceResolver(loader).resolve();
    } catch (...) {
        // The new models go with their last reference; objects an update
        // made leave the model it was given, which is as it was.
        auto& files = loader.files();
        if (into != nullptr && !files.empty() && !files.front()->model.isNull()) {
            const Deviant d = files.front()->model.getDeviant();
            for (MadeObject& o : files.front()->objects)
                if (o.made != nullptr && o.made->ownedCore() == nullptr && o.made->existsIn(d)) o.made->destroyIn(d);
        }
        if (into != nullptr) {
            ObjectBase& mo = into->base();
            if (ModelCore* core = mo.ownedCore()) core->putState(&mo, into->getDeviant(), std::move(modelState));
            mo.setUuid(std::move(modelUuid));
        }
        throw;
    }
    return readObject(loader, into, referred);
}

} // namespace

Object XmiReader::read(const std::string& fileName) { return readInto(settings_, fileName, nullptr, referred_); }

Object XmiReader::update(const std::string& fileName, Model model) {
    if (model.isNull()) throwNullRef();
    return readInto(settings_, fileName, &model, referred_);
}

std::int32_t XmiReader::referredModelCount() const { return static_cast<std::int32_t>(referred_.size()); }

Object XmiReader::getReferredModel(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= referred_.size())
        fail("No referred model at position " + std::to_string(index) + ": the last read referred to " +
             std::to_string(referred_.size()));
    const Model& m = referred_[static_cast<std::size_t>(index)];
    return Object(m);
}

XmiWriter::XmiWriter(const XmiWriterSettings& settings)
    : settings_(settings), buffers_(std::make_unique<detail::WriteBuffers>()) {
    writerCount().inc();
}
XmiWriter::~XmiWriter() { writerCount().dec(); }

bool XmiWriter::write(const std::string& fileName, Model model) {
    if (model.isNull()) throwNullRef();
    return writeTop(settings_, fileName, model.base(), model.getDeviant(), *buffers_);
}

bool XmiWriter::write(const ImmutableModel& model) {
    if (model.isNull()) throwNullRef();
    std::string path;
    if (!filePathOfUri(uriOfModel(model.base(), model.getDeviant()), path)) return false;
    return writeTop(settings_, path, model.base(), model.getDeviant(), *buffers_);
}

bool XmiWriter::writeObject(const std::string& fileName, const ImmutableObject& object) {
    if (object.isNull()) throwNullRef();
    if (!object.base().existsIn(object.getDeviant())) fail("Cannot write an object that does not exist in its deviant");
    return writeTop(settings_, fileName, object.base(), object.getDeviant(), *buffers_);
}

namespace testing {
void failWritesAfter(long long bytes) { gFailAfterBytes = bytes; }

std::size_t piecesGivenUp() { return gPiecesGivenUp.load(); }

void readInPieces(std::size_t fromBytes, std::size_t pieceBytes) {
    const bool defaults = fromBytes == 0 && pieceBytes == 0;
    gPiecesFrom = defaults ? kPiecesFrom : fromBytes;
    gPieceBytes = defaults ? kPieceBytes : std::max<std::size_t>(pieceBytes, 1);
}
} // namespace testing

} // namespace Serializer
} // namespace Q7R
