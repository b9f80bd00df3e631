// tests/values/host_fixture.cpp - the shared fixture of the value sequence
// host tests.
#include "host_fixture.h"

namespace values_test {

namespace {
/// The host releases objects of announcement-only classes (the primitive
/// iterators) through the class info of the package root "Q7R.Object". While
/// the module built here registers no Object binding, this stands in for its
/// release: drop the binding, give back the object's count.
class RootRelease final : public vplx::factory::HandleClassInfo<Q7R::ReferenceCountingIntf, 0> {
public:
    RootRelease() : HandleClassInfo("Q7R.Object", "") {}
    void initializeClass(vplx::PLXClass*, const vplx::PLXClient*) override {}
    void releaseInstance(void* unused, void* handle) override {
        Q7R::ReferenceCountingIntf* object = Q7R::DeviantRegistry::getVariantInfo(handle).first;
        HandleClassInfo::releaseInstance(unused, handle);
        if (object != nullptr) object->decRef();
    }
};
} // namespace

HostSession& HostSession::get() {
    // Never destroyed: the host's own statics may be gone at exit, and the
    // session stays reachable, so nothing is reported as leaked.
    static HostSession* session = new HostSession();
    return *session;
}

HostSession::HostSession() {
    vplx::host::ModuleInfo info;
    if (!vplx::host::loadModule(Q7R_BX_MODULE, &info)) ADD_FAILURE() << vplx::host::lastError();
    if (!vplx::host::initializePackage("Q7R")) ADD_FAILURE() << vplx::host::lastError();
    if (!vplx::host::hasClass("Q7R.Object")) vplx::PLXClass::addGlobalClass(new RootRelease());
    // The model stands for any model the script holds; it is announced
    // without taking a count, and its bindings are dropped before the host
    // objects die, so the host never releases it.
    modelRef_ = Q7R::createModel();
    deviant_ = modelRef_.getDeviant();
    auto* object = static_cast<Q7R::ReferenceCountingIntf*>(modelRef_.getImpl());
    model_ = Value(vplx::factory::basic::BindingRegistry::announce(Q7R::DeviantRegistry::getId(object, deviant_, false),
                                                                   "Q7R.Model"));
    immutableModel_ = Value(vplx::factory::basic::BindingRegistry::announce(
        Q7R::DeviantRegistry::getId(object, deviant_, true), "Q7R.ImmutableModel"));
    // Every class the tests use is initialised now, so that first uses do
    // not show up as changed counts.
    vplx::host::PackageDesc package;
    vplx::host::describePackage("Q7R", &package);
}

CallResult call(const Value& object, const char* method, std::initializer_list<qvArray*> args) {
    return vplx::host::callMethod(object.get(), method, vplx::host::Args(args));
}

CallResult callStatic(const std::string& cls, const char* method, std::initializer_list<qvArray*> args) {
    return vplx::host::invoke(cls, method, vplx::host::Args(args));
}

Value makeSequence(const std::string& element, bool unique) {
    Value model = Value::empty();
    return result(callStatic("Q7R.SequenceOf" + element, unique ? "makeUnique" : "make", {model.get()}));
}

Value result(CallResult r) {
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok || r.outputs.empty()) return Value();
    return std::move(r.outputs[0]);
}

int sizeOf(const Value& sequence) { return static_cast<int>(result(call(sequence, "size")).number()); }

Q7R::ReferenceCountingIntf* boundObject(const Value& hostObject, const char* className) {
    vplx::PLXInterface* object = hostObject.object();
    if (object == nullptr) return nullptr;
    return Q7R::DeviantRegistry::getVariantInfo(object->getHandle(className)).first;
}

Value announce(Q7R::ReferenceCountingIntf* object, bool immutable, const char* className) {
    bool isNew = false;
    Value host(vplx::factory::basic::BindingRegistry::announce(
        Q7R::DeviantRegistry::getId(object, Q7R::Deviant(), immutable), className, isNew));
    if (isNew) object->incRef();
    return host;
}

void expectMethods(const std::string& cls, const std::vector<MethodRow>& expected) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass(cls, &desc)) << vplx::host::lastError();
    ASSERT_EQ(desc.methods.size(), expected.size()) << cls;
    EXPECT_TRUE(desc.properties.empty());
    EXPECT_TRUE(desc.superclasses.empty());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(cls + " " + std::to_string(i + 1) + " " + expected[i].name);
        const vplx::host::MethodDesc& m = desc.methods[i];
        EXPECT_EQ(m.name, expected[i].name);
        EXPECT_EQ(m.attributes, expected[i].attributes);
        EXPECT_EQ(m.isStatic, expected[i].isStatic);
        EXPECT_EQ(m.outputs, expected[i].outputs);
        std::vector<std::string> inputs;
        for (const auto& in : m.inputs) inputs.push_back(in.type);
        EXPECT_EQ(inputs, expected[i].inputs);
        EXPECT_EQ(m.description, expected[i].description);
    }
}

void HostTest::SetUp() {
    HostSession::get();
    before_ = zr::liveCountsSnapshot();
}

void HostTest::TearDown() { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }

std::vector<std::pair<std::string, std::string>> familyClasses(const std::string& t, bool withPackage,
                                                               const std::string& valueDescription) {
    const std::string p = withPackage ? "Q7R." : "";
    return {{p + t, valueDescription},
            {p + "SequenceOf" + t, "A sequence of " + t + " whose values can be changed"},
            {p + "ImmutableSequenceOf" + t, "A non-modifiable sequence of " + t + " whose values can be changed"},
            {p + t + "Iterator", "A iterator for traversing a modifiable list of " + t + " objects"},
            {p + t + "ImmutableIterator", "A iterator for traversing a modifiable list of " + t + " objects"}};
}

} // namespace values_test
