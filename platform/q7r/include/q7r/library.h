// platform/q7r/include/q7r/library.h - the library's free functions and
// service classes: start-up, model creation, the meta package, class
// queries, random models and transactions.
#pragma once

#include <q7r/refs.h>

#include <cstdint>
#include <string>

namespace Q7R {

/// Once per process (later calls do nothing): installs the host's owner
/// resolver (handle -> object, through the DeviantRegistry) and builds the
/// meta model. Answers 0.
int initialize();

/// A new, empty model (root deviant, empty undo stack).
Model createModel(const String& uri = String());

namespace internal {
/// A new model whose Model object is of class `cls` (Model or a subclass).
Model createModelOf(MetaclassId cls, const String& uri);
} // namespace internal

/// The package holding every metaclass and enumeration of the library.
ImmutablePackage MetaPackage();

/// Concrete classes whose objects an object of `cls` can hold: through the
/// given properties, or through every composite property of `cls` when
/// `properties` is null or empty. Each class once, in table order.
Sequence<ImmutableClass> getContainedClasses(const ImmutableClass& cls,
                                             const ImmutableSequence<ImmutableProperty>& properties);

/// Appends to `out` every class deriving from `cls` (not `cls` itself), each
/// once, in table order; with `onlyConcrete`, only the non-abstract ones.
void getAllSubClasses(const ImmutableClass& cls, Sequence<ImmutableClass> out, bool onlyConcrete);

/// Largest number of objects createRandomModel makes in one call.
inline constexpr std::int32_t kMaxRandomObjects = 100000;

/// Fills the model of `root` with `objectCount` new objects of random
/// concrete classes that can be contained, nested at most `maxDepth` levels
/// below `root` (at most `maxChildren` children per object), named
/// "<Class>_<n>", deterministically from `seed`. Refuses counts outside
/// 0..kMaxRandomObjects and depths or fan-outs below 1 with a clear error.
/// Answers `root`.
ClassObject createRandomModel(const ClassObject& root, std::int32_t objectCount, std::int32_t maxDepth,
                              std::int32_t maxChildren, std::uint32_t seed);

/// A transaction on a model, ended by commit or cancel; destroying one that
/// is still open cancels it. Each ends its own transaction, and with it the
/// later ones of the same deviant that are still open, the same way; the
/// transactions of other deviants of the model are ended apart. Counted as
/// "q7r.transactions".
class Transaction {
public:
    explicit Transaction(const Model& model);
    Transaction(const Model& model, const std::string& name);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    /// Raise "The transaction has already ended" after a first commit or
    /// cancel, of this transaction or of one that encloses it.
    void commit();
    void cancel();
    bool isOpen() const noexcept;

private:
    Model model_;
    std::uint64_t number_ = 0;  ///< the model's number for this transaction
};

} // namespace Q7R
