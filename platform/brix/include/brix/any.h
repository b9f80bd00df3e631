// platform/brix/include/brix/any.h - a value of any copyable type behind an
// abstract holder, and the error of asking it for the wrong type.
//
// Text conversions (BRIX::TypeInfo) hand values in and out as `any`. A reader
// tests what an any holds the one way: it holds a holder, the holder's
// `isEmpty` answers false and its `type` is the wanted type; `any_cast` does
// exactly that and raises `bad_any_cast` otherwise.
//
// `any::holder<T>` is the one holder template for every T; do not specialise
// it (the library and the module instantiate it for the same types, and two
// definitions would differ across shared objects).
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

namespace BRIX {

/// Raised by any_cast (and by conversions built on it) when an any does not
/// hold the requested type.
class bad_any_cast : public std::bad_cast {
public:
    const char* what() const noexcept override;
};

namespace detail {
template <class T, class = void>
struct HasEquality : std::false_type {};
template <class T>
struct HasEquality<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type {};
} // namespace detail

class any {
public:
    /// The abstract holder. Virtual slots in order: destructor, isEmpty, type,
    /// clone, equals. Every live holder is counted as "brix.holders".
    class placeholder {
    public:
        placeholder() noexcept;
        placeholder(const placeholder&) noexcept;
        placeholder& operator=(const placeholder&) = delete;
        virtual ~placeholder();
        /// False for every holder that holds a value (all holders made here).
        virtual bool isEmpty() const noexcept = 0;
        /// The run-time type of the held value.
        virtual const std::type_info& type() const noexcept = 0;
        /// A new holder with a copy of the held value (owned by the caller).
        virtual placeholder* clone() const = 0;
        /// True only when `other` is a holder of the same type whose value
        /// equals this one's (`==` of the type; false for types without `==`).
        virtual bool equals(const placeholder& other) const = 0;
    };

    template <class ValueType>
    class holder final : public placeholder {
    public:
        explicit holder(const ValueType& value) : held(value) {}
        bool isEmpty() const noexcept override { return false; }
        const std::type_info& type() const noexcept override { return typeid(ValueType); }
        placeholder* clone() const override { return new holder(held); }
        bool equals(const placeholder& other) const override {
            const auto* same = dynamic_cast<const holder*>(&other);
            if (same == nullptr) return false;
            if constexpr (detail::HasEquality<ValueType>::value) {
                return static_cast<bool>(held == same->held);
            } else {
                return false;
            }
        }
        ValueType held;
    };

    any() noexcept = default;
    template <class ValueType,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<ValueType>, any> &&
                                       !std::is_convertible_v<std::decay_t<ValueType>, placeholder*>>>
    any(const ValueType& value) : content_(new holder<std::decay_t<ValueType>>(value)) {}
    /// Takes over a holder made by the caller (may be null: an empty any).
    explicit any(placeholder* adopted) noexcept : content_(adopted) {}
    any(const any& other) : content_(other.content_ ? other.content_->clone() : nullptr) {}
    any(any&& other) noexcept : content_(std::exchange(other.content_, nullptr)) {}
    any& operator=(any other) noexcept {
        swap(other);
        return *this;
    }
    ~any() { delete content_; }

    void swap(any& other) noexcept { std::swap(content_, other.content_); }
    bool empty() const noexcept { return content_ == nullptr; }
    /// typeid(void) when empty.
    const std::type_info& type() const noexcept { return content_ ? content_->type() : typeid(void); }
    /// The holder, still owned by this any (null when empty).
    placeholder* content() const noexcept { return content_; }

    /// Two empty anys are equal; otherwise the holders' `equals`.
    friend bool operator==(const any& a, const any& b) {
        if (a.content_ == nullptr || b.content_ == nullptr) return a.content_ == b.content_;
        return a.content_->equals(*b.content_);
    }
    friend bool operator!=(const any& a, const any& b) { return !(a == b); }

private:
    placeholder* content_ = nullptr;
};

/// The held value, or null when `operand` is null, empty or of another type.
template <class ValueType>
const ValueType* any_cast(const any* operand) noexcept {
    if (operand == nullptr || operand->content() == nullptr) return nullptr;
    const any::placeholder* content = operand->content();
    if (content->isEmpty() || content->type() != typeid(ValueType)) return nullptr;
    return &static_cast<const any::holder<ValueType>*>(content)->held;
}

template <class ValueType>
ValueType* any_cast(any* operand) noexcept {
    return const_cast<ValueType*>(any_cast<ValueType>(static_cast<const any*>(operand)));
}

/// A copy of the held value; raises bad_any_cast for an empty any or another type.
template <class ValueType>
std::decay_t<ValueType> any_cast(const any& operand) {
    const auto* value = any_cast<std::decay_t<ValueType>>(&operand);
    if (value == nullptr) throw bad_any_cast();
    return *value;
}

} // namespace BRIX
