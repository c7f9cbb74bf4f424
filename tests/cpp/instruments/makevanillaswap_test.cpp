/*
 * Tests for the MakeVanillaSwap builder. A fixture gives each test its own Settings, dated Monday
 * 15 January 2024, and a flat 3 % curve that forecasts a six-month Euribor index; builder() starts
 * a two-year swap on that index. The tests check the order of the checks in build(), the fixed-leg
 * defaults chosen by currency, how the start date follows from the evaluation date, forward starts
 * and end-of-month rolling, and the par rate used when no fixed rate is given. They also cover a
 * missing evaluation date and show that build_floating_leg() matches the floating leg of the built
 * swap.
 */
#include "instruments/makevanillaswap.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/libor.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

// The spot date two TARGET days after this Monday is Wednesday 17 January, which several expected
// dates below rely on.
const Date today(15, 1, 2024);  // a Monday
const Period two_years(2, TimeUnit::Years);
// A zero-day forward start leaves the start on the spot date.
const Period no_forward_start(0, TimeUnit::Days);

class MakeVanillaSwapTest : public ::testing::Test {
  protected:
    // The members are set before this body runs, so the index already holds the settings pointer;
    // the date set here is seen because both share the same Settings object.
    MakeVanillaSwapTest() { settings->set_evaluation_date(today); }

    // A fixed_rate of std::nullopt asks the builder to solve for the par rate.
    MakeVanillaSwap builder(std::optional<double> fixed_rate = 0.03, Period forward_start = no_forward_start) {
        return MakeVanillaSwap(two_years, euribor, fixed_rate, forward_start, settings);
    }
    // The start comes from the fixed schedule and the end from the float schedule, so one check
    // covers both legs.
    static Date start_of(const VanillaSwap& swap) { return swap->fixed_schedule().start_date(); }
    static Date end_of(const VanillaSwap& swap) { return swap->float_schedule().end_date(); }

    // These members are built in the order they are declared: settings, curve, handle, index.
    // Moving one above what it uses would read it before it exists.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed());
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(forwarding, settings);
};

TEST_F(MakeVanillaSwapTest, BuildRefusesConflictingSettingsFirst) {
    // No evaluation date: the refusal comes before any date is derived.
    const auto bare = std::make_shared<Settings>();
    const auto index = Euribor::six_months(forwarding, bare);
    MakeVanillaSwap both(two_years, index, 0.03, no_forward_start, bare);
    // Each of the three setters breaks a rule; the test shows which refusal build() gives first.
    both.with_effective_date(Date(17, 1, 2024)).with_settlement_days(2).with_indexed_coupons(true);
    EXPECT_EQ(error_text([&] { both.build(); }),
              "cannot set both an explicit effective date and settlement days; use one or the other");
    // The floating leg alone makes neither check.
    const auto leg = both.build_floating_leg();
    // Two years of six-month periods from 17 January 2024 make four coupons.
    ASSERT_EQ(leg.size(), 4u);
    EXPECT_EQ(leg.front()->accrual_start_date(), Date(17, 1, 2024));

    // Indexed coupons are accepted only where the settings already use them.
    struct Case {
        bool at_par;
        bool indexed;
        const char* refused;
    } cases[] = {
        {true, true, "true"},
        {true, false, nullptr},
        {false, false, "false"},
        {false, true, nullptr},
    };
    for (const auto& c : cases) {
        settings->set_using_at_par_coupons(c.at_par);
        MakeVanillaSwap b = builder();
        b.with_indexed_coupons(c.indexed);
        if (c.refused)
            EXPECT_EQ(error_text([&] { b.build(); }),
                      "with_indexed_coupons(" + std::string(c.refused) +
                          ") conflicts with Settings::using_at_par_coupons(): a per-swap override is not supported, "
                          "so the coupon mode must match Settings");
        else
            EXPECT_NO_THROW(b.build());
        // The floating leg builds whatever the coupon mode, because build_floating_leg() makes
        // neither check.
        EXPECT_EQ(b.build_floating_leg().size(), 4u);
    }
}

