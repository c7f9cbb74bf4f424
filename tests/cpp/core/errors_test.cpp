/*
 * Checks how format renders numbers, complex values and placeholders, how quoted escapes text, and
 * which error types KS_FAIL, KS_REQUIRE and KS_STOP raise. format replaces each {} in turn with
 * the next argument and leaves unmatched placeholders as written. Doubles print in plain
 * positional notation using the shortest digits that read back. KestroneError keeps its message,
 * file and line apart, and what() joins them as file:line: message. A Stop is a separate type
 * whose what() is the bare message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "errors.hpp"

namespace {

using kestrone::format;
using kestrone::KestroneError;

TEST(Format, ValueForms) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {format("{}", 2.0), "2"},
        {format("{}", 0.035), "0.035"},
        {format("{}", 0.0000001), "0.0000001"},
        {format("{}", 0.0001), "0.0001"},
        {format("{}", 1e21), "1000000000000000000000"},
        // Not exactly representable: the shortest digits that read back,
        // padded with zeros, not the binary value 99999999999999991611392.
        {format("{}", 1e23), "100000000000000000000000"},
        {format("{}", 1.2345678901234568e20), "123456789012345680000"},
        {format("{}", 9007199254740993.0), "9007199254740992"},  // 2^53 + 1 rounds to 2^53
        {format("{}", 123.456), "123.456"},
        {format("{}", 0.0), "0"},
        {format("{}", -0.0), "-0"},
        {format("{}", -2.5), "-2.5"},
        {format("{}", 0.1 + 0.2), "0.30000000000000004"},
        {format("{}", std::nan("")), "NaN"},
        {format("{}", inf), "inf"},
        {format("{}", -inf), "-inf"},
        {format("{}", 42), "42"},
        {format("{}", -7L), "-7"},
        {format("{}", std::uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {format("{}", std::complex<double>(-4.5, -2)), "-4.5-2i"},
        {format("{}", std::complex<double>(3, 4)), "3+4i"},
        {format("{}", std::complex<double>(1, -0.0)), "1+0i"},
        {format("a {} b {} c", 1, "x"), "a 1 b x c"},
        {format("no placeholders"), "no placeholders"},
        {format("{} and {}", 1), "1 and {}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

    // The extremes: 17 significant digits then 292 zeros; 323 zeros after the
    // point before the 5 of the smallest subnormal.
    EXPECT_EQ(format("{}", -std::numeric_limits<double>::max()), "-17976931348623157" + std::string(292, '0'));
    EXPECT_EQ(format("{}", std::numeric_limits<double>::denorm_min()), "0." + std::string(323, '0') + "5");
}

TEST(Format, QuotedEscapes) {
    EXPECT_EQ(kestrone::quoted("a\"b\\c\nd\te\x01"), R"("a\"b\\c\nd\te\u{1}")");
    // C1 controls (U+0080 to U+009F) are escaped too; other characters beyond
    // ASCII, the pound sign U+00A3 among them, stand as they are.
    EXPECT_EQ(kestrone::quoted("x\xC2\x9B[2J\xC2\x80\x7F\xC2\xA3"), "\"x\\u{9b}[2J\\u{80}\\u{7f}\xC2\xA3\"");
}

// KS_FAIL throws a KestroneError, so fails_here never returns a value; passes_it_on lets the error
// pass up through one more frame.
int fails_here() { KS_FAIL("value {} is bad", 2.0); }
int passes_it_on() { return fails_here() + 1; }

TEST(KestroneError, LocatedTextKeepsTheFirstCheck) {
    try {
        passes_it_on();
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(), "value 2 is bad");
        EXPECT_STREQ(e.file(), "tests/cpp/core/errors_test.cpp");
        // The line is read back from the error rather than fixed here, and what() prefixes the
        // file and line to the formatted message.
        EXPECT_EQ(std::string(e.what()),
                  std::string("tests/cpp/core/errors_test.cpp:") + std::to_string(e.line()) +
                      ": value 2 is bad");
    }
}

TEST(KestroneError, EmptyAndUnescapedMessages) {
    KestroneError empty("", "handle.cpp", 12);
    // An empty message still gets the location prefix with its trailing space.
    EXPECT_STREQ(empty.what(), "handle.cpp:12: ");
    KestroneError odd("a: b\nc", "x.cpp", 3);
    // what() leaves the message unescaped, while diagnostic() quotes the message and file with the
    // newline escaped.
    EXPECT_STREQ(odd.what(), "x.cpp:3: a: b\nc");
    EXPECT_EQ(odd.diagnostic(), R"(KestroneError { message: "a: b\nc", file: "x.cpp", line: 3 })");
}

TEST(KestroneError, RequireAndStopAreDistinct) {
    // KS_REQUIRE throws only when its condition is false.
    EXPECT_THROW(KS_REQUIRE(1 > 2, "never"), KestroneError);
    EXPECT_NO_THROW(KS_REQUIRE(2 > 1, "never"));
    try {
        // The catch-all fails the test, so passing requires KS_STOP to throw exactly a
        // kestrone::Stop, carrying the formatted message with no location.
        KS_STOP("index {} out of range", 5);
    } catch (const kestrone::Stop& s) {
        EXPECT_STREQ(s.what(), "index 5 out of range");
    } catch (...) {
        FAIL() << "a stop must not be a KestroneError";
    }
}

}  // namespace
