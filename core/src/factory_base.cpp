// core/src/factory_base.cpp - the factory base's add operations and the
// adapters they make (getter, setter, has, remove, meta-property,
// constructor, property).
#include <q7r_bx/core/factory_base.h>

#include <q7r_bx/core/call_boundary.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/messages.h>

#include <cstring>
#include <string>

namespace Q7R {
namespace bx {

bool isImmutableClassName(const char* name) noexcept {
    if (name == nullptr) return false;
    static constexpr char kPrefix[] = "Immutable";
    static constexpr std::size_t kLength = sizeof(kPrefix) - 1;
    if (std::strncmp(name, kPrefix, kLength) == 0) return true;
    for (const char* dot = std::strchr(name, '.'); dot != nullptr; dot = std::strchr(dot + 1, '.'))
        if (std::strncmp(dot + 1, kPrefix, kLength) == 0) return true;
    return false;
}

namespace {
/// The value read through a table: a sequence (multi-valued) or a single
/// object, announced into `out` as the getter and the property read do.
void readProperty(const IntrospectiveMethods* methods, std::uint32_t index, const ClassObject& object,
                  const char* valueTypeName, bool isImmutable, bool isMultiValued, vplx::Slot& out) {
    const ImmutableClassObject self(object);
    ReferenceCountingIntf* impl = self.getImpl();
    if (isMultiValued) {
        Sequence<Object> sequence = methods->sequenceGet(impl, self.getDeviant(), index, false);
        // A host object standing for no sequence would only fail later, on
        // its first use.
        if (sequence.getImpl() == nullptr) raise(Msg::NullRef);
        announceToHost(sequence.getImpl(), sequence.getDeviant(), isImmutable, out, vplx::PLXNameID(valueTypeName));
        return;
    }
    Object value = methods->get(impl, self.getDeviant(), index);
    if (isImmutable)
        immutableObjectToHostByDynamicName(ImmutableObject(value), out);
    else
        objectToHostByDynamicName(std::move(value), out);
}

/// The value of a reference set. Only an empty array gives the null value
/// that clears the property; anything else must stand for a changeable
/// metamodel object (the library then checks its metaclass), else the set is
/// refused before the library is reached, naming `method`'s argument
/// `position` of type `type`: a host object of another class (by the one
/// checked conversion), and a read-only view, whose object the property
/// would hand out changeable again.
Object valueArgument(const qvArray* input, const char* method, std::size_t position, const char* type) {
    Object value;
    const qvKind kind = qvGetKind(input);
    if (kind == qvKindEmpty || (kind == qvKindObject && qvGetNumberOfElements(input) == 0)) return value;
    vplx::PLXInterfacePtr object = kind == qvKindObject ? objectInput(input) : vplx::PLXInterfacePtr();
    if (object && !DeviantRegistry::isImmutableHandle(object->getHandle(detail::rootClassName()))) {
        std::pair<NSInterface::ObjectIntf*, Deviant> found;
        if (detail::lookUpObject(*object, detail::rootClassName(), nullptr, found) == detail::Lookup::Taken)
            value = Object(found.first, found.second);
    }
    if (value.getImpl() == nullptr) raiseArgumentType(method, position, type);
    return value;
}

/// The object behind a host object for the accessors; null refused before
/// the table is reached. The handle is looked up under the package root,
/// which every host object of the package answers: the immutable classes do
/// not list "Q7R.ClassObject" among their superclasses, so a lookup under
/// that name would miss every immutable object.
ClassObject boundObject(const vplx::PLXInterface* object) {
    ClassObject self;
    if (object != nullptr) referenceFromHost(self, *object, detail::rootClassName());
    if (self.getImpl() == nullptr) raise(Msg::NullRef);
    return self;
}

/// The declared type of an accessor's object input (its first), or null
/// for an accessor without a signature.
const char* selfTypeOf(const vplx::factory::VplxMethod& accessor) {
    const vplx::PLXMethodSignature* signature = accessor.signature();
    if (signature == nullptr || signature->inputs().empty()) return nullptr;
    return signature->inputs()[0].type.c_str();
}
} // namespace

// ---------------------------------------------------------------------------
// Adapters

Q7rbxAccessor::Q7rbxAccessor(const char* name, vplx::factory::MethodAttributes attributes,
                             const IntrospectiveMethods* methods, std::uint32_t propertyIndex)
    : VplxMethod(name, attributes, ""), methods_(methods), propertyIndex_(propertyIndex) {}

Q7rbxAccessor::~Q7rbxAccessor() = default;

ClassObject Q7rbxAccessor::takeObject(const vplx::Slot* inputs) const {
    vplx::PLXInterfacePtr object = objectInput(inputs[0].array());
    // The root lookup also answers for immutable host objects: an accessor
    // of a changeable class (a static call) takes no read-only view, whose
    // results it would hand out changeable.
    const char* declared = selfTypeOf(*this);
    if (object && declared != nullptr) {
        if (!isImmutableClassName(declared)) refuseViewWhereChangeable(*object, declared);
        refuseOtherClassOf(*object, declared);
    }
    return boundObject(object.get());
}

void Q7rbxAccessor::refuseOtherClassOf(const vplx::PLXInterface& object, const char* declared) const {
    if (declaredNames_[0].empty()) {
        declaredNames_[0] = vplx::PLXNameID(declared);
        // "Q7R.ImmutableX" also takes the changeable "Q7R.X" of the same object.
        std::string changeable(declared);
        const std::size_t at = changeable.find(".Immutable");
        if (at != std::string::npos) changeable.erase(at + 1, 9);
        declaredNames_[1] = vplx::PLXNameID(changeable);
    }
    const vplx::PLXNameID objectClass = object.getClassName();
    if (objectClass == declaredNames_[0] || objectClass == declaredNames_[1]) return;
    if (object.getHandle(declaredNames_[0]) != nullptr || object.getHandle(declaredNames_[1]) != nullptr) return;
    detail::refuseOtherClass(object, declared);
}

ClassObject Q7rbxAccessor::takeChangeableObject(const vplx::Slot* inputs) const {
    // The root lookup also answers for immutable host objects: a mutable
    // class's setter or remover reached with one must not change it.
    if (vplx::PLXInterfacePtr object = objectInput(inputs[0].array()))
        refuseReadOnlyView(*object, detail::rootClassName());
    return takeObject(inputs);
}

Q7rbxGetter::Q7rbxGetter(const char* name, vplx::factory::MethodAttributes attributes,
                         const IntrospectiveMethods* methods, std::uint32_t propertyIndex, const char* valueTypeName,
                         bool isImmutable, bool isMultiValued)
    : Q7rbxAccessor(name, attributes, methods, propertyIndex),
      valueTypeName_(valueTypeName),
      isImmutable_(isImmutable),
      isMultiValued_(isMultiValued) {}

Q7rbxGetter::~Q7rbxGetter() = default;

void Q7rbxGetter::invoke(const vplx::PLXClient*, std::uint32_t* outputCount, vplx::Slot* outputs,
                         std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCall(getName(), 1, inputCount, [&] {
        const ClassObject self = takeObject(inputs);
        readProperty(methods_, propertyIndex_, self, valueTypeName_, isImmutable_, isMultiValued_, outputs[0]);
        *outputCount = 1;
    });
}

#define Q7RBX_DEFINE_TABLE_ACCESSOR_DESTRUCTOR(Name) Name::~Name() = default;
Q7RBX_TABLE_ACCESSORS(Q7RBX_DEFINE_TABLE_ACCESSOR_DESTRUCTOR)
#undef Q7RBX_DEFINE_TABLE_ACCESSOR_DESTRUCTOR

void Q7rbxSetter::invoke(const vplx::PLXClient*, std::uint32_t* outputCount, vplx::Slot*,
                         std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCall(getName(), 2, inputCount, [&] {
        const ClassObject self = takeChangeableObject(inputs);
        const Object value =
            valueArgument(inputs[1].array(), getName(), 2, signature()->inputs()[1].type.c_str());
        methods_->set(self.getImpl(), self.getDeviant(), propertyIndex_, value);
        *outputCount = 0;
    });
}

void Q7rbxHas::invoke(const vplx::PLXClient*, std::uint32_t* outputCount, vplx::Slot* outputs,
                      std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCall(getName(), 1, inputCount, [&] {
        const ImmutableClassObject self(takeObject(inputs));
        outputs[0].setLogical(methods_->has(self.getImpl(), self.getDeviant(), propertyIndex_));
        markResult(outputCount);
    });
}

void Q7rbxRemove::invoke(const vplx::PLXClient*, std::uint32_t*, vplx::Slot*, std::uint32_t inputCount,
                         vplx::Slot* inputs) {
    hostCall(getName(), 1, inputCount, [&] {
        const ImmutableClassObject self(takeChangeableObject(inputs));
        methods_->remove(self.getImpl(), self.getDeviant(), propertyIndex_);
    });
}

Q7rbxMetaProperty::Q7rbxMetaProperty(const char* name, MetaPropertyFunction function, std::uint32_t propertyIndex)
    : VplxMethod(name, methodFlagStatic(), ""), metaPropertyFunction_(function), propertyIndex_(propertyIndex) {}

Q7rbxMetaProperty::~Q7rbxMetaProperty() = default;

void Q7rbxMetaProperty::invoke(const vplx::PLXClient*, std::uint32_t* outputCount, vplx::Slot* outputs,
                               std::uint32_t inputCount, vplx::Slot*) {
    hostCall(getName(), 0, inputCount, [&] {
        immutableObjectToHostByDynamicName(metaPropertyFunction_(propertyIndex_), outputs[0]);
        *outputCount = 1;
    });
}

Q7rbxConstructor::Q7rbxConstructor(const char* name, const char* className)
    : VplxMethod(name, vplx::factory::MethodAttributes(), ""), className_(className) {}

Q7rbxConstructor::~Q7rbxConstructor() = default;

void Q7rbxConstructor::invoke(const vplx::PLXClient*, std::uint32_t* outputCount, vplx::Slot* outputs,
                              std::uint32_t inputCount, vplx::Slot*) {
    hostCall(getName(), 0, inputCount, [&] {
        vplx::PLXInterfacePtr underConstruction = plxiGetArrayElement(outputs[0].array(), 0);
        if (underConstruction) (void)underConstruction->getHandle(vplx::PLXNameID(className_));
        markResult(outputCount);
    });
}

Q7rbxProperty::Q7rbxProperty(const char* name, const IntrospectiveMethods* methods, std::uint32_t propertyIndex,
                             const char* valueTypeName, bool isImmutable, bool isMultiValued, bool isReadOnly,
                             vplx::factory::PropertyAttributes attributes)
    : PropertyImplBase(name, "", attributes | kPropertyListed),
      methods_(methods),
      propertyIndex_(propertyIndex),
      valueTypeName_(valueTypeName),
      isImmutable_(isImmutable),
      isMultiValued_(isMultiValued),
      isReadOnly_(isReadOnly) {}

Q7rbxProperty::~Q7rbxProperty() = default;

qvArray* Q7rbxProperty::getDefaultValue() const { return nullptr; }

vplx::PLXDataTypePtr Q7rbxProperty::getDataType() const { return vplx::PLXDataTypePtr(valueTypeName_); }

vplx::MemberAccess Q7rbxProperty::getSetAccess() const {
    return isReadOnly_ ? vplx::MemberAccessNone : PropertyImplBase::getSetAccess();
}

qvArray* Q7rbxProperty::getValue(vplx::PLXInterface* object) {
    return hostCall(getName(), 0, 0, [&] {
        const ClassObject self = boundObject(object);
        vplx::Slot out;
        readProperty(methods_, propertyIndex_, self, valueTypeName_, isImmutable_, isMultiValued_, out);
        return out.array();
    });
}

void Q7rbxProperty::setValue(vplx::PLXInterface* object, qvArray* value) {
    hostCall(getName(), 0, 0, [&] {
        if (isMultiValued_) raise(Msg::SetMultiValued);
        if (isReadOnly_) raise(Msg::SetReadOnly);
        const ClassObject self = boundObject(object);
        // The kind check of every host property set (a text, a number, a
        // logical is no object value) is the host's: its refusal is shown as
        // the host words it. Then the object check of the reference sets.
        callHost([&] { (void)vplx::slotFromArray(vplx::PLXNameID(valueTypeName_), value); });
        const Object converted = valueArgument(value, kPropertySetName, 1, valueTypeName_);
        methods_->set(self.getImpl(), self.getDeviant(), propertyIndex_, converted);
    });
}

void Q7rbxProperty::releaseValue(vplx::PLXInterface*, qvArray* value) { qvDestroyArray(value); }

// ---------------------------------------------------------------------------
// The factory base

Q7rbxFactoryBase::Q7rbxFactoryBase(vplx::PLXClass* cls, const vplx::PLXClient*) noexcept : class_(cls) {}

namespace {
/// Gives a method its signature in call order (shared with every method of
/// the same signature) and hands it to the class.
void addWithSignature(vplx::PLXClass* cls, vplx::factory::VplxMethod* method,
                      std::initializer_list<vplx::PLXMethodSignature::ArgumentView> inputs,
                      std::initializer_list<vplx::PLXMethodSignature::ArgumentView> outputs) {
    method->signature()->assignShared(inputs.begin(), inputs.size(), outputs.begin(), outputs.size());
    cls->addMethod(method);
}
} // namespace

void Q7rbxFactoryBase::addConstructor(const char* className) {
    addWithSignature(class_, new Q7rbxConstructor(class_->getName(), className), {}, {{className, "object"}});
}

void Q7rbxFactoryBase::addGetMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                                    std::uint32_t propertyIndex, const char* valueTypeName, bool multiValued,
                                    vplx::factory::MethodAttributes attributes) {
    addWithSignature(class_,
                     new Q7rbxGetter(name, attributes, methods, propertyIndex, valueTypeName,
                                     isImmutableClassName(className), multiValued),
                     {{className, "self"}}, {{valueTypeName, "value"}});
}

void Q7rbxFactoryBase::addSetMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                                    std::uint32_t propertyIndex, const char* valueTypeName, const char* argumentName,
                                    vplx::factory::MethodAttributes attributes) {
    addWithSignature(class_, new Q7rbxSetter(name, attributes, methods, propertyIndex),
                     {{className, "self"}, {valueTypeName, argumentName != nullptr ? argumentName : ""}}, {});
}

