// platform/q7r/include/q7r/refs.h - the typed references Q7R::<X> and
// Q7R::Immutable<X> of every metaclass, generated from the table.
//
// A reference is two words: the object's <X>Intf pointer and the deviant in
// which it is seen. Construction from a pointer, copying and assignment take
// one reference of the object; destruction releases one. A mutable reference
// derives from its immutable form (so every query of Immutable<X> works on
// <X>), converts to the references of its superclasses and to Object /
// ImmutableObject. Every operation through a null reference raises
// kNullRefMessage.
//
// Typed member functions of particular metaclasses come from the mixins
// ImmutableMembers<X, Self> / MutableMembers<X, Self> (typed_members.h);
// every reference of a class inherits the mixins of all its ancestors.
#pragma once

#include <q7r/object.h>
#include <q7r/values.h>

#include <array>
#include <string>
#include <type_traits>
#include <utility>

namespace Q7R {

#define Q7R_METACLASS(Name, IsAbstract, Supers) \
    class Immutable##Name;                      \
    class Name;
#include <q7r/metaclasses.def>

class CloneKind;

namespace internal {

/// The mutable reference class of metaclass X (Q7R::<X>).
template <MetaclassId X>
struct MutableOfT;
#define Q7R_METACLASS(Name, IsAbstract, Supers) \
    template <>                                 \
    struct MutableOfT<MetaclassId::Name> {      \
        using type = Q7R::Name;                 \
    };
#include <q7r/metaclasses.def>

/// The immutable reference class of metaclass X (Q7R::Immutable<X>).
template <MetaclassId X>
struct ImmutableOfT;
#define Q7R_METACLASS(Name, IsAbstract, Supers) \
    template <>                                 \
    struct ImmutableOfT<MetaclassId::Name> {    \
        using type = Q7R::Immutable##Name;      \
    };
#include <q7r/metaclasses.def>

/// The ancestors of a class and the class itself, each once, itself first.
struct ClosureList {
    std::array<MetaclassId, kNumMetaclasses> ids{};
    std::size_t count = 0;
};

/// Longest superclass path to the root (the root has depth 0).
constexpr int depthOf(MetaclassId x, int guard = 0) {
    int best = -1;
    for (int k = 0; k < meta::superCount(x) && guard < 64; ++k) {
        int d = depthOf(meta::superAt(x, k), guard + 1);
        if (d > best) best = d;
    }
    return best + 1;
}

constexpr void addClosure(ClosureList& out, MetaclassId x) {
    for (std::size_t i = 0; i < out.count; ++i)
        if (out.ids[i] == x) return;
    out.ids[out.count++] = x;
    for (int k = 0; k < meta::superCount(x); ++k) addClosure(out, meta::superAt(x, k));
}

/// The class and its ancestors, each once, deepest first: a class always
/// comes before each of its superclasses (so its mixin hides theirs).
constexpr ClosureList closureOf(MetaclassId x) {
    ClosureList out{};
    addClosure(out, x);
    for (std::size_t i = 1; i < out.count; ++i) {  // stable insertion sort by depth, descending
        MetaclassId v = out.ids[i];
        std::size_t j = i;
        while (j > 0 && depthOf(out.ids[j - 1]) < depthOf(v)) {
            out.ids[j] = out.ids[j - 1];
            --j;
        }
        out.ids[j] = v;
    }
    return out;
}

template <MetaclassId X>
inline constexpr ClosureList kClosure = closureOf(X);

/// Typed queries of metaclass A, mixed into Immutable<Y> for every Y that
/// derives from A. Mixins form one chain (Y's own first, then its ancestors
/// nearest first), so a member of a nearer class hides a farther one and no
/// lookup is ambiguous. Self is the final reference class; Next the rest of
/// the chain. The default adds nothing.
template <MetaclassId A, class Self, class Next>
struct ImmutableMembers : Next {};

/// Typed changes of metaclass A, mixed into the mutable <Y> the same way.
template <MetaclassId A, class Self, class Next>
struct MutableMembers : Next {};

template <template <MetaclassId, class, class> class M, MetaclassId X, class Self, class Bottom, std::size_t I,
          bool End = (I >= kClosure<X>.count)>
struct ChainAt {
    using type = M<kClosure<X>.ids[I], Self, typename ChainAt<M, X, Self, Bottom, I + 1>::type>;
};
template <template <MetaclassId, class, class> class M, MetaclassId X, class Self, class Bottom, std::size_t I>
struct ChainAt<M, X, Self, Bottom, I, true> {
    using type = Bottom;
};

template <template <MetaclassId, class, class> class M, MetaclassId X, class Self, class Bottom>
using ChainOf = typename ChainAt<M, X, Self, Bottom, 0>::type;

template <class R, class = void>
struct IsRef : std::false_type {};
template <class R>
struct IsRef<R, std::void_t<decltype(R::kMetaclass), decltype(R::kIsMutable)>> : std::true_type {};

/// Host class name of an object's dynamic class ("Q7R.Class" or
/// "Q7R.ImmutableClass"); for null, that of the static class.
std::string hostClassName(const ObjectBase* object, MetaclassId staticClass, bool immutable);
/// The same text, borrowed (it lives as long as the process).
const std::string& hostClassNameRef(const ObjectBase* object, MetaclassId staticClass, bool immutable);

/// Static helpers shared by every reference class (meta objects live in the
/// library's meta model, created on first use).
ImmutableClass metaClassOf(MetaclassId id);
ImmutableProperty metaPropertyOf(MetaclassId id, unsigned index);

/// The two words of every reference and their counting: construction from a
/// pointer, copy and assignment take one reference; destruction releases
/// one; assigning the same object copies only the deviant.
template <MetaclassId X>
class RefCore {
public:
    using Interface = IntfT<X>;

