/*
 * Tests cds_maturity's roll rules and CreditDefaultSwap: the premium leg, the derived dates, the
 * accrual rebate, expiry, the order of argument validation and the recovery-rate checks. quarterly
 * builds a schedule from 20 Mar 2024 to 20 Mar 2025 on a weekends-only calendar. settings_on makes
 * a fresh Settings at a date. swap_with builds a 1e6 buyer swap at 1% from CdsTerms, a rule and an
 * optional upfront, evaluated on 20 Mar 2024. Errors are compared as exact text through
 * error_text, which yields "<no error>" when nothing throws.
 */
#include "instruments/creditdefaultswap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cashflows/coupon.hpp"
#include "instruments/swap.hpp"
#include "pricingengines/credit/isdacdsengine.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/credit/defaultprobabilityhelpers.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act360 = DayCounter::actual360();
const Period months3(3, TimeUnit::Months);

// Quarterly from 2024-03-20 to 2025-03-20, all on weekdays.
Schedule quarterly(DateGeneration rule) {
    // A weekends-only calendar has no holidays, so on these weekday dates Following moves nothing.
    return Schedule(Date(20, 3, 2024), Date(20, 3, 2025), months3, calendars::weekends_only(), BusinessDayConvention::Following,
                    BusinessDayConvention::Unadjusted, rule, false);
}

// Each call builds a new Settings, so moving one swap's evaluation date leaves the others alone.
std::shared_ptr<Settings> settings_on(Date date) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(date);
    return settings;
}

std::shared_ptr<CreditDefaultSwap> swap_with(const CdsTerms& terms, DateGeneration rule = DateGeneration::CDS,
                                             std::optional<double> upfront = std::nullopt) {
    // Buyer, 1e6 notional, 1% spread, coupons on Actual/360.
    return CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, upfront, 0.01, quarterly(rule),
                                         BusinessDayConvention::Following, act360, terms,
                                         settings_on(Date(20, 3, 2024)));
}

TEST(CdsMaturity, FollowsTheRollConventions) {
    using enum DateGeneration;
    struct Case {
        Date trade;
        Period tenor;
        DateGeneration rule;
        std::optional<Date> maturity;
    };
    // A nullopt row expects no maturity and no error: a 0M tenor under CDS2015 traded on 20 Jun
    // 2024.
    const Case cases[] = {
        {Date(15, 1, 2024), Period(5, TimeUnit::Years), CDS, Date(20, 3, 2029)},
        {Date(15, 1, 2024), Period(5, TimeUnit::Years), OldCDS, Date(20, 3, 2029)},
        // Before the 20th: the previous quarter's roll date anchors.
        {Date(19, 3, 2024), Period(6, TimeUnit::Months), CDS, Date(20, 9, 2024)},
        {Date(15, 1, 2024), Period(2, TimeUnit::Years), CDS, Date(20, 3, 2026)},
        // Semi-annual roll: June and December anchors move back a quarter.
        {Date(15, 1, 2024), Period(5, TimeUnit::Years), CDS2015, Date(20, 12, 2028)},
        {Date(20, 3, 2024), Period(5, TimeUnit::Years), CDS2015, Date(20, 6, 2029)},
        {Date(19, 9, 2024), Period(5, TimeUnit::Years), CDS2015, Date(20, 6, 2029)},
        {Date(20, 9, 2024), Period(5, TimeUnit::Years), CDS2015, Date(20, 12, 2029)},
        {Date(20, 12, 2024), Period(5, TimeUnit::Years), CDS2015, Date(20, 12, 2029)},
        {Date(20, 6, 2024), Period(0, TimeUnit::Months), CDS2015, std::nullopt},
        {Date(21, 3, 2024), Period(0, TimeUnit::Months), CDS, Date(20, 6, 2024)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cds_maturity(c.trade, c.tenor, c.rule), c.maturity) << c.trade << " " << c.tenor << " " << c.rule;

    const Date trade(20, 3, 2024);
    const std::string multiple = "cds_maturity expects a tenor that is a multiple of 3 months.";
    // Tenors of 4 months, 10 days and 1 week all fail the multiple-of-3-months check, under both
    // CDS and CDS2015.
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(4, TimeUnit::Months), CDS); }), multiple);
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(10, TimeUnit::Days), CDS); }), multiple);
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(1, TimeUnit::Weeks), CDS2015); }), multiple);
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(0, TimeUnit::Months), OldCDS); }),
              "A tenor of 0M is not supported for OldCDS.");
    // A zero tenor given in years is reported as 0M as well.
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(0, TimeUnit::Years), OldCDS); }),
              "A tenor of 0M is not supported for OldCDS.");
    // Backward is refused even with a valid tenor.
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(5, TimeUnit::Years), Backward); }),
              "cds_maturity should only be used with date generation rule CDS2015, CDS or OldCDS");
    // -3M passes the multiple check and fails later: the maturity it yields is not after the trade
    // date.
    EXPECT_EQ(error_text([&] { cds_maturity(trade, Period(-3, TimeUnit::Months), CDS); }),
              "error calculating CDS maturity. Tenor is -3M, trade date is 2024-03-20 generating a maturity of "
              "2024-03-20 <= trade date.");
}

