/*
 * Tests the swaption builder over a five-year annual 30/360 TARGET swap index. It checks how
 * option dates follow from a tenor, the evaluation date, the exercise calendar and the convention.
 * It also checks that the underlying swap is taken from the index at the fixing date, either at
 * the money or at a given strike, and the text of each refusal. Market data and the shared
 * Settings come from the SwaptionMarket base, and index_on builds swap indexes over an Ibor index
 * on that index's own Settings. The last test shows that a tenor-based builder reads the
 * evaluation date again on every build.
 */
#include "instruments/makeswaption.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "indexes/swapindex.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"
#include "quotes/simplequote.hpp"
#include "testing/error_text.hpp"
#include "testing/swaption_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

const Period one_month(1, TimeUnit::Months);
const Period five_years(5, TimeUnit::Years);
const Date saturday(23, 11, 2024);
const Date monday(25, 11, 2024);
// A Wednesday, and a TARGET holiday.
const Date christmas(25, 12, 2024);

// Formats a date as the record text, built from its serial number, that the invalid-fixing-date
// refusals embed.
std::string record(Date d) { return "Date { serial_number: " + std::to_string(d.serial_number()) + " }"; }

class MakeSwaptionTest : public ::testing::Test, protected kestrone::testing::SwaptionMarket {
  protected:
    MakeSwaptionTest() { settings->set_evaluation_date(monday); }

    // The swap index takes its Settings from the Ibor index, so an Ibor on a Settings with no
    // evaluation date yields a swap index without one too.
    std::shared_ptr<SwapIndex> index_on(std::shared_ptr<IborIndex> ibor) const {
        const std::shared_ptr<Settings> own = ibor->settings();
        return std::make_shared<SwapIndex>("EuriborSwapIsdaFixA", five_years, 2, Currency::eur(), calendars::target(),
                                           Period(1, TimeUnit::Years), ModifiedFollowing,
                                           DayCounter::thirty360(Thirty360Convention::BondBasis), std::move(ibor), own);
    }
    static Date first_exercise(const Swaption& s) { return s.exercise()->dates().front(); }

    std::shared_ptr<SwapIndex> index = index_on(euribor);
};

TEST_F(MakeSwaptionTest, OptionDatesCountFromTheEvaluationDateOnTheExerciseCalendar) {
    // Starting from a Saturday shows how the reference date is found before one month is added.
    settings->set_evaluation_date(saturday);
    struct Case {
        std::optional<Calendar> exercise_calendar;
        BusinessDayConvention convention;
        Date fixing;
        Date swap_start;
    } cases[] = {
        // From Monday 25 November, one month is Christmas, rolled to Friday
        // 27 December; the swap starts two TARGET days later.
        {std::nullopt, ModifiedFollowing, Date(27, 12, 2024), Date(31, 12, 2024)},
        {std::nullopt, Preceding, Date(24, 12, 2024), Date(30, 12, 2024)},
        // On the null calendar the Saturday itself is the reference date.
        {Calendar::null_calendar(), ModifiedFollowing, Date(23, 12, 2024), Date(27, 12, 2024)},
    };
    // On the null calendar, Sat 23 November plus one month is Mon 23 December, which needs no
    // roll. Two TARGET days later, skipping 25 and 26 December, is Fri 27 December.
    for (const auto& c : cases) {
        MakeSwaption builder(index, one_month, 0.03);
        builder.with_option_convention(c.convention);
        if (c.exercise_calendar) builder.with_exercise_calendar(*c.exercise_calendar);
        const auto swaption = builder.build();
        // A single European exercise, whose first date is the fixing date.
        EXPECT_EQ(swaption->exercise()->kind(), ExerciseType::European);
        EXPECT_EQ(first_exercise(*swaption), c.fixing);
        EXPECT_EQ(swaption->underlying_swap()->fixed_schedule().start_date(), c.swap_start);
    }
}

