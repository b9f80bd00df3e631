// sequences/include/q7r_bx/sequences/ref_sequence_classes.h - the class infos
// of every sequence and iterator host class over metaclass references, and
// the eight factories that every metaclass binding (and other binding
// modules) use to make them.
//
// One class info type serves all sequence classes ("Q7R.SequenceOfModel",
// "Q7R.ImmutableSequenceOfImmutableModel", ...) and one all iterator classes
// ("Q7R.ModelIterator", ...): they differ only by their host names, which show
// in the method signatures, and two flags, which pick the method table. The
// class infos keep their own copies of every name they are given.
#pragma once

#include <q7r_bx/values/sequence_kinds.h>

#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/invoke.h>

#include <vplx/vplx.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7R {
namespace bx {

/// The method record of the reference sequence and iterator classes: a
/// SequenceMethod that keeps every signature it is given, in order. The host
/// reads the first (the record's own signature); the others are kept for
/// describing the record (the generic names of the Object family).
class GenericRefMethod final : public SequenceMethod {
public:
    GenericRefMethod(const char* name, vplx::factory::MethodAttributes attributes, const char* description,
                     const SequenceClass& cls);
    ~GenericRefMethod() override;

    /// The signature to fill next: the record's own one first, then new ones.
    vplx::PLXMethodSignature* nextSignature();
    std::size_t signatureCount() const noexcept { return 1 + more_.size(); }
    /// Signature i in the order given (0 is the record's own).
    const vplx::PLXMethodSignature& signatureAt(std::size_t i) const;

private:
    bool ownUsed_ = false;
    std::vector<std::unique_ptr<vplx::PLXMethodSignature>> more_;
};

/// What the sequence and iterator class infos share: the class's own host
/// name and immutability, and its elements' host name and immutability.
class GenericRefClassWrapper : public ClassMetaData {
public:
    const char* hostName() const noexcept { return hostName_.c_str(); }
    const char* elementHostName() const noexcept { return elementHostName_.c_str(); }
    bool immutableElements() const noexcept { return immutableElements_; }

protected:
    GenericRefClassWrapper(const char* name, const char* description, const char* hostName, bool immutable,
                           const char* elementHostName, bool immutableElements);
    GenericRefClassWrapper(const GenericRefClassWrapper& other);
    GenericRefClassWrapper& operator=(const GenericRefClassWrapper& other);
    ~GenericRefClassWrapper() override;

    bool immutable_;  ///< the sequence's or the iterator's own flag
    SequenceClass context_;  ///< what the calls read, set when the class is initialised

private:
    std::string hostName_;
    std::string elementHostName_;
    bool immutableElements_;
};

/// The class info of every sequence class over metaclass references.
class GenericRefSequenceWrapper : public GenericRefClassWrapper {
public:
    GenericRefSequenceWrapper(const char* name, const char* description, const char* hostName,
                              bool immutableSequence, const char* elementHostName, bool immutableElements,
                              const char* iteratorHostName);
    GenericRefSequenceWrapper(const GenericRefSequenceWrapper& other);
    GenericRefSequenceWrapper& operator=(const GenericRefSequenceWrapper& other);
    ~GenericRefSequenceWrapper() override;

    /// Adds the 24 methods of the changeable set or the 7 of the unchangeable
    /// set, as the two flags say; nothing else.
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;

    const char* iteratorHostName() const noexcept { return iteratorHostName_.c_str(); }
    bool immutableSequence() const noexcept { return immutable_; }

private:
    std::string iteratorHostName_;
};

/// The class info of every iterator class over metaclass references.
class GenericRefIteratorWrapper : public GenericRefClassWrapper {
public:
    GenericRefIteratorWrapper(const char* name, const char* description, const char* hostName,
                              bool immutableIterator, const char* elementHostName, bool immutableElements);
    GenericRefIteratorWrapper(const GenericRefIteratorWrapper& other);
    GenericRefIteratorWrapper& operator=(const GenericRefIteratorWrapper& other);
    ~GenericRefIteratorWrapper() override;

    /// Adds "clone", "eq", "ne", "getNext", "getPrev" and "item".
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;

    bool immutableIterator() const noexcept { return immutable_; }
};

// The eight factories: a new class info (host-allocated), or null when the
// allocation fails; the caller hands it to the package, which owns it.
// Sequence factories: (name, description, host name, element host name, iterator host name).
// Iterator factories: (name, description, host name, element host name).
GenericRefSequenceWrapper* createSequenceOfRefClassInfo(const char* name, const char* description,
                                                        const char* hostName, const char* elementHostName,
                                                        const char* iteratorHostName);
GenericRefSequenceWrapper* createSequenceOfImmutableRefClassInfo(const char* name, const char* description,
                                                                 const char* hostName, const char* elementHostName,
                                                                 const char* iteratorHostName);
GenericRefSequenceWrapper* createImmutableSequenceOfRefClassInfo(const char* name, const char* description,
                                                                 const char* hostName, const char* elementHostName,
                                                                 const char* iteratorHostName);
GenericRefSequenceWrapper* createImmutableSequenceOfImmutableRefClassInfo(const char* name, const char* description,
                                                                          const char* hostName,
                                                                          const char* elementHostName,
                                                                          const char* iteratorHostName);
GenericRefIteratorWrapper* createIteratorOfRefClassInfo(const char* name, const char* description,
                                                        const char* hostName, const char* elementHostName);
GenericRefIteratorWrapper* createIteratorOfImmutableRefClassInfo(const char* name, const char* description,
                                                                 const char* hostName, const char* elementHostName);
GenericRefIteratorWrapper* createImmutableIteratorOfRefClassInfo(const char* name, const char* description,
                                                                 const char* hostName, const char* elementHostName);
GenericRefIteratorWrapper* createImmutableIteratorOfImmutableRefClassInfo(const char* name, const char* description,
                                                                          const char* hostName,
                                                                          const char* elementHostName);

} // namespace bx
} // namespace Q7R
