// metaclasses/frame/include/q7r_bx/metaclasses/kind_traits.h - how the
// enumeration kinds (CloneKind, VisibilityKind, PackageMergeKind, ...) cross
// the generic invoker and the value-property adapters of the metaclass frame:
// through the module's one set of kind conversions (values/kinds.h).
//
// A kind argument: an empty array is the kind of value 0; otherwise element 0
// must be one of the kind's own literal objects (anything else, a literal of
// another kind included, is refused with a host error naming the argument).
// A kind result: the kind's literal object, announced under "Q7R.<Kind>".
#pragma once

#include <q7r_bx/values/kinds.h>
