/*
 * Exercises the zero-coupon and year-on-year inflation swap helpers against shared market
 * fixtures. Each helper is built from a quote, an observation lag, a maturity and an index, and it
 * keeps a swap that starts at the evaluation date held in `market.settings`. Moving that date
 * through the settings rebuilds the swap, and a build failure is stored until a read reports it.
 * The zero-coupon tests trace the lagged fixing periods, the checks of lag against publication,
 * and the fair rate read off the curve set on the helper. The year-on-year tests also depend on a
 * nominal curve handle that the fixture can relink.
 */
#include "termstructures/inflation/inflationhelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "quotes/simplequote.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "testing/inflation_market.hpp"
#include "testing/yoy_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::InflationMarket;
using kestrone::testing::YoYMarketQuoted;

// These periods serve as observation and availability lags; three months is the default lag of the
// zero-coupon helpers below.
const Period one_month(1, TimeUnit::Months);
const Period two_months(2, TimeUnit::Months);
const Period three_months(3, TimeUnit::Months);
const DayCounter act365 = DayCounter::actual365_fixed();
constexpr auto Flat = CpiInterpolationType::Flat;
constexpr auto Linear = CpiInterpolationType::Linear;

// Each call makes its own quote, so no two helpers share one.
QuoteHandle quote(double value) { return QuoteHandle(std::make_shared<SimpleQuote>(value)); }

// A flat nominal curve with its reference date at `today` on Actual/365 Fixed; the year-on-year
// helpers take it as their nominal curve.
Handle<YieldTermStructure> flat_nominal(Date today, double rate) {
    return Handle<YieldTermStructure>(std::make_shared<FlatForward>(today, rate, act365));
}

// On the UK RPI market: evaluation date 15 January 2024, October to
// December 2023 published.
class ZeroHelperTest : public ::testing::Test {
  protected:
    // Every helper quotes 2.5 % on `market.rpi` with no holidays and Following; `custom` is only
    // read when `pillar` is CustomDate.
    std::shared_ptr<ZeroCouponInflationSwapHelper> helper(Date maturity, CpiInterpolationType interpolation,
                                                          Pillar pillar = Pillar::LastRelevantDate,
                                                          Date custom = Date(), Period lag = three_months) const {
        return ZeroCouponInflationSwapHelper::make(quote(0.025), lag, maturity, Calendar::null_calendar(),
                                                   BusinessDayConvention::Following, act365, market.rpi,
                                                   interpolation, market.settings, pillar, custom);
    }

    // A fresh fixture per test, so one test's move of the evaluation date never reaches another.
    InflationMarket market;
};

TEST_F(ZeroHelperTest, DatesFollowTheLaggedInflationPeriod) {
    struct Case {
        Date maturity;
        CpiInterpolationType interpolation;
        Pillar pillar;
        Date earliest;
        Date latest;
        Date pillar_date;
    };
    // 15 June 2030 lagged three months is 15 March, whose period starts on 1 March; linear
    // interpolation also reads the following period, which starts on 1 April.
    const Date march(1, 3, 2030);
    const Date april(1, 4, 2030);
    // LastRelevantDate: 15 June is 14/30 into June, 16 June 15/30, 20 June
    // 19/30; up to half-way the observation leans on March.
    for (const Case& c : {Case{Date(15, 6, 2030), Flat, Pillar::MaturityDate, march, march, march},
                          Case{Date(15, 6, 2030), Flat, Pillar::LastRelevantDate, march, march, march},
                          Case{Date(15, 6, 2030), Linear, Pillar::MaturityDate, march, april, april},
                          Case{Date(15, 6, 2030), Linear, Pillar::LastRelevantDate, march, april, march},
                          Case{Date(16, 6, 2030), Linear, Pillar::LastRelevantDate, march, april, march},
                          Case{Date(20, 6, 2030), Linear, Pillar::LastRelevantDate, march, april, april}}) {
        const auto h = helper(c.maturity, c.interpolation, c.pillar);
        EXPECT_EQ(h->earliest_date(), c.earliest) << c.maturity;
        EXPECT_EQ(h->latest_date(), c.latest) << c.maturity;
        // In every case the maturity date and the latest relevant date equal the latest date of
        // the table.
        EXPECT_EQ(h->maturity_date(), c.latest) << c.maturity;
        EXPECT_EQ(h->latest_relevant_date(), c.latest) << c.maturity;
        EXPECT_EQ(h->pillar_date(), c.pillar_date) << c.maturity;
    }
    // A custom pillar on the latest relevant date is accepted; one day later is refused.
    EXPECT_EQ(helper(Date(15, 6, 2030), Linear, Pillar::CustomDate, april)->pillar_date(), april);
    EXPECT_EQ(error_text([&] { helper(Date(15, 6, 2030), Linear, Pillar::CustomDate, Date(2, 4, 2030)); }),
              "pillar date must be before or equal to the instrument's latest relevant date");
    // CustomDate with the default empty date counts as no date given.
    EXPECT_EQ(error_text([&] { helper(Date(15, 6, 2030), Linear, Pillar::CustomDate); }),
              "custom pillar date must be provided");
    // The fixing period of December 2199 has no next period to read.
    EXPECT_EQ(error_text([&] { helper(Date(15, 12, 2199), Linear, Pillar::MaturityDate, Date(), Period(0, TimeUnit::Months)); }),
              "Date's serial number (109575) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]");
}

