// values/include/q7r_bx/values/structured_values.h - "Q7R.Argument" and
// "Q7R.TestDefaultValue": the host classes of the structured values, and how
// such a value leaves a call.
//
// A value result crosses as its own heap copy, announced under the value's
// fixed host class name; the host object owns the copy and the class info
// destroys it when the host deletes the host object. Each call gives a new
// host object with a copy of its own.
#pragma once

#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/invoke.h>

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <type_traits>

namespace Q7R::bx {

namespace detail {
template <class T>
struct IsStructuredValue : std::bool_constant<std::is_same_v<T, Argument> || std::is_same_v<T, TestDefaultValue>> {};

/// "Q7R.Argument" / "Q7R.TestDefaultValue".
template <class T>
const char* structuredHostName() {
    return std::is_same_v<T, Argument> ? "Q7R.Argument" : "Q7R.TestDefaultValue";
}

/// Announces a heap copy of a structured value (counted while it lives) under
/// `className` into `out`; the copy belongs to the new host object.
void announceArgument(Argument value, vplx::Slot& out);
void announceTestDefaultValue(TestDefaultValue value, vplx::Slot& out);
} // namespace detail

template <class T>
struct ResultTraits<T, std::enable_if_t<detail::IsStructuredValue<T>::value>> {
    static const char* typeName() { return detail::structuredHostName<T>(); }
    static void toHost(T value, vplx::Slot& out) {
        if constexpr (std::is_same_v<T, Argument>)
            detail::announceArgument(std::move(value), out);
        else
            detail::announceTestDefaultValue(std::move(value), out);
    }
};

/// The class info of a structured value class: a host object of the class is
/// bound to a heap T, which releasing the host object destroys. The class's
/// members are the structured-value bindings' own.
template <class T>
class DataTypeMetaData final : public ClassMetaData {
public:
    DataTypeMetaData();
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    void releaseInstance(void* unused, void* handle) override;
};

extern template class DataTypeMetaData<Argument>;
extern template class DataTypeMetaData<TestDefaultValue>;

} // namespace Q7R::bx
