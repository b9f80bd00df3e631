// platform/qv/src/qv.cpp - host arrays: creation, reference counting,
// reading, and text conversion.
#include "qv/qv.h"
#include "qv/array_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <zr/zr.h>

namespace {

using qv::internal::arrayCounter;
using qv::internal::freedHeaders;

// The counter is constructed on the first call, which comes from make when the first handle is
// created, so release only ever reaches a counter that already exists.
zr::LiveCounter& functionHandleCounter() {
    static zr::LiveCounter counter("vplx.functionHandles");
    return counter;
}

// Decides where a block comes from in make and where it goes back in release, so both must get the
// same answer for an array's whole life. Changing an array's kind in place is possible only
// between kinds that answer alike.
bool headerOnly(qvKind kind) noexcept {
    return kind != qvKindCharVector && kind != qvKindChar && kind != qvKindFunctionHandle;
}

// The array starts with one reference and count 0 from its member initialisers. The extra bytes
// follow the header and are ignored for header-only kinds, which have a fixed block size.
qvArray* make(qvKind kind, std::size_t extra = 0) {
    if (headerOnly(kind)) return qv::internal::makeHeaderOnly(kind);
    qvArray* a = new (::operator new(sizeof(qvArray) + extra)) qvArray;
    a->kind = kind;
    arrayCounter().inc();
    if (kind == qvKindFunctionHandle) functionHandleCounter().inc();
    return a;
}

// Undoes make except for the array counter, which qvDestroyArray lowers, and does not touch the
// objects held. The kind is copied first because it is still needed after the destructor has ended
// the header's life.
void release(qvArray* a) noexcept {
    const qvKind kind = a->kind;
    if (kind == qvKindFunctionHandle) functionHandleCounter().dec();
    a->~qvArray();
    if (headerOnly(kind)) freedHeaders().give(static_cast<void*>(a));
    else ::operator delete(static_cast<void*>(a));
}

// Allocates one byte more than the length for the terminator: "abc" takes 4 bytes. Copying by
// length keeps NULs inside the text, though a reader that stops at the first NUL sees only the
// part before it.
char* copyText(const char* data, std::size_t length, void* (*allocator)(std::size_t)) {
    char* out = static_cast<char*>(allocator(length + 1));
    if (length) std::memcpy(out, data, length);
    out[length] = '\0';
    return out;
}

bool isText(const qvArray* array) {
    return array && (array->kind == qvKindCharVector || array->kind == qvKindChar);
}

} // namespace

namespace qv::internal {
// Constant-initialised and without a destructor: usable before and after
// every other static of the process.
FreedHeaders gFreedHeaders;
// Made when the library is initialised, before any library that makes
// arrays (they all depend on this one); no destructor: counts stay readable
// to the end.
zr::LiveCounter gArrayCounter("vplx.qvArrays");
} // namespace qv::internal

qvArray* qvCreateEmptyArray() { return make(qvKindEmpty); }

// Like the other scalars, this leaves count at 0; qvGetNumberOfElements derives the 1 from the
// kind.
qvArray* qvCreateLogicalScalar(bool value) {
    qvArray* a = make(qvKindLogical);
    a->u.logical = value;
    return a;
}

qvArray* qvCreateInt32Scalar(std::int32_t value) {
    qvArray* a = make(qvKindInt32);
    a->u.int32 = value;
    return a;
}

qvArray* qvCreateUInt32Scalar(std::uint32_t value) {
    qvArray* a = make(qvKindUInt32);
    a->u.uint32 = value;
    return a;
}

qvArray* qvCreateDoubleScalar(double value) {
    qvArray* a = make(qvKindDouble);
    a->u.real = value;
    return a;
}

qvArray* qvCreateSingleScalar(float value) {
    qvArray* a = make(qvKindSingle);
    a->u.single = value;
    return a;
}

qvArray* qvCreateStringN(const char* text, std::size_t length) {
    // Null text overrides whatever length was passed, so nothing is read from it and the result is
    // an empty text, not an empty array.
    if (!text) length = 0;
    qvArray* a = make(qvKindCharVector, length + 1);
    a->count = length;
    if (length) std::memcpy(a->text(), text, length);
    a->text()[length] = '\0';
    return a;
}

qvArray* qvCreateString(const char* text) { return qvCreateStringN(text, text ? std::strlen(text) : 0); }

qvArray* qvCreateCharArray(const char* text) {
    qvArray* a = qvCreateString(text);
    // Relabelling is enough because both text kinds share one layout and are freed the same way.
    a->kind = qvKindChar;
    return a;
}

qvArray* qvCreateFunctionHandle(const char* name) {
    // The name sits after the header, as a text does; count stays 0 (one
    // element, see qvGetNumberOfElements).
    const std::size_t length = name ? std::strlen(name) : 0;
    qvArray* a = make(qvKindFunctionHandle, length + 1);
    if (length) std::memcpy(a->text(), name, length);
    a->text()[length] = '\0';
    return a;
}

qvArray* qvCreateObjectArray(qvObject* const* objects, std::size_t count) {
    // Keeps the rule that an object array has at least one element, so objects() only has to tell
    // one from many.
    if (count == 0) return qvCreateEmptyArray();
    qvArray* a = make(qvKindObject);
    a->count = count;
    if (count == 1) {
        a->u.one = objects[0];
    } else {
        a->u.many = new qvObject*[count];
        std::copy(objects, objects + count, a->u.many);
    }
    // An object listed twice gets two references, matched by the two releases in qvDestroyArray.
    for (std::size_t i = 0; i < count; ++i) objects[i]->qvAddRef();
    return a;
}

qvArray* qvShareArray(qvArray* array) {
    if (array) ++array->references;
    return array;
}

