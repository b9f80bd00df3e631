// services/src/transaction.cpp - "Q7R.Transaction": one library transaction
// per host object, ended by "commit" or "cancel", destroyed with the object.
#include <q7r_bx/services/handle_forms.h>
#include <q7r_bx/services/service_class.h>
#include <q7r_bx/services/transactions.h>

#include <string>

namespace Q7R {
namespace bx {

namespace {

const char* const kTransactionClassName = "Q7R.Transaction";

/// A Transaction host object as "commit" and "cancel" receive it. What a
/// second end does is the library's ("The transaction has already ended").
struct BoundTransaction : BoundHandle<Transaction> {
    static const char* typeName() { return kTransactionClassName; }
    void commit() const { handle->commit(); }
    void cancel() const { handle->cancel(); }
};

/// The constructors' bodies. A host object that holds a transaction already
/// gets a new one; the old one goes first (destroying it open cancels it,
/// before the new one begins).
Transaction* beginTransaction(Transaction* existing, Model model) {
    if (model.getImpl() == nullptr) raise(Msg::NullRef);
    letGoOfHandle(existing);
    return new Transaction(model);
}

Transaction* beginNamedTransaction(Transaction* existing, Model model, std::string name) {
    if (model.getImpl() == nullptr) raise(Msg::NullRef);
    letGoOfHandle(existing);
    return new Transaction(model, name);
}

} // namespace

TransactionWrapper::TransactionWrapper()
    : ClassMetaData("Transaction",
                    "This class encloses changes within transaction and guarantees that the transaction begin will "
                    "be either commited or canceled") {}

TransactionWrapper::~TransactionWrapper() = default;

void TransactionWrapper::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) {
    addHandleConstructor<Transaction>(cls, kTransactionClassName, &beginTransaction);
    addHandleConstructor<Transaction>(cls, kTransactionClassName, &beginNamedTransaction);
    // One body type: "commit" and "cancel" share the invoker.
    addMethod<BoundTransaction>(cls, "commit", &BoundTransaction::commit);
    addMethod<BoundTransaction>(cls, "cancel", &BoundTransaction::cancel);
}

void TransactionWrapper::releaseInstance(void* /*unused*/, void* handle) {
    vplx::factory::basic::BindingRegistry::remove(handle);
    delete static_cast<Transaction*>(handle);
}

void createTransactionClassInfo(vplx::PLXPackage* package) {
    if (package == nullptr) raise(Msg::TransactionWithoutPackage);
    handOverServiceClass(package, new TransactionWrapper());
}

void registerTransactionClasses(vplx::PLXPackage* package) { createTransactionClassInfo(package); }

} // namespace bx
} // namespace Q7R
