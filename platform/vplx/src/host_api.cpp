// platform/vplx/src/host_api.cpp - the script side of the host: loading
// modules, dispatch, the call boundary, properties, deletion, descriptions.
#include "vplx/host_api.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "host.h"

#include <qv/array_header.h>

namespace vplx {
namespace host {

using detail::ClassEntry;
using detail::Host;
using detail::HostObject;
using detail::MethodEntry;
using detail::Msg;
using detail::PackageEntry;
using detail::message;

// ---------------------------------------------------------------------------
// Values

std::string Value::text() const {
    const char* data = qvGetTextData(array_);
    return data ? std::string(data, qvGetNumberOfElements(array_)) : std::string();
}

PLXInterface* Value::object(std::size_t i) const noexcept {
    return PLXInterface::fromObject(qvGetObjectElement(array_, i));
}

std::string Value::className() const {
    PLXInterface* o = object(0);
    return o ? o->getClassName().c_str() : "";
}

std::string Value::toString() const {
    std::ostringstream os;
    switch (kind()) {
    case qvKindEmpty: os << "[]"; break;
    case qvKindLogical: os << (qvGetLogicalValue(array_) ? "true" : "false"); break;
    case qvKindInt32: os << qvGetInt32Value(array_); break;
    case qvKindUInt32: os << qvGetUInt32Value(array_); break;
    case qvKindDouble: os.precision(17); os << qvGetDoubleValue(array_); break;
    case qvKindSingle: os.precision(9); os << qvGetSingleValue(array_); break;
    case qvKindCharVector:
    case qvKindChar: os << '\'' << text() << '\''; break;
    case qvKindObject:
        for (std::size_t i = 0; i < size(); ++i) {
            auto* o = HostObject::fromObject(qvGetObjectElement(array_, i));
            if (i) os << ' ';
            os << '<' << (o ? o->getClassName().c_str() : "?") << '#' << (o ? o->serial() : 0)
               << (o && o->isDeleted() ? " deleted" : "") << '>';
        }
        break;
    case qvKindFunctionHandle: os << '@' << qvGetFunctionHandleName(array_); break;
    }
    return os.str();
}

const Value& CallResult::output(std::size_t i) const noexcept {
    static const Value none;
    return i < outputs.size() ? outputs[i] : none;
}

// ---------------------------------------------------------------------------
// Call machinery

namespace {

CallResult failure(std::string text) {
    CallResult r;
    r.error = std::move(text);
    detail::host().lastError = r.error;
    return r;
}

/// Marks r failed with text (also the host's last error) and answers it:
/// for a function that fills its one result object in place.
CallResult& fail(CallResult& r, std::string text) {
    r.ok = false;
    r.error = std::move(text);
    detail::host().lastError = r.error;
    return r;
}

/// Slot buffer: inline for the usual few slots, on the heap beyond. Every
/// slot starts as zero (the outputs' contract).
class Slots {
public:
    explicit Slots(std::size_t n) : size_(n) {
        if (n > kInline) heap_.reset(new Slot[n]);
    }
    Slot* data() noexcept { return heap_ ? heap_.get() : inline_; }
    std::size_t size() const noexcept { return size_; }
    Slot& operator[](std::size_t i) noexcept { return data()[i]; }

private:
    static constexpr std::size_t kInline = 8;
    Slot inline_[kInline];
    std::unique_ptr<Slot[]> heap_;
    std::size_t size_;
};

/// An input slot of an array whose kind already fits the slot kind, without
/// the general conversion: false leaves the input to slotFromArray (which
/// answers the same slot for these cases and gives the refusal for the rest).
/// The host reads its own arrays' headers in place.
inline bool fitsDirectly(SlotKind kind, qvKind arrayKind, qvArray* a, Slot& slot) {
    switch (kind) {
    case SlotKind::Any: slot.setArray(a); return true;
    case SlotKind::Object:
        if (arrayKind != qvKindObject && arrayKind != qvKindEmpty) return false;
        slot.setArray(a);
        return true;
    case SlotKind::Int32:
        if (arrayKind != qvKindInt32) return false;
        slot.setInt32(a->u.int32);
        return true;
    case SlotKind::Double:
        if (arrayKind != qvKindDouble) return false;
        slot.setDouble(a->u.real);
        return true;
    case SlotKind::Logical:
        if (arrayKind != qvKindLogical) return false;
        slot.setLogical(a->u.logical);
        return true;
    case SlotKind::UInt32:
        if (arrayKind != qvKindUInt32) return false;
        slot.setUInt32(a->u.uint32);
        return true;
    case SlotKind::Single:
        if (arrayKind != qvKindSingle) return false;
        slot.setSingle(a->u.single);
        return true;
    default: return false;
    }
}

/// Checks inputs (count, presence, deleted objects) and converts them; false
/// with the text of the first refusal in refusal (nothing built when all
/// are fine).
bool prepareInputs(const MethodEntry& m, const Args& inputs, Slots& slots, std::string& refusal) {
    if (!m.acceptsInputCount(inputs.size())) {
        refusal = message(Msg::InputCount,
                          {m.qualifiedName(), std::to_string(m.declaredInputs()), std::to_string(inputs.size())});
        return false;
    }
    const std::size_t declared = m.inputKinds.size();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        qvArray* a = inputs[i];
        if (!a) {
            refusal = message(Msg::MissingInput, {std::to_string(i), m.qualifiedName()});
            return false;
        }
        const qvKind arrayKind = qv::internal::kindOf(*a);
        if (arrayKind == qvKindObject) {
            // Every element: a deleted object has no handle left.
            const std::size_t count = qv::internal::objectCount(*a);
            for (std::size_t k = 0; k < count; ++k) {
                auto* o = PLXInterface::fromObject(qv::internal::objectAt(*a, k));
                if (o && o->isDeleted()) {
                    refusal = message(Msg::DeletedInput, {std::to_string(i), m.qualifiedName()});
                    return false;
                }
            }
        }
        const SlotKind kind = i < declared ? m.inputKinds[i] : SlotKind::Any;
        if (fitsDirectly(kind, arrayKind, a, slots[i])) continue;
        try {
            slots[i] = slotFromArray(kind, m.signature->inputs()[i].type, a);
        } catch (const std::exception& e) {
            refusal = message(Msg::WrongInput, {std::to_string(i), m.qualifiedName(), e.what()});
            return false;
        }
    }
    return true;
}

/// arrayFromSlot for a declared output, in the call boundary itself: a
/// scalar result is made in place as the array it becomes.
inline qvArray* resultArray(SlotKind kind, Slot slot) {
    using qv::internal::makeHeaderOnly;
    qvArray* a = nullptr;
    switch (kind) {
    case SlotKind::Logical:
        a = makeHeaderOnly(qvKindLogical);
        a->u.logical = slot.logical();
        return a;
    case SlotKind::Int32:
        a = makeHeaderOnly(qvKindInt32);
        a->u.int32 = slot.int32();
        return a;
    case SlotKind::UInt32:
        a = makeHeaderOnly(qvKindUInt32);
        a->u.uint32 = slot.uint32();
        return a;
    case SlotKind::Double:
        a = makeHeaderOnly(qvKindDouble);
        a->u.real = slot.real();
        return a;
    case SlotKind::Single:
        a = makeHeaderOnly(qvKindSingle);
        a->u.single = slot.single();
        return a;
    default: return slot.array() ? slot.array() : makeHeaderOnly(qvKindEmpty);
    }
}

/// Destroys the arrays left in output slots from index from on (slots of
/// scalar kinds hold raw values; undeclared slots are taken as arrays).
void destroyArraySlots(const MethodEntry& m, Slots& outs, std::size_t from) {
    for (std::size_t i = from; i < outs.size(); ++i) {
        SlotKind kind = i < m.outputKinds.size() ? m.outputKinds[i] : SlotKind::Any;
        if (slotKindIsArray(kind) || kind == SlotKind::None) qvDestroyArray(outs[i].array());
        outs[i] = Slot();
    }
}

/// The call boundary: one host call of m. constructed, when given, is the
/// object under construction placed in output 0 (the result's output 0 is then
/// always that slot). The one result object is filled in place, on every
/// path, so that it reaches the caller without a move.
CallResult run(const MethodEntry& m, const Args& inputs, const CallOptions& options,
               qvArray* constructed = nullptr) {
    detail::host().lastError.clear();
    CallResult r;
    Slots ins(inputs.size());
    {
        std::string refusal;
        if (!prepareInputs(m, inputs, ins, refusal)) {
            fail(r, std::move(refusal));
            return r;
        }
    }

    const std::size_t declared = m.outputKinds.size();
    const std::uint32_t asked = options.outputCount < 0 ? static_cast<std::uint32_t>(declared)
                                                        : static_cast<std::uint32_t>(options.outputCount);
    Slots outs(std::max<std::size_t>({asked, declared, 1}));
    if (constructed) outs[0].setArray(qvShareArray(constructed));
    std::uint32_t count = asked;
    try {
        m.info->invoke(PLXClient::host(), &count, outs.data(), static_cast<std::uint32_t>(inputs.size()), ins.data());
    } catch (...) {
        std::string text = detail::currentExceptionText();
        destroyArraySlots(m, outs, 0);
        fail(r, std::move(text));
        return r;
    }
    r.ok = true;
    r.outputCount = count;
    std::size_t keep = std::min<std::size_t>(count, outs.size());
    if (constructed) keep = std::max<std::size_t>(keep, 1);
    if (keep) r.outputs.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i) {
        const bool asArray = (constructed && i == 0) || i >= declared;
        qvArray* a = asArray ? (outs[i].array() ? outs[i].array() : qvCreateEmptyArray())
                             : resultArray(m.outputKinds[i], outs[i]);
        r.outputs.emplace_back(a);
        outs[i] = Slot();
    }
    if (keep < outs.size()) destroyArraySlots(m, outs, keep);
    return r;
}

/// Whether every object input fits the declared class of its position.
bool objectsFit(const MethodEntry& m, const Args& inputs, std::size_t offset, qvArray* self) {
    for (std::size_t i = 0; i < m.declaredInputs(); ++i) {
        qvArray* a = (offset && i == 0) ? self : (i - offset < inputs.size() ? inputs[i - offset] : nullptr);
        if (!a) continue;
        // A host object only fits an object-typed input, and an object-typed
        // input takes only a host object or the empty array (a null object):
        // a scalar given where another overload has a scalar picks that one.
        bool isObject = qvGetKind(a) == qvKindObject;
        if (m.inputKinds[i] != SlotKind::Object) {
            if (isObject && m.inputKinds[i] != SlotKind::Any) return false;
            continue;
        }
        if (!isObject) {
            if (qvGetKind(a) == qvKindEmpty) continue;
            return false;
        }
        PLXNameID declaredType = m.signature->inputs()[i].type;
        auto* o = HostObject::fromObject(qvGetObjectElement(a, 0));
        if (!o) continue;
        if (o->getClassName() == declaredType || detail::isPackageRoot(o->root(), declaredType)) continue;
        ClassEntry* c = detail::findClass(o->getClassName());
        if (!c || !c->isKindOf(declaredType)) return false;
    }
    return true;
}

/// The nearest class of the chain that registers name, depth-first in
/// registration order; null when none does.
ClassEntry* definingClass(ClassEntry* start, PLXNameID name, bool property, std::string* error) {
    if (!start->ensureInitialized(error)) return nullptr;
    if (property ? start->ownProperty(name) != nullptr : start->ownMethods(name) != nullptr) return start;
    if (ClassEntry* cached = start->cachedLookup(name, property)) return cached;
    std::vector<ClassEntry*> pending{start};
    std::vector<ClassEntry*> seen;
    while (!pending.empty()) {
        ClassEntry* c = pending.front();
        pending.erase(pending.begin());
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        if (!c->ensureInitialized(error)) return nullptr;
        if (property ? c->ownProperty(name) != nullptr : c->ownMethods(name) != nullptr) {
            start->cacheLookup(name, property, c);
            return c;
        }
        std::vector<ClassEntry*> supers;
        for (const auto& s : c->superclasses())
            if (ClassEntry* sc = detail::findClass(s.name)) supers.push_back(sc);
        pending.insert(pending.begin(), supers.begin(), supers.end());
    }
    return nullptr;
}

/// The same-named methods one lookup found (borrowed from their class or
/// package), with what names them in messages.
struct Candidates {
    const detail::MethodEntries* pool = nullptr;
    const std::vector<std::size_t>* indices = nullptr;
    std::string_view owner;  ///< class or package name
    std::string_view name;
    std::string error;

