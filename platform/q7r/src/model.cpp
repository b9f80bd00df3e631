// platform/q7r/src/model.cpp - models: deviants, object creation,
// transactions with nesting, the undo/redo stack, deviant listeners, and the
// Deviant member functions that read the deviant table.
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <zr/live_counts.h>

#include <algorithm>
#include <unordered_map>

namespace Q7R {
namespace internal {
namespace {

zr::LiveCounter gModels("q7r.models");
zr::LiveCounter gHolders("q7r.listener_holders");
zr::LiveCounter gTransactions("q7r.transactions");

[[noreturn]] void raise(const std::string& message) { q7rAssertAlways(message.c_str()); }

// `parent` is null for a root deviant, the root for a named one, and the transaction's deviant for
// the snapshots made while listeners are notified.
struct DeviantRecord {
    ModelCore* core;
    Deviant::Id parent;
};

// Every live deviant of every model. Ids are never reused, so a removed
// deviant stays dead for whoever kept its id.
struct DeviantTable {
    std::unordered_map<Deviant::Id, DeviantRecord> records;
    Deviant::Id next = 1;
    /// The deviant last found and its model: calls on one object ask for the
    /// same deviant again and again. 0 (no deviant has it) when none.
    Deviant::Id lastId = 0;
    ModelCore* lastCore = nullptr;
};

DeviantTable& deviantTable() {
    static DeviantTable* t = new DeviantTable;  // used by objects destroyed at exit
    return *t;
}

Deviant newDeviant(ModelCore* core, Deviant parent) {
    DeviantTable& t = deviantTable();
    Deviant d(t.next++);
    t.records.emplace(d.getId(), DeviantRecord{core, parent.getId()});
    return d;
}

void forgetDeviant(Deviant d) {
    DeviantTable& t = deviantTable();
    // Without this reset ofDeviant would go on answering with the model for a deviant that is
    // gone.
    if (t.lastId == d.getId()) t.lastId = 0;
    t.records.erase(d.getId());
}

// A copy of the state that the object holds in exactly this deviant; nothing is taken from the
// parents.
std::optional<ObjectState> ownState(ObjectBase* o, Deviant d) {
    if (const ObjectState* own = o->ownState(d.getId())) return *own;
    return std::nullopt;
}

// What a reader in `d` sees: the state of the nearest deviant on the way up to the root that has
// one. An object that was not changed in a named deviant shows its root state. The result is a
// copy.
std::optional<ObjectState> shownState(ObjectBase* o, Deviant d) {
    for (Deviant x = d; !x.isNull(); x = ModelCore::parentOf(x))
        if (const ObjectState* own = o->ownState(x.getId())) return *own;
    return std::nullopt;
}

/// Makes the list changes of `steps` again (or, backwards, takes them back
/// from the last) in `slots`, which holds what they left (or met).
template <class Steps>
void replay(SlotTable& slots, const Steps& steps, bool backwards) {
    // Applies one step in either direction. An insertion played forwards and a removal played
    // backwards both insert; the other two cases erase. So an insertion of one value at 2 is taken
    // back by erasing one value at 2.
    auto one = [&](const auto& step) {
        const std::size_t held = slots[step.slot].size();
        const std::size_t n = step.values.size();
        if (step.inserted != backwards) {
            // A step whose position lies outside the list it meets is left out, as inserting there
            // is impossible.
            if (step.at > held) return;
            // The step may be played again by a later undo or redo, so insertAt gets copies and
            // the step keeps its values.
            std::vector<Value> copies = step.values;
            slots.insertAt(step.slot, step.at, copies.data(), n);
        } else if (step.at <= held && n <= held - step.at) {
            // The condition above subtracts instead of adding, so that a large position and count
            // cannot wrap around and pass.
            slots.eraseAt(step.slot, step.at, n);
        }
    };
    // Each position was valid at the moment of its step, so taking back has to start with the last
    // step.
    if (backwards)
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) one(*it);
    else
        for (const auto& step : steps) one(step);
}

/// `state` as it was before (or, forwards, after) the list changes of `steps`.
template <class Steps>
std::optional<ObjectState> replayed(const std::optional<ObjectState>& state, const Steps& steps, bool backwards) {
    // A state that does not exist has no lists to change and stays absent.
    if (!state) return std::nullopt;
    ObjectState copy(*state);
    replay(copy.slots, steps, backwards);
    return copy;
}

} // namespace

ModelCore* ModelCore::ofDeviant(Deviant deviant) {
    // Tested before the cache, because an empty cache is marked by the id 0.
    if (deviant.isNull()) return nullptr;
    DeviantTable& t = deviantTable();
    if (deviant.getId() == t.lastId) return t.lastCore;
    auto it = t.records.find(deviant.getId());
    if (it == t.records.end()) return nullptr;
    t.lastId = deviant.getId();
    t.lastCore = it->second.core;
    return t.lastCore;
}

// Gives null both for a root and for a deviant that no longer exists. Deviant::isRoot therefore
// asks isAlive as well.
Deviant ModelCore::parentOf(Deviant deviant) {
    auto& r = deviantTable().records;
    auto it = r.find(deviant.getId());
    return it == r.end() ? Deviant() : Deviant(it->second.parent);
}

// The root is the first entry of deviants_ and is not entered in deviantsByName_, so removeDeviant
// cannot reach it. A permanent core is left out of the count of live models.
ModelCore::ModelCore(bool permanent) : permanent_(permanent) {
    root_ = newDeviant(this, Deviant());
    deviants_.push_back(DeviantSlot{root_, std::string(), {}});
    // Both maps keep iterators into deviants_, so that container must not invalidate them when
    // others are added or removed.
    deviantsById_.emplace(root_.getId(), deviants_.begin());
    if (!permanent_) gModels.inc();
}

ModelCore::~ModelCore() {
    // Listeners are told while the deviants still have their records. The holders are dropped in a
    // pass of their own, after the last listener has heard.
    for (DeviantSlot& s : deviants_)
        for (auto& kind : s.listeners)
            for (auto& h : kind)
                if (ListenerBase* l = h->getListener()) l->onDeviantDestroyed(s.deviant);
    for (DeviantSlot& s : deviants_)
        for (auto& kind : s.listeners) kind.clear();
    // The records go first; then each object in turn forgets the model,
    // drops its states and is let go. What a state releases is either an
    // object still to come (the model holds it yet) or one already let go;
    // nothing that runs meanwhile reads another object of this model.
    std::vector<ObjectBase*> objects = std::move(objects_);
    // The records in these stacks own ListLogs, whose destructors look into logged_; they are
    // emptied here, while the core is still whole.
    open_.clear();
    undo_.clear();
    redo_.clear();
    for (const DeviantSlot& s : deviants_) forgetDeviant(s.deviant);
    // The objects lie about as they were made: each is asked for some
    // steps before it is released, its slot values a few steps later.
    constexpr std::size_t kAhead = 12;
    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The prefetches are hints and change no result. At i = 0 they ask for object 12 and for
        // the slot block of object 6, whose own bytes were requested six steps before its block in
        // the steady run, so that reading firstSlotsBlock should not stall.
        if (i + kAhead < n) {
            // The whole object: its release reads and writes all of it.
            const char* o = reinterpret_cast<const char*>(objects[i + kAhead]);
            __builtin_prefetch(o, 1);
            __builtin_prefetch(o + 64, 1);
            __builtin_prefetch(o + sizeof(ObjectBase) - 1, 1);
        }
        if (i + kAhead / 2 < n)
            if (const void* block = objects[i + kAhead / 2]->firstSlotsBlock()) {
                __builtin_prefetch(block, 1);
                __builtin_prefetch(static_cast<const char*>(block) + 64, 1);
            }
        ObjectBase* o = objects[i];
        o->setIndexInModel(ObjectBase::kNoIndex);
        o->detachFromModel();
        o->clearOwnStates();
        // Stays last in the loop: the object may go away here, so nothing may use `o` afterwards.
        o->setHeldByModel(false);
    }
    // Follows the loop because the objects and their states must be done with before their memory
    // is given back.
    arena_->release();
    if (!permanent_) gModels.dec();
    // Last: the models this one kept may go now.
    std::vector<ObjectBase*> kept = std::move(kept_);
    for (ObjectBase* o : kept) o->decRef();
}

