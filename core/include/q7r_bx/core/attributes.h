// core/include/q7r_bx/core/attributes.h - the attribute words of attribute_words.def
// as named constants, and the makers of method attribute records every
// binding uses. Two records combine by bitwise or.
#pragma once

#include <vplx/vplx.h>

#include <cstdint>

namespace Q7R {
namespace bx {

/// kMethodSealed, kMethodStatic, kMethodDefining, kMethodHidden.
#define Q7RBX_METHOD_WORD(Name, Word) inline constexpr std::uint32_t kMethod##Name = Word;
/// kPropertyListed, kPropertyLongName.
#define Q7RBX_PROPERTY_WORD(Name, Word) inline constexpr vplx::factory::PropertyAttributes kProperty##Name = Word;
#include <q7r_bx/core/attribute_words.def>

/// methodFlagSealed() ... methodFlagHidden(): a new record holding only that
/// word; methodFlagX(out) fills `out` with it alone and returns it.
#define Q7RBX_METHOD_WORD(Name, Word)                                                                  \
    inline vplx::factory::MethodAttributes methodFlag##Name() noexcept {                               \
        return vplx::factory::MethodAttributes(kMethod##Name);                                         \
    }                                                                                                  \
    inline vplx::factory::MethodAttributes& methodFlag##Name(vplx::factory::MethodAttributes& out) noexcept { \
        out.setWord(kMethod##Name);                                                                    \
        return out;                                                                                    \
    }
#include <q7r_bx/core/attribute_words.def>

/// The bitwise or of two records (2 with 512 gives 514).
inline vplx::factory::MethodAttributes combineMethodAttributes(vplx::factory::MethodAttributes a,
                                                               vplx::factory::MethodAttributes b) noexcept {
    return vplx::factory::MethodAttributes(a.word() | b.word());
}
/// The same, filling `result` and returning it.
inline vplx::factory::MethodAttributes& combineMethodAttributes(vplx::factory::MethodAttributes a,
                                                                vplx::factory::MethodAttributes b,
                                                                vplx::factory::MethodAttributes& result) noexcept {
    result.setWord(a.word() | b.word());
    return result;
}

/// Property attribute word of the derived properties ("endType",
/// "inheritedMember", "importedMember", "opposite", "q7R_Operation_Type").
inline constexpr vplx::factory::PropertyAttributes kDerivedPropertyAttributes = kPropertyLongName;

} // namespace bx
} // namespace Q7R
