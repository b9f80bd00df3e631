// values/src/structured_values.cpp - the structured value classes and the
// heap copies their host objects own.
#include <q7r_bx/values/structured_values.h>

#include <q7r_bx/core/registration.h>

#include <zr/live_counts.h>

#include <memory>
#include <string>

namespace Q7R::bx {

namespace {

/// Heap copies of structured values bound to host objects.
zr::LiveCounter gStructuredValues("q7r_bx.structuredValues");

template <class T>
void announceCopy(T value, vplx::Slot& out) {
    auto copy = std::make_unique<T>(std::move(value));
    bool isNew = false;
    qvArray* host = vplx::factory::basic::BindingRegistry::announce(
        copy.get(), vplx::PLXNameID(detail::structuredHostName<T>()), isNew);
    gStructuredValues.inc();
    copy.release();  // the host object owns it from here
    out.setArray(host);
}

template <class T>
const char* shortName() {
    return detail::structuredHostName<T>() + 4;  // without "Q7R."
}

} // namespace

namespace detail {
void announceArgument(Argument value, vplx::Slot& out) { announceCopy(std::move(value), out); }
void announceTestDefaultValue(TestDefaultValue value, vplx::Slot& out) { announceCopy(std::move(value), out); }
} // namespace detail

template <class T>
DataTypeMetaData<T>::DataTypeMetaData() : ClassMetaData(shortName<T>(), "") {}

template <class T>
void DataTypeMetaData<T>::initializeClass(vplx::PLXClass* /*cls*/, const vplx::PLXClient* /*client*/) {}

template <class T>
void DataTypeMetaData<T>::releaseInstance(void* /*unused*/, void* handle) {
    vplx::factory::basic::BindingRegistry::remove(handle);
    if (handle == nullptr) return;
    delete static_cast<T*>(handle);
    gStructuredValues.dec();
}

template class DataTypeMetaData<Argument>;
template class DataTypeMetaData<TestDefaultValue>;

void registerArgumentClasses(vplx::PLXPackage* package) { package->addClass(new DataTypeMetaData<Argument>()); }
void registerTestDefaultValueClasses(vplx::PLXPackage* package) {
    package->addClass(new DataTypeMetaData<TestDefaultValue>());
}

} // namespace Q7R::bx
