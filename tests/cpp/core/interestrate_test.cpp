/*
 * Tests InterestRate construction, compound factors, implied rates and equivalent rates under each
 * compounding convention, plus the date-based and list-based builders. Every failure goes through
 * error_of, which checks that the KestroneError was raised from library/interestrate.cpp and
 * returns its message. A test that expects an error therefore fails on any change of wording as
 * well as on a missing throw. Expected values are worked by hand from the rate 0.05 or the factor
 * 1.050625.
 */
#include "interestrate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "errors.hpp"

namespace {

using kestrone::Compounding;
using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Frequency;
using kestrone::InterestRate;

// Shared by every case; the day_counter() checks compare against it with EXPECT_EQ, so they rely
// on DayCounter equality.
const DayCounter act365 = DayCounter::actual365_fixed();
// Passed where a time, rate or factor is checked, to show that NaN is caught by the same checks as
// out-of-range values.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Returns "no error" when f does not throw, so a missing throw shows up as a string mismatch.
// Exception types other than KestroneError are not caught and fail the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const kestrone::KestroneError& e) {
        EXPECT_EQ(std::string(e.file()), "library/interestrate.cpp");
        return e.message();
    }
    return "no error";
}

// Compounded, SimpleThenCompounded and CompoundedThenSimple reject NoFrequency and Once but accept
// Annual; Simple and Continuous accept NoFrequency and keep every input unchanged.
TEST(InterestRate, CompoundedConventionsNeedAFrequency) {
    for (const auto compounding :
         {Compounding::Compounded, Compounding::SimpleThenCompounded, Compounding::CompoundedThenSimple}) {
        for (const auto frequency : {Frequency::NoFrequency, Frequency::Once}) {
            EXPECT_EQ(error_of([&] { InterestRate(0.05, act365, compounding, frequency); }),
                      "frequency not allowed for this interest rate");
        }
        EXPECT_NO_THROW(InterestRate(0.05, act365, compounding, Frequency::Annual));
    }
    for (const auto compounding : {Compounding::Simple, Compounding::Continuous}) {
        const InterestRate r(0.05, act365, compounding, Frequency::NoFrequency);
        EXPECT_EQ(r.rate(), 0.05);
        EXPECT_EQ(r.compounding(), compounding);
        EXPECT_EQ(r.frequency(), Frequency::NoFrequency);
        EXPECT_EQ(r.day_counter(), act365);
    }
}

// Each factor is worked from rate 0.05. Quarterly over 2 years gives (1 + 0.05/4)^(4*2) =
// 1.0125^8, and continuous gives e^(0.05*2). With a semiannual period of 0.5, t = 0.25 falls
// inside one period and t = 0.75 falls beyond it.
TEST(InterestRate, CompoundFactors) {
    struct Case {
        Compounding compounding;
        Frequency frequency;
        double t;
        double factor;  // by hand
    } cases[] = {
        {Compounding::Simple, Frequency::Annual, 0.5, 1.025},
        {Compounding::Compounded, Frequency::Semiannual, 1.0, 1.025 * 1.025},  // 1.050625
        {Compounding::Compounded, Frequency::Quarterly, 2.0, std::pow(1.0125, 8.0)},
        {Compounding::Continuous, Frequency::NoFrequency, 2.0, std::exp(0.1)},
        // Simple up to one period, compounded beyond.
        {Compounding::SimpleThenCompounded, Frequency::Semiannual, 0.25, 1.0 + 0.05 * 0.25},
        {Compounding::SimpleThenCompounded, Frequency::Semiannual, 0.75, std::pow(1.025, 1.5)},
        {Compounding::CompoundedThenSimple, Frequency::Semiannual, 0.25, std::pow(1.025, 0.5)},
        {Compounding::CompoundedThenSimple, Frequency::Semiannual, 0.75, 1.0 + 0.05 * 0.75},
    };
    for (const auto& c : cases) {
        const InterestRate r(0.05, act365, c.compounding, c.frequency);
        // 4e-16 is under two units in the last place for factors between 1 and 2.
        EXPECT_NEAR(r.compound_factor(c.t), c.factor, 4e-16) << static_cast<int>(c.compounding) << " " << c.t;
        // Zero time gives exactly 1 under every convention.
        EXPECT_EQ(r.compound_factor(0.0), 1.0);
    }
}

