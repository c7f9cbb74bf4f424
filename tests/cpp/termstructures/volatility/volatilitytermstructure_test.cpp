/*
 * Tests the checks shared by every volatility term structure, using Probe, a subclass that only
 * chooses its strike bounds, calendar and roll convention. The tests cover strike checks against a
 * bounded domain and against the default bounds of plus and minus the largest double. They also
 * cover the default Following convention and how an option tenor becomes a date on the calendar.
 */
#include "termstructures/volatility/volatilitytermstructure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date reference(30, 9, 2025);

// The head on its own: a structure that only chooses its strike bounds,
// calendar and roll, as the families do.
class Probe final : public VolatilityTermStructure {
  public:
    // Without bounds or a convention, Probe falls back to the base class defaults. The calendar
    // may be left out, to test option dates without one.
    Probe(std::optional<Calendar> calendar, std::optional<std::pair<double, double>> bounds = std::nullopt,
          std::optional<BusinessDayConvention> convention = std::nullopt)
        : VolatilityTermStructure(TermStructureBase::with_reference_date(reference, std::move(calendar), act365)),
          bounds_(bounds),
          convention_(convention) {}

    // Fixed at ten years of days on from the reference date.
    Date max_date() const override { return reference + 3650; }
    double min_strike() const override { return bounds_ ? bounds_->first : VolatilityTermStructure::min_strike(); }
    double max_strike() const override { return bounds_ ? bounds_->second : VolatilityTermStructure::max_strike(); }
    BusinessDayConvention business_day_convention() const override {
        return convention_ ? *convention_ : VolatilityTermStructure::business_day_convention();
    }

  private:
    std::optional<std::pair<double, double>> bounds_;
    std::optional<BusinessDayConvention> convention_;
};

TEST(VolatilityTermStructure, StrikeCheckOnABoundedDomain) {
    struct Case {
        double strike;
        bool extrapolate;
        bool enabled;
        std::string expected;
    };
    const std::string ok = "<no error>";
    // Either the per-call argument or the structure's flag lifts the domain bounds, which include
    // both ends. Non-finite strikes fail in every case.
    const Case cases[] = {
        // Both bounds are inside the domain.
        {0.01, false, false, ok},
        {0.05, false, false, ok},
        {0.03, false, false, ok},
        {0.06, false, false, "strike (0.06) is outside the curve domain [0.01,0.05]"},
        {0.005, false, false, "strike (0.005) is outside the curve domain [0.01,0.05]"},
        // Either permission lifts the domain...
        {0.06, true, false, ok},
        {-3.0, false, true, ok},
        // ...but never the finiteness of the strike.
        {nan, true, false, "strike (NaN) must be finite"},
        {nan, false, true, "strike (NaN) must be finite"},
        {inf, true, true, "strike (inf) must be finite"},
        {-inf, false, false, "strike (-inf) must be finite"},
    };
    for (const Case& c : cases) {
        // A new probe for each case keeps an enabled flag from carrying over to the next case.
        const Probe probe(std::nullopt, std::pair{0.01, 0.05});
        if (c.enabled) probe.enable_extrapolation();
        EXPECT_EQ(error_text([&] { probe.check_strike(c.strike, c.extrapolate); }), c.expected)
            << c.strike << " " << c.extrapolate << " " << c.enabled;
    }
}

TEST(VolatilityTermStructure, DefaultBoundsAcceptEveryFiniteStrike) {
    const Probe probe(std::nullopt);
    // The default bounds are the largest finite double with either sign, so both bounds themselves
    // pass the check.
    EXPECT_EQ(probe.min_strike(), -1.7976931348623157e308);
    EXPECT_EQ(probe.max_strike(), 1.7976931348623157e308);
    EXPECT_EQ(probe.business_day_convention(), BusinessDayConvention::Following);
    for (double k : {-1e300, 0.0, 1e300, probe.min_strike(), probe.max_strike()})
        EXPECT_EQ(error_text([&] { probe.check_strike(k, false); }), "<no error>") << k;
    EXPECT_EQ(error_text([&] { probe.check_strike(nan, false); }), "strike (NaN) must be finite");
}

TEST(VolatilityTermStructure, OptionDateFromTenorRollsByTheStructuresConvention) {
    const Calendar target = calendars::target();
    // 30 September 2025 plus two months is Sunday 30 November.
    EXPECT_EQ(Probe(target).option_date_from_tenor(Period(2, TimeUnit::Months)), Date(1, 12, 2025));
    EXPECT_EQ(Probe(target, std::nullopt, BusinessDayConvention::ModifiedFollowing)
                  .option_date_from_tenor(Period(2, TimeUnit::Months)),
              Date(28, 11, 2025));
    // A zero tenor gives the reference date itself.
    EXPECT_EQ(Probe(target).option_date_from_tenor(Period(0, TimeUnit::Days)), reference);

    // Without a calendar, every tenor fails, zero and negative ones included.
    const Probe without(std::nullopt);
    for (Period p : {Period(1, TimeUnit::Years), Period(0, TimeUnit::Days), Period(-3, TimeUnit::Months)})
        EXPECT_EQ(error_text([&] { (void)without.option_date_from_tenor(p); }),
                  "no calendar provided for this volatility term structure")
            << p;
}

}  // namespace
}  // namespace kestrone
