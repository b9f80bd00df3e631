// services/src/checks.cpp - "Q7R.Comparator", "Q7R.Assert" and
// "Q7R.LeakChecker" over the library's Comparator, q7rAssertAlways and
// LeakChecker.
#include <q7r_bx/services/checks.h>

#include <q7r/exception.h>

#include <string>

namespace Q7R {
namespace bx {

namespace {

// ---- Comparator ----

Comparator* comparatorOf(ImmutableObject first, ImmutableObject second) { return new Comparator(first, second); }
Comparator* comparatorOfObjects(Object first, Object second) { return new Comparator(first, second); }

bool compareBound(Bound<Comparator> c) { return c->compare(); }
ImmutableObject first(Bound<Comparator> c) { return c->getFirst(); }
ImmutableObject second(Bound<Comparator> c) { return c->getSecond(); }
ImmutableClassObject failedFirst(Bound<Comparator> c) { return c->getFailedFirst(); }
ImmutableClassObject failedSecond(Bound<Comparator> c) { return c->getFailedSecond(); }

bool iCompare(ImmutableObject a, ImmutableObject b) { return compare(a, b); }
bool compareObjects(Object a, Object b) {
    Comparator comparator{ImmutableObject(a), ImmutableObject(b)};
    return comparator.compare();
}

// ---- LeakChecker ----

LeakChecker* newLeakChecker() { return new LeakChecker(); }
void beginTrackLifetime(Bound<LeakChecker> c) { c->beginTrackLifetime(); }
void endTrackLifetime(Bound<LeakChecker> c) { c->endTrackLifetime(); }

// ---- Assert: the inputs are read first, then the condition judged ----

AssertPlaceholder* assertCondition(bool condition) {
    if (!condition) raise(Msg::InternalError);
    return new AssertPlaceholder();
}
AssertPlaceholder* assertWithMessage(bool condition, std::string message) {
    if (!condition) q7rAssertAlways(message.c_str());
    return new AssertPlaceholder();
}
AssertPlaceholder* assertAlways(std::string message) { q7rAssertAlways(message.c_str()); }

} // namespace

ComparatorWrapper::ComparatorWrapper() : ServiceClassInfo("Comparator", "") {}

void ComparatorWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &comparatorOf);
    addServiceConstructor(cls, &comparatorOfObjects);
    addServiceMethod(cls, "compare", &compareBound);
    // getFirst/getSecond share one invoker, as do the two failed-pair getters.
    addServiceMethod(cls, "getFirst", &first);
    addServiceMethod(cls, "getSecond", &second);
    addServiceMethod(cls, "getFailedFirst", &failedFirst);
    addServiceMethod(cls, "getFailedSecond", &failedSecond);
}

LeakCheckerWrapper::LeakCheckerWrapper()
    : ServiceClassInfo("LeakChecker", "A utility class to detect Q7R memory leaks.") {}

void LeakCheckerWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &newLeakChecker);
    // "create a nested scope to track objects"
    addServiceMethod(cls, "beginTrackLifetime", &beginTrackLifetime);
    // "close the current nested scope and report leaks"
    addServiceMethod(cls, "endTrackLifetime", &endTrackLifetime);
}

AssertWrapper::AssertWrapper() : ServiceClassInfo("Assert", "Assert things") {}

void AssertWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addServiceConstructor(cls, &assertCondition);
    addServiceConstructor(cls, &assertWithMessage);
    addServiceConstructor(cls, &assertAlways);
}

void createComparatorClassInfo(vplx::PLXPackage* package) {
    package->addClass(new ComparatorWrapper());
    addFunction(package, "iCompare", &iCompare);
    addFunction(package, "compare", &compareObjects);
}

void createLeakCheckerClassInfo(vplx::PLXPackage* package) { createServiceClassInfo<LeakCheckerWrapper>(package); }
void createAssertClassInfo(vplx::PLXPackage* package) { createServiceClassInfo<AssertWrapper>(package); }

void registerComparatorClasses(vplx::PLXPackage* package) { createComparatorClassInfo(package); }
void registerLeakCheckerClasses(vplx::PLXPackage* package) { createLeakCheckerClassInfo(package); }
void registerAssertClasses(vplx::PLXPackage* package) { createAssertClassInfo(package); }

} // namespace bx
} // namespace Q7R
