// core/include/q7rbx/attributes.h - the makers of method attribute records
// that every binding uses, from one list of names and flag words.
//
// The words are the host's (vplx::factory::MethodAttributes): 2 sealed,
// 8 static, 512 defining, 4096 hidden. Two records combine by bitwise or.
#pragma once

#include <vplx/vplx.h>

#include <cstdint>

namespace Q7R {
namespace bx {

// Q7RBX_METHOD_FLAG(maker, word)
#define Q7RBX_METHOD_FLAGS(X)          \
    X(methodFlagSealed, 2u)            \
    X(methodFlagStatic, 8u)            \
    X(methodFlagDefining, 512u)        \
    X(methodFlagHidden, 4096u)

#define Q7RBX_METHOD_FLAG_MAKER(maker, word)                                                           \
    /** A new record holding only this flag word. */                                                   \
    inline vplx::factory::MethodAttributes maker() noexcept { return vplx::factory::MethodAttributes(word); } \
    /** Fills `out` with this flag word alone and returns it. */                                       \
    inline vplx::factory::MethodAttributes& maker(vplx::factory::MethodAttributes& out) noexcept {     \
        out.setWord(word);                                                                             \
        return out;                                                                                    \
    }
Q7RBX_METHOD_FLAGS(Q7RBX_METHOD_FLAG_MAKER)
#undef Q7RBX_METHOD_FLAG_MAKER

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
inline constexpr vplx::factory::PropertyAttributes kDerivedPropertyAttributes = 2048u;

} // namespace bx
} // namespace Q7R