TEST_F(ZeroHelperTest, LagsMustWaitForPublication) {
    // Builds a fresh monthly index whose availability lag is the one given, so each case checks
    // only its own lag.
    const auto cpi = [&](Period availability) {
        return ZeroInflationIndex::make("CPI", Region{"XX", "XX"}, false, Frequency::Monthly, availability,
                                        Currency::gbp(), market.settings);
    };
    const auto zero = [&](Period availability, Period lag, CpiInterpolationType interpolation) {
        return ZeroCouponInflationSwapHelper::make(quote(0.02), lag, Date(15, 6, 2030), Calendar::null_calendar(),
                                                   BusinessDayConvention::Following, act365, cpi(availability),
                                                   interpolation, market.settings);
    };
    const auto yoy = [&](Period availability, Period lag, CpiInterpolationType interpolation) {
        const auto index = YoYInflationIndex::make("YOY", Region{"XX", "XX"}, false, Frequency::Monthly,
                                                   availability, Currency::gbp(), market.settings);
        return YearOnYearInflationSwapHelper::make(quote(0.02), lag, Date(15, 6, 2030), Calendar::null_calendar(),
                                                   BusinessDayConvention::Following, act365, index, interpolation,
                                                   flat_nominal(market.today, 0.03), market.settings);
    };
    // Linear needs the lag minus one index period to reach the availability lag: 2M − 1M = 1M
    // passes against 1M availability and fails against 2M.
    const std::string linear_message =
        "inconsistency between swap observation lag 2M, interpolated index period 1M and index availability 2M: "
        "need (obsLag-index period) >= availLag";
    EXPECT_EQ(error_text([&] { zero(one_month, two_months, Linear); }), "<no error>");
    EXPECT_EQ(error_text([&] { yoy(one_month, two_months, Linear); }), "<no error>");
    // The zero-coupon and year-on-year helpers both run the linear check and give the same text.
    EXPECT_EQ(error_text([&] { zero(two_months, two_months, Linear); }), linear_message);
    EXPECT_EQ(error_text([&] { yoy(two_months, two_months, Linear); }), linear_message);
    // Flat needs the lag itself to reach availability: 1M against 2M fails.
    EXPECT_EQ(error_text([&] { zero(two_months, one_month, Flat); }),
              "index tries to observe inflation fixings that do not yet exist: availability lag 2M versus obs lag = "
              "1M");
    // A year-on-year helper makes no Flat check.
    EXPECT_EQ(error_text([&] { yoy(two_months, one_month, Flat); }), "<no error>");
    // A lag given in days is compared with month periods; 70 days fails against 1M availability
    // with a 1M index period.
    EXPECT_EQ(error_text([&] { zero(one_month, Period(70, TimeUnit::Days), Linear); }),
              "inconsistency between swap observation lag 70D, interpolated index period 1M and index availability "
              "1M: need (obsLag-index period) >= availLag");
}

