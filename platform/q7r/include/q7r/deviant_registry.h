// platform/q7r/include/q7r/deviant_registry.h - host handles for (object,
// deviant, mutability) triples.
//
// The host keeps one untyped handle per host object. The module's handles are
// the identities made here: one per (object, deviant, immutable flag), stable
// while the object lives, so one metamodel object seen in one deviant in one
// mutability is always the same host object.
#pragma once

#include <q7r/base.h>

#include <utility>

namespace Q7R {

namespace internal {
/// What a handle stands for; the handle is the record's address. A metamodel
/// object keeps the records of the first deviant each form is announced in
/// inside itself (ReferenceCountingIntf::embeddedHandleRecords); the registry
/// keeps the others. A null object marks an unused record.
struct HandleRecord {
    ReferenceCountingIntf* object = nullptr;
    Deviant deviant;
    bool immutable = false;
    bool bound = false;  ///< a host object stands for it (and holds its object)
};
} // namespace internal

class DeviantRegistry {
public:
    /// The handle of the triple; the same triple gives the same handle, the
    /// mutable and immutable forms differ. A null object gives a null handle.
    static void* getId(ReferenceCountingIntf* object, Deviant deviant, bool immutable);

    /// The object and deviant a handle stands for; (null, null deviant) for a
    /// null or unknown handle and after the object was retracted.
    static std::pair<ReferenceCountingIntf*, Deviant> getVariantInfo(const void* handle);

    /// The same for a handle that a host object answers now under a class
    /// name of its own (not a package root, which every host object of the
    /// package answers): only this registry's handles are announced under
    /// those names, and the host unbinds every handle of an object before the
    /// object retracts it (both as it dies), so the handle is live and its
    /// record is read without the lookup. Builds with assertions check it.
    static std::pair<ReferenceCountingIntf*, Deviant> getBoundVariantInfo(const void* handle) noexcept {
        if (handle == nullptr) return {nullptr, Deviant()};
#ifndef NDEBUG
        checkBound(handle);
#endif
        const auto* rec = static_cast<const internal::HandleRecord*>(handle);
        return {rec->object, rec->deviant};
    }

    /// Whether the handle is one of an immutable form (false for unknown ones).
    static bool isImmutableHandle(const void* handle);

    /// Forget every handle of an object that is being destroyed.
    static void retract(const ReferenceCountingIntf* object);
    /// Forget the handles of an object in a deviant that is being removed;
    /// one a host object still stands for goes when that lets it go.
    static void retract(const ReferenceCountingIntf* object, Deviant deviant);
    /// A host object now stands for the handle (a new one was announced),
    /// or no longer does (it was released): a handle of a removed deviant
    /// goes then.
    static void bind(const void* handle);
    static void unbind(const void* handle);
    /// Whether an object whose embedded records are `own` (null: it has
    /// none) may have a handle. It has none when those records are empty
    /// and no handle lives in a record apart from its object (of a further
    /// deviant, or of an object without embedded records).
    static bool mayHoldHandles(const internal::HandleRecord* own) noexcept {
        return sRecordsApart != 0 || (own != nullptr && (own[0].object != nullptr || own[1].object != nullptr));
    }

    /// Number of live handles (for tests and leak reports).
    static std::size_t size();

private:
    /// Aborts, naming the handle, when it is no live handle of the registry.
    static void checkBound(const void* handle) noexcept;

    static std::size_t sRecordsApart;
};

} // namespace Q7R
