// platform/vplx/include/vplx/host_api.h - the script side of the host: what a
// host script (or a test, a tool, the demo) does with loaded modules.
//
// Values. Script values are host arrays (qvArray). vplx::host::Value owns one
// reference of an array. Inputs are passed borrowed (Args); results come back
// as owned Values.
//
// Calls. Every call below is a host call boundary: whatever a module throws is
// caught (std::exception keeps its what() text exactly, anything else becomes
// "unknown error"), the outputs the call already produced are destroyed, and
// the call answers !ok with the text in CallResult::error and lastError().
// Nothing escapes. Host-side refusals (unknown class, wrong array kind, too few
// inputs, deleted object ...) answer the same way before the module is called.
//
// Dispatch. A method name is looked up in the class, then in its superclasses
// depth-first in registration order; the nearest class that registers the name
// supplies all candidates (a subclass's methods hide inherited ones of the same
// name). Among the candidates the host keeps those whose declared input count
// matches (a signature with variable inputs takes any count and its
// method checks what it needs), then
// prefers the first whose object inputs all fit (an empty array fits; an
// object fits when its class is the declared class, one of its subclasses, or
// the declared class is a package root, "<P>.Object" or "<P>.ImmutableObject");
// when none fits it takes
// the first by count and lets the module see the mismatch. CallOptions::overload
// picks the n-th same-named method of that class instead (registration order).
//
// Slots. Inputs are converted to their slot form by the declared input types
// (vplx::slotFromArray), outputs back by the declared output types
// (vplx::arrayFromSlot); the method is asked for CallOptions::outputCount
// outputs (default: the number declared).
//
// Classes initialise lazily: a class is initialised (once) the first time it
// is looked up for a call, a description, an object's superclass test or a
// deletion; a package the first time one of its classes or functions is
// looked up, or on request (initializePackage, which runs it again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <vplx/vplx.h>

namespace vplx {
namespace host {

// ---------------------------------------------------------------------------
// Values

/// One owned reference to a host array (or nothing). Move-only.
class Value {
public:
    Value() noexcept = default;
    /// Takes over one reference of owned.
    explicit Value(qvArray* owned) noexcept : array_(owned) {}
    Value(Value&& other) noexcept : array_(other.release()) {}
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            if (array_) qvDestroyArray(array_);
            array_ = other.release();
        }
        return *this;
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() {
        if (array_) qvDestroyArray(array_);
    }

    static Value empty() { return Value(qvCreateEmptyArray()); }
    static Value logical(bool v) { return Value(qvCreateLogicalScalar(v)); }
    static Value int32(std::int32_t v) { return Value(qvCreateInt32Scalar(v)); }
    static Value uint32(std::uint32_t v) { return Value(qvCreateUInt32Scalar(v)); }
    static Value real(double v) { return Value(qvCreateDoubleScalar(v)); }
    static Value single(float v) { return Value(qvCreateSingleScalar(v)); }
    /// A "char vector".
    static Value text(std::string_view v) { return Value(qvCreateStringN(v.data(), v.size())); }
    /// A "char" text.
    static Value chars(const std::string& v) { return Value(qvCreateCharArray(v.c_str())); }

    /// Another reference to the same array.
    Value share() const { return Value(qvShareArray(array_)); }
    qvArray* get() const noexcept { return array_; }
    qvArray* release() noexcept {
        qvArray* a = array_;
        array_ = nullptr;
        return a;
    }
    explicit operator bool() const noexcept { return array_ != nullptr; }

    qvKind kind() const noexcept { return qvGetKind(array_); }
    std::size_t size() const noexcept { return qvGetNumberOfElements(array_); }
    bool isEmpty() const noexcept { return size() == 0; }
    bool isText() const noexcept { return qvIsText(array_); }
    bool isObject() const noexcept { return kind() == qvKindObject; }
    /// The text of a text array ("" otherwise).
    std::string text() const;
    /// A numeric scalar as double (0 otherwise).
    double number() const noexcept { return qvGetScalarValue(array_); }
    /// Element i of an object array (borrowed), or null.
    PLXInterface* object(std::size_t i = 0) const noexcept;
    /// Class of element 0 of an object array ("" otherwise).
    std::string className() const;
    /// Readable form: [] for empty, numbers as written, texts quoted,
    /// objects as <Class#n> (n numbers objects in order of creation; a deleted
    /// object shows <Class#n deleted>).
    std::string toString() const;

private:
    qvArray* array_ = nullptr;
};

/// Borrowed input arrays of one call (the pointers are copied, the arrays
/// are not; up to eight without heap use).
class Args {
public:
    Args() noexcept = default;
    Args(std::initializer_list<qvArray*> list) { assign(list.begin(), list.size()); }
    Args(const std::vector<qvArray*>& list) { assign(list.data(), list.size()); }
    Args(qvArray* const* data, std::size_t size) { assign(data, size); }
    Args(const Args& other) { assign(other.data(), other.size()); }
    Args& operator=(const Args& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }

