// services/src/report_of_changes.cpp - the report of changes, the class
// "Q7R.ReportOfChanges", the listener holders and the hooks through which the
// change-listener functions make them.
#include <q7r_bx/services/handle_forms.h>
#include <q7r_bx/services/transactions.h>

#include <q7r_bx/sequences/ref_elements.h>

#include <brix/module_object.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7R {
namespace bx {

// ---------------------------------------------------------------------------
// The record

namespace {

/// The counting proxy of a report's list. The report holds one reference;
/// once that is the only one left (the listener call's copy and every host
/// object of the sequence are gone), nobody sees the list any more and it
/// lets go of its objects: a report must not keep its own model alive (the
/// model's object may be among them, and the model owns the holder that owns
/// the report). Orphaned (its report gone), it keeps what it holds.
class ReportList final : public GenericReferenceCountingSequenceProxy {
public:
    using GenericReferenceCountingSequenceProxy::GenericReferenceCountingSequenceProxy;

    void decRef() const override {
        // Taken out first and released last: letting go may end the model,
        // and with it the report and this proxy.
        std::vector<Generic::Ref> letGo;
        if (numRef() == 2 && !orphaned_) {
            Generic::SequenceIntf* list = getWrapped();
            const Deviant any;
            const std::int32_t n = list->generic_size(any);
            letGo.reserve(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) letGo.push_back(list->generic_at(any, i));
            list->generic_clear(any);
        }
        GenericReferenceCountingSequenceProxy::decRef();
    }
    void orphan() noexcept { orphaned_ = true; }

private:
    bool orphaned_ = false;
};

Sequence<ClassObject> newClassObjectList() {
    SequenceImplRequest request;
    request.kind = BLIST;
    request.aIsUnique = false;
    request.aIsReferenceCounted = false;
    Sequence<ClassObject> bare;
    createSequenceImpl(request, bare);
    // The bare list counts nothing: the proxy owns it from here on.
    std::unique_ptr<Generic::SequenceIntf> owned(bare.getImpl());
    bare = Sequence<ClassObject>();
    auto* proxy = new ReportList(owned.get());
    owned.release();
    return Sequence<ClassObject>(proxy, Deviant());
}

/// The same sequence used under `deviant`.
Sequence<ClassObject> underDeviant(const Sequence<ClassObject>& sequence, Deviant deviant) {
    return Sequence<ClassObject>(sequence.getImpl(), deviant);
}

/// Presence by the object's implementation lookup: InvalidObject (or
/// nothing) is absence; FallbackToRoot is presence in the old state, and in
/// the current one whatever the root deviant holds.
bool presentIn(const internal::ObjectBase& object, Deviant deviant, bool fallbackAsksRoot) {
    internal::ObjectState* state = object.getImplementation(deviant);
    if (state == nullptr || state == Deviant::InvalidObject) return false;
    if (state == Deviant::FallbackToRoot && fallbackAsksRoot) return object.existsIn(deviant.getRootDeviant());
    return true;
}

} // namespace

ChangeReport newChangeReport() {
    ChangeReport report;
    report.added = newClassObjectList();
    report.removed = newClassObjectList();
    report.changed = newClassObjectList();
    return report;
}

void ChangeReport::startReport(Deviant current, Deviant old) {
    for (Sequence<ClassObject>* field : {&added, &removed, &changed}) {
        field->clear();
        *field = underDeviant(*field, current);
    }
    oldState = old;
}

void ChangeReport::recordChange(NSInterface::ClassObjectIntf* object, Deviant deviant) {
    if (object == nullptr) return;
    const internal::ObjectBase& base = *object;
    const bool before = presentIn(base, oldState, false);
    const bool now = presentIn(base, added.getDeviant(), true);
    Sequence<ClassObject>* into = before ? (now ? &changed : &removed) : (now ? &added : nullptr);
    if (into != nullptr) into->push_back(ClassObject(object, deviant));
}

ImmutableClassObject ChangeReport::oldStateOf(const ImmutableClassObject& object) const {
    // Compatibility first: a null object of the report's model passes it.
    if (oldState.getRootDeviant() != object.getDeviant().getRootDeviant()) raise(Msg::ReportIncompatible);
    if (object.getImpl() == nullptr) raise(Msg::NullRef);
    return ImmutableClassObject(object.getImpl(), oldState);
}

// ---------------------------------------------------------------------------
// "Q7R.ReportOfChanges"

namespace {

const char* const kReportClassName = "Q7R.ReportOfChanges";

/// A report host object, as the methods receive it.
struct BoundReport : BoundHandle<const ChangeReport> {
    static const char* typeName() { return kReportClassName; }
    /// The report named by a kept host object is gone with its callback.
    static void onUnbound() { raise(Msg::ReportExpired); }

