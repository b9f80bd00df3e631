// platform/q7r/src/factory.cpp - new meta-models and factories, objects and
// values made from text, and the redefinition queries of redefinable
// elements.
#include <q7r/q7r.h>
#include <q7r/model_core.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Q7R {
namespace internal {

// Turns class and type names into new objects and values, and answers whether one element may
// redefine another. An object is made by looking up its class, then finding the model to build in
// through the factory object; a value needs only its data type and the text. The redefinition
// queries compare properties or operations, or look for one owning classifier among the generals
// of the other. Failed look-ups raise, while the queries answer false for a null redefined
// element.
ImmutableDataType metaDataTypeNamed(const std::string& name);

namespace {

[[noreturn]] void cannotCreate(const std::string& className) {
    q7rAssertAlways(("createFromString: cannot create an object of class '" + className + "'").c_str());
}

/// The classifier owning an element in a deviant, if any: its one
/// redefinition context here.
const ObjectBase* contextOf(const ObjectBase& element, Deviant deviant) {
    const ObjectBase* owner = element.container(deviant);
    return owner != nullptr && owner->metaclass().conformsTo(MetaclassId::Classifier) ? owner : nullptr;
}

} // namespace

MetaModel newMetaModel() { return narrowCastImpl<MetaModel>(createModelOf(MetaclassId::MetaModel, String())); }

Factory newFactoryIn(const Model& model) {
    if (model.isNull()) throwNullRef();
    Factory factory = model.create<Factory>();
    // This reference is what workingModelOf reads first, so the new factory builds in the given
    // model.
    writeReference(factory, "Model", ImmutableObject(model));
    return factory;
}

Model workingModelOf(const ObjectBase& factoryObject, Deviant deviant) {
    const FactoryObject self(static_cast<NSInterface::FactoryObjectIntf*>(
                                 const_cast<ObjectBase&>(factoryObject).castToMetaclass(MetaclassId::FactoryObject)),
                             deviant);
    // An explicit Model reference wins; only when it is null does the model that the factory
    // object itself belongs to count.
    Model model = readReference<Model>(self, "Model");
    if (model.isNull()) model = narrowCastImpl<Model>(self.getModelOf());
    if (model.isNull()) q7rAssertAlways("The factory object belongs to no model");
    return model;
}

void checkStorableIn(const Model& model, MetaclassId cls, const char* property, const ImmutableObject& value) {
    const MetaclassInfo& info = metaclassInfo(cls);
    const int slot = info.slotOfName(property);
    // A negative slot means the class has no such property. The test must come before the cast
    // below, which would turn -1 into a huge index.
    if (slot < 0) q7rAssertAlways((std::string(info.name) + " has no property " + property).c_str());
    checkStorableReference(&coreOfModel(model.base()), model.getDeviant(), info,
                           *info.slots[static_cast<std::size_t>(slot)], &value.base());
}

Object createFromText(const ObjectBase& factoryObject, Deviant deviant, const std::string& className) {
    const MetaclassInfo* c = findMetaclass(className);
    // Unknown, abstract and model classes are refused with the same message. cannotCreate does not
    // return, so c is non-null in the next line.
    if (c == nullptr || c->isAbstract || c->conformsTo(MetaclassId::Model)) cannotCreate(className);
    return workingModelOf(factoryObject, deviant).createObject(c->id);
}

Object valueFromText(const std::string& typeName, const std::string& text) {
    const ImmutableDataType type = metaDataTypeNamed(typeName);
    if (type.isNull()) cannotCreate(typeName);
    return Object(ValueObject::make(type, String(text)));
}

bool consistentRedefinition(const ObjectBase& element, Deviant deviant, const ObjectBase* redefinee,
                            Deviant redefineeDeviant) {
    if (redefinee == nullptr) return false;
    // Anything that is neither a property nor an operation is never consistent, whatever the
    // redefined element is.
    if (element.metaclass().conformsTo(MetaclassId::Property)) return consistentProperties(element, deviant, *redefinee, redefineeDeviant);
    if (!element.metaclass().conformsTo(MetaclassId::Operation)) return false;
    return consistentOperations(element, deviant, *redefinee, redefineeDeviant);
}

bool validRedefinitionContext(const ObjectBase& element, Deviant deviant, const ObjectBase* redefined,
                              Deviant redefinedDeviant) {
    if (redefined == nullptr) return false;
    const ObjectBase* mine = contextOf(element, deviant);
    const ObjectBase* theirs = contextOf(*redefined, redefinedDeviant);
    // The redefining element's context specialises the redefined one's
    // (a context is not its own parent).
    if (mine == nullptr || theirs == nullptr) return false;
    // The generals are read in the redefining element's deviant and matched by object address;
    // redefinedDeviant serves only to find the other context.
    const std::vector<ObjectBase*> parents = allGeneralsOf(*mine, deviant);
    return std::find(parents.begin(), parents.end(), theirs) != parents.end();
}

} // namespace internal
} // namespace Q7R
