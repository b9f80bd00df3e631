// tests/fuzz/host_call_fuzzer.cpp - the session engine of the host-call
// fuzzer (see host_call_fuzzer.h).
#include "host_call_fuzzer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <sstream>

#include <q7r/metaclass_table.h>
#include <q7r/testing.h>
#include <qv/qv.h>
#include <vplx/host_api.h>
#include <zr/live_counts.h>
#include <zr/zr.h>

namespace q7r_fuzz {

namespace host = vplx::host;

namespace {
char g_currentCall[256] = "";

void setCurrentCall(const std::string& text) {
    std::size_t n = std::min(text.size(), sizeof g_currentCall - 1);
    std::memcpy(g_currentCall, text.data(), n);
    g_currentCall[n] = '\0';
}
} // namespace

const char* currentCall() { return g_currentCall; }

// ---------------------------------------------------------------------------
// What there is to call, read once from the host's descriptions.

struct Member {
    enum Kind { Method, Constructor, Function, Property };
    Kind kind = Method;
    std::string owner;  ///< class (or package for a function)
    std::string name;
    const host::MethodDesc* method = nullptr;
    const host::PropertyDesc* property = nullptr;
    int overload = -1;  ///< among the owner's same-named methods
    std::string key;    ///< "Owner.name"
};

struct ClassRecord {
    const host::ClassDesc* desc = nullptr;
    std::string package;
    std::set<std::string> ancestors;    ///< every superclass name, bound or not
    std::set<std::string> accepted;     ///< mutable forms of the class, its ancestors and roots
    std::vector<std::size_t> methods;   ///< Method members of the class and its ancestors
    std::vector<std::size_t> properties;
};

class Catalogue {
public:
    std::vector<host::PackageDesc> packages;
    std::map<std::string, ClassRecord> classes;
    std::vector<std::string> classNames;
    std::vector<Member> members;
    std::vector<std::size_t> callable;  ///< methods, constructors, functions
    std::vector<std::size_t> properties;
    /// Output type -> members whose first output has that type.
    std::map<std::string, std::vector<std::size_t>> producers;
    /// Metaclass names the test factory can make ("Operation", "Model" ...).
    std::vector<std::string> metaclasses;
    std::set<std::string> metaclassSet;
    bool takesFunctionHandles = false;  ///< some input is a "function_handle"