TEST_F(ZeroHelperTest, ImpliesTheFairRateOffItsOwnCurveOnly) {
    // New settings with no evaluation date, so the helper has no start date for its swap.
    auto settings = std::make_shared<Settings>();
    EXPECT_EQ(error_text([&] {
                  ZeroCouponInflationSwapHelper::make(quote(0.02), three_months, Date(15, 1, 2029),
                                                      Calendar::null_calendar(), BusinessDayConvention::Following,
                                                      act365, ZeroInflationIndex::uk_rpi(settings), Flat, settings);
              }),
              "no evaluation date set: the helper's swap starts at it");

    // The caller's index stays unlinked; the helper prices through its copy.
    const auto rpi = ZeroInflationIndex::uk_rpi(market.settings);
    const auto h = ZeroCouponInflationSwapHelper::make(quote(0.03), three_months, Date(15, 1, 2029),
                                                       Calendar::null_calendar(), BusinessDayConvention::Following,
                                                       act365, rpi, Flat, market.settings);
    // No term structure has been set on the helper yet, so its curve handle is still empty.
    EXPECT_EQ(error_text([&] { h->implied_quote(); }), "empty Handle cannot be dereferenced");
    h->set_term_structure(market.curve.current_link());
    // I0 = October 2023 = 100.0 (history); I1 = October 2028 forecast as
    // 100.5 x 1.025^(1766/365) (1 December 2023 to 1 October 2028); T =
    // 1827/365.
    const double growth = 100.5 * std::pow(1.025, 1766.0 / 365.0) / 100.0;
    // The fair zero-coupon rate annualises the growth: growth^(1/T) − 1 with T = 1827/365.
    const double fair = std::pow(growth, 365.0 / 1827.0) - 1.0;
    EXPECT_NEAR(h->implied_quote(), fair, 1e-14);
    EXPECT_NEAR(h->quote_error(), 0.03 - fair, 1e-14);
    EXPECT_TRUE(rpi->curve().is_empty());
    // Linking the caller's index to a 5 % curve leaves the fair rate unchanged, which shows that
    // the helper reads only its own copy.
    rpi->with_curve_handle(Handle<ZeroInflationTermStructure>(InflationMarket::flat_curve(0.05)));
    EXPECT_NEAR(h->implied_quote(), fair, 1e-14);
    EXPECT_EQ(h->swap()->start_date(), market.today);
    // The fixing date is the maturity, 15 January 2029, less the three-month lag.
    EXPECT_EQ(h->swap()->inflation_fixing_date(), Date(15, 10, 2028));

    // A date move rebuilds the swap from the new date.
    market.settings->set_evaluation_date(Date(15, 2, 2024));
    // Reading the swap after the settings move shows a start date already rebuilt from the new
    // evaluation date.
    EXPECT_EQ(h->swap()->start_date(), Date(15, 2, 2024));
}

class YoYHelperTest : public ::testing::Test {
  protected:
    // From 2 % in October 2023 to 4 % twenty years later, so later coupons read higher rates.
    YoYHelperTest() {
        // 1 October 2023 at 2 %, rising by 0.1 % a year.
        sloped = std::make_shared<InterpolatedYoYInflationCurve>(
            today, std::vector<Date>{Date(1, 10, 2023), Date(1, 10, 2043)}, std::vector<double>{0.02, 0.04},
            Frequency::Monthly, act365);
    }

    // The helpers share the `nominal` handle, so relinking it reaches every helper that is already
    // built.
    std::shared_ptr<YearOnYearInflationSwapHelper> helper(Date maturity) const {
        return YearOnYearInflationSwapHelper::make(quote(0.025), three_months, maturity, Calendar::null_calendar(),
                                                   BusinessDayConvention::Following, act365, market.index, Flat,
                                                   nominal, market.settings);
    }

    // Collects the accrual start and end of each flow on leg 1, read as a coupon, in order.
    static std::vector<std::pair<Date, Date>> periods(const YearOnYearInflationSwapHelper& h) {
        std::vector<std::pair<Date, Date>> out;
        for (const auto& flow : h.swap()->leg(1)) {
            const Coupon* c = flow->as_coupon();
            out.emplace_back(c->accrual_start_date(), c->accrual_end_date());
        }
        return out;
    }

