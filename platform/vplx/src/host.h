// platform/vplx/src/host.h - the host's internal state: packages, classes,
// methods, host objects and bindings (shared by the compiled parts of vplx).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <vplx/vplx.h>
#include <zr/pointer_map.h>

namespace vplx {
namespace detail {

// ---------------------------------------------------------------------------
// Messages

enum class Msg {
#define VPLX_MESSAGE(id, text) id,
#include "messages.def"
};

/// The message text with each "%s" replaced by the next argument.
std::string message(Msg id, std::initializer_list<std::string_view> args = {});

// ---------------------------------------------------------------------------
// Records

class ClassEntry;
class PackageEntry;

/// A method as the host keeps it: the info plus its signature and the slot
/// kinds of every position. A class method's signature is read once, when
/// its class finished initialising (a module may fill it after adding the
/// method); a package function's when it is added (the duplicate rule needs
/// it) and once more after the package initialisation.
struct MethodEntry {
    PLXMethodInfo* info = nullptr;
    std::unique_ptr<PLXMethodSignature> signature;
    std::vector<SlotKind> inputKinds;
    std::vector<SlotKind> outputKinds;
    bool variable = false;            ///< the signature takes variable inputs
    ClassEntry* owner = nullptr;      ///< null for package functions
    PackageEntry* package = nullptr;  ///< package of the owner or of the function

    /// readNow false leaves the signature to a later refresh().
    MethodEntry(PLXMethodInfo* method, ClassEntry* ownerClass, PackageEntry* pkg, bool readNow = true);
    /// Reads the signature (again).
    void refresh();
    bool hasSignature() const noexcept { return signature != nullptr; }
    /// "Class.method" / "Package.function", built for messages only.
    std::string qualifiedName() const;
    ~MethodEntry();
    MethodEntry(const MethodEntry&) = delete;
    MethodEntry& operator=(const MethodEntry&) = delete;

    std::size_t declaredInputs() const noexcept { return inputKinds.size(); }
    bool variableInputs() const noexcept { return variable; }
    /// A fixed signature takes exactly its declared inputs; one with variable
    /// inputs takes any number (the method checks what it needs: its last
    /// declared inputs may stand for the variable part).
    bool acceptsInputCount(std::size_t n) const noexcept { return variableInputs() || n == declaredInputs(); }
};

/// Method entries of one class (or package) in registration order; a deque
/// keeps every entry where it was made (handles point at them) without a
/// block per entry.
using MethodEntries = std::deque<MethodEntry>;

struct PropertyEntry {
    PLXPropInfo* info = nullptr;
};

struct SuperclassEntry {
    PLXNameID name;
    bool flags[3];
};

struct MemberEntry {
    bool isProperty;
    std::size_t index;
};

class ClassEntry final : public PLXClass {
public:
    enum class State { NotInitialized, Initializing, Initialized, Failed };

    ClassEntry(PLXNameID fullName, PLXClassInfo* info, PackageEntry* package);
    ~ClassEntry();

    const char* getName() const override { return fullName_.c_str(); }
    void addSuperclass(PLXNameID const& superclass, bool flag1, bool flag2, bool flag3) override;
    void addMethod(PLXMethodInfo* method) override;
    void addProperty(PLXPropInfo* property) override;

    PLXNameID fullName() const noexcept { return fullName_; }
    PLXClassInfo* info() const noexcept { return info_; }
    PackageEntry* package() const noexcept { return package_; }

    /// Runs initializeClass the first time; true when the class is usable
    /// (initialised, or being initialised further up the stack). On failure
    /// *error (if given) receives the host message.
    bool ensureInitialized(std::string* error = nullptr);
    State state() const noexcept { return state_; }

    const std::vector<SuperclassEntry>& superclasses() const noexcept { return superclasses_; }
    const MethodEntries& methods() const noexcept { return methods_; }
    const std::vector<PropertyEntry>& properties() const noexcept { return properties_; }
    const std::vector<MemberEntry>& members() const noexcept { return members_; }

    /// Indices into methods() of the methods named name registered here.
    const std::vector<std::size_t>* ownMethods(PLXNameID name) const;
    const PropertyEntry* ownProperty(PLXNameID name) const;

