// tests/platform/vplx/testmodule/vqtest.cpp - a tiny module for the host
// stand-in's tests: package "VQT" with hand-made classes.
//
// Objects: Counter, reference counted, counted by "vqtest.counters". A counter
// has three handles (views): its writable view (class "VQT.Counter"), its
// read-only view ("VQT.ReadOnlyCounter") and a peek view announced under
// "VQT.CounterPeek", a name the package never registers. The owner resolver
// maps every view to its counter, so retracting a counter drops all three.
// Every release of a host object goes through releaseView and is counted.
//
// Members of "VQT.Counter", in registration order (the property "value" sits
// between the two "increment" overloads on purpose):
//   constructor, constructor(start), get, increment(self), property value, increment(self, step),
//   make (static), same, asReadOnly, peek, fail, popEmpty, scaled, isPositive,
//   property name, property id (read-only), hasLabel, removeLabel,
//   property label, staticZero (static rule on 0), hiddenStatic (static rule
//   on 4096), noop
// Classes, in registration order: Object, Counter, ReadOnlyCounter, Shared
// (one info handed over on every package initialisation), Lazy (touched by
// one test only). Package functions: negative, narrow, releaseCount,
// initCount, retract, countInputs (variable inputs), version, classInitCount,
// kindOf (two overloads told apart by their object class), and "echo <type>"
// for the logical, uint32, double and single scalar types (the input back).
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <vplx/vplx.h>

namespace vqt {

using vplx::PLXClient;
using vplx::PLXInterface;
using vplx::PLXNameID;
using vplx::Slot;
using vplx::factory::MethodAttributes;
using vplx::factory::basic::BindingRegistry;
using vplx::factory::impl::MethodImpl;

/// The module's own assertion: the host boundary must keep its text.
class Assertion : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const std::string& text) { throw Assertion(text); }

zr::LiveCounter& liveCounters() {
    static zr::LiveCounter counter("vqtest.counters");
    return counter;
}
long releases = 0;
int initRuns = 0;
/// initializeClass calls per short class name.
std::unordered_map<std::string, int>& classInits() {
    static std::unordered_map<std::string, int> counts;
    return counts;
}

struct Counter;
struct View {
    Counter* owner;
};
std::unordered_map<const void*, Counter*>& liveViews();

struct Counter {
    explicit Counter(std::int32_t v) : value(v), id(nextId++) {
        for (View& view : views) {
            view.owner = this;
            liveViews()[&view] = this;
        }
        liveCounters().inc();
    }
    ~Counter() {
        for (View& view : views) liveViews().erase(&view);
        liveCounters().dec();
    }
    void incRef() { ++references; }
    void decRef() {
        if (--references == 0) delete this;
    }

    int references = 0;
    std::int32_t value;
    std::uint32_t id;
    std::string name;
    std::string label;
    bool hasLabel = false;
    View views[3];
    static std::uint32_t nextId;
};
std::uint32_t Counter::nextId = 1;

enum ViewKind { Writable = 0, ReadOnly = 1, Peek = 2 };
const char* const kViewClass[] = {"VQT.Counter", "VQT.ReadOnlyCounter", "VQT.CounterPeek"};

/// Every live view, so the owner resolver answers only for this module's
/// handles (any other handle is its own owner).
std::unordered_map<const void*, Counter*>& liveViews() {
    static std::unordered_map<const void*, Counter*> views;
    return views;
}

const void* ownerOf(const void* handle) {
    auto it = liveViews().find(handle);
    return it == liveViews().end() ? handle : it->second;
}

/// Announces a view of c into slot; a new binding holds one reference.
void announce(Counter* c, ViewKind kind, Slot& slot) {
    bool isNew = false;
    slot.setArray(BindingRegistry::announce(&c->views[kind], PLXNameID(kViewClass[kind]), isNew));
    if (isNew) c->incRef();
}

void setOutputCount(std::uint32_t* count) {
    if (*count == 0) *count = 1;
}

/// The counter behind input slot in, looked up under className; null for an
/// empty array or an object without such a handle.
Counter* counterFromHost(const Slot& in, const PLXNameID& className) {
    if (qvGetNumberOfElements(in.array()) == 0) return nullptr;
    vplx::PLXInterfacePtr object = omGetArrayElement(in.array(), 0);
    void* handle = object ? object->getHandle(className) : nullptr;
    return handle ? static_cast<View*>(handle)->owner : nullptr;
}

/// The same under the package root, whose name is interned once: the
/// members' own lookup, on the path the benchmarks time as a minimal module.
Counter* counterFromHost(const Slot& in) {
    static const PLXNameID root("VQT.Object");
    return counterFromHost(in, root);
}