void Q7rbxFactoryBase::addHasMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                                    std::uint32_t propertyIndex, vplx::factory::MethodAttributes attributes) {
    addWithSignature(class_, new Q7rbxHas(name, attributes, methods, propertyIndex), {{className, "self"}},
                     {{"logical scalar", "value"}});
}

void Q7rbxFactoryBase::addRemoveMethod(const char* name, const char* className, const IntrospectiveMethods* methods,
                                       std::uint32_t propertyIndex, vplx::factory::MethodAttributes attributes) {
    addWithSignature(class_, new Q7rbxRemove(name, attributes, methods, propertyIndex), {{className, "self"}}, {});
}

void Q7rbxFactoryBase::addMetaProperty(const char* name, MetaPropertyFunction metaPropertyFunction,
                                       std::uint32_t propertyIndex) {
    addWithSignature(class_, new Q7rbxMetaProperty(name, metaPropertyFunction, propertyIndex), {},
                     {{"Q7R.ImmutableProperty", "meta-property"}});
}

void Q7rbxFactoryBase::addProperty(const char* name, const char* className, const IntrospectiveMethods* methods,
                                   std::uint32_t propertyIndex, const char* valueTypeName, bool multiValued,
                                   bool readOnly, vplx::factory::PropertyAttributes propertyAttributes) {
    class_->addProperty(new Q7rbxProperty(name, methods, propertyIndex, valueTypeName,
                                          isImmutableClassName(className), multiValued, readOnly,
                                          propertyAttributes));
}

namespace {
void refusingInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient*, std::uint32_t*,
                     vplx::Slot*, std::uint32_t inputCount, vplx::Slot*) {
    hostCall(method.getName(), 0, inputCount, [&] { raise(method.body<Msg>()); });
}
} // namespace

void addRefusedMethod(vplx::PLXClass* cls, const char* name, const char* className, const char* outputType,
                      Msg message, vplx::factory::MethodAttributes attributes) {
    auto* record = new vplx::factory::impl::MethodImpl(name, attributes, "");
    record->setInvoker(&refusingInvoker);
    record->setBody(message);
    const char* types[] = {className};
    vplx::factory::impl::Invoker::createSignatureFromList("", outputType, types, 1, record->signature());
    cls->addMethod(record);
}

} // namespace bx
} // namespace Q7R