// Keeps another model's object referenced until this core is destroyed. Null, repeated and own
// model objects are ignored. The own one would be a cycle: createModelOf lets it adopt the core,
// and the core would hold a reference that is dropped in its destructor.
void ModelCore::keepAlive(ObjectBase* modelObject) {
    if (modelObject == nullptr || modelObject == modelObject_) return;
    if (std::find(kept_.begin(), kept_.end(), modelObject) != kept_.end()) return;
    modelObject->incRef();
    kept_.push_back(modelObject);
}

bool ModelCore::owns(Deviant deviant) const { return ofDeviant(deviant) == this; }

// Also refuses the null deviant, since ofDeviant gives no model for it.
void ModelCore::checkDeviant(Deviant deviant) const {
    if (!owns(deviant)) raise("The deviant does not belong to this model or no longer exists");
}

// Null for a deviant that is null, dead or of another model.
ModelCore::DeviantSlot* ModelCore::slotOf(Deviant deviant) {
    auto it = deviantsById_.find(deviant.getId());
    return it == deviantsById_.end() || deviant.isNull() ? nullptr : &*it->second;
}

const ModelCore::DeviantSlot* ModelCore::slotOf(Deviant deviant) const {
    return const_cast<ModelCore*>(this)->slotOf(deviant);
}

// Asking again for a known name returns the deviant that exists. The empty name is refused, as
// deviantName gives it for the root.
Deviant ModelCore::createDeviant(const std::string& name) {
    if (name.empty()) raise("A deviant needs a name");
    auto known = deviantsByName_.find(name);
    if (known != deviantsByName_.end()) return known->second->deviant;
    deviants_.push_back(DeviantSlot{Deviant(), name, {}});
    auto entry = std::prev(deviants_.end());
    // Steps that may fail for lack of memory come first and are taken back on failure, so that
    // neither the list nor the name map keeps a half-made deviant. The id is given out after that.
    try {
        deviantsByName_.emplace(name, entry);
        deviantsById_.reserve(deviantsById_.size() + 1);
    } catch (...) {
        deviantsByName_.erase(name);
        deviants_.pop_back();
        throw;
    }
    entry->deviant = newDeviant(this, root_);
    deviantsById_.emplace(entry->deviant.getId(), entry);
    return entry->deviant;
}

