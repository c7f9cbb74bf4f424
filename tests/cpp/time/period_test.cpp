/*
 * Exercises Period's partial order across units, its equality, normalisation, conversions to and
 * from Frequency, arithmetic and text output. Order between day-based and month-based lengths is
 * decided only when the ranges of days involved do not overlap. For that reason less_than returns
 * an optional, which is empty when the order is undecidable. Failures are checked through the
 * message text that error_text captures.
 */
#include <gtest/gtest.h>

#include <optional>
#include <type_traits>

#include "time/period.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum TimeUnit;

// Being trivially copyable lets Period sit in aggregate tables and be captured by value in the
// error lambdas as a plain byte copy.
static_assert(std::is_trivially_copyable_v<Period>);

// Marks pairs whose order cannot be decided from the units, as opposed to a definite true or
// false.
constexpr std::optional<bool> undecidable = std::nullopt;

// The cases are consistent with a month spanning 28 to 31 days and a year 365 to 366 days. 1M <
// 27D is false, and 30D against 1M is undecidable because 30 lies within [28, 31]. 1Y < 367D
// holds, while 1Y against 365D is undecidable. 5W, which is 35 days, is not below 1M. Weeks,
// months and years against days or each other convert exactly.
TEST(Period, PartialOrder) {
    struct Case {
        Period a, b;
        std::optional<bool> less;
    } cases[] = {
        {{1, Months}, {27, Days}, false},
        {{27, Days}, {1, Months}, true},
        {{1, Months}, {30, Days}, undecidable},
        {{30, Days}, {1, Months}, undecidable},
        {{0, Days}, {-1, Months}, false},
        {{-1, Months}, {0, Years}, true},
        {{2, Hours}, {3, Hours}, true},
        {{6, Days}, {1, Weeks}, true},
        {{7, Days}, {1, Weeks}, false},
        {{11, Months}, {1, Years}, true},
        {{13, Months}, {1, Years}, false},
        {{1, Years}, {367, Days}, true},
        {{1, Years}, {365, Days}, undecidable},
        {{-1, Months}, {-32, Days}, false},  // [-31,-28] lies above -32
        {{-1, Months}, {-27, Days}, true},
        {{2, Weeks}, {1, Months}, true},
        {{5, Weeks}, {1, Months}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Period::less_than(c.a, c.b), c.less) << c.a << " < " << c.b;

    // Equality holds only for exact conversions such as 7D = 1W and 12M = 1Y. For 30D against 1M,
    // partial_cmp gives unordered, so ==, < and > are all false.
    EXPECT_TRUE(Period(7, Days) == Period(1, Weeks));
    EXPECT_TRUE(Period(12, Months) == Period(1, Years));
    EXPECT_FALSE(Period(30, Days) == Period(1, Months));
    EXPECT_EQ(Period::partial_cmp({30, Days}, {1, Months}), std::partial_ordering::unordered);
    EXPECT_EQ(Period::partial_cmp({3, Months}, {1, Years}), std::partial_ordering::less);
    EXPECT_EQ(Period::partial_cmp({2, Years}, {18, Months}), std::partial_ordering::greater);
    EXPECT_TRUE(Period(3, Months) < Period(6, Months));
    EXPECT_FALSE(Period(1, Months) < Period(30, Days));
    EXPECT_FALSE(Period(1, Months) > Period(30, Days));

    // Sub-day units compare only within the same unit, as 2h < 3h shows. Otherwise the call
    // throws, and the message names the first operand that is in a sub-day unit: Hours, then
    // Seconds, then Minutes in these three calls.
    EXPECT_EQ(error_text([] { Period::less_than({2, Hours}, {1, Days}); }), "cannot compare a period in Hours");
    EXPECT_EQ(error_text([] { Period::less_than({2, Days}, {1, Seconds}); }), "cannot compare a period in Seconds");
    EXPECT_EQ(error_text([] { Period::less_than({2, Minutes}, {1, Seconds}); }), "cannot compare a period in Minutes");
    // Equality between an hour-based and a day-based period throws rather than returning false.
    EXPECT_THROW((void)(Period(1, Hours) == Period(1, Days)), KestroneError);
}

// Normalisation rewrites a period in the larger unit when it divides exactly: 14D becomes 2W and
// 24M becomes 2Y, while 15D and 18M stay as they are. Zero in any unit, hours included, becomes
// 0D. same_as is used because == would treat 14D and 2W as equal anyway.
TEST(Period, Normalisation) {
    struct Case {
        Period p, want;
    } cases[] = {
        {{14, Days}, {2, Weeks}}, {{15, Days}, {15, Days}},   {{24, Months}, {2, Years}},
        {{0, Months}, {0, Days}}, {{-21, Days}, {-3, Weeks}}, {{18, Months}, {18, Months}},
        {{3, Weeks}, {3, Weeks}}, {{0, Hours}, {0, Days}},
    };
    for (const auto& c : cases) EXPECT_TRUE(Period::normalized(c.p).same_as(c.want)) << c.p;
    EXPECT_EQ(error_text([] { Period::normalized({5, Seconds}); }), "cannot normalize a period in Seconds");
}

// Only lengths matching a named Frequency map to it, and the sign is ignored, so -6M is
// Semiannual. 5M, 3W, 2Y and 24M give OtherFrequency. Zero months and zero hours give NoFrequency,
// but zero years gives Once.
TEST(Period, FrequencyConversions) {
    struct Case {
        Period p;
        Frequency f;
    } cases[] = {
        {{3, Months}, Frequency::Quarterly},      {{-6, Months}, Frequency::Semiannual},
        {{5, Months}, Frequency::OtherFrequency}, {{2, Weeks}, Frequency::Biweekly},
        {{3, Weeks}, Frequency::OtherFrequency},  {{4, Weeks}, Frequency::EveryFourthWeek},
        {{0, Months}, Frequency::NoFrequency},    {{0, Years}, Frequency::Once},
        {{2, Years}, Frequency::OtherFrequency},  {{1, Years}, Frequency::Annual},
        {{12, Months}, Frequency::Annual},        {{4, Months}, Frequency::EveryFourthMonth},
        {{24, Months}, Frequency::OtherFrequency}, {{1, Days}, Frequency::Daily},
        {{0, Hours}, Frequency::NoFrequency},
    };
    for (const auto& c : cases) EXPECT_EQ(Period::frequency(c.p), c.f) << c.p;
    EXPECT_EQ(error_text([] { Period::frequency({3, Hours}); }), "cannot compute the frequency of a period in Hours");

    const Frequency all[] = {Frequency::NoFrequency, Frequency::Once,     Frequency::Annual,
                             Frequency::Semiannual,  Frequency::EveryFourthMonth, Frequency::Quarterly,
                             Frequency::Bimonthly,   Frequency::Monthly,  Frequency::EveryFourthWeek,
                             Frequency::Biweekly,    Frequency::Weekly,   Frequency::Daily};
    // every representable frequency survives the round trip through its period
    for (Frequency f : all) EXPECT_EQ(Period::frequency(Period::from_frequency(f)), f) << f;
    // from_frequency chooses the unit as well as the length. Mapping Once to 0Y rather than a zero
    // in another unit is what lets the round trip return Once instead of NoFrequency.
    EXPECT_TRUE(Period::from_frequency(Frequency::Biweekly).same_as({2, Weeks}));
    EXPECT_TRUE(Period::from_frequency(Frequency::Once).same_as({0, Years}));
    EXPECT_EQ(error_text([] { Period::from_frequency(Frequency::OtherFrequency); }),
              "cannot build a Period from an unknown frequency");
}

// Periods in exactly convertible units are added in the smaller unit: 1Y + 6M = 18M and 2W + 3D =
// 17D in either order. A zero operand takes the other operand's unit. Months and days cannot be
// added.
TEST(Period, Addition) {
    EXPECT_TRUE((Period(1, Years) + Period(6, Months)).same_as({18, Months}));
    EXPECT_TRUE((Period(2, Weeks) + Period(3, Days)).same_as({17, Days}));
    EXPECT_TRUE((Period(3, Days) + Period(2, Weeks)).same_as({17, Days}));
    EXPECT_TRUE((Period(1, Months) + Period(0, Days)).same_as({1, Months}));
    EXPECT_TRUE((Period(0, Days) + Period(3, Months)).same_as({3, Months}));
    EXPECT_TRUE((Period(1, Years) - Period(3, Months)).same_as({9, Months}));
    EXPECT_TRUE((Period(2, Hours) + Period(3, Hours)).same_as({5, Hours}));
    EXPECT_TRUE((-Period(3, Months)).same_as({-3, Months}));
    EXPECT_EQ(error_text([] { (void)(Period(1, Months) + Period(1, Days)); }),
              "impossible addition between 1M and 1D");
    // the message shows the negated right-hand side of a subtraction
    EXPECT_EQ(error_text([] { (void)(Period(1, Months) - Period(1, Days)); }),
              "impossible addition between 1M and -1D");
    // The 32-bit length is checked for overflow rather than allowed to wrap. The message quotes
    // both operands.
    EXPECT_EQ(error_text([] { (void)(Period(INT32_MAX, Days) + Period(1, Days)); }),
              "period length overflow in 2147483647D + 1D");
}

// A period prints as its length followed by a unit suffix: Y, M, W and D for calendar units, and
// h, m, s, ms and us for time units. Units and frequencies print by name, and diagnostic() gives a
// field-by-field debug form.
TEST(Period, TextForms) {
    EXPECT_EQ(format("{}", Period(3, Months)), "3M");
    EXPECT_EQ(format("{}", Period(-1, Years)), "-1Y");
    EXPECT_EQ(format("{} {} {} {} {} {}", Period(-2, Weeks), Period(10, Days), Period(6, Hours),
                     Period(30, Minutes), Period(100, Milliseconds), Period(250, Microseconds)),
              "-2W 10D 6h 30m 100ms 250us");
    EXPECT_EQ(format("{}", Period(5, Seconds)), "5s");
    EXPECT_EQ(format("{} {}", Months, Microseconds), "Months Microseconds");
    EXPECT_EQ(format("{}|{}|{}|{}", Frequency::EveryFourthWeek, Frequency::EveryFourthMonth, Frequency::NoFrequency,
                     Frequency::OtherFrequency),
              "Every-fourth-week|Every-Fourth-Month|No-Frequency|Unknown frequency");
    EXPECT_EQ(Period(3, Months).diagnostic(), "Period { length: 3, unit: Months }");
}

}  // namespace
