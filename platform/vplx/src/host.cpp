// platform/vplx/src/host.cpp - packages, classes, methods, host objects and
// the binding registry.
#include "host.h"

#include <qv/array_header.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace vplx {
namespace detail {

// ---------------------------------------------------------------------------
// Messages

namespace {
// message() indexes this table with the numeric value of a Msg, so the texts must stand in the
// order of the enumerators.
const char* const kMessageTexts[] = {
#define VPLX_MESSAGE(id, text) text,
#include "messages.def"
};
} // namespace

// Fills the %s marks from left to right: "%s: %s" with {"P.A", "bad"} gives "P.A: bad". A mark
// without an argument vanishes, surplus arguments are ignored, and any other % is copied. Inserted
// text is not scanned again, so a %s inside an argument stays as it is.
std::string message(Msg id, std::initializer_list<std::string_view> args) {
    std::string_view text = kMessageTexts[static_cast<int>(id)];
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            if (arg != args.end()) out.append(*arg++);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Rethrows the exception being handled to find its type, so call this from inside a catch block;
// with no exception active, the bare throw ends the process.
std::string currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return message(Msg::UnknownError);
    }
}

Host& host() {
    static Host* h = new Host;  // never destroyed: see host.h
    return *h;
}

// ---------------------------------------------------------------------------
// Methods

MethodEntry::MethodEntry(PLXMethodInfo* method, ClassEntry* ownerClass, PackageEntry* pkg, bool readNow)
    : info(method), owner(ownerClass), package(pkg) {
    if (readNow) refresh();
}

std::string MethodEntry::qualifiedName() const {
    const char* where = owner ? owner->getName() : package ? package->getName() : "";
    return std::string(where) + "." + info->getName();
}

// Reads the signature again from the module's info and rebuilds the slot kinds in the same order,
// so inputKinds[i] belongs to inputs()[i]. It can be repeated, because the old kinds are cleared
// first.
void MethodEntry::refresh() {
    signature.reset(info->getMethodSignature());
    // A method that offers no signature gets a blank one, so callers may dereference signature
    // after a refresh.
    if (!signature) signature.reset(PLXMethodSignature::createMethodSignature());
    inputKinds.clear();
    outputKinds.clear();
    for (const auto& a : signature->inputs()) inputKinds.push_back(slotKindOf(a.type));
    for (const auto& a : signature->outputs()) outputKinds.push_back(slotKindOf(a.type));
    variable = signature->hasVariableInputs();
}

MethodEntry::~MethodEntry() { delete info; }

// ---------------------------------------------------------------------------
// Classes

ClassEntry::ClassEntry(PLXNameID fullName, PLXClassInfo* info, PackageEntry* package)
    : fullName_(fullName), info_(info), package_(package) {
    // The entry deletes the info in its destructor. Infos are marked this way before the host
    // takes them over or deletes them.
    info_->markHostOwned();
}

ClassEntry::~ClassEntry() { delete info_; }

void ClassEntry::addSuperclass(PLXNameID const& superclass, bool flag1, bool flag2, bool flag3) {
    superclasses_.push_back({superclass, {flag1, flag2, flag3}});
    // The cached ancestor set was built without this superclass, so the next isKindOf has to walk
    // again.
    ancestorsKnown_ = false;
}

void ClassEntry::addMethod(PLXMethodInfo* method) {
    if (!method) return;
    method->markHostOwned();
    // While the class initialises, the signature is read once at the end.
    const bool readNow = state_ != State::Initializing;
    methods_.emplace_back(method, this, package_, readNow);
    if (!readNow) unreadSignatures_ = true;
    std::size_t index = methods_.size() - 1;
    // Methods of one name collect here as overloads. Indexes are stored rather than pointers, so
    // they stay right when methods_ grows.
    methodsByName_[PLXNameID(method->getName())].push_back(index);
    // members_ keeps methods and properties in the order they were added; the flag tells which
    // list the index belongs to (false for methods, true for properties).
    members_.push_back({false, index});
}

void ClassEntry::addProperty(PLXPropInfo* property) {
    if (!property) return;
    property->markHostOwned();
    properties_.push_back({property});
    std::size_t index = properties_.size() - 1;
    // emplace leaves an existing key alone, so lookup by name keeps answering with the first
    // property of that name.
    propertiesByName_.emplace(PLXNameID(property->getName()), index);
    members_.push_back({true, index});
}