TEST(CreditDefaultSwap, BuildsThePremiumLegAndTheDerivedDates) {
    const auto swap = swap_with(CdsTerms{});
    ASSERT_EQ(swap->coupons().size(), 4u);
    const Coupon* first = swap->coupons().front()->as_coupon();
    EXPECT_EQ(first->accrual_start_date(), Date(20, 3, 2024));
    EXPECT_EQ(first->date(), Date(20, 6, 2024));
    // 20 Mar to 20 Jun 2024 is 92 days: 1e6 x 0.01 x 92 / 360 ≈ 2555.56.
    EXPECT_NEAR(first->amount(), 1e6 * 0.01 * 92.0 / 360.0, 1e-9);
    EXPECT_EQ(swap->protection_start(), Date(20, 3, 2024));
    // Under the CDS rules the trade date is the protection start.
    EXPECT_EQ(swap->trade_date(), Date(20, 3, 2024));
    // Wed 20 Mar plus three business days: Thu 21, Fri 22, Mon 25 Mar.
    EXPECT_EQ(swap->upfront_payment()->date(), Date(25, 3, 2024));
    EXPECT_EQ(swap->upfront_payment()->amount(), 0.0);
    EXPECT_EQ(swap->maturity(), Date(20, 3, 2025));
    EXPECT_EQ(swap->protection_end_date(), Date(20, 3, 2025));
    EXPECT_EQ(swap->cash_settlement_days(), 3u);
    EXPECT_NE(dynamic_cast<const FaceValueClaim*>(swap->claim()->as_any()), nullptr);
    // The default claim is a FaceValueClaim. With recovery 0.4 it pays 1e6 x (1 - 0.4) = 600000.
    EXPECT_EQ(swap->claim()->amount(Date(), 1e6, 0.4), 600000.0);

    const auto with_upfront = swap_with(CdsTerms{}, DateGeneration::CDS, 0.02);
    // An upfront of 0.02 on 1e6 notional is 20000.
    EXPECT_EQ(with_upfront->upfront_payment()->amount(), 20000.0);

    // Under another rule the trade date is the day before the protection
    // start, and the upfront three business days after that.
    for (const DateGeneration rule : {DateGeneration::Backward, DateGeneration::OldCDS}) {
        const auto other = swap_with(CdsTerms{}, rule);
        EXPECT_EQ(other->trade_date(), Date(19, 3, 2024)) << rule;
        // Tue 19 Mar plus three business days: Wed 20, Thu 21, Fri 22 Mar.
        EXPECT_EQ(other->upfront_payment()->date(), Date(22, 3, 2024)) << rule;
    }
}