TEST(InterestRate, CompoundFactorErrors) {
    // 1 + (-2)(1) = -1, so the simple factor is refused.
    const InterestRate simple(-2.0, act365, Compounding::Simple, Frequency::Annual);
    EXPECT_EQ(error_of([&] { simple.compound_factor(1.0); }),
              "non-positive compound factor (-1) for rate -2 at time 1");
    // Negative and NaN times are reported with the same wording.
    EXPECT_EQ(error_of([&] { simple.compound_factor(-1.0); }), "negative time (-1) not allowed");
    EXPECT_EQ(error_of([&] { simple.compound_factor(nan); }), "negative time (NaN) not allowed");
    // A NaN rate gives a NaN factor, which is reported as non-positive.
    const InterestRate bad_simple(nan, act365, Compounding::Simple, Frequency::Annual);
    EXPECT_EQ(error_of([&] { bad_simple.compound_factor(1.0); }),
              "non-positive compound factor (NaN) for rate NaN at time 1");
    // The quarterly base is 1 + (-4)/4 = 0, and the frequency prints as 4.
    const InterestRate compounded(-4.0, act365, Compounding::Compounded, Frequency::Quarterly);
    EXPECT_EQ(error_of([&] { compounded.compound_factor(1.0); }),
              "non-positive compounding base (0) for rate -4 at frequency 4");
}

// At exactly one period the mixed conventions take their first formula; the
// two formulas agree in value there, so the branch shows in which check fails
// for a rate that makes 1 + r/2 negative.
TEST(InterestRate, MixedConventionsSwitchAfterOnePeriod) {
    // At t = 0.5 the simple factor 1 + (-2.5)(0.5) and the semiannual base 1 + (-2.5)/2 both equal
    // -0.25.
    const std::string simple_error_at_half = "non-positive compound factor (-0.25) for rate -2.5 at time 0.5";
    const std::string base_error = "non-positive compounding base (-0.25) for rate -2.5 at frequency 2";
    const InterestRate simple_then(-2.5, act365, Compounding::SimpleThenCompounded, Frequency::Semiannual);
    const InterestRate compounded_then(-2.5, act365, Compounding::CompoundedThenSimple, Frequency::Semiannual);
    EXPECT_EQ(error_of([&] { simple_then.compound_factor(0.5); }), simple_error_at_half);
    EXPECT_EQ(error_of([&] { simple_then.compound_factor(0.5000001); }), base_error);
    EXPECT_EQ(error_of([&] { compounded_then.compound_factor(0.5); }), base_error);
    // Past one period the simple factor is 1 - 1.25000025. The message is built with
    // kestrone::format so that it prints the double the same way the library does.
    EXPECT_EQ(error_of([&] { compounded_then.compound_factor(0.5000001); }),
              kestrone::format("non-positive compound factor ({}) for rate -2.5 at time 0.5000001",
                               1.0 + -2.5 * 0.5000001));
}

// From cf = 1.050625: semiannual gives 2(sqrt(cf) - 1) = 0.05, annual gives cf - 1 = 0.050625, and
// simple over 2 years gives 0.050625/2. SimpleThenCompounded at exactly 0.5 uses the simple form,
// 0.050625/0.5 = 0.10125. CompoundedThenSimple at 2 years, past one period, also uses the simple
// form.
TEST(InterestRate, ImpliedRates) {
    // 1.025^2 = 1.050625; ln 1.050625 = 0.049385225180742925.
    const double cf = 1.050625;
    struct Case {
        Compounding compounding;
        Frequency frequency;
        double t;
        double rate;
    } cases[] = {
        {Compounding::Continuous, Frequency::NoFrequency, 1.0, 0.049385225180742925},
        {Compounding::Compounded, Frequency::Semiannual, 1.0, 0.05},
        {Compounding::Compounded, Frequency::Annual, 1.0, 0.050625},
        {Compounding::Simple, Frequency::Annual, 2.0, 0.0253125},
        {Compounding::SimpleThenCompounded, Frequency::Semiannual, 0.5, 0.10125},  // simple at t = 1/f
        {Compounding::SimpleThenCompounded, Frequency::Semiannual, 1.0, 0.05},
        {Compounding::CompoundedThenSimple, Frequency::Annual, 2.0, 0.0253125},
    };
    for (const auto& c : cases) {
        const InterestRate r = InterestRate::implied_rate(cf, act365, c.compounding, c.frequency, c.t);
        // cf - 1 loses the last bits of cf: a few units of 1e-16 in the rate.
        EXPECT_NEAR(r.rate(), c.rate, 1e-15) << static_cast<int>(c.compounding) << " " << c.t;
        // The implied rate keeps the requested convention rather than a normalised one.
        EXPECT_EQ(r.compounding(), c.compounding);
        EXPECT_EQ(r.frequency(), c.frequency);
    }
}

