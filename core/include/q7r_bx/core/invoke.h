// core/include/q7r_bx/core/invoke.h - the generic invoker: one template that turns
// a typed C++ callable (a library function, a member function of a reference
// class, a captureless lambda) into a host method or package function.
//
// Per call, inside the call boundary (q7r_bx/core/call_boundary.h): the input
// count is checked first, then each argument is taken
// from its slot by ArgTraits<T>::fromHost (false: a clear host error naming
// the argument), then the callable runs, then ResultTraits<R>::toHost stores
// the result in output 0 and an output count of 0 becomes 1 (a void callable
// stores nothing and leaves the count). Each call's shape is fixed when the
// method is made; nothing is allocated per call but the result.
//
// Binding tables write methods as rows over addMethod / addStaticMethod /
// addFunction; a value type joins by specialising ArgTraits / ResultTraits.
#pragma once

#include <q7r_bx/core/call_boundary.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/messages.h>

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Q7R {
namespace bx {

// ---------------------------------------------------------------------------
// Traits

/// How an argument of type T is taken from its input slot:
///   static const char* typeName();                 host type of the signature
///   static bool fromHost(const vplx::Slot&, T&);   false: not convertible
template <class T, class Enable = void>
struct ArgTraits;

/// How a result of type R is stored in output 0:
///   static const char* typeName();
///   static void toHost(R&& value, vplx::Slot& out);
template <class R, class Enable = void>
struct ResultTraits;

/// Scalars cross raw in their slots, with the host's own slot rules.
template <class T>
struct ArgTraits<T, std::enable_if_t<std::is_arithmetic<T>::value>> {
    static const char* typeName() { return vplx::factory::HostValueTraits<T>::typeName(); }
    static bool fromHost(const vplx::Slot& in, T& out) {
        out = vplx::factory::HostValueTraits<T>::fromSlot(in);
        return true;
    }
};
template <class T>
struct ResultTraits<T, std::enable_if_t<std::is_arithmetic<T>::value>> {
    static const char* typeName() { return vplx::factory::HostValueTraits<T>::typeName(); }
    static void toHost(T value, vplx::Slot& out) { vplx::factory::HostValueTraits<T>::toSlot(value, out); }
};

/// What a text outside the model's data names: a host function the module
/// calls by name, a class it looks up by name, a file it reads or writes.
enum class NameKind { HostFunction, Class, File };

namespace detail {
/// The text of a text array (the host's copy freed); false for a non-text.
bool textFromHost(const vplx::Slot& in, std::string& out);
/// The text of a text array as the model stores it: up to its first NUL
/// byte, as every library String is set and read back (the String values'
/// elements too). False for a non-text.
bool storedTextFromHost(const vplx::Slot& in, std::string& out);
/// Whether `text` can be a name outside the model's data: it holds no NUL
/// byte (the host's function table, the class tables and the file system
/// all stop at the first one, and would silently use what comes before it).
bool isWholeName(std::string_view text) noexcept;
/// Refuses a name of `kind` that holds a NUL byte with Msg::NulInName,
/// quoting the whole text (NUL as \0, other control bytes as \xNN).
void checkName(std::string_view text, NameKind kind);
/// The whole text of a text array taken as a name of `kind`: checkName
/// refuses one holding a NUL. False for a non-text.
bool nameFromHost(const vplx::Slot& in, std::string& out, NameKind kind);
/// A new host text made from `text` into out.
void textToHost(const std::string& text, vplx::Slot& out);
/// A new host text made from `text` up to its first NUL into out: a
/// library String reaches the host in terminated form, as the String
/// values' elements do.
void terminatedTextToHost(const std::string& text, vplx::Slot& out);
} // namespace detail

/// A standard string crosses as "char".
template <>
struct ArgTraits<std::string> {
    static const char* typeName() { return "char"; }
    static bool fromHost(const vplx::Slot& in, std::string& out) { return detail::textFromHost(in, out); }
};
template <>
struct ResultTraits<std::string> {
    static const char* typeName() { return "char"; }
    static void toHost(const std::string& value, vplx::Slot& out) { detail::textToHost(value, out); }
};
/// The library's String crosses as "char vector": every text the model
/// stores (names, bodies, deviant names, ...) and every text looked up among
/// them, cut at its first NUL byte, so what is read back is what was set.
template <>
struct ArgTraits<String> {
    static const char* typeName() { return "char vector"; }
    static bool fromHost(const vplx::Slot& in, String& out) {
        std::string text;
        if (!detail::storedTextFromHost(in, text)) return false;
        out = String(std::move(text));
        return true;
    }
};
template <>
struct ResultTraits<String> {
    static const char* typeName() { return "char vector"; }
    static void toHost(const String& value, vplx::Slot& out) { detail::terminatedTextToHost(value, out); }
};

/// A text input that names something outside the model's data (Kind): the
/// same host type as Text, taken whole, and refused when it holds a NUL byte
/// (detail::checkName) instead of naming whatever comes before it.
template <class Text, NameKind Kind>
struct NameText : Text {
    NameText() = default;
    explicit NameText(Text text) : Text(std::move(text)) {}
};
template <class Text, NameKind Kind>
struct ArgTraits<NameText<Text, Kind>> {
    static const char* typeName() { return ArgTraits<Text>::typeName(); }
    static bool fromHost(const vplx::Slot& in, NameText<Text, Kind>& out) {
        std::string text;
        if (!detail::nameFromHost(in, text, Kind)) return false;
        out = NameText<Text, Kind>(Text(std::move(text)));
        return true;
    }
};
/// The name of a host function the module calls ("char").
using HostFunctionName = NameText<std::string, NameKind::HostFunction>;
/// The name of a metaclass or class ("char vector").
using ClassName = NameText<String, NameKind::Class>;
/// The name of a file to read ("char").
using FileName = NameText<std::string, NameKind::File>;

namespace detail {
/// "Q7R.[Immutable]SequenceOf[Immutable]<X>"; lives as long as the process.
const char* sequenceHostName(MetaclassId element, bool elementMutable, bool sequenceMutable);

/// A mutable reference that the body changes: the object of a member of
/// the changeable interface (not one it inherits from the read-only form),
/// or a mutable reference argument of a member (the target of "cloneTo").
/// Taken like R, except that a read-only view is refused: the package root
/// "Q7R.Object" answers for immutable host objects too.
template <class R>
struct Changeable : R {
    using R::R;
    Changeable() = default;
};
template <class T>
struct IsChangeable : std::false_type {};
template <class R>
struct IsChangeable<Changeable<R>> : std::true_type {};

/// A mutable reference that the body hands on changeable without changing
/// it (the argument of a mutable class's "cast", which answers the same
/// object): taken like R, except that a read-only view is refused as no
/// argument of the declared class. There is no narrowing from a read-only
/// reference to a changeable one.
template <class R>
struct NotAView : R {
    using R::R;
    NotAView() = default;
};
template <class T>
struct IsNotAView : std::false_type {};
template <class R>
struct IsNotAView<NotAView<R>> : std::true_type {};

/// The object type of a member body: Changeable when the member belongs to
/// the mutable reference class (or its mixins) rather than to its immutable
/// form.
template <class Self, class Member, class = void>
struct MemberSelf {
    using type = Self;
};
template <class Self, class Member>
struct MemberSelf<Self, Member,
                  std::enable_if_t<internal::IsRef<Self>::value && Self::kIsMutable &&
                                   !std::is_base_of<Member, typename internal::ImmutableOfT<Self::kMetaclass>::type>::value>> {
    using type = Changeable<Self>;
};
/// A further argument of a member body: a mutable reference is changed by it.
template <class T, class = void>
struct MemberArgument {
    using type = T;
};
template <class T>
struct MemberArgument<T, std::enable_if_t<internal::IsRef<T>::value && T::kIsMutable>> {
    using type = Changeable<T>;
};

/// The from-host step of object arguments: an empty array leaves `reference`
/// null; a non-object array is refused (false: the invoker names the
/// argument), and so is a host object of another class, found by the one
/// checked conversion (lookUpObject), and a read-only view where the
/// reference is NotAView. A read-only view where it is Changeable raises
/// the read-only message. A read-only reference also takes the changeable
/// host object of the same object.
/// Borrowed: `reference` (null) takes no count and is given up with forget().
template <class Ref, bool Borrowed = false>
bool referenceArgument(const vplx::Slot& in, Ref& reference, const vplx::PLXNameID& className) {
    qvArray* array = in.array();
    // One look at the array on the common path: element 0 is there exactly
    // when it is a (non-empty) object array. Otherwise an array without
    // elements leaves the reference null and any other is refused.
    qvObject* element = qvGetObjectElement(array, 0);
    if (element == nullptr) return qvGetNumberOfElements(array) == 0;
    // Borrowed: the input array holds the object for the whole call.
    vplx::PLXInterface* object = vplx::PLXInterface::fromObject(element);
    if (object == nullptr) return true;
    if constexpr (IsChangeable<Ref>::value) refuseReadOnlyView(*object, className);
    if constexpr (IsNotAView<Ref>::value)
        if (DeviantRegistry::isImmutableHandle(object->getHandle(rootClassName()))) return false;
    std::pair<typename Ref::Interface*, Deviant> found;
    if (lookUpObject(*object, className, changeableFormOf<Ref>(), found) == Lookup::OtherClass) return false;
    if constexpr (Borrowed) {
        reference.borrow(found.first, found.second);
    } else {
        Ref converted(found.first, found.second);
        reference = std::move(converted);
    }
    return true;
}

template <class T>
struct IsSequence : std::false_type {};
template <class T>
struct IsSequence<Sequence<T>> : std::true_type {
    using Element = T;
    static constexpr bool kMutable = true;
};
template <class T>
struct IsSequence<ImmutableSequence<T>> : std::true_type {
    using Element = T;
    static constexpr bool kMutable = false;
};
template <class S, class = void>
struct IsRefSequence : std::false_type {};
template <class S>
struct IsRefSequence<S, std::enable_if_t<IsSequence<S>::value && internal::IsRef<typename IsSequence<S>::Element>::value>>
    : std::true_type {};
} // namespace detail

/// Metaclass references: looked up under their own host class name; a result
/// is announced under the object's dynamic class name.
template <class R>
struct ArgTraits<R, std::enable_if_t<internal::IsRef<R>::value>> {
    static const char* typeName() { return detail::referenceHostName(R::kMetaclass, R::kIsMutable); }
    /// typeName interned once per reference type.
    static const vplx::PLXNameID& hostName() {
        static const vplx::PLXNameID name(typeName());
        return name;
    }
    static bool fromHost(const vplx::Slot& in, R& out) { return detail::referenceArgument(in, out, hostName()); }
    /// Into a null `out` that takes no count (see RefCore::borrow).
    static bool borrowFromHost(const vplx::Slot& in, R& out) {
        return detail::referenceArgument<R, true>(in, out, hostName());
    }
};
template <class R>
struct ResultTraits<R, std::enable_if_t<internal::IsRef<R>::value>> {
    static const char* typeName() { return detail::referenceHostName(R::kMetaclass, R::kIsMutable); }
    static void toHost(R value, vplx::Slot& out) {
        if constexpr (R::kIsMutable)
            objectToHostByDynamicName(std::move(value), out);
        else
            immutableObjectToHostByDynamicName(std::move(value), out);
    }
};

/// Sequences of metaclass references: looked up under the sequence class
/// name; a result is named by the sequence's own getVplxName. A null result
/// sequence raises the null-reference message: a host object standing for no
/// sequence would only fail later, on its first use.
template <class S>
struct ArgTraits<S, std::enable_if_t<detail::IsRefSequence<S>::value>> {
    using Element = typename detail::IsSequence<S>::Element;
    static const char* typeName() {
        return detail::sequenceHostName(Element::kMetaclass, Element::kIsMutable, detail::IsSequence<S>::kMutable);
    }
    /// typeName interned once per sequence type.
    static const vplx::PLXNameID& hostName() {
        static const vplx::PLXNameID name(typeName());
        return name;
    }
    static bool fromHost(const vplx::Slot& in, S& out);
};
template <class S>
struct ResultTraits<S, std::enable_if_t<detail::IsRefSequence<S>::value>> {
    using Element = typename detail::IsSequence<S>::Element;
    static constexpr bool kMutable = detail::IsSequence<S>::kMutable;
    static const char* typeName() {
        return detail::sequenceHostName(Element::kMetaclass, Element::kIsMutable, kMutable);
    }
    static void toHost(S value, vplx::Slot& out) {
        if (value.getImpl() == nullptr) raise(Msg::NullRef);
        const vplx::PLXNameID id(value.getVplxName(!kMutable, !Element::kIsMutable, typeName()));
        announceToHost(value.getImpl(), value.getDeviant(), !kMutable, out, id);
    }
};

namespace detail {
/// The sequence bound to a host object under className, narrowed by tag,
/// through the one checked conversion (a host object of another class, a
/// sequence of another class included, is refused).
inline std::pair<Generic::SequenceIntf*, Deviant> sequenceFromHostObject(const vplx::PLXInterface& object,
                                                                        const vplx::PLXNameID& className) {
    return checkedObject<Generic::SequenceIntf>(object, className, nullptr, className.c_str());
}
} // namespace detail

template <class S>
bool ArgTraits<S, std::enable_if_t<detail::IsRefSequence<S>::value>>::fromHost(const vplx::Slot& in, S& out) {
    qvArray* array = in.array();
    // One look at the array on the common path: element 0 is there exactly
    // when it is a (non-empty) object array. Otherwise an array without
    // elements leaves the reference null and any other is refused.
    qvObject* element = qvGetObjectElement(array, 0);
    if (element == nullptr) return qvGetNumberOfElements(array) == 0;
    // Borrowed: the input array holds the object for the whole call.
    vplx::PLXInterface* object = vplx::PLXInterface::fromObject(element);
    if (object == nullptr) return true;
    auto found = detail::sequenceFromHostObject(*object, hostName());
    out = S(found.first, found.second);
    return true;
}

// ---------------------------------------------------------------------------
// Call shapes

namespace detail {

template <class Body>
struct CallShape;

/// A plain function: every input is an argument.
template <class R, class... A>
struct CallShape<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr std::size_t kArity = sizeof...(A);
    template <std::size_t... I>
    static R call(R (*body)(A...), Args& args, std::index_sequence<I...>) {
        return body(std::get<I>(args)...);
    }
};

/// A const member function of Self: input 0 is the object, then the arguments.
template <class R, class Self, class... A>
struct CallShape<R (Self::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<Self, typename MemberArgument<std::decay_t<A>>::type...>;
    static constexpr std::size_t kArity = sizeof...(A) + 1;
    /// A query without arguments borrows its object from the input array,
    /// which holds it for the whole call: it changes nothing, so no listener
    /// runs meanwhile that could let the host object go.
    static constexpr bool kBorrowsSelf = sizeof...(A) == 0 && internal::IsRef<Self>::value && !IsChangeable<Self>::value;
    template <std::size_t... I>
    static R call(R (Self::*body)(A...) const, Args& args, std::index_sequence<I...>) {
        const Self& self = std::get<0>(args);
        if (self.getImpl() == nullptr) raise(Msg::NullRef);
        return (self.*body)(std::get<I + 1>(args)...);
    }
};

template <class T>
const char* argTypeName() {
    return ArgTraits<T>::typeName();
}

/// An argument kind whose conversion depends on the record it is bound in
/// (the element type of a sequence class) declares
///   static bool fromHost(const MethodImpl& record, const vplx::Slot&, T&);
template <class T, class = void>
struct ReadsRecord : std::false_type {};
template <class T>
struct ReadsRecord<T, std::void_t<decltype(ArgTraits<T>::fromHost(std::declval<const vplx::factory::impl::MethodImpl&>(),
                                                                  std::declval<const vplx::Slot&>(),
                                                                  std::declval<T&>()))>> : std::true_type {};
template <class T>
bool argumentFromHost([[maybe_unused]] const vplx::factory::impl::MethodImpl& record, const vplx::Slot& in, T& out) {
    if constexpr (ReadsRecord<T>::value) return ArgTraits<T>::fromHost(record, in, out);
    else return ArgTraits<T>::fromHost(in, out);
}

template <class Args, std::size_t... I>
void takeArguments([[maybe_unused]] const vplx::factory::impl::MethodImpl& method, Args& args,
                   [[maybe_unused]] const vplx::Slot* inputs, std::index_sequence<I...>) {
    // Left to right, stopping at the first refusal.
    (void)std::initializer_list<int>{
        (argumentFromHost(method, inputs[I], std::get<I>(args))
             ? 0
             : (raiseArgumentType(method.getName(), I + 1, argTypeName<std::tuple_element_t<I, Args>>()), 0))...};
}

/// Whether a call shape borrows its object (only member shapes may).
template <class Shape, class = void>
struct BorrowsSelf : std::false_type {};
template <class Shape>
struct BorrowsSelf<Shape, std::enable_if_t<Shape::kBorrowsSelf>> : std::true_type {};

/// The body of a generic method over its taken arguments, its result stored.
template <class Body, class Args>
void runBody(const vplx::factory::impl::MethodImpl& method, Args& args, std::uint32_t* outputCount,
             vplx::Slot* outputs) {
    using Shape = CallShape<Body>;
    using R = typename Shape::Result;
    const Body body = method.body<Body>();
    constexpr std::size_t kCallArgs = std::is_member_function_pointer<Body>::value ? Shape::kArity - 1 : Shape::kArity;
    if constexpr (std::is_void<R>::value) {
        Shape::call(body, args, std::make_index_sequence<kCallArgs>());
    } else {
        ResultTraits<std::decay_t<R>>::toHost(Shape::call(body, args, std::make_index_sequence<kCallArgs>()),
                                              outputs[0]);
        markResult(outputCount);
    }
}

/// The invoker of every generically bound method: body type fixed at
/// registration, read back from the record.
template <class Body>
void genericInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                    std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount, vplx::Slot* inputs) {
    using Shape = CallShape<Body>;
    using Args = typename Shape::Args;
    hostCallOf(method, Shape::kArity, inputCount, [&] {
        Args args{};
        if constexpr (BorrowsSelf<Shape>::value) {
            using Self = std::tuple_element_t<0, Args>;
            Self& self = std::get<0>(args);
            // Given up before args goes, also when the call throws.
            struct Loan {
                Self& self;
                ~Loan() { self.forget(); }
            } loan{self};
            if (!ArgTraits<Self>::borrowFromHost(inputs[0], self))
                raiseArgumentType(method.getName(), 1, argTypeName<Self>());
            runBody<Body>(method, args, outputCount, outputs);
        } else {
            takeArguments(method, args, inputs, std::make_index_sequence<std::tuple_size<Args>::value>());
            runBody<Body>(method, args, outputCount, outputs);
        }
    });
}

template <class R>
const char* resultTypeName() {
    if constexpr (std::is_void<R>::value)
        return "void";
    else
        return ResultTraits<std::decay_t<R>>::typeName();
}

/// The non-template part of every generic method: the record, its
/// signature and its invoker. functionForm: no object input, and the static
/// rule applies to the attributes.
vplx::factory::impl::MethodImpl* makeMethodRecord(const char* name, vplx::factory::MethodAttributes attributes,
                                                  bool functionForm, const char* argumentNames,
                                                  const char* outputType, const char* const* types,
                                                  std::size_t typeCount,
                                                  vplx::factory::impl::MethodImpl::InvokerFunction invoker);

template <class Body, std::size_t... I>
vplx::factory::impl::MethodImpl* makeGenericMethod(const char* name, vplx::factory::MethodAttributes attributes,
                                                   bool functionForm, const char* argumentNames, Body body,
                                                   std::index_sequence<I...>) {
    using Shape = CallShape<Body>;
    using Args = typename Shape::Args;
    // types[0] is the object type (null in the function form).
    const char* types[sizeof...(I) + 1] = {nullptr, argTypeName<std::tuple_element_t<I, Args>>()...};
    const char* const* list = types;
    std::size_t count = sizeof...(I) + 1;
    if (!functionForm) {
        // A member form names its object input as the self type.
        ++list;
        --count;
    }
    vplx::factory::impl::MethodImpl* record =
        makeMethodRecord(name, attributes, functionForm, argumentNames, resultTypeName<typename Shape::Result>(),
                         list, count, &genericInvoker<Body>);
    record->setBody(body);
    return record;
}

} // namespace detail

