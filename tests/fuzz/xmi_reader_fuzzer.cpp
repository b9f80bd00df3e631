// tests/fuzz/xmi_reader_fuzzer.cpp - libFuzzer target on the library's XMI
// reader (clang, -DQ7R_XMI_FUZZER=ON). Each input is written to a file and
// read, whole and in pieces. A refusal must be the library's error naming
// the file, the same either way, and leave every live counter where it
// was; a file that reads must read the same either way and write back, and
// the written file must read back to an equal model and the same bytes.
#include <q7r/q7r.h>
#include <zr/live_counts.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string gDir;

std::string file(const char* name) { return gDir + "/" + name; }

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "xmi_reader_fuzzer: %s\n", what.c_str());
    std::abort();
}

/// Reads `input` (a refusal: its message, in `refused`).
Q7R::Object readFile(const std::string& input, std::string& refused) {
    Q7R::Serializer::XmiReader reader{Q7R::Serializer::XmiReaderSettings()};
    try {
        return reader.read(input);
    } catch (const Q7R::Exception& e) {
        refused = e.what();
        if (refused.rfind("Cannot read the XMI file '", 0) != 0) die("a refusal that names no file: " + refused);
        return Q7R::Object();
    }
}

bool writeRead(const Q7R::Object& read, const std::string& to) {
    Q7R::Model model = Q7R::narrowCast<Q7R::Model>(read);
    Q7R::Serializer::XmiWriter writer{Q7R::Serializer::XmiWriterSettings()};
    return model.isNull() ? writer.writeObject(to, read) : writer.write(to, model);
}

void exercise(const std::string& input, std::size_t pieceBytes) {
    // Read whole, and in pieces of a few bytes (as a large file is read):
    // the same refusal, or equal objects that write the same bytes.
    std::string refused, refusedInPieces;
    Q7R::Serializer::testing::readInPieces(~std::size_t{0}, 1);
    const Q7R::Object read = readFile(input, refused);
    Q7R::Serializer::testing::readInPieces(1, pieceBytes);
    const Q7R::Object inPieces = readFile(input, refusedInPieces);
    Q7R::Serializer::testing::readInPieces(0, 0);
    if (refused != refusedInPieces) die("read in pieces: \"" + refusedInPieces + "\", whole: \"" + refused + "\"");
    if (!refused.empty()) return;
    if (!Q7R::compare(read, inPieces)) die("a file read in pieces reads different");
    if (!writeRead(read, file("out.xmi"))) die("a model that was read cannot be written");
    if (!writeRead(inPieces, file("pieces.xmi")) || bytes(file("out.xmi")) != bytes(file("pieces.xmi")))
        die("a file read in pieces writes other bytes");
    Q7R::Serializer::XmiWriter writer{Q7R::Serializer::XmiWriterSettings()};
    Q7R::Serializer::XmiReader again{Q7R::Serializer::XmiReaderSettings()};
    Q7R::Object copy;
    try {
        copy = again.read(file("out.xmi"));
    } catch (const Q7R::Exception& e) {
        die(std::string("a written file does not read back: ") + e.what());
    }
    if (!Q7R::compare(read, copy)) die("a written file reads back different");
    Q7R::Model copyModel = Q7R::narrowCast<Q7R::Model>(copy);
    const bool rewritten =
        copyModel.isNull() ? writer.writeObject(file("out2.xmi"), copy) : writer.write(file("out2.xmi"), copyModel);
    if (!rewritten || bytes(file("out.xmi")) != bytes(file("out2.xmi"))) die("writing the copy gives other bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Q7R::initialize();
    // Memory-backed when there is such a place: every write is flushed.
    char pattern[] = "/dev/shm/q7r_xmi_fuzz_XXXXXX";
    char fallback[] = "/tmp/q7r_xmi_fuzz_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) made = ::mkdtemp(fallback);
    if (made == nullptr) die("no temporary directory");
    gDir = made;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gDir, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = file("in.xmi");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto before = zr::liveCountsSnapshot();
    // Pieces of 1 to 97 bytes, as the input's size decides.
    exercise(input, 1 + size % 97);
    const std::string diff = zr::liveCountsDiff(before, zr::liveCountsSnapshot());
    if (!diff.empty()) die("live counters not back at their baseline:\n" + diff);
    return 0;
}
