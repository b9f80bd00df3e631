// values/src/structured_values.cpp - "Q7R.Argument" and "Q7R.TestDefaultValue":
// their class infos and members, the heap copies their host objects own, and
// the registration of each value class with its sequence and iterator classes.
#include <q7r_bx/values/structured_values.h>

#include <q7r_bx/values/sequence_classes.h>
#include <q7r_bx/values/value_traits.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/call_boundary.h>
#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/messages.h>

#include <zr/live_counts.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace Q7R::bx {

namespace {

/// Heap copies of structured values bound to host objects.
zr::LiveCounter gStructuredValues("q7r_bx.structuredValues");

template <class T>
void announceCopy(T value, vplx::Slot& out) {
    auto copy = std::make_unique<T>(std::move(value));
    bool isNew = false;
    qvArray* host = vplx::factory::basic::BindingRegistry::announce(copy.get(), detail::structuredHostId<T>(), isNew);
    gStructuredValues.inc();
    copy.release();  // the host object owns it from here
    out.setArray(host);
}

/// Unbinds and destroys a value a host object owned.
template <class T>
void letGoOfValue(T* value) {
    vplx::factory::basic::BindingRegistry::remove(value);
    if (value == nullptr) return;
    delete value;
    gStructuredValues.dec();
}

template <class T>
const char* shortName() {
    return detail::structuredHostName<T>() + 4;  // without "Q7R."
}

// ---------------------------------------------------------------------------
// Constructors

/// A constructor body: the value the new host object is to own.
template <class T, class... A>
using ValueConstructorBody = T (*)(A...);

/// Binds the one heap copy of the made value to the host object under
/// construction (output 0). A value that object owned already is let go
/// first, so only the bound value lives on.
template <class T>
void bindConstructed(T made, vplx::Slot& underConstruction) {
    vplx::PLXInterfacePtr object = objectInput(underConstruction.array());
    if (!object) raise(Msg::NullRef);
    letGoOfValue(static_cast<T*>(object->getHandle(detail::structuredHostId<T>())));
    auto copy = std::make_unique<T>(std::move(made));
    vplx::factory::basic::BindingRegistry::announceForConstructor(copy.get(), detail::structuredHostId<T>(),
                                                                  underConstruction.array(), true);
    gStructuredValues.inc();
    copy.release();
}

template <class T, class... A>
void valueConstructorInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
                             std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                             vplx::Slot* inputs) {
    hostCall(method.getName(), sizeof...(A), inputCount, [&] {
        std::tuple<std::decay_t<A>...> args{};
        detail::takeArguments(method, args, inputs, std::index_sequence_for<A...>());
        const auto body = method.body<ValueConstructorBody<T, A...>>();
        bindConstructed<T>(std::apply(body, args), outputs[0]);
        markResult(outputCount);
    });
}

/// A constructor record named by the class, attribute word 0, the body's
/// arguments as its inputs.
template <class T, class... A>
void addValueConstructor(vplx::PLXClass* cls, ValueConstructorBody<T, A...> body) {
    const char* className = detail::structuredHostName<T>();
    auto record = std::make_unique<vplx::factory::impl::VplxConstructor>(className, vplx::factory::MethodAttributes(), "");
    record->setInvoker(&valueConstructorInvoker<T, A...>);
    record->setBody(body);
    const char* types[sizeof...(A) + 1] = {nullptr, detail::argTypeName<std::decay_t<A>>()...};
    vplx::factory::impl::Invoker::createSignatureFromList("", className, types, sizeof...(A) + 1, record->signature());
    cls->addMethod(record.release());
}

// ---------------------------------------------------------------------------
// Members

/// A member form over a plain function whose first argument is the object.
template <class R, class... A>
void addValueMethod(vplx::PLXClass* cls, const char* name, R (*function)(A...),
                    vplx::factory::MethodAttributes attributes = {}) {
    cls->addMethod(detail::makeGenericMethod(name, attributes, false, "", function,
                                             std::make_index_sequence<sizeof...(A)>()));
}