// ---------------------------------------------------------------------------
// Registration

/// A method of a host class whose input 0 is the object (a reference of
/// Self) and whose body is a const member function of Self or of one of its
/// bases; further inputs are the member's arguments.
template <class Self, class R, class C, class... A>
void addMethod(vplx::PLXClass* cls, const char* name, R (C::*member)(A...) const,
               vplx::factory::MethodAttributes attributes = {}, const char* argumentNames = "") {
    // A member of the changeable interface refuses a read-only view of its
    // object, as does every mutable reference argument (see Changeable).
    using BodySelf = typename detail::MemberSelf<Self, C>::type;
    using Body = R (BodySelf::*)(A...) const;
    static_assert(std::is_base_of<C, Self>::value, "the member must belong to Self or one of its bases");
    const Body body = member;
    cls->addMethod(detail::makeGenericMethod(name, attributes, false, argumentNames, body,
                                             std::make_index_sequence<sizeof...(A) + 1>()));
}

/// A method of a host class in the function form: every input (the object
/// too, where there is one) is an ordinary argument of `function`. 8 is
/// or-ed into the attributes unless they hold 4096.
template <class R, class... A>
void addStaticMethod(vplx::PLXClass* cls, const char* name, R (*function)(A...),
                     vplx::factory::MethodAttributes attributes = {}, const char* argumentNames = "") {
    cls->addMethod(detail::makeGenericMethod(name, attributes, true, argumentNames, function,
                                             std::make_index_sequence<sizeof...(A)>()));
}

/// A package function: the function form, added with addFunction.
template <class R, class... A>
void addFunction(vplx::PLXPackage* package, const char* name, R (*function)(A...),
                 vplx::factory::MethodAttributes attributes = {}, const char* argumentNames = "") {
    package->addFunction(detail::makeGenericMethod(name, attributes, true, argumentNames, function,
                                                   std::make_index_sequence<sizeof...(A)>()));
}

/// The method record of the reference sequence and iterator classes: a
/// record that runs an invoker over its body, as every generic method does.
class GenericMethod : public vplx::factory::impl::MethodImpl {
public:
    using MethodImpl::MethodImpl;
    ~GenericMethod() override;
};

} // namespace bx
} // namespace Q7R