Counter& requireCounter(const Slot& in) {
    Counter* c = counterFromHost(in);
    if (!c) fail("Cannot access NULL ref. Use isValid() before calling methods");
    return *c;
}

// --- typed property access --------------------------------------------------

/// Text that crosses as "char vector" (the host's own std::string is "char").
struct Text {
    std::string s;
};

struct CounterRef {
    Counter* c = nullptr;
    std::int32_t getValue() const { return c->value; }
    void setValue(const std::int32_t& v) const { c->value = v; }
    Text getName() const { return {c->name}; }
    void setName(const Text& t) const { c->name = t.s; }
    std::uint32_t getId() const { return c->id; }
};

} // namespace vqt

namespace vplx {
namespace factory {
template <>
struct HostObjectTraits<vqt::CounterRef> {
    static void fromHost(vqt::CounterRef& ref, PLXInterface& object) {
        void* handle = object.getHandle(PLXNameID("VQT.Counter"));
        if (!handle) vqt::fail("Cannot access NULL ref. Use isValid() before calling methods");
        ref.c = static_cast<vqt::View*>(handle)->owner;
    }
};
template <>
struct HostValueTraits<vqt::Text> {
    static const char* typeName() { return "char vector"; }
    static void toSlot(const vqt::Text& t, Slot& s) { s.setArray(qvCreateString(t.s.c_str())); }
    static vqt::Text fromSlot(const Slot& s) {
        char* text = qvArray2String(s.array());
        vqt::Text t{text ? text : ""};
        qvFree(text);
        return t;
    }
};
} // namespace factory
} // namespace vplx

namespace vqt {

// --- invokers ------------------------------------------------------------------

using Invoker = MethodImpl::InvokerFunction;

void constructCounter(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot*) {
    Counter* c = new Counter(0);
    c->incRef();  // held by the binding made below
    try {
        BindingRegistry::announceForConstructor(&c->views[Writable], PLXNameID("VQT.Counter"), out[0].array(), true);
    } catch (...) {
        c->decRef();
        throw;
    }
    setOutputCount(n);
}

/// The constructor with a start value: binds first, then refuses a negative
/// start, so the host must release the half-made object once.
void constructCounterFrom(const MethodImpl& m, const PLXClient* client, std::uint32_t* n, Slot* out,
                          std::uint32_t inputCount, Slot* in) {
    constructCounter(m, client, n, out, inputCount, in);
    Counter* c = counterFromHost(out[0], PLXNameID("VQT.Counter"));
    c->value = in[0].int32();
    if (c->value < 0) fail("negative start");
}

/// Body: a const member of Counter giving an int32.
using Int32Member = std::int32_t (*)(const Counter&);
void invokeInt32OfSelf(const MethodImpl& m, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0].setInt32(m.body<Int32Member>()(requireCounter(in[0])));
    setOutputCount(n);
}

void invokeIncrement(const MethodImpl&, const PLXClient*, std::uint32_t*, Slot*, std::uint32_t inputCount, Slot* in) {
    Counter& c = requireCounter(in[0]);
    c.value += inputCount > 1 ? in[1].int32() : 1;
}

void invokeMake(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    Counter* c = new Counter(in[0].int32());
    c->incRef();
    announce(c, Writable, out[0]);
    c->decRef();
    setOutputCount(n);
}

template <ViewKind Kind>
void invokeView(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    announce(&requireCounter(in[0]), Kind, out[0]);
    setOutputCount(n);
}

void invokeFail(const MethodImpl&, const PLXClient*, std::uint32_t*, Slot*, std::uint32_t, Slot* in) {
    char* text = qvArray2String(in[1].array());
    std::string message = text ? text : "";
    qvFree(text);
    fail(message);
}

void invokePopEmpty(const MethodImpl&, const PLXClient*, std::uint32_t*, Slot* out, std::uint32_t, Slot* in) {
    requireCounter(in[0]);
    // A result made before the failure must not leak: the host destroys it.
    out[0].setArray(qvCreateString("partial"));
    fail("sequence is empty");
}

void invokeScaled(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0].setDouble(requireCounter(in[0]).value * in[1].real());
    setOutputCount(n);
}

void invokeIsPositive(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0].setLogical(requireCounter(in[0]).value > 0);
    setOutputCount(n);
}

void invokeHasLabel(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0].setLogical(requireCounter(in[0]).hasLabel);
    setOutputCount(n);
}

