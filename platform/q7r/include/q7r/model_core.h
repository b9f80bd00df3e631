// platform/q7r/include/q7r/model_core.h - the inside of a model: its objects,
// deviants, transactions, undo/redo stacks and listeners. The typed model
// references (Q7R::Model / ImmutableModel) call into this; nothing outside the
// library should need it.
//
// States. Every object keeps one state per deviant that holds something of
// its own; a deviant without its own state shows its parent's (a named
// deviant's parent is the root). A transaction remembers, for every (object,
// deviant) it touches, the state from before its first change; commit turns
// that into one undo entry (before and after), cancel puts the befores back.
// A state whose only changes in a transaction are values inserted into or
// erased from its lists (a list filled an element at a time, each in a
// transaction of its own) is remembered by those changes instead, undone
// by taking them back; anything else that touches it makes every such
// record of it hold the whole state again.
#pragma once

#include <q7r/object.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Q7R {
namespace internal {

class ListenerHolderBase;

/// A change of one slot's list about to be made: `count` values inserted
/// before, or erased from, its value `at` (the values inserted, or those
/// about to be erased, at `values`).
struct ListChange {
    std::size_t slot;
    std::size_t at;
    const Value* values;
    std::size_t count;
    bool inserted;
};

enum class ListenerKind { Observer, Validator, Modifier };

class ModelCore {
public:
    /// A permanent model (the meta model) is never destroyed and refuses
    /// changes once frozen.
    explicit ModelCore(bool permanent);
    ModelCore(const ModelCore&) = delete;
    ModelCore& operator=(const ModelCore&) = delete;
    ~ModelCore();

    /// The Model object standing for this model (not counted by the core).
    ObjectBase* modelObject() const noexcept { return modelObject_; }
    void setModelObject(ObjectBase* object) noexcept { modelObject_ = object; }
    bool isPermanent() const noexcept { return permanent_; }
    /// Where this model's objects are placed.
    ObjectArena* arena() const noexcept { return arena_; }
    void freeze() noexcept { frozen_ = true; }
    bool isFrozen() const noexcept { return frozen_; }
    /// Makes the model whose Model object is `modelObject` live at least as
    /// long as this one (a model read from a file keeps the models its
    /// references lead into). Once for each model; the holds must not form
    /// a cycle, which nothing would then release.
    void keepAlive(ObjectBase* modelObject);

    // ---- deviants ----
    Deviant root() const noexcept { return root_; }
    bool owns(Deviant deviant) const;
    /// The named deviant, created (empty, showing the root) when absent.
    Deviant createDeviant(const std::string& name);
    /// Removes a named deviant and every state it holds. Raises for the root
    /// and for a name no deviant has.
    void removeDeviant(const std::string& name);
    std::string deviantName(Deviant deviant) const;
    /// Raises unless the deviant is a live deviant of this model.
    void checkDeviant(Deviant deviant) const;

    // ---- objects ----
    /// A new object existing in `deviant` only; the core holds one reference.
    ObjectBase* createObject(MetaclassId cls, Deviant deviant);
    /// The same, of the class `cls` describes.
    ObjectBase* createObject(const MetaclassInfo& cls, Deviant deviant);
    /// Room for `count` objects in all, for one who is about to make many.
    void reserveObjects(std::size_t count) { objects_.reserve(count); }
    const std::vector<ObjectBase*>& objects() const noexcept { return objects_; }
    void setObjectIndex(ObjectBase* object, int index);
    /// Objects holding a state of their own in `deviant`.
    std::vector<ObjectBase*> objectsDeviating(Deviant deviant) const;
    void assignToRoot(Deviant deviant);
    void syncFromRoot(Deviant deviant);

