// examples/q7r_demo.cpp - q7r-demo [MODULE.so]: loads a module through the
// host stand-in, lists what it registered, then runs the demo steps known for
// its packages (examples/demo_steps_*.cpp).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include <vplx/host_api.h>

#include "demo_steps.h"

namespace {

/// The module loaded without an argument, relative to this program's directory.
constexpr const char* kDefaultModule = Q7R_DEMO_DEFAULT_MODULE;

std::string besideProgram(const std::string& relative) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return relative;
    std::string dir(self, static_cast<std::size_t>(n));
    return dir.substr(0, dir.find_last_of('/') + 1) + relative;
}

/// A small package is listed whole; a large one by its functions and a count
/// of its classes (vplx-describe prints everything).
void printSummary(const vplx::host::PackageDesc& desc) {
    constexpr std::size_t kListWhole = 12;
    if (desc.classes.size() <= kListWhole) {
        std::printf("%s\n", vplx::host::formatPackage(desc).c_str());
        return;
    }
    std::size_t methods = 0, properties = 0;
    for (const auto& c : desc.classes) {
        methods += c.methods.size();
        properties += c.properties.size();
    }
    std::printf("Package \"%s\": %zu classes (%zu methods, %zu properties), %zu functions\n",
                desc.name.c_str(), desc.classes.size(), methods, properties, desc.functions.size());
    std::printf("  functions:");
    for (const auto& f : desc.functions) std::printf(" %s", f.name.c_str());
    std::printf("\n  first classes:");
    for (std::size_t i = 0; i < desc.classes.size() && i < kListWhole; ++i)
        std::printf(" %s", desc.classes[i].name.c_str());
    std::printf(" ...\n\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string module = argc > 1 ? argv[1] : besideProgram(kDefaultModule);
    vplx::host::ModuleInfo info;
    if (!vplx::host::loadModule(module, &info)) {
        std::fprintf(stderr, "q7r-demo: %s\n", vplx::host::lastError().c_str());
        return 1;
    }
    std::printf("Loaded module %s from %s\n\n", info.name.c_str(), info.path.c_str());
    for (const std::string& package : info.packages) {
        vplx::host::PackageDesc desc;
        if (!vplx::host::describePackage(package, &desc)) {
            std::fprintf(stderr, "q7r-demo: %s\n", vplx::host::lastError().c_str());
            return 1;
        }
        printSummary(desc);
        for (const demo::Step& step : demo::stepsFor(package)) {
            std::printf("== %s\n", step.title.c_str());
            step.run();
        }
    }
    return 0;
}