    ImmutableSequence<ImmutableClassObject> getAdded() const { return shown(handle->added); }
    ImmutableSequence<ImmutableClassObject> getChanged() const { return shown(handle->changed); }
    ImmutableSequence<ImmutableClassObject> getRemoved() const { return shown(handle->removed); }
    ImmutableClassObject getOldState(ClassObject object) const { return handle->oldStateOf(object); }
    ImmutableClassObject getImmutableOldState(ImmutableClassObject object) const { return handle->oldStateOf(object); }

private:
    /// The record's own sequence (counted, not copied), read-only.
    static ImmutableSequence<ImmutableClassObject> shown(const Sequence<ClassObject>& sequence) {
        return ImmutableSequence<ImmutableClassObject>(sequence.getImpl(), sequence.getDeviant());
    }
};

ReportOfChangesWrapper* gWrapper = nullptr;

} // namespace

ReportOfChangesWrapper::ReportOfChangesWrapper()
    : ClassMetaData("ReportOfChanges", "Information about changes within an Q7R based transaction") {}

ReportOfChangesWrapper::~ReportOfChangesWrapper() {
    if (gWrapper == this) gWrapper = nullptr;
}

void ReportOfChangesWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    // "List the objects added in the last transaction", "... changed ...",
    // "... removed ..."; then "Retrieve the state of an object prior to the
    // start of the transaction", for a mutable and an immutable object.
    addMethod<BoundReport>(cls, "getAdded", &BoundReport::getAdded);
    addMethod<BoundReport>(cls, "getChanged", &BoundReport::getChanged);
    addMethod<BoundReport>(cls, "getRemoved", &BoundReport::getRemoved);
    addMethod<BoundReport>(cls, "getOldState", &BoundReport::getOldState);
    addMethod<BoundReport>(cls, "getOldState", &BoundReport::getImmutableOldState);
}

void ReportOfChangesWrapper::releaseInstance(void* /*unused*/, void* handle) {
    vplx::factory::basic::BindingRegistry::remove(handle);
}

void ReportOfChangesWrapper::onDeviantDestroyed(Deviant deviant) { modelListeners().forgetDeviant(deviant); }

namespace {

/// Hands a copy of `report` to the host function registered for the
/// report's model and kind, if any: one input, the copy as a
/// "Q7R.ReportOfChanges" host object bound for the length of the call.
void callListener(ModelListenerKind kind, const ChangeReport& report) {
    const ChangeReport copy = report;
    const std::string* found = modelListeners().functionName(kind, copy.added.getDeviant().getModel());
    if (found == nullptr) return;
    const std::string name = *found;  // the function may register another name
    struct Unbind {
        const ChangeReport* report;
        ~Unbind() { vplx::factory::basic::BindingRegistry::remove(const_cast<ChangeReport*>(report)); }
    } unbind{&copy};
    HostObj reportObject =
        HostObj::steal(vplx::factory::basic::BindingRegistry::announce(const_cast<ChangeReport*>(&copy),
                                                                       ArgTraits<BoundReport>::hostName()));
    qvArray* outputs[1] = {nullptr};
    qvArray* inputs[1] = {reportObject.get()};
    callHostFunction(name.c_str(), 0, outputs, 1, inputs);
    qvDestroyArray(outputs[0]);
}

} // namespace