    // ---- transactions and undo ----
    /// Begin, commit and cancel are refused while the model's listeners are
    /// being notified: a callback cannot end or open the transaction whose
    /// commit is calling it.
    ///
    /// A transaction encloses the later ones of the same deviant that are
    /// still open when it ends; transactions of other deviants are apart
    /// from it. Commit and cancel without a transaction's number end the
    /// one opened last. Begin answers the new transaction's number.
    std::uint64_t beginTransaction(Deviant deviant, const std::string& name);
    void commitTransaction(Deviant deviant);
    void cancelTransaction(Deviant deviant);
    /// End one transaction, by the number its begin answered, and the ones
    /// it encloses the same way. Raises "The transaction has already ended"
    /// when it is no longer open.
    void commitTransaction(std::uint64_t transaction);
    void cancelTransaction(std::uint64_t transaction);
    bool isOpen(std::uint64_t transaction) const noexcept { return indexOfOpen(transaction) < open_.size(); }
    bool inTransaction() const noexcept { return !open_.empty(); }
    /// Called before every change of an object's own state in a deviant
    /// (outside a transaction, as most changes are, it records nothing).
    void recordBefore(ObjectBase* object, Deviant deviant, const ListChange* change = nullptr) {
        if (restoring_) return;
        if (!open_.empty()) recordInTransaction(object, deviant, change);
        else if (!logged_.empty()) recordWhole(object, deviant.getId());
    }
    /// Called before a change of an object's own state in a deviant that no
    /// transaction records: the records that hold the list changes of that
    /// state rather than the state take the whole state now.
    void recordWhole(ObjectBase* object, Deviant::Id deviant);
    /// Replaces (or, for null, erases) an object's own state, recorded.
    void putState(ObjectBase* object, Deviant deviant, std::optional<ObjectState> state);

    void undo();
    void redo();
    void undoToChangeLevel(int level);
    void redoToChangeLevel(int level);
    int currentChangeLevel() const;
    int undoStackLength() const noexcept { return static_cast<int>(undo_.size()); }
    int redoStackLength() const noexcept { return static_cast<int>(redo_.size()); }
    int undoChangeLevelAt(int n) const;
    int redoChangeLevelAt(int n) const;
    std::string undoNameAt(int n) const;
    std::string redoNameAt(int n) const;
    int maximumUndoStackLength() const noexcept { return maxUndo_; }
    static int defaultMaximumUndoStackLength() noexcept { return 100; }
    void setMaximumUndoStackLength(int length);
    void clearUndoStack();
    void clearRedoStack();

    // ---- listeners ----
    void addListener(Deviant deviant, ListenerKind kind, std::unique_ptr<ListenerHolderBase> holder);
    std::size_t listenerCount(Deviant deviant, ListenerKind kind) const;

    /// The core of a live deviant (null for null, dead or foreign ids).
    static ModelCore* ofDeviant(Deviant deviant);
    /// Parent of a deviant (null for a root or an unknown deviant).
    static Deviant parentOf(Deviant deviant);