TEST_F(MakeVanillaSwapTest, FixedLegDefaultsByCurrency) {
    const auto usd = UsdLibor::make(Period(3, TimeUnit::Months), forwarding, settings);
    const auto gbp = GbpLibor::make(Period(6, TimeUnit::Months), forwarding, settings);
    const Period year(1, TimeUnit::Years);
    const Period half_year(6, TimeUnit::Months);
    struct Case {
        std::shared_ptr<IborIndex> index;
        std::optional<Period> tenor;
        std::optional<DayCounter> day_count;
        const char* failure;
        Period expected_tenor;
        const char* expected_day_count;
    } cases[] = {
        {euribor, {}, {}, nullptr, year, "30/360 (Bond Basis)"},
        {usd, {}, {}, nullptr, year, "Actual/360"},
        {gbp, {}, {}, "unknown fixed leg default tenor for GBP", year, ""},
        {gbp, {}, DayCounter::actual365_fixed(), "unknown fixed leg default tenor for GBP", year, ""},
        {gbp, half_year, {}, "unknown fixed leg day counter for GBP", year, ""},
        {gbp, half_year, DayCounter::actual365_fixed(), nullptr, half_year, "Actual/365 (Fixed)"},
    };
    for (const auto& c : cases) {
        MakeVanillaSwap b(two_years, c.index, 0.03, no_forward_start, settings);
        if (c.tenor) b.with_fixed_leg_tenor(*c.tenor);
        if (c.day_count) b.with_fixed_leg_day_count(*c.day_count);
        // Failing cases stop here, because there is no swap to inspect.
        if (c.failure) {
            EXPECT_EQ(error_text([&] { b.build(); }), c.failure);
            continue;
        }
        const VanillaSwap swap = b.build();
        // Unless set otherwise, a built swap is a payer with nominal 1 and no spread.
        EXPECT_EQ(swap->swap_type(), SwapType::Payer);
        EXPECT_EQ(swap->nominal(), 1.0);
        EXPECT_EQ(swap->spread(), 0.0);
        EXPECT_EQ(swap->fixed_schedule().tenor(), c.expected_tenor);
        EXPECT_EQ(swap->fixed_day_count().name(), c.expected_day_count);
        EXPECT_EQ(swap->fixed_schedule().business_day_convention(), ModifiedFollowing);
        EXPECT_EQ(swap->fixed_schedule().rule(), DateGeneration::Backward);
        // The float schedule takes its tenor and convention from the index, whatever the currency.
        EXPECT_EQ(swap->float_schedule().tenor(), c.index->tenor());
        EXPECT_EQ(swap->float_schedule().business_day_convention(), c.index->business_day_convention());
        EXPECT_EQ(swap->float_schedule().rule(), DateGeneration::Backward);
        EXPECT_EQ(swap->floating_day_count().name(), c.index->day_counter().name());
    }
}

TEST_F(MakeVanillaSwapTest, SpotFromAWeekendEvaluationDate) {
    settings->set_evaluation_date(Date(13, 1, 2024));  // a Saturday
    struct Case {
        std::optional<std::uint32_t> settlement_days;
        Date start;
    } cases[] = {
        {0u, Date(15, 1, 2024)},
        // Two business days after Monday.
        {2u, Date(17, 1, 2024)},
        // The index's value date of Monday.
        {std::nullopt, Date(17, 1, 2024)},
    };
    for (const auto& c : cases) {
        MakeVanillaSwap b = builder();
        if (c.settlement_days) b.with_settlement_days(*c.settlement_days);
        EXPECT_EQ(start_of(b.build()), c.start);
    }
}

TEST_F(MakeVanillaSwapTest, ForwardStartsRollAwayFromTheSpotDate) {
    // Spot is Wed 17 Jan 2024. A month later is Sat 17 Feb, a month earlier
    // Sun 17 Dec 2023.
    struct Case {
        Period forward_start;
        Date start;
        Date end;
    } cases[] = {
        {Period(1, TimeUnit::Months), Date(19, 2, 2024), Date(19, 2, 2026)},
        {Period(-1, TimeUnit::Months), Date(15, 12, 2023), Date(15, 12, 2025)},
        {Period(0, TimeUnit::Days), Date(17, 1, 2024), Date(19, 1, 2026)},
    };
    for (const auto& c : cases) {
        const VanillaSwap swap = builder(0.03, c.forward_start).build();
        EXPECT_EQ(start_of(swap), c.start);
        EXPECT_EQ(end_of(swap), c.end);
    }
    // Explicit dates win.
    MakeVanillaSwap b = builder();
    // Sun 20 Jul 2025 rolls to Monday.
    b.with_effective_date(Date(22, 1, 2024)).with_termination_date(Date(20, 7, 2025));
    const VanillaSwap swap = b.build();
    EXPECT_EQ(start_of(swap), Date(22, 1, 2024));
    // The end is read from the fixed schedule here, so the termination roll applies to both legs.
    EXPECT_EQ(swap->fixed_schedule().end_date(), Date(21, 7, 2025));
}

TEST_F(MakeVanillaSwapTest, EndOfMonthMovesOnlyMonthAndYearTenors) {
    // Thu 29 Feb 2024 is the last TARGET business day of its month; 31 Aug
    // 2024 is a Saturday.
    const Date month_end(29, 2, 2024);
    struct Case {
        Date start;
        Period tenor;
        bool end_of_month;
        Date end;
    } cases[] = {
        {month_end, Period(6, TimeUnit::Months), true, Date(30, 8, 2024)},
        {month_end, Period(6, TimeUnit::Months), false, Date(29, 8, 2024)},
        {month_end, Period(26, TimeUnit::Weeks), true, Date(29, 8, 2024)},
        {Date(28, 2, 2024), Period(6, TimeUnit::Months), true, Date(28, 8, 2024)},
    };
    for (const auto& c : cases) {
        MakeVanillaSwap b(c.tenor, euribor, 0.03, no_forward_start, settings);
        b.with_effective_date(c.start).with_floating_leg_end_of_month(c.end_of_month);
        const VanillaSwap swap = b.build();
        // The tenor is streamed so a failure shows which case broke.
        EXPECT_EQ(end_of(swap), c.end) << c.tenor;
    }
}

