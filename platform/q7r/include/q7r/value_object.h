// platform/q7r/include/q7r/value_object.h - value objects: a value of a data
// type (a primitive type or enumeration of the meta model) held by reference,
// so that sequences and the host can share it like any object.
//
// A value object is also an Object (its ObjectIntf answers cast, counting and
// getMetaType); it belongs to no model and is valid in every deviant.
#pragma once

#include <q7r/refs.h>

namespace Q7R {

namespace NSInterface {
/// The interface of a value object (not a metaclass of the table).
class ValueObjectIntf : public virtual ObjectIntf {
public:
    /// The text of the value ("42", "true", "Public", any text).
    virtual String toString() const = 0;
    /// The data type the value belongs to.
    virtual ImmutableDataType getMetaDataType() const = 0;

protected:
    ValueObjectIntf() = default;
    ~ValueObjectIntf() override = default;
};
} // namespace NSInterface

/// A counted reference over an interface pointer type P and a deviant: the
/// frame of references to objects outside the metaclass table.
template <class P>
class RefBase {
public:
    RefBase() noexcept = default;
    RefBase(P impl, Deviant deviant) noexcept : impl_(impl), deviant_(deviant) {
        if (impl_ != nullptr) impl_->incRef();
    }
    RefBase(const RefBase& other) noexcept : RefBase(other.impl_, other.deviant_) {}
    RefBase& operator=(const RefBase& other) noexcept {
        if (other.impl_ != impl_) {
            if (other.impl_ != nullptr) other.impl_->incRef();
            if (impl_ != nullptr) impl_->decRef();
            impl_ = other.impl_;
        }
        deviant_ = other.deviant_;
        return *this;
    }
    ~RefBase() {
        if (impl_ != nullptr) impl_->decRef();
    }

    P getImpl() const noexcept { return impl_; }
    Deviant getDeviant() const noexcept { return deviant_; }
    bool isNull() const noexcept { return impl_ == nullptr; }
    /// Not null and the object valid in the reference's deviant.
    bool isValid() const { return impl_ != nullptr && impl_->isValid(deviant_); }

protected:
    P checked() const {
        if (impl_ == nullptr) throwNullRef();
        return impl_;
    }

    P impl_ = nullptr;
    Deviant deviant_;
};

/// Read-only view of a value object.
class ImmutableValueObject : public RefBase<NSInterface::ValueObjectIntf*> {
public:
    using Interface = NSInterface::ValueObjectIntf;
    using RefBase::RefBase;

    String toString() const { return checked()->toString(); }
    ImmutableDataType getMetaDataType() const { return checked()->getMetaDataType(); }
    ImmutableType getMetaType() const;
    std::string getFullyQualifiedVplxTypeName() const { return "Q7R.ImmutableValueObject"; }
    operator ImmutableObject() const { return ImmutableObject(impl_, deviant_); }

    /// Equal values: the same data type and the same text (null equals null).
    friend bool operator==(const ImmutableValueObject& a, const ImmutableValueObject& b);
    friend bool operator!=(const ImmutableValueObject& a, const ImmutableValueObject& b) { return !(a == b); }
};

/// Changeable view of a value object (values do not change; the view exists
/// so that mutable sequences and properties can hold value objects).
class ValueObject : public ImmutableValueObject {
public:
    using ImmutableValueObject::ImmutableValueObject;

    std::string getFullyQualifiedVplxTypeName() const { return "Q7R.ValueObject"; }
    operator Object() const { return Object(impl_, deviant_); }

    /// A new value of `type` (a DataType of any model) from its text.
    static ValueObject make(const ImmutableDataType& type, const String& text);
};

namespace Generic {
template <>
struct ElementTraits<ValueObject> {
    static Ref toRef(const ValueObject& v) { return makeCountedRef(v.getImpl(), v.getDeviant()); }
    static ValueObject fromRef(const Ref& ref, Deviant d) {
        auto* rc = static_cast<ReferenceCountingIntf*>(ref.value());
        void* p = rc != nullptr ? rc->cast(CooperativeVisitor::internal::classInfoOf<NSInterface::ValueObjectIntf>()) : nullptr;
        return ValueObject(static_cast<NSInterface::ValueObjectIntf*>(p), d);
    }
    static bool equal(const ValueObject& a, const ValueObject& b) { return a == b; }
};
template <>
struct ElementTraits<ImmutableValueObject> {
    static Ref toRef(const ImmutableValueObject& v) { return makeCountedRef(v.getImpl(), v.getDeviant()); }
    static ImmutableValueObject fromRef(const Ref& ref, Deviant d) { return ElementTraits<ValueObject>::fromRef(ref, d); }
    static bool equal(const ImmutableValueObject& a, const ImmutableValueObject& b) { return a == b; }
};
} // namespace Generic

} // namespace Q7R
