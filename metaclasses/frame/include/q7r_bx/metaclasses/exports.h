// metaclasses/frame/include/q7r_bx/metaclasses/exports.h - the to-host
// conversions that one binding defines and bindings of other groups call
// (Property's queries answer sequences of classifiers; an association made
// outside its own binding is announced through the Association binding's).
//
// Each takes the reference by value and gives it up, stores the host object
// in `out` and, for a new binding, takes one count of the object for it (the
// class info gives it back when the host deletes the host object). A null
// reference is announced like any other.
#pragma once

#include <q7r/q7r.h>
#include <vplx/vplx.h>

namespace Q7R::bx {

/// An immutable sequence of immutable classifiers, announced as immutable
/// under `className` (the name the sequence reports, as the caller asked
/// it). Defined by the Classifier binding.
void immutableSequenceOfImmutableClassifierToHost(ImmutableSequence<ImmutableClassifier> sequence, vplx::Slot& out,
                                                  const vplx::PLXNameID& className);

/// An association, announced as changeable under `className`. Defined by
/// the Association binding.
void associationToHost(Association association, vplx::Slot& out, const vplx::PLXNameID& className);

} // namespace Q7R::bx
