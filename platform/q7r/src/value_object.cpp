// platform/q7r/src/value_object.cpp - the one implementation of value objects.
#include "q7r/value_object.h"

#include <zr/live_counts.h>

namespace Q7R {
namespace {

zr::LiveCounter gValueObjects("q7r.value_objects");

class ValueObjectImpl final : public NSInterface::ValueObjectIntf {
public:
    ValueObjectImpl(const ImmutableDataType& type, String text) : type_(type), text_(std::move(text)) {
        bind(MetaclassId::Object, nullptr, false);
        markValueObject();
        gValueObjects.inc();
    }
    ~ValueObjectImpl() override { gValueObjects.dec(); }

    String toString() const override { return text_; }
    ImmutableDataType getMetaDataType() const override { return type_; }

    void* cast(const CooperativeVisitor::internal::ClassInfo& info) override {
        if (info == CooperativeVisitor::internal::classInfoOf<NSInterface::ValueObjectIntf>())
            return static_cast<NSInterface::ValueObjectIntf*>(this);
        return ObjectBase::cast(info);
    }
    void* castToMetaclass(MetaclassId id) override {
        return id == MetaclassId::Object ? static_cast<NSInterface::ObjectIntf*>(this) : nullptr;
    }
    bool isValid(Deviant) const override { return true; }
    bool existsIn(Deviant) const override { return true; }

private:
    ImmutableDataType type_;
    String text_;
};

} // namespace

ValueObject ValueObject::make(const ImmutableDataType& type, const String& text) {
    if (type.isNull()) throwNullRef();
    return ValueObject(new ValueObjectImpl(type, text), type.getDeviant());
}

ImmutableType ImmutableValueObject::getMetaType() const { return checked()->getMetaDataType(); }

bool operator==(const ImmutableValueObject& a, const ImmutableValueObject& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.getImpl() == b.getImpl()) return true;
    return a.getMetaDataType() == b.getMetaDataType() && a.toString() == b.toString();
}

} // namespace Q7R
