// metaclasses/object_to_packagemerge/package_relationship_bindings.cpp -
// PackageImport and PackageMerge: one shape (an enumeration property over
// typed members, two single-valued reference properties without has or
// remove), told once over a row of names per metaclass.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {
constexpr std::uint32_t kDefining = 512u;

/// What differs between the two bindings.
template <class Binding>
struct RelationshipRows;

template <>
struct RelationshipRows<PackageImportBinding> {
    static constexpr const char* kGetter = "getVisibility";
    static constexpr const char* kSetter = "setVisibility";
    static constexpr const char* kProperty = "visibility";
    static constexpr auto kGet = &ImmutablePackageImport::getVisibility;
    static constexpr auto kSet = &PackageImport::setVisibility;
    static constexpr frame::ReferenceRow kReferences[] = {
        {"importedPackage", "ImportedPackage", 2, "Q7R.ImmutablePackage", "Q7R.Package", false, false},
        {"importingNamespace", "ImportingNamespace", 3, "Q7R.ImmutableNamespace", "Q7R.Namespace", false, false},
    };
};
template <>
struct RelationshipRows<PackageMergeBinding> {
    static constexpr const char* kGetter = "getMergeType";
    static constexpr const char* kSetter = "setMergeType";
    static constexpr const char* kProperty = "mergeType";
    static constexpr auto kGet = &ImmutablePackageMerge::getMergeType;
    static constexpr auto kSet = &PackageMerge::setMergeType;
    static constexpr frame::ReferenceRow kReferences[] = {
        {"receivingPackage", "ReceivingPackage", 2, "Q7R.ImmutablePackage", "Q7R.Package", false, false},
        {"mergedPackage", "MergedPackage", 3, "Q7R.ImmutablePackage", "Q7R.Package", false, false},
    };
};

template <class Binding, class Self>
void addRows(frame::Rows<Self>& rows) {
    using R = RelationshipRows<Binding>;
    rows.superclasses().constructor().metaClass().metaProperty().getMetaType();
    if constexpr (Self::kIsMutable) {
        rows.method(R::kSetter, R::kSet, kDefining, "value")
            .method(R::kGetter, R::kGet, kDefining)
            .valueProperty(R::kProperty, R::kGet, R::kSet);
    } else {
        rows.method(R::kGetter, R::kGet, kDefining).valueProperty(R::kProperty, R::kGet);
    }
    for (const frame::ReferenceRow& row : R::kReferences) rows.reference(row);
    rows.casts();
}
} // namespace

void PackageImportBinding::initializeImmutable(frame::Rows<ImmutablePackageImport>& rows) {
    addRows<PackageImportBinding>(rows);
}
void PackageImportBinding::initializeMutable(frame::Rows<PackageImport>& rows) {
    addRows<PackageImportBinding>(rows);
}
void PackageMergeBinding::initializeImmutable(frame::Rows<ImmutablePackageMerge>& rows) {
    addRows<PackageMergeBinding>(rows);
}
void PackageMergeBinding::initializeMutable(frame::Rows<PackageMerge>& rows) {
    addRows<PackageMergeBinding>(rows);
}

Q7RBX_DEFINE_REGISTRATION(PackageImport)
Q7RBX_DEFINE_REGISTRATION(PackageMerge)

} // namespace Q7R::bx