void invokeRemoveLabel(const MethodImpl&, const PLXClient*, std::uint32_t*, Slot*, std::uint32_t, Slot* in) {
    Counter& c = requireCounter(in[0]);
    c.hasLabel = false;
    c.label.clear();
}

void invokeNothing(const MethodImpl&, const PLXClient*, std::uint32_t*, Slot*, std::uint32_t, Slot*) {}

void invokeNegative(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot*) {
    out[0].setInt32(-1);
    setOutputCount(n);
}

void invokeNarrow(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0].setSingle(in[0].single());
    setOutputCount(n);
}

void invokeReleaseCount(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot*) {
    out[0].setInt32(static_cast<std::int32_t>(releases));
    setOutputCount(n);
}

void invokeInitCount(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot*) {
    out[0].setInt32(initRuns);
    setOutputCount(n);
}

/// Retracts every binding of the counter, then gives back the references
/// those bindings held (no releaseInstance comes for retracted bindings).
void invokeRetract(const MethodImpl&, const PLXClient*, std::uint32_t*, Slot*, std::uint32_t, Slot* in) {
    Counter& c = requireCounter(in[0]);
    c.incRef();  // alive until the references are given back
    std::size_t before = BindingRegistry::size();
    BindingRegistry::retract(&c);
    c.references -= static_cast<int>(before - BindingRegistry::size());
    c.decRef();
}

void invokeIsValid(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0].setLogical(counterFromHost(in[0]) != nullptr);
    setOutputCount(n);
}

void invokeClassInitCount(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    char* text = qvArray2String(in[0].array());
    std::string name = text ? text : "";
    qvFree(text);
    out[0].setInt32(classInits()[name]);
    setOutputCount(n);
}

template <std::int32_t Kind>
void invokeKindOf(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot*) {
    out[0].setInt32(Kind);
    setOutputCount(n);
}

void invokeCountInputs(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t inputCount,
                       Slot*) {
    out[0].setInt32(static_cast<std::int32_t>(inputCount));
    setOutputCount(n);
}

/// The input slot as the result, for every scalar type: what the host made
/// of the input is what comes back.
void invokeEcho(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot* in) {
    out[0] = in[0];
    setOutputCount(n);
}

void invokeVersion(const MethodImpl&, const PLXClient*, std::uint32_t* n, Slot* out, std::uint32_t, Slot*) {
    out[0].setArray(qvCreateString("vqtest 1"));
    setOutputCount(n);
}

// --- a hand-made property with has/remove --------------------------------------

/// "label": an optional text, read and written through the property, probed
/// and cleared by hasLabel/removeLabel.
class LabelProperty : public vplx::PLXPropInfo {
public:
    const char* getName() const override { return "label"; }
    vplx::PLXDataTypePtr getDataType() const override { return vplx::PLXDataTypePtr("char vector"); }
    bool isDefined() const override { return true; }
    qvArray* getValue(PLXInterface* object) override {
        Counter& c = fromObject(object);
        if (!c.hasLabel) fail("label is not set");
        return qvCreateString(c.label.c_str());
    }
    void setValue(PLXInterface* object, qvArray* value) override {
        Counter& c = fromObject(object);
        char* text = qvArray2String(value);
        if (!text) fail("label must be text");
        c.label = text;
        c.hasLabel = true;
        qvFree(text);
    }

private:
    static Counter& fromObject(PLXInterface* object) {
        void* handle = object ? object->getHandle(PLXNameID("VQT.Counter")) : nullptr;
        if (!handle) fail("Cannot access NULL ref. Use isValid() before calling methods");
        return *static_cast<View*>(handle)->owner;
    }
};

// --- registration ----------------------------------------------------------------

/// Makes a method, fills its signature from (argument names, output type,
/// self type, input types...) and hands it to the class.
template <class... Types>
MethodImpl* method(vplx::PLXClass* cls, const char* name, Invoker invoker, std::uint32_t attributes,
                   const char* argumentNames, Types... types) {
    auto* m = new MethodImpl(name, MethodAttributes(attributes), "");
    m->setInvoker(invoker);
    vplx::factory::impl::Invoker::createSignature(argumentNames, types..., m->signature());
    cls->addMethod(m);
    return m;
}

/// Releases one view's reference of its counter: the binding first.
class ViewClassInfo : public vplx::factory::HandleClassInfo<Counter, 0> {
public:
    using HandleClassInfo::HandleClassInfo;
    void releaseInstance(void*, void* handle) override {
        Counter* c = static_cast<View*>(handle)->owner;
        BindingRegistry::remove(handle);
        ++releases;
        c->decRef();
    }
};

