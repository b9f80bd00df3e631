// platform/q7r/src/opposite_ends.cpp - both ends of a relation in step: a
// reference property with an "Opposite" in the metaclass table is held
// back by each of its values. Every mutation of such a slot reports what it
// took out and put in; the objects at the other ends follow through their
// own checked writes (which report back and find nothing left to do), in
// the same deviant and the same transaction, so undo and redo take both
// ends back together.
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Q7R {
namespace internal {
namespace {

[[noreturn]] void raise(const std::string& message) { q7rAssertAlways(message.c_str()); }

/// A class and the slots of its objects whose property has an opposite.
struct OppositeSlots {
    const MetaclassInfo* cls = nullptr;
    std::vector<int> slots;
};
const OppositeSlots& oppositeSlotsOf(MetaclassId cls) {
    static const std::vector<OppositeSlots> all = [] {
        std::vector<OppositeSlots> out(kNumMetaclasses);
        for (std::size_t m = 0; m < kNumMetaclasses; ++m) {
            const MetaclassInfo& c = metaclassInfo(static_cast<MetaclassId>(m));
            out[m].cls = &c;
            for (std::size_t s = 0; s < c.slots.size(); ++s)
                if (c.slots[s]->hasOpposite()) out[m].slots.push_back(static_cast<int>(s));
        }
        return out;
    }();
    return all[static_cast<std::size_t>(cls)];
}

/// The slot at which `other` holds `object` back for `object`'s property
/// `p`, or -1 when it has none (or lies outside `object`'s model: a file's
/// reference into another model leaves that model as it is).
int oppositeSlot(const ObjectBase& object, const PropertyInfo& p, const ObjectBase& other) {
    if (other.model() != object.model() || other.model() == nullptr) return -1;
    const MetaclassInfo& c = *oppositeSlotsOf(other.metaclassId()).cls;
    const PropertyInfo* q = p.oppositeFor(c);
    if (q == nullptr) return -1;
    // A model's own object is the root of its model: no composite end holds it.
    if (q->isComposite() && object.ownedCore() != nullptr) return -1;
    return c.slotOfGlobal[q->globalId];
}

/// The state `o` shows in `d` (its own one there, as a rule, read at once),
/// or null where it does not exist.
const internal::ObjectState* stateIn(const ObjectBase& o, Deviant d) {
    if (const internal::ObjectState* own = o.ownState(d.getId())) return own->alive ? own : nullptr;
    return o.existsIn(d) ? &o.readState(d) : nullptr;
}


bool holds(const std::vector<Value>& values, const ObjectBase* object) {
    for (const Value& v : values)
        if (const auto* r = std::get_if<SlotRef>(&v); r != nullptr && r->get() == object) return true;
    return false;
}

/// Objects named by `values`, in order.
void appendObjects(std::vector<ObjectBase*>& out, const Value* first, const Value* last) {
    for (const Value* v = first; v != last; ++v)
        if (const auto* r = std::get_if<SlotRef>(v); r != nullptr && r->get() != nullptr) out.push_back(r->get());
}

} // namespace

EndChange endChangeOf(const PropertyInfo& p, SlotValues before, const std::vector<Value>& after) {
    EndChange change;
    if (!p.hasOpposite()) return change;
    const Value* newFirst = after.data();
    const Value* newLast = newFirst + after.size();
    // Few values: compared pairwise; more: through a set of each side.
    if (before.size() * after.size() <= 64) {
        for (const Value& v : before)
            if (std::find(newFirst, newLast, v) == newLast) appendObjects(change.removed, &v, &v + 1);
        for (const Value& v : after)
            if (std::find(before.begin(), before.end(), v) == before.end()) appendObjects(change.added, &v, &v + 1);
        return change;
    }
    std::vector<ObjectBase*> was, now;
    appendObjects(was, before.begin(), before.end());
    appendObjects(now, newFirst, newLast);
    const std::unordered_set<const ObjectBase*> wasSet(was.begin(), was.end()), nowSet(now.begin(), now.end());
    for (ObjectBase* o : was)
        if (nowSet.count(o) == 0) change.removed.push_back(o);
    for (ObjectBase* o : now)
        if (wasSet.count(o) == 0) change.added.push_back(o);
    return change;
}

void checkOppositeEnds(const ObjectBase& object, Deviant deviant, const PropertyInfo& p, const EndChange& change) {
    for (const ObjectBase* other : change.added) {
        const int slot = oppositeSlot(object, p, *other);
        if (slot < 0 || !other->slotProperty(slot).isComposite()) continue;
        // `other` comes to contain `object`: not when `object` contains it.
        for (const ObjectBase* up = other; up != nullptr; up = up->container(deviant))
            if (up == &object) raise("An object cannot contain itself or one of its containers");
    }
}

void keepOppositeEnds(ObjectBase& object, Deviant deviant, const PropertyInfo& p, const EndChange& change) {
    // The other end is changed by the value alone (a long list at the other
    // end, which its own change reports back to, is neither copied nor
    // searched through for a value it holds).
    const Value self{SlotRef(&object)};
    for (ObjectBase* other : change.removed) {
        const int slot = oppositeSlot(object, p, *other);
        if (slot < 0 || !other->existsIn(deviant)) continue;
        const auto s = static_cast<std::size_t>(slot);
        for (;;) {
            const SlotValues now = other->readState(deviant).slots[s];
            const Value* at = std::find(now.begin(), now.end(), self);
            if (at == now.end()) break;
            other->removeValues(deviant, slot, static_cast<std::size_t>(at - now.begin()), 1);
        }
    }
    for (ObjectBase* other : change.added) {
        const int slot = oppositeSlot(object, p, *other);
        if (slot < 0 || !other->existsIn(deviant)) continue;
        const auto s = static_cast<std::size_t>(slot);
        const internal::ObjectState& state = other->readState(deviant);
        if (state.slots.contains(s, self)) continue;
        if (other->slotProperty(slot).isMultiValued())
            other->insertValues(deviant, slot, state.slots[s].size(), {self});
        else
            other->setValues(deviant, slot, {self});
    }
}

void leaveOppositeEnds(ObjectBase& object, Deviant deviant) {
    const MetaclassInfo& c = object.metaclass();
    for (std::size_t s = 0; s < c.slots.size(); ++s) {
        const PropertyInfo& p = *c.slots[s];
        if (!p.hasOpposite()) continue;
        EndChange change;
        const std::vector<Value> values = object.values(deviant, static_cast<int>(s));
        appendObjects(change.removed, values.data(), values.data() + values.size());
        keepOppositeEnds(object, deviant, p, change);
    }
}

void completeOppositeEnds(const std::vector<ObjectBase*>& objects, Deviant deviant, bool nestingHoldsEnds) {
    // Every object an end should hold, by end (object and slot), in the
    // order the objects and their values come; then each end takes what
    // it misses at once.
    struct End {
        ObjectBase* object;
        int slot;
        bool operator==(const End& o) const noexcept { return object == o.object && slot == o.slot; }
    };
    struct EndHash {
        std::size_t operator()(const End& e) const noexcept {
            return std::hash<const void*>()(e.object) ^ (static_cast<std::size_t>(e.slot) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct Claim {
        ObjectBase* holder;
        const PropertyInfo* property;
    };
    std::vector<End> order;
    std::unordered_map<End, std::vector<Claim>, EndHash> claims;
    // Most ends hold what they should (a file written with both ends): an
    // end is read where it lies, a long one through a set made once.
    constexpr std::size_t kScanned = 16;
    std::unordered_map<End, std::unordered_set<const ObjectBase*>, EndHash> longEnds;
    auto held = [&](ObjectBase& other, const internal::ObjectState& state, int slot, const ObjectBase* object) {
        const SlotValues now = state.slots[static_cast<std::size_t>(slot)];
        if (now.size() <= kScanned) {
            for (const Value& v : now)
                if (std::get<SlotRef>(v).get() == object) return true;
            return false;
        }
        auto [it, isNew] = longEnds.try_emplace(End{&other, slot});
        if (isNew)
            for (const Value& v : now) it->second.insert(std::get<SlotRef>(v).get());
        return it->second.count(object) != 0;
    };
    for (ObjectBase* o : objects) {
        if (o == nullptr) continue;
        const OppositeSlots& ends = oppositeSlotsOf(o->metaclassId());
        const internal::ObjectState* state = ends.slots.empty() ? nullptr : stateIn(*o, deviant);
        if (state == nullptr) continue;
        const MetaclassInfo& c = *ends.cls;
        for (const int s : ends.slots) {
            const PropertyInfo& p = *c.slots[static_cast<std::size_t>(s)];
            if (nestingHoldsEnds && p.heldByNesting) continue;
            for (const Value& v : state->slots[static_cast<std::size_t>(s)]) {
                ObjectBase* other = std::get<SlotRef>(v).get();
                const int slot = oppositeSlot(*o, p, *other);
                if (slot < 0) continue;
                const internal::ObjectState* otherState = stateIn(*other, deviant);
                if (otherState == nullptr || held(*other, *otherState, slot, o)) continue;
                auto [it, isNew] = claims.try_emplace(End{other, slot});
                if (isNew) order.push_back(End{other, slot});
                it->second.push_back(Claim{o, &p});
            }
        }
    }
    longEnds.clear();
    // A claim counts while its holder still holds the end's object: a
    // change made for an earlier end may have taken it away.
    auto stillHolds = [&](const Claim& c, const ObjectBase* object) {
        if (!c.holder->existsIn(deviant)) return false;
        return holds(c.holder->values(deviant, c.holder->metaclass().slotOfGlobal[c.property->globalId]), object);
    };
    for (const End& end : order) {
        const std::vector<Claim>& holders = claims[end];
        std::vector<Value> values = end.object->values(deviant, end.slot);
        if (end.object->slotProperty(end.slot).isMultiValued()) {
            std::unordered_set<const ObjectBase*> held;
            for (const Value& v : values) held.insert(std::get<SlotRef>(v).get());
            const std::size_t before = values.size();
            for (const Claim& c : holders)
                if (held.count(c.holder) == 0 && stillHolds(c, end.object) && held.insert(c.holder).second)
                    values.emplace_back(SlotRef(c.holder));
            if (values.size() != before) end.object->setValues(deviant, end.slot, std::move(values));
            continue;
        }
        // A single-valued end keeps the holder it names if that one claims
        // it, else takes the first claim; the other claims let go of it.
        const ObjectBase* kept = values.empty() ? nullptr : std::get<SlotRef>(values.front()).get();
        bool keptClaims = false;
        for (const Claim& c : holders) keptClaims = keptClaims || c.holder == kept;
        if (!keptClaims) {
            const Claim* first = nullptr;
            for (const Claim& c : holders)
                if (first == nullptr && stillHolds(c, end.object)) first = &c;
            if (first == nullptr) continue;
            kept = first->holder;
            end.object->setValues(deviant, end.slot, {Value(SlotRef(first->holder))});
        }
        for (const Claim& c : holders) {
            if (c.holder == kept || !stillHolds(c, end.object)) continue;
            const int slot = c.holder->metaclass().slotOfGlobal[c.property->globalId];
            std::vector<Value> mine = c.holder->values(deviant, slot);
            mine.erase(std::remove(mine.begin(), mine.end(), Value(SlotRef(end.object))), mine.end());
            c.holder->setValues(deviant, slot, std::move(mine));
        }
    }
}

} // namespace internal
} // namespace Q7R
