// The overnight-indexed swap builder: its refusals, how it derives the start
// and end dates, the par rate, and the engine it attaches.
//
// Evaluated on Mon 15 January 2024 on TARGET, with ESTR forecast from a curve
// whose discount factor is exp(-(0.02 t + 0.005 t^2)) (t in Actual/365
// (Fixed) years), so that forwards differ from period to period.

#include "instruments/makeois.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handle.hpp"
#include "indexes/ibor/overnight.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_curve.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingCurve;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

const Date today(15, 1, 2024);  // a Monday
const Period no_forward_start(0, TimeUnit::Days);
const Period five_years(5, TimeUnit::Years);

double quadratic_discount(double t) { return std::exp(-(0.02 * t + 0.005 * t * t)); }

class MakeOISTest : public ::testing::Test {
  protected:
    MakeOISTest() { settings->set_evaluation_date(today); }

    MakeOIS builder(std::optional<double> fixed_rate = 0.03, Period tenor = five_years,
                    Period forward_start = no_forward_start) const {
        return MakeOIS(tenor, estr, fixed_rate, forward_start, settings);
    }
    // An overnight index of the family name given, built as no family does.
    std::shared_ptr<OvernightIndex> overnight(const std::string& family) const {
        return std::make_shared<OvernightIndex>(family, Period(1, TimeUnit::Days), 0, Currency::gbp(),
                                                calendars::target(), Following, false,
                                                DayCounter::actual365_fixed(), forwarding, settings);
    }
    static Date start_of(const OvernightIndexedSwap& swap) { return swap.fixed_schedule().start_date(); }
    static Date end_of(const OvernightIndexedSwap& swap) { return swap.float_schedule().end_date(); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<CountingCurve> curve = std::make_shared<CountingCurve>(today, quadratic_discount);
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<OvernightIndex> estr = Estr::make(forwarding, settings);
};

TEST_F(MakeOISTest, UnsupportedOptionsAreRefusedFirstInTheirOrder) {
    // No evaluation date either: the refusals come before any date.
    const auto bare = std::make_shared<Settings>();
    MakeOIS b(five_years, Estr::make(forwarding, bare), 0.03, no_forward_start, bare);
    b.with_observation_shift(true).with_lockout_days(2).with_lookback_days(0).with_telescopic_value_dates(true);
    EXPECT_EQ(error_text([&] { b.build(); }),
              "MakeOIS: telescopic value dates are not supported; only the default false is accepted");
    b.with_telescopic_value_dates(false);
    // Any lookback, zero included, is refused.
    EXPECT_EQ(error_text([&] { b.build(); }),
              "MakeOIS: lookback days are not supported; only the unset default is accepted");
    b = MakeOIS(five_years, Estr::make(forwarding, bare), 0.03, no_forward_start, bare);
    b.with_observation_shift(true).with_lockout_days(-1);
    EXPECT_EQ(error_text([&] { b.build(); }),
              "MakeOIS: lockout days are not supported; only the default 0 is accepted");
    b.with_lockout_days(0);
    EXPECT_EQ(error_text([&] { b.build(); }),
              "MakeOIS: observation shift is not supported; only the default false is accepted");
    b.with_observation_shift(false);
    EXPECT_EQ(error_text([&] { b.build(); }),
              "no evaluation date set: MakeOIS needs a reference date to derive the start date");

    // Given both ends, the builder needs no evaluation date; a start alone
    // is enough too, the end following from the tenor.
    b.with_effective_date(Date(17, 1, 2024));
    EXPECT_EQ(end_of(*b.build()), Date(17, 1, 2029));
    b.with_termination_date(Date(17, 7, 2024));
    const auto swap = b.build();
    EXPECT_EQ(start_of(*swap), Date(17, 1, 2024));
    EXPECT_EQ(end_of(*swap), Date(17, 7, 2024));
}

TEST_F(MakeOISTest, SettlementDaysDefaultByFamilyName) {
    // Spot from Mon 15 January: the day itself, a business day later, or two.
    struct Case {
        const char* family;
        Date spot;
    } cases[] = {
        {"SONIA", Date(15, 1, 2024)}, {"Sonia", Date(15, 1, 2024)}, {"sOnIa", Date(15, 1, 2024)},
        {"CORRA", Date(16, 1, 2024)}, {"corra", Date(16, 1, 2024)}, {"SOFR", Date(17, 1, 2024)},
        // Whole names only.
        {"SONIAX", Date(17, 1, 2024)}, {"SONI", Date(17, 1, 2024)},  {"XCORRA", Date(17, 1, 2024)},
    };
    for (const auto& c : cases) {
        MakeOIS b(five_years, overnight(c.family), 0.03, no_forward_start, settings);
        EXPECT_EQ(start_of(*b.build()), c.spot) << c.family;
        // A setting wins over the name.
        b.with_settlement_days(3);
        EXPECT_EQ(start_of(*b.build()), Date(18, 1, 2024)) << c.family;
    }
}

TEST_F(MakeOISTest, StartDatesFromTheEvaluationDate) {
    struct Case {
        Date evaluation;
        Period forward_start;
        Date start;
    } cases[] = {
        // A Saturday: reference Mon 15, spot Wed 17 January.
        {Date(13, 1, 2024), no_forward_start, Date(17, 1, 2024)},
        // From spot Wed 17 January a month back is Sun 17 December 2023,
        // rolled back to Fri 15 December; a month on is Sat 17 February,
        // rolled on to Mon 19 February.
        {today, Period(-1, TimeUnit::Months), Date(15, 12, 2023)},
        {today, Period(1, TimeUnit::Months), Date(19, 2, 2024)},
        // Two days before spot, without business days counted.
        {today, Period(-2, TimeUnit::Days), Date(15, 1, 2024)},
    };
    for (const auto& c : cases) {
        settings->set_evaluation_date(c.evaluation);
        EXPECT_EQ(start_of(*builder(0.03, five_years, c.forward_start).build()), c.start) << c.forward_start;
    }

    // The built swap keeps its dates when the evaluation date moves.
    settings->set_evaluation_date(today);
    const auto swap = builder().build();
    settings->set_evaluation_date(Date(1, 2, 2024));
    EXPECT_EQ(start_of(*swap), Date(17, 1, 2024));
}

TEST_F(MakeOISTest, EndOfMonthMovesOnlyMonthAndYearTenors) {
    struct Case {
        Date start;
        Period tenor;
        std::optional<bool> end_of_month;
        Date end;
    } cases[] = {
        // Thu 29 February 2024 is the month's last business day: three
        // months on is Wed 29 May, moved to Fri 31 May, unless turned off.
        {Date(29, 2, 2024), Period(3, TimeUnit::Months), std::nullopt, Date(31, 5, 2024)},
        {Date(29, 2, 2024), Period(3, TimeUnit::Months), false, Date(29, 5, 2024)},
        // Weeks are not moved.
        {Date(29, 2, 2024), Period(2, TimeUnit::Weeks), std::nullopt, Date(14, 3, 2024)},
        {Date(29, 2, 2024), Period(2, TimeUnit::Weeks), true, Date(14, 3, 2024)},
        // Fri 28 February 2025 is a month end; three years on, Mon 28
        // February 2028 is not, Tue 29 February is.
        {Date(28, 2, 2025), Period(3, TimeUnit::Years), std::nullopt, Date(29, 2, 2028)},
        // Wed 28 February 2024 is not a month end: turning the rule on does
        // not move its end.
        {Date(28, 2, 2024), Period(3, TimeUnit::Months), true, Date(28, 5, 2024)},
    };
    for (const auto& c : cases) {
        MakeOIS b = builder(0.03, c.tenor);
        b.with_effective_date(c.start);
        if (c.end_of_month) b.with_end_of_month(*c.end_of_month);
        const auto swap = b.build();
        EXPECT_EQ(end_of(*swap), c.end) << c.start << " + " << c.tenor;
        EXPECT_EQ(swap->fixed_schedule().end_of_month(), c.end_of_month.value_or(c.start != Date(28, 2, 2024)));
    }
}

TEST_F(MakeOISTest, AtParTheSwapIsWorthNothing) {
    for (const auto averaging : {RateAveraging::Compound, RateAveraging::Simple}) {
        MakeOIS b = builder(std::nullopt);
        b.with_averaging_method(averaging).with_nominal(1.0e6);
        const auto swap = b.build();
        EXPECT_FALSE(swap->is_calculated());
        EXPECT_NEAR(swap->npv(), 0.0, 1e-8);
        EXPECT_NEAR(swap->fixed_rate(), swap->fair_rate(), 1e-15);
    }

    // Compounded coupons without lag pay D(s) / D(e) - 1 per unit at e, worth
    // D(s) - D(e) today: the overnight leg is worth D(start) - D(end), and
    // the par rate is that over the fixed leg's annuity sum tau_i D(pay_i).
    const auto swap = builder(std::nullopt).build();
    const std::vector<Date>& dates = swap->fixed_schedule().dates();
    ASSERT_EQ(dates.size(), 6u);
    double annuity = 0.0;
    for (std::size_t i = 1; i < dates.size(); ++i)
        annuity += (dates[i] - dates[i - 1]) / 360.0 * curve->discount_date(dates[i]);
    const double par = (curve->discount_date(dates.front()) - curve->discount_date(dates.back())) / annuity;
    EXPECT_NEAR(swap->fixed_rate(), par, 1e-14);
}

TEST_F(MakeOISTest, TheOptionsReachTheSwap) {
    const auto discount = std::make_shared<FlatForward>(today, 0.01, DayCounter::actual365_fixed());
    const Handle<YieldTermStructure> discounting(discount);
    MakeOIS b = builder(0.025, Period(1, TimeUnit::Years));
    b.with_nominal(100.0)
        .with_overnight_leg_spread(0.002)
        .with_payment_frequency(Frequency::Quarterly)
        .with_payment_lag(2)
        .with_type(SwapType::Receiver)
        .with_fixed_leg_day_count(DayCounter::actual365_fixed())
        .with_averaging_method(RateAveraging::Simple)
        .with_discounting_term_structure(discounting);
    const auto swap = b.build();
    EXPECT_EQ(swap->fixed_rate(), 0.025);
    EXPECT_EQ(swap->nominal(), 100.0);
    EXPECT_EQ(swap->spread(), 0.002);
    EXPECT_EQ(swap->swap_type(), SwapType::Receiver);
    EXPECT_EQ(swap->fixed_day_count().name(), "Actual/365 (Fixed)");
    EXPECT_EQ(swap->averaging(), RateAveraging::Simple);
    EXPECT_EQ(swap->fixed_schedule().tenor(), Period(3, TimeUnit::Months));
    EXPECT_EQ(swap->float_schedule().dates(), swap->fixed_schedule().dates());
    // Quarters from Wed 17 January 2024; the last ends Fri 17 January 2025,
    // paid Tue 21 January.
    ASSERT_EQ(swap->overnight_coupons().size(), 4u);
    EXPECT_EQ(swap->overnight_leg().back()->date(), Date(21, 1, 2025));
    EXPECT_EQ(swap->fixed_leg().back()->date(), Date(21, 1, 2025));

    const auto engine = std::dynamic_pointer_cast<DiscountingSwapEngine>(swap->pricing_engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->discount_curve().shares_link_with(discounting));
    EXPECT_EQ(engine->include_settlement_date_flows(), std::optional<bool>(false));
    EXPECT_EQ(engine->settlement_date(), std::nullopt);
    EXPECT_EQ(engine->npv_date(), std::nullopt);
    EXPECT_EQ(engine->settings(), settings);

    // Without a discounting curve, the index's forwarding curve.
    const auto plain = std::dynamic_pointer_cast<DiscountingSwapEngine>(builder().build()->pricing_engine());
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->discount_curve().shares_link_with(forwarding));

