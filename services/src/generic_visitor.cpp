// services/src/generic_visitor.cpp - "Q7R.GenericVisitor": its table, its
// constructor and the methods "bind" and "fetch".
#include <q7r_bx/services/generic_visitor.h>
#include <q7r_bx/services/handle_forms.h>
#include <q7r_bx/services/service_class.h>

#include <string>

namespace Q7R {
namespace bx {

namespace {

const char* const kVisitorClassName = "Q7R.GenericVisitor";

struct BoundVisitor : BoundHandle<VisitorTable> {
    static const char* typeName() { return kVisitorClassName; }
};

/// The table bound to input 0; the null-reference message for none.
VisitorTable& visitorOf(const vplx::Slot& input) {
    BoundVisitor bound;
    ArgTraits<BoundVisitor>::fromHost(input, bound);
    if (bound.handle == nullptr) raise(Msg::NullRef);
    return *bound.handle;
}

/// The constructor's body: a host object that holds a table already gets it
/// back emptied.
VisitorTable* makeVisitor(VisitorTable* existing) {
    if (existing == nullptr) return new VisitorTable();
    existing->reset();
    return existing;
}

} // namespace

// ---------------------------------------------------------------------------
// The table

VisitorTable::~VisitorTable() { releaseAll(); }

void VisitorTable::releaseAll() noexcept {
    for (std::uint64_t i = 0; i < table_.numEntries(); ++i) qvDestroyArray(table_.entryAt(i).handle);
}

void VisitorTable::reset() {
    releaseAll();
    table_.reset();
}

void VisitorTable::store(const CooperativeVisitor::internal::ClassInfo& info, const VisitEntry& entry) {
    qvArray* replaced = nullptr;
    const CooperativeVisitor::internal::DispatchRow* rows = table_.rows();
    if (info.domain < table_.numRows() && info.type < rows[info.domain].length) {
        const std::uint64_t index = rows[info.domain].indices[info.type];
        if (index != 0) replaced = table_.entryAt(index).handle;
    }
    table_.setEntry(info, entry);
    qvDestroyArray(replaced);
}

void VisitorTable::bind(const char* metaclass, HostObj handle) {
    const auto tag = CooperativeVisitor::internal::GetTagFromName(metaclass);
    if (tag.first == nullptr) raise(Msg::CannotFindTag, {metaclass});
    // The root class's function is also the default.
    if (tag.second == classInfoFor<NSInterface::ObjectIntf>()) {
        VisitEntry& fallback = table_.defaultEntry();
        qvDestroyArray(std::exchange(fallback.handle, qvShareArray(handle.get())));
        fallback.name = vplx::PLXNameID();
    }
    VisitEntry entry;
    entry.name = vplx::PLXNameID(tag.first);
    entry.handle = handle.get();
    store(tag.second, entry);
    handle.release();  // the entry holds it now
}

VisitEntry VisitorTable::entryFor(const ReferenceCountingIntf& object) const {
    return table_.entryAt(object.getVisitMethod(table_.rows(), table_.numRows()));
}

// ---------------------------------------------------------------------------
// "bind" and "fetch"

Bind_Wrapper::Bind_Wrapper() : VplxMethod("bind", vplx::factory::MethodAttributes(), "add a visit method") {
    vplx::PLXMethodSignature* signature = vplx::PLXMethodSignature::createMethodSignature();
    signature->addInput("Q7R.GenericVisitor", "this");
    signature->addInput("char vector", "Visitedtype");
    signature->addInput("function_handle", "visitFunction");
    setSignature(signature);
}

Bind_Wrapper::~Bind_Wrapper() = default;

void Bind_Wrapper::invoke(const vplx::PLXClient* /*client*/, std::uint32_t* /*outputCount*/,
                          vplx::Slot* /*outputs*/, std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCall(getName(), 0, inputCount, [&] {
        if (inputCount < 3) return;
        VisitorTable& table = visitorOf(inputs[0]);
        std::string metaclass;
        if (!detail::nameFromHost(inputs[1], metaclass, NameKind::Class)) raiseArgumentType(getName(), 2, "char vector");
        qvArray* function = inputs[2].array();
        HostObj handle = qvIsFunctionHandle(function) ? HostObj::borrow(function) : HostObj();
        table.bind(metaclass.c_str(), std::move(handle));
    });
}

Fetch_Wrapper::Fetch_Wrapper() : VplxMethod("fetch", vplx::factory::MethodAttributes(), "retrieve a visit method") {
    vplx::PLXMethodSignature* signature = vplx::PLXMethodSignature::createMethodSignature();
    signature->addOutput("function_handle", "");
    signature->addOutput("handle", "");
    signature->addInput("Q7R.GenericVisitor", "this");
    signature->addInput("Q7R.Object", "visitedObject");
    setSignature(signature);
}

Fetch_Wrapper::~Fetch_Wrapper() = default;

void Fetch_Wrapper::invoke(const vplx::PLXClient* /*client*/, std::uint32_t* outputCount, vplx::Slot* outputs,
                           std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCall(getName(), 0, inputCount, [&] {
        if (inputCount < 2) return;
        const VisitorTable& table = visitorOf(inputs[0]);
        Object visited;
        if (vplx::PLXInterfacePtr object = objectInput(inputs[1].array())) objectFromHost(visited, *object);
        if (visited.getImpl() == nullptr) raise(Msg::NullRef);
        const internal::ObjectBase* base = visited.getImpl();
        const VisitEntry entry = table.entryFor(*base);
        // The object first: a refused announcement leaves no handle behind.
        vplx::Slot announced;
        const vplx::PLXNameID& name =
            entry.name.empty() ? detail::dynamicHostName(base, MetaclassId::Object, false) : entry.name;
        announceToHost(const_cast<internal::ObjectBase*>(base), visited.getDeviant(), false, announced, name);
        outputs[0].setArray(entry.handle != nullptr ? qvShareArray(entry.handle) : qvCreateEmptyArray());
        outputs[1] = announced;
        if (*outputCount == 0) *outputCount = 2;
    });
}

// ---------------------------------------------------------------------------
// The class

GenericVisitorWrapper::GenericVisitorWrapper() : ClassMetaData("GenericVisitor", "A generic visitor for Q7R objects") {}

GenericVisitorWrapper::~GenericVisitorWrapper() = default;

void GenericVisitorWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addHandleConstructor<VisitorTable>(cls, kVisitorClassName, &makeVisitor);
    cls->addMethod(new Bind_Wrapper());
    cls->addMethod(new Fetch_Wrapper());
}

void GenericVisitorWrapper::releaseInstance(void* /*unused*/, void* handle) {
    vplx::factory::basic::BindingRegistry::remove(handle);
    delete static_cast<VisitorTable*>(handle);
}

void createGenericVisitorClassInfo(vplx::PLXPackage* package) {
    handOverServiceClass(package, new GenericVisitorWrapper());
}

void registerGenericVisitorClasses(vplx::PLXPackage* package) { createGenericVisitorClassInfo(package); }

} // namespace bx
} // namespace Q7R