// The order matters: tell the listeners, take the deviant out of the undo and redo records, drop
// its states, remove the entries, and forget the id at the end, so that the listeners still find a
// living deviant.
void ModelCore::removeDeviant(const std::string& name) {
    auto named = deviantsByName_.find(name);
    if (named == deviantsByName_.end()) raise("No deviant named '" + messageText(name) + "' in this model");
    // An open transaction may hold records for this deviant and would put states back into it when
    // cancelled.
    if (inTransaction()) raise("Cannot remove a deviant while a transaction is open");
    auto it = named->second;
    Deviant d = it->deviant;
    for (auto& kind : it->listeners)
        for (auto& h : kind)
            if (ListenerBase* l = h->getListener()) l->onDeviantDestroyed(d);
    // Undo entries must not bring states back into a deviant that is gone.
    for (std::vector<Entry>* stack : {&undo_, &redo_})
        for (Entry& e : *stack) {
            e.changes.erase(std::remove_if(e.changes.begin(), e.changes.end(),
                                           [&](const Touched& t) { return t.deviant == d; }),
                            e.changes.end());
            // `logged` holds positions in `changes`, and the removal has shifted them. An entry
            // whose changes are all gone stays on its stack, so the change levels do not move.
            e.logged = loggedOf(e.changes);
        }
    // The states are moved here and destroyed when the function returns. What their values release
    // is therefore let go after the loops over the objects and after the deviant is forgotten.
    std::vector<ObjectState> dropped;
    auto drop = [&](ObjectBase* o) {
        o->retractHandlesIn(d);
        if (ObjectState* own = o->ownState(d.getId())) {
            dropped.push_back(std::move(*own));
            o->eraseOwnState(d.getId());
        }
    };
    for (ObjectBase* o : objects_) drop(o);
    // The model object is not in objects_ and needs a call of its own.
    if (modelObject_ != nullptr) drop(modelObject_);
    deviantsByName_.erase(named);
    deviantsById_.erase(d.getId());
    deviants_.erase(it);
    forgetDeviant(d);
}

// The root has no name and gives an empty string.
std::string ModelCore::deviantName(Deviant deviant) const {
    checkDeviant(deviant);
    const DeviantSlot* s = slotOf(deviant);
    return s != nullptr ? s->name : std::string();
}

ObjectBase* ModelCore::createObject(MetaclassId cls, Deviant deviant) { return createObject(metaclassInfo(cls), deviant); }

ObjectBase* ModelCore::createObject(const MetaclassInfo& cls, Deviant deviant) {
    if (deviant != root_) checkDeviant(deviant);  // the root lives as long as the model
    if (frozen_) raise("The meta model cannot be changed");
    ObjectBase* o = createObjectOfClass(cls.id, this, permanent_);
    o->setHeldByModel(true);
    o->setIndexInModel(static_cast<std::uint32_t>(objects_.size()));
    objects_.push_back(o);
    // Recorded while the object has no state yet, so the record says "absent". Undoing the
    // creation then erases the state; the object itself stays in objects_. After the next line the
    // record would hold the empty state instead.
    recordBefore(o, deviant);
    o->putFirstEmptyState(deviant.getId(), cls.slots.size());
    return o;
}

// `index` is the position the object has afterwards. Moving A in A, B, C, D to 2 gives B, C, A, D.
void ModelCore::setObjectIndex(ObjectBase* object, int index) {
    auto it = std::find(objects_.begin(), objects_.end(), object);
    if (it == objects_.end()) raise("The object does not belong to this model");
    if (index < 0 || index >= static_cast<int>(objects_.size()))
        raise("Object index " + std::to_string(index) + " is outside 0.." + std::to_string(objects_.size() - 1));
    const std::size_t from = static_cast<std::size_t>(it - objects_.begin());
    objects_.erase(it);
    objects_.insert(objects_.begin() + index, object);
    // The objects between the old and the new position have shifted by one; those outside keep
    // their index. In the example above 0 to 2 are renumbered and D is left alone.
    for (std::size_t i = std::min(from, static_cast<std::size_t>(index)); i <= std::max(from, static_cast<std::size_t>(index)); ++i)
        objects_[i]->setIndexInModel(static_cast<std::uint32_t>(i));
}

// The objects with a state of their own in `deviant`, the model object last. The root gives an
// empty list, as a state there is no deviation. The result is a new vector, so callers may erase
// states while they walk it.
std::vector<ObjectBase*> ModelCore::objectsDeviating(Deviant deviant) const {
    checkDeviant(deviant);
    std::vector<ObjectBase*> out;
    if (deviant == root_) return out;
    for (ObjectBase* o : objects_)
        if (o->hasOwnState(deviant.getId())) out.push_back(o);
    if (modelObject_ != nullptr && modelObject_->hasOwnState(deviant.getId())) out.push_back(modelObject_);
    return out;
}

// Records the old state first, so that the change can be undone. Without a new state the own one
// is erased, and the object shows that of the parent deviant again.
void ModelCore::putState(ObjectBase* object, Deviant deviant, std::optional<ObjectState> state) {
    recordBefore(object, deviant);
    if (!state)
        object->eraseOwnState(deviant.getId());
    else
        object->putOwnState(deviant.getId(), std::move(*state));
}

// Moves the deviations into the root. Both halves go through putState and are recorded, so that
// one undo brings back the root state as well as the deviation.
void ModelCore::assignToRoot(Deviant deviant) {
    checkDeviant(deviant);
    if (frozen_) raise("The meta model cannot be changed");
    if (deviant == root_) return;
    for (ObjectBase* o : objectsDeviating(deviant)) {
        // Copied and not moved out: the next call still has to record the deviant's state as it
        // was.
        putState(o, root_, ObjectState(*o->ownState(deviant.getId())));
        putState(o, deviant, std::nullopt);
    }
}

// The reverse of assignToRoot: the deviations are thrown away and the objects show the root state
// again.
void ModelCore::syncFromRoot(Deviant deviant) {
    checkDeviant(deviant);
    if (deviant == root_) return;
    for (ObjectBase* o : objectsDeviating(deviant)) putState(o, deviant, std::nullopt);
}

// ---- transactions ----

void ModelCore::refuseWhileNotifying(const char* what) const {
    if (notifying_ > 0)
        raise(std::string("Cannot ") + what + " a transaction on this model while its listeners are being notified");
}

// The number identifies the transaction for its whole life and is not given out twice, whereas its
// index in open_ changes when others end.
std::uint64_t ModelCore::beginTransaction(Deviant deviant, const std::string& name) {
    checkDeviant(deviant);
    refuseWhileNotifying("begin");
    if (frozen_) raise("The meta model cannot be changed");
    open_.push_back(Frame{nextTransaction_, name, deviant, {}, {}, {}, {}});
    return nextTransaction_++;
}

