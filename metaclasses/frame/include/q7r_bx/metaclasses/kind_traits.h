// metaclasses/frame/include/q7r_bx/metaclasses/kind_traits.h - how the
// enumeration kinds (CloneKind, VisibilityKind, PackageMergeKind, ...) cross
// the generic invoker and the value-property adapters of the metaclass frame.
//
// A kind argument: an empty array is the kind of value 0; otherwise element 0
// is a host object, read as a Q7R.Object and turned into the kind by the
// library's constructor from a literal object (which raises for a foreign
// object). A kind result: the kind's literal object, announced under the
// fixed host class name "Q7R.<Kind>".
#pragma once

#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/invoke.h>

#include <q7r/q7r.h>

#include <string>
#include <type_traits>

namespace Q7R::bx {

namespace detail {
template <class K>
struct IsKind : std::false_type {};
#define Q7RBX_KIND_ROW(Kind, ...) \
    template <>                   \
    struct IsKind<Q7R::Kind> : std::true_type {};
Q7R_KINDS(Q7RBX_KIND_ROW)
#undef Q7RBX_KIND_ROW

/// "Q7R.<Kind>", kept for the process (signatures keep the pointer).
template <class K>
const char* kindHostName() {
    static const std::string name = std::string("Q7R.") + K::kName;
    return name.c_str();
}
} // namespace detail

template <class K>
struct ArgTraits<K, std::enable_if_t<detail::IsKind<K>::value>> {
    static const char* typeName() { return detail::kindHostName<K>(); }
    static bool fromHost(const vplx::Slot& in, K& out) {
        qvArray* array = in.array();
        if (qvGetNumberOfElements(array) == 0) {
            out = K(0);
            return true;
        }
        if (qvGetKind(array) != qvKindObject) return false;
        Object literal;
        vplx::PLXInterfacePtr object = objectInput(array);
        if (object) objectFromHost(literal, *object);
        out = K(literal);
        return true;
    }
};
template <class K>
struct ResultTraits<K, std::enable_if_t<detail::IsKind<K>::value>> {
    static const char* typeName() { return detail::kindHostName<K>(); }
    static void toHost(const K& value, vplx::Slot& out) {
        objectToHost(static_cast<Object>(value), out, vplx::PLXNameID(typeName()));
    }
};

} // namespace Q7R::bx