void qvDestroyArray(qvArray* array) {
    if (!array || --array->references > 0) return;
    // Release the objects after the array is gone from the counters: a
    // release may run module code that makes and destroys arrays itself.
    qvObject* one = nullptr;
    // The pointers and the count are copied out because release may put the block on the free
    // list, whose link overwrites the start of the header.
    qvObject** many = nullptr;
    std::size_t count = 0;
    if (array->kind == qvKindObject) {
        count = array->count;
        if (count == 1) one = array->u.one;
        else many = array->u.many;
    }
    release(array);
    arrayCounter().dec();
    if (one) one->qvRelease();
    // With a single object many stays null, so the loop is skipped and that object is released
    // only once.
    for (std::size_t i = 0; many && i < count; ++i) many[i]->qvRelease();
    delete[] many;
}

qvKind qvGetKind(const qvArray* array) { return array ? array->kind : qvKindEmpty; }

const char* qvKindName(qvKind kind) {
    switch (kind) {
    case qvKindEmpty: return "empty";
    case qvKindLogical: return "logical scalar";
    case qvKindInt32: return "int32 scalar";
    case qvKindUInt32: return "uint32 scalar";
    case qvKindDouble: return "double scalar";
    case qvKindSingle: return "single scalar";
    case qvKindCharVector: return "char vector";
    case qvKindChar: return "char";
    case qvKindObject: return "object";
    case qvKindFunctionHandle: return "function_handle";
    }
    return "unknown";
}

std::size_t qvGetNumberOfElements(const qvArray* array) {
    if (!array) return 0;
    switch (array->kind) {
    case qvKindEmpty: return 0;
    case qvKindCharVector:
    case qvKindChar:
    case qvKindObject: return array->count;
    // Covers the scalars and function handles, whose stored count is 0 although they are one
    // element.
    default: return 1;
    }
}

bool qvIsText(const qvArray* array) { return isText(array); }

bool qvIsFunctionHandle(const qvArray* array) { return array && array->kind == qvKindFunctionHandle; }

const char* qvGetFunctionHandleName(const qvArray* array) {
    return qvIsFunctionHandle(array) ? array->text() : nullptr;
}

bool qvIsNumericScalar(const qvArray* array) {
    if (!array) return false;
    switch (array->kind) {
    case qvKindLogical:
    case qvKindInt32:
    case qvKindUInt32:
    case qvKindDouble:
    case qvKindSingle: return true;
    default: return false;
    }
}

double qvGetScalarValue(const qvArray* array) {
    // Also filters out null, so the switch can read the kind directly.
    if (!qvIsNumericScalar(array)) return 0.0;
    switch (array->kind) {
    case qvKindLogical: return array->u.logical ? 1.0 : 0.0;
    case qvKindInt32: return array->u.int32;
    case qvKindUInt32: return array->u.uint32;
    case qvKindDouble: return array->u.real;
    case qvKindSingle: return static_cast<double>(array->u.single);
    default: return 0.0;
    }
}

// Any nonzero number counts as true, so 0.5 and NaN give true, while texts, objects and null give
// false.
bool qvGetLogicalValue(const qvArray* array) { return qvGetScalarValue(array) != 0.0; }

std::int32_t qvGetInt32Value(const qvArray* array) {
    if (array && array->kind == qvKindInt32) return array->u.int32;
    double v = qvGetScalarValue(array);
    // Converting an out-of-range double to an integer is undefined in C++, so such values give 0,
    // as does NaN, which fails both comparisons. Values in range are cut toward zero: 3.9 gives 3
    // and -3.9 gives -3, while a uint32 of 3000000000 gives 0.
    return (v >= -2147483648.0 && v <= 2147483647.0) ? static_cast<std::int32_t>(v) : 0;
}

std::uint32_t qvGetUInt32Value(const qvArray* array) {
    if (array && array->kind == qvKindUInt32) return array->u.uint32;
    double v = qvGetScalarValue(array);
    // Negative values do not wrap: an int32 of -1 gives 0, not 4294967295.
    return (v >= 0.0 && v <= 4294967295.0) ? static_cast<std::uint32_t>(v) : 0;
}

double qvGetDoubleValue(const qvArray* array) { return qvGetScalarValue(array); }

float qvGetSingleValue(const qvArray* array) {
    if (array && array->kind == qvKindSingle) return array->u.single;
    // Narrowing may round: an int32 of 16777217 comes back as 16777216.
    return static_cast<float>(qvGetScalarValue(array));
}

const char* qvGetTextData(const qvArray* array) { return isText(array) ? array->text() : nullptr; }

qvObject* qvGetObjectElement(const qvArray* array, std::size_t index) {
    if (!array || array->kind != qvKindObject || index >= array->count) return nullptr;
    // No reference is added, so a caller that keeps the object beyond the array's life needs its
    // own qvAddRef.
    return array->objects()[index];
}

void* qvMallocEx(std::size_t size) { return zrMalloc(size); }
void qvFreeEx(void* block) { zrFree(block); }
void qvFree(void* block) { zrFree(block); }

char* qvArray2String(const qvArray* array) {
    if (!qvIsText(array)) return nullptr;
    return copyText(array->text(), array->count, &qvMallocEx);
}

char* qvCreateCStrFromArray(const qvArray* array, void* (*allocator)(std::size_t)) {
    if (!allocator) allocator = &qvMallocEx;
    // Function handles land here too, since their name does not count as text. Unlike
    // qvArray2String this never answers null for a non-text array, and even the empty result is a
    // block from the allocator that the caller must free.
    if (!qvIsText(array)) return copyText("", 0, allocator);
    return copyText(array->text(), array->count, allocator);
}
