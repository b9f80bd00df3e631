// metaclasses/object_to_packagemerge/package_relationship_bindings.cpp -
// PackageImport and PackageMerge: one shape (an enumeration property over
// typed members, two single-valued reference properties without has or
// remove), told once over each metaclass's rows.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using frame::kOne;

const frame::ValueRow kVisibility = {"visibility", "getVisibility", "Visibility", 0};
const frame::ReferenceRow kImportReferences[] = {
    {"importedPackage", "ImportedPackage", 2, "Q7R.ImmutablePackage", "Q7R.Package", kOne},
    {"importingNamespace", "ImportingNamespace", 3, "Q7R.ImmutableNamespace", "Q7R.Namespace", kOne},
};

const frame::ValueRow kMergeType = {"mergeType", "getMergeType", "MergeType", 0};
const frame::ReferenceRow kMergeReferences[] = {
    {"receivingPackage", "ReceivingPackage", 2, "Q7R.ImmutablePackage", "Q7R.Package", kOne},
    {"mergedPackage", "MergedPackage", 3, "Q7R.ImmutablePackage", "Q7R.Package", kOne},
};

/// The shared shape: the opening rows, "getMetaType", the kind property,
/// the two references, "cast".
template <class Self, class G, class S, std::size_t N>
void addRelationshipRows(frame::Rows<Self>& rows, const frame::ValueRow& kind, G getter, S setter,
                         const frame::ReferenceRow (&references)[N]) {
    rows.opening().getMetaType().value(kind, getter, setter).references(references).casts();
}

template <class Self>
void addImportRows(frame::Rows<Self>& rows) {
    addRelationshipRows(rows, kVisibility, &Self::getVisibility, &PackageImport::setVisibility, kImportReferences);
}
template <class Self>
void addMergeRows(frame::Rows<Self>& rows) {
    addRelationshipRows(rows, kMergeType, &Self::getMergeType, &PackageMerge::setMergeType, kMergeReferences);
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(PackageImport, addImportRows)
Q7RBX_BINDING_ONE_TABLE(PackageMerge, addMergeRows)

} // namespace Q7R::bx