    std::size_t size() const noexcept { return indices ? indices->size() : 0; }
    const MethodEntry* operator[](std::size_t i) const noexcept { return &(*pool)[(*indices)[i]]; }
    std::string qualifiedName() const { return std::string(owner) + "." + std::string(name); }
};

Candidates classCandidates(std::string_view className, std::string_view method) {
    Candidates c;
    ClassEntry* cls = detail::findClass(PLXNameID(className));
    if (!cls) {
        c.error = message(Msg::UnknownClass, {className});
        return c;
    }
    PLXNameID mn(method);
    ClassEntry* where = definingClass(cls, mn, false, &c.error);
    if (!where) {
        if (c.error.empty()) c.error = message(Msg::UnknownMethod, {method, className});
        return c;
    }
    c.pool = &where->methods();
    c.indices = where->ownMethods(mn);
    c.owner = where->getName();
    c.name = mn.c_str();
    return c;
}

/// Picks the overload for inputs (script form: self prepended to instance
/// methods when given).
const MethodEntry* choose(const Candidates& c, const Args& inputs, const CallOptions& options, qvArray* self,
                          std::string* error) {
    if (options.overload >= 0) {
        if (static_cast<std::size_t>(options.overload) >= c.size()) {
            *error = message(Msg::BadOverloadIndex, {c.qualifiedName(), std::to_string(options.overload)});
            return nullptr;
        }
        return c[static_cast<std::size_t>(options.overload)];
    }
    const MethodEntry* firstByCount = nullptr;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const MethodEntry* m = c[i];
        std::size_t offset = (self && !m->info->isStatic()) ? 1 : 0;
        if (!m->acceptsInputCount(inputs.size() + offset)) continue;
        if (!firstByCount) firstByCount = m;
        if (objectsFit(*m, inputs, offset, self)) return m;
    }
    if (firstByCount) return firstByCount;
    if (c.size() == 1) return c[0];  // run() reports the count
    *error = message(Msg::NoOverload, {c.qualifiedName(), std::to_string(inputs.size())});
    return nullptr;
}

