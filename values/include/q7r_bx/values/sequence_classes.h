// values/include/q7r_bx/values/sequence_classes.h - the class infos of the
// value sequence host classes and their registration, over an element row.
//
// SequenceWrapper<T> stands for "Q7R.SequenceOf<T>", ImmutableSequenceWrapper<T>
// for "Q7R.ImmutableSequenceOf<T>": names, descriptions and the release of a
// bound sequence are the class metadata base's; each adds only its method
// table. The iterator names of a row have class infos (IteratorWrapper,
// ImmutableIteratorWrapper: "clone", "eq", "ne", "getNext", "getPrev",
// "item") only when the row says so (hasIteratorClasses); the primitive rows
// register none.
#pragma once

#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/values/sequence_methods.h>

#include <q7rbx/class_meta_data.h>

namespace Q7R::bx {

template <class T>
class SequenceWrapper final : public ClassMetaData {
public:
    using Traits = ElementTraits<T>;
    SequenceWrapper() : ClassMetaData(Traits::names.mutableInfoName, Traits::names.mutableDescription) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        ValueSequenceBinding::initializeSequenceClass<Traits>(cls);
    }
};

template <class T>
class ImmutableSequenceWrapper final : public ClassMetaData {
public:
    using Traits = ElementTraits<T>;
    ImmutableSequenceWrapper()
        : ClassMetaData(Traits::names.immutableInfoName, Traits::names.immutableDescription) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        ValueSequenceBinding::initializeImmutableSequenceClass<Traits>(cls);
    }
};

/// The iterator host classes of rows that have them; Immutable picks
/// "Q7R.<T>ImmutableIterator" (handed out by the read-only sequence class).
template <class T, bool Immutable>
class ValueIteratorWrapper final : public ClassMetaData {
public:
    using Traits = ElementTraits<T>;
    static_assert(Traits::hasIteratorClasses, "this element row registers no iterator classes");
    ValueIteratorWrapper()
        : ClassMetaData(Immutable ? Traits::names.immutableIteratorInfoName : Traits::names.iteratorInfoName,
                        Immutable ? Traits::names.immutableIteratorDescription : Traits::names.iteratorDescription) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        ValueSequenceBinding::initializeIteratorClass<Traits, Immutable>(cls);
    }
};
template <class T>
using IteratorWrapper = ValueIteratorWrapper<T, false>;
template <class T>
using ImmutableIteratorWrapper = ValueIteratorWrapper<T, true>;

/// Hands a class info to the package, or registers it outside any package
/// when there is none. The host owns it from then on.
void addClassInfo(vplx::PLXPackage* package, vplx::PLXClassInfo* info);

/// The sequence classes of T, mutable first, then (for rows that have them)
/// the iterator classes, mutable first.
template <class T>
void registerValueSequenceClasses(vplx::PLXPackage* package) {
    addClassInfo(package, new SequenceWrapper<T>());
    addClassInfo(package, new ImmutableSequenceWrapper<T>());
    if constexpr (ElementTraits<T>::hasIteratorClasses) {
        addClassInfo(package, new IteratorWrapper<T>());
        addClassInfo(package, new ImmutableIteratorWrapper<T>());
    }
}

} // namespace Q7R::bx
