// platform/q7r/include/q7r/listener.h - listeners of a deviant's commits.
//
// A holder registered on a deviant (Deviant::registerObservingListener and
// its two siblings) is called on every commit of a transaction in that
// deviant: first startReport(current deviant, deviant showing the state from
// before the transaction), then it visits every object the transaction
// touched, then the notify operation of its kind. Modifiers run first (their
// changes join the transaction), then validators (one answering false rolls
// the whole transaction back and the commit raises), then the commit is
// recorded, then observers. The deviant owns its holders.
#pragma once

#include <q7r/refs.h>

namespace Q7R {

/// The object behind a holder that wants to hear of a deviant's end.
class ListenerBase {
public:
    virtual ~ListenerBase();
    /// Called when a deviant the listener's holders are registered on is
    /// removed or its model destroyed. Default: nothing.
    virtual void onDeviantDestroyed(Deviant deviant);
};

namespace internal {

/// Base of every listener holder. Slot order: destructor, getListener,
/// startReport, notifyModifier, notifyValidator, notifyObserver.
class ListenerHolderBase : public CooperativeVisitor::Visitor<void, ClassObject> {
public:
    /// Counted as "q7r.listener_holders"; the table is not owned.
    explicit ListenerHolderBase(const Table* table);
    ~ListenerHolderBase() override;

    virtual ListenerBase* getListener();
    virtual void startReport(Deviant current, Deviant old);
    virtual void notifyModifier();
    /// False refuses the commit.
    virtual bool notifyValidator();
    virtual void notifyObserver();
};

} // namespace internal
} // namespace Q7R