// The size of open_ stands for "not found".
std::size_t ModelCore::indexOfOpen(std::uint64_t transaction) const noexcept {
    for (std::size_t i = 0; i < open_.size(); ++i)
        if (open_[i].number == transaction) return i;
    return open_.size();
}

// Searches downwards from `end` - 1 for the innermost transaction of the deviant. If there is none
// the result is open_.size(), not `end`, so callers compare with the size.
std::size_t ModelCore::enclosingOf(Deviant deviant, std::size_t end) const noexcept {
    for (std::size_t i = end; i-- > 0;)
        if (open_[i].deviant == deviant) return i;
    return open_.size();
}

// logged_ counts the living logs per object and deviant. The destructor counts down and removes
// the key at zero, and recordWhole can return at once when a key is missing.
ModelCore::ListLog::ListLog(ModelCore& c, const Key& k) : core(c), key(k) { ++core.logged_[key]; }

ModelCore::ListLog::~ListLog() {
    auto it = core.logged_.find(key);
    if (it != core.logged_.end() && --it->second == 0) core.logged_.erase(it);
}

// The change points at values of the caller, so they are copied into the step.
void ModelCore::ListLog::add(const ListChange& change) {
    steps.push_back(Step{change.slot, change.at, change.inserted,
                         std::vector<Value>(change.values, change.values + change.count)});
}

// The positions of the changes that carry a log, so that recordWhole need not look at the others.
std::vector<std::size_t> ModelCore::loggedOf(const std::vector<Touched>& changes) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].log) out.push_back(i);
    return out;
}

// Keeps one record per object and deviant in the frame: either the whole earlier state or a log of
// list changes. It must be called before the object changes and with a transaction open, since
// open_.size() - 1 is used as an index. `change` is null when more than a list changes.
void ModelCore::recordInTransaction(ObjectBase* object, Deviant deviant, const ListChange* change) {
    // A change belongs to the innermost transaction of its own deviant; with
    // none open there, to the innermost one of the model.
    const std::size_t own = enclosingOf(deviant, open_.size());
    const std::size_t index = own < open_.size() ? own : open_.size() - 1;
    Frame& f = open_[index];
    const Key key(object, deviant.getId());
    auto known = f.touchedKeys.find(key);
    if (known != f.touchedKeys.end()) {
        Touched& t = f.touched[known->second];
        // The state from before the transaction is already kept whole, so later changes add
        // nothing to it.
        if (!t.log) return;
        if (change != nullptr) {
            t.log->add(*change);
            return;
        }
        // A change that is not a list change cannot join the log, so the log is first turned into
        // a whole state while the object is still unchanged.
        recordWhole(object, deviant.getId());
        return;
    }
    // A list change of a state of the frame's own deviant is logged, unless
    // a transaction apart from this one holds that state too: their records
    // would then be taken back in another order than they were made.
    const ObjectState* state = object->ownState(deviant.getId());
    bool log = change != nullptr && state != nullptr && state->alive && deviant == f.deviant;
    for (std::size_t i = 0; i < open_.size() && log; ++i)
        log = i == index || open_[i].deviant == f.deviant || open_[i].touchedKeys.count(key) == 0;
    // Before this state is recorded whole, the logs that other frames and stacks hold of it are
    // resolved, because they can be replayed only from a state reached by list changes alone.
    if (!log) recordWhole(object, deviant.getId());
    f.touchedKeys.emplace(key, f.touched.size());
    // `shown` has one entry per object, whichever deviant the change was made in. For a logged
    // change the earlier state is not copied now; shownBefore works it out if a listener needs it.
    if (f.shownKeys.insert(object).second)
        f.shown.push_back(Shown{object, log ? std::nullopt : shownState(object, f.deviant), log});
    if (!log) {
        f.touched.push_back(Touched{object, deviant, ownState(object, deviant), std::nullopt, nullptr});
        return;
    }
    // Neither state is stored: the log alone leads from the present back to the state before.
    f.touched.push_back(Touched{object, deviant, std::nullopt, std::nullopt, std::make_unique<ListLog>(*this, key)});
    f.touched.back().log->add(*change);
}

// Replaces the logs of one object state by full states. Say it went from S1 to S2 in a committed
// entry and on to S3 in an open transaction. From S3 the open log is played back, so its `before`
// is S2; the undo entry then gets `after` S2 and `before` S1.
void ModelCore::recordWhole(ObjectBase* object, Deviant::Id deviant) {
    const Key key(object, deviant);
    if (logged_.find(key) == logged_.end()) return;
    // The logs of one state follow each other up to the present, those of
    // the redo stack from where the open transactions began: each takes the
    // states on either side of its changes, worked out from the present.
    std::optional<ObjectState> state = ownState(object, Deviant(deviant));
    for (std::size_t i = open_.size(); i-- > 0;) {
        auto known = open_[i].touchedKeys.find(key);
        if (known == open_[i].touchedKeys.end()) continue;
        Touched& t = open_[i].touched[known->second];
        if (t.log) {
            t.before = replayed(state, t.log->steps, true);
            t.log.reset();
        }
        // Done for a frame with a whole record too: the next older frame goes on from the state
        // where this one began.
        state = t.before;
    }
    // The undo stack back from there, the redo stack on from there.
    auto carry = [&](std::vector<Entry>& stack, bool forwards) {
        // The newest entry is at the end of both stacks. For undo it is the one next to the
        // present, for redo the one that would be made first, so both are walked from the end.
        for (auto e = stack.rbegin(); e != stack.rend(); ++e)
            for (std::size_t i : e->logged) {
                Touched& t = e->changes[i];
                if (!t.log || t.log->key != key) continue;
                std::optional<ObjectState>& from = forwards ? t.before : t.after;
                std::optional<ObjectState>& to = forwards ? t.after : t.before;
                // `from` is the side nearer to the present and is known; the log leads to the
                // other side, which becomes the start for the next entry.
                from = state;
                to = replayed(state, t.log->steps, !forwards);
                t.log.reset();
                state = to;
            }
    };
    // The state in which the open transactions began. Both stacks meet there, so the second walk
    // has to start from it again and not from where the first one ended.
    const std::optional<ObjectState> begun = state;
    carry(undo_, false);
    state = begun;
    carry(redo_, true);
}

