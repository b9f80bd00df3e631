// platform/q7r/src/poisoning.h - memory the library holds but no one may
// read (an arena's freed objects, the text of a file's pieces already
// read), marked so under AddressSanitizer; nothing elsewhere.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define Q7R_MEMORY_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q7R_MEMORY_POISONING 1
#endif
#endif
#ifdef Q7R_MEMORY_POISONING
#include <sanitizer/asan_interface.h>
#define Q7R_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define Q7R_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define Q7R_POISON(p, n) ((void)(p), (void)(n))
#define Q7R_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