TEST_F(MakeVanillaSwapTest, WithoutAFixedRateTheSwapIsAtPar) {
    const VanillaSwap par = builder(std::nullopt).build();
    EXPECT_NEAR(par->npv(), 0.0, 1e-15);
    const VanillaSwap zero = builder(0.0).build();
    // The solved par rate equals the fair rate of a zero-rate swap exactly, not just to a
    // tolerance.
    EXPECT_EQ(par->fixed_rate(), zero->fair_rate());

    // The engine discounts on the index's curve, without flows paid today.
    const auto engine = std::dynamic_pointer_cast<DiscountingSwapEngine>(par->pricing_engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->discount_curve().current_link(), curve);
    // By default the engine discounts on the index's forwarding curve and leaves out flows paid on
    // the settlement date.
    EXPECT_EQ(engine->include_settlement_date_flows(), std::optional<bool>(false));

    // On another discount curve the par rate moves and still zeroes the NPV.
    const auto other = std::make_shared<FlatForward>(today, 0.01, DayCounter::actual365_fixed());
    MakeVanillaSwap b = builder(std::nullopt);
    b.with_discounting_term_structure(Handle<YieldTermStructure>(other));
    const VanillaSwap discounted = b.build();
    EXPECT_EQ(std::dynamic_pointer_cast<DiscountingSwapEngine>(discounted->pricing_engine())
                  ->discount_curve()
                  .current_link(),
              other);
    EXPECT_NEAR(discounted->npv(), 0.0, 1e-15);
    // A lower discount curve changes the rate that zeroes the NPV, so the two par rates differ.
    EXPECT_NE(discounted->fixed_rate(), par->fixed_rate());
}

TEST_F(MakeVanillaSwapTest, WithoutAnEvaluationDate) {
    const auto bare = std::make_shared<Settings>();
    const auto index = Euribor::six_months(forwarding, bare);
    // Without explicit dates, a missing evaluation date stops build() before anything is derived.
    EXPECT_EQ(error_text([&] { MakeVanillaSwap(two_years, index, 0.03, no_forward_start, bare).build(); }),
              "no evaluation date set: MakeVanillaSwap needs a reference date to derive the start date");

    // Explicit dates and a rate: the swap is built, but cannot be valued.
    MakeVanillaSwap dated(two_years, index, 0.03, no_forward_start, bare);
    dated.with_effective_date(Date(17, 1, 2024)).with_termination_date(Date(17, 1, 2026));
    const VanillaSwap swap = dated.build();
    const std::string valuation = error_text([&] { swap->npv(); });
    EXPECT_NE(valuation, "<no error>");
    // Without the rate, the par step fails with the valuation's error.
    MakeVanillaSwap at_par(two_years, index, std::nullopt, no_forward_start, bare);
    at_par.with_effective_date(Date(17, 1, 2024)).with_termination_date(Date(17, 1, 2026));
    // Solving for par values the swap, so it fails with the same text as valuing a swap built with
    // a rate.
    EXPECT_EQ(error_text([&] { at_par.build(); }), valuation);
}

TEST_F(MakeVanillaSwapTest, TheFloatingLegAloneIsTheSwapsFloatingLeg) {
    MakeVanillaSwap b = builder();
    // A non-default nominal and convention check that build_floating_leg() uses every setting, not
    // just the defaults.
    b.with_nominal(2.5e6).with_floating_leg_convention(Following);
    const VanillaSwap swap = b.build();
    const auto leg = b.build_floating_leg();
    ASSERT_EQ(leg.size(), swap->floating_leg().size());
    for (std::size_t i = 0; i < leg.size(); ++i) {
        // A reference dynamic_cast throws std::bad_cast, so a coupon of another type fails the
        // test instead of being skipped.
        const auto& built = dynamic_cast<const IborCoupon&>(*swap->floating_leg()[i]);
        EXPECT_EQ(leg[i]->accrual_start_date(), built.accrual_start_date());
        EXPECT_EQ(leg[i]->accrual_end_date(), built.accrual_end_date());
        EXPECT_EQ(leg[i]->date(), built.date());
        EXPECT_EQ(leg[i]->nominal(), 2.5e6);
        EXPECT_EQ(leg[i]->spread(), 0.0);
        EXPECT_EQ(leg[i]->amount(), built.amount());
    }
}

}  // namespace
