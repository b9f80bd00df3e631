// platform/vplx/run/src/test_factory_none.cpp - make() for a build without
// the metamodel stand-in's test factory: every call is refused clearly.
#include "test_factory.h"

namespace vplx::run {

qvArray* makeTestObject(const std::string& metaclass, qvArray*, std::string* error) {
    *error = std::string(kMakeUnavailable) + ": this vplx-run was built without the metamodel test factory (make(\"" +
             metaclass + "\"))";
    return nullptr;
}

qvArray* applyTestStereotype(qvArray*, qvArray*, std::string* error) {
    *error = std::string(kMakeUnavailable) +
             ": this vplx-run was built without the metamodel test factory (applyStereotype)";
    return nullptr;
}

void releaseTestFactoryState() {}

}  // namespace vplx::run
