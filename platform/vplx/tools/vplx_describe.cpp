// platform/vplx/tools/vplx_describe.cpp - vplx-describe MODULE.so [--json]
// [--class NAME]: loads a module as the host does, initialises its packages
// and every class, and prints them in registration order.
//
// Text form for people; --json prints one JSON document per package (an
// array when the module registers several). --class limits the output to one
// class (full name, or short name within the module's packages).
// Exit status: 0 success, 1 load or initialisation failure, 2 bad usage.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <vplx/host_api.h>

namespace {

using nlohmann::ordered_json;
namespace host = vplx::host;

ordered_json methodJson(const host::MethodDesc& m, bool withDescription) {
    ordered_json j;
    j["name"] = m.name;
    j["attributes"] = m.attributes;
    if (withDescription) j["description"] = m.description;
    j["outputs"] = m.outputs;
    ordered_json inputs = ordered_json::array();
    for (const auto& i : m.inputs) inputs.push_back({{"name", i.name}, {"type", i.type}});
    j["inputs"] = inputs;
    if (m.variableInputs) j["variableInputs"] = true;
    return j;
}

ordered_json classJson(const host::ClassDesc& c) {
    ordered_json j;
    j["name"] = c.name;
    j["description"] = c.description;
    ordered_json supers = ordered_json::array();
    for (const auto& s : c.superclasses)
        supers.push_back({{"name", s.name}, {"flags", {s.flags[0], s.flags[1], s.flags[2]}}});
    j["superclasses"] = supers;
    ordered_json methods = ordered_json::array();
    for (const auto& m : c.methods) methods.push_back(methodJson(m, true));
    j["methods"] = methods;
    ordered_json properties = ordered_json::array();
    for (const auto& p : c.properties)
        properties.push_back({{"name", p.name}, {"type", p.type}, {"attributes", p.attributes}, {"accessors", p.accessors}});
    j["properties"] = properties;
    if (c.interleaved()) {
        ordered_json members = ordered_json::array();
        for (const auto& m : c.members)
            members.push_back({{"kind", m.kind == host::MemberDesc::Method ? "method" : "property"}, {"index", m.index}});
        j["members"] = members;
    }
    return j;
}

ordered_json packageJson(const host::PackageDesc& p) {
    ordered_json j;
    j["package"] = p.name;
    ordered_json functions = ordered_json::array();
    for (const auto& f : p.functions) functions.push_back(methodJson(f, false));
    j["functions"] = functions;
    ordered_json classes = ordered_json::array();
    for (const auto& c : p.classes) classes.push_back(classJson(c));
    j["classes"] = classes;
    return j;
}

int usage() {
    std::cerr << "usage: vplx-describe MODULE.so [--json] [--class NAME]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string module, className;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json") json = true;
        else if (a == "--class" && i + 1 < argc) className = argv[++i];
        else if (!a.empty() && a[0] == '-') return usage();
        else if (module.empty()) module = a;
        else return usage();
    }
    if (module.empty()) return usage();

    host::ModuleInfo info;
    if (!host::loadModule(module, &info)) {
        std::cerr << "vplx-describe: " << host::lastError() << "\n";
        return 1;
    }
    std::vector<host::PackageDesc> packages;
    for (const auto& name : info.packages) {
        host::PackageDesc p;
        if (!host::describePackage(name, &p)) {
            std::cerr << "vplx-describe: " << host::lastError() << "\n";
            return 1;
        }
        packages.push_back(std::move(p));
    }

    if (!className.empty()) {
        for (const auto& p : packages)
            for (const auto& c : p.classes)
                if (c.name == className || c.name == p.name + "." + className) {
                    if (json) std::cout << classJson(c).dump(2) << "\n";
                    else std::cout << host::formatClass(c);
                    return 0;
                }
        std::cerr << "vplx-describe: no class '" << className << "' in " << module << "\n";
        return 1;
    }

    if (json) {
        if (packages.size() == 1) {
            std::cout << packageJson(packages.front()).dump(2) << "\n";
        } else {
            ordered_json all = ordered_json::array();
            for (const auto& p : packages) all.push_back(packageJson(p));
            std::cout << all.dump(2) << "\n";
        }
    } else {
        std::cout << "module " << info.name << " (" << info.path << ")\n";
        for (const auto& p : packages) std::cout << host::formatPackage(p);
    }
    return 0;
}