    /// Remembered results of looking a member name up along the class chain.
    ClassEntry* cachedLookup(PLXNameID name, bool property) const {
        const auto& cache = property ? propertyLookups_ : methodLookups_;
        auto it = cache.find(name);
        return it == cache.end() ? nullptr : it->second;
    }
    void cacheLookup(PLXNameID name, bool property, ClassEntry* where) {
        if (state_ == State::Initialized) (property ? propertyLookups_ : methodLookups_)[name] = where;
    }

    /// Whether name is this class or one of its superclasses (transitively);
    /// initialises the classes on the way.
    bool isKindOf(PLXNameID name);

private:
    void refreshSignatures();

    PLXNameID fullName_;
    PLXClassInfo* info_;
    PackageEntry* package_;
    State state_ = State::NotInitialized;
    std::string initError_;
    std::vector<SuperclassEntry> superclasses_;
    MethodEntries methods_;
    bool unreadSignatures_ = false;  ///< entries added while initialising, not read yet
    bool readEarly_ = false;         ///< some were read before the initialisation ended
    std::vector<PropertyEntry> properties_;
    std::vector<MemberEntry> members_;
    std::unordered_map<PLXNameID, std::vector<std::size_t>, PLXNameIDHash> methodsByName_;
    std::unordered_map<PLXNameID, std::size_t, PLXNameIDHash> propertiesByName_;
    std::unordered_map<PLXNameID, ClassEntry*, PLXNameIDHash> methodLookups_;
    std::unordered_map<PLXNameID, ClassEntry*, PLXNameIDHash> propertyLookups_;
    bool ancestorsKnown_ = false;
    std::unordered_set<const char*> ancestors_;  ///< interned names, self included
};

class PackageEntry final : public PLXPackage {
public:
    PackageEntry(PLXNameID name, PLXPackageInfo* info) : name_(name), info_(info) {}
    ~PackageEntry();

    const char* getName() const override { return name_.c_str(); }
    void addClass(PLXClassInfo* info) override;
    void addFunction(PLXMethodInfo* method) override;

    PLXNameID name() const noexcept { return name_; }
    PLXPackageInfo* info() const noexcept { return info_; }
    /// Runs initializePackage once if it never ran; true when it succeeded.
    bool ensureInitialized(std::string* error = nullptr);
    /// Runs initializePackage (again).
    bool initialize(std::string* error);
    bool ranOnce() const noexcept { return runs_ > 0; }

    const std::vector<ClassEntry*>& classes() const noexcept { return classes_; }
    const MethodEntries& functions() const noexcept { return functions_; }
    const std::vector<std::size_t>* functionsNamed(PLXNameID name) const;

private:
    PLXNameID name_;
    PLXPackageInfo* info_;
    int runs_ = 0;
    bool lastRunOk_ = false;
    std::string lastRunError_;
    std::vector<ClassEntry*> classes_;
    MethodEntries functions_;
    std::unordered_map<PLXNameID, std::vector<std::size_t>, PLXNameIDHash> functionsByName_;
};

// ---------------------------------------------------------------------------
// Host objects

class HostObject final : public PLXInterface {
public:
    explicit HostObject(PLXNameID className);

    /// The element as one of the host's own objects, by its type tag.
    static HostObject* fromObject(qvObject* object) noexcept {
        return object && object->qvTypeTag() == kHostObjectTag ? static_cast<HostObject*>(object) : nullptr;
    }

    void qvAddRef() noexcept override { ++references_; }
    void qvRelease() noexcept override;
    const char* qvClassName() const noexcept override { return className_.c_str(); }

    void* getHandle(PLXNameID const& className) const override;
    PLXNameID getClassName() const noexcept override { return className_; }
    bool isDeleted() const noexcept override { return deleted_ != 0; }

    bool isBound() const noexcept { return handle_ != nullptr; }
    PLXNameID root() const noexcept { return root_; }
    void* handle() const noexcept { return handle_; }
    long serial() const noexcept { return static_cast<long>(serial_); }

    /// Script delete: marks the object deleted and releases its binding.
    /// False (with *error) when already deleted or when the release raised.
    bool remove(std::string* error);

private:
    friend class Registry;
    ~HostObject();

