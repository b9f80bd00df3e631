// platform/qv/src/qv.cpp - host arrays: creation, reference counting,
// reading, and text conversion.
#include "qv/qv.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <zr/zr.h>

struct qvArray {
    qvKind kind = qvKindEmpty;
    long references = 1;
    union {
        bool logical;
        std::int32_t int32;
        std::uint32_t uint32;
        double real;
        float single;
    } scalar{};
    std::string text;                  // texts
    std::vector<qvObject*> objects;    // object arrays, one reference each
};

namespace {

zr::LiveCounter& arrayCounter() {
    static zr::LiveCounter counter("vplx.qvArrays");
    return counter;
}

qvArray* make(qvKind kind) {
    qvArray* a = new qvArray;
    a->kind = kind;
    arrayCounter().inc();
    return a;
}

char* copyText(const char* data, std::size_t length, void* (*allocator)(std::size_t)) {
    char* out = static_cast<char*>(allocator(length + 1));
    if (length) std::memcpy(out, data, length);
    out[length] = '\0';
    return out;
}

} // namespace

qvArray* qvCreateEmptyArray() { return make(qvKindEmpty); }

qvArray* qvCreateLogicalScalar(bool value) {
    qvArray* a = make(qvKindLogical);
    a->scalar.logical = value;
    return a;
}

qvArray* qvCreateInt32Scalar(std::int32_t value) {
    qvArray* a = make(qvKindInt32);
    a->scalar.int32 = value;
    return a;
}

qvArray* qvCreateUInt32Scalar(std::uint32_t value) {
    qvArray* a = make(qvKindUInt32);
    a->scalar.uint32 = value;
    return a;
}

qvArray* qvCreateDoubleScalar(double value) {
    qvArray* a = make(qvKindDouble);
    a->scalar.real = value;
    return a;
}

qvArray* qvCreateSingleScalar(float value) {
    qvArray* a = make(qvKindSingle);
    a->scalar.single = value;
    return a;
}

qvArray* qvCreateStringN(const char* text, std::size_t length) {
    qvArray* a = make(qvKindCharVector);
    if (text) a->text.assign(text, length);
    return a;
}

qvArray* qvCreateString(const char* text) { return qvCreateStringN(text, text ? std::strlen(text) : 0); }

qvArray* qvCreateCharArray(const char* text) {
    qvArray* a = qvCreateString(text);
    a->kind = qvKindChar;
    return a;
}

qvArray* qvCreateObjectArray(qvObject* const* objects, std::size_t count) {
    if (count == 0) return qvCreateEmptyArray();
    qvArray* a = make(qvKindObject);
    a->objects.assign(objects, objects + count);
    for (qvObject* o : a->objects) o->qvAddRef();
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
    std::vector<qvObject*> objects;
    objects.swap(array->objects);
    delete array;
    arrayCounter().dec();
    for (qvObject* o : objects) o->qvRelease();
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
    }
    return "unknown";
}

std::size_t qvGetNumberOfElements(const qvArray* array) {
    if (!array) return 0;
    switch (array->kind) {
    case qvKindEmpty: return 0;
    case qvKindCharVector:
    case qvKindChar: return array->text.size();
    case qvKindObject: return array->objects.size();
    default: return 1;
    }
}

bool qvIsText(const qvArray* array) {
    return array && (array->kind == qvKindCharVector || array->kind == qvKindChar);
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
    if (!qvIsNumericScalar(array)) return 0.0;
    switch (array->kind) {
    case qvKindLogical: return array->scalar.logical ? 1.0 : 0.0;
    case qvKindInt32: return array->scalar.int32;
    case qvKindUInt32: return array->scalar.uint32;
    case qvKindDouble: return array->scalar.real;
    case qvKindSingle: return static_cast<double>(array->scalar.single);
    default: return 0.0;
    }
}

bool qvGetLogicalValue(const qvArray* array) { return qvGetScalarValue(array) != 0.0; }

std::int32_t qvGetInt32Value(const qvArray* array) {
    if (array && array->kind == qvKindInt32) return array->scalar.int32;
    double v = qvGetScalarValue(array);
    return (v >= -2147483648.0 && v <= 2147483647.0) ? static_cast<std::int32_t>(v) : 0;
}

std::uint32_t qvGetUInt32Value(const qvArray* array) {
    if (array && array->kind == qvKindUInt32) return array->scalar.uint32;
    double v = qvGetScalarValue(array);
    return (v >= 0.0 && v <= 4294967295.0) ? static_cast<std::uint32_t>(v) : 0;
}

double qvGetDoubleValue(const qvArray* array) { return qvGetScalarValue(array); }

float qvGetSingleValue(const qvArray* array) {
    if (array && array->kind == qvKindSingle) return array->scalar.single;
    return static_cast<float>(qvGetScalarValue(array));
}

const char* qvGetTextData(const qvArray* array) { return qvIsText(array) ? array->text.c_str() : nullptr; }

qvObject* qvGetObjectElement(const qvArray* array, std::size_t index) {
    if (!array || array->kind != qvKindObject || index >= array->objects.size()) return nullptr;
    return array->objects[index];
}

void* qvMallocEx(std::size_t size) { return zrMalloc(size); }
void qvFreeEx(void* block) { zrFree(block); }
void qvFree(void* block) { zrFree(block); }

char* qvArray2String(const qvArray* array) {
    if (!qvIsText(array)) return nullptr;
    return copyText(array->text.data(), array->text.size(), &qvMallocEx);
}

char* qvCreateCStrFromArray(const qvArray* array, void* (*allocator)(std::size_t)) {
    if (!allocator) allocator = &qvMallocEx;
    if (!qvIsText(array)) return copyText("", 0, allocator);
    return copyText(array->text.data(), array->text.size(), allocator);
}
