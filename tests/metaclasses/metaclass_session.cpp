// tests/metaclasses/metaclass_session.cpp - the shared session of the
// metaclass binding tests (see metaclass_session.h).
#include "metaclass_session.h"

#include <q7r_bx/core/core.h>
#include <q7r_bx/core/registration.h>

#include <q7r/deviant_registry.h>

#include <cstdint>
#include <exception>
#include <memory>

namespace metaclass_test {

void ensureSession() {
    static const bool loaded = [] {
        vplx::host::ModuleInfo info;
        if (!vplx::host::loadModule(Q7R_BX_MODULE, &info)) ADD_FAILURE() << vplx::host::lastError();
        if (!vplx::host::initializePackage("Q7R")) ADD_FAILURE() << vplx::host::lastError();
        // Every class initialised now, so that first uses inside a test do
        // not show up as changed counts.
        vplx::host::PackageDesc package;
        vplx::host::describePackage("Q7R", &package);
        return true;
    }();
    (void)loaded;
}

CallResult call(const Value& object, const char* method, std::initializer_list<qvArray*> args) {
    return vplx::host::callMethod(object.get(), method, vplx::host::Args(args));
}

CallResult callClass(const std::string& cls, const char* method, std::initializer_list<qvArray*> args,
                     int overload) {
    vplx::host::CallOptions options;
    options.overload = overload;
    return vplx::host::invoke(cls, method, vplx::host::Args(args), options);
}

Value result(CallResult r) {
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok || r.outputs.empty()) return Value();
    return std::move(r.outputs[0]);
}

Value host(const Q7R::ImmutableObject& object, bool immutable) {
    return Value(Q7R::testing::announce(object, immutable));
}

Value hostAs(const Q7R::ImmutableObject& object, bool immutable, const char* className) {
    vplx::Slot out;
    Q7R::bx::announceToHost(object.getImpl(), object.getDeviant(), immutable, out, vplx::PLXNameID(className));
    return Value(out.array());
}

void* handleOf(const Value& hostObject) {
    vplx::PLXInterface* object = hostObject.object(0);
    return object == nullptr ? nullptr : object->getHandle(object->getClassName());
}

std::pair<Q7R::ReferenceCountingIntf*, Q7R::Deviant> boundTo(const Value& hostObject) {
    return Q7R::DeviantRegistry::getVariantInfo(handleOf(hostObject));
}

vplx::host::ClassDesc describe(const std::string& className) {
    vplx::host::ClassDesc desc;
    EXPECT_TRUE(vplx::host::describeClass(className, &desc)) << className << ": " << vplx::host::lastError();
    return desc;
}

std::vector<std::string> memberRows(const std::string& className) {
    const vplx::host::ClassDesc desc = describe(className);
    std::vector<std::string> rows;
    for (const vplx::host::MemberDesc& member : desc.members)
        rows.push_back(member.kind == vplx::host::MemberDesc::Method ? "method " + desc.methods[member.index].name
                                                                    : "property " + desc.properties[member.index].name);
    return rows;
}

std::set<std::string> ancestors(const std::string& className) {
    std::set<std::string> out;
    std::vector<std::string> todo{className};
    while (!todo.empty()) {
        const std::string next = todo.back();
        todo.pop_back();
        for (const auto& s : describe(next).superclasses)
            if (out.insert(s.name).second) todo.push_back(s.name);
    }
    return out;
}

std::vector<vplx::host::MethodDesc> methodsNamed(const vplx::host::ClassDesc& cls, const std::string& name) {
    std::vector<vplx::host::MethodDesc> found;
    for (const vplx::host::MethodDesc& m : cls.methods)
        if (m.name == name) found.push_back(m);
    return found;
}

std::vector<std::string> methodNames(const std::string& className) {
    std::vector<std::string> names;
    for (const vplx::host::MethodDesc& m : describe(className).methods)
        if (m.name != className) names.push_back(m.name);
    return names;
}

std::vector<std::string> metaPropertyNames(const std::string& metaclass) {
    return methodNames("Q7R." + metaclass + "MetaProperty");
}

std::vector<Q7R::ReferenceCountingIntf*> elementsOf(const Value& sequence) {
    std::vector<Q7R::ReferenceCountingIntf*> out;
    const int n = static_cast<int>(numberOf(call(sequence, "size")));
    for (int i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        out.push_back(boundTo(result(call(sequence, "at", {index.get()}))).first);
    }
    return out;
}