// Runs the module's class initialisation at most once. Success and failure are both final: a
// failed class hands back the same stored error on later calls and does not try again.
bool ClassEntry::ensureInitialized(std::string* error) {
    if (state_ == State::NotInitialized) {
        // Set before the module code runs, so a nested call from inside the initialisation falls
        // through and returns true instead of starting it a second time.
        state_ = State::Initializing;
        try {
            info_->initializeClass(this, PLXClient::host());
            state_ = State::Initialized;
        } catch (...) {
            state_ = State::Failed;
            initError_ = message(Msg::ClassInitFailed, {fullName_.c_str(), currentExceptionText()});
        }
        // Has to follow the change of state, because refreshSignatures treats Initializing as an
        // early read. It can itself set Failed, which is why the state is tested below and not
        // above.
        refreshSignatures();
    }
    if (state_ == State::Failed) {
        if (error) *error = initError_;
        return false;
    }
    return true;
}

// Reads the signatures that addMethod put off. With no lookup during initialisation, each method
// is read once at the end. If a lookup came after A and B were added, both are read then and
// readEarly_ is set; when C follows, the final pass reads A, B and C, since A and B may have
// changed meanwhile.
void ClassEntry::refreshSignatures() {
    // Entries read early (a lookup from inside the initialisation) are read
    // again once it finished: the module may have filled them since.
    const bool initialising = state_ == State::Initializing;
    const bool all = !initialising && readEarly_;
    if (!unreadSignatures_ && !all) return;
    unreadSignatures_ = false;
    // True after an early pass, which makes the final pass read everything; that final pass sets
    // it back to false.
    readEarly_ = initialising;
    try {
        for (auto& m : methods_)
            if (all || !m.hasSignature()) m.refresh();
    } catch (...) {
        state_ = State::Failed;
        initError_ = message(Msg::ClassInitFailed, {fullName_.c_str(), currentExceptionText()});
    }
}

const std::vector<std::size_t>* ClassEntry::ownMethods(PLXNameID name) const {
    // A lookup while the class is still initialising (from inside its own
    // initialisation) reads what was added so far.
    if (unreadSignatures_) const_cast<ClassEntry*>(this)->refreshSignatures();
    auto it = methodsByName_.find(name);
    return it == methodsByName_.end() ? nullptr : &it->second;
}

// Looks at this class alone, not at its superclasses; null means it declares no such property.
const PropertyEntry* ClassEntry::ownProperty(PLXNameID name) const {
    auto it = propertiesByName_.find(name);
    return it == propertiesByName_.end() ? nullptr : &properties_[it->second];
}

// Answers from a cached set of ancestor names that is built on first need by walking the
// superclasses, this class included. The walk may initialise this class and its ancestors, and so
// run module code.
bool ClassEntry::isKindOf(PLXNameID name) {
    if (name == fullName_) return true;
    if (!ancestorsKnown_) {
        // Superclasses can be added by the class's own initialisation, so it has to run before
        // superclasses_ is read.
        ensureInitialized();
        ancestors_.clear();
        ancestors_.insert(fullName_.c_str());
        std::vector<ClassEntry*> pending{this};
        while (!pending.empty()) {
            ClassEntry* c = pending.back();
            pending.pop_back();
            for (const auto& s : c->superclasses_) {
                // A name already in the set is not followed again, so a shared ancestor is visited
                // once and a cycle ends.
                if (!ancestors_.insert(s.name.c_str()).second) continue;
                ClassEntry* super = findClass(s.name);
                // A superclass that is unknown or failed to initialise still counts by its name;
                // just its own ancestors stay out.
                if (super && super->ensureInitialized()) pending.push_back(super);
            }
        }
        // The set is final only once this class is initialised. During initialisation, or after a
        // failed one, it is rebuilt on the next call.
        ancestorsKnown_ = state_ == State::Initialized;
        if (!ancestorsKnown_) return ancestors_.count(name.c_str()) != 0;
    }
    return ancestors_.count(name.c_str()) != 0;
}

// ---------------------------------------------------------------------------
// Packages

PackageEntry::~PackageEntry() { delete info_; }

void PackageEntry::addClass(PLXClassInfo* info) {
    if (!info) return;
    Host& h = host();
    // Without this test the name check below would find the class already registered and delete an
    // info that its entry still uses.
    if (h.knownClassInfos.count(info)) return;  // the same info handed over again
    PLXNameID full(std::string(name_.c_str()) + "." + info->getName());
    if (h.classes.count(full)) {
        info->markHostOwned();
        delete info;  // a repeated initialisation: the first registration stays
        return;
    }
    // The host's class map owns the entry; classes_ borrows a pointer, which is taken before the
    // entry is moved away.
    auto entry = std::make_unique<ClassEntry>(full, info, this);
    classes_.push_back(entry.get());
    h.knownClassInfos.insert(info);
    h.classes.emplace(full, std::move(entry));
}