/// A property read and written through the value a host object owns, word 64.
template <class T>
class ValueGetter final : public vplx::factory::impl::Getter {
public:
    using Read = void (*)(const T& self, vplx::Slot& out);
    ValueGetter(const char* type, Read read) : type_(type), read_(read) {}
    void get(vplx::Slot& result, vplx::PLXInterface& object) const override {
        result = vplx::Slot();
        auto* self = static_cast<const T*>(object.getHandle(detail::structuredHostId<T>()));
        if (self == nullptr) raise(Msg::NullRef);
        read_(*self, result);
    }
    const char* getTypeName() const override { return type_; }
    void release(vplx::PLXInterface* /*object*/, qvArray* value) const override { qvDestroyArray(value); }

private:
    const char* type_;
    Read read_;
};

template <class T>
class ValueSetter final : public vplx::factory::impl::Setter {
public:
    using Write = void (*)(T& self, const vplx::Slot& in);
    ValueSetter(const char* type, Write write) : type_(type), write_(write) {}
    void set(vplx::PLXInterface& object, const vplx::Slot& value) const override {
        auto* self = static_cast<T*>(object.getHandle(detail::structuredHostId<T>()));
        if (self == nullptr) raise(Msg::NullRef);
        write_(*self, value);
    }
    const char* getTypeName() const override { return type_; }

private:
    const char* type_;
    Write write_;
};

constexpr vplx::factory::PropertyAttributes kValuePropertyWord = 64;

/// A property whose value is of type V: read with `get`, written with `set`.
template <class T, class V>
void addValueProperty(vplx::PLXClass* cls, const char* name, typename ValueGetter<T>::Read get,
                      typename ValueSetter<T>::Write set) {
    const char* type = ArgTraits<V>::typeName();
    cls->addProperty(new vplx::factory::impl::PropertyImpl(name, "", kValuePropertyWord, new ValueGetter<T>(type, get),
                                                           new ValueSetter<T>(type, set)));
}

/// The value of a property setter's slot, refused as an argument would be.
template <class V>
V propertyInput(const char* property, const vplx::Slot& in) {
    V value{};
    if (!ArgTraits<V>::fromHost(in, value)) raiseArgumentType(property, 1, ArgTraits<V>::typeName());
    return value;
}

template <class T>
T defaultValue() {
    return T();
}
template <class T>
T copyOf(T value) {
    return value;
}
template <class T>
bool isValid(Bound<T> self) {
    return self->isValid();
}
template <class T>
ImmutableDataType metaDataType() {
    return T::MetaDataType();
}
template <class T>
ImmutableDataType getMetaDataType(Bound<T> self) {
    return self->getMetaDataType();
}
template <class T>
String toString(Bound<T> self) {
    return self->toString();
}
template <class T>
T fromString(String text) {
    return T::fromString(text);
}
template <class T>
Object toQ7RObject(Bound<T> self) {
    return self->toQ7RObject();
}
template <class T>
bool equal(Bound<T> a, Bound<T> b) {
    return *a == *b;
}
template <class T>
bool notEqual(Bound<T> a, Bound<T> b) {
    return *a != *b;
}

/// The members both classes have, after their constructors.
template <class T>
void addCommonMembers(vplx::PLXClass* cls) {
    addValueMethod(cls, "isvalid", &isValid<T>);
    addStaticMethod(cls, "MetaDataType", &metaDataType<T>);
    addValueMethod(cls, "getMetaDataType", &getMetaDataType<T>);
    addValueMethod(cls, "toString", &toString<T>);
    addStaticMethod(cls, "fromString", &fromString<T>);
    addValueMethod(cls, "toQ7RObject", &toQ7RObject<T>);
    addValueMethod(cls, "eq", &equal<T>);
    addValueMethod(cls, "ne", &notEqual<T>);
}

Argument argumentOf(String name, Object value) { return Argument(std::move(name), std::move(value)); }
void setName(Bound<Argument> self, String name) { self->setName(name); }
String getName(Bound<Argument> self) { return self->getName(); }
void setValue(Bound<Argument> self, Object value) { self->setValue(value); }
Object getValue(Bound<Argument> self) { return self->getValue(); }
void setArgument(Bound<TestDefaultValue> self, Argument argument) { self->setArgument(argument); }
Argument getArgument(Bound<TestDefaultValue> self) { return self->getArgument(); }