TEST(CreditDefaultSwap, ProtectionStartAfterTheFirstAccrualDate) {
    const Date start(10, 4, 2024);
    for (const DateGeneration rule : {DateGeneration::CDS, DateGeneration::CDS2015}) {
        const auto swap = swap_with(CdsTerms{.protection_start = start}, rule);
        EXPECT_EQ(swap->protection_start(), start);
        EXPECT_EQ(swap->trade_date(), start);
        // Wed 10 Apr plus three business days: Thu 11, Fri 12, Mon 15 Apr.
        EXPECT_EQ(swap->upfront_payment()->date(), Date(15, 4, 2024));
        // The first coupon still accrues from the first schedule date.
        EXPECT_EQ(swap->coupons().front()->as_coupon()->accrual_start_date(), Date(20, 3, 2024));
    }
    // Only the CDS rules accept protection starting after the first accrual date.
    EXPECT_EQ(error_text([&] { swap_with(CdsTerms{.protection_start = start}, DateGeneration::Backward); }),
              "protection can not start after accrual");
    // An upfront date of 19 Mar falls before the 20 Mar protection start.
    EXPECT_EQ(error_text([&] { swap_with(CdsTerms{.upfront_date = Date(19, 3, 2024)}); }),
              "The cash settlement date must not be before the protection start date.");
    EXPECT_EQ(error_text([&] {
                  // with_terms with an empty date list is refused at construction.
                  CreditDefaultSwap::with_terms(ProtectionSide::Buyer, 1e6, 0.01, Schedule(std::vector<Date>{}),
                                                BusinessDayConvention::Following, act360, CdsTerms{},
                                                settings_on(Date(20, 3, 2024)));
              }),
              "CreditDefaultSwap needs a non-empty schedule.");
}

TEST(CreditDefaultSwap, AccrualRebateReturnsThePremiumAccruedAtTradeDatePlusOne) {
    struct Case {
        Date trade;
        double expected;
    };
    const Date upfront(25, 3, 2025);
    // The rebate runs from the current period's accrual start to trade date + 1, on Actual/360.
    // For trade 1 May 2024, 20 Mar to 2 May is 43 days. For trade 19 Mar 2025, 20 Dec 2024 to 20
    // Mar 2025 is 90 days.
    const Case cases[] = {
        // Before the first schedule date: nothing accrued.
        {Date(10, 3, 2024), 0.0},
        // One day into the first period.
        {Date(20, 3, 2024), 1e6 * 0.01 / 360.0},
        {Date(1, 5, 2024), 1e6 * 0.01 * 43.0 / 360.0},
        // Trade date + 1 on an inner payment date: that coupon is paid, the
        // next has not started accruing.
        {Date(19, 6, 2024), 0.0},
        // On the last payment date: the whole last coupon.
        {Date(19, 3, 2025), 1e6 * 0.01 * 90.0 / 360.0},
        // Past every payment.
        {Date(21, 3, 2025), 0.0},
    };
    for (const Case& c : cases) {
        // Only the trade date changes per row; the evaluation date stays 20 Mar 2024.
        const auto swap = swap_with(CdsTerms{.upfront_date = upfront, .trade_date = c.trade});
        ASSERT_NE(swap->accrual_rebate(), nullptr);
        EXPECT_NEAR(swap->accrual_rebate()->amount(), c.expected, 1e-9) << c.trade;
        // The rebate is paid on the upfront date, here 25 Mar 2025.
        EXPECT_EQ(swap->accrual_rebate()->date(), upfront);
    }
    // With rebates off there is no rebate flow at all: null, not a zero amount.
    EXPECT_EQ(swap_with(CdsTerms{.rebates_accrual = false})->accrual_rebate(), nullptr);
}

TEST(CreditDefaultSwap, OneDateScheduleGivesAnEmptyExpiredLeg) {
    const auto settings = settings_on(Date(20, 3, 2024));
    const auto swap = std::make_shared<CreditDefaultSwap>(ProtectionSide::Seller, 1e6, 0.01,
                                                          Schedule(std::vector<Date>{Date(20, 6, 2024)}),
                                                          BusinessDayConvention::Following, act360, true, true,
                                                          settings);
    // A single date makes no accrual period, so the leg is empty and the swap counts as expired.
    EXPECT_TRUE(swap->coupons().empty());
    EXPECT_TRUE(swap->is_expired());
    EXPECT_EQ(error_text([&] { swap->protection_end_date(); }),
              "protection end date requires a non-empty premium leg");
    CreditDefaultSwapArguments arguments;
    swap->setup_arguments(arguments);
    EXPECT_EQ(error_text([&] { arguments.validate(); }), "coupons not set");
    // Expired, so npv gives 0 without an engine.
    EXPECT_EQ(swap->npv(), 0.0);

    SwapArguments other;
    // A block of another instrument type is refused.
    EXPECT_EQ(error_text([&] { swap->setup_arguments(other); }), "wrong argument type");
}

