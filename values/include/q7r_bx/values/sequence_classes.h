// values/include/q7r_bx/values/sequence_classes.h - the class infos of the
// value sequence host classes and their registration, over an element row.
//
// One class info serves every value sequence and iterator class
// ("Q7R.SequenceOf<T>", "Q7R.ImmutableSequenceOf<T>", and for rows that have
// them "Q7R.<T>Iterator", "Q7R.<T>ImmutableIterator"): names and descriptions
// are the class metadata base's, the methods the one table's
// (sequence_methods.def), bound to the row's SequenceKind. The primitive rows
// register no iterator classes.
#pragma once

#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/values/value_sequence_kind.h>

#include <q7r_bx/core/class_meta_data.h>

namespace Q7R::bx {

/// What the four classes of an element row are made of.
struct ValueClassRow {
    const ElementNames* names;
    const char* hostType;            ///< the element's host type in signatures
    bool hasIteratorClasses;
    bool iteratorImmutable[2];       ///< announcement flag of iterators from [mutable, read-only] sequences
    const SequenceKind* kind;
    bool iteratorMethodTexts = true; ///< the iterator methods carry the table's descriptions
};

/// The class info of one value sequence or iterator class.
class ValueSequenceClassInfo final : public ClassMetaData {
public:
    enum class Role { Sequence, ImmutableSequence, Iterator, ImmutableIterator };
    ValueSequenceClassInfo(const ValueClassRow& row, Role role);
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;

private:
    ValueClassRow row_;
    Role role_;
    SequenceClass context_;
};

/// The row of element type T.
template <class T>
ValueClassRow valueClassRow() {
    using Traits = ElementTraits<T>;
    return {&Traits::names,
            Traits::hostType,
            Traits::hasIteratorClasses,
            {Traits::iteratorImmutableFlag(false), Traits::iteratorImmutableFlag(true)},
            &valueSequenceKind<T>(),
            IteratorMethodTexts<Traits>::value};
}

/// Hands a class info to the package, or registers it outside any package
/// when there is none. The host owns it from then on.
void addClassInfo(vplx::PLXPackage* package, vplx::PLXClassInfo* info);

/// The sequence classes of a row, mutable first, then (for rows that have
/// them) the iterator classes, mutable first.
void registerValueSequenceClasses(vplx::PLXPackage* package, const ValueClassRow& row);

template <class T>
void registerValueSequenceClasses(vplx::PLXPackage* package) {
    registerValueSequenceClasses(package, valueClassRow<T>());
}

} // namespace Q7R::bx
