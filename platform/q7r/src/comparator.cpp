// platform/q7r/src/comparator.cpp - breadth-first structural comparison over
// the metaclass table.
#include "q7r/comparator.h"

#include "q7r/model_core.h"

#include <zr/live_counts.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace Q7R {

namespace {

using internal::ObjectBase;
using internal::SlotRef;
using internal::Value;

// Values of different alternatives differ even when they would print alike. Doubles are compared
// by their bits, so +0 and -0 differ here, while a NaN matches a NaN of any payload; with plain
// `==` an object holding a NaN would differ from itself.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

/// The objects a model holds that nothing contains, in the model's order.
std::vector<const ObjectBase*> unparented(const ObjectBase& model, Deviant d) {
    std::vector<const ObjectBase*> out;
    const internal::ModelCore* core = model.ownedCore();
    if (core == nullptr) return out;
    // The order of this list matters: the caller pairs the two models' lists index by index, so
    // the same objects held in another order can compare as different.
    for (ObjectBase* o : core->objects())
        if (o != &model && o->existsIn(d) && o->container(d) == nullptr &&
            o->castToMetaclass(MetaclassId::ClassObject) != nullptr)
            out.push_back(o);
    return out;
}

// An object without a model, or in the same model as the one referring to it, keeps the deviant
// `d`.
Deviant deviantFor(const ObjectBase& o, const ObjectBase& from, Deviant d) {
    // A reference into another model is seen at that model's root.
    if (o.model() != from.model() && o.model() != nullptr) return o.model()->root();
    return d;
}

struct Side {
    const ObjectBase* object;
    Deviant deviant;
};

// Builds a one-to-one matching between the objects of both sides while it walks them. The maps
// only grow during a run, so each comparison needs a fresh Walk.
class Walk {
public:
    /// Answers the first differing pair, or {null, null} when none differs.
    std::pair<Side, Side> run(Side a, Side b) {
        if (!pair(a, b)) return {a, b};
        while (!queue_.empty()) {
            auto [x, y] = queue_.front();
            queue_.pop_front();
            // The answer is the pair whose contents differ, not the child that failed: when pair()
            // refuses a referenced object, the objects holding the reference are reported.
            if (!sameShape(x, y)) return {x, y};
        }
        return {Side{nullptr, Deviant()}, Side{nullptr, Deviant()}};
    }

private:
    /// Pairs two objects met at the same place; false when either already
    /// has another partner. A new pair is queued for its own comparison.
    bool pair(Side a, Side b) {
        // With A matched to B, meeting (A, B) again answers true without queueing, which is what
        // ends the walk on cyclic references; meeting (A, C) or (C, B) answers false. The deviant
        // is not part of the key.
        auto ia = aToB_.find(a.object);
        auto ib = bToA_.find(b.object);
        if (ia != aToB_.end() || ib != bToA_.end())
            return ia != aToB_.end() && ib != bToA_.end() && ia->second == b.object && ib->second == a.object;
        aToB_.emplace(a.object, b.object);
        bToA_.emplace(b.object, a.object);
        queue_.emplace_back(a, b);
        return true;
    }

    bool sameShape(Side a, Side b) {
        const ObjectBase& x = *a.object;
        const ObjectBase& y = *b.object;
        if (x.metaclassId() != y.metaclassId()) return false;
        if (x.existsIn(a.deviant) != y.existsIn(b.deviant)) return false;
        // Both are absent in their deviants here, which counts as equal, and no slot is read.
        if (!x.existsIn(a.deviant)) return true;
        const MetaclassInfo& cls = x.metaclass();
        // One slot index serves both objects because their metaclass ids were found equal above.
        for (std::size_t s = 0; s < cls.slots.size(); ++s) {
            if (!cls.slots[s]->isContent()) continue;
            const std::vector<Value> va = x.values(a.deviant, static_cast<int>(s));
            const std::vector<Value> vb = y.values(b.deviant, static_cast<int>(s));
            // Values are matched by position, so [1, 2] and [2, 1] differ although the sizes
            // agree.
            if (va.size() != vb.size()) return false;
            for (std::size_t i = 0; i < va.size(); ++i) {
                const auto* ra = std::get_if<SlotRef>(&va[i]);
                const auto* rb = std::get_if<SlotRef>(&vb[i]);
                if ((ra == nullptr) != (rb == nullptr)) return false;
                if (ra == nullptr) {
                    if (!sameValue(va[i], vb[i])) return false;
                    continue;
                }
                const ObjectBase* ta = ra->get();
                const ObjectBase* tb = rb->get();
                // The targets are only matched here and compared later from the queue, so the
                // depth of the model does not deepen the call stack.
                if (!pair({ta, deviantFor(*ta, x, a.deviant)}, {tb, deviantFor(*tb, y, b.deviant)})) return false;
            }
        }
        // The stereotype a stereotype object instantiates is held beside its slots.
        const ObjectBase* sa = x.metaStereotype();
        const ObjectBase* sb = y.metaStereotype();
        if ((sa == nullptr) != (sb == nullptr)) return false;
        if (sa != nullptr && !pair({sa, deviantFor(*sa, x, a.deviant)}, {sb, deviantFor(*sb, y, b.deviant)})) return false;
        // Objects without a container may be reached by no content slot, so an object that owns a
        // core has them matched separately.
        if (x.ownedCore() != nullptr) {
            const auto ua = unparented(x, a.deviant), ub = unparented(y, b.deviant);
            if (ua.size() != ub.size()) return false;
            for (std::size_t i = 0; i < ua.size(); ++i)
                if (!pair({ua[i], a.deviant}, {ub[i], b.deviant})) return false;
        }
        return true;
    }

    std::unordered_map<const ObjectBase*, const ObjectBase*> aToB_, bToA_;
    std::deque<std::pair<Side, Side>> queue_;
};

ImmutableClassObject classObjectOf(const Side& s) {
    if (s.object == nullptr) return ImmutableClassObject();
    auto* o = const_cast<ObjectBase*>(s.object);
    return ImmutableClassObject(static_cast<NSInterface::ClassObjectIntf*>(o->castToMetaclass(MetaclassId::ClassObject)),
                                s.deviant);
}

} // namespace

namespace {
zr::LiveCounter gComparators("q7r.comparators");
} // namespace

Comparator::Comparator(const ImmutableObject& first, const ImmutableObject& second) : first_(first), second_(second) {
    gComparators.inc();
}

Comparator::~Comparator() { gComparators.dec(); }

bool Comparator::compare() {
    // Clears the pair of an earlier call, so after a true result, or when an argument is null,
    // both failure references are null.
    failedFirst_ = ImmutableClassObject();
    failedSecond_ = ImmutableClassObject();
    // Two null references are equal; one null against an object is a difference with no pair to
    // report.
    if (first_.isNull() || second_.isNull()) return first_.isNull() && second_.isNull();
    Walk walk;
    auto [a, b] = walk.run({&first_.base(), first_.getDeviant()}, {&second_.base(), second_.getDeviant()});
    if (a.object == nullptr) return true;
    failedFirst_ = classObjectOf(a);
    failedSecond_ = classObjectOf(b);
    return false;
}

// Gives only the verdict; the differing pair is lost with the local comparator.
bool compare(const ImmutableObject& first, const ImmutableObject& second) {
    Comparator comparator(first, second);
    return comparator.compare();
}

} // namespace Q7R
