// platform/qv/internal/qv/array_header.h - the layout of a host array header,
// shared by the host's own libraries (libqv, which makes and frees arrays,
// and libvplx, whose call boundary reads every input). Modules see only
// <qv/qv.h>; nothing outside the host reads these fields.
#pragma once

#include <qv/qv.h>
#include <zr/live_counts.h>

#include <cstddef>
#include <cstdint>
#include <new>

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

#if defined(__SANITIZE_ADDRESS__)
#define QV_KEEP_FREED_HEADERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define QV_KEEP_FREED_HEADERS 0
#endif
#endif
#ifndef QV_KEEP_FREED_HEADERS
#define QV_KEEP_FREED_HEADERS 1
#endif

namespace qv::internal {

/// Arrays that are a header alone (scalars, empties, objects) are most of
/// what host calls make and drop, one per result: their blocks are kept on a
/// short free list and taken again from it, so a result costs no trip to the
/// allocator. Texts and handles, whose blocks vary in size, go the ordinary
/// way. Under the address sanitizer every block is freed, so that a use after
/// the last reference still shows. (The host runs on one thread.)
class FreedHeaders {
public:
    void* take() {
#if QV_KEEP_FREED_HEADERS
        if (Free* f = head_) {
            head_ = f->next;
            --count_;
            return f;
        }
#endif
        return ::operator new(sizeof(qvArray));
    }
    void give(void* block) noexcept {
#if QV_KEEP_FREED_HEADERS
        if (count_ < kKept) {
            head_ = new (block) Free{head_};
            ++count_;
            return;
        }
#endif
        ::operator delete(block);
    }

private:
#if QV_KEEP_FREED_HEADERS
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kKept = 4096;
    Free* head_ = nullptr;
    std::size_t count_ = 0;
#endif
};

/// The one list of freed headers and the counter "vplx.qvArrays" (libqv's):
/// the host's own libraries make result arrays with them in place.
extern FreedHeaders gFreedHeaders;
extern zr::LiveCounter gArrayCounter;
inline FreedHeaders& freedHeaders() noexcept { return gFreedHeaders; }
inline zr::LiveCounter& arrayCounter() noexcept { return gArrayCounter; }

/// A new array of a kind that is a header alone (not a text, not a function
/// handle), one reference, counted: what every qvCreate... of such a kind
/// starts from.
inline qvArray* makeHeaderOnly(qvKind kind) {
    qvArray* a = new (freedHeaders().take()) qvArray;
    a->kind = kind;
    arrayCounter().inc();
    return a;
}

/// What qvGetKind answers, read in place (the array is not null).
inline qvKind kindOf(const qvArray& a) noexcept { return a.kind; }
/// What qvGetNumberOfElements answers for an object array.
inline std::size_t objectCount(const qvArray& a) noexcept { return a.count; }
/// What qvGetObjectElement answers for an index below the count of an object array.
inline qvObject* objectAt(const qvArray& a, std::size_t index) noexcept { return a.objects()[index]; }

} // namespace qv::internal