/// Element 0 of an object array as a live host object, or the refusal text.
HostObject* targetObject(qvArray* object, std::string_view what, std::string* error) {
    auto* o = HostObject::fromObject(qvGetObjectElement(object, 0));
    if (!o) {
        *error = message(Msg::NotAnObject, {what, qvKindName(qvGetKind(object))});
        return nullptr;
    }
    if (o->isDeleted()) {
        *error = message(Msg::DeletedObject, {what, o->getClassName().c_str()});
        return nullptr;
    }
    return o;
}

/// Runs m in script form: object first for instance methods.
CallResult runScriptForm(const MethodEntry& m, qvArray* object, const Args& args, const CallOptions& options) {
    if (m.info->isStatic()) return run(m, args, options);
    qvArray* few[8];
    std::vector<qvArray*> many;
    qvArray** all = few;
    if (args.size() + 1 > 8) {
        many.resize(args.size() + 1);
        all = many.data();
    }
    all[0] = object;
    std::copy(args.data(), args.data() + args.size(), all + 1);
    return run(m, Args(all, args.size() + 1), options);
}

/// "has"/"remove" stem of a property name: the name with a capital first
/// letter, or the part after "q7R_<Class>_" for the long form.
std::string accessorStem(std::string_view name) {
    std::string stem(name);
    if (stem.rfind("q7R_", 0) == 0) {
        std::size_t second = stem.find('_', 4);
        if (second != std::string::npos) stem = stem.substr(second + 1);
    }
    if (!stem.empty() && stem[0] >= 'a' && stem[0] <= 'z') stem[0] = static_cast<char>(stem[0] - 'a' + 'A');
    return stem;
}

} // namespace