TEST(InterestRate, ImpliedRateEdges) {
    // A factor of exactly 1 gives rate 0 even at t = 0, which otherwise needs a positive time.
    for (const double t : {0.0, 3.0}) {
        EXPECT_EQ(InterestRate::implied_rate(1.0, act365, Compounding::Compounded, Frequency::Annual, t).rate(), 0.0);
    }
    // Negative time is rejected before the factor-of-1 shortcut. Its wording differs from the one
    // used by compound_factor.
    EXPECT_EQ(error_of([] { InterestRate::implied_rate(1.0, act365, Compounding::Simple, Frequency::Annual, -1.0); }),
              "non negative time (-1) required");
    EXPECT_EQ(error_of([] { InterestRate::implied_rate(1.0, act365, Compounding::Simple, Frequency::Annual, nan); }),
              "non negative time (NaN) required");
    // Any factor other than 1 at t = 0 is refused.
    EXPECT_EQ(
        error_of([] { InterestRate::implied_rate(1.0000001, act365, Compounding::Simple, Frequency::Annual, 0.0); }),
        "positive time (0) required");
    for (const double cf : {0.0, -1.0, nan}) {
        EXPECT_EQ(error_of([&] { InterestRate::implied_rate(cf, act365, Compounding::Simple, Frequency::Annual, 1.0); }),
                  "positive compound factor required");
    }
    // The convention is still checked for a zero rate.
    EXPECT_EQ(
        error_of([] { InterestRate::implied_rate(1.0, act365, Compounding::Compounded, Frequency::Once, 1.0); }),
        "frequency not allowed for this interest rate");
}

TEST(InterestRate, EquivalentRatesRoundTrip) {
    const InterestRate semiannual(0.05, act365, Compounding::Compounded, Frequency::Semiannual);
    // ln(1.025^2). Continuous accepts Annual as a frequency here.
    const InterestRate continuous = semiannual.equivalent_rate(Compounding::Continuous, Frequency::Annual, 1.0);
    EXPECT_NEAR(continuous.rate(), 0.049385225180742925, 1e-16);
    // The day counter carries over from the source rate.
    EXPECT_EQ(continuous.day_counter(), act365);
    const InterestRate back = continuous.equivalent_rate(Compounding::Compounded, Frequency::Semiannual, 1.0);
    EXPECT_NEAR(back.rate(), 0.05, 1e-15);

    // e^0.05 - 1 = 0.05127109637602403...
    const InterestRate c(0.05, act365, Compounding::Continuous, Frequency::NoFrequency);
    EXPECT_NEAR(c.equivalent_rate(Compounding::Simple, Frequency::Annual, 1.0).rate(), 0.051271096376024, 1e-15);
    // A negative time is refused with the same message as compound_factor gives.
    EXPECT_EQ(error_of([&] { c.equivalent_rate(Compounding::Simple, Frequency::Annual, -0.5); }),
              "negative time (-0.5) not allowed");
}

TEST(InterestRate, ImpliedRateBetweenDates) {
    const DayCounter act360 = DayCounter::actual360();
    // Under actual/360, 90 days gives t = 0.25, and 0.0125 / 0.25 = 0.05.
    const Date d1(15, 1, 2024), d2(14, 4, 2024);  // 16 + 29 + 31 + 14 = 90 days
    const InterestRate r =
        InterestRate::implied_rate_between(1.0125, act360, Compounding::Simple, Frequency::Annual, d1, d2);
    EXPECT_NEAR(r.rate(), 0.05, 1e-15);  // 0.0125 over 90/360
    // The extra reference period, the dates themselves, does not change the result under
    // actual/360.
    const InterestRate with_period = InterestRate::implied_rate_between_dates(
        1.0125, act360, Compounding::Simple, Frequency::Annual, d1, d2, std::make_pair(d1, d2));
    EXPECT_NEAR(with_period.rate(), 0.05, 1e-15);
    EXPECT_EQ(error_of([&] {
                  InterestRate::implied_rate_between(1.01, act360, Compounding::Simple, Frequency::Annual, d2, d1);
              }),
              "d1 (2024-04-14) later than d2 (2024-01-15)");
    // Equal dates give t = 0, which a factor of 1.01 cannot have.
    EXPECT_EQ(error_of([&] {
                  InterestRate::implied_rate_between(1.01, act360, Compounding::Simple, Frequency::Annual, d1, d1);
              }),
              "positive time (0) required");
}

TEST(InterestRate, FromRates) {
    const std::vector<double> rates{0.01, 0.02, 0.03};
    // Each built rate keeps its input position and value and shares the given convention.
    const auto built = InterestRate::from_rates(rates, act365, Compounding::Compounded, Frequency::Annual);
    ASSERT_EQ(built.size(), 3u);
    for (std::size_t i = 0; i < rates.size(); ++i) EXPECT_EQ(built[i].rate(), rates[i]);
    // An invalid frequency fails the whole list.
    EXPECT_EQ(
        error_of([&] { InterestRate::from_rates(rates, act365, Compounding::Compounded, Frequency::NoFrequency); }),
        "frequency not allowed for this interest rate");
}

}  // namespace
