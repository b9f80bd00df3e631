// tests/platform/dfx/dfx_test.cpp - host functions called by name.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <dfx/dfx.h>
#include <zr/zr.h>

namespace {

class DfxTest : public ::testing::Test {
protected:
    // The live counts are compared before and after each case, so what a case creates it must also
    // destroy, failing calls included. An empty difference means nothing was left over.
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }
    std::map<std::string, long> before_;
};

TEST_F(DfxTest, CallsARegisteredFunctionWithBorrowedInputs) {
    // The function reads its inputs without destroying them, since they stay with the caller. It
    // writes an output only if one was asked for; with nOut at 0 there is no out[0] to fill.
    dfx::registerFunction("join", [](int nOut, qvArray* out[], int nIn, qvArray* in[]) {
        std::string all;
        for (int i = 0; i < nIn; ++i) all += qvGetTextData(in[i]);
        if (nOut > 0) out[0] = qvCreateString(all.c_str());
    });
    qvArray* in[] = {qvCreateString("a"), qvCreateString("b")};
    // Starts as nulls, so what stands in the array afterwards comes from the call.
    qvArray* out[2] = {};
    EXPECT_EQ(dfxCallVELQOR(2, out, 2, in, "join"), 0);
    EXPECT_STREQ(qvGetTextData(out[0]), "ab");
    // Two outputs were asked for and the function made one. The call fills the other with an empty
    // array, which the caller has to destroy like a real result.
    EXPECT_EQ(qvGetKind(out[1]), qvKindEmpty) << "an output the function left alone is empty";
    EXPECT_STREQ(dfxLastErrorMessage(), "");
    for (qvArray* a : {in[0], in[1], out[0], out[1]}) qvDestroyArray(a);
    // Registration is by name and outlasts the lambda's scope, so the name is taken out again to
    // keep it from later cases.
    dfx::unregisterFunction("join");
    EXPECT_FALSE(dfx::hasFunction("join"));
}

TEST_F(DfxTest, UnknownNamesAndThrowingFunctionsFail) {
    qvArray* out[1] = {};
    EXPECT_EQ(dfxCallVELQOR(0, out, 0, nullptr, "noSuchFunction"), 1);
    EXPECT_STREQ(dfxLastErrorMessage(), "Undefined function 'noSuchFunction'");
    EXPECT_EQ(out[0], nullptr) << "no outputs asked, none made";

    // The exception must not leave the call: it becomes status 1, and its what() text becomes the
    // last error message.
    dfx::registerFunction("boom", [](int, qvArray*[], int, qvArray*[]) { throw std::runtime_error("bad format"); });
    EXPECT_EQ(dfxCallVELQOR(1, out, 0, nullptr, "boom"), 1);
    EXPECT_STREQ(dfxLastErrorMessage(), "bad format");
    // One output was asked for, so even a failed call delivers an empty array in it, and that
    // array must be destroyed.
    EXPECT_EQ(qvGetKind(out[0]), qvKindEmpty);
    qvDestroyArray(out[0]);
    dfx::unregisterFunction("boom");
}

} // namespace