// Adds a package function unless the same one is there already. A second f with equal argument
// types is dropped, while f with other types stays as an overload. Argument names play no part in
// the comparison.
void PackageEntry::addFunction(PLXMethodInfo* method) {
    if (!method) return;
    for (const auto& f : functions_)
        if (f.info == method) return;
    method->markHostOwned();
    // The entry is built first so that its signature is available to compare. Its index is not yet
    // in functionsByName_, so the loop below does not meet the entry itself.
    const MethodEntry& entry = functions_.emplace_back(method, nullptr, this);
    PLXNameID name(method->getName());
    auto it = functionsByName_.find(name);
    if (it != functionsByName_.end()) {
        for (std::size_t i : it->second) {
            const PLXMethodSignature& a = *functions_[i].signature;
            const PLXMethodSignature& b = *entry.signature;
            auto sameTypes = [](const std::vector<PLXMethodSignature::Argument>& x,
                                const std::vector<PLXMethodSignature::Argument>& y) {
                return x.size() == y.size() &&
                       std::equal(x.begin(), x.end(), y.begin(),
                                  [](const auto& p, const auto& q) { return p.type == q.type; });
            };
            if (sameTypes(a.inputs(), b.inputs()) && sameTypes(a.outputs(), b.outputs()) &&
                a.hasVariableInputs() == b.hasVariableInputs()) {
                functions_.pop_back();  // the entry's destructor deletes the repeated info
                return;
            }
        }
    }
    functionsByName_[name].push_back(functions_.size() - 1);
}

const std::vector<std::size_t>* PackageEntry::functionsNamed(PLXNameID name) const {
    auto it = functionsByName_.find(name);
    return it == functionsByName_.end() ? nullptr : &it->second;
}

bool PackageEntry::initialize(std::string* error) {
    // Counted before the module code runs, so a call of ensureInitialized from inside
    // initializePackage does not start another run.
    ++runs_;
    try {
        info_->initializePackage(this);
        // addFunction read these signatures on registration; they are read again because the
        // module may have filled them in later during the same run.
        for (auto& f : functions_) f.refresh();
        lastRunOk_ = true;
        lastRunError_.clear();
    } catch (...) {
        lastRunOk_ = false;
        lastRunError_ = message(Msg::PackageInitFailed, {name_.c_str(), currentExceptionText()});
    }
    if (!lastRunOk_ && error) *error = lastRunError_;
    return lastRunOk_;
}

// Starts the package if it has never run. A failed run is not repeated here; its stored error is
// returned, and only a direct call of initialize tries again.
bool PackageEntry::ensureInitialized(std::string* error) {
    if (runs_ == 0) return initialize(error);
    if (!lastRunOk_ && error) *error = lastRunError_;
    return lastRunOk_;
}

PackageEntry* findPackage(PLXNameID name) {
    auto it = host().packageByName.find(name);
    return it == host().packageByName.end() ? nullptr : it->second;
}

// Finds a class by full name. On a miss it starts the packages that could hold it and have not run
// yet, then looks once more, so a plain lookup may run module code.
ClassEntry* findClass(PLXNameID name) {
    Host& h = host();
    auto it = h.classes.find(name);
    if (it != h.classes.end()) return it->second.get();
    std::string_view text(name.c_str());
    bool ranAny = false;
    for (auto& p : h.packages) {
        std::string_view pn(p->name().c_str());
        // The name must go on with a dot after the package name: for "A.B.Node" both "A" and "A.B"
        // qualify, while for "AB.Node" the package "A" does not.
        if (!p->ranOnce() && text.size() > pn.size() && text.compare(0, pn.size(), pn) == 0 && text[pn.size()] == '.') {
            p->ensureInitialized();
            ranAny = true;
        }
    }
    // If no package ran, the map is as it was and a second lookup would miss too.
    if (!ranAny) return nullptr;
    it = h.classes.find(name);
    return it == h.classes.end() ? nullptr : it->second.get();
}

// Cuts at the first dot, so "A.B.Node" gives "A.Object". A name without a dot, or with a leading
// one, has no root and gives the empty name.
PLXNameID packageRootOf(PLXNameID className) {
    std::string_view text(className.c_str());
    std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0) return PLXNameID();
    return PLXNameID(std::string(text.substr(0, dot)) + ".Object");
}