    // A new fixing reaches the built swap.
    swap->npv();
    ASSERT_TRUE(swap->is_calculated());
    estr->add_fixing(Date(12, 1, 2024), 0.04);
    EXPECT_FALSE(swap->is_calculated());
}

TEST_F(MakeOISTest, AFrequencyWithoutPeriodIsABrokenInvariant) {
    MakeOIS b = builder();
    b.with_payment_frequency(Frequency::OtherFrequency);
    EXPECT_EQ(error_text([&] { b.build(); }), "<stop: a swap's payment frequency maps to a valid period>");
}

// Two weekly periods, Mon 8 to Mon 15 January (paid on the evaluation date)
// and Mon 15 to Mon 22, with ESTR stored at 5 % for Mon 8 to Fri 12.
TEST_F(MakeOISTest, FlowsPaidOnTheEvaluationDateCountOnlyWhenTheSettingsSaySo) {
    for (Date d : calendars::target().business_day_list(Date(8, 1, 2024), Date(12, 1, 2024)))
        estr->add_fixing(d, 0.05);
    MakeOIS b = builder(0.04);
    b.with_effective_date(Date(8, 1, 2024))
        .with_termination_date(Date(22, 1, 2024))
        .with_payment_frequency(Frequency::Weekly)
        .with_nominal(1.0e6);
    const auto swap = b.build();
    // The first period's flows: the fixed coupon paid, the compounded one
    // received (four one-day fixings and Friday's three days).
    const double fixed = 1.0e6 * 0.04 * 7.0 / 360.0;
    const double floating = 1.0e6 * (std::pow(1.0 + 0.05 / 360.0, 4) * (1.0 + 0.05 * 3.0 / 360.0) - 1.0);

    // The engine's own flag excludes them, also over the settings' fallback.
    settings->set_include_reference_date_events(true);
    const double without = swap->npv();
    // A set `include_todays_cash_flows` decides on the evaluation date.
    settings->set_include_todays_cash_flows(true);
    swap->recalculate();
    EXPECT_NEAR(swap->npv() - without, floating - fixed, 1e-8);
    settings->set_include_todays_cash_flows(false);
    swap->recalculate();
    EXPECT_NEAR(swap->npv(), without, 1e-12);
}

}  // namespace
