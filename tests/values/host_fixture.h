// tests/values/host_fixture.h - what the value sequence host tests share:
// the module loaded as the host loads it, calls in script form, a model
// host object, and the live-count check around every test.
#pragma once

#include <q7r/q7r.h>
#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace values_test {

using vplx::host::CallResult;
using vplx::host::Value;

/// Loads the module and initialises the package once per process; holds one
/// model, announced to the host in both its forms, for the whole run.
class HostSession {
public:
    static HostSession& get();
    Value modelObject(bool immutable) const { return (immutable ? immutableModel_ : model_).share(); }
    Q7R::Deviant modelDeviant() const { return deviant_; }

private:
    HostSession();
    Q7R::Model modelRef_;
    Q7R::Deviant deviant_;
    Value model_;
    Value immutableModel_;
};

/// script: object.method(args...)
CallResult call(const Value& object, const char* method, std::initializer_list<qvArray*> args = {});
/// script: Q7R.<cls>.<method>(args...), a static method
CallResult callStatic(const std::string& cls, const char* method, std::initializer_list<qvArray*> args);
/// "make" or "makeUnique" of the mutable class of `element`, with an empty model.
Value makeSequence(const std::string& element, bool unique);
/// The call's output 0 (an empty Value when the call failed; the test fails then).
Value result(CallResult r);
/// "size" of a sequence.
int sizeOf(const Value& sequence);
/// The implementation behind a host sequence or iterator object.
Q7R::ReferenceCountingIntf* boundObject(const Value& hostObject, const char* className);

/// A host object for `object` in the null deviant, as the module announces
/// one (a new binding takes one count, which deleting the object gives back).
Value announce(Q7R::ReferenceCountingIntf* object, bool immutable, const char* className);

/// The five classes of a family with iterator classes (enumeration kinds,
/// structured values), name and description in registration order: the value
/// class `type` (described as `valueDescription`), its two sequence and two
/// iterator classes; with or without the package prefix.
std::vector<std::pair<std::string, std::string>> familyClasses(const std::string& type, bool withPackage,
                                                               const std::string& valueDescription);

/// One method as the host lists it: the inputs by host type, the object's first.
struct MethodRow {
    const char* name;
    std::uint32_t attributes;
    bool isStatic;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    const char* description = "";
};
/// Requires `cls` to list exactly these methods, in order, and no property
/// or superclass.
void expectMethods(const std::string& cls, const std::vector<MethodRow>& expected);

/// Requires every live counter to be back where it was when the test started.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::map<std::string, long> before_;
};

} // namespace values_test