// Puts back the states before the changes, for cancel and undo, or those after them, for redo.
void ModelCore::restore(const std::vector<Touched>& changes, bool toBefore) {
    restoring_ = true;
    auto apply = [&](const Touched& t) {
        if (t.log) {
            // A log is played on the living state in place; if the object has no state in this
            // deviant there is nothing to do.
            if (ObjectState* own = t.object->ownState(t.deviant.getId())) replay(own->slots, t.log->steps, toBefore);
            return;
        }
        // Logs of this state on the other stack start from the state put
        // back here: they take the state now.
        recordWhole(t.object, t.deviant.getId());
        const std::optional<ObjectState>& s = toBefore ? t.before : t.after;
        // The record keeps its state and a copy is put back, as the entry moves to the other stack
        // and will be needed again.
        if (s)
            t.object->putOwnState(t.deviant.getId(), ObjectState(*s));
        else
            t.object->eraseOwnState(t.deviant.getId());
    };
    // Taken back from the last change to the first, the mirror of the order in which they were
    // made.
    if (toBefore)
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) apply(*it);
    else
        for (const Touched& t : changes) apply(t);
    restoring_ = false;
}

// Ends the innermost open transaction of the model, whichever deviant that one was begun on; the
// argument is checked for belonging to the model.
void ModelCore::cancelTransaction(Deviant deviant) {
    checkDeviant(deviant);
    refuseWhileNotifying("cancel");
    if (open_.empty()) raise("No transaction is open on this model");
    endTransaction(open_.size() - 1, false);
}

void ModelCore::cancelTransaction(std::uint64_t transaction) {
    refuseWhileNotifying("cancel");
    const std::size_t index = indexOfOpen(transaction);
    if (index == open_.size()) raise("The transaction has already ended");
    endTransaction(index, false);
}

void ModelCore::commitTransaction(std::uint64_t transaction) {
    refuseWhileNotifying("commit");
    const std::size_t index = indexOfOpen(transaction);
    if (index == open_.size()) raise("The transaction has already ended");
    endTransaction(index, true);
}

// With A and C open on one deviant and B between them on another, ending A at index 0 ends C first
// and then A. B is passed over and stays open.
void ModelCore::endTransaction(std::size_t index, bool commit) {
    // The later transactions of the same deviant are inside this one: they
    // end first, innermost first, the same way. Only the ones after `index`
    // leave `open_` on the way, so `index` stays valid.
    const Deviant deviant = open_[index].deviant;
    for (std::size_t i = open_.size(); i-- > index;) {
        if (i != index && open_[i].deviant != deviant) continue;
        if (commit) {
            commitOpen(i);
        } else {
            Frame f = std::move(open_[i]);
            // The frame leaves open_ before its states are put back, so that recordWhole, which
            // restore calls, walks the remaining transactions and not this one.
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
            restore(f.touched, true);
        }
    }
}

namespace {
/// Holds a snapshot deviant for the length of one notification round.
struct SnapshotGuard {
    std::vector<ObjectBase*> objects;
    Deviant snapshot;
    // Runs on exceptions too, so a listener that throws leaves no snapshot states behind. The
    // states go before the deviant's record does.
    ~SnapshotGuard() {
        for (ObjectBase* o : objects) o->eraseOwnState(snapshot.getId());
        forgetDeviant(snapshot);
    }
};
} // namespace

// One state per entry of frame.shown, in the same order. It reads the records and the present
// states, so it has to run before the records are moved away or the states change further.
std::vector<std::optional<ObjectState>> ModelCore::shownBefore(const Frame& frame) const {
    std::vector<std::optional<ObjectState>> out;
    out.reserve(frame.shown.size());
    for (const Shown& s : frame.shown) {
        if (!s.ofLog) {
            out.push_back(s.state);
            continue;
        }
        const Touched& t = frame.touched[frame.touchedKeys.at(Key(s.object, frame.deviant.getId()))];
        // A log is played back from the present state. If recordWhole has meanwhile replaced the
        // log, the whole state in `before` is the answer.
        out.push_back(t.log ? replayed(ownState(s.object, frame.deviant), t.log->steps, true) : t.before);
    }
    return out;
}

void ModelCore::notify(ListenerKind kind, const Frame& frame, bool& accepted) {
    // Working out the earlier states costs copies, so it is left out when nobody listens.
    if (hasListeners(frame.deviant, kind)) notify(kind, frame, shownBefore(frame), accepted);
}

