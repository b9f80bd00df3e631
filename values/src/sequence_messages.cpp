// values/src/sequence_messages.cpp - texts and the one raising function of the
// value sequence messages.
#include <q7r_bx/values/sequence_messages.h>

#include <q7r/exception.h>

namespace Q7R::ValueSequenceInternal {

const char* seqMessageText(SeqMessage id) noexcept {
    switch (id) {
#define Q7RBX_SEQ_MESSAGE_TEXT(name, text) \
    case SeqMessage::name:                 \
        return text;
        Q7RBX_SEQ_MESSAGES(Q7RBX_SEQ_MESSAGE_TEXT)
#undef Q7RBX_SEQ_MESSAGE_TEXT
    }
    return "An Internal Error has occurred";
}

[[gnu::noinline, gnu::cold]] void raiseSequenceError(SeqMessage id) {
    q7rAssertAlways(seqMessageText(id));
}

} // namespace Q7R::ValueSequenceInternal
