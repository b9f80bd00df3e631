// core/src/messages.cpp - the texts of the module's own host errors and the
// one place each refusal is raised.
#include <q7rbx/messages.h>

#include <q7r/exception.h>

#include <string>

namespace Q7R {
namespace bx {

namespace {
constexpr const char* kTexts[] = {
#define Q7RBX_MESSAGE_TEXT(Id, Text) Text,
    Q7RBX_MESSAGES(Q7RBX_MESSAGE_TEXT)
#undef Q7RBX_MESSAGE_TEXT
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<std::size_t>(Msg::Count),
              "one text per message id");
} // namespace

const char* messageText(Msg id) noexcept {
    const auto i = static_cast<std::size_t>(id);
    return i < static_cast<std::size_t>(Msg::Count) ? kTexts[i] : "";
}

[[noreturn]] __attribute__((noinline, cold)) void raise(Msg id) { q7rAssertAlways(messageText(id)); }

[[noreturn]] __attribute__((noinline, cold)) void raiseInputCount(const char* method, std::size_t expected,
                                                                  std::size_t given) {
    const std::string text = std::string(messageText(Msg::NotEnoughInputs)) + ": " + (method ? method : "") +
                             " takes " + std::to_string(expected) + ", got " + std::to_string(given);
    q7rAssertAlways(text.c_str());
}

[[noreturn]] __attribute__((noinline, cold)) void raiseArgumentType(const char* method, std::size_t position,
                                                                    const char* type) {
    const std::string text = "Argument " + std::to_string(position) + " of " + (method ? method : "") +
                             " must be " + (type ? type : "");
    q7rAssertAlways(text.c_str());
}

} // namespace bx
} // namespace Q7R
