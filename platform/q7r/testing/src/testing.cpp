// platform/q7r/testing/src/testing.cpp - the test factory (see testing.h).
#include "q7r/testing.h"

#include <q7r/model_core.h>
#include <qv/qv.h>
#include <vplx/vplx.h>

#include <optional>

namespace Q7R {
namespace testing {
namespace {

std::optional<Model>& defaultModelSlot() {
    static std::optional<Model>* slot = new std::optional<Model>;  // released by releaseDefaultModel
    return *slot;
}

int nextSerial() {
    static int n = 0;
    return ++n;
}

} // namespace

Model makeModel(const std::string& uri) { return createModel(String(uri)); }

Object makeObject(const Model& model, const std::string& metaclass, const Values& values) {
    const MetaclassInfo* c = findMetaclass(metaclass);
    if (c == nullptr) q7rAssertAlways(("Unknown metaclass " + metaclass).c_str());
    if (model.isNull()) throwNullRef();
    Object made;
    if (c->conformsTo(MetaclassId::Model)) {
        Model fresh = internal::createModelOf(
            c->id, String("urn:q7r-testing:" + std::string(c->name) + std::to_string(nextSerial())));
        made = Object(fresh);
    } else {
        made = model.createObject(c->id);
    }
    ClassObject asClassObject = narrowCast<ClassObject>(made);
    if (asClassObject.isNull()) return made;  // Object itself has no properties
    bool named = false;
    for (const auto& v : values) named = named || v.first == "Name";
    if (!named && c->conformsTo(MetaclassId::NamedElement))
        asClassObject.setValueFromText("Name", String(std::string(c->name) + std::to_string(nextSerial())));
    for (const auto& v : values) asClassObject.setValueFromText(String(v.first), String(v.second));
    return made;
}

qvArray* announce(const ImmutableObject& object, bool immutable) {
    if (object.isNull()) throwNullRef();
    ReferenceCountingIntf* rc = object.getImpl();
    void* handle = DeviantRegistry::getId(rc, object.getDeviant(), immutable);
    const MetaclassInfo& c = object.base().metaclass();
    bool isNew = false;
    qvArray* host = vplx::factory::basic::BindingRegistry::announce(
        handle, vplx::PLXNameID(immutable ? c.immutableHostName : c.hostName), isNew);
    if (isNew) {
        rc->incRef();  // belongs to the host object from now on
        DeviantRegistry::bind(handle);
    }
    return host;
}

Model modelFromHost(const qvArray* modelArray) {
    if (modelArray == nullptr || qvGetNumberOfElements(modelArray) == 0) return Model();
    vplx::PLXInterfacePtr element = omGetArrayElement(modelArray, 0);
    if (!element) return Model();
    void* handle = nullptr;
    for (const char* name : {"Q7R.Model", "Q7R.ImmutableModel", "Q7R.MetaModel", "Q7R.Object"}) {
        handle = element->getHandle(vplx::PLXNameID(name));
        if (handle != nullptr) break;
    }
    auto info = DeviantRegistry::getVariantInfo(handle);
    if (info.first == nullptr) return Model();
    void* p = info.first->cast(CooperativeVisitor::internal::classInfoOf<NSInterface::ModelIntf>());
    return Model(static_cast<NSInterface::ModelIntf*>(p), info.second);
}

Model defaultModel() {
    std::optional<Model>& slot = defaultModelSlot();
    if (!slot) slot = makeModel("urn:q7r-testing:default");
    return *slot;
}

void releaseDefaultModel() { defaultModelSlot().reset(); }

ValueObject makeValueObject(const std::string& text) {
    // The meta model's primitive type Boolean: the type of the meta-property
    // IsReadOnly.
    ImmutableTypedElement isReadOnly = ImmutableProperty::MetaProperty::internalGetMetaProperty(1);
    const ImmutableDataType boolean = narrowCast<ImmutableDataType>(ImmutableObject(isReadOnly.getOne("Type")));
    return ValueObject::make(boolean, String(text));
}

qvArray* announceValueObject(const ImmutableValueObject& value, bool immutable) {
    if (value.isNull()) throwNullRef();
    ReferenceCountingIntf* rc = value.getImpl();
    void* handle = DeviantRegistry::getId(rc, value.getDeviant(), immutable);
    bool isNew = false;
    qvArray* host = vplx::factory::basic::BindingRegistry::announce(
        handle, vplx::PLXNameID(immutable ? "Q7R.ImmutableValueObject" : "Q7R.ValueObject"), isNew);
    if (isNew) {
        rc->incRef();  // belongs to the host object from now on
        DeviantRegistry::bind(handle);
    }
    return host;
}

StereotypeObject applyStereotype(const ClassObject& base, const ImmutableStereotype& stereotype) {
    if (base.isNull() || stereotype.isNull()) throwNullRef();
    internal::ObjectBase& element = base.base();
    const Deviant deviant = base.getDeviant();
    element.readState(deviant);  // raises for an object the deviant does not hold
    if (element.model() == nullptr) throwNullRef();
    internal::ObjectBase* made = element.model()->createObject(MetaclassId::StereotypeObject, deviant);
    made->setMetaStereotype(&stereotype.base());
    // The base element's applied instances follow (the two are opposite ends).
    made->setValues(deviant, made->slotFor(MetaclassId::StereotypeObject, 1), {internal::Value(internal::SlotRef(&element))});
    return StereotypeObject(
        static_cast<NSInterface::StereotypeObjectIntf*>(made->castToMetaclass(MetaclassId::StereotypeObject)), deviant);
}

namespace {

/// The library object a host object array stands for (element 0, asked
/// under its own class name), narrowed to R; null when there is none.
template <class R>
R boundObject(const qvArray* array) {
    if (array == nullptr || qvGetNumberOfElements(array) == 0) return R();
    vplx::PLXInterfacePtr element = omGetArrayElement(array, 0);
    if (!element) return R();
    auto info = DeviantRegistry::getVariantInfo(element->getHandle(element->getClassName()));
    if (info.first == nullptr) return R();
    void* p = info.first->cast(CooperativeVisitor::internal::classInfoOf<typename R::Interface>());
    return R(static_cast<typename R::Interface*>(p), info.second);
}

} // namespace

qvArray* applyStereotype(const qvArray* stereotypeArray, const qvArray* elementArray) {
    const Stereotype stereotype = boundObject<Stereotype>(stereotypeArray);
    if (stereotype.isNull()) q7rAssertAlways("applyStereotype: the first argument is no stereotype");
    const ClassObject element = boundObject<ClassObject>(elementArray);
    if (element.isNull()) q7rAssertAlways("applyStereotype: the second argument is no class object");
    return announce(ImmutableObject(applyStereotype(element, stereotype)), false);
}

qvArray* make(const std::string& metaclass, const qvArray* modelArray) {
    if (metaclass == "ValueObject" || metaclass == "Q7R.ValueObject")
        return announceValueObject(makeValueObject("true"), false);
    Model model = modelArray != nullptr && qvGetNumberOfElements(modelArray) != 0 ? modelFromHost(modelArray) : defaultModel();
    return announce(ImmutableObject(makeObject(model, metaclass)), false);
}

} // namespace testing
} // namespace Q7R
