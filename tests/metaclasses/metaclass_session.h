// tests/metaclasses/metaclass_session.h - what the metaclass binding tests
// share: the module loaded and the package initialised once per process,
// script-form calls, objects of any metaclass announced to the host, the
// host's listing of a class as rows, and the live-count check around every
// test.
#pragma once

#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {

using vplx::host::CallResult;
using vplx::host::Value;

/// Loads the module and initialises (and describes) the whole package once.
void ensureSession();

/// script: object.method(args...)
CallResult call(const Value& object, const char* method, std::initializer_list<qvArray*> args = {});
/// script: Q7R.<cls>.<method>(args...) with inputs exactly as given.
CallResult callClass(const std::string& cls, const char* method, std::initializer_list<qvArray*> args = {},
                     int overload = -1);
/// Output 0 of a call that must succeed (the test fails otherwise).
Value result(CallResult r);

/// The host object of `object`, mutable or immutable form.
Value host(const Q7R::ImmutableObject& object, bool immutable = false);
/// The host object of `object` announced under `className` (a class whose
/// superclass chain the package already has, such as "Q7R.ImmutableObject").
Value hostAs(const Q7R::ImmutableObject& object, bool immutable, const char* className);
/// The handle a host object holds under its own class name.
void* handleOf(const Value& hostObject);
/// The (object, deviant) a host object stands for.
std::pair<Q7R::ReferenceCountingIntf*, Q7R::Deviant> boundTo(const Value& hostObject);

inline Value text(const std::string& s) { return Value::text(s); }
inline Value int32(std::int32_t v) { return Value::int32(v); }
/// Output 0 of a call that must succeed, as text, number or truth value.
inline std::string textOf(CallResult r) { return result(std::move(r)).text(); }
inline double numberOf(CallResult r) { return result(std::move(r)).number(); }
inline bool truthOf(CallResult r) { return result(std::move(r)).number() != 0; }

/// The members of a class in registration order: "method NAME" and
/// "property NAME", each once per registration.
std::vector<std::string> memberRows(const std::string& className);
/// memberRows as a test writes it: Rows{m("getName"), p("name"), ...}.
using Rows = std::vector<std::string>;
inline std::string m(const char* name) { return std::string("method ") + name; }
inline std::string p(const char* name) { return std::string("property ") + name; }
/// The class's description (the test fails for an unknown class).
vplx::host::ClassDesc describe(const std::string& className);
/// Every class above `className` in the host's hierarchy, each once.
std::set<std::string> ancestors(const std::string& className);
/// The names of a class's own methods in registration order, its
/// constructor left out.
std::vector<std::string> methodNames(const std::string& className);
/// The meta-property method names of "Q7R.<metaclass>MetaProperty", in
/// index order.
std::vector<std::string> metaPropertyNames(const std::string& metaclass);
/// The objects of a host sequence in order, read through the host with
/// "size" and "at".
std::vector<Q7R::ReferenceCountingIntf*> elementsOf(const Value& sequence);
/// The methods of that name in registration order.
std::vector<vplx::host::MethodDesc> methodsNamed(const vplx::host::ClassDesc& cls, const std::string& name);

/// A package that only records (and owns) the class infos it is handed.
class RecordingPackage final : public vplx::PLXPackage {
public:
    ~RecordingPackage();
    const char* getName() const override { return "Recording"; }
    void addClass(vplx::PLXClassInfo* info) override { infos.push_back(info); }
    void addFunction(vplx::PLXMethodInfo* method) override { delete method; }
    /// (name, description) of every class info, in hand-over order.
    std::vector<std::pair<std::string, std::string>> namesAndDescriptions() const;
    std::vector<vplx::PLXClassInfo*> infos;
};

/// The eleven class infos (name, description) the frame hands over for
/// metaclass X, in hand-over order.
std::vector<std::pair<std::string, std::string>> frameClassInfos(const std::string& x);

/// (name, description) of the class infos that registration row `number`
/// of the package initialisation hands over; the test fails when the row is
/// not `function` or registers nothing yet.
std::vector<std::pair<std::string, std::string>> classInfosOfRow(int number, const char* function);

/// A host class that only records (and owns) the members it is given.
class RecordingClass final : public vplx::PLXClass {
public:
    explicit RecordingClass(std::string name) : name_(std::move(name)) {}
    ~RecordingClass();
    const char* getName() const override { return name_.c_str(); }
    void addSuperclass(vplx::PLXNameID const&, bool, bool, bool) override {}
    void addMethod(vplx::PLXMethodInfo* method) override { methods.push_back(method); }
    void addProperty(vplx::PLXPropInfo* property) override { properties.push_back(property); }
    std::vector<vplx::PLXMethodInfo*> methods;
    std::vector<vplx::PLXPropInfo*> properties;

private:
    std::string name_;
};

/// The number of inputs a method's signature declares (the object too).
std::size_t declaredInputs(vplx::PLXMethodInfo& method);
/// Invokes a method record directly with `inputCount` empty inputs and
/// answers the error text it raises ("" when it raises none).
std::string invokeError(vplx::PLXMethodInfo& method, std::size_t inputCount);
/// The same with the given inputs, in order.
std::string invokeError(vplx::PLXMethodInfo& method, const std::vector<qvArray*>& inputs);
/// Fills a recording class of `className` from `info` and invokes its first
/// method `name` with `inputs` as a host that checks no types would; answers
/// the error text ("" when it raises none).
std::string recordedMethodError(vplx::PLXClassInfo& info, const char* className, const char* name,
                                const std::vector<qvArray*>& inputs);

/// Requires every live counter back where it was when the test started.
class MetaclassTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::map<std::string, long> before_;
};

/// MetaclassTest with a model of its own per test, its mutable and
/// immutable host objects, and objects made in it.
class MetaclassModelTest : public MetaclassTest {
protected:
    void SetUp() override;
    void TearDown() override;
    Q7R::Object make(const char* metaclass, const Q7R::testing::Values& values = {}) {
        return Q7R::testing::makeObject(model, metaclass, values);
    }

    Q7R::Model model;
    Value modelHost;
    Value immutableModelHost;
};

} // namespace metaclass_test
