// The overnight-indexed swap: how it builds its two legs, the floating
// columns it fills from its overnight coupons, and the end of the index
// deposit of its last fixing.
//
// Dates on TARGET: a quarterly swap from Wed 17 January 2024 to Fri 17
// January 2025 (accrual ends Wed 17 Apr, Wed 17 Jul, Thu 17 Oct, Fri 17 Jan),
// evaluated on Mon 15 January 2024 with ESTR forecast from a flat 3 %
// continuous Actual/365 (Fixed) curve.

#include "instruments/overnightindexedswap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handle.hpp"
#include "indexes/ibor/overnight.hpp"
#include "indexes/index_testing.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/unitedstates.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_file;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

const Date today(15, 1, 2024);  // a Monday
const Date start(17, 1, 2024);
const Date end(17, 1, 2025);

Schedule quarterly(Date from, Date to) {
    return MakeSchedule()
        .from(from)
        .to(to)
        .with_frequency(Frequency::Quarterly)
        .with_calendar(calendars::target())
        .with_convention(ModifiedFollowing)
        .build();
}

class OvernightIndexedSwapTest : public ::testing::Test {
  protected:
    OvernightIndexedSwapTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<OvernightIndexedSwap> swap(std::vector<double> fixed_nominals,
                                               std::vector<double> overnight_nominals,
                                               Schedule overnight_schedule = quarterly(start, end),
                                               std::optional<Calendar> payment_calendar = std::nullopt,
                                               RateAveraging averaging = RateAveraging::Compound,
                                               std::shared_ptr<OvernightIndex> index = nullptr) const {
        return std::make_shared<OvernightIndexedSwap>(
            SwapType::Receiver, std::move(fixed_nominals), quarterly(start, end), 0.03, DayCounter::actual365_fixed(),
            std::move(overnight_nominals), std::move(overnight_schedule), index ? index : estr, 0.001, 2, Following,
            std::move(payment_calendar), averaging, settings);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> forwarding{std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
    std::shared_ptr<OvernightIndex> estr = Estr::make(forwarding, settings);
};

std::vector<Date> payment_dates(const Leg& leg) {
    std::vector<Date> dates;
    for (const auto& flow : leg) dates.push_back(flow->date());
    return dates;
}

TEST_F(OvernightIndexedSwapTest, BothLegsFollowTheSwapsPaymentRules) {
    // Two business days after each accrual end: Wed 17 Apr -> Fri 19 Apr,
    // Wed 17 Jul -> Fri 19 Jul, Thu 17 Oct -> Mon 21 Oct, Fri 17 Jan 2025 ->
    // Tue 21 Jan on TARGET, or Wed 22 Jan on a US calendar, which keeps
    // Martin Luther King Day, Mon 20 Jan 2025.
    const std::vector<Date> on_target{Date(19, 4, 2024), Date(19, 7, 2024), Date(21, 10, 2024), Date(21, 1, 2025)};
    std::vector<Date> on_us_calendar = on_target;
    on_us_calendar.back() = Date(22, 1, 2025);
    const Calendar us = calendars::united_states(calendars::UnitedStatesMarket::Settlement);

    for (const auto averaging : {RateAveraging::Compound, RateAveraging::Simple}) {
        const auto plain = swap({100.0, 50.0}, {100.0, 50.0}, quarterly(start, end), std::nullopt, averaging);
        const auto on_us = swap({100.0}, {100.0}, quarterly(start, end), us, averaging);
        EXPECT_EQ(payment_dates(plain->fixed_leg()), on_target);
        EXPECT_EQ(payment_dates(plain->overnight_leg()), on_target);
        EXPECT_EQ(payment_dates(on_us->fixed_leg()), on_us_calendar);
        EXPECT_EQ(payment_dates(on_us->overnight_leg()), on_us_calendar);
        EXPECT_EQ(plain->payment_calendar().name(), calendars::target().name());
        EXPECT_EQ(on_us->payment_calendar().name(), us.name());

        // The last nominal repeats; every coupon pays the swap's one spread
        // and averages as the swap does.
        const auto& coupons = plain->overnight_coupons();
        ASSERT_EQ(coupons.size(), 4u);
        const double nominals[] = {100.0, 50.0, 50.0, 50.0};
        for (std::size_t i = 0; i < coupons.size(); ++i) {
            EXPECT_EQ(coupons[i]->nominal(), nominals[i]);
            EXPECT_EQ(plain->fixed_leg()[i]->as_coupon()->nominal(), nominals[i]);
            EXPECT_EQ(coupons[i]->spread(), 0.001);
            EXPECT_EQ(coupons[i]->averaging(), averaging);
            EXPECT_EQ(coupons[i]->day_counter().name(), "Actual/360");
            EXPECT_EQ(coupons[i].get(), plain->overnight_leg()[i].get());
        }
        EXPECT_EQ(plain->averaging(), averaging);
        EXPECT_EQ(plain->payment_lag(), 2);
        EXPECT_EQ(plain->payment_adjustment(), Following);
        EXPECT_EQ(plain->swap_type(), SwapType::Receiver);
        EXPECT_EQ(plain->overnight_index().get(), estr.get());
        EXPECT_EQ(plain->floating_day_count().name(), "Actual/360");
        EXPECT_EQ(plain->fixed_day_count().name(), "Actual/365 (Fixed)");
        EXPECT_FALSE(plain->vanilla());
        // The last fixing is the business day before the accrual end.
        EXPECT_EQ(plain->last_fixing_date(), Date(16, 1, 2025));
    }
}

TEST_F(OvernightIndexedSwapTest, TheOvernightLegFailsBeforeTheFixedLeg) {
    // Both legs without a nominal: the overnight leg is built first.
    EXPECT_EQ(error_text([&] { swap({}, {}); }), "no notional given");
    EXPECT_NE(error_file([&] { swap({}, {}); }).find("library/cashflows/overnightleg"), std::string::npos);
    EXPECT_EQ(error_text([&] { swap({}, {1.0}, Schedule(std::vector<Date>{start})); }),
              "schedule with 1 date(s) spans no period");
    EXPECT_NE(error_file([&] { swap({}, {1.0}); }).find("library/cashflows/fixedrateleg"), std::string::npos);
}

TEST_F(OvernightIndexedSwapTest, FloatingColumnsDescribeTheOvernightCoupons) {
    const auto ois = swap({100.0}, {100.0, 50.0});
    // Accrual ends, each period's last fixing the business day before it.
    const Date ends[] = {Date(17, 4, 2024), Date(17, 7, 2024), Date(17, 10, 2024), end};
    const Date starts[] = {start, ends[0], ends[1], ends[2]};
    const Date fixings[] = {Date(16, 4, 2024), Date(16, 7, 2024), Date(16, 10, 2024), Date(16, 1, 2025)};
    const Date payments[] = {Date(19, 4, 2024), Date(19, 7, 2024), Date(21, 10, 2024), Date(21, 1, 2025)};
    const double nominals[] = {100.0, 50.0, 50.0, 50.0};

    FixedVsFloatingSwapArguments arguments;
    // The routine empties the columns before it fills them.
    for (int run = 0; run < 2; ++run) {
        ois->setup_arguments(arguments);
        ASSERT_EQ(arguments.floating_coupons.size(), 4u);
        EXPECT_NO_THROW(arguments.validate());
        for (std::size_t i = 0; i < 4; ++i) {
            const int days = ends[i] - starts[i];
            const double accrual = days / 360.0;
            // Compounded forecasts telescope to the curve's ratio over the
            // period: nominal x (exp(0.03 days / 365) - 1 + spread x accrual).
            const double amount = nominals[i] * (std::exp(0.03 * days / 365.0) - 1.0 + 0.001 * accrual);
            EXPECT_EQ(arguments.floating_reset_dates[i], starts[i]);
            EXPECT_EQ(arguments.floating_fixing_dates[i], fixings[i]);
            EXPECT_EQ(arguments.floating_pay_dates[i], payments[i]);
            EXPECT_EQ(arguments.floating_nominals[i], nominals[i]);
            EXPECT_DOUBLE_EQ(arguments.floating_accrual_times[i], accrual);
            EXPECT_EQ(arguments.floating_spreads[i], 0.001);
            EXPECT_NEAR(arguments.floating_coupons[i], amount, 1e-13 * nominals[i]);
        }
    }

    // The first coupon's amount needs the stored fixing of Wed 17 January,
    // which is missing a week later: the other six columns are one ahead.
    settings->set_evaluation_date(Date(22, 1, 2024));
    EXPECT_EQ(error_text([&] { ois->setup_arguments(arguments); }),
              "Missing ESTRON Actual/360 fixing for " + start.diagnostic());
    EXPECT_EQ(arguments.floating_reset_dates.size(), 1u);
    EXPECT_EQ(arguments.floating_spreads.size(), 1u);
    EXPECT_EQ(arguments.floating_coupons.size(), 0u);
}

TEST_F(OvernightIndexedSwapTest, DatesFromFixingEndTheIndexDepositOfTheLastFixing) {
    // ESTR fixes Thu 16 January 2025 for the day up to Fri 17 January.
    EXPECT_EQ(swap({1.0}, {1.0})->dates_from_fixing(), end);

    // With two fixing days, Thu 16 January is the fixing of Mon 20 January,
    // whose deposit runs to Tue 21 January; the coupons do not look at the
    // fixing days, so the last fixing date stays Thu 16 January.
    const auto two_days = std::make_shared<OvernightIndex>("TestON", Period(1, TimeUnit::Days), 2, Currency::eur(),
                                                           calendars::target(), Following, false,
                                                           DayCounter::actual360(), forwarding, settings);
    const auto ois = swap({1.0}, {1.0}, quarterly(start, end), std::nullopt, RateAveraging::Compound, two_days);
    EXPECT_EQ(ois->last_fixing_date(), Date(16, 1, 2025));
    EXPECT_EQ(ois->dates_from_fixing(), Date(21, 1, 2025));
}

}  // namespace