    RefCore() noexcept = default;
    RefCore(const RefCore& other) noexcept { reset(other.impl_, other.deviant_); }
    RefCore(RefCore&& other) noexcept : impl_(other.impl_), deviant_(other.deviant_) { other.impl_ = nullptr; }
    RefCore& operator=(const RefCore& other) noexcept {
        reset(other.impl_, other.deviant_);
        return *this;
    }
    RefCore& operator=(RefCore&& other) noexcept {
        if (this == &other) return *this;
        if (impl_ == other.impl_) {
            deviant_ = other.deviant_;
        } else {
            release();
            impl_ = other.impl_;
            deviant_ = other.deviant_;
            other.impl_ = nullptr;
        }
        return *this;
    }
    ~RefCore() { release(); }

    Interface* getImpl() const noexcept { return impl_; }
    Deviant getDeviant() const noexcept { return deviant_; }
    bool isNull() const noexcept { return impl_ == nullptr; }
    /// Not null and the object exists in the reference's deviant.
    bool isValid() const { return impl_ != nullptr && impl_->isValid(deviant_); }

    /// The ObjectBase behind the reference; raises the null-ref message for null.
    ObjectBase& base() const {
        if (impl_ == nullptr) throwNullRef();
        return *impl_;
    }

    /// Points this null reference at `impl` without taking a reference, for
    /// a call whose caller holds the object all the while; such a reference
    /// is given up with forget(), which releases nothing. Copies of it count
    /// as every copy does.
    void borrow(Interface* impl, Deviant deviant) noexcept {
        impl_ = impl;
        deviant_ = deviant;
    }
    void forget() noexcept { impl_ = nullptr; }

