// values/include/q7r_bx/values/sequence_messages.h - the host error texts of
// every value sequence, iterator and element conversion, in one list.
//
// The texts are what a script sees; tests compare them exactly. Each refusal
// is raised through one cold function (raiseSequenceError) so the hot paths
// carry only a compare and a call.
#pragma once

namespace Q7R::ValueSequenceInternal {

// Q7RBX_SEQ_MESSAGE(id, "text")
#define Q7RBX_SEQ_MESSAGES(X)                                                              \
    X(IndexNotPositive, "sequence index must be positive")                                 \
    X(IndexOutOfBounds, "sequence index out of bounds")                                    \
    X(SequenceEmpty, "sequence is empty")                                                  \
    X(NullRef, "Cannot access NULL ref. Use isValid() before calling methods")             \
    X(InternalError, "An Internal Error has occurred")                                     \
    X(BlistUnique, "cannot use BLIST and aIsUnique together")                              \
    X(UnknownKind, "unknown sequence implementation requested")                            \
    X(NotCreated, "sequence not created")                                                  \
    X(ForeignIterator, "iterator does not belong to this sequence")                        \
    X(StaleIterator, "iterator is no longer valid: its sequence has changed or is gone")   \
    X(EraseAtEnd, "cannot erase at the end position of a sequence")                        \
    X(ReversedRange, "iterator range is reversed: first comes after last")                 \
    X(BadUnlimitedNatural, "unexpected format for UnlimitedNatural, expected a number or *") \
    X(NotText, "expected a text (char vector) for a String value")

enum class SeqMessage {
#define Q7RBX_SEQ_MESSAGE_ID(id, text) id,
    Q7RBX_SEQ_MESSAGES(Q7RBX_SEQ_MESSAGE_ID)
#undef Q7RBX_SEQ_MESSAGE_ID
};

/// The text of a message id.
const char* seqMessageText(SeqMessage id) noexcept;

/// Raises the message through q7rAssertAlways; never returns.
[[noreturn]] void raiseSequenceError(SeqMessage id);

} // namespace Q7R::ValueSequenceInternal
