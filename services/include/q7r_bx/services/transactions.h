// services/include/q7r_bx/services/transactions.h - "Q7R.Transaction" over
// the library's transactions, and the reports of changes that host listener
// functions receive: the report record, its class "Q7R.ReportOfChanges" and
// the listener holders that fill it while a commit notifies them.
//
// One notification of a holder, as the library runs it inside a commit:
// startReport (empties the report), one visit per touched object (sorts it
// into added, removed or changed), then the kind's notify operation, which
// hands a copy of the report to the host function registered for the model
// and kind (modelListeners()). The host object standing for the copy is
// bound only while that host call runs; the sequences it hands out are the
// report's own and stay live (until the next notification empties them).
#pragma once

#include <q7r_bx/services/model_listeners.h>

#include <q7r_bx/core/core.h>

#include <q7r/listener.h>
#include <q7r/q7r.h>

namespace Q7R {
namespace bx {

// ---------------------------------------------------------------------------
// Transaction

/// Class info of "Q7R.Transaction": each host object owns one library
/// transaction, destroyed when the host deletes the object.
class TransactionWrapper : public ClassMetaData {
public:
    TransactionWrapper();
    ~TransactionWrapper() override;
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    void releaseInstance(void* unused, void* handle) override;
};

/// Hands a new TransactionWrapper to `package`; without a package raises
/// "Cannot initialize the Transaction class without a package".
void createTransactionClassInfo(vplx::PLXPackage* package);

// ---------------------------------------------------------------------------
// Reports of changes

/// What one transaction changed: objects that exist now and did not before
/// (added), that existed and no longer do (removed), that exist in both
/// states (changed), and the deviant showing the state from before. A copy
/// shares the three sequences.
struct ChangeReport {
    Sequence<ClassObject> added;
    Sequence<ClassObject> removed;
    Sequence<ClassObject> changed;
    Deviant oldState;

    /// Empties the three sequences and sets their deviant to `current`.
    void startReport(Deviant current, Deviant old);
    /// Sorts one visited object into the report by its presence in the old
    /// and in the current state; an object present in neither is dropped.
    void recordChange(NSInterface::ClassObjectIntf* object, Deviant deviant);
    /// `object` as it was before the transaction. Raises "Report is not
    /// compatible with given object" for an object of another model, then the
    /// null-reference message for a null object.
    ImmutableClassObject oldStateOf(const ImmutableClassObject& object) const;
};

/// A report with three new empty list sequences (behind counting proxies),
/// null deviants and a null old state.
ChangeReport newChangeReport();

/// Class info of "Q7R.ReportOfChanges" and the listener behind every holder
/// of the module: the host function names live in modelListeners().
class ReportOfChangesWrapper : public ClassMetaData, public ListenerBase {
public:
    ReportOfChangesWrapper();
    /// Holders that outlive it lose their listener: they do nothing then.
    ~ReportOfChangesWrapper() override;
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    /// The handle is a report the host object does not own: only the binding goes.
    void releaseInstance(void* unused, void* handle) override;

    /// A deviant with holders ends (its model is destroyed, or the deviant
    /// removed): its names go.
    void onDeviantDestroyed(Deviant deviant) override;

    void modifyOnCommit(const ChangeReport& report);
    /// True unless the host function fails (then its error is raised).
    bool validateOnCommit(const ChangeReport& report);
    void observeChanges(const ChangeReport& report);
};

/// The one wrapper (made on first use), or null once the host deleted it.
ReportOfChangesWrapper* reportOfChangesWrapper() noexcept;

namespace ReportHolders {

using HolderTable = CooperativeVisitor::internal::DispatchTable<
    CooperativeVisitor::internal::Visitor<void, ClassObject>::Handler>;

/// The table every holder visits with: entry 0 and the ClassObject entry
/// both record the visited object. Made on first use, kept until unload.
const HolderTable* holderDispatchTable();

/// A listener holder, registered with a model's deviant (which owns it) as
/// one kind of listener: the library calls only that kind's notify
/// operation. Its listener is the module's wrapper while the host keeps it.
class ListenerHolder final : public internal::ListenerHolderBase {
public:
    ListenerHolder();
    ~ListenerHolder() override;

    ListenerBase* getListener() override;
    void startReport(Deviant current, Deviant old) override;
    void notifyModifier() override;
    bool notifyValidator() override;
    void notifyObserver() override;

    ChangeReport& report() noexcept { return report_; }

private:
    ChangeReport report_;
};

} // namespace ReportHolders
} // namespace bx
} // namespace Q7R