class ObjectClassInfo : public ViewClassInfo {
public:
    ObjectClassInfo() : ViewClassInfo("Object", "Root of the test classes") {}
    void initializeClass(vplx::PLXClass* cls, const PLXClient*) override {
        ++classInits()[getName()];
        method(cls, "isvalid", &invokeIsValid, 0, "", "logical scalar", "VQT.Object");
    }
};

std::int32_t counterValue(const Counter& c) { return c.value; }

class CounterClassInfo : public ViewClassInfo {
public:
    CounterClassInfo() : ViewClassInfo("Counter", "A counter with a value, a name and a label") {}
    void initializeClass(vplx::PLXClass* cls, const PLXClient*) override {
        using vplx::factory::impl::Invoker;
        using namespace vplx::factory::impl;
        ++classInits()[getName()];
        cls->addSuperclass(PLXNameID("VQT.Object"), true, false, true);

        auto* ctor = new VplxConstructor(cls->getName(), MethodAttributes(), "");
        ctor->setInvoker(&constructCounter);
        Invoker::createSignature("", "VQT.Counter", nullptr, ctor->signature());
        cls->addMethod(ctor);
        auto* ctorFrom = new VplxConstructor(cls->getName(), MethodAttributes(), "");
        ctorFrom->setInvoker(&constructCounterFrom);
        Invoker::createSignature("start", "VQT.Counter", nullptr, "int32 scalar", ctorFrom->signature());
        cls->addMethod(ctorFrom);

        method(cls, "get", &invokeInt32OfSelf, MethodAttributes::Defining, "", "int32 scalar", "VQT.Counter")
            ->setBody(&counterValue);

        method(cls, "increment", &invokeIncrement, 0, "", "void", "VQT.Counter");

        cls->addProperty(new PropertyImpl(
            "value", "", 0,
            new ClassGetter<std::int32_t, vqt::CounterRef, std::int32_t (vqt::CounterRef::*)() const>(&CounterRef::getValue),
            new ClassSetter<const std::int32_t&, vqt::CounterRef, void (vqt::CounterRef::*)(const std::int32_t&) const>(
                &CounterRef::setValue)));

        method(cls, "increment", &invokeIncrement, 0, "step", "void", "VQT.Counter", "int32 scalar");

        auto* make = MethodImpl::createStatic("make", MethodAttributes(), "Makes a counter with a start value");
        make->setInvoker(&invokeMake);
        Invoker::createSignature("start", "VQT.Counter", nullptr, "int32 scalar", make->signature());
        cls->addMethod(make);

        method(cls, "same", &invokeView<Writable>, 0, "", "VQT.Counter", "VQT.Counter");
        method(cls, "asReadOnly", &invokeView<ReadOnly>, 0, "", "VQT.ReadOnlyCounter", "VQT.Counter");
        method(cls, "peek", &invokeView<Peek>, 0, "", "VQT.CounterPeek", "VQT.Counter");
        method(cls, "fail", &invokeFail, 0, "message", "void", "VQT.Counter", "char vector");
        method(cls, "popEmpty", &invokePopEmpty, 0, "", "char vector", "VQT.Counter");
        method(cls, "scaled", &invokeScaled, 0, "factor", "double scalar", "VQT.Counter", "double scalar");
        method(cls, "isPositive", &invokeIsPositive, 0, "", "logical scalar", "VQT.Counter");

        cls->addProperty(new PropertyImpl(
            "name", "", 0, new ClassGetter<vqt::Text, vqt::CounterRef, vqt::Text (vqt::CounterRef::*)() const>(&CounterRef::getName),
            new ClassSetter<const vqt::Text&, vqt::CounterRef, void (vqt::CounterRef::*)(const vqt::Text&) const>(
                &CounterRef::setName)));
        cls->addProperty(new PropertyImpl(
            "id", "", 2048,
            new ClassGetter<std::uint32_t, vqt::CounterRef, std::uint32_t (vqt::CounterRef::*)() const>(&CounterRef::getId),
            nullptr));

        method(cls, "hasLabel", &invokeHasLabel, MethodAttributes::Defining, "", "logical scalar", "VQT.Counter");
        method(cls, "removeLabel", &invokeRemoveLabel, MethodAttributes::Defining, "", "void", "VQT.Counter");
        cls->addProperty(new LabelProperty);

        auto* zero = MethodImpl::createStatic("staticZero", MethodAttributes(0), "");
        zero->setInvoker(&invokeNothing);
        Invoker::createSignature("", "void", nullptr, zero->signature());
        cls->addMethod(zero);
        auto* hidden = MethodImpl::createStatic("hiddenStatic", MethodAttributes(MethodAttributes::Hidden), "");
        hidden->setInvoker(&invokeNothing);
        Invoker::createSignature("", "void", nullptr, "VQT.Counter", hidden->signature());
        cls->addMethod(hidden);

        method(cls, "noop", &invokeNothing, 0, "", "void", "VQT.Counter");
    }
};