bool isPackageRoot(PLXNameID root, PLXNameID name) {
    if (name == root) return true;
    if (root.empty()) return false;
    // "<P>.ImmutableObject" beside "<P>.Object": interned once per package.
    static std::unordered_map<PLXNameID, PLXNameID, PLXNameIDHash> immutableRoots;
    auto it = immutableRoots.find(root);
    if (it == immutableRoots.end()) {
        // Drops the six characters of "Object" without looking at them, so root has to come from
        // packageRootOf: "P.Object" becomes "P." and then "P.ImmutableObject".
        std::string_view text(root.c_str());
        std::string immutable(text.substr(0, text.size() - std::string_view("Object").size()));
        it = immutableRoots.emplace(root, PLXNameID(immutable + "ImmutableObject")).first;
    }
    return name == it->second;
}

// Chooses who releases an instance: its own class if that is registered, otherwise the root class
// of its package, otherwise nobody (null).
PLXClassInfo* releasingClassInfo(PLXNameID className) {
    if (ClassEntry* c = findClass(className)) return c->info();
    PLXNameID root = packageRootOf(className);
    if (root.empty()) return nullptr;
    if (ClassEntry* c = findClass(root)) return c->info();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Host objects

HostObject::HostObject(PLXNameID className)
    : PLXInterface(kHostObjectTag),
      className_(className),
      root_(packageRootOf(className)),
      serial_(static_cast<std::uint64_t>(host().nextSerial++)),
      deleted_(0) {
    // Balanced by the destructor, this counts living host objects whether or not they are bound;
    // bindings are counted apart in bind and unbind.
    host().hostObjects.inc();
}

HostObject::~HostObject() { host().hostObjects.dec(); }

// Gives the handle if the object can pass as className, and null if it is unbound, deleted or of
// another kind. The tests run from cheap to costly: plain name comparison first, then the ancestor
// walk, which may initialise classes.
void* HostObject::getHandle(PLXNameID const& className) const {
    if (!handle_ || deleted_) return nullptr;
    if (className == className_ || className == root_) return handle_;
    // Only a hit is remembered; a class not registered yet is looked up again on the next call.
    if (!class_) class_ = findClass(className_);
    if (class_ && class_->isKindOf(className)) return handle_;
    // Both package roots answer whatever superclasses are bound so far.
    return isPackageRoot(root_, className) ? handle_ : nullptr;
}

namespace {
// Unbinds a deleted object and lets its class give back what the handle
// holds. The binding goes first, so the class info (and anything it destroys
// that retracts) sees the object already unbound.
bool releaseBinding(HostObject* object, std::string* error) {
    if (!object->isBound()) return true;
    // Taken before unbind, which clears the object's handle.
    void* handle = object->handle();
    host().registry.unbind(object);
    try {
        if (PLXClassInfo* info = releasingClassInfo(object->getClassName())) info->releaseInstance(nullptr, handle);
    } catch (...) {
        std::string text = message(Msg::ReleaseFailed, {object->getClassName().c_str(), currentExceptionText()});
        if (error) *error = text;
        // Kept on the host as well, because the final qvRelease passes no error pointer and the
        // failure would otherwise leave no trace.
        host().lastError = text;
        return false;
    }
    return true;
}
} // namespace

// Deletes the object while references to it may remain. Those holders keep a valid object that
// reports itself deleted and yields no handle. If the module's release throws, the result is false
// but the object stays deleted.
bool HostObject::remove(std::string* error) {
    if (deleted_) {
        if (error) *error = message(Msg::AlreadyDeleted, {className_.c_str()});
        return false;
    }
    // Set before any module code runs, so a nested remove is refused and the final qvRelease does
    // not release the binding a second time.
    deleted_ = 1;
    qvAddRef();  // keep alive while the module releases
    bool ok = releaseBinding(this, error);
    // May destroy this object, so nothing after it touches a member; the result waits in a local.
    qvRelease();
    return ok;
}

void HostObject::qvRelease() noexcept {
    if (--references_ > 0) return;
    if (!deleted_) {
        deleted_ = 1;
        references_ = 1;  // a release that touches arrays of this object must not free it twice
        releaseBinding(this, nullptr);
        // If the module kept a reference during the release, the object lives on as deleted.
        // Example: the count is set to 1, the module adds one, and this step leaves 1. The last
        // holder's release then skips the block and deletes it.
        if (--references_ > 0) return;
    }
    delete this;
}

// ---------------------------------------------------------------------------
// Registry

void Registry::link(HostObject* object) {
    // A new owner starts with a null head, so the first object ends its chain. owner_ must be set
    // beforehand, since it picks the chain.
    HostObject*& first = byOwner_[object->owner_];
    object->nextOfOwner_ = first;
    first = object;
}

void Registry::unlink(HostObject* object) noexcept {
    HostObject** first = byOwner_.find(object->owner_);
    if (!first) return;
    // p points at the link itself rather than at an object, so removing the head and removing a
    // later object are the same assignment.
    for (HostObject** p = first; *p; p = &(*p)->nextOfOwner_)
        if (*p == object) {
            *p = object->nextOfOwner_;
            break;
        }
    object->nextOfOwner_ = nullptr;
    // An empty chain loses its map entry; the loop in retract depends on this to end.
    if (!*first) byOwner_.erase(object->owner_);
}

namespace {
/// qvCreateObjectArray of one host object, made in place.
qvArray* arrayOfOne(HostObject* object) {
    qvArray* a = qv::internal::makeHeaderOnly(qvKindObject);
    a->count = 1;
    a->u.one = object;
    // The array holds a reference of its own to the object.
    object->qvAddRef();
    return a;
}
} // namespace

qvArray* Registry::announce(void* handle, const void* owner, PLXNameID className, bool& isNew) {
    isNew = false;
    if (!handle) return qvCreateEmptyArray();
    // A handle already bound under this owner comes back as the same host object, so its identity
    // holds across calls. The className passed in is then ignored.
    if (HostObject* found = find(handle, owner)) return arrayOfOne(found);
    HostObject* object = new HostObject(className);
    bind(object, handle, owner);
    isNew = true;
    return arrayOfOne(object);
}

void Registry::bind(HostObject* object, void* handle, const void* owner) {
    object->handle_ = handle;
    object->owner_ = owner;
    // Comes after owner_ is set, because link files the object by it. The object must not be bound
    // already, or it would be linked twice.
    link(object);
    ++bound_;
    host().bindings.inc();
}

// Asks the resolvers in the order they were added. The first to name something other than null or
// the handle itself wins; if none does, the handle is its own owner.
const void* Registry::ownerOf(const void* handle) const {
    for (auto resolver : resolvers_) {
        const void* owner = resolver(handle);
        if (owner && owner != handle) return owner;
    }
    return handle;
}

void Registry::setResolver(const void* (*resolver)(const void*)) {
    // Null removes all resolvers, after which handles own themselves again. Adding a resolver
    // already in the list changes nothing and skips the refiling below.
    if (!resolver) resolvers_.clear();
    else if (std::find(resolvers_.begin(), resolvers_.end(), resolver) == resolvers_.end())
        resolvers_.push_back(resolver);
    else
        return;
    // File every bound object again under its owner as told now.
    std::vector<HostObject*> all;
    all.reserve(bound_);
    // The objects are gathered first, because link rewrites both the map and the chain pointers
    // this walk follows. bound_ and the gauge stay as they are, since nothing is bound or unbound.
    byOwner_.forEach([&](const void*, HostObject* first) {
        for (HostObject* o = first; o; o = o->nextOfOwner_) all.push_back(o);
    });
    byOwner_.clear();
    for (HostObject* o : all) {
        o->owner_ = ownerOf(o->handle_);
        link(o);
    }
}

void Registry::unbind(HostObject* object) {
    // An unbound object is left alone, so the counts drop once per binding.
    if (!object->handle_) return;
    // Needs owner_ to find the chain, so it runs before the fields are cleared.
    unlink(object);
    object->handle_ = nullptr;
    object->owner_ = nullptr;
    --bound_;
    host().bindings.dec();
}

// Searches one owner's chain only, so owner must be the one the handle is filed under.
HostObject* Registry::find(void* handle, const void* owner) const {
    if (!handle || !byOwner_.size()) return nullptr;
    HostObject* const* first = byOwner_.find(owner);
    for (HostObject* o = first ? *first : nullptr; o; o = o->nextOfOwner_)
        if (o->handle_ == handle) return o;
    return nullptr;
}

// Cuts the tie between handle and object without marking the object deleted or calling
// releaseInstance; the object lives on without a handle.
void Registry::remove(void* handle) {
    if (HostObject* o = find(handle)) unbind(o);
}

// Unbinds all objects filed under owner. The head is looked up afresh each round because unbind
// changes the chain: with three objects the loop runs three times, then find returns null.
void Registry::retract(const void* owner) {
    // Unbinding runs no module code; each one may end the chain's entry.
    while (HostObject** first = byOwner_.find(owner)) unbind(*first);
}

} // namespace detail