TEST(CreditDefaultSwap, ExpiredSwapReportsZerosWithoutAnEngine) {
    // 1 Jun 2025 is after the 20 Mar 2025 maturity.
    const auto settings = settings_on(Date(1, 6, 2025));
    const auto swap = CreditDefaultSwap::with_terms(ProtectionSide::Buyer, 1e6, 0.01, quarterly(DateGeneration::CDS),
                                                    BusinessDayConvention::Following, act360, CdsTerms{}, settings);
    EXPECT_TRUE(swap->is_expired());
    EXPECT_EQ(swap->npv(), 0.0);
    EXPECT_EQ(swap->error_estimate(), 0.0);
    EXPECT_EQ(swap->fair_spread(), 0.0);
    EXPECT_EQ(swap->fair_upfront(), 0.0);
    EXPECT_EQ(swap->coupon_leg_npv(), 0.0);
    EXPECT_EQ(swap->default_leg_npv(), 0.0);
    EXPECT_EQ(swap->coupon_leg_bps(), 0.0);
    EXPECT_EQ(swap->upfront_bps(), 0.0);
    EXPECT_EQ(swap->upfront_npv(), 0.0);
    EXPECT_EQ(swap->accrual_rebate_npv(), 0.0);
    // Unlike the other results, the valuation date is not filled with a zero, so asking for it
    // throws.
    EXPECT_EQ(error_text([&] { swap->valuation_date(); }), "valuation date not provided");
    EXPECT_TRUE(swap->additional_results().empty());

    // Live again once the evaluation date moves back; without an engine it
    // cannot be valued.
    settings->set_evaluation_date(Date(1, 6, 2024));
    // Expiry is judged against the current evaluation date on each call, so the swap is live
    // again.
    EXPECT_FALSE(swap->is_expired());
    EXPECT_EQ(error_text([&] { swap->npv(); }), "null pricing engine");
}

TEST(CreditDefaultSwap, ArgumentsValidateInOrder) {
    CreditDefaultSwapArguments a;
    std::vector<std::string> messages;
    // Each check records the message of the first unset field, or "<no error>".
    const auto check = [&] { messages.push_back(error_text([&] { a.validate(); })); };
    check();
    a.side = ProtectionSide::Buyer;
    check();
    // A zero notional is reported separately from an unset one.
    a.notional = 0.0;
    check();
    a.notional = 1e6;
    check();
    a.spread = 0.01;
    check();
    const auto swap = swap_with(CdsTerms{});
    a.leg = swap->coupons();
    check();
    a.upfront_payment = swap->upfront_payment();
    check();
    a.claim = swap->claim();
    check();
    a.protection_start = Date(20, 3, 2024);
    check();
    a.maturity = Date(20, 3, 2025);
    check();
    const std::vector<std::string> expected{"side not set",
                                            "notional not set",
                                            "null notional set",
                                            "spread not set",
                                            "coupons not set",
                                            "upfront payment not set",
                                            "claim not set",
                                            "protection start date not set",
                                            "maturity date not set",
                                            "<no error>"};
    // Fields are checked in the order they were filled above: side, notional, spread, coupons,
    // upfront, claim, protection start, maturity.
    EXPECT_EQ(messages, expected);
    // A NaN notional passes.
    a.notional = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(error_text([&] { a.validate(); }), "<no error>");
}

