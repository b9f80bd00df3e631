// metaclasses/frame/include/q7r_bx/metaclasses/object_display.h - "disp" of every
// metaclass host class: the object's host class name, then one aligned line
// per attribute its metaclass owns, then a blank line, through zrPrintf.
#pragma once

#include <q7r/q7r.h>

#include <string>

namespace Q7R::bx {

/// The display walk over `object`, headed by `hostClassName`. Library texts
/// are always printed as arguments of fixed formats. A library error while
/// one attribute is read prints its message in place of the value and the
/// walk goes on; an error while the metaclass or the attribute list is
/// obtained ends the walk and reaches the host.
void displayObject(const ImmutableObject& object, const std::string& hostClassName);

/// The bodies of "disp": the immutable and the mutable form.
void displayImmutableObject(ImmutableObject object);
void displayMutableObject(Object object);

} // namespace Q7R::bx