// ---------------------------------------------------------------------------
// Modules and packages

std::string moduleNameFromPath(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::size_t so = base.find(".so");
    if (so != std::string::npos) base = base.substr(0, so);
    if (base.rfind("lib", 0) == 0 && base.size() > 3) base = base.substr(3);
    return base;
}

bool loadModule(const std::string& path, ModuleInfo* info) {
    Host& h = detail::host();
    h.lastError.clear();
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        failure(message(Msg::ModuleOpen, {path, why ? why : "unknown reason"}));
        return false;
    }
    std::string name = moduleNameFromPath(path);
    std::string entry = "VQInitialize_" + name;
    void* symbol = dlsym(lib, entry.c_str());
    if (!symbol) {
        std::string plain = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        plain = plain.substr(0, plain.find(".so"));
        std::string alternative = "VQInitialize_" + plain;
        symbol = dlsym(lib, alternative.c_str());
        if (symbol) {
            name = plain;
            entry = alternative;
        }
    }
    if (!symbol) {
        failure(message(Msg::NoEntryPoint, {path, entry}));
        return false;  // the library stays mapped: modules are never unloaded
    }
    std::size_t before = h.packages.size();
    try {
        reinterpret_cast<void (*)()>(symbol)();
    } catch (...) {
        failure(message(Msg::EntryPointFailed, {entry, detail::currentExceptionText()}));
        return false;
    }
    if (info) {
        info->path = path;
        info->name = name;
        info->packages.clear();
        for (std::size_t i = before; i < h.packages.size(); ++i) info->packages.push_back(h.packages[i]->getName());
    }
    return true;
}