void ModelCore::notify(ListenerKind kind, const Frame& frame, const std::vector<std::optional<ObjectState>>& before,
                       bool& accepted) {
    DeviantSlot* slot = slotOf(frame.deviant);
    if (slot == nullptr) return;
    auto& holders = slot->listeners[static_cast<int>(kind)];
    if (holders.empty()) return;
    // The state from before the transaction, seen through a short-lived deviant.
    SnapshotGuard guard;
    // The snapshot is a child of the transaction's deviant. Touched objects get their old state in
    // it, while a lookup for others finds no state there and goes on to the parent.
    guard.snapshot = newDeviant(this, frame.deviant);
    for (std::size_t i = 0; i < frame.shown.size(); ++i) {
        ObjectBase* o = frame.shown[i].object;
        // No earlier state means that the object did not exist before the transaction. It gets an
        // empty state marked as not alive, since otherwise the lookup would go on to the parent
        // and show the new one.
        ObjectState state = before[i] ? ObjectState(*before[i]) : o->makeEmptyState();
        if (!before[i]) state.alive = false;
        o->putOwnState(guard.snapshot.getId(), std::move(state));
        guard.objects.push_back(o);
    }
    // Counts the running notifications, also when a listener throws. While the count is above 0,
    // refuseWhileNotifying keeps listeners from beginning or ending transactions on this model.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(notifying_);
    // The count is taken once, so a listener registered during the round is first called in the
    // next one. The second test guards against a list that became shorter.
    const std::size_t n = holders.size();
    for (std::size_t i = 0; i < n && i < holders.size(); ++i) {
        ListenerHolderBase* h = holders[i].get();
        h->startReport(frame.deviant, guard.snapshot);
        // `shown` holds each object once.
        for (const Shown& s : frame.shown) {
            ObjectBase* o = s.object;
            // Objects that are not a ClassObject give null and are not reported.
            if (void* p = o->castToMetaclass(MetaclassId::ClassObject))
                h->visit(static_cast<NSInterface::ClassObjectIntf*>(p), frame.deviant);
        }
        switch (kind) {
        case ListenerKind::Modifier: h->notifyModifier(); break;
        // The call stands before the &&, so the remaining validators still run after one has
        // refused; one refusal is enough to make the result false.
        case ListenerKind::Validator: accepted = h->notifyValidator() && accepted; break;
        case ListenerKind::Observer: h->notifyObserver(); break;
        }
    }
}

void ModelCore::commitTransaction(Deviant deviant) {
    checkDeviant(deviant);
    refuseWhileNotifying("commit");
    if (open_.empty()) raise("No transaction is open on this model");
    endTransaction(open_.size() - 1, true);
}

// A nested transaction hands its records to the enclosing one and notifies nobody. An outermost
// one runs modifiers and validators, is then taken off open_, becomes an undo entry, and is shown
// to the observers at the end.
void ModelCore::commitOpen(std::size_t index) {
    auto take = [&] {
        Frame f = std::move(open_[index]);
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
        return f;
    };
    // Enclosing means the innermost earlier transaction of the same deviant; one of another
    // deviant in between does not count.
    const std::size_t outerIndex = enclosingOf(open_[index].deviant, index);
    if (outerIndex < open_.size()) {  // nested: the changes join the enclosing transaction
        Frame inner = take();
        Frame& outer = open_[outerIndex];
        for (Touched& t : inner.touched) {
            // emplace enters the position the record would get. If the key is known nothing is
            // entered, and `known` leads to the older record.
            auto [known, fresh] = outer.touchedKeys.emplace(Key(t.object, t.deviant.getId()), outer.touched.size());
            if (fresh) {
                outer.touched.push_back(std::move(t));
                continue;
            }
            // The enclosing transaction's record is older: it keeps its
            // whole state, or adds the inner changes to its own.
            Touched& kept = outer.touched[known->second];
            // The outer record already holds the whole state from before, and that is older than
            // anything in the inner one.
            if (!kept.log) continue;
            if (t.log) {
                // Two logs follow each other in time, so the inner steps go to the end.
                for (auto& step : t.log->steps) kept.log->steps.push_back(std::move(step));
                continue;
            }
            // The inner `before` is what the outer steps led to. If the outer log inserted X into
            // an empty list and the inner record holds the list with X, playing the log back gives
            // the empty list.
            kept.before = replayed(t.before, kept.log->steps, true);
            kept.log.reset();
        }
        for (auto& s : inner.shown)
            if (outer.shownKeys.insert(s.object).second) outer.shown.push_back(std::move(s));
        return;
    }
    bool accepted = true;
    try {
        // Modifiers run inside the transaction: their changes are recorded.
        // Listeners cannot begin or end transactions, so `index` stays valid.
        notify(ListenerKind::Modifier, open_[index], accepted);
        notify(ListenerKind::Validator, open_[index], accepted);
    } catch (...) {
        Frame f = take();
        // A listener that throws ends the transaction: its changes, those of the modifiers
        // included, are taken back before the exception goes on.
        restore(f.touched, true);
        throw;
    }
    Frame f = take();
    if (!accepted) {
        // Rolled back before raising, so that the caller finds the model as it was when the
        // transaction began.
        restore(f.touched, true);
        raise("The transaction was refused by a validator and has been rolled back");
    }
    if (f.touched.empty()) return;  // nothing changed: nothing to undo
    // What the observers are shown from before is worked out while the
    // frame still holds its records.
    std::vector<std::optional<ObjectState>> before;
    if (hasListeners(f.deviant, ListenerKind::Observer)) before = shownBefore(f);
    // Taken after the modifiers have run, so redo brings back their changes too. Logged records
    // need no `after`, as their steps can be played forwards.
    for (Touched& t : f.touched)
        if (!t.log) t.after = ownState(t.object, t.deviant);
    // The redo entries start from a state that this commit has left. An empty transaction returns
    // above and keeps them.
    redo_.clear();
    // Worked out before the records are moved into the entry on the next line.
    std::vector<std::size_t> logged = loggedOf(f.touched);
    Entry e{f.name, nextLevel_++, f.deviant, std::move(f.touched), std::move(logged)};
    undo_.push_back(std::move(e));
    trimUndo();
    bool ignored = true;
    // `f` has given away its records but still has `shown` and the deviant, which is what notify
    // needs. The entry is on the undo stack by now, so an observer that throws does not roll the
    // commit back.
    if (!before.empty()) notify(ListenerKind::Observer, f, before, ignored);
}