namespace {

// inputs[0] is the format and the rest are its values. The row just stores the pointers; the loop
// in the test destroys the arrays.
struct SprintfRow {
    std::vector<qvArray*> inputs;
    int status;
    std::string text;
    std::string error;
};

// Integer conversions work in 64 bits: -1 under %x gives sixteen f digits, 1.8e19 fits %u though
// it is beyond the signed range, and 1e20 fits neither. For "*", a negative width means left
// alignment, so -4 with 7 gives "7   ", and a negative precision counts as none, so 0.5 prints as
// 0.500000. Width 5 with precision 2 turns "wxyz" into "   wx".
TEST_F(DfxTest, BuiltinSprintfFormatsAndReportsInOutputOne) {
    // The arrays of all rows are created here, before the first call. The last width is written as
    // -2147483647 - 1 because 2147483648 does not fit an int; its message shows the size without
    // the sign, which is beyond that range too. 0.125 lies exactly between two results and rounds
    // to the even digit, 0.12.
    SprintfRow rows[] = {
        {{qvCreateString("%d items, %s, %.2f%%"), qvCreateInt32Scalar(-3), qvCreateString("ok"), qvCreateDoubleScalar(0.125)},
         0, "-3 items, ok, 0.12%", ""},
        {{qvCreateString("plain")}, 0, "plain", ""},
        {{qvCreateString("%5s|%-3d|%x"), qvCreateString("ab"), qvCreateInt32Scalar(7), qvCreateUInt32Scalar(255)},
         0, "   ab|7  |ff", ""},
        {{qvCreateString("%s %s"), qvCreateString("one")}, 1, "", "sprintf: not enough input arguments for the format"},
        {{qvCreateString("%d"), qvCreateString("x")}, 1, "", "sprintf: %d needs a number"},
        {{qvCreateString("%y"), qvCreateInt32Scalar(1)}, 1, "", "sprintf: unknown conversion '%y'"},
        {{qvCreateInt32Scalar(1)}, 1, "", "sprintf: the format must be text"},
        // Values no integer type holds are refused, not converted.
        {{qvCreateString("%d"), qvCreateDoubleScalar(NAN)}, 1, "", "sprintf: %d needs a number in the integer range"},
        {{qvCreateString("%i"), qvCreateDoubleScalar(1e300)}, 1, "", "sprintf: %i needs a number in the integer range"},
        {{qvCreateString("%x"), qvCreateDoubleScalar(-INFINITY)}, 1, "", "sprintf: %x needs a number in the integer range"},
        {{qvCreateString("%u"), qvCreateDoubleScalar(1e20)}, 1, "", "sprintf: %u needs a number in the integer range"},
        {{qvCreateString("%c"), qvCreateDoubleScalar(INFINITY)}, 1, "", "sprintf: %c needs a number in the integer range"},
        {{qvCreateString("%x|%u|%d"), qvCreateDoubleScalar(-1), qvCreateDoubleScalar(1.8e19), qvCreateDoubleScalar(-9.2e18)},
         0, "ffffffffffffffff|18000000000000000000|-9200000000000000000", ""},
        // "*" takes the width or precision from the next input, as printf does.
        {{qvCreateString("[%*d|%-*s|%.*f]"), qvCreateInt32Scalar(4), qvCreateInt32Scalar(7), qvCreateDoubleScalar(3),
          qvCreateString("ab"), qvCreateInt32Scalar(2), qvCreateDoubleScalar(3.14159)},
         0, "[   7|ab |3.14]", ""},
        {{qvCreateString("[%*d|%.*f|%*.*s]"), qvCreateInt32Scalar(-4), qvCreateInt32Scalar(7), qvCreateInt32Scalar(-1),
          qvCreateDoubleScalar(0.5), qvCreateDoubleScalar(5), qvCreateUInt32Scalar(2), qvCreateString("wxyz")},
         0, "[7   |0.500000|   wx]", ""},
        {{qvCreateString("%.f|%08.3f|%4096d"), qvCreateDoubleScalar(2.5), qvCreateDoubleScalar(-1.5), qvCreateInt32Scalar(1)},
         0, "2|-001.500|" + std::string(4095, ' ') + "1", ""},
        {{qvCreateString("%*d"), qvCreateInt32Scalar(1)}, 1, "", "sprintf: not enough input arguments for the format"},
        {{qvCreateString("%*d"), qvCreateString("4"), qvCreateInt32Scalar(1)}, 1, "", "sprintf: * needs a whole number for the width"},
        {{qvCreateString("%.*f"), qvCreateDoubleScalar(1.5), qvCreateDoubleScalar(1)}, 1, "", "sprintf: * needs a whole number for the precision"},
        {{qvCreateString("%*d"), qvCreateDoubleScalar(NAN), qvCreateInt32Scalar(1)}, 1, "", "sprintf: * needs a whole number for the width"},
        {{qvCreateString("%*d"), qvCreateDoubleScalar(3e9), qvCreateInt32Scalar(1)}, 1, "", "sprintf: * needs a whole number for the width"},
        {{qvCreateString("%*d"), qvCreateEmptyArray(), qvCreateInt32Scalar(1)}, 1, "", "sprintf: * needs a whole number for the width"},
        // Width and precision are bounded: no format builds a huge text.
        {{qvCreateString("%4097d"), qvCreateInt32Scalar(1)}, 1, "", "sprintf: the width 4097 is larger than 4096"},
        {{qvCreateString("%1000000000d"), qvCreateInt32Scalar(1)}, 1, "", "sprintf: the width 1000000000 is larger than 4096"},
        {{qvCreateString("%.99999999999999999999999999f"), qvCreateDoubleScalar(1)}, 1, "",
         "sprintf: the precision 99999999999999999999... is larger than 4096"},
        {{qvCreateString("%*d"), qvCreateInt32Scalar(-5000), qvCreateInt32Scalar(1)}, 1, "", "sprintf: the width 5000 is larger than 4096"},
        {{qvCreateString("%.*s"), qvCreateInt32Scalar(2147483647), qvCreateString("x")}, 1, "", "sprintf: the precision 2147483647 is larger than 4096"},
        {{qvCreateString("%*d"), qvCreateInt32Scalar(-2147483647 - 1), qvCreateInt32Scalar(1)}, 1, "", "sprintf: the width 2147483648 is larger than 4096"},
    };
    // The reference is not const because the call takes a pointer to non-const array pointers from
    // row.inputs.
    for (SprintfRow& row : rows) {
        // Output 0 receives the text and output 1 the error message, so a caller can read the
        // failure without asking for the last error.
        qvArray* out[2] = {};
        int status = dfxCallVELQOR(2, out, static_cast<int>(row.inputs.size()), row.inputs.data(), "sprintf");
        EXPECT_EQ(status, row.status) << row.error;
        // A std::string cannot be built from a null pointer, so an output that is not text counts
        // as the empty text the failing rows expect.
        EXPECT_EQ(std::string(qvGetTextData(out[0]) ? qvGetTextData(out[0]) : ""), row.text);
        // EXPECT_STREQ tells null from "", so output 1 has to be a text even when the call
        // succeeds.
        EXPECT_STREQ(qvGetTextData(out[1]), row.error.c_str());
        // The call only borrowed the inputs, so they are destroyed here, after it. The row's
        // pointers are dead from then on.
        for (qvArray* a : row.inputs) qvDestroyArray(a);
        qvDestroyArray(out[0]);
        qvDestroyArray(out[1]);
    }
}

} // namespace
