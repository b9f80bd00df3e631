// platform/vplx/run/src/test_factory.cpp - make() through the metamodel
// stand-in's test factory. The factory raises the library's errors; they
// come back to the script as host errors.
#include "test_factory.h"

#include <exception>

#include <q7r/testing.h>

namespace vplx::run {

qvArray* makeTestObject(const std::string& metaclass, qvArray* model, std::string* error) {
    try {
        return Q7R::testing::make(metaclass, model);
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "unknown error";
    }
    return nullptr;
}

qvArray* applyTestStereotype(qvArray* stereotype, qvArray* element, std::string* error) {
    try {
        return Q7R::testing::applyStereotype(stereotype, element);
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "unknown error";
    }
    return nullptr;
}

void releaseTestFactoryState() {
    try {
        Q7R::testing::releaseDefaultModel();
    } catch (...) {
        // Nothing to give back then; the balance check reports what stays.
    }
}

}  // namespace vplx::run
