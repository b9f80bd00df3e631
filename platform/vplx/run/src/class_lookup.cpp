// platform/vplx/run/src/class_lookup.cpp - member lookup and overload choice.
#include "class_lookup.h"

#include <algorithm>

namespace vplx::run {
// The overload index counts matches, not positions: among methods a, b, a, a the name a gets
// overloads 0, 1 and 2. A call later passes this number to the host, so methods must stay in
// registration order. The desc pointers point into methods, which has to outlive the result.
std::vector<ChosenMethod> sameNamedMethods(const std::string& owner, const std::vector<host::MethodDesc>& methods,
                                           const std::string& name) {
    std::vector<ChosenMethod> out;
    int index = 0;
    for (const host::MethodDesc& m : methods)
        if (m.name == name) out.push_back({owner, index++, &m});
    return out;
}

namespace {

// With 2 declared inputs, a variable-input signature takes 2, 3 or more, a fixed one exactly 2.
// choose relies on this lower bound when it indexes the inputs.
bool takesCount(const host::MethodDesc& m, std::size_t n) {
    return m.variableInputs ? n >= m.inputs.size() : n == m.inputs.size();
}

}  // namespace

const host::ClassDesc* ClassLookup::describe(const std::string& className) {
    auto it = classes_.find(className);
    if (it != classes_.end()) return &it->second;
    // Failures are not kept: asking again gives the host's error again.
    host::ClassDesc d;
    if (!host::describeClass(className, &d)) return nullptr;
    // std::map does not move its nodes, so this pointer, and the desc pointers taken from it, stay
    // valid while later lookups add classes. A container that relocates its elements would leave
    // them dangling.
    return &classes_.emplace(className, std::move(d)).first->second;
}

const host::ClassDesc* ClassLookup::findDefining(const std::string& className, const std::string& member,
                                                 bool isMethod, std::vector<std::string>& visiting) {
    // Names are not taken off visiting, so a base reached by two routes is searched once; had the
    // first search found the member, the walk would have ended there. The same test stops a cycle.
    if (std::find(visiting.begin(), visiting.end(), className) != visiting.end()) return nullptr;
    const host::ClassDesc* desc = describe(className);
    if (!desc) return nullptr;
    bool here = isMethod ? std::any_of(desc->methods.begin(), desc->methods.end(),
                                       [&](const host::MethodDesc& m) { return m.name == member; })
                         : std::any_of(desc->properties.begin(), desc->properties.end(),
                                       [&](const host::PropertyDesc& p) { return p.name == member; });
    // The nearest class wins whole: if it registers one overload of the name, the overloads of its
    // superclasses are not added.
    if (here) return desc;
    visiting.push_back(className);
    for (const host::SuperclassDesc& s : desc->superclasses)
        if (const host::ClassDesc* found = findDefining(s.name, member, isMethod, visiting)) return found;
    return nullptr;
}

std::vector<ChosenMethod> ClassLookup::candidates(const std::string& className, const std::string& method) {
    std::vector<std::string> visiting;
    const host::ClassDesc* owner = findDefining(className, method, true, visiting);
    if (!owner) return {};
    // Overload indices are relative to the defining class, so the result carries owner->name and
    // not the className asked for.
    return sameNamedMethods(owner->name, owner->methods, method);
}

std::optional<FoundProperty> ClassLookup::property(const std::string& className, const std::string& name) {
    std::vector<std::string> visiting;
    const host::ClassDesc* owner = findDefining(className, name, false, visiting);
    if (!owner) return std::nullopt;
    for (const host::PropertyDesc& p : owner->properties)
        if (p.name == name) return FoundProperty{owner->name, &p};
    return std::nullopt;
}

bool ClassLookup::fits(const std::string& objectClass, const std::string& declared) {
    if (objectClass == declared) return true;
    // For "P.q.C" the text before the first dot is "P", so the class fits "P.Object" and
    // "P.ImmutableObject" without a walk.
    std::size_t dot = objectClass.find('.');
    // The package's two roots fit every object of the package, as in the host.
    if (dot != std::string::npos && (declared == objectClass.substr(0, dot) + ".Object" ||
                                     declared == objectClass.substr(0, dot) + ".ImmutableObject"))
        return true;
    // Depth-first over the superclasses, each class visited once.
    std::vector<std::string> pending{objectClass}, seen;
    while (!pending.empty()) {
        std::string c = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        if (c == declared) return true;
        // A class that cannot be described still counts by its own name; its superclasses are left
        // out and the walk goes on with the rest.
        if (const host::ClassDesc* d = describe(c))
            for (const host::SuperclassDesc& s : d->superclasses) pending.push_back(s.name);
    }
    return false;
}

bool ClassLookup::inputFits(const Value& value, const std::string& declared) {
    SlotKind kind = slotKindOf(PLXNameID(declared));
    if (kind == SlotKind::Any) return true;
    if (value.isLiteral()) {
        const Literal& l = value.literal();
        switch (kind) {
        case SlotKind::Text: return l.kind == Literal::Kind::Text;
        case SlotKind::Object: return false;
        case SlotKind::FunctionHandle: return l.kind == Literal::Kind::FunctionHandle;
        default: return l.kind != Literal::Kind::Text && l.kind != Literal::Kind::FunctionHandle;
        }
    }
    qvArray* a = value.array();
    switch (kind) {
    case SlotKind::Text: return qvIsText(a);
    case SlotKind::FunctionHandle: return qvIsFunctionHandle(a) || qvGetKind(a) == qvKindEmpty;
    case SlotKind::Object: {
        if (qvGetKind(a) == qvKindEmpty) return true;
        if (qvGetKind(a) != qvKindObject) return false;
        // The first element stands for the whole array; the classes of further elements are not
        // looked at.
        return fits(static_cast<PLXInterface*>(qvGetObjectElement(a, 0))->getClassName().c_str(), declared);
    }
    default: return qvIsNumericScalar(a);
    }
}

std::optional<ChosenMethod> ClassLookup::choose(const std::vector<ChosenMethod>& candidates,
                                                const std::vector<const Value*>& instanceInputs,
                                                const std::vector<const Value*>& staticInputs) {
    std::optional<ChosenMethod> firstByCount;
    for (const ChosenMethod& c : candidates) {
        const std::vector<const Value*>& inputs = c.desc->isStatic ? staticInputs : instanceInputs;
        if (!takesCount(*c.desc, inputs.size())) continue;
        if (!firstByCount) firstByCount = c;
        bool all = true;
        // Covers the declared inputs, so the extra ones of a variable-input call are not judged.
        // takesCount has already ensured that inputs[i] exists.
        for (std::size_t i = 0; i < c.desc->inputs.size() && all; ++i)
            all = inputFits(*inputs[i], c.desc->inputs[i].type);
        if (all) return c;
    }
    // Reached when no overload fits by kind; the caller then converts by the types of this one.
    // Empty if the count matched nowhere.
    return firstByCount;
}

std::vector<ChosenMethod> functionCandidates(const host::PackageDesc& package, const std::string& function) {
    return sameNamedMethods(package.name, package.functions, function);
}

}  // namespace vplx::run
