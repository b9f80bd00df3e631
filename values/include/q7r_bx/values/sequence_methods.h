// values/include/q7r_bx/values/sequence_methods.h - the one method table of
// the sequence and iterator host classes (sequence_methods.def), as rows whose
// bodies are already bound to the generic invoker, and the records the two
// families make of them.
//
// A row says what the host lists (name, order, attribute word, form, the
// signature as entries that each class resolves to its own names) and which
// body runs; the family adds how a record is made: a value class gives each
// record one signature, a reference class two (its own names, then those of
// the Object family).
#pragma once

#include <q7r_bx/values/sequence_kinds.h>

#include <cstddef>
#include <cstdint>

namespace Q7R::bx {

enum class SequenceSet : unsigned char { Changeable, ReadOnly, Iterator };
enum class SequenceFamilies : unsigned char { Both, Values, References };
enum class SequenceForm : unsigned char { Member, Function, Static };
/// Signature entries (see sequence_methods.def).
enum class SequenceToken : unsigned char {
    End, Seq, Read, Elem, Iter, Own, OwnItem, Int32, Logical, Void, ImmutableModel, Model
};

struct SequenceMethodRow {
    SequenceSet set;
    SequenceFamilies families;
    const char* name;
    std::uint32_t word;
    SequenceForm form;
    /// Sets the record's invoker (the generic one of the body's type) and body.
    void (*bind)(vplx::factory::impl::MethodImpl& record);
    SequenceToken result;
    SequenceToken inputs[3];
    const char* description;
};

/// The names a class resolves the signature entries to.
struct SignatureNames {
    const char* seq;
    const char* read;
    const char* elem;
    const char* iter;
    const char* own;
    const char* ownItem;
};

/// The rows of `set` that the family registers, in registration order.
struct SequenceMethodRows {
    const SequenceMethodRow* const* rows;
    std::size_t count;
    const SequenceMethodRow* const* begin() const noexcept { return rows; }
    const SequenceMethodRow* const* end() const noexcept { return rows + count; }
};
SequenceMethodRows sequenceMethodRows(SequenceSet set, bool references);

/// Fills a signature of a row with the names: input types in order, with a
/// null self entry first when `nullSelf`.
void fillSequenceSignature(vplx::PLXMethodSignature* signature, const SequenceMethodRow& row,
                           const SignatureNames& names, bool nullSelf);

/// Adds the records of `set` to a value sequence or iterator class: one
/// signature each (a member form names its object input as the self type,
/// the other forms have a null self entry and the static rule), with the
/// table's descriptions or (withDescriptions false) empty ones.
void addValueSequenceMethods(vplx::PLXClass* cls, SequenceSet set, const SequenceClass& context,
                             const SignatureNames& names, bool withDescriptions = true);

} // namespace Q7R::bx