TEST(CreditDefaultSwap, RecoveryRatesOutsideTheUnitIntervalAreRefused) {
    // Every user of a recovery rate refuses, when built or called, one that
    // is not finite or lies outside [0, 1]; a refused implied hazard rate
    // leaves the swap as it was.
    const Date today(20, 3, 2024);
    const auto settings = settings_on(today);
    const DayCounter act365 = DayCounter::actual365_fixed();
    const Handle<YieldTermStructure> discount(std::make_shared<FlatForward>(today, 0.03, act365));
    const Handle<DefaultProbabilityTermStructure> probability(FlatHazardRate::with_rate(today, 0.02, act365));
    const auto swap = CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, std::nullopt, 0.01,
                                                    quarterly(DateGeneration::CDS), BusinessDayConvention::Following,
                                                    act360, CdsTerms{.trade_date = today}, settings);
    swap->set_pricing_engine(std::make_shared<MidPointCdsEngine>(probability, 0.4, discount, std::nullopt, settings));
    const double npv = swap->npv();

    // Each entry builds or calls something with recovery rate r. The name labels failures through
    // SCOPED_TRACE.
    const std::vector<std::pair<const char*, std::function<void(double)>>> users{
        {"MidPointCdsEngine",
         [&](double r) { std::make_shared<MidPointCdsEngine>(probability, r, discount, std::nullopt, settings); }},
        {"IsdaCdsEngine",
         [&](double r) { std::make_shared<IsdaCdsEngine>(probability, r, discount, std::nullopt, settings); }},
        {"SpreadCdsHelper",
         [&](double r) {
             SpreadCdsHelper::make(quote_handle_from_value(0.01), Period(1, TimeUnit::Years), 1,
                                   calendars::weekends_only(), Frequency::Quarterly, BusinessDayConvention::Following,
                                   DateGeneration::CDS, act360, r, discount, settings);
         }},
        {"UpfrontCdsHelper",
         [&](double r) {
             UpfrontCdsHelper::make(quote_handle_from_value(0.01), 0.05, Period(1, TimeUnit::Years), 1,
                                    calendars::weekends_only(), Frequency::Quarterly,
                                    BusinessDayConvention::Following, DateGeneration::CDS, act360, r, discount, 3, {},
                                    settings);
         }},
        {"implied_hazard_rate (mid-point)",
         [&](double r) { swap->implied_hazard_rate(npv, discount, act365, r, 1e-12, PricingModel::Midpoint); }},
        {"implied_hazard_rate (ISDA)",
         [&](double r) { swap->implied_hazard_rate(npv, discount, act365, r, 1e-12, PricingModel::Isda); }},
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The rate is printed in shortest round-trip form, so the next double above 1 shows as
    // 1.0000000000000002.
    const std::pair<double, const char*> refused[] = {
        {-0.5, "recovery rate (-0.5) must lie in [0, 1]"},
        {1.5, "recovery rate (1.5) must lie in [0, 1]"},
        {std::nextafter(1.0, 2.0), "recovery rate (1.0000000000000002) must lie in [0, 1]"},
        {std::numeric_limits<double>::quiet_NaN(), "recovery rate (NaN) must lie in [0, 1]"},
        {inf, "recovery rate (inf) must lie in [0, 1]"},
        {-inf, "recovery rate (-inf) must lie in [0, 1]"},
    };
    for (const auto& [name, use] : users) {
        SCOPED_TRACE(name);
        // Every user gives the same message for each refused rate.
        for (const auto& [rate, message] : refused) EXPECT_EQ(error_text([&] { use(rate); }), message);
        // The bounds themselves are recovery rates (whatever the solver then
        // makes of a guess of spread / (1 - 1)).
        for (const double rate : {0.0, 1.0})
            EXPECT_EQ(error_text([&] { use(rate); }).rfind("recovery rate", 0), std::string::npos) << rate;
    }
    // The refused implied-hazard calls left the swap calculated, with its NPV unchanged.
    EXPECT_TRUE(swap->is_calculated());
    EXPECT_EQ(swap->npv(), npv);
    // The control: the rate implied at the rate the swap was valued with.
    EXPECT_NEAR(swap->implied_hazard_rate(npv, discount, act365, 0.4, 1e-14, PricingModel::Midpoint), 0.02, 1e-10);
}

}  // namespace
}  // namespace kestrone