    void build();
    /// Whether a host object of class cls is accepted where type is declared
    /// (as near as the description tells: the class, a subclass, a root, or
    /// the mutable form where the immutable one is declared).
    bool fits(const std::string& cls, const std::string& type) const;
    bool isClass(const std::string& type) const { return classes.count(type) != 0; }
    /// Whether an input declared as `type` must refuse a live host object of
    /// class `cls` (one the module takes by no rule): not fits, and not one
    /// of the families' own wider rules (a sequence or an iterator of the
    /// reference family stands for any other of its family over conforming
    /// elements; an iterator or sequence of values for its read-only or
    /// changeable sibling over the same elements).
    bool mustRefuse(const std::string& cls, const std::string& type) const;
    /// Iterator and sequence classes (the inputs whose element type a wrong
    /// class gets read as).
    std::vector<std::string> containerClasses;
    bool isContainer(const std::string& cls) const;
    /// An iterator or sequence class of the reference family (over a metaclass).
    bool isReferenceContainer(const std::string& cls) const;

private:
    void addMethods(const std::string& owner, const std::vector<host::MethodDesc>& methods, bool isFunction);
};

namespace {
/// "Q7R.ImmutableX" -> "Q7R.X"; other names unchanged.
std::string mutableForm(const std::string& name) {
    std::size_t dot = name.find('.');
    if (dot != std::string::npos && name.compare(dot + 1, 9, "Immutable") == 0)
        return name.substr(0, dot + 1) + name.substr(dot + 10);
    return name;
}
} // namespace

namespace {
/// What a class name says of an iterator or sequence class: its element
/// name (without "Immutable") and which of the two it is; an empty element
/// for any other class.
struct ContainerName {
    std::string element;
    bool iterator = false;
};
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
ContainerName containerName(const std::string& cls) {
    ContainerName c;
    std::size_t dot = cls.find('.');
    std::string name = dot == std::string::npos ? cls : cls.substr(dot + 1);
    auto dropImmutablePrefix = [](std::string& n) {
        if (startsWith(n, "Immutable")) n = n.substr(9);
    };
    if (endsWith(name, "Iterator")) {
        name = name.substr(0, name.size() - 8);
        if (endsWith(name, "Immutable")) name = name.substr(0, name.size() - 9);
        dropImmutablePrefix(name);
        c.iterator = true;
        c.element = name;
        return c;
    }
    dropImmutablePrefix(name);
    if (!startsWith(name, "SequenceOf")) return c;
    name = name.substr(10);
    dropImmutablePrefix(name);
    c.element = name;
    return c;
}
} // namespace

void Catalogue::addMethods(const std::string& owner, const std::vector<host::MethodDesc>& methods, bool isFunction) {
    std::map<std::string, int> seen;
    for (const host::MethodDesc& m : methods) {
        Member x;
        x.kind = isFunction ? Member::Function : (m.name == owner ? Member::Constructor : Member::Method);
        x.owner = owner;
        x.name = m.name;
        x.method = &m;
        x.overload = seen[m.name]++;
        x.key = owner + "." + m.name;
        for (const auto& input : m.inputs) takesFunctionHandles = takesFunctionHandles || input.type == "function_handle";
        members.push_back(x);
        callable.push_back(members.size() - 1);
        if (!m.outputs.empty()) producers[m.outputs[0]].push_back(members.size() - 1);
    }
}

void Catalogue::build() {
    for (host::PackageDesc& p : packages) {
        addMethods(p.name, p.functions, true);
        for (const host::ClassDesc& c : p.classes) {
            ClassRecord& r = classes[c.name];
            r.desc = &c;
            r.package = p.name;
            classNames.push_back(c.name);
            std::size_t first = members.size();
            addMethods(c.name, c.methods, false);
            for (const host::PropertyDesc& prop : c.properties) {
                Member x;
                x.kind = Member::Property;
                x.owner = c.name;
                x.name = prop.name;
                x.property = &prop;
                x.key = c.name + "." + prop.name;
                members.push_back(x);
                properties.push_back(members.size() - 1);
            }
            for (std::size_t i = first; i < members.size(); ++i)
                (members[i].kind == Member::Property ? r.properties : r.methods).push_back(i);
        }
    }
    // Superclasses by name, through every registered class (depth first).
    for (auto& [name, r] : classes) {
        std::vector<std::string> todo;
        for (const host::SuperclassDesc& s : r.desc->superclasses) todo.push_back(s.name);
        while (!todo.empty()) {
            std::string s = todo.back();
            todo.pop_back();
            if (!r.ancestors.insert(s).second) continue;
            auto it = classes.find(s);
            if (it == classes.end()) continue;
            for (const host::SuperclassDesc& t : it->second.desc->superclasses) todo.push_back(t.name);
        }
    }
    for (auto& [name, r] : classes) {
        r.accepted = {mutableForm(name), r.package + ".Object"};
        for (const std::string& a : r.ancestors) r.accepted.insert(mutableForm(a));
    }
    // Inherited members too, as the host's lookup finds them on an object.
    std::map<std::string, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> own;
    for (auto& [name, r] : classes) own[name] = {r.methods, r.properties};
    for (auto& [name, r] : classes)
        for (const std::string& a : r.ancestors) {
            auto it = own.find(a);
            if (it == own.end()) continue;
            r.methods.insert(r.methods.end(), it->second.first.begin(), it->second.first.end());
            r.properties.insert(r.properties.end(), it->second.second.begin(), it->second.second.end());
        }
    // The test factory makes the metamodel's objects, announced into its
    // package: only when the module registers that package.
    bool metamodelPackage = false;
    for (const host::PackageDesc& p : packages) metamodelPackage = metamodelPackage || p.name == "Q7R";
    for (std::size_t i = 0; metamodelPackage && i < static_cast<std::size_t>(Q7R::MetaclassId::Count); ++i) {
        std::string n = Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(i)).name;
        metaclasses.push_back(n);
        metaclassSet.insert(n);
    }
    // Value objects, which the test factory makes too.
    if (metamodelPackage) metaclasses.push_back("ValueObject");
    for (const std::string& c : classNames)
        if (!containerName(c).element.empty()) containerClasses.push_back(c);
}

bool Catalogue::fits(const std::string& cls, const std::string& type) const {
    if (cls == type) return true;
    auto it = classes.find(cls);
    return it != classes.end() && it->second.accepted.count(mutableForm(type)) != 0;
}


bool Catalogue::isContainer(const std::string& cls) const { return !containerName(cls).element.empty(); }

bool Catalogue::isReferenceContainer(const std::string& cls) const {
    return metaclassSet.count(containerName(cls).element) != 0;
}