// ---- undo and redo ----

int ModelCore::currentChangeLevel() const { return undo_.empty() ? baseLevel_ : undo_.back().level; }

void ModelCore::undo() {
    if (inTransaction()) raise("Cannot undo while a transaction is open");
    if (undo_.empty()) raise("There is nothing to undo");
    Entry e = std::move(undo_.back());
    // The entry is off the stack while its states are put back, so recordWhole works on the other
    // entries alone. It then goes to the redo stack for the way forward.
    undo_.pop_back();
    restore(e.changes, true);
    redo_.push_back(std::move(e));
}

void ModelCore::redo() {
    if (inTransaction()) raise("Cannot redo while a transaction is open");
    if (redo_.empty()) raise("There is nothing to redo");
    Entry e = std::move(redo_.back());
    redo_.pop_back();
    restore(e.changes, false);
    undo_.push_back(std::move(e));
}

// With base level 0 and the levels 1, 2, 3 on the stack, going to 1 undoes 3 and then 2. The level
// is looked up first, so an unknown one raises an error before anything is undone.
void ModelCore::undoToChangeLevel(int level) {
    if (level == currentChangeLevel()) return;
    bool found = level == baseLevel_;
    for (const Entry& e : undo_) found = found || e.level == level;
    if (!found) raise("Change level " + std::to_string(level) + " is not on the undo stack");
    while (currentChangeLevel() != level) undo();
}

// Works like undoToChangeLevel, but the base level is not accepted, since redoing cannot lead down
// to it.
void ModelCore::redoToChangeLevel(int level) {
    if (level == currentChangeLevel()) return;
    bool found = false;
    for (const Entry& e : redo_) found = found || e.level == level;
    if (!found) raise("Change level " + std::to_string(level) + " is not on the redo stack");
    while (currentChangeLevel() != level) redo();
}

namespace {
// Counts from the top: in a stack of three, 0 is the element at index 2 and 2 the oldest one at
// index 0.
template <class Stack>
const auto& entryAt(const Stack& stack, int n, const char* which) {
    if (n < 0 || n >= static_cast<int>(stack.size()))
        raise(std::string("Index ") + std::to_string(n) + " is outside the " + which + " stack (length " +
              std::to_string(stack.size()) + ")");
    return stack[stack.size() - 1 - static_cast<std::size_t>(n)];
}
} // namespace

int ModelCore::undoChangeLevelAt(int n) const { return entryAt(undo_, n, "undo").level; }
int ModelCore::redoChangeLevelAt(int n) const { return entryAt(redo_, n, "redo").level; }
std::string ModelCore::undoNameAt(int n) const { return entryAt(undo_, n, "undo").name; }
std::string ModelCore::redoNameAt(int n) const { return entryAt(redo_, n, "redo").name; }

// Drops the oldest entries. Their changes can no longer be undone, so the base level rises to the
// last one dropped: with a maximum of 2 and the levels 1, 2, 3, entry 1 goes and the base becomes
// 1.
void ModelCore::trimUndo() {
    while (static_cast<int>(undo_.size()) > maxUndo_) {
        baseLevel_ = undo_.front().level;
        undo_.erase(undo_.begin());
    }
}

void ModelCore::setMaximumUndoStackLength(int length) {
    if (length < 0) raise("The maximum undo stack length cannot be negative");
    // Takes effect at once, and 0 empties the undo stack. The redo stack is not shortened.
    maxUndo_ = length;
    trimUndo();
}

void ModelCore::clearUndoStack() {
    // Read before the stack is emptied, so that the current change level stays what it was. The
    // redo stack is kept.
    baseLevel_ = currentChangeLevel();
    undo_.clear();
}

void ModelCore::clearRedoStack() { redo_.clear(); }

// ---- listeners ----

void ModelCore::addListener(Deviant deviant, ListenerKind kind, std::unique_ptr<ListenerHolderBase> holder) {
    DeviantSlot* s = slotOf(deviant);
    if (s == nullptr) raise("The deviant does not belong to this model or no longer exists");
    s->listeners[static_cast<int>(kind)].push_back(std::move(holder));
}

std::size_t ModelCore::listenerCount(Deviant deviant, ListenerKind kind) const {
    const DeviantSlot* s = slotOf(deviant);
    return s == nullptr ? 0 : s->listeners[static_cast<int>(kind)].size();
}

// A core is found only through the object that owns one. An object without it gets one of two
// messages: its model is gone, or it is an ordinary object of a living model.
ModelCore& coreOfModel(const ObjectBase& modelObject) {
    ModelCore* core = modelObject.ownedCore();
    if (core == nullptr) {
        if (modelObject.model() == nullptr) raise("The model no longer exists");
        raise(std::string("This ") + modelObject.metaclass().name + " object has no model of its own");
    }
    return *core;
}

} // namespace internal

// ---- listener bases ----

ListenerBase::~ListenerBase() = default;
void ListenerBase::onDeviantDestroyed(Deviant) {}

namespace internal {
ListenerHolderBase::ListenerHolderBase(const Table* table) : Visitor(table) { gHolders.inc(); }
ListenerHolderBase::~ListenerHolderBase() { gHolders.dec(); }
// Null means that there is no listener to tell; the loops that call onDeviantDestroyed test for
// it.
ListenerBase* ListenerHolderBase::getListener() { return nullptr; }
void ListenerHolderBase::startReport(Deviant, Deviant) {}
void ListenerHolderBase::notifyModifier() {}
// Accepts by default, so a holder that does not override this cannot refuse a commit.
bool ListenerHolderBase::notifyValidator() { return true; }
void ListenerHolderBase::notifyObserver() {}
} // namespace internal

