// services/include/q7r_bx/services/checks.h - "Q7R.Comparator" with the
// package functions "iCompare" and "compare", "Q7R.Assert" and
// "Q7R.LeakChecker".
#pragma once

#include <q7r_bx/services/service_forms.h>

#include <q7r/comparator.h>
#include <q7r/leak_checker.h>

namespace Q7R {
namespace bx {

/// What a host Assert object holds: nothing but its existence.
struct AssertPlaceholder {};

template <>
struct ServiceTraits<Comparator> {
    static constexpr const char* kHostName = "Q7R.Comparator";
};
template <>
struct ServiceTraits<LeakChecker> {
    static constexpr const char* kHostName = "Q7R.LeakChecker";
};
template <>
struct ServiceTraits<AssertPlaceholder> {
    static constexpr const char* kHostName = "Q7R.Assert";
};

class ComparatorWrapper : public ServiceClassInfo<Comparator> {
public:
    ComparatorWrapper();
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
};

class LeakCheckerWrapper : public ServiceClassInfo<LeakChecker> {
public:
    LeakCheckerWrapper();
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
};

class AssertWrapper : public ServiceClassInfo<AssertPlaceholder> {
public:
    AssertWrapper();
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
};

/// The class "Comparator", then the package functions "iCompare" and
/// "compare" (the package is used without a test).
void createComparatorClassInfo(vplx::PLXPackage* package);
void createLeakCheckerClassInfo(vplx::PLXPackage* package);
void createAssertClassInfo(vplx::PLXPackage* package);

} // namespace bx
} // namespace Q7R