std::vector<std::string> packageNames() {
    std::vector<std::string> names;
    for (const auto& p : detail::host().packages) names.push_back(p->getName());
    return names;
}

bool initializePackage(std::string_view package) {
    detail::host().lastError.clear();
    PackageEntry* p = detail::findPackage(PLXNameID(package));
    if (!p) return failure(message(Msg::UnknownPackage, {package})).ok;
    std::string error;
    if (!p->initialize(&error)) return failure(error).ok;
    return true;
}

std::vector<std::string> classNames(std::string_view package) {
    std::vector<std::string> names;
    PackageEntry* p = detail::findPackage(PLXNameID(package));
    if (!p) return names;
    p->ensureInitialized();
    for (ClassEntry* c : p->classes()) names.push_back(c->getName());
    return names;
}

bool hasClass(std::string_view className) { return detail::findClass(PLXNameID(className)) != nullptr; }

bool hasFunction(std::string_view package, std::string_view function) {
    PackageEntry* p = detail::findPackage(PLXNameID(package));
    if (!p) return false;
    p->ensureInitialized();
    return p->functionsNamed(PLXNameID(function)) != nullptr;
}

// ---------------------------------------------------------------------------
// Calls

CallResult invoke(std::string_view className, std::string_view method, const Args& inputs, CallOptions options) {
    detail::host().lastError.clear();
    Candidates c = classCandidates(className, method);
    if (!c.error.empty()) return failure(c.error);
    std::string error;
    const MethodEntry* m = choose(c, inputs, options, nullptr, &error);
    if (!m) return failure(error);
    return run(*m, inputs, options);
}

CallResult callFunction(std::string_view package, std::string_view function, const Args& inputs,
                        CallOptions options) {
    detail::host().lastError.clear();
    PackageEntry* p = detail::findPackage(PLXNameID(package));
    if (!p) return failure(message(Msg::UnknownPackage, {package}));
    std::string error;
    if (!p->ensureInitialized(&error)) return failure(error);
    const std::vector<std::size_t>* named = p->functionsNamed(PLXNameID(function));
    if (!named) return failure(message(Msg::UnknownFunction, {function, package}));
    Candidates c;
    c.pool = &p->functions();
    c.indices = named;
    c.owner = package;
    c.name = function;
    const MethodEntry* m = choose(c, inputs, options, nullptr, &error);
    if (!m) return failure(error);
    return run(*m, inputs, options);
}

CallResult construct(std::string_view className, const Args& inputs, CallOptions options) {
    detail::host().lastError.clear();
    PLXNameID cn(className);
    ClassEntry* cls = detail::findClass(cn);
    if (!cls) return failure(message(Msg::UnknownClass, {className}));
    std::string error;
    if (!cls->ensureInitialized(&error)) return failure(error);
    const std::vector<std::size_t>* ctors = cls->ownMethods(cn);
    if (!ctors) return failure(message(Msg::NoConstructor, {className}));
    Candidates c;
    c.pool = &cls->methods();
    c.indices = ctors;
    c.owner = className;
    c.name = className;
    const MethodEntry* m = choose(c, inputs, options, nullptr, &error);
    if (!m) return failure(error);
    HostObject* made = new HostObject(cn);
    qvObject* object = made;
    Value underConstruction(qvCreateObjectArray(&object, 1));
    CallResult r = run(*m, inputs, options, underConstruction.get());
    if (!r.ok) {
        // The object never reached the script: delete it (releasing a binding
        // the constructor may have made) before its last array goes.
        std::string ignored;
        made->remove(&ignored);
        detail::host().lastError = r.error;
    }
    return r;
}

