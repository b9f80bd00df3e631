// platform/brix/include/brix/list_data.h - list storage: an array of untyped
// slots in one heap block, shared between lists by hold count.
//
// The block knows nothing of what its slots point to. The list that owns the
// slots (for example the metamodel's list-backed sequences) makes, copies and
// frees the element copies; the slot operations here only open and close
// slots. Blocks are copy-on-write: a list writes only into a block whose hold
// count is 1, and makes a private block first otherwise (detach2 plus filling
// the new slots with fresh element copies).
//
// Ownership, per field:
// - `BListData::d` designates the block; the list holds one hold on it.
//   A BListData never releases its hold on its own (it has no destructor with
//   effect): only the owning list knows how to free the element copies, so it
//   releases with `d->ref.deref()` and, when that answers false, frees the
//   element copies of the used slots and then the block with `dispose`.
// - `shared_null` is the one global empty block. The library keeps a hold of
//   its own on it, so lists taking and dropping holds never bring it to 0, and
//   `dispose` refuses it.
#pragma once

#include <brix/atomic_counter.h>

#include <cstdint>

namespace BRIX {

struct BListData {
    /// One storage block. Field order is part of the interface: lists read
    /// `ref`, `begin`, `end`, `sharable` and the slots directly.
    struct Data {
        AtomicCounter ref;      ///< number of lists holding the block
        std::int32_t alloc;     ///< number of slots in `array` (the library's own field)
        std::int32_t begin;     ///< slot index of element 0
        std::int32_t end;       ///< slot index one past the last element
        std::uint32_t sharable : 1; ///< set when the block may be held by several lists
        /// The slots, `alloc` of them, allocated with the header in one block.
        /// Element i (0-based) is slot begin + i.
        void* array[1];
    };

    /// The global empty block (begin == end, sharable, never freed).
    static Data shared_null;

    /// The block this list designates; never null.
    Data* d;

    /// A new list designates `shared_null` and takes one hold on it.
    BListData() noexcept;
    /// Lists are shared explicitly (take a hold on `d`, copy the pointer), never
    /// by copying the handle: an implicit copy would hide who frees what.
    BListData(const BListData&) = delete;
    BListData& operator=(const BListData&) = delete;

    /// Gives this list a new private block (hold count 1, sharable) with the
    /// same begin and end and a bitwise copy of the used slots, and returns the
    /// old block with its hold count unchanged: this list still owes it one
    /// release. The caller then overwrites the new slots with its own copies.
    Data* detach2();

    /// Open a slot after the last element / before the first element / so that
    /// it becomes element `index` (0 <= index <= size); return its address.
    /// They may move the slot array: addresses taken before are stale after.
    void** append();
    void** prepend();
    void** insert(std::int32_t index);

    /// Close the slot of element `index` / the `count` slots from `index` on.
    /// What the slots pointed to is not touched.
    void remove(std::int32_t index);
    void remove(std::int32_t index, std::int32_t count);

    /// Closes the slot at `slot` (an address of a used slot of this block) and
    /// returns the address of the slot that now holds the element that followed
    /// it; the end address when it was the last element.
    void** erase(void** slot);

    std::int32_t size() const noexcept { return d->end - d->begin; }
    bool isEmpty() const noexcept { return d->end == d->begin; }
    /// Address of the slot of element `index`; no check (0 <= index <= size).
    void** at(std::int32_t index) const noexcept { return d->array + d->begin + index; }
    void** begin() const noexcept { return d->array + d->begin; }
    void** end() const noexcept { return d->array + d->end; }

    bool isShared() const noexcept { return d->ref != 1; }
    bool isSharable() const noexcept { return d->sharable != 0; }
    /// Marks the list's own block (hold count 1, not `shared_null`).
    void setSharable(bool sharable);

    /// Frees a block whose last hold was released (its element copies already
    /// freed by the list). Raises std::logic_error for `shared_null`.
    static void dispose(Data* block);

    /// Number of blocks allocated and not yet disposed (also the live counter
    /// "brix.blocks").
    static long liveBlocks() noexcept;

private:
    void requireWritable(const char* operation) const;
    /// Ensures `front` free slots before begin and `back` free slots after end.
    void reserve(std::int32_t front, std::int32_t back);
};

} // namespace BRIX