// ---------------------------------------------------------------------------
// Public entry points of the class system

void PLXPackage::addPackage(PLXPackageInfo* info) {
    // Registers the package without initialising it. The same info again is ignored and not
    // deleted, since its entry still uses it.
    if (!info) return;
    detail::Host& h = detail::host();
    for (const auto& p : h.packages)
        if (p->info() == info) return;
    info->markHostOwned();
    PLXNameID name(info->getName());
    if (h.packageByName.count(name)) {
        delete info;  // a second package of a known name: the first stays
        return;
    }
    h.packages.push_back(std::make_unique<detail::PackageEntry>(name, info));
    h.packageByName.emplace(name, h.packages.back().get());
}

void PLXClass::addGlobalClass(PLXClassInfo* info) {
    if (!info) return;
    detail::Host& h = detail::host();
    if (h.knownClassInfos.count(info)) return;
    PLXNameID name(info->getName());
    if (h.classes.count(name)) {
        info->markHostOwned();
        delete info;
        return;
    }
    // Registered under its plain name and with no package, so its methods are qualified by the
    // class name alone.
    auto entry = std::make_unique<detail::ClassEntry>(name, info, nullptr);
    h.globalClasses.push_back(entry.get());
    h.knownClassInfos.insert(info);
    h.classes.emplace(name, std::move(entry));
}