    /// Object identity: equal when both name the same object (deviant ignored).
    template <class R, std::enable_if_t<IsRef<R>::value, int> = 0>
    bool isSameObject(const R& other) const noexcept {
        return static_cast<const ObjectBase*>(impl_) == static_cast<const ObjectBase*>(other.getImpl());
    }

protected:
    void reset(Interface* impl, Deviant deviant) noexcept {
        if (impl == impl_) {
            deviant_ = deviant;
            return;
        }
        // Every metamodel object counts as ObjectBase does: called directly.
        if (impl != nullptr) static_cast<const ObjectBase*>(impl)->ObjectBase::incRef();
        release();
        impl_ = impl;
        deviant_ = deviant;
    }
    void release() noexcept {
        if (impl_ != nullptr) {
            Interface* old = impl_;
            impl_ = nullptr;
            static_cast<const ObjectBase*>(old)->ObjectBase::decRef();
        }
    }

    Interface* impl_ = nullptr;
    Deviant deviant_;
};

/// The read-only reference frame of metaclass X.
template <MetaclassId X, class Self>
class ImmutableRef : public ChainOf<ImmutableMembers, X, Self, RefCore<X>> {
public:
    using Interface = IntfT<X>;
    static constexpr MetaclassId kMetaclass = X;
    static constexpr bool kIsMutable = false;

    ImmutableRef() noexcept = default;
    ImmutableRef(Interface* impl, Deviant deviant) noexcept { this->reset(impl, deviant); }
    /// Widening from any reference of a subclass (mutable or immutable).
    template <class R, std::enable_if_t<IsRef<R>::value && !std::is_base_of_v<ImmutableRef, R> &&
                                            meta::derivesFrom(R::kMetaclass, X),
                                        int> = 0>
    ImmutableRef(const R& other) noexcept {
        this->reset(other.getImpl(), other.getDeviant());
    }

    /// Host class name of the object's dynamic class, immutable form
    /// ("Q7R.ImmutableClass"); for a null reference, "Q7R.Immutable<X>".
    std::string getFullyQualifiedVplxTypeName() const { return hostClassName(this->impl_, X, true); }

    /// The metaclass object of X.
    static ImmutableClass MetaClass();
    /// The meta-property objects of X by 1-based index.
    struct MetaProperty {
        static ImmutableProperty internalGetMetaProperty(unsigned index);
    };

    /// The metaclass object of the object's dynamic class.
    ImmutableType getMetaType() const;
    /// The same object seen in the deviant of `model`.
    Self asDeviant(const ImmutableModel& model) const;
    /// Sizes: one reference, one interface, one reference type.
    Integer getByteSize() const;
    static Integer getInterfaceByteSize() { return Integer(static_cast<std::int32_t>(sizeof(Interface))); }
    static Integer getTypeByteSize() { return Integer(static_cast<std::int32_t>(sizeof(Self))); }
    /// Text form: the class name and, for a named element, its name.
    String toString() const;

    /// A copy in `target`'s deviant: a new object of the same class with the
    /// same values, composite content copied along (references into the copied
    /// content point to the copies, others to the same objects). The clone
    /// kind is accepted for every kind; all kinds copy the same way here.
    typename MutableOfT<X>::type clone(const Model& target) const;
    typename MutableOfT<X>::type clone(const Model& target, const CloneKind& kind) const;
    /// Copies this object's values (and composite content) into `target`,
    /// replacing the target's values of every property both classes have.
    void cloneTo(const typename MutableOfT<X>::type& target) const;
    void cloneTo(const typename MutableOfT<X>::type& target, const CloneKind& kind) const;
};

/// The changeable reference frame of metaclass X; ImmBase is Immutable<X>.
template <MetaclassId X, class Self, class ImmBase>
class MutableRef : public ChainOf<MutableMembers, X, Self, ImmBase> {
public:
    static constexpr bool kIsMutable = true;
    using Interface = IntfT<X>;

    MutableRef() noexcept = default;
    MutableRef(Interface* impl, Deviant deviant) noexcept { this->reset(impl, deviant); }
    /// Widening from any mutable reference of a subclass.
    template <class R, std::enable_if_t<IsRef<R>::value && R::kIsMutable && !std::is_base_of_v<MutableRef, R> &&
                                            meta::derivesFrom(R::kMetaclass, X),
                                        int> = 0>
    MutableRef(const R& other) noexcept {
        this->reset(other.getImpl(), other.getDeviant());
    }