    qvArray* const* data() const noexcept { return size_ > kInline ? heap_.data() : inline_; }
    std::size_t size() const noexcept { return size_; }
    qvArray* operator[](std::size_t i) const noexcept { return data()[i]; }

private:
    static constexpr std::size_t kInline = 8;
    void assign(qvArray* const* data, std::size_t size) {
        size_ = size;
        if (size > kInline) heap_.assign(data, data + size);
        else
            for (std::size_t i = 0; i < size; ++i) inline_[i] = data[i];
    }
    qvArray* inline_[kInline] = {};
    std::vector<qvArray*> heap_;
    std::size_t size_ = 0;
};

struct CallOptions {
    /// Exact overload: index among the same-named methods of the class that
    /// defines the name, in registration order; -1 lets the host choose.
    int overload = -1;
    /// Outputs asked for; -1 asks for as many as the signature declares.
    int outputCount = -1;
};

/// The outputs of one call: room for two values inside, on the heap beyond
/// (so a call's result costs no allocation but its arrays'). Move-only.
class Outputs {
public:
    Outputs() noexcept = default;
    Outputs(Outputs&& other) noexcept { take(other); }
    Outputs& operator=(Outputs&& other) noexcept {
        if (this != &other) {
            clear();
            take(other);
        }
        return *this;
    }
    ~Outputs() = default;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    Value* data() noexcept { return heap_ ? heap_.get() : inline_; }
    const Value* data() const noexcept { return heap_ ? heap_.get() : inline_; }
    Value& operator[](std::size_t i) noexcept { return data()[i]; }
    const Value& operator[](std::size_t i) const noexcept { return data()[i]; }
    /// Checked access: throws std::out_of_range past the end.
    const Value& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("CallResult output index out of range");
        return data()[i];
    }
    Value& front() noexcept { return data()[0]; }
    const Value& front() const noexcept { return data()[0]; }
    Value& back() noexcept { return data()[size_ - 1]; }
    const Value& back() const noexcept { return data()[size_ - 1]; }
    Value* begin() noexcept { return data(); }
    Value* end() noexcept { return data() + size_; }
    const Value* begin() const noexcept { return data(); }
    const Value* end() const noexcept { return data() + size_; }

    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        std::unique_ptr<Value[]> grown(new Value[n]);
        for (std::size_t i = 0; i < size_; ++i) grown[i] = std::move(data()[i]);
        heap_ = std::move(grown);
        capacity_ = n;
    }
    template <class... A>
    Value& emplace_back(A&&... args) {
        if (size_ == capacity_) reserve(2 * capacity_);
        Value& slot = data()[size_++];
        slot = Value(std::forward<A>(args)...);
        return slot;
    }
    void push_back(Value&& value) { emplace_back(std::move(value)); }
    void clear() noexcept {
        for (std::size_t i = 0; i < size_; ++i) data()[i] = Value();
        heap_.reset();
        size_ = 0;
        capacity_ = kInline;
    }

private:
    static constexpr std::size_t kInline = 2;
    void take(Outputs& other) noexcept {
        heap_ = std::move(other.heap_);
        for (std::size_t i = 0; i < kInline; ++i) inline_[i] = std::move(other.inline_[i]);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = kInline;
    }
    Value inline_[kInline];
    std::unique_ptr<Value[]> heap_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kInline;
};

struct CallResult {
    bool ok = false;
    /// The host error text when !ok.
    std::string error;
    /// The output count as the method left it.
    std::uint32_t outputCount = 0;
    /// outputs[0 .. outputCount) as script values.
    Outputs outputs;

    explicit operator bool() const noexcept { return ok; }
    /// Output i, or a null Value when there is none.
    const Value& output(std::size_t i = 0) const noexcept;
};

// ---------------------------------------------------------------------------
// Modules and packages

struct ModuleInfo {
    std::string path;
    /// Entry-point name: "q7r_bx" for q7r_bx.so and libq7r_bx.so.
    std::string name;
    /// Packages the entry point registered, in order.
    std::vector<std::string> packages;
};

/// Loads a module as the host does: dlopen(path), then its entry point
/// VQInitialize_<name> (name from the file: NAME.so or libNAME.so), inside a
/// call boundary. Packages are registered, not yet initialised. A module
/// stays loaded for the life of the process; loading it again calls the
/// entry point again. False (with lastError()) for a missing file, a missing
/// entry point or an error raised by the entry point.
bool loadModule(const std::string& path, ModuleInfo* info = nullptr);

/// The entry-point name for a module file path.
std::string moduleNameFromPath(const std::string& path);

