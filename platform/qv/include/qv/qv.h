// platform/qv/include/qv/qv.h - the host array library: the one currency of
// host calls.
//
// A qvArray is a reference-counted, immutable host value of one kind:
//   empty                       no elements (an absent object, "no value")
//   logical/int32/uint32/double/single scalar   one number
//   "char vector", "char"       a text; the element count is its length
//   object                      host objects (qvObject), n >= 1 elements
//   function_handle             a handle naming a host function, one element
// Every create function returns a new array holding one reference; each
// qvShareArray adds one, each qvDestroyArray gives one back and the last one
// frees the array (and releases the objects it holds). Arrays are counted by
// the live counter "vplx.qvArrays", function handles also by
// "vplx.functionHandles": whoever keeps a handle beyond a call keeps it by a
// reference of its own (qvShareArray), so a handle kept and never given back
// shows in both.
//
// Texts handed out (qvArray2String, qvCreateCStrFromArray) are new blocks the
// caller frees with qvFree (or the allocator's partner, qvFreeEx).
#pragma once

#include <cstddef>
#include <cstdint>

struct qvArray;

/// Element kinds. The numbering is internal; use qvKindName for the texts.
enum qvKind {
    qvKindEmpty,
    qvKindLogical,
    qvKindInt32,
    qvKindUInt32,
    qvKindDouble,
    qvKindSingle,
    qvKindCharVector,
    qvKindChar,
    qvKindObject,
    qvKindFunctionHandle
};

/// Base of every object a host array can hold. The host class-object system
/// derives its host objects from it. An array takes one reference per element
/// (qvAddRef) and gives it back when freed (qvRelease).
class qvObject {
public:
    virtual void qvAddRef() noexcept = 0;
    virtual void qvRelease() noexcept = 0;
    /// Host class name of the object ("Q7R.Model"), for messages and listings.
    virtual const char* qvClassName() const noexcept = 0;

    /// The family the object belongs to, fixed at construction: 0 for any
    /// object, another value for a family that wants to recognise its own
    /// objects without a dynamic_cast (the host class-object system does).
    std::uint32_t qvTypeTag() const noexcept { return typeTag_; }

protected:
    explicit qvObject(std::uint32_t typeTag = 0) noexcept : typeTag_(typeTag) {}
    qvObject(const qvObject&) noexcept = default;
    qvObject& operator=(const qvObject&) noexcept = default;
    ~qvObject() = default;

private:
    std::uint32_t typeTag_;
};

// --- creation -------------------------------------------------------------
qvArray* qvCreateEmptyArray();
qvArray* qvCreateLogicalScalar(bool value);
qvArray* qvCreateInt32Scalar(std::int32_t value);
qvArray* qvCreateUInt32Scalar(std::uint32_t value);
qvArray* qvCreateDoubleScalar(double value);
qvArray* qvCreateSingleScalar(float value);
/// A "char vector" holding a copy of text (null text gives the empty text).
qvArray* qvCreateString(const char* text);
/// A "char vector" of exactly length bytes (may contain NULs).
qvArray* qvCreateStringN(const char* text, std::size_t length);
/// A "char" text (the host's plain character array), otherwise as qvCreateString.
qvArray* qvCreateCharArray(const char* text);
/// An object array of count objects (count 0 gives an empty array); takes one
/// reference on each object. Null entries are not allowed.
qvArray* qvCreateObjectArray(qvObject* const* objects, std::size_t count);

/// A function handle naming the host function `name` (null gives the empty
/// name); the host calls it by that name (dfxCallVELQOR).
qvArray* qvCreateFunctionHandle(const char* name);

// --- ownership ------------------------------------------------------------
/// One more reference to the same array; returns it (null stays null).
qvArray* qvShareArray(qvArray* array);
/// Gives back one reference; the last one frees the array. Null is ignored.
void qvDestroyArray(qvArray* array);

// --- reading --------------------------------------------------------------
/// Kind of the array; a null pointer reads as empty.
qvKind qvGetKind(const qvArray* array);
/// "empty", "logical scalar", "int32 scalar", "uint32 scalar", "double scalar",
/// "single scalar", "char vector", "char", "object", "function_handle".
const char* qvKindName(qvKind kind);
/// 0 means empty (also for null); 1 for a scalar; the text length; the object count.
std::size_t qvGetNumberOfElements(const qvArray* array);
bool qvIsText(const qvArray* array);
bool qvIsNumericScalar(const qvArray* array);
/// Value of a numeric scalar (any numeric kind) as a double; 0 otherwise.
double qvGetScalarValue(const qvArray* array);
/// Exact stored value of the scalar kinds, converted by C++ rules; 0 for others.
bool qvGetLogicalValue(const qvArray* array);
std::int32_t qvGetInt32Value(const qvArray* array);
std::uint32_t qvGetUInt32Value(const qvArray* array);
double qvGetDoubleValue(const qvArray* array);
float qvGetSingleValue(const qvArray* array);
/// Borrowed pointer to the text bytes (NUL-terminated) of a text array, else null.
const char* qvGetTextData(const qvArray* array);
/// Whether the array is a function handle.
bool qvIsFunctionHandle(const qvArray* array);
/// Borrowed name of a function handle, else null.
const char* qvGetFunctionHandleName(const qvArray* array);
/// Borrowed object at index of an object array; null when out of range or not
/// an object array.
qvObject* qvGetObjectElement(const qvArray* array, std::size_t index);

// --- texts ----------------------------------------------------------------
/// A new NUL-terminated copy of a text array's text ("" for an empty text);
/// null for a null or non-text array. Free with qvFree.
char* qvArray2String(const qvArray* array);
/// Frees a text from qvArray2String (or any qvMallocEx block); null ignored.
void qvFree(void* block);
/// Allocator pair for qvCreateCStrFromArray.
void* qvMallocEx(std::size_t size);
void qvFreeEx(void* block);
/// A new NUL-terminated copy of the text of array made with allocator
/// (qvMallocEx when null): the text of a text array, "" for anything else
/// (null, empty, numbers, objects).
char* qvCreateCStrFromArray(const qvArray* array, void* (*allocator)(std::size_t));

/// Owning guard for one array: destroys (one reference of) the array it holds
/// when it goes out of scope.
class Vprotected_qvArray {
public:
    Vprotected_qvArray() noexcept = default;
    explicit Vprotected_qvArray(qvArray* owned) noexcept : array_(owned) {}
    ~Vprotected_qvArray() { qvDestroyArray(array_); }
    Vprotected_qvArray(const Vprotected_qvArray&) = delete;
    Vprotected_qvArray& operator=(const Vprotected_qvArray&) = delete;

    /// Takes over array (destroying what the guard held before) and returns it.
    qvArray* myLocalize(qvArray* array) noexcept {
        if (array != array_) qvDestroyArray(array_);
        array_ = array;
        return array;
    }
    qvArray* get() const noexcept { return array_; }
    /// Gives up ownership without destroying.
    qvArray* release() noexcept {
        qvArray* a = array_;
        array_ = nullptr;
        return a;
    }

private:
    qvArray* array_ = nullptr;
};
