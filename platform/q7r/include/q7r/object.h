// platform/q7r/include/q7r/object.h - the generic object model: metaclass
// interfaces (Q7R::NSInterface::<X>Intf), objects with slots by property,
// their per-deviant states and the per-interface introspective tables.
//
// One C++ interface per metaclass, generated from the table: <X>Intf derives
// virtually from the interfaces of X's superclasses, so an object of class X
// is one C++ object that offers every interface of its ancestors, and cast
// answers each of them. All behaviour lives once in internal::ObjectBase;
// the interfaces carry no code of their own.
#pragma once

#include <q7r/base.h>
#include <q7r/deviant_registry.h>
#include <q7r/exception.h>
#include <q7r/generic_sequence.h>
#include <q7r/metaclass_table.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Q7R {

class Object;
class ImmutableObject;
class ClassObject;
class ImmutableClassObject;
struct IntrospectiveMethods;

namespace internal {

class ObjectBase;
class ModelCore;
struct ListChange;

/// Where the objects of one model lie: side by side in large chunks, taken
/// in the order the objects are made. A model holds each of its objects
/// until it dies, so their memory is given back at once, when the model
/// and every object that outlived it are gone; making and dropping a
/// model's objects then costs no allocation of their own, and a walk over
/// them reads memory in order.
class ObjectArena {
public:
    ObjectArena() = default;
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;

    /// `bytes` (a multiple of 16) at a 16-byte boundary, held for the arena's life.
    void* allocate(std::size_t bytes);
    void retain() noexcept { ++holders_; }
    /// Drops a holder (the model, or one live object); the last one frees it.
    void release() noexcept;

private:
    ~ObjectArena();