RecordingPackage::~RecordingPackage() {
    for (vplx::PLXClassInfo* info : infos) delete info;
}

std::vector<std::pair<std::string, std::string>> RecordingPackage::namesAndDescriptions() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const vplx::PLXClassInfo* info : infos) out.emplace_back(info->getName(), info->getDescription());
    return out;
}

std::vector<std::pair<std::string, std::string>> frameClassInfos(const std::string& x) {
    return {{"Immutable" + x, ""},
            {x, ""},
            {x + "MetaProperty", "This class has static methods to access meta properties"},
            {"SequenceOf" + x, "A sequence of " + x + " whose values can be changed"},
            {"SequenceOfImmutable" + x, "A sequence of " + x + " whose values can be changed"},
            {"ImmutableSequenceOf" + x, "A sequence of " + x + " whose values cannot be changed"},
            {"ImmutableSequenceOfImmutable" + x, "A sequence of Immutable" + x + " whose values cannot be changed"},
            {x + "Iterator", "An iterator for traversing a modifiable list of " + x + " objects"},
            {"Immutable" + x + "Iterator", "An iterator for traversing a non-modifiable list of Immutable" + x + " objects"},
            {x + "ImmutableIterator", "An iterator for traversing a modifiable list of " + x + " objects"},
            {"Immutable" + x + "ImmutableIterator",
             "An iterator for traversing a non-modifiable list of Immutable" + x + " objects"}};
}

std::vector<std::pair<std::string, std::string>> classInfosOfRow(int number, const char* function) {
    const Q7R::bx::RegistrationTable table = Q7R::bx::classRegistrations();
    for (std::size_t i = 0; i < table.count; ++i) {
        const Q7R::bx::RegistrationRow& row = table.rows[i];
        if (row.number != number) continue;
        EXPECT_STREQ(row.name, function) << "row " << number;
        if (row.function == nullptr) break;
        RecordingPackage package;
        row.function(&package);
        return package.namesAndDescriptions();
    }
    ADD_FAILURE() << "row " << number << " (" << function << ") registers nothing";
    return {};
}

RecordingClass::~RecordingClass() {
    for (vplx::PLXMethodInfo* method : methods) delete method;
    for (vplx::PLXPropInfo* property : properties) delete property;
}

std::size_t declaredInputs(vplx::PLXMethodInfo& method) {
    std::unique_ptr<vplx::PLXMethodSignature> signature(method.getMethodSignature());
    return signature->inputs().size();
}

namespace {
std::string invokeWithSlots(vplx::PLXMethodInfo& method, std::vector<vplx::Slot>& inputs) {
    std::uint32_t outputCount = 0;
    vplx::Slot outputs[1];
    try {
        method.invoke(nullptr, &outputCount, outputs, static_cast<std::uint32_t>(inputs.size()),
                      inputs.empty() ? nullptr : inputs.data());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
} // namespace

std::string invokeError(vplx::PLXMethodInfo& method, std::size_t inputCount) {
    std::vector<vplx::Slot> inputs(inputCount);
    return invokeWithSlots(method, inputs);
}

std::string invokeError(vplx::PLXMethodInfo& method, const std::vector<qvArray*>& inputs) {
    std::vector<vplx::Slot> slots;
    for (qvArray* input : inputs) slots.push_back(vplx::Slot::fromArray(input));
    return invokeWithSlots(method, slots);
}

std::string recordedMethodError(vplx::PLXClassInfo& info, const char* className, const char* name,
                                const std::vector<qvArray*>& inputs) {
    RecordingClass recorded(className);
    info.initializeClass(&recorded, nullptr);
    for (vplx::PLXMethodInfo* method : recorded.methods)
        if (std::string(method->getName()) == name) return invokeError(*method, inputs);
    ADD_FAILURE() << className << " has no method " << name;
    return "";
}

void MetaclassTest::SetUp() {
    ensureSession();
    before_ = zr::liveCountsSnapshot();
}

void MetaclassTest::TearDown() {
    Q7R::testing::releaseDefaultModel();
    EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), "") << "live objects left behind";
}

void MetaclassModelTest::SetUp() {
    MetaclassTest::SetUp();
    model = Q7R::testing::makeModel();
    modelHost = host(model);
    immutableModelHost = host(model, true);
}

void MetaclassModelTest::TearDown() {
    // The host objects and the model go before the counters are compared.
    modelHost = Value();
    immutableModelHost = Value();
    model = Q7R::Model();
    MetaclassTest::TearDown();
}

} // namespace metaclass_test
