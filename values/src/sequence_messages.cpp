// values/src/sequence_messages.cpp - texts and the raising functions of the
// sequence messages.
#include <q7r_bx/values/sequence_messages.h>

#include <q7r/exception.h>

#include <string>

namespace Q7R::ValueSequenceInternal {

// The cases come from the message table. An id without a case gets the text of InternalError; that
// call ends only because InternalError has a row itself, so the row must stay in the table.
const char* seqMessageText(SeqMessage id) noexcept {
    switch (id) {
#define Q7RBX_SEQUENCE_MESSAGE(Id, Text) \
    case SeqMessage::Id:                 \
        return Text;
#include <q7r_bx/values/sequence_messages.def>
    }
    return seqMessageText(SeqMessage::InternalError);
}

[[gnu::noinline, gnu::cold]] void raiseSequenceError(SeqMessage id) {
    q7rAssertAlways(seqMessageText(id));
}

// A null detail adds nothing to the text. The joined string is a local that stays alive until the
// raising call has been given its characters.
[[gnu::noinline, gnu::cold]] void raiseSequenceError(SeqMessage id, const char* detail) {
    const std::string message = std::string(seqMessageText(id)) + (detail != nullptr ? detail : "");
    q7rAssertAlways(message.c_str());
}

} // namespace Q7R::ValueSequenceInternal
