// values/src/value_objects.cpp - "Q7R.ValueObject" and "Q7R.ImmutableValueObject":
// the element classes' records and the lookup of their host objects. Their
// sequence and iterator classes, which hold value objects on the reference
// sequences' implementations, are sequences/' (value_object_sequences.cpp).
#include <q7r_bx/values/value_objects.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/registration.h>
#include <q7r_bx/core/routines.h>

#include <utility>

namespace Q7R {
namespace bx {

namespace detail {

Lookup boundValueObject(const vplx::PLXInterface& object, const vplx::PLXNameID& className,
                        std::pair<NSInterface::ValueObjectIntf*, Deviant>& found) {
    // The one checked conversion: the read-only view also takes the
    // changeable host object of the same value object.
    const bool readOnly = className == valueObjectHostName<ImmutableValueObject>();
    return lookUpObject(object, className, readOnly ? &valueObjectHostName<ValueObject>() : nullptr, found);
}

} // namespace detail

namespace {

// ---------------------------------------------------------------------------
// The element classes

/// "isvalid": a null reference answers false (the library's answer).
template <class T>
bool isValidValueObject(T value) {
    return value.isValid();
}

template <class T>
class ValueObjectClassInfo final : public ClassMetaData {
public:
    static constexpr bool kMutable = std::is_same_v<T, ValueObject>;

    ValueObjectClassInfo() : ClassMetaData(kMutable ? "ValueObject" : "ImmutableValueObject", "") {}

    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) override {
        cls->addSuperclass(vplx::PLXNameID(kMutable ? "Q7R.Object" : "Q7R.ImmutableObject"), true, false, true);
        addMethod<T>(cls, "toString", &ImmutableValueObject::toString);
        cls->addMethod(detail::makeGenericMethod("isvalid", {}, false, "", &isValidValueObject<T>,
                                                 std::make_index_sequence<1>()));
        addMethod<T>(cls, "getMetaDataType", &ImmutableValueObject::getMetaDataType);
        if constexpr (kMutable) addGetMetaTypeMethod(cls, methodFlagSealed());
    }
};

} // namespace

void addValueObjectElementClasses(vplx::PLXPackage& package) {
    package.addClass(new ValueObjectClassInfo<ImmutableValueObject>());
    package.addClass(new ValueObjectClassInfo<ValueObject>());
}

} // namespace bx
} // namespace Q7R