namespace factory {
namespace basic {

qvArray* BindingRegistry::announce(void* handle, PLXNameID const& className, bool& isNew) {
    return detail::host().registry.announce(handle, className, isNew);
}

qvArray* BindingRegistry::announceOwned(void* handle, void const* owner, PLXNameID const& className, bool& isNew) {
    detail::Registry& r = detail::host().registry;
    // Without a resolver every handle is its own owner, whatever the caller knows.
    return r.announce(handle, r.hasResolvers() && owner ? owner : handle, className, isNew);
}

qvArray* BindingRegistry::announce(void* handle, PLXNameID const& className) {
    bool isNew = false;
    return announce(handle, className, isNew);
}

// Binds handle to the object being constructed instead of making a new one. It throws if element 0
// is no host object, if handle is null, or if another object already holds the handle. Repeating
// the same binding does nothing.
void BindingRegistry::announceForConstructor(void* handle, PLXNameID const&, qvArray* hostObjectUnderConstruction,
                                             bool) {
    PLXInterfacePtr element = omGetArrayElement(hostObjectUnderConstruction, 0);
    auto* object = detail::HostObject::fromObject(element.get());
    if (!object || !handle) throw std::runtime_error(detail::message(detail::Msg::ConstructorTarget));
    detail::Registry& r = detail::host().registry;
    detail::HostObject* current = r.find(handle);
    if (current == object) return;
    if (current) throw std::runtime_error(detail::message(detail::Msg::HandleBoundElsewhere));
    // A handle the object held before is given up first, so that it sits in one chain only.
    r.unbind(object);
    r.bind(object, handle);
}

void BindingRegistry::remove(void* handle) { detail::host().registry.remove(handle); }

void BindingRegistry::retract(void const* object) { detail::host().registry.retract(object); }

void BindingRegistry::setOwnerResolver(void const* (*resolver)(void const* handle)) {
    detail::host().registry.setResolver(resolver);
}

std::size_t BindingRegistry::size() noexcept { return detail::host().registry.size(); }

} // namespace basic
} // namespace factory
} // namespace vplx

vplx::PLXInterfacePtr omGetArrayElement(const qvArray* array, std::size_t index) {
    // The header read in place; the host's own objects counted without a
    // virtual call.
    if (!array || array->kind != qvKindObject || index >= array->count) return vplx::PLXInterfacePtr();
    qvObject* element = qv::internal::objectAt(*array, index);
    // Objects that are not the host's own go through the general conversion below.
    if (auto* own = vplx::detail::HostObject::fromObject(element)) return vplx::PLXInterfacePtr(own);
    return vplx::PLXInterfacePtr(vplx::PLXInterface::fromObject(element));
}

vplx::PLXInterfacePtr plxiGetArrayElement(const qvArray* array, std::size_t index) {
    return omGetArrayElement(array, index);
}