class ReadOnlyCounterClassInfo : public ViewClassInfo {
public:
    ReadOnlyCounterClassInfo() : ViewClassInfo("ReadOnlyCounter", "") {}
    void initializeClass(vplx::PLXClass* cls, const PLXClient*) override {
        ++classInits()[getName()];
        cls->addSuperclass(PLXNameID("VQT.Object"), true, false, true);
        method(cls, "get", &invokeInt32OfSelf, 0, "", "int32 scalar", "VQT.ReadOnlyCounter")->setBody(&counterValue);
    }
};

/// One info kept across package initialisations and handed over each time.
class SharedClassInfo : public vplx::factory::VplxFactoryClassInfo {
public:
    SharedClassInfo() : VplxFactoryClassInfo("Shared", "Handed to the package on every initialisation") {}
    void initializeClass(vplx::PLXClass*, const PLXClient*) override { ++classInits()[getName()]; }
};

/// A class only the laziness test touches.
class LazyClassInfo : public vplx::factory::VplxFactoryClassInfo {
public:
    LazyClassInfo() : VplxFactoryClassInfo("Lazy", "") {}
    void initializeClass(vplx::PLXClass* cls, const PLXClient*) override {
        ++classInits()[getName()];
        if (std::getenv("VQTEST_FAIL_LAZY")) fail("class refused");
        auto* ping = MethodImpl::createStatic("ping", MethodAttributes(), "");
        ping->setInvoker(&invokeVersion);
        vplx::factory::impl::Invoker::createSignature("", "char vector", nullptr, ping->signature());
        cls->addMethod(ping);
    }
};

MethodImpl* function(const char* name, Invoker invoker) {
    auto* f = MethodImpl::createStatic(name, MethodAttributes(), "");
    f->setInvoker(invoker);
    return f;
}

class Package : public vplx::PLXPackageInfo {
public:
    const char* getName() const override { return "VQT"; }
    void initializePackage(vplx::PLXPackage* package) override {
        using vplx::factory::impl::Invoker;
        ++initRuns;
        // Failure injection for the describe command's tests.
        if (std::getenv("VQTEST_FAIL_PACKAGE")) fail("package refused");
        package->addClass(new ObjectClassInfo);
        package->addClass(new CounterClassInfo);
        package->addClass(new ReadOnlyCounterClassInfo);
        static SharedClassInfo* shared = new SharedClassInfo;
        package->addClass(shared);
        package->addClass(new LazyClassInfo);

        auto add = [&](const char* name, Invoker_ invoker, auto... types) {
            MethodImpl* f = function(name, invoker);
            Invoker::createSignature("", types..., f->signature());
            package->addFunction(f);
            return f;
        };
        add("negative", &invokeNegative, "int32 scalar", nullptr);
        add("narrow", &invokeNarrow, "single scalar", nullptr, "single scalar");
        add("releaseCount", &invokeReleaseCount, "int32 scalar", nullptr);
        add("initCount", &invokeInitCount, "int32 scalar", nullptr);
        add("retract", &invokeRetract, "void", nullptr, "VQT.Object");
        MethodImpl* count = add("countInputs", &invokeCountInputs, "int32 scalar", nullptr, "any");
        count->signature()->setVariableInputs();
        add("version", &invokeVersion, "char vector", nullptr);
        add("classInitCount", &invokeClassInitCount, "int32 scalar", nullptr, "char vector");
        add("kindOf", &invokeKindOf<1>, "int32 scalar", nullptr, "VQT.Counter");
        add("kindOf", &invokeKindOf<2>, "int32 scalar", nullptr, "VQT.ReadOnlyCounter");
        for (const char* type : {"logical scalar", "uint32 scalar", "double scalar", "single scalar"})
            add((std::string("echo ") + type).c_str(), &invokeEcho, type, nullptr, type);
    }

private:
    using Invoker_ = MethodImpl::InvokerFunction;
};

bool initialized = false;

} // namespace vqt

extern "C" __attribute__((visibility("default"))) void VQInitialize_vqtest() {
    if (vqt::initialized) return;
    vqt::initialized = true;
    vplx::factory::basic::BindingRegistry::setOwnerResolver(&vqt::ownerOf);
    vplx::PLXPackage::addPackage(new vqt::Package);
}