void addMembers(vplx::PLXClass* cls, const Argument*) {
    addValueConstructor(cls, &defaultValue<Argument>);
    addValueConstructor(cls, &copyOf<Argument>);
    addValueConstructor(cls, &argumentOf);
    addCommonMembers<Argument>(cls);
    addValueMethod(cls, "setName", &setName, methodFlagDefining());
    addValueMethod(cls, "getName", &getName, methodFlagDefining());
    addValueProperty<Argument, String>(
        cls, "name", [](const Argument& self, vplx::Slot& out) { ResultTraits<String>::toHost(self.getName(), out); },
        [](Argument& self, const vplx::Slot& in) { self.setName(propertyInput<String>("name", in)); });
    addValueMethod(cls, "setValue", &setValue, methodFlagDefining());
    addValueMethod(cls, "getValue", &getValue, methodFlagDefining());
    addValueProperty<Argument, Object>(
        cls, "value", [](const Argument& self, vplx::Slot& out) { ResultTraits<Object>::toHost(self.getValue(), out); },
        [](Argument& self, const vplx::Slot& in) { self.setValue(propertyInput<Object>("value", in)); });
}

void addMembers(vplx::PLXClass* cls, const TestDefaultValue*) {
    addValueConstructor(cls, &defaultValue<TestDefaultValue>);
    addValueConstructor(cls, &copyOf<TestDefaultValue>);
    addCommonMembers<TestDefaultValue>(cls);
    addValueMethod(cls, "setArgument", &setArgument, methodFlagDefining());
    addValueMethod(cls, "getArgument", &getArgument, methodFlagDefining());
    addValueProperty<TestDefaultValue, Argument>(
        cls, "argument",
        [](const TestDefaultValue& self, vplx::Slot& out) { ResultTraits<Argument>::toHost(self.getArgument(), out); },
        [](TestDefaultValue& self, const vplx::Slot& in) {
            self.setArgument(propertyInput<Argument>("argument", in));
        });
}

template <class T>
void registerStructuredFamily(vplx::PLXPackage* package) {
    addClassInfo(package, new DataTypeMetaData<T>());
    registerValueSequenceClasses<T>(package);
}

} // namespace

namespace detail {
void announceArgument(Argument value, vplx::Slot& out) { announceCopy(std::move(value), out); }
void announceTestDefaultValue(TestDefaultValue value, vplx::Slot& out) { announceCopy(std::move(value), out); }

void* boundStructuredValue(const vplx::Slot& in, const vplx::PLXNameID& className) {
    qvArray* array = in.array();
    if (qvGetNumberOfElements(array) == 0 || qvGetKind(array) != qvKindObject) raise(Msg::NullRef);
    vplx::PLXInterfacePtr object = objectInput(array);
    void* value = object ? object->getHandle(className) : nullptr;
    if (value == nullptr) {
        if (object) detail::refuseOtherClass(*object, className.c_str());
        raise(Msg::NullRef);
    }
    return value;
}
} // namespace detail

template <class T>
DataTypeMetaData<T>::DataTypeMetaData() : vplx::factory::NonHandleClassInfo<T, T>(shortName<T>(), "") {}

template <class T>
void DataTypeMetaData<T>::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addMembers(cls, static_cast<const T*>(nullptr));
}

template <class T>
void DataTypeMetaData<T>::releaseInstance(void* /*unused*/, void* handle) {
    letGoOfValue(static_cast<T*>(handle));
}

template class DataTypeMetaData<Argument>;
template class DataTypeMetaData<TestDefaultValue>;

void registerArgumentClasses(vplx::PLXPackage* package) { registerStructuredFamily<Argument>(package); }
void registerTestDefaultValueClasses(vplx::PLXPackage* package) { registerStructuredFamily<TestDefaultValue>(package); }

} // namespace Q7R::bx
