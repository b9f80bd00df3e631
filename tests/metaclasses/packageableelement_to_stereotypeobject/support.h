// tests/metaclasses/packageableelement_to_stereotypeobject/support.h - what
// the tests of these bindings share: counting and finding registration rows.
#pragma once

#include "../factory_to_metamodel/support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {

/// Registration entries as the tables count them: superclasses, then every
/// method and property.
inline std::size_t rowCount(const std::string& cls) {
    const vplx::host::ClassDesc desc = describe(cls);
    return desc.superclasses.size() + desc.members.size();
}

/// The names of a class's direct superclasses, in order.
inline std::vector<std::string> superclassNames(const std::string& cls) {
    std::vector<std::string> names;
    for (const auto& s : describe(cls).superclasses) names.push_back(s.name);
    return names;
}

inline const vplx::host::PropertyDesc* findProperty(const vplx::host::ClassDesc& cls, const std::string& name) {
    for (const auto& p : cls.properties)
        if (p.name == name) return &p;
    return nullptr;
}

inline bool hasAccessor(const vplx::host::PropertyDesc& p, const std::string& accessor) {
    return std::find(p.accessors.begin(), p.accessors.end(), accessor) != p.accessors.end();
}

} // namespace metaclass_test