    /// Host class name of the object's dynamic class, mutable form.
    std::string getFullyQualifiedVplxTypeName() const { return hostClassName(this->impl_, X, false); }

    Self asDeviant(const ImmutableModel& model) const;
    /// Removes the object from the reference's deviant (with its composite
    /// children); references to it then see an invalid object there.
    void destroy() const;
};

/// Narrowing by visitor tags: the target reference of the same object and
/// deviant, or a null target (keeping the deviant) when the object does not
/// offer the target's interface. Does not check mutability.
template <class Target, class Source>
Target narrowCastImpl(const Source& source) {
    using TI = typename Target::Interface;
    if (source.getImpl() == nullptr) return Target(nullptr, source.getDeviant());
    void* p = source.getImpl()->cast(CooperativeVisitor::internal::classInfoOf<TI>());
    return Target(static_cast<TI*>(p), source.getDeviant());
}

} // namespace internal

template <class Target, class Source>
Target narrowCast(const Source& source) {
    return internal::narrowCastImpl<Target>(source);
}

} // namespace Q7R

#include <q7r/typed_members.h>

namespace Q7R {

// ---- the reference classes, one pair per table row ----
#define Q7R_METACLASS(Name, IsAbstract, Supers)                                                             \
    class Immutable##Name : public internal::ImmutableRef<MetaclassId::Name, Immutable##Name> {          \
    public:                                                                                               \
        using internal::ImmutableRef<MetaclassId::Name, Immutable##Name>::ImmutableRef;                   \
    };                                                                                                    \
    class Name : public internal::MutableRef<MetaclassId::Name, Name, Immutable##Name> {                  \
    public:                                                                                               \
        using internal::MutableRef<MetaclassId::Name, Name, Immutable##Name>::MutableRef;                 \
    };                                                                                                    \
    static_assert(sizeof(Immutable##Name) == sizeof(void*) + sizeof(Deviant), "references are two words"); \
    static_assert(sizeof(Name) == sizeof(void*) + sizeof(Deviant), "references are two words");
#include <q7r/metaclasses.def>

/// Object identity across reference types (the deviant is not compared).
template <class A, class B,
          std::enable_if_t<internal::IsRef<A>::value && internal::IsRef<B>::value, int> = 0>
bool operator==(const A& a, const B& b) noexcept {
    return a.isSameObject(b);
}
template <class A, class B,
          std::enable_if_t<internal::IsRef<A>::value && internal::IsRef<B>::value, int> = 0>
bool operator!=(const A& a, const B& b) noexcept {
    return !a.isSameObject(b);
}

namespace internal {

template <MetaclassId X, class Self>
ImmutableClass ImmutableRef<X, Self>::MetaClass() {
    return metaClassOf(X);
}

template <MetaclassId X, class Self>
ImmutableProperty ImmutableRef<X, Self>::MetaProperty::internalGetMetaProperty(unsigned index) {
    return metaPropertyOf(X, index);
}

ImmutableType metaTypeOf(const ObjectBase& object);
Deviant deviantOfModel(const ImmutableModel& model);
void destroyObject(ObjectBase& object, Deviant deviant);
std::string objectToString(const ObjectBase& object, Deviant deviant);

template <MetaclassId X, class Self>
ImmutableType ImmutableRef<X, Self>::getMetaType() const {
    return metaTypeOf(this->base());
}

template <MetaclassId X, class Self>
Self ImmutableRef<X, Self>::asDeviant(const ImmutableModel& model) const {
    this->base();
    return Self(this->impl_, deviantOfModel(model));
}

template <MetaclassId X, class Self>
Integer ImmutableRef<X, Self>::getByteSize() const {
    this->base();
    return Integer(static_cast<std::int32_t>(sizeof(Self)));
}

template <MetaclassId X, class Self>
String ImmutableRef<X, Self>::toString() const {
    return String(objectToString(this->base(), this->deviant_));
}

/// The clone (new when `target` is null) of `source` seen in `sourceDeviant`,
/// made in the model of `model` in its deviant.
ObjectBase* cloneObject(const ObjectBase& source, Deviant sourceDeviant, ObjectBase* target, Deviant targetDeviant,
                        const ObjectBase* model);

template <MetaclassId X, class Self>
typename MutableOfT<X>::type ImmutableRef<X, Self>::clone(const Model& target) const {
    ObjectBase* copy = cloneObject(this->base(), this->deviant_, nullptr, target.getDeviant(), &target.base());
    return typename MutableOfT<X>::type(static_cast<Interface*>(copy->castToMetaclass(X)), target.getDeviant());
}
template <MetaclassId X, class Self>
typename MutableOfT<X>::type ImmutableRef<X, Self>::clone(const Model& target, const CloneKind&) const {
    return clone(target);
}
template <MetaclassId X, class Self>
void ImmutableRef<X, Self>::cloneTo(const typename MutableOfT<X>::type& target) const {
    cloneObject(this->base(), this->deviant_, &target.base(), target.getDeviant(), nullptr);
}
template <MetaclassId X, class Self>
void ImmutableRef<X, Self>::cloneTo(const typename MutableOfT<X>::type& target, const CloneKind&) const {
    cloneTo(target);
}

template <MetaclassId X, class Self, class ImmBase>
Self MutableRef<X, Self, ImmBase>::asDeviant(const ImmutableModel& model) const {
    this->base();
    return Self(this->impl_, deviantOfModel(model));
}

template <MetaclassId X, class Self, class ImmBase>
void MutableRef<X, Self, ImmBase>::destroy() const {
    destroyObject(this->base(), this->deviant_);
}

} // namespace internal
} // namespace Q7R

#include <q7r/typed_members_impl.h>

namespace Q7R {
namespace internal {

template <MetaclassId X>
struct IntrospectiveEntries {
    static Object get(ReferenceCountingIntf* o, Deviant d, unsigned i) { return introspectiveGet(X, o, d, i); }
    static bool has(ReferenceCountingIntf* o, Deviant d, unsigned i) { return introspectiveHas(X, o, d, i); }
    static void set(ReferenceCountingIntf* o, Deviant d, unsigned i, const Object& v) { introspectiveSet(X, o, d, i, v); }
    static void add(ReferenceCountingIntf* o, Deviant d, unsigned i, const Object& v) { introspectiveAdd(X, o, d, i, v); }
    static void remove(ReferenceCountingIntf* o, Deviant d, unsigned i) { introspectiveRemove(X, o, d, i); }
    static int count(ReferenceCountingIntf* o, Deviant d, unsigned i) { return introspectiveCount(X, o, d, i); }
    static Sequence<Object> sequenceGet(ReferenceCountingIntf* o, Deviant d, unsigned i, bool imm) {
        return introspectiveSequenceGet(X, o, d, i, imm);
    }
};

template <MetaclassId X>
const IntrospectiveMethods IntfT<X>::sIntrospectiveMethods = {
    &IntrospectiveEntries<X>::get,    &IntrospectiveEntries<X>::has,         &IntrospectiveEntries<X>::set,
    &IntrospectiveEntries<X>::add,    &IntrospectiveEntries<X>::remove,      &IntrospectiveEntries<X>::count,
    &IntrospectiveEntries<X>::sequenceGet, X};

} // namespace internal

#define Q7R_METACLASS(Name, IsAbstract, Supers) extern template struct internal::IntrospectiveEntries<MetaclassId::Name>;
#include <q7r/metaclasses.def>

} // namespace Q7R

