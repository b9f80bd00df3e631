// metaclasses/object_to_packagemerge/library_gaps.cpp - the thin accessors
// of library_gaps.h over the library's public interface.
#include "library_gaps.h"

#include <q7rbx/core.h>

#include <string>

namespace Q7R::bx::gaps {

ImmutableObject objectFromString(const ImmutableObject& self, const String& text) {
    if (self.toString() == text) return self;
    const std::string message = "fromString: no object for the text '" + std::string(text) + "'";
    q7rAssertAlways(message.c_str());
}

Boolean operationIsConsistentWith(const ImmutableOperation& self, const ImmutableRedefinableElement& redefinee) {
    if (self.getImpl() == nullptr || redefinee.getImpl() == nullptr) raise(Msg::NullRef);
    const ImmutableOperation other = ::Q7R::bx::narrowCast<ImmutableOperation>(redefinee);
    if (other.getImpl() == nullptr) return Boolean(false);
    const ImmutableSequence<ImmutableParameter> mine = self.getOwnedParameters();
    const ImmutableSequence<ImmutableParameter> theirs = other.getOwnedParameters();
    if (mine.size() != theirs.size()) return Boolean(false);
    auto a = mine.begin();
    auto b = theirs.begin();
    for (const auto end = mine.end(); a != end; a.next(), b.next()) {
        const ImmutableType mineType = a.item().getType();
        const ImmutableType theirType = b.item().getType();
        if (mineType.getImpl() == nullptr || theirType.getImpl() == nullptr) {
            if (mineType.getImpl() != theirType.getImpl()) return Boolean(false);
            continue;
        }
        if (!theirType.conformsTo(mineType).value()) return Boolean(false);
    }
    return Boolean(true);
}

ImmutableSequence<ImmutableParameter> operationReturnResult(const ImmutableOperation& self) {
    if (self.getImpl() == nullptr) raise(Msg::NullRef);
    return self.getOwnedParameters();
}

} // namespace Q7R::bx::gaps
