// metaclasses/object_to_packagemerge/library_gaps.h - thin accessors for the
// few library operations the bindings of Object and Operation call that the
// metamodel library does not offer as members (yet). Each is a free function
// over the library's public interface; the bindings bind them like members.
#pragma once

#include <q7r/q7r.h>

namespace Q7R::bx::gaps {

/// The object a text stands for, read in the context of `self`: the text
/// `self.toString()` gives names `self`; any other text raises a library
/// error ("fromString: no object for the text '<text>'").
ImmutableObject objectFromString(const ImmutableObject& self, const String& text);

/// Whether `redefinee` may redefine `self`: it is an operation with as many
/// owned parameters, whose parameters conform pairwise by type. A null
/// redefinee raises the null-reference message.
Boolean operationIsConsistentWith(const ImmutableOperation& self, const ImmutableRedefinableElement& redefinee);

/// The operation's result parameters. The library offers no filtered
/// sequence yet, so this answers the owned parameters (the library's live
/// read-only sequence).
ImmutableSequence<ImmutableParameter> operationReturnResult(const ImmutableOperation& self);

} // namespace Q7R::bx::gaps
