// core/include/q7r_bx/core/messages.h - the ids of the module's own host error
// texts (one row each in messages.def) and the one place each is raised.
//
// Adapters, invokers and bindings never spell a message: they name its id.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Q7R {
namespace bx {

enum class Msg : unsigned {
#define Q7RBX_MESSAGE(Id, Text) Id,
#include <q7r_bx/core/messages.def>
    Count
};

/// How a property write names itself where an argument is refused
/// ("Argument 1 of property set must be ...").
inline constexpr const char* kPropertySetName = "property set";

/// The text of a message id, holes ("%s") unfilled.
const char* messageText(Msg id) noexcept;

/// The text of `id` with its holes filled by `args`, in order (a hole
/// without an argument stays empty; arguments beyond the holes are dropped).
std::string formatMessage(Msg id, std::initializer_list<std::string_view> args);

/// Raises the message through q7rAssertAlways; never returns. Cold path of
/// every refusal of the module.
[[noreturn]] void raise(Msg id);
/// The same with the holes filled.
[[noreturn]] void raise(Msg id, std::initializer_list<std::string_view> args);

/// Msg::NotEnoughInputs for a method that got fewer inputs than declared.
[[noreturn]] void raiseInputCount(const char* method, std::size_t expected, std::size_t given);

/// Msg::ArgumentType for an input whose host value does not convert
/// (positions count from 1).
[[noreturn]] void raiseArgumentType(const char* method, std::size_t position, const char* type);

} // namespace bx
} // namespace Q7R
