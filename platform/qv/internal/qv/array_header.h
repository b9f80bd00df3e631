// platform/qv/internal/qv/array_header.h - the layout of a host array header,
// shared by the host's own libraries (libqv, which makes and frees arrays,
// and libvplx, whose call boundary reads every input). Modules see only
// <qv/qv.h>; nothing outside the host reads these fields.
#pragma once

#include <qv/qv.h>

#include <cstddef>
#include <cstdint>

// One block per array, 24 bytes of header: a scalar or a single object sits
// in the header, a text follows it in the same block (NUL-terminated), only
// arrays of two or more objects keep them in a second block.
struct qvArray {
    qvKind kind = qvKindEmpty;
    std::int32_t references = 1;
    std::size_t count = 0;  // text length or object count
    union {
        bool logical;
        std::int32_t int32;
        std::uint32_t uint32;
        double real;
        float single;
        qvObject* one;     // count == 1
        qvObject** many;   // count >= 2
    } u{};

    char* text() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    qvObject* const* objects() const noexcept { return count == 1 ? &u.one : u.many; }
};
static_assert(sizeof(qvArray) == 24, "an array header is three words");

namespace qv::internal {

/// What qvGetKind answers, read in place (the array is not null).
inline qvKind kindOf(const qvArray& a) noexcept { return a.kind; }
/// What qvGetNumberOfElements answers for an object array.
inline std::size_t objectCount(const qvArray& a) noexcept { return a.count; }
/// What qvGetObjectElement answers for an index below the count of an object array.
inline qvObject* objectAt(const qvArray& a, std::size_t index) noexcept { return a.objects()[index]; }

} // namespace qv::internal