    // Laid out to fill the words: the count sits beside the type tag.
    std::int32_t references_ = 0;
    PLXNameID className_;
    PLXNameID root_;                      ///< "<P>.Object" of the class's package
    mutable ClassEntry* class_ = nullptr; ///< resolved on first need
    std::uint64_t serial_ : 63;
    std::uint64_t deleted_ : 1;
    void* handle_ = nullptr;              ///< null while unbound
    const void* owner_ = nullptr;         ///< the key of the registry slot that chains it
    HostObject* nextOfOwner_ = nullptr;   ///< the next bound object of the same owner
};

/// Bound host objects by owner, in one table of open addressing (linear
/// probing, no node per entry): each slot holds an owner and the first of its
/// bound objects, which chain through the objects themselves. A handle is
/// found through its owner (see resolvers), then along the chain (a few
/// objects: the forms of one module object). Holds no references.
class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    qvArray* announce(void* handle, PLXNameID className, bool& isNew) {
        return announce(handle, ownerOf(handle), className, isNew);
    }
    /// With the owner of handle known (what ownerOf answers).
    qvArray* announce(void* handle, const void* owner, PLXNameID className, bool& isNew);
    void bind(HostObject* object, void* handle) { bind(object, handle, ownerOf(handle)); }
    void bind(HostObject* object, void* handle, const void* owner);
    void unbind(HostObject* object);
    HostObject* find(void* handle) const { return handle ? find(handle, ownerOf(handle)) : nullptr; }
    HostObject* find(void* handle, const void* owner) const;
    void remove(void* handle);
    void retract(const void* owner);
    std::size_t size() const noexcept { return bound_; }

    /// How the owner of a handle is found: the first resolver whose answer is
    /// neither null nor the handle itself; the handle when none has one.
    const void* ownerOf(const void* handle) const;
    bool hasResolvers() const noexcept { return !resolvers_.empty(); }
    /// Adds a resolver (null clears them all); the bound objects are filed
    /// again under their owners as the new resolvers tell them.
    void setResolver(const void* (*resolver)(const void*));

private:
    void link(HostObject* object);
    void unlink(HostObject* object) noexcept;

    std::vector<const void* (*)(const void*)> resolvers_;
    zr::PointerMap<HostObject*> byOwner_;  ///< owner -> first of its chain
    std::size_t bound_ = 0;
};

// ---------------------------------------------------------------------------
// The host

struct Host {
    std::unordered_map<PLXNameID, std::unique_ptr<ClassEntry>, PLXNameIDHash> classes;  ///< full and global names
    std::unordered_set<const PLXClassInfo*> knownClassInfos;
    std::vector<std::unique_ptr<PackageEntry>> packages;
    std::unordered_map<PLXNameID, PackageEntry*, PLXNameIDHash> packageByName;
    std::vector<ClassEntry*> globalClasses;
    Registry registry;
    std::string lastError;
    long nextSerial = 1;
    zr::LiveCounter hostObjects{"vplx.hostObjects"};
    zr::LiveCounter bindings{"vplx.bindings"};
};

/// The one host, made on first use and never destroyed (module code behind
/// the infos must not run during process teardown).
Host& host();

/// Looks a class up by full (or global) name, initialising the packages
/// whose prefix matches when it is not known yet. Does not initialise the class.
ClassEntry* findClass(PLXNameID name);
PackageEntry* findPackage(PLXNameID name);

/// "<P>.Object" for a name "<P>.<rest>", else the empty name.
PLXNameID packageRootOf(PLXNameID className);

/// Whether `name` is one of the two roots of the package whose
/// packageRootOf is `root`: "<P>.Object" itself or "<P>.ImmutableObject".
/// Every host object of a package answers both (see PLXInterface::getHandle).
bool isPackageRoot(PLXNameID root, PLXNameID name);

/// The class info that releases objects of className: the class's own, else
/// that of the package root; null when neither is registered.
PLXClassInfo* releasingClassInfo(PLXNameID className);

/// The current exception's text (std::exception::what(), else "unknown error").
std::string currentExceptionText();

} // namespace detail
} // namespace vplx
