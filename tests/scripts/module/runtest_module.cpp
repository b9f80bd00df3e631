// tests/scripts/module/runtest_module.cpp - a tiny module for the runner's
// own tests: package "RunTest" with a base class, a subclass and an
// unrelated class; methods that echo every scalar and text kind, overloads
// told apart by count and by class, static and instance methods, a
// constructor, properties of every kind, a method that fails with a given
// message, and one deliberately leaky method for the balance check.
//
// Items are C++ objects behind handles; the host object of an item holds it,
// and deleting the host object deletes the item (counted by
// "vplx_run_test.items").
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <vplx/vplx.h>
#include <zr/live_counts.h>

namespace {

using vplx::Slot;
using vplx::factory::MethodAttributes;
using vplx::factory::impl::Invoker;
using vplx::factory::impl::MethodImpl;

zr::LiveCounter gItems("vplx_run_test.items");

struct Item {
    std::string name;
    std::int32_t count = 0;
    std::uint32_t serial = 0;
    double ratio = 0.0;
    float weight = 0.0f;
    bool flag = false;
    std::string className;

    Item(std::string n, std::string cls) : name(std::move(n)), className(std::move(cls)) {
        static std::uint32_t next = 0;
        serial = ++next;
        gItems.inc();
    }
    Item(const Item& o) : Item(o.name, o.className) {
        count = o.count;
        ratio = o.ratio;
        weight = o.weight;
        flag = o.flag;
    }
    ~Item() { gItems.dec(); }
};

/// Host arrays the leaky method keeps for good: reachable until the process
/// ends (never destroyed, so the leak shows in the live counters only).
std::vector<qvArray*>& leaked() {
    static auto* kept = new std::vector<qvArray*>;
    return *kept;
}

qvArray* announce(Item* item) {
    return vplx::factory::basic::BindingRegistry::announce(item, vplx::PLXNameID(item->className));
}

Item& itemOf(const vplx::PLXInterface* object) {
    void* handle = object ? object->getHandle("RunTest.Base") : nullptr;
    if (!handle) throw std::runtime_error("Cannot access NULL ref. Use isValid() before calling methods");
    return *static_cast<Item*>(handle);
}

Item& self(const Slot& slot) { return itemOf(omGetArrayElement(slot.array(), 0).get()); }

std::string text(const Slot& slot) { return vplx::factory::HostValueTraits<std::string>::fromSlot(slot); }
Slot textSlot(const std::string& s) { return Slot::fromArray(qvCreateStringN(s.data(), s.size())); }

// --- method table ----------------------------------------------------------

using Body = void (*)(Slot* out, Slot* in, std::uint32_t inputCount);

struct MethodRow {
    const char* cls;     // short class name, or null for a package function
    const char* name;
    bool isStatic;
    const char* output;  // "void" for none
    const char* inputs[3];  // further input types after self (null ends)
    Body body;
};

void describeArray(Slot* out, Slot* in, std::uint32_t) {
    qvArray* a = in[1].array();
    std::string s = qvKindName(qvGetKind(a));
    if (qvIsText(a)) s += " " + std::string(qvGetTextData(a), qvGetNumberOfElements(a));
    else if (qvIsNumericScalar(a)) s += " " + std::to_string(qvGetScalarValue(a));
    else if (qvGetKind(a) == qvKindObject) s += " " + std::to_string(qvGetNumberOfElements(a));
    out[0] = textSlot(s);
}

const MethodRow kMethods[] = {
    {"Item", "make", true, "RunTest.Item", {"char vector"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0] = Slot::fromArray(announce(new Item(text(in[0]), "RunTest.Item"))); }},
    {"Item", "makeOther", true, "RunTest.Other", {},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = Slot::fromArray(announce(new Item("other", "RunTest.Other"))); }},
    {"Item", "echoInt32", false, "int32 scalar", {"int32 scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setInt32(in[1].int32()); }},
    {"Item", "echoUInt32", false, "uint32 scalar", {"uint32 scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setUInt32(in[1].uint32()); }},
    {"Item", "echoDouble", false, "double scalar", {"double scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setDouble(in[1].real()); }},
    {"Item", "echoSingle", false, "single scalar", {"single scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setSingle(in[1].single()); }},
    {"Item", "echoLogical", false, "logical scalar", {"logical scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setLogical(in[1].logical()); }},
    {"Item", "echoText", false, "char vector", {"char vector"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0] = textSlot(text(in[1])); }},
    {"Item", "echoChar", false, "char", {"char"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0] = textSlot(text(in[1])); }},
    {"Item", "describe", false, "char", {"any"}, describeArray},
    {"Item", "describeItem", false, "char", {"RunTest.Item"}, describeArray},
    {"Item", "pick", false, "char", {"int32 scalar"},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("int32"); }},
    {"Item", "pick", false, "char", {"char vector"},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("text"); }},
    {"Item", "pick", false, "char", {"RunTest.Other"},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("other"); }},
    {"Item", "pick", false, "char", {"RunTest.Base"},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("base"); }},
    {"Item", "pick", false, "char", {"int32 scalar", "int32 scalar"},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("two"); }},
    {"Item", "fail", false, "void", {"char vector"},
     [](Slot*, Slot* in, std::uint32_t) { throw std::runtime_error(text(in[1])); }},
    {"Item", "nothing", false, "void", {}, [](Slot*, Slot* in, std::uint32_t) { self(in[0]); }},
    {"Item", "itself", false, "RunTest.Item", {},
     [](Slot* out, Slot* in, std::uint32_t) { out[0] = Slot::fromArray(announce(&self(in[0]))); }},
    {"Item", "twin", false, "RunTest.Item", {},
     [](Slot* out, Slot* in, std::uint32_t) { out[0] = Slot::fromArray(announce(new Item(self(in[0])))); }},
    {"Item", "none", false, "RunTest.Item", {},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = Slot::fromArray(qvCreateEmptyArray()); }},
    // Deliberately leaky: keeps one more reference of the host object it
    // returns, so the object outlives every script variable.
    {"Item", "leak", false, "RunTest.Item", {},
     [](Slot* out, Slot* in, std::uint32_t) {
         qvArray* a = announce(new Item(self(in[0])));
         leaked().push_back(qvShareArray(a));
         out[0] = Slot::fromArray(a);
     }},
    {"Base", "getName", false, "char vector", {},
     [](Slot* out, Slot* in, std::uint32_t) { out[0] = textSlot(self(in[0]).name); }},
    {"Base", "rename", false, "void", {"char vector"},
     [](Slot*, Slot* in, std::uint32_t) { self(in[0]).name = text(in[1]); }},
    {"Base", "pick", false, "char", {},
     [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("hidden by Item"); }},
    {nullptr, "version", true, "char", {}, [](Slot* out, Slot*, std::uint32_t) { out[0] = textSlot("1.0"); }},
    {nullptr, "add", true, "int32 scalar", {"int32 scalar", "int32 scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setInt32(in[0].int32() + in[1].int32()); }},
    {nullptr, "half", true, "double scalar", {"double scalar"},
     [](Slot* out, Slot* in, std::uint32_t) { out[0].setDouble(in[0].real() / 2); }},
};

// A void method stores nothing and leaves the output count alone.
void invokeRow(const MethodImpl& method, const vplx::PLXClient*, std::uint32_t* count, Slot* out,
               std::uint32_t inputCount, Slot* in) {
    const MethodRow* row = method.body<const MethodRow*>();
    row->body(out, in, inputCount);
    if (std::string(row->output) != "void" && *count == 0) *count = 1;
}

MethodImpl* makeMethod(const MethodRow& row, const char* selfType) {
    MethodImpl* m = row.isStatic ? MethodImpl::createStatic(row.name, MethodAttributes(0), "")
                                 : new MethodImpl(row.name, MethodAttributes(0), "");
    const char* types[4] = {row.isStatic ? nullptr : selfType, row.inputs[0], row.inputs[1], row.inputs[2]};
    Invoker::createSignatureFromList("", row.output, types, 4, m->signature());
    m->setInvoker(invokeRow);
    m->setBody(&row);
    return m;
}

// --- properties --------------------------------------------------------------

struct FieldRow {
    const char* name;
    const char* type;
    void (*get)(const Item&, Slot&);
    void (*set)(Item&, const Slot&);  // null: read-only
};

const FieldRow kFields[] = {
    {"name", "char vector", [](const Item& i, Slot& s) { s = textSlot(i.name); },
     [](Item& i, const Slot& s) { i.name = text(s); }},
    {"count", "int32 scalar", [](const Item& i, Slot& s) { s.setInt32(i.count); },
     [](Item& i, const Slot& s) { i.count = s.int32(); }},
    {"ratio", "double scalar", [](const Item& i, Slot& s) { s.setDouble(i.ratio); },
     [](Item& i, const Slot& s) { i.ratio = s.real(); }},
    {"weight", "single scalar", [](const Item& i, Slot& s) { s.setSingle(i.weight); },
     [](Item& i, const Slot& s) { i.weight = s.single(); }},
    {"flag", "logical scalar", [](const Item& i, Slot& s) { s.setLogical(i.flag); },
     [](Item& i, const Slot& s) { i.flag = s.logical(); }},
    {"serial", "uint32 scalar", [](const Item& i, Slot& s) { s.setUInt32(i.serial); }, nullptr},
};

class FieldProperty : public vplx::factory::impl::PropertyImplBase {
public:
    explicit FieldProperty(const FieldRow& row) : PropertyImplBase(row.name, "", 0), row_(row) {}
    vplx::PLXDataTypePtr getDataType() const override { return vplx::PLXDataTypePtr(row_.type); }
    qvArray* getValue(vplx::PLXInterface* object) override {
        Slot value;
        row_.get(itemOf(object), value);
        return vplx::arrayFromSlot(row_.type, value);
    }
    void setValue(vplx::PLXInterface* object, qvArray* value) override {
        if (!row_.set) throw std::runtime_error("Property '" + std::string(row_.name) + "' is read-only");
        Slot converted = vplx::slotFromArray(row_.type, value);
        row_.set(itemOf(object), converted);
    }

private:
    const FieldRow& row_;
};

// --- classes -----------------------------------------------------------------

class RunTestClass : public vplx::factory::HandleClassInfo<Item, 1> {
public:
    RunTestClass(const char* name, const char* super) : HandleClassInfo(name, ""), super_(super) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        if (super_) cls->addSuperclass(vplx::PLXNameID(super_), true, false, true);
        std::string self = cls->getName();
        for (const MethodRow& row : kMethods)
            if (row.cls && self == std::string("RunTest.") + row.cls) cls->addMethod(makeMethod(row, self.c_str()));
        if (self == "RunTest.Base")
            for (const FieldRow& f : kFields) cls->addProperty(new FieldProperty(f));
        if (self == "RunTest.Item") {
            // RunTest.Item(name): the constructor binds a new item to the
            // object under construction.
            auto* ctor = new vplx::factory::impl::VplxConstructor("RunTest.Item", MethodAttributes(0), "");
            const char* types[2] = {nullptr, "char vector"};
            Invoker::createSignatureFromList("name", "RunTest.Item", types, 2, ctor->signature());
            ctor->setInvoker([](const MethodImpl&, const vplx::PLXClient*, std::uint32_t* count, Slot* out,
                                std::uint32_t, Slot* in) {
                auto* item = new Item(text(in[0]), "RunTest.Item");
                vplx::factory::basic::BindingRegistry::announceForConstructor(item, "RunTest.Item", out[0].array(),
                                                                             false);
                if (*count == 0) *count = 1;
            });
            cls->addMethod(ctor);
        }
    }

private:
    const char* super_;
};

class RunTestPackage : public vplx::PLXPackageInfo {
public:
    const char* getName() const override { return "RunTest"; }
    void initializePackage(vplx::PLXPackage* package) override {
        package->addClass(new RunTestClass("Base", nullptr));
        package->addClass(new RunTestClass("Item", "RunTest.Base"));
        package->addClass(new RunTestClass("Other", "RunTest.Base"));
        for (const MethodRow& row : kMethods)
            if (!row.cls) package->addFunction(makeMethod(row, nullptr));
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void VQInitialize_vplx_run_testmodule() {
    vplx::PLXPackage::addPackage(new RunTestPackage);
}
