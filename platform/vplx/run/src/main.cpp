// platform/vplx/run/src/main.cpp - the vplx-run command: loads a module as
// the host does and runs host scripts against it.
//
//   vplx-run [--module PATH] [--check-balance] [--transcript] SCRIPT...
//
// PATH defaults to the q7r_bx module built next to this program
// (<build>/lib/q7r_bx.so for <build>/bin/vplx-run). "-" reads a script from
// standard input. Exit status: 0 when every script ran through, 1 at the
// first failure (reported as "file:line: message"), 2 for a usage error.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <vplx/host_api.h>

#include "interpreter.h"

namespace {

const char* kUsage =
    "usage: vplx-run [--module PATH] [--check-balance] [--transcript] SCRIPT...   (SCRIPT '-' reads stdin)\n";

std::string defaultModule() {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "q7r_bx.so";
    std::string exe(buffer.data(), static_cast<std::size_t>(n));
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dir + "/../lib/q7r_bx.so";
}

}  // namespace

int main(int argc, char** argv) {
    std::string module;
    bool checkBalance = false;
    bool transcript = false;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--module") {
            if (++i >= argc) {
                std::cerr << "vplx-run: --module needs a path\n" << kUsage;
                return 2;
            }
            module = argv[i];
        } else if (a == "--check-balance") {
            checkBalance = true;
        } else if (a == "--transcript") {
            transcript = true;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-' ) {
            std::cerr << "vplx-run: unknown option '" << a << "'\n" << kUsage;
            return 2;
        } else {
            scripts.push_back(a);
        }
    }
    if (scripts.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    if (module.empty()) module = defaultModule();

    if (!vplx::host::loadModule(module)) {
        std::cerr << "vplx-run: " << vplx::host::lastError() << '\n';
        return 1;
    }
    vplx::run::Interpreter interpreter(std::cout, std::cerr);
    if (!interpreter.prepare()) return 1;
    interpreter.setTranscript(transcript);
    for (const std::string& path : scripts) {
        bool ok;
        if (path == "-") {
            ok = interpreter.runScript(std::cin, "<stdin>", checkBalance);
        } else {
            std::ifstream in(path);
            if (!in) {
                std::cerr << "vplx-run: cannot open script '" << path << "'\n";
                return 1;
            }
            ok = interpreter.runScript(in, path, checkBalance);
        }
        if (!ok) return 1;
    }
    return 0;
}
