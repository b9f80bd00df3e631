// core/include/q7rbx/messages.h - every host error text the module raises of
// its own, with its id, in one list; and the one place each is raised.
//
// Adapters, invokers and bindings never spell a message: they name its id.
// The texts are the ones a host script sees, exactly.
#pragma once

#include <cstddef>

namespace Q7R {
namespace bx {

// Q7RBX_MESSAGE(Id, "text")
#define Q7RBX_MESSAGES(X)                                                                        \
    X(NullRef, "Cannot access NULL ref. Use isValid() before calling methods")                   \
    X(SetMultiValued, "You cannot set a multi-valued property")                                  \
    X(SetReadOnly, "You cannot set a read-only property")                                        \
    X(HasOneToOne, "Cannot invoke has on a 1..1 property!")                                      \
    X(RemoveOneToOne, "Cannot invoke remove on a 1..1 property!")                                \
    X(Redefined, "This method cannot be invoked because it has been redefined!")                 \
    X(NotEnoughInputs, "Not enough input arguments")                                             \
    X(LogMissingArguments, "Missing arguments in call to Q7R.Logger.log")

enum class Msg : unsigned {
#define Q7RBX_MESSAGE_ID(Id, Text) Id,
    Q7RBX_MESSAGES(Q7RBX_MESSAGE_ID)
#undef Q7RBX_MESSAGE_ID
        Count
};

/// The text of a message id.
const char* messageText(Msg id) noexcept;

/// Raises the message through q7rAssertAlways; never returns. Cold path of
/// every refusal of the module.
[[noreturn]] void raise(Msg id);

/// Raises "Not enough input arguments: <method> takes <expected>, got <given>".
/// Called by every adapter and invoker that finds fewer inputs than declared.
[[noreturn]] void raiseInputCount(const char* method, std::size_t expected, std::size_t given);

/// Raises "Argument <position> of <method> must be <type>" for an input whose
/// host value does not convert (positions count from 1).
[[noreturn]] void raiseArgumentType(const char* method, std::size_t position, const char* type);

} // namespace bx
} // namespace Q7R
