// core/src/package_functions.cpp - the package functions of "Q7R" (stack
// trace, class queries, random models, process memory). The change-listener
// functions are the service classes' (services/).
#include <q7r_bx/core/invoke.h>
#include <q7r_bx/core/registration.h>

#include <brix/process_memory.h>

namespace Q7R {
namespace bx {

namespace {

std::string lastExceptionStackTrace() { return ::Q7R::getLastExceptionStackTrace(); }

double processMemory(bool peak) { return BRIX::GetCurrentProcessMemory(peak); }

} // namespace

void registerStackTraceFunction(vplx::PLXPackage* package) {
    addFunction(package, "getLastExceptionStackTrace", &lastExceptionStackTrace);
}

void registerClassQueryFunctions(vplx::PLXPackage* package) {
    addFunction(package, "getContainedClasses", &::Q7R::getContainedClasses);
    addFunction(package, "getAllSubClasses", &::Q7R::getAllSubClasses);
}

void registerRandomModelFunction(vplx::PLXPackage* package) {
    addFunction(package, "createRandomModel", &::Q7R::createRandomModel);
}

void registerProcessMemoryFunction(vplx::PLXPackage* package) {
    addFunction(package, "getProcessMemory", &processMemory);
}

} // namespace bx
} // namespace Q7R