    struct Impl;

private:
    using Key = std::pair<const ObjectBase*, Deviant::Id>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return std::hash<const void*>()(k.first) ^ (std::hash<Deviant::Id>()(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    /// The list changes made to one state, in order; counted in `logged_`
    /// while it lives.
    struct ListLog {
        struct Step {
            std::size_t slot;
            std::size_t at;
            bool inserted;
            std::vector<Value> values;
        };
        ListLog(ModelCore& core, const Key& key);
        ListLog(const ListLog&) = delete;
        ListLog& operator=(const ListLog&) = delete;
        ~ListLog();
        void add(const ListChange& change);
        ModelCore& core;
        Key key;
        std::vector<Step> steps;
    };
    struct Touched {
        ObjectBase* object;
        Deviant deviant;
        std::optional<ObjectState> before;
        std::optional<ObjectState> after;
        /// Set: what changed, in place of before and after.
        std::unique_ptr<ListLog> log;
    };
    struct Shown {
        ObjectBase* object;
        std::optional<ObjectState> state;
        /// The state is the one before the frame's logged record of the
        /// object in the frame's deviant (left to be worked out when asked).
        bool ofLog;
    };
    struct Frame {
        std::uint64_t number;
        std::string name;
        Deviant deviant;
        std::vector<Touched> touched;
        /// Per object touched, what it showed in `deviant` before its first change.
        std::vector<Shown> shown;
        /// What `touched` (by index) and `shown` hold, for lookups in
        /// constant time (a transaction may touch many objects).
        std::map<Key, std::size_t> touchedKeys;
        std::set<const ObjectBase*> shownKeys;
    };
    struct Entry {
        std::string name;
        int level;
        Deviant deviant;
        std::vector<Touched> changes;
        /// Where `changes` holds a log.
        std::vector<std::size_t> logged;
    };
    struct DeviantSlot {
        Deviant deviant;
        std::string name;
        std::vector<std::unique_ptr<ListenerHolderBase>> listeners[3];
    };

    void restore(const std::vector<Touched>& changes, bool toBefore);
    /// Of each object `frame` shows, its state before the frame's changes.
    std::vector<std::optional<ObjectState>> shownBefore(const Frame& frame) const;
    bool hasListeners(Deviant deviant, ListenerKind kind) const { return listenerCount(deviant, kind) != 0; }
    void notify(ListenerKind kind, const Frame& frame, const std::vector<std::optional<ObjectState>>& before,
                bool& accepted);
    /// Notifies `kind` with the frame's states from before, worked out when someone listens.
    void notify(ListenerKind kind, const Frame& frame, bool& accepted);
    void refuseWhileNotifying(const char* what) const;
    DeviantSlot* slotOf(Deviant deviant);
    const DeviantSlot* slotOf(Deviant deviant) const;
    void trimUndo();
    void recordInTransaction(ObjectBase* object, Deviant deviant, const ListChange* change);
    static std::vector<std::size_t> loggedOf(const std::vector<Touched>& changes);
    /// Index in `open_` of the open transaction with this number, or the size.
    std::size_t indexOfOpen(std::uint64_t transaction) const noexcept;
    /// The innermost open transaction of `deviant` before index `end`, or the size.
    std::size_t enclosingOf(Deviant deviant, std::size_t end) const noexcept;
    /// Commit or cancel the open transaction at `index` and those it encloses.
    void endTransaction(std::size_t index, bool commit);
    void commitOpen(std::size_t index);

    bool permanent_;
    ObjectArena* arena_ = new ObjectArena;  // released with the model: its objects may outlive it
    bool frozen_ = false;
    bool restoring_ = false;
    int notifying_ = 0;  // depth of listener notifications under way
    ObjectBase* modelObject_ = nullptr;
    std::vector<ObjectBase*> kept_;  // Model objects of the models kept alive, one reference each
    Deviant root_;
    std::list<DeviantSlot> deviants_;  // front() is the root; then in order of creation
    /// The entries of deviants_ by deviant and (named deviants) by name.
    std::unordered_map<Deviant::Id, std::list<DeviantSlot>::iterator> deviantsById_;
    std::unordered_map<std::string, std::list<DeviantSlot>::iterator> deviantsByName_;
    std::vector<ObjectBase*> objects_;
    /// Per state, how many logs of its list changes live (before the
    /// transactions and stacks that hold them: they outlive these).
    std::unordered_map<Key, int, KeyHash> logged_;
    std::vector<Frame> open_;
    std::uint64_t nextTransaction_ = 1;
    std::vector<Entry> undo_;  // back() is the most recent
    std::vector<Entry> redo_;  // back() is the next to redo
    int nextLevel_ = 1;
    int baseLevel_ = 0;  // level of the state below the oldest undo entry
    int maxUndo_ = defaultMaximumUndoStackLength();
};

/// The core of the model a Model object stands for (raises for null refs).
ModelCore& coreOfModel(const ObjectBase& modelObject);

} // namespace internal
} // namespace Q7R
