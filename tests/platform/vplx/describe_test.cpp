// tests/platform/vplx/describe_test.cpp - the vplx-describe command on the
// test module: exact JSON against the checked-in expectation, the text and
// single-class forms, and failures (missing file, missing entry point).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

struct CommandRun {
    // Stays -1 if the command could not be started or did not exit normally, so it cannot be
    // mistaken for an exit code of 0 to 255.
    int status = -1;
    std::string out;
};

/// Runs the command (stderr folded into the output with 2>&1 when asked).
CommandRun run(const std::string& command) {
    CommandRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    // Called once the pipe has been read to its end. The result is a wait status, not the exit
    // code, so WEXITSTATUS is applied only after WIFEXITED confirms a normal exit.
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The string goes through the shell popen starts, so blanks in args separate arguments and
// redirections such as 2>&1 take effect.
std::string describe(const std::string& args) { return std::string(VPLX_DESCRIBE) + " " + args; }

/// First differing line of two texts, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string lx, ly;
    for (int line = 1;; ++line) {
        bool gx = static_cast<bool>(std::getline(x, lx)), gy = static_cast<bool>(std::getline(y, ly));
        if (!gx && !gy) return "";
        if (!gx || !gy || lx != ly)
            return "line " + std::to_string(line) + ": expected '" + (gy ? ly : "<end>") + "', got '" +
                   (gx ? lx : "<end>") + "'";
    }
}

TEST(VplxDescribe, JsonMatchesTheExpectedRegistrationOrder) {
    CommandRun r = run(describe(std::string(VQTEST_MODULE) + " --json"));
    ASSERT_EQ(r.status, 0) << r.out;
    // ordered_json keeps keys in the order they were written, where plain json would sort them, so
    // the comparison below also covers key order.
    nlohmann::ordered_json got = nlohmann::ordered_json::parse(r.out);  // throws on invalid JSON
    std::ifstream file(VQTEST_EXPECTED_JSON);
    ASSERT_TRUE(file) << VQTEST_EXPECTED_JSON;
    nlohmann::ordered_json expected = nlohmann::ordered_json::parse(file);
    // Both sides are dumped again with the same indent, so the whitespace of the expectation file
    // does not matter.
    EXPECT_EQ(got.dump(2), expected.dump(2)) << firstDifference(got.dump(2), expected.dump(2));

    // The order itself, independent of the expectation file.
    ASSERT_EQ(got["package"], "VQT");
    std::vector<std::string> classes;
    for (const auto& c : got["classes"]) classes.push_back(c["name"]);
    EXPECT_EQ(classes, (std::vector<std::string>{"VQT.Object", "VQT.Counter", "VQT.ReadOnlyCounter", "VQT.Shared",
                                                 "VQT.Lazy"}));
    const auto& counter = got["classes"][1];
    ASSERT_TRUE(counter.contains("members")) << "methods and properties interleave in Counter";
    // The index counts within a kind: methods 0 to 3 fill entries 0 to 3, property 0 is entry 4,
    // and method 4 follows as entry 5.
    EXPECT_EQ(counter["members"][4], (nlohmann::ordered_json{{"kind", "property"}, {"index", 0}}));
    EXPECT_EQ(counter["members"][5], (nlohmann::ordered_json{{"kind", "method"}, {"index", 4}}));
    EXPECT_FALSE(got["classes"][0].contains("members")) << "no interleaving, no members list";
    EXPECT_EQ(got["functions"][0]["attributes"], 8);
}

TEST(VplxDescribe, TextAndSingleClassForms) {
    CommandRun text = run(describe(VQTEST_MODULE));
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("package VQT (5 classes, 14 functions)"), std::string::npos) << text.out;
    EXPECT_LT(text.out.find("class VQT.Object"), text.out.find("class VQT.Counter"));

    // The class is asked for by its short name, and the output is that class object alone, with
    // the full name inside.
    CommandRun one = run(describe(std::string(VQTEST_MODULE) + " --json --class Counter"));
    ASSERT_EQ(one.status, 0) << one.out;
    auto j = nlohmann::json::parse(one.out);
    EXPECT_EQ(j["name"], "VQT.Counter");
    EXPECT_EQ(j["superclasses"][0]["flags"], (nlohmann::json{true, false, true}));

    CommandRun unknown = run(describe(std::string(VQTEST_MODULE) + " --class Nope 2>&1"));
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.out.find("no class 'Nope'"), std::string::npos) << unknown.out;
}

TEST(VplxDescribe, FailuresExitNonZeroWithAMessage) {
    // The libzr.so row cuts the module path at its last slash to get the directory, so
    // VQTEST_MODULE must contain one. The expected entry point name drops the "lib" prefix and the
    // extension of the file.
    struct Row {
        std::string args;
        std::string message;
    } rows[] = {
        {"/nonexistent/module.so", "Cannot load module '/nonexistent/module.so'"},
        {std::string(VQTEST_MODULE).substr(0, std::string(VQTEST_MODULE).rfind('/')) + "/libzr.so",
         "has no entry point VQInitialize_zr"},
        {"", "usage: vplx-describe"},
        {"--bogus x.so", "usage: vplx-describe"},
        {"VQTEST_FAIL_PACKAGE=1 " + std::string(VQTEST_MODULE), "Initialising package 'VQT' failed: package refused"},
        {"VQTEST_FAIL_LAZY=1 " + std::string(VQTEST_MODULE), "Initialising class 'VQT.Lazy' failed: class refused"},
    };
    for (const Row& row : rows) {
        // A leading NAME=value goes into the environment of the command.
        std::string args = row.args, env;
        // The '=' must come before the first blank. For "VQTEST_FAIL_LAZY=1 /m.so" it is at 16 and
        // the blank at 18, so env takes the first 19 characters, blank included, and args keeps
        // "/m.so".
        if (args.find('=') != std::string::npos && args.find('=') < args.find(' ')) {
            env = args.substr(0, args.find(' ') + 1);
            args = args.substr(args.find(' ') + 1);
        }
        // The order of the redirections matters: stderr is first pointed at the pipe, then stdout
        // is dropped, so only error output is read. The other way round, both would be lost.
        CommandRun r = run(env + describe(args + " 2>&1 >/dev/null"));
        EXPECT_NE(r.status, 0) << row.args;
        EXPECT_NE(r.out.find(row.message), std::string::npos) << row.args << ": " << r.out;
    }
}

} // namespace