    std::vector<std::pair<void*, std::size_t>> chunks_;  ///< each chunk and its size
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t chunkBytes_ = 4096;
    std::size_t holders_ = 1;
};

/// A counted reference to an object, held inside a slot value: copies take
/// a reference, destruction releases one (so a slot keeps its target alive,
/// whichever model the target belongs to).
class SlotRef {
public:
    SlotRef() noexcept = default;
    inline explicit SlotRef(ObjectBase* object) noexcept;
    inline SlotRef(const SlotRef& other) noexcept;
    SlotRef(SlotRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    SlotRef& operator=(SlotRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    inline ~SlotRef();
    ObjectBase* get() const noexcept { return object_; }
    friend bool operator==(const SlotRef& a, const SlotRef& b) noexcept { return a.object_ == b.object_; }

private:
    ObjectBase* object_ = nullptr;
};

/// One value of a slot. Booleans as bool; Integer, UnlimitedNatural (its
/// word) and enumeration literals as int64; Real, Double and Single as
/// double; String and structured values as text; references as SlotRef.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, SlotRef>;

/// The values of one slot: a read-only view into its state's slot table,
/// valid until that table changes. Reads as a std::vector<Value> of copies
/// where one is wanted.
class SlotValues {
public:
    using value_type = Value;
    using const_iterator = const Value*;
    using iterator = const Value*;

    SlotValues() noexcept = default;
    SlotValues(const Value* first, const Value* last) noexcept : begin_(first), end_(last) {}

    const Value* begin() const noexcept { return begin_; }
    const Value* end() const noexcept { return end_; }
    const Value* data() const noexcept { return begin_; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const noexcept { return begin_ == end_; }
    const Value& front() const noexcept { return *begin_; }
    const Value& operator[](std::size_t i) const noexcept { return begin_[i]; }
    operator std::vector<Value>() const { return std::vector<Value>(begin_, end_); }

private:
    const Value* begin_ = nullptr;
    const Value* end_ = nullptr;
};

struct SlotIndex;

/// The slots of one state: a fixed number of value lists kept in one block
/// (where each slot's values end, then every value in slot order), or no
/// block at all while every slot is empty. A state reads far more often
/// than it changes, and most slots hold nothing or one value, so replacing
/// a slot rebuilds the block rather than keeping a list per slot. Values
/// inserted or erased one by one (a list filled or emptied an element at a
/// time) move only the values behind them, in a block that keeps room to
/// grow; in such a block a long slot also keeps the hashes of its values,
/// so that whether it holds a value is known without reading them all.
///
/// A slot's end takes a byte while the block holds (or, with room to grow,
/// has room for) no more values than a byte counts, and four bytes beyond:
/// nearly every table holds a few values in some tens of slots, whose ends
/// would otherwise weigh as much as the values.
class SlotTable {
public:
    SlotTable() noexcept = default;
    /// `count` empty slots.
    explicit SlotTable(std::size_t count) noexcept : count_(static_cast<std::uint32_t>(count)) {}
    SlotTable(const SlotTable& other);
    SlotTable(SlotTable&& other) noexcept
        : block_(other.block_), count_(other.count_), inArena_(other.inArena_), grown_(other.grown_),
          wide_(other.wide_) {
        other.block_ = nullptr;
        other.inArena_ = false;
        other.grown_ = false;
        other.wide_ = false;
    }
    SlotTable& operator=(const SlotTable& other) {
        SlotTable copy(other);
        swap(copy);
        return *this;
    }
    SlotTable& operator=(SlotTable&& other) noexcept {
        SlotTable moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~SlotTable() {
        if (block_ != nullptr) release();
    }
    void swap(SlotTable& other) noexcept {
        std::swap(block_, other.block_);
        std::swap(count_, other.count_);
        std::swap(inArena_, other.inArena_);
        std::swap(grown_, other.grown_);
        std::swap(wide_, other.wide_);
    }

    /// Number of slots.
    std::size_t size() const noexcept { return count_; }
    /// Values of slot `slot` (< size()).
    SlotValues operator[](std::size_t slot) const noexcept {
        if (block_ == nullptr) return SlotValues();
        const Value* values = valuesOf(block_, count_, wide_);
        return SlotValues(values + (slot == 0 ? 0 : endAt(block_, wide_, slot - 1)), values + endAt(block_, wide_, slot));
    }
    /// Replaces the values of slot `slot`.
    void set(std::size_t slot, std::vector<Value> values);
    /// Replaces the values of `n` slots at once, `slots` ascending, slot
    /// slots[k] taking the values of lists[k] (which are moved from).
    void setMany(std::size_t n, const std::size_t* slots, std::vector<Value>* lists);
    /// Fills a table whose slots are all empty with `n` values in slot
    /// order: slotAt(k) is the slot of value k (ascending in k), takeAt(k)
    /// gives value k (moved from where it lies). With `arena` (that of the
    /// table's object, which outlives the table), the block is placed there
    /// beside the object and given back with the arena.
    template <class SlotAt, class TakeAt>
    void fillEmpty(std::size_t n, SlotAt slotAt, TakeAt takeAt, ObjectArena* arena = nullptr) {
        if (n == 0) return;
        const bool wide = wideFor(n);
        void* block = arena != nullptr ? arena->allocate(roundedBlockBytes(n, wide)) : newBlock(n, wide);
        Value* to = const_cast<Value*>(valuesOf(block, count_, wide));
        std::size_t s = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t slot = slotAt(k);
            while (s < slot) setEnd(block, wide, s++, k);
            new (to + k) Value(takeAt(k));
        }
        while (s < count_) setEnd(block, wide, s++, n);
        release();
        block_ = block;
        inArena_ = arena != nullptr;
        wide_ = wide;
    }
    /// Inserts `n` values (moved from `values`) before value `at` of slot
    /// `slot` (at <= its size).
    void insertAt(std::size_t slot, std::size_t at, Value* values, std::size_t n);
    /// Erases `n` values of slot `slot` from its value `at` on (at + n <= its size).
    void eraseAt(std::size_t slot, std::size_t at, std::size_t n);
    /// Whether slot `slot` holds a value equal to `value`.
    bool contains(std::size_t slot, const Value& value) const;
    /// Removes every value of slot `slot` that `drop` accepts; whether any went.
    template <class Pred>
    bool removeIf(std::size_t slot, Pred drop) {
        bool any = false;
        for (std::size_t i = (*this)[slot].size(); i-- > 0;)
            if (drop((*this)[slot][i])) {
                eraseAt(slot, i, 1);
                any = true;
            }
        return any;
    }
    /// The block, for prefetch hints (null while every slot is empty).
    const void* block() const noexcept { return block_; }
    /// How many bytes the slot ends take at the block's start (prefetch hints).
    std::size_t endsBytes() const noexcept { return endsBytes(count_, wide_); }

private:
    /// A slot's end in a block of few values, and in one of more.
    using NarrowEnd = std::uint8_t;
    using WideEnd = std::uint32_t;
    /// Most values a block of narrow ends may hold.
    static constexpr std::size_t kNarrowLimit = std::numeric_limits<NarrowEnd>::max();
    /// Whether a block for `values` values takes wide ends.
    static bool wideFor(std::size_t values) noexcept { return values > kNarrowLimit; }
    /// Where slot `slot` of a block with wide or narrow ends ends. Every
    /// read and write of an end goes through this pair.
    static std::size_t endAt(const void* block, bool wide, std::size_t slot) noexcept {
        return wide ? static_cast<const WideEnd*>(block)[slot] : static_cast<const NarrowEnd*>(block)[slot];
    }
    static void setEnd(void* block, bool wide, std::size_t slot, std::size_t end) noexcept {
        if (wide) static_cast<WideEnd*>(block)[slot] = static_cast<WideEnd>(end);
        else static_cast<NarrowEnd*>(block)[slot] = static_cast<NarrowEnd>(end);
    }
    static std::size_t endsBytes(std::size_t count, bool wide) noexcept {
        return count * (wide ? sizeof(WideEnd) : sizeof(NarrowEnd));
    }
    static std::size_t valuesOffset(std::size_t count, bool wide) noexcept {
        return (endsBytes(count, wide) + alignof(Value) - 1) / alignof(Value) * alignof(Value);
    }
    static const Value* valuesOf(const void* block, std::size_t count, bool wide) noexcept {
        return reinterpret_cast<const Value*>(static_cast<const char*>(block) + valuesOffset(count, wide));
    }
    std::size_t total() const noexcept {
        return block_ == nullptr || count_ == 0 ? 0 : endAt(block_, wide_, count_ - 1);
    }
    /// Writes the ends of `from` (null: of empty slots) into `to`, either width into either.
    void copyEnds(const void* from, bool fromWide, void* to, bool toWide) const noexcept;
    /// Adds `delta` (which may wrap, to subtract) to the ends of slots `from` on.
    void shiftEnds(std::size_t from, std::size_t delta) noexcept {
        for (std::size_t s = from; s < count_; ++s) setEnd(block_, wide_, s, endAt(block_, wide_, s) + delta);
    }
    /// What a block with room to grow holds before its slot ends.
    struct Room {
        std::size_t capacity;  ///< values the block has room for
        SlotIndex* index;      ///< hashes of its long slots, or null
    };
    static constexpr std::size_t kRoomBytes = 16;
    Room& room() const noexcept { return *reinterpret_cast<Room*>(static_cast<char*>(block_) - kRoomBytes); }
    /// Moves the values into a block with room for `capacity` (>= total()).
    void regrow(std::size_t capacity);
    /// Drops the hashes kept of slot `slot` (every slot for count_).
    void dropIndex(std::size_t slot) noexcept;
    void release() noexcept;
    /// Bytes of a block for this table's slots and `values` values.
    std::size_t blockBytes(std::size_t values, bool wide) const noexcept {
        return valuesOffset(count_, wide) + values * sizeof(Value);
    }
    /// A block for this table's slots and `values` values, none made yet.
    void* newBlock(std::size_t values, bool wide) const;
    /// Its size, rounded up to the arena's 16 bytes.
    std::size_t roundedBlockBytes(std::size_t values, bool wide) const noexcept {
        return (blockBytes(values, wide) + 15) / 16 * 16;
    }

    void* block_ = nullptr;
    std::uint32_t count_ = 0;
    bool inArena_ = false;  ///< block_ lies in an object arena, not on the heap
    bool grown_ = false;    ///< block_ has room to grow (a Room before it)
    bool wide_ = false;     ///< block_'s ends take four bytes each, not one
};

/// The state of one object in one deviant: whether it exists there, and its
/// slots (one per entry of its class's meta-property list; a single-valued
/// slot holds 0 or 1 values).
struct ObjectState {
    bool alive = true;
    /// The object holding this one in a composite slot (not counted: both
    /// belong to one model), or null.
    ObjectBase* owner = nullptr;
    SlotTable slots;
};

/// The text of an object's UUID, given or asked for: its characters follow
/// this header in one block. The block lies beside the object in the
/// object's arena when the object lies in one, so it costs no allocation
/// of its own and goes with the arena; else (and for a longer text given
/// later) on the heap, given back by the object.
struct UuidText {
    std::uint32_t size;      ///< characters held (none: not given)
    std::uint32_t capacity;  ///< characters the block has room for
    bool onHeap;
    char* chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    std::string_view view() const noexcept { return {reinterpret_cast<const char*>(this + 1), size}; }
};

/// What few objects hold beyond their first state, apart so that the many
/// others stay small: the states of further deviants (by deviant), the
/// stereotype a stereotype object instantiates, the model a Model object
/// owns, and a UUID given or asked for.
struct ObjectExtras {
    std::vector<std::pair<Deviant::Id, std::unique_ptr<ObjectState>>> others;
    SlotRef metaStereotype;
    ModelCore* ownedCore = nullptr;
    UuidText* uuid = nullptr;  ///< given back by the link that holds these extras
};

/// An object's link to what it holds apart: nothing, its ObjectExtras, or,
/// for the many objects whose only extra is a UUID (every object read from
/// a file that records them), that UUID's text alone, marked by the low
/// bit, which the blocks' alignment leaves free. Extras made later take the
/// text over.
class ExtrasLink {
public:
    ExtrasLink() noexcept = default;
    ExtrasLink(const ExtrasLink&) = delete;
    ExtrasLink& operator=(const ExtrasLink&) = delete;
    ~ExtrasLink() {
        if (bits_ != 0) drop();
    }

    /// The extras, or null while there are none.
    ObjectExtras* get() const noexcept {
        return (bits_ & kUuidAlone) != 0 ? nullptr : reinterpret_cast<ObjectExtras*>(bits_);
    }
    /// The extras, made on first use.
    ObjectExtras& make();
    UuidText* uuid() const noexcept {
        if ((bits_ & kUuidAlone) != 0) return reinterpret_cast<UuidText*>(bits_ & ~kUuidAlone);
        return bits_ != 0 ? reinterpret_cast<ObjectExtras*>(bits_)->uuid : nullptr;
    }
    /// Holds `text` in place of the UUID held (which the caller gives back).
    void setUuid(UuidText* text) noexcept {
        if (ObjectExtras* e = get(); e != nullptr) e->uuid = text;
        else bits_ = reinterpret_cast<std::uintptr_t>(text) | kUuidAlone;
    }

private:
    static constexpr std::uintptr_t kUuidAlone = 1;
    void drop() noexcept;

    std::uintptr_t bits_ = 0;
};

/// The core of every metamodel object: class, owning model, per-deviant
/// states and the reference count. The model holds one reference of each of
/// its objects; the object holds none of its model (it forgets the model when
/// the model dies and is then an orphan: every access raises).
class ObjectBase : public ReferenceCountingIntf {
public:
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    /// Objects of a model are placed in its arena, others on the heap; each
    /// remembers which, just before itself.
    static void* operator new(std::size_t size) { return operator new(size, nullptr); }
    static void* operator new(std::size_t size, ObjectArena* arena);
    static void operator delete(void* object, std::size_t size) noexcept;
    static void operator delete(void* object, ObjectArena* arena) noexcept;

    void incRef() const override { ++refCount_; }
    void decRef() const override {
        if (refCount_ > 1) --refCount_;  // not the last: nothing more to do
        else releaseLast();
    }
    int numRef() const override;
    std::uint64_t getVisitMethod(const CooperativeVisitor::internal::DispatchRow* rows,
                                 std::uint64_t numRows) const override;
    void* cast(const CooperativeVisitor::internal::ClassInfo& info) override;
    bool isValid(Deviant deviant) const override;
    internal::HandleRecord* embeddedHandleRecords() noexcept override { return handles_; }

    /// The state this object shows in `deviant`: its own state there, or
    /// Deviant::FallbackToRoot when the deviant holds nothing of its own and
    /// shows its parent's state, or Deviant::InvalidObject when the object
    /// does not exist there (also for a foreign or dead deviant).
    virtual ObjectState* getImplementation(Deviant deviant) const;
    /// Whether the object exists in `deviant` (its resolved state is alive).
    virtual bool existsIn(Deviant deviant) const;

    MetaclassId metaclassId() const noexcept { return class_; }
    /// Whether this is a value object (set once by its class; read where a
    /// dynamic_cast to the value-object interface would otherwise be asked).
    bool isValueObject() const noexcept { return valueObject_; }
    const MetaclassInfo& metaclass() const { return metaclassInfo(class_); }
    ModelCore* model() const noexcept { return model_; }
    bool isPermanent() const noexcept { return permanent_; }
    /// Where the object stands in its model's object list (kNoIndex for a
    /// Model object and for objects outside every list); kept by the model.
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
    std::uint32_t indexInModel() const noexcept { return indexInModel_; }
    void setIndexInModel(std::uint32_t index) noexcept { indexInModel_ = index; }

    /// The interface of metaclass `id` of this object, or null when the
    /// object's class does not conform to it (generated per class).
    virtual void* castToMetaclass(MetaclassId id) = 0;

    // ---- slot access; each resolves the deviant and raises on an object
    // that does not exist there or has no such property ----

    /// Resolved (read) state in `deviant`; raises when the object is absent.
    const ObjectState& readState(Deviant deviant) const;
    /// The deviant's own state, made by copying the resolved one on first
    /// write; records the old state in the model's open transaction.
    ObjectState& writeState(Deviant deviant);
    /// The same, for a change of one slot's list that `change` describes
    /// (which a transaction may record in place of the old state).
    ObjectState& writeState(Deviant deviant, const ListChange* change);

    /// Slot of the property `index` of interface `cls` (1-based), or raises.
    int slotFor(MetaclassId cls, unsigned index) const;
    /// Slot of the meta-property named `name` (either form), or raises.
    int slotForName(std::string_view name) const;
    const PropertyInfo& slotProperty(int slot) const { return *metaclass().slots[static_cast<std::size_t>(slot)]; }

    /// Values of a slot as seen in `deviant`; references to objects that do
    /// not exist in the deviant are left out.
    std::vector<Value> values(Deviant deviant, int slot) const;
    /// The first of values(deviant, slot), or monostate when there is none,
    /// without building the list (single values read on every call).
    Value firstValue(Deviant deviant, int slot) const;
    bool has(Deviant deviant, int slot) const;
    /// Of a stored (not derived) slot: how many values values() shows, and
    /// where the shown value `n` lies among the values the slot holds (their
    /// number for n == the shown count, npos beyond).
    std::size_t shownCount(Deviant deviant, int slot) const;
    std::size_t heldIndexOfShown(Deviant deviant, int slot, std::size_t n) const;
    /// Replaces the values of a slot (checks kind, multiplicity, owner
    /// links of composite properties).
    void setValues(Deviant deviant, int slot, std::vector<Value> values);
    /// The same; with acrossModels, a non-composite reference may also name
    /// an object of another model that exists at that model's root (what a
    /// reader stores for a reference into another file). Such a reference
    /// is read back as long as its object exists there.
    void setValues(Deviant deviant, int slot, std::vector<Value> values, bool acrossModels);
    /// Inserts `values` before the index-th value the slot holds (index up
    /// to their number; the slot's own values, references to objects the
    /// deviant does not show included), with the checks of setValues, made
    /// of the new values alone.
    void insertValues(Deviant deviant, int slot, std::size_t index, std::vector<Value> values);
    /// Removes `count` values the slot holds from its index-th on.
    void removeValues(Deviant deviant, int slot, std::size_t index, std::size_t count);
    /// Appends one value (insertValues at the end).
    void addValue(Deviant deviant, int slot, Value value);
    void clearSlot(Deviant deviant, int slot);

    /// The object that holds this one in a composite slot, in `deviant`.
    ObjectBase* container(Deviant deviant) const;

    /// Marks the object as not existing in `deviant` (and its composite
    /// children, recursively).
    void destroyIn(Deviant deviant);

    // ---- lifetime ----
    // An object dies when no reference (incRef), no slot value (SlotRef) and
    // no live model holds it. A model object's model dies when its last
    // reference goes, even while slots still name the model object.
    void slotIncRef() const noexcept { ++slotRefs_; }
    void slotDecRef() const {
        if (slotRefs_ > 0) --slotRefs_;
        // Most objects a slot names are held by their model as well.
        if (slotRefs_ == 0 && refCount_ == 0 && (!heldByModel_ || anchorsModel_)) unreferenced();
    }
    /// Makes this object hold its model: the model then lives at least as
    /// long as the object is referenced or named by a slot, and is let go
    /// with the last of these (for an object read alone from a file, in a
    /// model nothing else holds). Once only.
    void anchorModel();
    void setHeldByModel(bool held) const;
    /// The model whose Model object this is (destroyed with the last reference).
    void adoptCore(ModelCore* core) { extras().ownedCore = core; }
    ModelCore* ownedCore() const noexcept {
        const ObjectExtras* e = extras_.get();
        return e != nullptr ? e->ownedCore : nullptr;
    }

    // ---- used by the model ----
    // An object keeps the state of the first deviant it gets one in (as a
    // rule its model's root) inside itself, and those of further deviants
    // in a short list ordered by deviant.

    /// The state this object holds of its own in deviant `id`, or null.
    ObjectState* ownState(Deviant::Id id) noexcept {
        if (id == firstKey_ && id != 0) return &first_;
        return holdsOtherStates() ? findOther(id) : nullptr;
    }
    const ObjectState* ownState(Deviant::Id id) const noexcept {
        return const_cast<ObjectBase*>(this)->ownState(id);
    }
    bool hasOwnState(Deviant::Id id) const noexcept { return ownState(id) != nullptr; }
    /// Gives the object `state` as its own in deviant `id` (replacing any).
    ObjectState& putOwnState(Deviant::Id id, ObjectState state);
    /// Drops the object's own state in deviant `id`, if it has one.
    void eraseOwnState(Deviant::Id id) noexcept;
    /// Drops every state of the object.
    void clearOwnStates() noexcept;
    /// Drops the object's handles in a deviant being removed (those no host
    /// object stands for).
    void retractHandlesIn(Deviant deviant);
    /// Gives an object that holds no state yet a fresh, alive state with
    /// empty slots in deviant `id` (what makeEmptyState and putOwnState
    /// would do, without making the state elsewhere first); `slotCount` is
    /// its class's.
    ObjectState& putFirstEmptyState(Deviant::Id id, std::size_t slotCount);
    void detachFromModel() noexcept { model_ = nullptr; }
    /// Where the values of the first state lie (null: none), for a walk
    /// over many objects to ask for them ahead.
    const void* firstSlotsBlock() const noexcept { return first_.slots.block(); }
    /// A fresh, alive state with empty slots of this object's class.
    ObjectState makeEmptyState() const;

    /// Set once by the concrete class right after construction.
    void bind(MetaclassId cls, ModelCore* model, bool permanent);
    void markValueObject() noexcept { valueObject_ = true; }

    /// The stereotype a stereotype object instantiates (null for every other
    /// object); fixed when the stereotype is applied, held for the object's
    /// life.
    ObjectBase* metaStereotype() const noexcept {
        const ObjectExtras* e = extras_.get();
        return e != nullptr ? e->metaStereotype.get() : nullptr;
    }
    void setMetaStereotype(ObjectBase* stereotype) { extras().metaStereotype = SlotRef(stereotype); }

    // ---- identity beyond the address ----
    /// The object's UUID: the text given, else (none or an empty one given)
    /// one made on first use ("xxxxxxxx-xxxx-4xxx-8xxx-xxxxxxxxxxxx") and
    /// kept. Valid until the next setUuid and while the object lives.
    std::string_view uuid() const;
    /// Gives the object `uuid` (any text; empty: none), e.g. the one a file
    /// recorded.
    void setUuid(std::string_view uuid) { keepUuid(uuid); }
    /// Creation number of a non-permanent object (1, 2, ... per process; 0
    /// for permanent ones), and the live non-permanent objects, oldest
    /// first, for lifetime tracking.
    std::uint64_t serial() const noexcept { return serial_; }
    /// The creation number of the newest non-permanent object so far.
    static std::uint64_t lastSerial() noexcept;
    template <class F>
    static void forEachLive(F&& f) {
        for (const ObjectBase* o = liveHead_; o != nullptr; o = o->liveNext_) f(*o);
    }

protected:
    ObjectBase();
    ~ObjectBase() override;

private:
    /// decRef of the last reference (or of an unbalanced one).
    void releaseLast() const;
    ObjectExtras& extras() const { return extras_.make(); }
    bool holdsOtherStates() const noexcept {
        const ObjectExtras* e = extras_.get();
        return e != nullptr && !e->others.empty();
    }
    void keepUuid(std::string_view uuid) const;
    void maybeDelete() const;
    /// No reference and no slot names the object any more.
    void unreferenced() const;
    /// Lets go of the model anchorModel held (which may end this object).
    void releaseAnchor() const;
    ObjectState* findOther(Deviant::Id id) noexcept;
    /// Refuses values a slot of `p` cannot take: of the wrong kind,
    /// unstorable references, one value twice in a unique slot, a composite
    /// child that contains this object.
    void checkNewValues(Deviant deviant, const PropertyInfo& p, const std::vector<Value>& values,
                        bool acrossModels) const;
    /// Makes this object the owner of the child `value` comes into composite
    /// slot `slot` (already there when inSlotAlready): it leaves any other
    /// composite slot it was held in.
    void adoptChild(Deviant deviant, int slot, const Value& value, bool inSlotAlready);

    // What a walk over a model reads of every object comes first.
    MetaclassId class_ = MetaclassId::Count;
    bool permanent_ = false;
    bool valueObject_ = false;
    mutable bool heldByModel_ = false;
    mutable bool dying_ = false;
    mutable bool anchorsModel_ = false;  ///< holds one reference of its model's Model object
    std::uint32_t indexInModel_ = kNoIndex;
    ModelCore* model_ = nullptr;
    Deviant::Id firstKey_ = 0;  ///< deviant of first_; 0 while it holds no state
    ObjectState first_;
    mutable int refCount_ = 0;
    mutable int slotRefs_ = 0;
    HandleRecord handles_[2];  ///< the DeviantRegistry's records kept here
    mutable ExtrasLink extras_;
    std::uint64_t serial_ = 0;
    mutable const ObjectBase* livePrev_ = nullptr;
    mutable const ObjectBase* liveNext_ = nullptr;
    static const ObjectBase* liveHead_;
    static const ObjectBase* liveTail_;
};

// ---- the interfaces, one per metaclass, from the table ----

/// The constructors and destructors of the interfaces only set the
/// pointers to their tables, one per ancestor, each reading where its
/// virtual bases lie from a table. Made inline into the concrete class's,
/// where the class and so every offset is known, they fold into a few
/// constant stores (and most of the destructors' into none).
#define Q7R_SUBOBJECT_INLINE [[gnu::always_inline]]

template <MetaclassId X, class Seq>
struct IntfBases;

template <MetaclassId X>
class IntfT;

/// Bases of IntfT<X>: the interfaces of X's direct superclasses, virtual so
/// that a class reached along two paths is one subobject; the root class
/// (no superclass) derives from ObjectBase.
template <MetaclassId X, std::size_t... I>
struct IntfBases<X, std::index_sequence<I...>> : public virtual IntfT<meta::superAt(X, static_cast<int>(I))>... {
protected:
    Q7R_SUBOBJECT_INLINE IntfBases() = default;
    Q7R_SUBOBJECT_INLINE ~IntfBases() override = default;
};

template <MetaclassId X>
struct IntfBases<X, std::index_sequence<>> : public ObjectBase {
protected:
    Q7R_SUBOBJECT_INLINE IntfBases() = default;
    Q7R_SUBOBJECT_INLINE ~IntfBases() override = default;
};

/// The interface of metaclass X (named Q7R::NSInterface::<X>Intf).
template <MetaclassId X>
class IntfT : public IntfBases<X, std::make_index_sequence<static_cast<std::size_t>(meta::superCount(X))>> {
public:
    static constexpr MetaclassId kMetaclass = X;
    /// Reflective access to X's properties by X's 1-based index.
    static const IntrospectiveMethods sIntrospectiveMethods;

protected:
    Q7R_SUBOBJECT_INLINE IntfT() = default;
    Q7R_SUBOBJECT_INLINE ~IntfT() override = default;
};

#undef Q7R_SUBOBJECT_INLINE

// Inline: slot values are made and dropped by the thousand (a read, a copy).
SlotRef::SlotRef(ObjectBase* object) noexcept : object_(object) {
    if (object_ != nullptr) object_->slotIncRef();
}
SlotRef::SlotRef(const SlotRef& other) noexcept : object_(other.object_) {
    if (object_ != nullptr) object_->slotIncRef();
}
SlotRef::~SlotRef() {
    if (object_ != nullptr) object_->slotDecRef();
}

/// What one change of a reference slot took out and put in, for the
/// objects at the other ends (opposite_ends.cpp). Every mutation of a slot
/// whose property has an opposite reports its change here, so that the
/// other end follows in the same change.
struct EndChange {
    std::vector<ObjectBase*> removed;
    std::vector<ObjectBase*> added;
    bool empty() const noexcept { return removed.empty() && added.empty(); }
};

/// The change from `before` to `after` of a slot of property `p`: nothing
/// unless `p` has an opposite.
EndChange endChangeOf(const PropertyInfo& p, SlotValues before, const std::vector<Value>& after);
/// Refuses, before anything is written, a change of `object`'s slot of `p`
/// whose other ends could not follow (an object that would come to contain
/// one of its own containers).
void checkOppositeEnds(const ObjectBase& object, Deviant deviant, const PropertyInfo& p, const EndChange& change);
/// After `object`'s slot of `p` changed: each object taken out stops
/// holding `object` at its end, each one put in holds it there (taking it
/// from whatever a single-valued end held before).
void keepOppositeEnds(ObjectBase& object, Deviant deviant, const PropertyInfo& p, const EndChange& change);
/// An object about to be destroyed leaves the other ends of its references.
void leaveOppositeEnds(ObjectBase& object, Deviant deviant);
/// After a reader stored values without the other ends: every end of the
/// objects' references that misses its object gets it, each once. With
/// `nestingHoldsEnds`, the reader vouches that every end held by nesting
/// holds its other end (its values came only from the nesting): those are
/// not looked at.
void completeOppositeEnds(const std::vector<ObjectBase*>& objects, Deviant deviant, bool nestingHoldsEnds = false);

/// The deviant in which an object reached from `from` is seen: `from` for
/// an object of the deviant's own model, the root of its own model for an
/// object of another (what a reference into another file leads to).
Deviant deviantToSee(const ObjectBase& target, Deviant from);

/// Makes a new object of class `cls` owned by `model` (null for none),
/// holding no reference yet.
ObjectBase* createObjectOfClass(MetaclassId cls, ModelCore* model, bool permanent = false);

/// Refuses a reference value that a slot of property `p` of an `owner`
/// object in `model`, seen in `deviant`, could not hold: null, of another
/// class, of another model, or not existing in the deviant. With
/// acrossModels (readers only), a non-composite reference may name an object
/// its own model holds at its root.
void checkStorableReference(const ModelCore* model, Deviant deviant, const MetaclassInfo& owner, const PropertyInfo& p,
                            const ObjectBase* value, bool acrossModels = false);

} // namespace internal

namespace NSInterface {
#define Q7R_METACLASS(Name, IsAbstract, Supers) using Name##Intf = internal::IntfT<MetaclassId::Name>;
#include <q7r/metaclasses.def>
} // namespace NSInterface

/// Reflective access of one interface, indexed by its 1-based property
/// index. Entry order is relied on by the module: get, has, set, (unused),
/// remove, (unused), sequence-get. Every entry takes the object (any of its
/// interfaces) and the deviant first; a null object raises the null-ref
/// message, an index out of range raises "Invalid property index ...".
struct IntrospectiveMethods {
    using Get = Object (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index);
    using Has = bool (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index);
    using Set = void (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index, const Object& value);
    using Add = void (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index, const Object& value);
    using Remove = void (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index);
    using Count = int (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index);
    /// Takes one more flag (read-only view wanted); returns a live sequence
    /// over the slot (changes through it change the object).
    using SequenceGet = Sequence<Object> (*)(ReferenceCountingIntf* object, Deviant deviant, unsigned index,
                                         bool immutable);

    Get get;
    Has has;
    Set set;
    Add add;
    Remove remove;
    Count count;
    SequenceGet sequenceGet;
    MetaclassId metaclass;
};

namespace internal {

/// The implementations behind every table (one set, parameterised by the
/// interface's metaclass at the call).
Object introspectiveGet(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index);
bool introspectiveHas(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index);
void introspectiveSet(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index,
                      const Object& value);
void introspectiveAdd(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index,
                      const Object& value);
void introspectiveRemove(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index);
int introspectiveCount(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index);
Sequence<Object> introspectiveSequenceGet(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant,
                                      unsigned index, bool immutable);

/// The ObjectBase behind any interface pointer of a metamodel object (null
/// for null or for an object that is not a metamodel object).
ObjectBase* objectBaseOf(ReferenceCountingIntf* object) noexcept;

} // namespace internal
} // namespace Q7R
