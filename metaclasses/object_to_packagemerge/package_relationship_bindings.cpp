// metaclasses/object_to_packagemerge/package_relationship_bindings.cpp -
// PackageImport and PackageMerge: one shape (an enumeration property over
// typed members, two single-valued reference properties without has or
// remove), told once over each metaclass's rows.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Import = frame::Own<MetaclassId::PackageImport>;
using Merge = frame::Own<MetaclassId::PackageMerge>;

constexpr frame::PropertyRow kImportReferences[] = {Import::row("ImportedPackage"), Import::row("ImportingNamespace")};
constexpr frame::PropertyRow kMergeReferences[] = {Merge::row("ReceivingPackage"), Merge::row("MergedPackage")};

/// The shared shape: the opening rows, "getMetaType", the kind property,
/// the two references, "cast".
template <class Self, class G, class S, std::size_t N>
void addRelationshipRows(frame::Rows<Self>& rows, const frame::PropertyRow& kind, G getter, S setter,
                         const frame::PropertyRow (&references)[N]) {
    rows.opening().getMetaType().value(kind, getter, setter).references(references).casts();
}

template <class Self>
void addImportRows(frame::Rows<Self>& rows) {
    addRelationshipRows(rows, Import::row("Visibility"), &Self::getVisibility, &PackageImport::setVisibility, kImportReferences);
}
template <class Self>
void addMergeRows(frame::Rows<Self>& rows) {
    addRelationshipRows(rows, Merge::row("MergeType"), &Self::getMergeType, &PackageMerge::setMergeType, kMergeReferences);
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(PackageImport, addImportRows)
Q7RBX_BINDING_ONE_TABLE(PackageMerge, addMergeRows)

} // namespace Q7R::bx