TEST_F(MakeSwaptionTest, TheIndexSwapAtTheMoneyUnlessAStrikeIsGiven) {
    const Date fixing(15, 1, 2025);
    const auto at_the_money = MakeSwaption(index, fixing).with_nominal(100.0).build();
    const FixedVsFloatingSwap& swap = *at_the_money->underlying_swap();
    // At the money, the fixed rate equals exactly the fair rate of the index's own swap on that
    // fixing.
    EXPECT_EQ(swap.fixed_rate(), index->underlying_swap(fixing)->fair_rate());
    EXPECT_NEAR(swap.fair_rate(), swap.fixed_rate(), 1e-15);
    // The index's conventions: start on the value date, five years on, an
    // annual 30/360 fixed leg on TARGET against the index's Euribor.
    EXPECT_EQ(swap.swap_type(), SwapType::Payer);
    EXPECT_EQ(swap.nominal(), 100.0);
    // Two TARGET days after the Wednesday fixing of 15 January 2025.
    EXPECT_EQ(swap.fixed_schedule().start_date(), Date(17, 1, 2025));
    EXPECT_EQ(swap.fixed_schedule().end_date(), Date(17, 1, 2030));
    EXPECT_EQ(swap.fixed_schedule().tenor(), Period(1, TimeUnit::Years));
    EXPECT_EQ(swap.fixed_day_count().name(), "30/360 (Bond Basis)");
    EXPECT_EQ(swap.index(), euribor);
    // Ten floating coupons over five years, so the floating leg is half-yearly.
    EXPECT_EQ(swap.floating_leg().size(), 10u);
    EXPECT_EQ(at_the_money->settings(), settings);
    EXPECT_EQ(at_the_money->pricing_engine(), nullptr);

    // A given strike is the fixed rate; the swap is a payer all the same.
    const auto engine = BlackSwaptionEngine::with_flat_vol(discount, quote_handle_from_value(0.2),
                                                           DayCounter::actual365_fixed(), 0.0,
                                                           CashAnnuityModel::SwapRate, settings);
    // The builder accepts a negative strike and passes the settlement pair through unchecked; the
    // swaption refuses it only when priced.
    const auto struck = MakeSwaption(index, fixing, -0.01)
                            .with_settlement_type(SettlementType::Cash)
                            .with_settlement_method(SettlementMethod::PhysicalOTC)
                            .with_pricing_engine(engine)
                            .build();
    EXPECT_EQ(struck->underlying_swap()->fixed_rate(), -0.01);
    EXPECT_EQ(struck->swap_type(), SwapType::Payer);
    EXPECT_EQ(struck->pricing_engine(), engine);
    // The settlement pair is the swaption's to check.
    EXPECT_EQ(error_text([&] { struck->npv(); }), "invalid settlement method for cash settlement");
}

// Each builder below triggers one refusal, and the test compares the full message text.
TEST_F(MakeSwaptionTest, RefusesInItsOrder) {
    const auto bare = std::make_shared<Settings>();
    // Its Ibor index lives on a Settings with no evaluation date.
    const auto undated_index = index_on(Euribor::six_months(forwarding, bare));
    // Its Ibor index forecasts from an empty handle, which the at-the-money fair rate needs.
    const auto unforecast_index = index_on(Euribor::six_months(Handle<YieldTermStructure>(), settings));
    const Date fixing(15, 1, 2025);
    struct Case {
        MakeSwaption builder;
        std::string refusal;
    } cases[] = {
        {MakeSwaption(undated_index, fixing, 0.03),
         "no evaluation date set: MakeSwaption needs a reference date"},
        {MakeSwaption(index, fixing, 0.03).with_exercise_date(fixing + 1),
         "exercise date (2025-01-16) must be less than or equal to fixing date (2025-01-15)"},
        {MakeSwaption(unforecast_index, fixing),
         "null term structure set to this instance of EuriborSwapIsdaFixA5Y 30/360 (Bond Basis)"},
        // The fixing date must be a fixing day of the index whatever the
        // exercise calendar, with a strike or at the money.
        {MakeSwaption(index, one_month, 0.03).with_exercise_calendar(Calendar::null_calendar()),
         record(christmas) + " is not a valid fixing date"},
        {MakeSwaption(index, one_month).with_exercise_calendar(Calendar::null_calendar()),
         record(christmas) + " is not a valid fixing date"},
        {MakeSwaption(index, Date(28, 12, 2024), 0.03), record(Date(28, 12, 2024)) + " is not a valid fixing date"},
        // The swap builder's own refusals pass through.
        {MakeSwaption(index, fixing, 0.03).with_indexed_coupons(true),
         "with_indexed_coupons(true) conflicts with Settings::using_at_par_coupons(): a per-swap override is not "
         "supported, so the coupon mode must match Settings"},
    };
    // error_text runs the build and returns the message it throws.
    for (const auto& c : cases) EXPECT_EQ(error_text([&] { c.builder.build(); }), c.refusal);

    // An exercise on the fixing date itself is accepted, and one before it.
    for (const Date exercise : {fixing, fixing - 7}) {
        // An exercise date on or before the fixing date is kept as given, while the swap still
        // starts from the fixing date.
        const auto swaption = MakeSwaption(index, fixing, 0.03).with_exercise_date(exercise).build();
        EXPECT_EQ(first_exercise(*swaption), exercise);
        EXPECT_EQ(swaption->underlying_swap()->fixed_schedule().start_date(), Date(17, 1, 2025));
    }
}

// The tenor builder derives a new fixing date per build: from 2 December, one month is Thu 2
// January 2025, while from 25 November it was Christmas, rolled to Fri 27 December. A builder
// given a date keeps that date.
TEST_F(MakeSwaptionTest, EachBuildReadsTheEvaluationDateAfresh) {
    const MakeSwaption by_tenor(index, one_month, 0.03);
    const MakeSwaption by_date(index, Date(27, 12, 2024), 0.03);
    const auto first = by_tenor.build();
    const auto fixed_first = by_date.build();
    settings->set_evaluation_date(Date(2, 12, 2024));
    const auto second = by_tenor.build();
    EXPECT_NE(first, second);
    EXPECT_EQ(first_exercise(*first), Date(27, 12, 2024));
    EXPECT_EQ(first_exercise(*second), Date(2, 1, 2025));
    EXPECT_EQ(first_exercise(*by_date.build()), first_exercise(*fixed_first));
}

}  // namespace
