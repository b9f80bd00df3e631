// platform/vplx/run/src/interpreter.h - runs host scripts line by line
// against the loaded module through the host's script-side API.
//
// Failures: a mistake in the script (syntax, unknown name, wrong argument
// count, a literal that cannot convert) is a runner error; a host call that
// fails outside `expect error` stops the script as a host error; a failed
// expect stops it as well. Each is reported once as "file:line: message".
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vplx/host_api.h>

#include "class_lookup.h"
#include "script_value.h"

namespace vplx::run {

class Interpreter {
public:
    /// out receives what print shows; err the failure reports.
    Interpreter(std::ostream& out, std::ostream& err);
    ~Interpreter();

    /// Initialises every package of the loaded modules and every class in
    /// them, so lazy initialisation does not count against a script's
    /// balance. False (reported on err) when a package fails.
    bool prepare();

    /// Transcript mode: every statement is echoed on out ("> statement")
    /// before what it prints; comments and blank lines are copied.
    void setTranscript(bool on);

    /// Runs one script. With checkBalance the live counters must be back at
    /// their values from before the script once every host object the script
    /// held is deleted. True when the script ran through.
    bool runScript(std::istream& in, const std::string& fileName, bool checkBalance);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vplx::run