void ReportOfChangesWrapper::modifyOnCommit(const ChangeReport& report) {
    callListener(ModelListenerKind::Modifier, report);
}

bool ReportOfChangesWrapper::validateOnCommit(const ChangeReport& report) {
    callListener(ModelListenerKind::Validator, report);
    return true;
}

void ReportOfChangesWrapper::observeChanges(const ChangeReport& report) {
    callListener(ModelListenerKind::Observer, report);
}

ReportOfChangesWrapper* reportOfChangesWrapper() noexcept { return gWrapper; }

// ---------------------------------------------------------------------------
// Holders

namespace ReportHolders {
namespace {

void visitHandler(CooperativeVisitor::VisitorBase& self, NSInterface::ClassObjectIntf* object, Deviant deviant) {
    static_cast<ListenerHolder&>(self).report().recordChange(object, deviant);
}

/// Objects deleted when the module unloads.
BRIX::ModuleObjectDeleter& moduleObjects() {
    static BRIX::ModuleObjectDeleter deleter;
    return deleter;
}

} // namespace

const HolderTable* holderDispatchTable() {
    static HolderTable* table = nullptr;
    if (table != nullptr) return table;
    auto* made = moduleObjects().keep(new HolderTable());
    made->defaultEntry() = &visitHandler;
    made->setEntry(classInfoFor<NSInterface::ClassObjectIntf>(), &visitHandler);
    table = made;
    return table;
}

ListenerHolder::ListenerHolder() : ListenerHolderBase(holderDispatchTable()), report_(newChangeReport()) {}

ListenerHolder::~ListenerHolder() {
    // Sequences the host still holds keep what they show.
    for (const Sequence<ClassObject>* field : {&report_.added, &report_.removed, &report_.changed})
        if (auto* list = dynamic_cast<ReportList*>(field->getImpl())) list->orphan();
}

ListenerBase* ListenerHolder::getListener() { return reportOfChangesWrapper(); }

void ListenerHolder::startReport(Deviant current, Deviant old) { report_.startReport(current, old); }

void ListenerHolder::notifyModifier() {
    if (ReportOfChangesWrapper* listener = reportOfChangesWrapper()) listener->modifyOnCommit(report_);
}

bool ListenerHolder::notifyValidator() {
    ReportOfChangesWrapper* listener = reportOfChangesWrapper();
    return listener == nullptr || listener->validateOnCommit(report_);
}

void ListenerHolder::notifyObserver() {
    if (ReportOfChangesWrapper* listener = reportOfChangesWrapper()) listener->observeChanges(report_);
}

} // namespace ReportHolders

// ---------------------------------------------------------------------------
// The hooks of the change-listener functions

namespace {

class Hooks final : public ReportOfChangesHooks {
public:
    vplx::PLXClassInfo* classInfo() override {
        if (gWrapper == nullptr) gWrapper = new ReportOfChangesWrapper();
        return gWrapper;
    }
    void registerHolder(ModelListenerKind kind, const Model& model) override {
        // The deviant takes the holder over, also when it refuses it.
        auto* holder = new ReportHolders::ListenerHolder();
        const Deviant deviant = model.getDeviant();
        switch (kind) {
        case ModelListenerKind::Observer: deviant.registerObservingListener(holder); break;
        case ModelListenerKind::Validator: deviant.registerValidatorOnCommit(holder); break;
        case ModelListenerKind::Modifier: deviant.registerModifierOnCommit(holder); break;
        }
    }
};

} // namespace

ReportOfChangesHooks* reportOfChangesHooks() {
    static Hooks hooks;
    return &hooks;
}

} // namespace bx
} // namespace Q7R
