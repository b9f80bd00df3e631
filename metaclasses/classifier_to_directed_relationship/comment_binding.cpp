// metaclasses/classifier_to_directed_relationship/comment_binding.cpp -
// "Q7R.ImmutableComment", "Q7R.Comment" and "Q7R.CommentMetaProperty": the
// registration tables.
//
// The body is a text that may be absent: has and (on the mutable class)
// remove come from the library's table, get and set go through the typed
// members, and all of them act on the one body. A body crosses to the host
// as a terminated text, so what follows an embedded NUL does not arrive.
// The annotated elements are read-only as a property on both classes; the
// mutable class hands out the changeable sequence.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Comment>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .getMetaType()
        .value(P::row("Body"), &Self::getBody, &Comment::setBody)
        .reference(P::row("AnnotatedElement"))
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Comment, addRows)

} // namespace Q7R::bx