std::vector<std::string> packageNames();
/// Runs the package's initializePackage (again, when it ran already). False
/// for an unknown package or an error while initialising.
bool initializePackage(std::string_view package);
/// Full class names of a package in registration order (initialises it).
std::vector<std::string> classNames(std::string_view package);
/// Whether the class exists (initialises its package, not the class).
bool hasClass(std::string_view className);
bool hasFunction(std::string_view package, std::string_view function);

// ---------------------------------------------------------------------------
// Descriptions (registration order throughout)

struct ArgumentDesc {
    std::string name;
    std::string type;
};

struct MethodDesc {
    std::string name;
    std::uint32_t attributes = 0;
    std::string description;
    std::vector<std::string> outputs;
    std::vector<ArgumentDesc> inputs;
    bool variableInputs = false;
    bool isStatic = false;
};

struct PropertyDesc {
    std::string name;
    std::string type;
    std::uint32_t attributes = 0;
    std::string description;
    /// Of "get", "set", "has", "remove": get/set when the property's access
    /// allows it; has/remove when the class chain has a method
    /// "has<P>"/"remove<P>" (P the property name with a capital first letter,
    /// the part after "q7R_<Class>_" for long names).
    std::vector<std::string> accessors;
};

struct SuperclassDesc {
    std::string name;
    bool flags[3] = {false, false, false};
};

struct MemberDesc {
    enum Kind { Method, Property };
    Kind kind = Method;
    /// Index into ClassDesc::methods or ClassDesc::properties.
    std::size_t index = 0;
};

struct ClassDesc {
    std::string name;
    std::string description;
    std::vector<SuperclassDesc> superclasses;
    std::vector<MethodDesc> methods;
    std::vector<PropertyDesc> properties;
    /// Every method and property in registration order.
    std::vector<MemberDesc> members;
    /// True unless all methods were registered before all properties.
    bool interleaved() const noexcept;
};

struct PackageDesc {
    std::string name;
    std::vector<MethodDesc> functions;
    std::vector<ClassDesc> classes;
};

/// Describes one class (initialising it). False for an unknown class or an
/// error while initialising.
bool describeClass(std::string_view className, ClassDesc* out);
/// Describes a package after initialising it (if it never ran) and every one
/// of its classes.
bool describePackage(std::string_view package, PackageDesc* out);
/// Readable listings (the text form of vplx-describe).
std::string formatMethod(const MethodDesc& method);
std::string formatClass(const ClassDesc& cls);
std::string formatPackage(const PackageDesc& package);

// ---------------------------------------------------------------------------
// Calls

/// Calls a method of a class with inputs exactly as given (input 0 is the
/// object for an instance method).
CallResult invoke(std::string_view className, std::string_view method, const Args& inputs, CallOptions options = {});
/// Calls a package function.
CallResult callFunction(std::string_view package, std::string_view function, const Args& inputs,
                        CallOptions options = {});
/// Constructs a host object of the class with the class's constructor (the
/// method named by the class's full name, in the class itself): a new host
/// object goes into output 0, the constructor runs with inputs, and output 0
/// is the result (the object, bound or not by the constructor). On failure the
/// object is deleted.
CallResult construct(std::string_view className, const Args& inputs, CallOptions options = {});
/// Script form object.method(args): the class of element 0 of object resolves
/// the method; an instance method gets object as input 0, a static one (bit 8)
/// only args.
CallResult callMethod(qvArray* object, std::string_view method, const Args& args, CallOptions options = {});

/// A method resolved once (by class, name, input count and optional overload)
/// for repeated calls without lookup.
struct MethodHandle {
    const void* entry = nullptr;
    explicit operator bool() const noexcept { return entry != nullptr; }
};
MethodHandle findMethod(std::string_view className, std::string_view method, std::size_t inputCount,
                        int overload = -1);
CallResult invoke(MethodHandle method, const Args& inputs, CallOptions options = {});
/// The signature the host keeps for a resolved method (null for none).
const PLXMethodSignature* methodSignature(MethodHandle method);

// Properties of the object in element 0 of object, looked up along the class
// chain like methods. get answers the value; set takes a borrowed value;
// has answers a logical scalar and remove nothing, both through the class's
// "has<P>"/"remove<P>" methods (instance or static).
CallResult getProperty(qvArray* object, std::string_view property);
CallResult setProperty(qvArray* object, std::string_view property, qvArray* value);
CallResult hasProperty(qvArray* object, std::string_view property);
CallResult removeProperty(qvArray* object, std::string_view property);

/// Deletes every host object of the array (script "delete obj"): a bound
/// object loses its binding and its class info's releaseInstance runs once;
/// the objects stay (as deleted) while arrays hold them. Deleting a deleted
/// object is an error. False (with lastError()) on failure.
bool deleteObject(qvArray* object);

/// Text of the last failed call (cleared by each call that starts).
const std::string& lastError();

/// Live host objects (not yet freed) and live bindings.
long liveHostObjects();
long liveBindings();

} // namespace host
} // namespace vplx
