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
#pragma once

#include <q7r/object.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Q7R {
namespace internal {

class ListenerHolderBase;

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
    void recordBefore(ObjectBase* object, Deviant deviant) {
        if (!restoring_ && !open_.empty()) recordInTransaction(object, deviant);
    }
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
    struct Touched {
        ObjectBase* object;
        Deviant deviant;
        std::optional<ObjectState> before;
        std::optional<ObjectState> after;
    };
    struct Frame {
        std::uint64_t number;
        std::string name;
        Deviant deviant;
        std::vector<Touched> touched;
        /// Per object touched, what it showed in `deviant` before its first change.
        std::vector<std::pair<ObjectBase*, std::optional<ObjectState>>> shown;
        /// What `touched` and `shown` hold, for lookups in constant time (a
        /// transaction may touch many objects).
        std::set<std::pair<const ObjectBase*, Deviant::Id>> touchedKeys;
        std::set<const ObjectBase*> shownKeys;
    };
    struct Entry {
        std::string name;
        int level;
        Deviant deviant;
        std::vector<Touched> changes;
    };
    struct DeviantSlot {
        Deviant deviant;
        std::string name;
        std::vector<std::unique_ptr<ListenerHolderBase>> listeners[3];
    };

    void restore(const std::vector<Touched>& changes, bool toBefore);
    void notify(ListenerKind kind, const Frame& frame, bool& accepted);
    void refuseWhileNotifying(const char* what) const;
    DeviantSlot* slotOf(Deviant deviant);
    const DeviantSlot* slotOf(Deviant deviant) const;
    void trimUndo();
    void recordInTransaction(ObjectBase* object, Deviant deviant);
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
    Deviant root_;
    std::vector<DeviantSlot> deviants_;  // [0] is the root
    std::vector<ObjectBase*> objects_;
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