bool Catalogue::mustRefuse(const std::string& cls, const std::string& type) const {
    if (!isClass(type) || fits(cls, type)) return false;
    const ContainerName given = containerName(cls), declared = containerName(type);
    if (!given.element.empty() && !declared.element.empty() && given.iterator == declared.iterator) {
        if (given.element == declared.element) return false;
        if (metaclassSet.count(given.element) && metaclassSet.count(declared.element)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// A session

namespace {

std::string shortText(const host::Value& v) {
    std::string s = v ? v.toString() : "<null>";
    if (s.size() > 48) s = s.substr(0, 45) + "...";
    return s;
}

class Session {
public:
    Session(const Catalogue& cat, Chooser& ch, Stats& stats, const Options& options)
        : cat_(cat), ch_(ch), stats_(stats), options_(options) {
        makeLiterals();
        // Most sessions dwell on a few classes, so objects get deep enough
        // (filled sequences, open transactions, iterators in the middle)
        // for the members that need such states.
        if (!ch_.oneIn(4) && !cat_.classNames.empty())
            for (std::size_t n = 1 + ch_.below(3); n > 0; --n) {
                const ClassRecord& r = cat_.classes.at(cat_.classNames[ch_.below(cat_.classNames.size())]);
                for (std::size_t i : r.methods) focus_.push_back(i);
            }
    }

    /// Runs the steps; false with *problem at the first failure that had no
    /// error text.
    bool run(std::string* problem) {
        for (std::size_t step = 0; step < options_.steps && !ch_.exhausted(); ++step) {
            if (!stepOnce()) {
                *problem = problem_;
                return false;
            }
        }
        return true;
    }

    /// Lets go of every value the session holds.
    void clear() {
        pool_.clear();
        poolAccepts_.clear();
        literals_.clear();
    }

private:
    static constexpr std::size_t kPoolLimit = 300;

    const Catalogue& cat_;
    Chooser& ch_;
    Stats& stats_;
    Options options_;
    std::vector<host::Value> literals_;
    std::vector<host::Value> pool_;  ///< results, made objects, combined arrays
    /// Per pool value: the accepted types of its object's class, or null.
    std::vector<const std::set<std::string>*> poolAccepts_;
    std::string problem_;
    int depth_ = 0;
    bool deletedInput_ = false;
    bool watched_ = false;
    std::map<std::string, long> beforeCall_;  ///< the call being made has a deleted object among its inputs
    std::vector<std::size_t> focus_;  ///< members of the session's chosen classes
    /// The inputs of the call being made that are host objects of a class
    /// the declared type does not take (input index, given class).
    std::vector<std::pair<std::size_t, std::string>> crossed_;

    void makeLiterals() {
        auto add = [&](host::Value v) { literals_.push_back(std::move(v)); };
        add(host::Value::empty());
        add(host::Value::logical(true));
        add(host::Value::logical(false));
        for (std::int32_t v : {0, 1, -1, 2, 7, 100, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()})
            add(host::Value::int32(v));
        add(host::Value::uint32(0));
        add(host::Value::uint32(std::numeric_limits<std::uint32_t>::max()));
        for (double v : {0.0, -0.0, 0.5, -1.0, 3.0, 1e300, -1e300, 2147483648.0, -2147483649.0, 4294967296.0,
                         9.3e18, 1e-310, std::nan(""), HUGE_VAL, -HUGE_VAL})
            add(host::Value::real(v));
        add(host::Value::single(1.5f));
        add(host::Value::single(std::numeric_limits<float>::quiet_NaN()));
        for (const char* t : {"", "a", "*", "-1", "0", "true", "Public", "Return", "%s%d%n", "Q7R.Operation x"})
            add(host::Value::text(t));
        add(host::Value::text(std::string("ab\0cd", 5)));
        add(host::Value::text(std::string(10000, 'x')));
        add(host::Value::chars("c"));
        add(host::Value::chars(""));
        // Function handles (only where some input takes one, so that the
        // choices for other modules stay as they were): one naming no host
        // function, one without a name.
        if (cat_.takesFunctionHandles) {
            add(host::Value(qvCreateFunctionHandle("fuzzVisit")));
            add(host::Value(qvCreateFunctionHandle("")));
        }
        for (int i = 0; i < 4 && !cat_.metaclasses.empty(); ++i) {
            const std::string& m = cat_.metaclasses[ch_.below(cat_.metaclasses.size())];
            add(host::Value::text(m));
        }
        if (!cat_.classNames.empty()) add(host::Value::text(cat_.classNames[ch_.below(cat_.classNames.size())]));
    }

    void keep(host::Value v) {
        if (!v) return;
        if (pool_.size() >= kPoolLimit) drop(ch_.below(pool_.size()));
        const std::set<std::string>* accepts = nullptr;
        if (v.isObject() && v.size() > 0) {
            auto it = cat_.classes.find(v.className());
            if (it != cat_.classes.end()) accepts = &it->second.accepted;
        }
        pool_.push_back(std::move(v));
        poolAccepts_.push_back(accepts);
    }

    void drop(std::size_t i) {
        pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(i));
        poolAccepts_.erase(poolAccepts_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    static bool isText(const std::string& t) { return t == "char vector" || t == "char"; }
    static bool isNumber(const std::string& t) { return t.find(" scalar") != std::string::npos; }

    /// A declared input type, classified once per input.
    struct Want {
        bool isClass = false, text = false, number = false;
        std::string cls;  ///< mutable form of a class type
    };
    Want want(const std::string& type) const {
        Want w;
        w.isClass = cat_.isClass(type);
        w.text = isText(type);
        w.number = isNumber(type);
        if (w.isClass) w.cls = mutableForm(type);
        return w;
    }

    /// Whether pool value i is an object that fits a class type.
    bool objectFits(std::size_t i, const Want& w) const {
        return poolAccepts_[i] != nullptr && poolAccepts_[i]->count(w.cls) != 0;
    }

    bool valueFits(const host::Value& v, const Want& w) const {
        if (w.isClass) {
            if (v.kind() == qvKindEmpty) return true;
            return v.isObject() && v.size() > 0 && cat_.fits(v.className(), w.cls);
        }
        if (w.text) return v.isText();
        if (w.number) return qvIsNumericScalar(v.get());
        return true;
    }

    /// An input for a declared type (a share: making other inputs may drop
    /// pool values): mostly something that fits, now and then anything.
    host::Value pick(const std::string& type) {
        std::size_t roll = ch_.below(16);
        if (roll == 11 && cat_.isClass(type)) {
            host::Value other = otherClass(type);
            if (other) return other;
        }
        if (roll < 11) {
            Want w = want(type);
            std::vector<const host::Value*> fitting;
            auto objects = [&] {
                fitting.clear();
                for (std::size_t i = 0; i < pool_.size(); ++i)
                    if (objectFits(i, w)) fitting.push_back(&pool_[i]);
            };
            if (w.isClass) {
                objects();
                if ((fitting.empty() || ch_.oneIn(8)) && depth_ < 2) {
                    host::Value made = produce(type);
                    if (made) return made;
                    objects();  // the pool may have changed
                }
            } else {
                // Positions and counts: a small index is what most calls need
                // to get past their range checks.
                if (w.number && ch_.oneIn(3)) return host::Value::int32(static_cast<std::int32_t>(1 + ch_.below(3)));
                for (const host::Value& v : pool_)
                    if (valueFits(v, w)) fitting.push_back(&v);
                for (const host::Value& v : literals_)
                    if (valueFits(v, w)) fitting.push_back(&v);
            }
            if (!fitting.empty()) return fitting[ch_.below(fitting.size())]->share();
        }
        return any();
    }

    /// A host object of a class that `type` does not take: mostly an
    /// iterator or a sequence (of other elements), made when the pool holds
    /// none, else any such object of the pool; null when there is none.
    host::Value otherClass(const std::string& type) {
        const bool container = !ch_.oneIn(3);
        std::vector<const host::Value*> others;
        auto collect = [&] {
            others.clear();
            for (const host::Value& v : pool_) {
                if (!v.isObject() || v.size() != 1 || !cat_.mustRefuse(v.className(), type)) continue;
                if (container && cat_.containerClasses.end() == std::find(cat_.containerClasses.begin(),
                                                                          cat_.containerClasses.end(), v.className()))
                    continue;
                others.push_back(&v);
            }
        };
        collect();
        if ((others.empty() || ch_.oneIn(4)) && container && depth_ < 2 && !cat_.containerClasses.empty()) {
            const std::string& made = cat_.containerClasses[ch_.below(cat_.containerClasses.size())];
            if (cat_.mustRefuse(made, type)) {
                (void)produce(made);
                collect();  // the pool has changed
            }
        }
        if (others.empty()) return host::Value();
        return others[ch_.below(others.size())]->share();
    }

    host::Value any() {
        std::size_t n = literals_.size() + pool_.size();
        std::size_t i = ch_.below(n);
        return i < literals_.size() ? literals_[i].share() : pool_[i - literals_.size()].share();
    }

    /// Makes a host object for type (the test factory, or a member that
    /// answers that type) and keeps it; a share of it, or null.
    host::Value produce(const std::string& type) {
        std::string cls = mutableForm(type);
        std::size_t dot = cls.find('.');
        std::string metaclass = dot == std::string::npos ? cls : cls.substr(dot + 1);
        std::size_t before = pool_.size();
        ++depth_;
        if (cat_.metaclassSet.count(metaclass) && !ch_.oneIn(4)) {
            makeObject(metaclass);
        } else {
            auto it = cat_.producers.find(type);
            if (it != cat_.producers.end()) callMember(cat_.members[it->second[ch_.below(it->second.size())]]);
        }
        --depth_;
        if (pool_.size() > before || (pool_.size() == kPoolLimit && before == kPoolLimit)) {
            const host::Value& v = pool_.back();
            if (objectFits(pool_.size() - 1, want(type))) return v.share();
        }
        return host::Value();
    }

    const host::Value* anyObject() {
        std::vector<const host::Value*> objects;
        for (const host::Value& v : pool_)
            if (v.isObject() && v.size() > 0) objects.push_back(&v);
        return objects.empty() ? nullptr : objects[ch_.below(objects.size())];
    }

    /// Counts a call of m (null: the test factory).
    void count(const Member* m, const host::CallResult& r) {
        ++stats_.calls;
        if (r.ok) ++stats_.okCalls;
        if (!m) return;
        // Package functions count as members, not classes.
        if (m->kind != Member::Function) stats_.classesCalled.insert(m->owner);
        stats_.membersCalled.insert(m->key);
        if (r.ok) {
            if (m->kind != Member::Function) stats_.classesOk.insert(m->owner);
            stats_.membersOk.insert(m->key);
        }
    }

    /// Records the call's answer; false (with problem_) for a failure
    /// without an error text.
    bool answer(const Member* m, host::CallResult r, const std::string& what) {
        count(m, r);
        setCurrentCall("");
        if (options_.trace) {
            std::cerr << "   -> " << (r.ok ? "ok" : "error: " + r.error);
            if (r.ok)
                for (const host::Value& v : r.outputs) std::cerr << ' ' << shortText(v);
            std::cerr << '\n';
        }
        // "Q7R.Assert" raises the message it is given, an empty one too.
        const bool raisesCallersText = what.rfind("Q7R.Assert.", 0) == 0;
        if (!r.ok && r.error.empty() && !raisesCallersText) {
            problem_ = "a failed call gave no error text: " + what;
            return false;
        }
        if (!r.ok && !clearError(r.error)) {
            problem_ = "a failed call gave no clear error (a bare C++ library exception): \"" + r.error + "\" from " + what;
            return false;
        }
        if (!r.ok && watched_) {
            std::string diff = zr::liveCountsDiff(beforeCall_, zr::liveCountsSnapshot());
            if (!diff.empty()) {
                problem_ = "a refused call (\"" + r.error + "\") changed live counters: " + what + "\n" + diff;
                return false;
            }
        }
        if (r.ok && deletedInput_) {
            problem_ = "a call through a deleted host object answered without an error: " + what;
            return false;
        }
        if (r.ok)
            for (host::Value& v : r.outputs) keep(std::move(v));
        return true;
    }

    /// Whether an error text is one a script user can act on: not the bare
    /// what() of a C++ standard library exception or a catch-all (those
    /// start with the library's own words; a message may quote anything
    /// later on).
    static bool clearError(const std::string& e) {
        static const char* const raw[] = {"unknown error", "std::", "basic_string", "vector::", "deque::", "bad_",
                                          "map::at", "stoi", "stol", "stoul", "stod", "bitset", "array::at",
                                          "cannot create std::", "__gnu_cxx", "boost::"};
        // The call boundary names the call before a dependency's own text
        // ("Internal error in item: basic_string::_M_create"): that text is
        // judged too (a bare one there is a wrong read, not a refusal).
        static const std::string wrapped = "Internal error in ";
        std::string text = e;
        if (text.rfind(wrapped, 0) == 0) {
            std::size_t colon = text.find(": ", wrapped.size());
            if (colon != std::string::npos) text = text.substr(colon + 2);
        }
        for (const char* r : raw)
            if (text.rfind(r, 0) == 0) return false;
        return true;
    }

    /// Whether a host object is bound to something of its package: it
    /// answers a handle under the package root, and a metamodel object (of
    /// the package's own classes) is still valid.
    bool standsForSomething(const vplx::PLXInterface& object) const {
        auto it = cat_.classes.find(object.getClassName().c_str());
        if (it == cat_.classes.end()) return false;
        const std::string root = it->second.package + ".Object";
        if (object.getHandle(vplx::PLXNameID(root)) == nullptr) return false;
        if (!it->second.ancestors.count(root) && !it->second.ancestors.count(it->second.package + ".ImmutableObject"))
            return true;
        host::Value shared(qvCreateObjectArray(std::vector<qvObject*>{const_cast<vplx::PLXInterface*>(&object)}.data(), 1));
        host::CallResult valid = host::invoke(root, "isvalid", {shared.get()});
        return valid.ok && qvGetLogicalValue(valid.output(0).get());
    }

    /// Whether any of the arrays holds a deleted host object.
    static bool holdsDeleted(const std::vector<qvArray*>& arrays) {
        for (qvArray* a : arrays)
            if (qvGetKind(a) == qvKindObject)
                for (std::size_t k = 0; k < qvGetNumberOfElements(a); ++k) {
                    auto* o = dynamic_cast<vplx::PLXInterface*>(qvGetObjectElement(a, k));
                    if (o && o->isDeleted()) return true;
                }
        return false;
    }

    /// The call as text: in full when tracing, else its name (cheap; the
    /// replay with --trace shows the inputs).
    std::string describe(const std::string& head, const std::vector<qvArray*>& inputs) const {
        if (!options_.trace) return head;
        std::string s = head + "(";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            host::Value shown(qvShareArray(inputs[i]));
            s += (i ? ", " : "") + shortText(shown);
        }
        return s + ")";
    }

    void announce(const std::string& what) {
        setCurrentCall(what);
        if (options_.trace) std::cerr << "call " << what << '\n';
        // Now and then the counters before the call: a refused call must
        // leave every one as it was (nothing made, nothing lost).
        watched_ = ch_.oneIn(8);
        if (watched_) beforeCall_ = zr::liveCountsSnapshot();
    }

    static std::vector<qvArray*> borrowed(const std::vector<host::Value>& held) {
        std::vector<qvArray*> out;
        for (const host::Value& v : held) out.push_back(v.get());
        return out;
    }

    std::size_t inputCount(std::size_t declared, bool variable) {
        if (ch_.oneIn(12)) return ch_.below(declared + 4);  // too few or too many
        return variable ? declared + ch_.below(3) : declared;
    }

    host::CallOptions callOptions(const Member& m) {
        host::CallOptions o;
        if (!ch_.oneIn(8)) o.overload = m.overload;
        if (ch_.oneIn(16)) o.outputCount = static_cast<int>(ch_.below(4));
        return o;
    }

    bool callMember(const Member& m) {
        const host::MethodDesc& d = *m.method;
        std::size_t n = inputCount(d.inputs.size(), d.variableInputs);
        std::vector<host::Value> held;
        for (std::size_t i = 0; i < n; ++i) held.push_back(pick(i < d.inputs.size() ? d.inputs[i].type : "any"));
        std::vector<qvArray*> inputs = borrowed(held);
        host::CallOptions o = callOptions(m);
        std::string what = describe(m.key, inputs);
        deletedInput_ = holdsDeleted(inputs);
        // Inputs the declared overload must refuse: host objects of a class
        // it takes by no rule. (Only with the overload named: the host may
        // otherwise choose another; the second iterator of "eq" / "ne" is
        // only compared, and anything is at no position of the sequence.)
        // The sequences of the reference family hold objects of any
        // metaclass (a slot's own sequence checks the class itself): their
        // element inputs are as wide as "Q7R.Object".
        crossed_.clear();
        const bool comparison = m.name == "eq" || m.name == "ne";
        const bool anyElement = cat_.isReferenceContainer(m.owner);
        for (std::size_t i = 0; o.overload >= 0 && n == d.inputs.size() && i < n; ++i) {
            const host::Value& v = held[i];
            if (!v.isObject() || v.size() != 1 || (comparison && i > 0)) continue;
            if (anyElement && i > 0 && !cat_.isContainer(d.inputs[i].type)) continue;
            auto* object = dynamic_cast<vplx::PLXInterface*>(qvGetObjectElement(v.get(), 0));
            // A deleted or unbound host object (a constructor's, which
            // binds nothing) stands for a null reference, which some
            // inputs take.
            if (object == nullptr || object->isDeleted() || !standsForSomething(*object)) continue;
            if (cat_.mustRefuse(v.className(), d.inputs[i].type)) crossed_.emplace_back(i, v.className());
        }
        announce(what);
        host::CallResult r = m.kind == Member::Function      ? host::callFunction(m.owner, m.name, inputs, o)
                             : m.kind == Member::Constructor ? host::construct(m.owner, inputs, o)
                                                             : host::invoke(m.owner, m.name, inputs, o);
        if (r.ok && !crossed_.empty()) {
            const auto& [index, given] = crossed_.front();
            problem_ = "a call took a host object of another class without an error: " + what + " (input " +
                       std::to_string(index + 1) + " is a " + given + ", declared " + d.inputs[index].type + ")";
            count(&m, r);
            return false;
        }
        return answer(&m, std::move(r), what);
    }

    /// object.method(args): the script form through the host's callMethod.
    bool callScriptForm() {
        const host::Value* object = anyObject();
        if (!object) return makeAny();
        auto it = cat_.classes.find(object->className());
        if (it == cat_.classes.end() || it->second.methods.empty()) return true;
        const Member& m = cat_.members[it->second.methods[ch_.below(it->second.methods.size())]];
        const host::MethodDesc& d = *m.method;
        std::size_t skip = d.isStatic ? 0 : 1;
        std::size_t declared = d.inputs.size() > skip ? d.inputs.size() - skip : 0;
        std::size_t n = inputCount(declared, d.variableInputs);
        host::Value self = object->share();  // the pool may drop it while inputs are made
        std::vector<host::Value> held;
        for (std::size_t i = 0; i < n; ++i)
            held.push_back(pick(i + skip < d.inputs.size() ? d.inputs[i + skip].type : "any"));
        std::vector<qvArray*> args = borrowed(held);
        std::string what = describe((options_.trace ? shortText(self) : self.className()) + "." + m.name, args);
        // An instance method gets the whole array as input 0; a static one
        // only names its class through element 0.
        auto* receiver = dynamic_cast<vplx::PLXInterface*>(qvGetObjectElement(self.get(), 0));
        deletedInput_ = holdsDeleted(args) || (receiver && receiver->isDeleted()) ||
                        (!d.isStatic && holdsDeleted({self.get()}));
        announce(what);
        host::CallResult r = host::callMethod(self.get(), m.name, args, callOptions(m));
        return answer(&m, std::move(r), what);
    }

    bool accessProperty() {
        const host::Value* object = anyObject();
        if (!object) return makeAny();
        host::Value self = object->share();
        auto it = cat_.classes.find(self.className());
        const std::vector<std::size_t>& own =
            it != cat_.classes.end() && !it->second.properties.empty() && !ch_.oneIn(4) ? it->second.properties
                                                                                       : cat_.properties;
        if (own.empty()) return true;
        const Member& m = cat_.members[own[ch_.below(own.size())]];
        static const char* const kinds[] = {"get", "set", "has", "remove"};
        std::size_t kind = ch_.below(4);
        host::Value held = kind == 1 ? pick(m.property->type) : host::Value();
        qvArray* value = held.get();
        std::string what = (options_.trace ? shortText(self) : self.className()) + "." + m.name + " " + kinds[kind] +
                           (value ? " " + describe("", {value}) : std::string());
        auto* target = dynamic_cast<vplx::PLXInterface*>(qvGetObjectElement(self.get(), 0));  // the one accessed
        deletedInput_ = (target && target->isDeleted()) || (value && holdsDeleted({value}));
        announce(what);
        host::CallResult r = kind == 0   ? host::getProperty(self.get(), m.name)
                             : kind == 1 ? host::setProperty(self.get(), m.name, value)
                             : kind == 2 ? host::hasProperty(self.get(), m.name)
                                         : host::removeProperty(self.get(), m.name);
        bool stored = kind == 1 && r.ok;
        if (!answer(&m, std::move(r), what)) return false;
        if (stored && options_.strict) return readBack(self, m, held, what);
        return true;
    }

    /// Strict mode: a set that answered success must be read back as set.
    /// Compared by the host's printed form, when the value read is of the
    /// kind written (a number written to a logical property reads as a
    /// logical, which is fine); a reference property must refuse anything
    /// but a host object or [].
    bool readBack(const host::Value& self, const Member& m, const host::Value& written, const std::string& what) {
        if (cat_.isClass(m.property->type) && !written.isObject() && written.kind() != qvKindEmpty) {
            problem_ = "a reference property accepted a value that is no host object: " + what;
            return false;
        }
        host::CallResult r = host::getProperty(self.get(), m.name);
        if (!r.ok) return true;  // write-only, or it cannot be read back: not this check's business
        const host::Value& read = r.output(0);
        if (read.kind() != written.kind() || written.isObject() != read.isObject()) return true;
        if (written.isObject() && written.size() != 1) return true;
        if (written.isObject() && read.toString() != written.toString()) {
            // Another host object may stand for the same object: the one read
            // is seen in the reader's deviant. The package's "eq" tells.
            auto it = cat_.classes.find(written.className());
            if (it != cat_.classes.end()) {
                host::CallResult same = host::invoke(it->second.package + ".Object", "eq", {written.get(), read.get()});
                if (same.ok && qvGetLogicalValue(same.output(0).get())) return true;
            }
        }
        if (read.toString() != written.toString() && !(written.kind() == qvKindDouble && std::isnan(written.number()))) {
            problem_ = "a set answered success, the get reads " + read.toString() + ": " + what + " " +
                       written.toString();
            return false;
        }
        return true;
    }

    /// An object of a random metaclass from the test factory (when the
    /// module's package is the metamodel's), else a random member call.
    bool makeAny() {
        if (cat_.metaclasses.empty())
            return cat_.callable.empty() ? true : callMember(cat_.members[cat_.callable[ch_.below(cat_.callable.size())]]);
        return makeObject(cat_.metaclasses[ch_.below(cat_.metaclasses.size())]);
    }

    /// make("<Metaclass>", model) of the test factory, in a model from the
    /// pool now and then, else the factory's own.
    bool makeObject(const std::string& metaclass) {
        qvArray* model = nullptr;
        if (!ch_.oneIn(3)) {
            static const Want models = want("Q7R.ImmutableModel");
            for (std::size_t i = 0; i < pool_.size(); ++i)
                if (objectFits(i, models)) {
                    model = pool_[i].get();
                    if (ch_.oneIn(2)) break;
                }
        }
        host::Value other;
        if (!model && ch_.oneIn(4)) {
            other = any();
            model = other.get();
        }
        std::string what = "make(\"" + metaclass + "\"" +
                           (options_.trace && model ? ", " + shortText(host::Value(qvShareArray(model))) : std::string()) + ")";
        deletedInput_ = false;  // the test factory is not the host: it may use what it is given
        announce(what);
        host::CallResult r;
        try {
            r.outputs.emplace_back(Q7R::testing::make(metaclass, model));
            r.ok = true;
        } catch (const std::exception& e) {
            r.error = e.what();
        } catch (...) {
            r.error = "unknown error";
        }
        return answer(nullptr, std::move(r), what);
    }

    bool deleteOne() {
        const host::Value* object = anyObject();
        if (!object) return true;
        host::Value doomed = object->share();
        announce("delete " + (options_.trace ? shortText(doomed) : doomed.className()));
        host::deleteObject(doomed.get());  // an already deleted one is a host error: fine
        setCurrentCall("");
        return true;
    }

    /// An array of several host objects (or the same one twice).
    void combine() {
        std::vector<qvObject*> objects;
        std::size_t n = 2 + ch_.below(2);
        for (std::size_t i = 0; i < n; ++i)
            if (const host::Value* v = anyObject()) objects.push_back(qvGetObjectElement(v->get(), 0));
        if (objects.size() >= 2) keep(host::Value(qvCreateObjectArray(objects.data(), objects.size())));
    }

    bool stepOnce() {
        std::size_t roll = ch_.below(100);
        if (roll < 45) {
            if (!focus_.empty() && !ch_.oneIn(4)) return callMember(cat_.members[focus_[ch_.below(focus_.size())]]);
            if (cat_.callable.empty()) return true;
            return callMember(cat_.members[cat_.callable[ch_.below(cat_.callable.size())]]);
        }
        if (roll < 57) return callScriptForm();
        if (roll < 71) return accessProperty();
        if (roll < 80) return makeAny();
        if (roll < 86) return deleteOne();
        if (roll < 93) {
            if (!pool_.empty()) drop(ch_.below(pool_.size()));
            return true;
        }
        combine();
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------------------

HostFuzzer::HostFuzzer() : catalogue_(new Catalogue) {}
HostFuzzer::~HostFuzzer() = default;

bool HostFuzzer::load(const std::string& modulePath, std::string* error) {
    host::ModuleInfo info;
    if (!host::loadModule(modulePath, &info)) {
        *error = host::lastError();
        return false;
    }
    for (const std::string& p : info.packages) {
        host::PackageDesc d;
        if (!host::describePackage(p, &d)) {
            *error = host::lastError();
            return false;
        }
        catalogue_->packages.push_back(std::move(d));
    }
    catalogue_->build();
    stats_.classesKnown = catalogue_->classes.size();
    std::set<std::string> keys;
    for (const Member& m : catalogue_->members) keys.insert(m.key);
    stats_.membersKnown = keys.size();
    baseline_ = zr::liveCountsSnapshot();
    return true;
}

bool HostFuzzer::runSession(Chooser& chooser, const Options& options, std::string* problem) {
    bool ok;
    {
        zr::PrintCapture quiet;  // what "disp" and its kind print is not the point here
        Session s(*catalogue_, chooser, stats_, options);
        ok = s.run(problem);
        s.clear();
    }
    Q7R::testing::releaseDefaultModel();
    std::string diff = zr::liveCountsDiff(baseline_, zr::liveCountsSnapshot());
    if (!diff.empty()) {
        if (ok) *problem = "live counters not back at their baseline after the session:\n" + diff;
        else *problem += "\nand live counters not back at their baseline:\n" + diff;
        baseline_ = zr::liveCountsSnapshot();  // report each imbalance once
        return false;
    }
    return ok;
}

std::string HostFuzzer::report(double seconds) const {
    std::ostringstream os;
    os << "calls: " << stats_.calls << " (" << stats_.okCalls << " answered without error)";
    if (seconds > 0) os << ", " << static_cast<long>(static_cast<double>(stats_.calls) / seconds) << " calls/s";
    os << "\nclasses: " << stats_.classesKnown << " registered; called " << stats_.classesCalled.size()
       << " (with answers: " << stats_.classesOk.size() << ")";
    os << "\nmembers: " << stats_.membersKnown << " registered methods/functions/properties; called "
       << stats_.membersCalled.size() << " distinct (with answers: " << stats_.membersOk.size() << ")\n";
    return os.str();
}

std::string HostFuzzer::unreached() const {
    std::string out;
    for (const std::string& c : catalogue_->classNames)
        if (!stats_.classesOk.count(c)) out += "class " + c + "\n";
    std::set<std::string> seen;
    for (const Member& m : catalogue_->members)
        if (!stats_.membersOk.count(m.key) && seen.insert(m.key).second) out += "member " + m.key + "\n";
    return out;
}

} // namespace q7r_fuzz
