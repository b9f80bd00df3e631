// values/src/kinds.cpp - the kind value classes ("Q7R.CloneKind" ...), the
// registration of the five enumeration families and the compiled part of the
// kind conversions.
#include <q7r_bx/values/kinds.h>

#include <q7r_bx/values/sequence_classes.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/registration.h>
#include <q7r_bx/core/routines.h>

#include <zr/zr.h>

#include <utility>

namespace Q7R::bx {

// ---------------------------------------------------------------------------
// The conversions

namespace detail {

bool kindLiteralFromHost(const vplx::Slot& in, Object (*literal)(std::int32_t), std::int32_t count,
                         ImmutableObject& out) {
    if (qvGetKind(in.array()) != qvKindObject) return false;
    vplx::PLXInterfacePtr object = objectInput(in.array());
    if (!object) return false;
    // Only this kind's own literal objects pass (below): every other host
    // object, of any class, is refused with the kind's message.
    const ReferenceCountingIntf* found = detail::registeredObject(*object, detail::rootClassName()).first;
    if (found == nullptr) return false;
    // Only one of this kind's own literal objects is a value of the kind: a
    // literal of another kind would otherwise be read as this kind's number.
    for (std::int32_t number = 0; number < count; ++number)
        if (const Object own = literal(number); own.getImpl() != nullptr && own.getImpl() == found) {
            out = ImmutableObject(own);
            return true;
        }
    return false;
}

void kindObjectToHost(Object literal, vplx::Slot& out, const vplx::PLXNameID& className) {
    objectToHost(std::move(literal), out, className);
}

void raiseNotAKindValue(const char* hostName) { raise(Msg::NotAKindValue, {hostName}); }

} // namespace detail

/// The name the binding core declares for the CloneKind conversion.
CloneKind cloneKindFromObject(Object object) { return kindFromObject<CloneKind>(ImmutableObject(object)); }

// ---------------------------------------------------------------------------
// The value classes

namespace {

/// The table's numbers are the library's, in order from 0.
template <class K>
constexpr bool numberedInOrder() {
    for (std::int32_t i = 0; i < KindTable<K>::count; ++i)
        if (KindTable<K>::literals[i].number != i) return false;
    return true;
}
#define Q7RBX_KIND(Kind, Register, ...) \
    static_assert(numberedInOrder<Q7R::Kind>(), #Kind ": literals must be listed in number order from 0");
#include <q7r_bx/values/kind_rows.def>

/// "disp": the library's text of the value and a line end.
template <class K>
void display(K value) {
    const String text = value.toString();
    zrPrintf("%s\n", text.c_str());
}

/// A literal getter: the value is made on first use and kept.
template <class K, std::size_t N>
K literal() {
    static const K value(static_cast<typename K::Value>(KindTable<K>::literals[N].number));
    return value;
}

/// The six comparisons, by the literals' signed numbers.
#define Q7RBX_KIND_COMPARE(name, op)           \
    template <class K>                         \
    bool name##Kinds(K a, K b) {               \
        return a.value() op b.value();         \
    }
Q7RBX_COMPARISONS(Q7RBX_KIND_COMPARE)
#undef Q7RBX_KIND_COMPARE

template <class K, std::size_t... N>
void addLiterals(vplx::PLXClass* cls, std::index_sequence<N...>) {
    // No flag: the function form makes a literal getter static.
    (addStaticMethod(cls, KindTable<K>::literals[N].name, &literal<K, N>), ...);
}

/// The class info of a kind's value class: "disp", one static getter per
/// literal, the six comparisons; no constructor, property or superclass.
template <class K>
class KindClassInfo final : public ClassMetaData {
public:
    KindClassInfo() : ClassMetaData(KindTable<K>::name, "An enumeration") {}

    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) override {
        addStaticMethod(cls, "disp", &display<K>, methodFlagHidden());
        addLiterals<K>(cls, std::make_index_sequence<static_cast<std::size_t>(KindTable<K>::count)>());
#define Q7RBX_ADD_COMPARISON(name, op) addStaticMethod(cls, #name, &name##Kinds<K>, methodFlagHidden());
        Q7RBX_COMPARISONS(Q7RBX_ADD_COMPARISON)
#undef Q7RBX_ADD_COMPARISON
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The families

template <class K>
void registerEnumerationFamily(vplx::PLXPackage* package) {
    addClassInfo(package, new KindClassInfo<K>());
    registerValueSequenceClasses<K>(package);
}

#define Q7RBX_KIND(Kind, Register, ...)                                      \
    template void registerEnumerationFamily<Q7R::Kind>(vplx::PLXPackage*);   \
    void Register(vplx::PLXPackage* package) { registerEnumerationFamily<Q7R::Kind>(package); }
#include <q7r_bx/values/kind_rows.def>

} // namespace Q7R::bx
