// core/src/messages.cpp - the texts of the module's own host errors and the
// one place each refusal is raised.
#include <q7r_bx/core/messages.h>

#include <q7r/exception.h>

#include <string>

namespace Q7R {
namespace bx {

namespace {
// Indexed by the numeric value of Msg, so the rows of messages.def must stand in the order of the
// ids. The assertion below compares the count only, not the order.
constexpr const char* kTexts[] = {
#define Q7RBX_MESSAGE(Id, Text) Text,
#include <q7r_bx/core/messages.def>
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<std::size_t>(Msg::Count),
              "one text per message id");
} // namespace

// An id outside the table, Msg::Count included, gives an empty text rather than a null pointer, so
// formatMessage can walk the result unchecked.
const char* messageText(Msg id) noexcept {
    const auto i = static_cast<std::size_t>(id);
    return i < static_cast<std::size_t>(Msg::Count) ? kTexts[i] : "";
}

// Each "%s" takes the next argument in order. With too few arguments the placeholder vanishes, so
// "%s: %s" with only "a" gives "a: "; surplus arguments are ignored. Any other "%" is copied as it
// is, and inserted text is not scanned again.
std::string formatMessage(Msg id, std::initializer_list<std::string_view> args) {
    std::string out;
    auto arg = args.begin();
    for (const char* p = messageText(id); *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (arg != args.end()) out.append(arg->data(), arg->size()), ++arg;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

[[noreturn]] __attribute__((noinline, cold)) void raise(Msg id) { q7rAssertAlways(messageText(id)); }

[[noreturn]] __attribute__((noinline, cold)) void raise(Msg id, std::initializer_list<std::string_view> args) {
    q7rAssertAlways(formatMessage(id, args).c_str());
}

[[noreturn]] __attribute__((noinline, cold)) void raiseInputCount(const char* method, std::size_t expected,
                                                                  std::size_t given) {
    // A null method becomes "" because a string_view cannot be built from a null pointer. The
    // to_string temporaries live until the call ends, so the views stay valid while the message is
    // formatted.
    raise(Msg::NotEnoughInputs, {method != nullptr ? method : "", std::to_string(expected), std::to_string(given)});
}

[[noreturn]] __attribute__((noinline, cold)) void raiseArgumentType(const char* method, std::size_t position,
                                                                    const char* type) {
    // The position comes first here, before the method name; the order has to match the
    // placeholders of the message.
    raise(Msg::ArgumentType, {std::to_string(position), method != nullptr ? method : "", type != nullptr ? type : ""});
}

} // namespace bx
} // namespace Q7R