CallResult callMethod(qvArray* object, std::string_view method, const Args& args, CallOptions options) {
    detail::host().lastError.clear();
    std::string error;
    HostObject* o = targetObject(object, method, &error);
    if (!o) return failure(error);
    Candidates c = classCandidates(o->getClassName().c_str(), method);
    if (!c.error.empty()) return failure(c.error);
    const MethodEntry* m = choose(c, args, options, object, &error);
    if (!m) return failure(error);
    return runScriptForm(*m, object, args, options);
}

MethodHandle findMethod(std::string_view className, std::string_view method, std::size_t inputCount, int overload) {
    Candidates c = classCandidates(className, method);
    if (!c.error.empty()) return MethodHandle{};
    if (overload >= 0)
        return static_cast<std::size_t>(overload) < c.size() ? MethodHandle{c[static_cast<std::size_t>(overload)]}
                                                             : MethodHandle{};
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i]->acceptsInputCount(inputCount)) return MethodHandle{c[i]};
    return MethodHandle{};
}

CallResult invoke(MethodHandle method, const Args& inputs, CallOptions options) {
    if (!method) return failure(message(Msg::UnknownMethod, {"?", "?"}));
    return run(*static_cast<const MethodEntry*>(method.entry), inputs, options);
}

const PLXMethodSignature* methodSignature(MethodHandle method) {
    return method ? static_cast<const MethodEntry*>(method.entry)->signature.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Properties

namespace {

struct PropertyTarget {
    HostObject* object = nullptr;
    PLXPropInfo* info = nullptr;
    std::string error;
};

PropertyTarget findProperty(qvArray* object, std::string_view property) {
    PropertyTarget t;
    t.object = targetObject(object, property, &t.error);
    if (!t.object) return t;
    ClassEntry* cls = detail::findClass(t.object->getClassName());
    PLXNameID pn(property);
    ClassEntry* where = cls ? definingClass(cls, pn, true, &t.error) : nullptr;
    if (!where) {
        if (t.error.empty()) t.error = message(Msg::UnknownProperty, {property, t.object->getClassName().c_str()});
        t.object = nullptr;
        return t;
    }
    t.info = where->ownProperty(pn)->info;
    return t;
}

CallResult accessorCall(qvArray* object, std::string_view property, const char* prefix) {
    detail::host().lastError.clear();
    PropertyTarget t = findProperty(object, property);
    if (!t.object) return failure(t.error);
    std::string method = prefix + accessorStem(property);
    Candidates c = classCandidates(t.object->getClassName().c_str(), method);
    if (!c.error.empty())
        return failure(message(Msg::NoAccessorMethod, {property, t.object->getClassName().c_str(), method}));
    std::string error;
    const MethodEntry* m = choose(c, Args(), CallOptions(), object, &error);
    if (!m) return failure(error);
    return runScriptForm(*m, object, Args(), CallOptions());
}

} // namespace

CallResult getProperty(qvArray* object, std::string_view property) {
    detail::host().lastError.clear();
    PropertyTarget t = findProperty(object, property);
    if (!t.object) return failure(t.error);
    if (t.info->getGetAccess() == MemberAccessNone)
        return failure(message(Msg::PropertyNotReadable, {property, t.object->getClassName().c_str()}));
    CallResult r;
    qvArray* value = nullptr;
    try {
        value = t.info->getValue(t.object);
    } catch (...) {
        fail(r, detail::currentExceptionText());
        return r;
    }
    r.outputs.emplace_back(value ? qvShareArray(value) : qvCreateEmptyArray());
    try {
        t.info->releaseValue(t.object, value);
    } catch (...) {
        r.outputs.clear();
        fail(r, detail::currentExceptionText());
        return r;
    }
    r.ok = true;
    r.outputCount = 1;
    return r;
}

CallResult setProperty(qvArray* object, std::string_view property, qvArray* value) {
    detail::host().lastError.clear();
    PropertyTarget t = findProperty(object, property);
    if (!t.object) return failure(t.error);
    if (!value) return failure(message(Msg::MissingInput, {"1", property}));
    // Every element, as for method inputs: a deleted object has no handle left.
    for (std::size_t k = 0; k < qvGetNumberOfElements(value) && qvGetKind(value) == qvKindObject; ++k)
        if (auto* o = PLXInterface::fromObject(qvGetObjectElement(value, k)); o && o->isDeleted())
            return failure(message(Msg::DeletedInput, {"1", property}));
    try {
        t.info->setValue(t.object, value);
    } catch (...) {
        return failure(detail::currentExceptionText());
    }
    CallResult r;
    r.ok = true;
    return r;
}

CallResult hasProperty(qvArray* object, std::string_view property) { return accessorCall(object, property, "has"); }

CallResult removeProperty(qvArray* object, std::string_view property) {
    return accessorCall(object, property, "remove");
}

bool deleteObject(qvArray* object) {
    detail::host().lastError.clear();
    if (qvGetKind(object) != qvKindObject) {
        failure(message(Msg::NotAnObject, {"delete", qvKindName(qvGetKind(object))}));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < qvGetNumberOfElements(object); ++i) {
        auto* o = HostObject::fromObject(qvGetObjectElement(object, i));
        std::string error;
        if (o && !o->remove(&error)) {
            failure(error);
            ok = false;
        }
    }
    return ok;
}

const std::string& lastError() { return detail::host().lastError; }

long liveHostObjects() { return detail::host().hostObjects.value(); }
long liveBindings() { return detail::host().bindings.value(); }

// ---------------------------------------------------------------------------
// Descriptions

namespace {

MethodDesc describeMethod(const MethodEntry& m) {
    MethodDesc d;
    d.name = m.info->getName();
    d.description = m.info->getDescription() ? m.info->getDescription() : "";
    if (auto* vm = dynamic_cast<const factory::VplxMethod*>(m.info)) {
        d.attributes = vm->attributes().word();
    } else {
        d.attributes = (m.info->isStatic() ? 8u : 0u) | (m.info->isSealed() ? 2u : 0u) |
                       (m.info->isVisible() ? 0u : 4096u);
    }
    for (const auto& o : m.signature->outputs()) d.outputs.push_back(o.type.c_str());
    for (const auto& i : m.signature->inputs()) d.inputs.push_back({i.name, i.type.c_str()});
    d.variableInputs = m.signature->hasVariableInputs();
    d.isStatic = m.info->isStatic();
    return d;
}

std::uint32_t propertyWord(const PLXPropInfo& p) {
    if (auto* b = dynamic_cast<const factory::impl::PropertyImplBase*>(&p)) return b->attributes();
    bool bits[16] = {p.isDefined(),       p.isConstant(),     p.isDependent(),     p.isTransient(),
                     p.isHidden(),        p.isAbortSet(),     p.isGetObservable(), p.isSetObservable(),
                     p.isNonCopyable(),   p.isPartialMatchable(), p.isAbstract(),  !p.isStored(),
                     p.isDisplayHidden(), p.isStatic(),       p.isCustomAccess(),  p.isEventSource()};
    std::uint32_t word = 0;
    for (unsigned i = 0; i < 16; ++i)
        if (bits[i]) word |= 1u << i;
    return word;
}

bool chainHasMethod(ClassEntry* cls, const std::string& name) {
    std::string ignored;
    return definingClass(cls, PLXNameID(name), false, &ignored) != nullptr;
}

void fillClass(ClassEntry& c, ClassDesc* out) {
    out->name = c.getName();
    out->description = c.info()->getDescription() ? c.info()->getDescription() : "";
    for (const auto& s : c.superclasses()) {
        SuperclassDesc sd;
        sd.name = s.name.c_str();
        std::copy(s.flags, s.flags + 3, sd.flags);
        out->superclasses.push_back(sd);
    }
    for (const auto& m : c.methods()) out->methods.push_back(describeMethod(m));
    for (const auto& p : c.properties()) {
        PropertyDesc d;
        d.name = p.info->getName();
        d.type = p.info->getDataType().getName().c_str();
        d.attributes = propertyWord(*p.info);
        d.description = p.info->getDescription() ? p.info->getDescription() : "";
        if (p.info->getGetAccess() != MemberAccessNone) d.accessors.push_back("get");
        if (p.info->getSetAccess() != MemberAccessNone) d.accessors.push_back("set");
        std::string stem = accessorStem(d.name);
        if (chainHasMethod(&c, "has" + stem)) d.accessors.push_back("has");
        if (chainHasMethod(&c, "remove" + stem)) d.accessors.push_back("remove");
        out->properties.push_back(std::move(d));
    }
    for (const auto& m : c.members())
        out->members.push_back({m.isProperty ? MemberDesc::Property : MemberDesc::Method, m.index});
}

} // namespace

bool ClassDesc::interleaved() const noexcept {
    bool seenProperty = false;
    for (const auto& m : members) {
        if (m.kind == MemberDesc::Property) seenProperty = true;
        else if (seenProperty) return true;
    }
    return false;
}

bool describeClass(std::string_view className, ClassDesc* out) {
    detail::host().lastError.clear();
    ClassEntry* c = detail::findClass(PLXNameID(className));
    if (!c) return failure(message(Msg::UnknownClass, {className})).ok;
    std::string error;
    if (!c->ensureInitialized(&error)) return failure(error).ok;
    *out = ClassDesc();
    fillClass(*c, out);
    return true;
}

bool describePackage(std::string_view package, PackageDesc* out) {
    detail::host().lastError.clear();
    PackageEntry* p = detail::findPackage(PLXNameID(package));
    if (!p) return failure(message(Msg::UnknownPackage, {package})).ok;
    std::string error;
    if (!p->ensureInitialized(&error)) return failure(error).ok;
    *out = PackageDesc();
    out->name = p->getName();
    for (const auto& f : p->functions()) out->functions.push_back(describeMethod(f));
    for (ClassEntry* c : p->classes()) {
        if (!c->ensureInitialized(&error)) return failure(error).ok;
        ClassDesc d;
        fillClass(*c, &d);
        out->classes.push_back(std::move(d));
    }
    return true;
}

std::string formatMethod(const MethodDesc& m) {
    std::ostringstream os;
    if (m.outputs.empty()) os << "void";
    for (std::size_t i = 0; i < m.outputs.size(); ++i) os << (i ? ", " : "") << m.outputs[i];
    os << ' ' << m.name << '(';
    for (std::size_t i = 0; i < m.inputs.size(); ++i) {
        os << (i ? ", " : "") << m.inputs[i].type;
        if (!m.inputs[i].name.empty()) os << ' ' << m.inputs[i].name;
    }
    if (m.variableInputs) os << (m.inputs.empty() ? "..." : ", ...");
    os << ')';
    if (m.attributes) os << "  [attributes " << m.attributes << ']';
    if (!m.description.empty()) os << "  -- " << m.description;
    return os.str();
}

std::string formatClass(const ClassDesc& c) {
    std::ostringstream os;
    os << "class " << c.name;
    if (!c.description.empty()) os << "  -- " << c.description;
    os << '\n';
    for (const auto& s : c.superclasses)
        os << "  superclass " << s.name << " (" << s.flags[0] << ", " << s.flags[1] << ", " << s.flags[2] << ")\n";
    for (const auto& m : c.members) {
        if (m.kind == MemberDesc::Method) {
            os << "  method   " << formatMethod(c.methods[m.index]) << '\n';
        } else {
            const PropertyDesc& p = c.properties[m.index];
            os << "  property " << p.type << ' ' << p.name << "  {";
            for (std::size_t i = 0; i < p.accessors.size(); ++i) os << (i ? ", " : "") << p.accessors[i];
            os << '}';
            if (p.attributes) os << "  [attributes " << p.attributes << ']';
            os << '\n';
        }
    }
    return os.str();
}

std::string formatPackage(const PackageDesc& p) {
    std::ostringstream os;
    os << "package " << p.name << " (" << p.classes.size() << " classes, " << p.functions.size()
       << " functions)\n";
    for (const auto& f : p.functions) os << "  function " << formatMethod(f) << '\n';
    for (const auto& c : p.classes) os << formatClass(c);
    return os.str();
}

} // namespace host
} // namespace vplx