    const Date today{15, 1, 2024};
    YoYMarketQuoted market{today};
    Handle<YieldTermStructure> nominal = flat_nominal(today, 0.03);
    std::shared_ptr<YoYInflationTermStructure> sloped;
};

TEST_F(YoYHelperTest, RebuildsItsScheduleWhenTheEvaluationDateMoves) {
    const auto whole = helper(Date(15, 1, 2029));
    const auto stub = helper(Date(15, 4, 2029));
    // Five whole years run from January 2024 to January 2029; three more months of maturity add a
    // sixth, short period.
    ASSERT_EQ(periods(*whole).size(), 5u);
    ASSERT_EQ(periods(*stub).size(), 6u);
    EXPECT_EQ(periods(*whole).front(), std::make_pair(today, Date(15, 1, 2025)));
    // Backward from the maturity: the short period comes first.
    EXPECT_EQ(periods(*stub).front(), std::make_pair(today, Date(15, 4, 2024)));
    EXPECT_EQ(periods(*stub)[1], std::make_pair(Date(15, 4, 2024), Date(15, 4, 2025)));

    market.settings->set_evaluation_date(Date(15, 2, 2024));
    // After the move only the first start date changes: the first period shortens to 15
    // February–15 January and the count stays five.
    EXPECT_EQ(periods(*whole).front(), std::make_pair(Date(15, 2, 2024), Date(15, 1, 2025)));
    EXPECT_EQ(periods(*stub).front(), std::make_pair(Date(15, 2, 2024), Date(15, 4, 2024)));
    EXPECT_EQ(periods(*whole).size(), 5u);
}

TEST_F(YoYHelperTest, DependsOnTheNominalCurve) {
    const auto h = helper(Date(15, 1, 2034));
    h->set_term_structure(sloped);
    // The rate is read with the 3 % nominal curve still linked.
    const double at_three = h->implied_quote();
    // The fair rate is the discount-weighted average of rising coupon rates.
    EXPECT_GT(at_three, 0.021);
    EXPECT_LT(at_three, 0.027);
    // A higher nominal rate discounts the later and higher coupons more heavily, so the weighted
    // average falls.
    nominal.link_to(std::make_shared<FlatForward>(today, 0.10, act365));
    const double at_ten = h->implied_quote();
    EXPECT_LT(at_ten, at_three - 1e-4);
    // On a flat curve any nominal curve gives the flat rate.
    // Linked weakly: the caller keeps the curve alive.
    const auto flat = YoYMarketQuoted::flat_curve(today, 0.027);
    h->set_term_structure(flat);
    // Every coupon reads 2.7 %, so any weighting gives 2.7 %.
    EXPECT_NEAR(h->implied_quote(), 0.027, 1e-15);
}

TEST_F(YoYHelperTest, AMaturityNotAfterTheEvaluationDateIsAStoredBuildFailure) {
    // With a maturity on the evaluation date itself, `make` throws at once.
    EXPECT_EQ(error_text([&] { helper(today); }),
              "effective date (2024-01-15) later than or equal to termination date (2024-01-15)");
    const auto h = helper(Date(15, 6, 2024));
    h->set_term_structure(sloped);
    EXPECT_EQ(error_text([&] { h->implied_quote(); }), "<no error>");
    // The notification throws nothing; the helper reports the failure.
    EXPECT_EQ(error_text([&] { market.settings->set_evaluation_date(Date(17, 6, 2024)); }), "<no error>");
    EXPECT_EQ(error_text([&] { h->implied_quote(); }),
              "effective date (2024-06-17) later than or equal to termination date (2024-06-15)");
    // `quote_error` reads the same stored failure.
    EXPECT_EQ(error_text([&] { h->quote_error(); }),
              "effective date (2024-06-17) later than or equal to termination date (2024-06-15)");
    // And recovers when the date comes back.
    market.settings->set_evaluation_date(Date(1, 3, 2024));
    // Moving the date back before maturity rebuilds the swap, and the stored failure is gone.
    EXPECT_EQ(error_text([&] { h->implied_quote(); }), "<no error>");
}

}  // namespace