// ---- Deviant ----

internal::ObjectState* const Deviant::InvalidObject =
    reinterpret_cast<internal::ObjectState*>(static_cast<std::uintptr_t>(1));
// This and InvalidObject are marker values that differ from each other and from null. They may be
// compared but not dereferenced.
internal::ObjectState* const Deviant::FallbackToRoot =
    reinterpret_cast<internal::ObjectState*>(static_cast<std::uintptr_t>(2));

bool Deviant::isAlive() const { return internal::ModelCore::ofDeviant(*this) != nullptr; }

Deviant Deviant::getRootDeviant() const {
    internal::ModelCore* core = internal::ModelCore::ofDeviant(*this);
    return core != nullptr ? core->root() : Deviant();
}

bool Deviant::isRoot() const { return isAlive() && internal::ModelCore::parentOf(*this).isNull(); }

// The model is seen in this deviant, not in the root. A dead deviant, or a core that has no model
// object, gives an empty Model.
Model Deviant::getModel() const {
    internal::ModelCore* core = internal::ModelCore::ofDeviant(*this);
    if (core == nullptr || core->modelObject() == nullptr) return Model();
    return Model(static_cast<NSInterface::ModelIntf*>(core->modelObject()->castToMetaclass(MetaclassId::Model)),
                 *this);
}

namespace {
void registerHolder(Deviant d, internal::ListenerKind kind, internal::ListenerHolderBase* holder) {
    // Owned from the first line, so the holder is freed as well when one of the checks raises an
    // error.
    std::unique_ptr<internal::ListenerHolderBase> owned(holder);
    if (owned == nullptr) q7rAssertAlways("Cannot register a null listener");
    internal::ModelCore* core = internal::ModelCore::ofDeviant(d);
    if (core == nullptr) q7rAssertAlways("Cannot register a listener on a deviant that does not exist");
    core->addListener(d, kind, std::move(owned));
}
} // namespace

void Deviant::registerObservingListener(internal::ListenerHolderBase* holder) const {
    registerHolder(*this, internal::ListenerKind::Observer, holder);
}
void Deviant::registerValidatorOnCommit(internal::ListenerHolderBase* holder) const {
    registerHolder(*this, internal::ListenerKind::Validator, holder);
}
void Deviant::registerModifierOnCommit(internal::ListenerHolderBase* holder) const {
    registerHolder(*this, internal::ListenerKind::Modifier, holder);
}

// ---- models and transactions ----

Model createModel(const String& uri) { return internal::createModelOf(MetaclassId::Model, uri); }

// The core and its model object need each other: the object is made for the core, entered in it,
// and then adopts it. The root state must exist before setUri can write into it.
Model internal::createModelOf(MetaclassId cls, const String& uri) {
    if (!metaclassInfo(cls).conformsTo(MetaclassId::Model))
        q7rAssertAlways((std::string("A ") + metaclassInfo(cls).name + " is not a model").c_str());
    // false makes this an ordinary model, which is counted and goes away with its object, unlike
    // the permanent meta model.
    auto* core = new internal::ModelCore(false);
    internal::ObjectBase* object = internal::createObjectOfClass(cls, core);
    core->setModelObject(object);
    object->adoptCore(core);
    object->putOwnState(core->root().getId(), object->makeEmptyState());
    Model model(static_cast<NSInterface::ModelIntf*>(object->castToMetaclass(MetaclassId::Model)), core->root());
    if (!uri.empty()) model.setUri(uri);
    return model;
}

Transaction::Transaction(const Model& model) : model_(model) {
    number_ = internal::coreOfModel(model_.base()).beginTransaction(model_.getDeviant(), std::string());
    // Counted after beginTransaction has succeeded. If that raises, the constructor fails, the
    // destructor does not run, and the count stays even.
    internal::gTransactions.inc();
}

Transaction::Transaction(const Model& model, const std::string& name) : model_(model) {
    number_ = internal::coreOfModel(model_.base()).beginTransaction(model_.getDeviant(), name);
    internal::gTransactions.inc();
}

namespace {
/// The core a transaction was begun on, while it lives.
internal::ModelCore* coreOfTransaction(const Model& model) { return internal::ModelCore::ofDeviant(model.getDeviant()); }
} // namespace

// A transaction that is still open is cancelled, so leaving a scope without commit() takes its
// changes back. The core is looked up through the deviant and not kept as a pointer, since the
// model may be gone by now.
Transaction::~Transaction() {
    internal::gTransactions.dec();
    internal::ModelCore* core = coreOfTransaction(model_);
    if (core == nullptr || !core->isOpen(number_)) return;
    try {
        core->cancelTransaction(number_);
    } catch (...) {
        // Refused while the model's listeners are being notified: the commit
        // under way ends it.
    }
}

bool Transaction::isOpen() const noexcept {
    internal::ModelCore* core = coreOfTransaction(model_);
    return core != nullptr && core->isOpen(number_);
}

// A listener called by the commit may destroy this transaction, and with it
// the last reference of the model: the commit holds its own reference and
// reads nothing of `this` once it has begun.
void Transaction::commit() {
    const Model model = model_;
    const std::uint64_t number = number_;
    internal::ModelCore* core = coreOfTransaction(model);
    if (core == nullptr) q7rAssertAlways("The transaction has already ended");
    core->commitTransaction(number);
}

void Transaction::cancel() {
    // As in commit(), the copies keep the model alive and spare reading `this` once the core has
    // begun to work.
    const Model model = model_;
    const std::uint64_t number = number_;
    internal::ModelCore* core = coreOfTransaction(model);
    if (core == nullptr) q7rAssertAlways("The transaction has already ended");
    core->cancelTransaction(number);
}

} // namespace Q7R
