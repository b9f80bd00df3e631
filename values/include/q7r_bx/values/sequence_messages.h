// values/include/q7r_bx/values/sequence_messages.h - the ids of the sequence
// messages (sequence_messages.def) and the one raising function.
//
// Each refusal is raised through one cold function (raiseSequenceError) so
// the hot paths carry only a compare and a call.
#pragma once

namespace Q7R::ValueSequenceInternal {

enum class SeqMessage {
#define Q7RBX_SEQUENCE_MESSAGE(Id, Text) Id,
#include <q7r_bx/values/sequence_messages.def>
};

/// The text of a message id.
const char* seqMessageText(SeqMessage id) noexcept;

/// Raises the message through q7rAssertAlways; never returns.
[[noreturn]] void raiseSequenceError(SeqMessage id);

/// Raises the message followed by `detail` (NullElement: the sequence's
/// host name); never returns.
[[noreturn]] void raiseSequenceError(SeqMessage id, const char* detail);

} // namespace Q7R::ValueSequenceInternal
