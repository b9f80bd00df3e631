// values/include/q7r_bx/values/kinds.h - the enumeration kinds (CloneKind,
// PackageMergeKind, ParameterDirectionKind, PersistenceKind, VisibilityKind)
// and the one way a kind value crosses between host and module.
//
// A kind value is its literal's signed 32-bit number. In the host it is a
// host object of the kind's value class ("Q7R.VisibilityKind") bound to the
// library's literal object for that number; each result is announced anew,
// the module keeps no host object of a kind.
//
// Everything that reads or returns a kind uses what is here: the generic
// invoker (ArgTraits / ResultTraits, so every metaclass binding's typed
// accessor), the kind value classes and the kind sequences (ElementTraits).
//   kindToObject(v)         the library's literal object of v
//   kindFromObject<K>(o)    the kind the library builds from a literal object
//   kindFromHost(in, v)     the argument rule: an empty input is literal 0;
//                           anything but one of K's own literal objects (a
//                           literal of another kind, another object, a
//                           deleted one, a number) is refused
//   kindToHost(v, out)      the result rule
#pragma once

#include <q7r_bx/values/element_traits.h>

#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/invoke.h>

#include <q7r/q7r.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace Q7R::bx {

/// One literal of a kind: its host method name and its number.
struct KindLiteral {
    const char* name;
    std::int32_t number;
};

/// The table row of a kind (kind_rows.def): name, host class name, literals
/// in number order. Undefined for any other type.
template <class K>
struct KindTable;

#define Q7RBX_KIND_LITERAL(Kind, Literal) ::Q7R::bx::KindLiteral{#Literal, ::Q7R::Kind::Literal}
#define Q7RBX_KIND_LITERALS_1(Kind, a) Q7RBX_KIND_LITERAL(Kind, a)
#define Q7RBX_KIND_LITERALS_2(Kind, a, b) Q7RBX_KIND_LITERALS_1(Kind, a), Q7RBX_KIND_LITERAL(Kind, b)
#define Q7RBX_KIND_LITERALS_3(Kind, a, b, c) Q7RBX_KIND_LITERALS_2(Kind, a, b), Q7RBX_KIND_LITERAL(Kind, c)
#define Q7RBX_KIND_LITERALS_4(Kind, a, b, c, d) Q7RBX_KIND_LITERALS_3(Kind, a, b, c), Q7RBX_KIND_LITERAL(Kind, d)
#define Q7RBX_KIND_PICK(_1, _2, _3, _4, N, ...) N
#define Q7RBX_KIND_LITERALS(Kind, ...)                                                                  \
    Q7RBX_KIND_PICK(__VA_ARGS__, Q7RBX_KIND_LITERALS_4, Q7RBX_KIND_LITERALS_3, Q7RBX_KIND_LITERALS_2, \
                    Q7RBX_KIND_LITERALS_1)(Kind, __VA_ARGS__)

#define Q7RBX_KIND(Kind, Register, ...)                                                       \
    template <>                                                                               \
    struct KindTable<Q7R::Kind> {                                                             \
        static constexpr const char* name = #Kind;                                            \
        static constexpr const char* hostName = "Q7R." #Kind;                                 \
        static constexpr KindLiteral literals[] = {Q7RBX_KIND_LITERALS(Kind, __VA_ARGS__)};   \
        static constexpr std::int32_t count = static_cast<std::int32_t>(std::size(literals)); \
    };
#include <q7r_bx/values/kind_rows.def>

namespace detail {
template <class K, class = void>
struct IsKind : std::false_type {};
template <class K>
struct IsKind<K, std::void_t<decltype(KindTable<K>::literals)>> : std::true_type {};

/// "Q7R.<Kind>", the kind's value class (and the type name of typed accessors).
template <class K>
constexpr const char* kindHostName() {
    return KindTable<K>::hostName;
}

/// The literal object of input `in` (element 0) when it is one of the
/// `count` objects that `literal` gives for 0 .. count-1; false for a
/// non-object array, an object the host no longer binds, or any other
/// object. The input must not be empty.
bool kindLiteralFromHost(const vplx::Slot& in, Object (*literal)(std::int32_t), std::int32_t count,
                         ImmutableObject& out);
/// Announces a literal object under the kind's value class into `out`.
void kindObjectToHost(Object literal, vplx::Slot& out, const vplx::PLXNameID& className);
/// Refuses an element input that holds no value of the kind.
[[noreturn]] void raiseNotAKindValue(const char* hostName);
} // namespace detail

/// The library's literal object of a kind value (its conversion to Object).
template <class K>
Object kindToObject(const K& value) {
    return static_cast<Object>(value);
}

/// The kind the library builds from a literal object (consumed); the library
/// refuses an object that is no literal of K.
template <class K>
K kindFromObject(ImmutableObject literal) {
    return K(literal);
}

/// The argument rule (see the header comment); false: refused, `out` unchanged.
template <class K>
bool kindFromHost(const vplx::Slot& in, K& out) {
    if (qvGetNumberOfElements(in.array()) == 0) {
        out = K(0);
        return true;
    }
    ImmutableObject literal;
    constexpr auto literalObject = [](std::int32_t number) { return kindToObject(K(number)); };
    if (!detail::kindLiteralFromHost(in, literalObject, KindTable<K>::count, literal)) return false;
    out = kindFromObject<K>(std::move(literal));
    return true;
}

/// The result rule: the literal object announced under "Q7R.<Kind>".
template <class K>
void kindToHost(const K& value, vplx::Slot& out) {
    static const vplx::PLXNameID name(KindTable<K>::hostName);
    detail::kindObjectToHost(kindToObject(value), out, name);
}

template <class K>
struct ArgTraits<K, std::enable_if_t<detail::IsKind<K>::value>> {
    static const char* typeName() { return detail::kindHostName<K>(); }
    static bool fromHost(const vplx::Slot& in, K& out) { return kindFromHost(in, out); }
};
template <class K>
struct ResultTraits<K, std::enable_if_t<detail::IsKind<K>::value>> {
    static const char* typeName() { return detail::kindHostName<K>(); }
    static void toHost(const K& value, vplx::Slot& out) { kindToHost(value, out); }
};

/// The element row of a kind's sequences: the element is the literal's
/// number (equality and order by it, compared in place in the handle), an
/// element input follows the argument rule, an element result the result
/// rule. Kind sequences register iterator classes; an iterator of a
/// read-only sequence is announced immutable.
template <class K>
struct KindElementTraits : DefaultElementOrder<K> {
    using Value = K;
    static constexpr const char* hostType = KindTable<K>::hostName;
    static constexpr bool hasIteratorClasses = true;
    static constexpr bool kOrderedAsInt32 = true;
    static constexpr bool iteratorImmutableFlag(bool fromImmutable) { return fromImmutable; }
    static K fromHost(const vplx::Slot& in) {
        K value;
        if (!kindFromHost(in, value)) detail::raiseNotAKindValue(hostType);
        return value;
    }
    static void toHost(const K& value, vplx::Slot& out) { kindToHost(value, out); }
};

#define Q7RBX_KIND(Kind, Register, ...)                                             \
    template <>                                                                     \
    struct ElementTraits<Q7R::Kind> : KindElementTraits<Q7R::Kind> {                \
        static constexpr ElementNames names = Q7RBX_ITERATED_ELEMENT_NAMES(#Kind);      \
    };
#include <q7r_bx/values/kind_rows.def>

/// The five host classes of kind K: the value class, then the sequence and
/// iterator classes; to the package, or outside any package when it is null.
template <class K>
void registerEnumerationFamily(vplx::PLXPackage* package);

} // namespace Q7R::bx
