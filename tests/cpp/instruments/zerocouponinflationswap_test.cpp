/*
 * Tests ZeroCouponInflationSwap in two ways. The first fixture builds swaps directly over given
 * one-flow legs, fixed first and inflation second, with a flag saying whether the fixed leg is
 * paid. That isolates the fixed-leg BPS, the leg signs and the fair rate read back from the
 * indexed amount. The second fixture uses the `make` factory on a UK RPI market with a three-month
 * lag, where the indexed flow is a real ZeroInflationCashFlow. There the tests check flow amounts,
 * observation dates, flat against linear interpolation, discounting, invalidation when fixings or
 * curves change, and fair rates from stored fixings alone. They also cover the observation-lag
 * rule and separate payment calendars per leg.
 */
#include "instruments/zerocouponinflationswap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "cashflows/simplecashflow.hpp"
#include "handle.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "testing/inflation_market.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::InflationMarket;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

// Five years of 365 days on Actual/365 (Fixed): T = 5 exactly. The indexed
// flow is stood in for by a fixed amount; only its leg matters here.
class ZeroCouponInflationSwapTest : public ::testing::Test {
  protected:
    // The engine and the swaps read this date through the shared settings.
    ZeroCouponInflationSwapTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<ZeroCouponInflationSwap> swap(bool fixed_leg_paid) {
        // The fixed leg's amount is N((1 + K)^T - 1) with K = 2 % and T = 5, so the fixed leg
        // matches what `make` would produce.
        const double fixed_amount = 1.0e6 * (std::pow(1.02, 5.0) - 1.0);
        // The fixed leg comes first and the inflation leg second. `fixed_leg_paid` sets which side
        // carries the negative sign.
        auto s = std::make_shared<ZeroCouponInflationSwap>(
            Leg{std::make_shared<SimpleCashFlow>(fixed_amount, maturity)},
            Leg{std::make_shared<SimpleCashFlow>(120000.0, maturity)}, fixed_leg_paid,
            ZeroCouponInflationSwapTerms{1.0e6, 0.02, today, maturity, act365}, settings);
        s->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(curve), std::nullopt,
                                                                      std::nullopt, std::nullopt, settings));
        return s;
    }

    // 1825 days after 15 Jan 2024. The run to 15 Jan 2029 is 1827 days, so the maturity is 13 Jan
    // 2029, and T = 1825/365 = 5 exactly.
    const Date maturity = today + 5 * 365;
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, act365);
};

TEST_F(ZeroCouponInflationSwapTest, FixedLegBpsInClosedForm) {
    const double d = std::exp(-0.03 * 5.0);
    // N ((1 + K + 1bp)^T - (1 + K)^T) for K = 0.02, T = 5, N = 1e6.
    const double per_unit_discount = 1.0e6 * (std::pow(1.0201, 5.0) - std::pow(1.02, 5.0));
    EXPECT_NEAR(per_unit_discount, 541.3222112045091, 1e-9);

    const auto paid = swap(true);
    // Paying the fixed leg gives a negative BPS, discounted by d = exp(-0.15).
    EXPECT_NEAR(paid->fixed_leg_bps(), -d * 541.3222112045091, 1e-9);
    const auto received = swap(false);
    EXPECT_NEAR(received->fixed_leg_bps(), d * 541.3222112045091, 1e-9);

    EXPECT_NEAR(paid->fixed_leg_npv(), -1.0e6 * (std::pow(1.02, 5.0) - 1.0) * d, 1e-8);
    // When the fixed leg is paid, the inflation leg is received and counts positive.
    EXPECT_NEAR(paid->inflation_leg_npv(), 120000.0 * d, 1e-8);
    EXPECT_NEAR(received->fixed_leg_npv(), -paid->fixed_leg_npv(), 1e-8);
    EXPECT_NEAR(received->inflation_leg_npv(), -120000.0 * d, 1e-8);

    // Over given legs the fair rate reads the indexed amount: 1.12^(1/5) - 1.
    EXPECT_NEAR(paid->fair_rate(), std::pow(1.12, 0.2) - 1.0, 1e-15);
    // Over given legs there is no indexed flow to report a fixing date from.
    EXPECT_EQ(error_text([&] { paid->inflation_fixing_date(); }), "no indexed flow: the swap was built over given legs");
}

TEST_F(ZeroCouponInflationSwapTest, OverGivenLegsAZeroNominalGivesNoFairRate) {
    // The growth is read back from the indexed amount over the nominal: with
    // no nominal there is nothing to read, not a rate of NaN.
    const ZeroCouponInflationSwap empty(Leg{std::make_shared<SimpleCashFlow>(0.0, maturity)},
                                        Leg{std::make_shared<SimpleCashFlow>(0.0, maturity)}, true,
                                        ZeroCouponInflationSwapTerms{0.0, 0.02, today, maturity, act365}, settings);
    // The swap has no engine attached, so the fair rate is refused on the zero nominal alone.
    EXPECT_EQ(error_text([&] { empty.fair_rate(); }),
              "fair rate undefined: zero nominal, the indexed amount gives no growth");
}

TEST_F(ZeroCouponInflationSwapTest, WithoutAnEngineTheSwapsErrorsShow) {
    const auto s = swap(true);
    // Removing the engine makes every engine-backed figure fail with the engine's own error.
    s->set_pricing_engine(nullptr);
    EXPECT_EQ(error_text([&] { s->fixed_leg_bps(); }), "null pricing engine");
    EXPECT_EQ(error_text([&] { s->inflation_leg_npv(); }), "null pricing engine");
}

const Period three_months(3, TimeUnit::Months);

// Five years on the UK RPI market, 15 January 2024 to 15 January 2029 (1827
// days), null calendar, K = 2 %, lag three months. The start observes
// October 2023 (100); the maturity October 2028, forecast at
// 100.5 x 1.025^(1766/365) = 113.25358073591603.
class InflationSwapTest : public ::testing::Test {
  protected:
    // Passing `std::nullopt` for the inflation calendar and convention makes the inflation leg use
    // the fixed leg's, as the calendar test shows.
    std::shared_ptr<ZeroCouponInflationSwap> swap(SwapType type, double fixed_rate = 0.02,
                                                  CpiInterpolationType interpolation = CpiInterpolationType::Flat) {
        return ZeroCouponInflationSwap::make(type, 1.0e6, market.today, maturity, Calendar::null_calendar(),
                                             BusinessDayConvention::Following, act365, fixed_rate, market.rpi,
                                             three_months, interpolation, std::nullopt, std::nullopt,
                                             market.settings);
    }
    // A fresh engine per call, all on the same flat 3 % curve.
    std::shared_ptr<PricingEngine> engine() {
        return std::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(discount), std::nullopt,
                                                       std::nullopt, std::nullopt, market.settings);
    }

    InflationMarket market;
    const Date maturity{15, 1, 2029};
    // T = 1827/365 ≈ 5.0055, so the fixed leg compounds over slightly more than five years.
    const double t = 1827.0 / 365.0;
    const double forecast = 113.25358073591603;
    std::shared_ptr<FlatForward> discount = std::make_shared<FlatForward>(market.today, 0.03, act365);
};

TEST_F(InflationSwapTest, FlowsAndFairRateWithoutAnEngine) {
    const auto payer = swap(SwapType::Payer);
    // 1e6 × (1.02^5.0055 - 1) = 104200.61. With the null calendar both flows pay on the maturity
    // itself.
    EXPECT_NEAR(payer->leg(0).front()->amount(), 1.0e6 * (std::pow(1.02, t) - 1.0), 1e-9);
    EXPECT_NEAR(payer->leg(0).front()->amount(), 104200.6107993525, 1e-9);
    // The indexed amount is N(I1/I0 - 1) with I0 = 100, about 132536.
    EXPECT_NEAR(payer->leg(1).front()->amount(), 1.0e6 * (forecast / 100.0 - 1.0), 1e-7);
    EXPECT_EQ(payer->leg(1).front(), payer->indexed_flow());

    // (I1 / I0)^(1/T) - 1.
    EXPECT_NEAR(payer->fair_rate(), std::pow(forecast / 100.0, 1.0 / t) - 1.0, 1e-15);
    // The fair rate needs no engine: it reads the index levels directly.
    EXPECT_NEAR(payer->fair_rate(), 0.025176292315611803, 1e-15);
    // Linear: both observations move 14 of January's 31 days towards the
    // next month, I0 = 100 + 0.3 x 14/31 and I1 between October and
    // November 2028 (100.5 x 1.025^(1797/365)).
    const double november = 100.5 * std::pow(1.025, 1797.0 / 365.0);
    // Under linear interpolation the start observation moves 14/31 of the way from October's 100
    // towards November, which the formula takes as 0.3 higher.
    const double i0 = 100.0 + 0.3 * 14.0 / 31.0;
    const double i1 = forecast + (november - forecast) * 14.0 / 31.0;
    const auto linear = swap(SwapType::Payer, 0.02, CpiInterpolationType::Linear);
    EXPECT_NEAR(linear->fair_rate(), std::pow(i1 / i0, 1.0 / t) - 1.0, 1e-15);
    EXPECT_NEAR(linear->fair_rate(), 0.02509308860249715, 1e-15);

    // K = 0 pays nothing fixed.
    EXPECT_EQ(swap(SwapType::Payer, 0.0)->leg(0).front()->amount(), 0.0);
    // A null calendar pays both flows on the maturity.
    EXPECT_EQ(payer->leg(0).front()->date(), maturity);
    EXPECT_EQ(payer->leg(1).front()->date(), maturity);
    // The maturity minus the three-month lag, with no calendar adjustment.
    EXPECT_EQ(payer->inflation_fixing_date(), Date(15, 10, 2028));
    EXPECT_EQ(payer->obs_date(), Date(15, 10, 2028));
    EXPECT_EQ(payer->type(), SwapType::Payer);
    EXPECT_EQ(payer->index(), market.rpi);
}

TEST_F(InflationSwapTest, DiscountedOnAFlatCurve) {
    const auto payer = swap(SwapType::Payer);
    const auto receiver = swap(SwapType::Receiver);
    // Fair rates work without an engine (see above), but the NPV does not.
    EXPECT_EQ(error_text([&] { payer->npv(); }), "null pricing engine");
    payer->set_pricing_engine(engine());
    receiver->set_pricing_engine(engine());

    // A payer receives fixed and pays inflation, both at 1827 days.
    const double d = std::exp(-0.03 * t);
    const double fixed = 1.0e6 * (std::pow(1.02, t) - 1.0);
    const double indexed = 1.0e6 * (forecast / 100.0 - 1.0);
    // d × (104200.61 - 132536.19) ≈ -24384.32 for the payer.
    EXPECT_NEAR(payer->npv(), d * (fixed - indexed), 1e-7);
    EXPECT_NEAR(payer->npv(), -24384.320981593126, 1e-7);
    EXPECT_NEAR(payer->fixed_leg_npv(), d * fixed, 1e-8);
    EXPECT_NEAR(payer->inflation_leg_npv(), -d * indexed, 1e-7);
    EXPECT_NEAR(receiver->npv(), -payer->npv(), 1e-7);
    // N ((1.0201)^T - 1.02^T) D, received.
    const double bps = 1.0e6 * (std::pow(1.0201, t) - std::pow(1.02, t)) * d;
    // The tolerance is relative to the BPS size because the value is small.
    EXPECT_NEAR(payer->fixed_leg_bps(), bps, 1e-12 * bps);
    EXPECT_NEAR(payer->fixed_leg_bps(), 466.40500634458334, 1e-12 * bps);
    EXPECT_NEAR(receiver->fixed_leg_bps(), -bps, 1e-12 * bps);

    // At the fair rate the swap is worth nothing.
    const auto at_par = swap(SwapType::Payer, payer->fair_rate());
    at_par->set_pricing_engine(engine());
    EXPECT_NEAR(at_par->npv(), 0.0, 1e-6);
}

TEST_F(InflationSwapTest, IndexChangesInvalidateTheValuation) {
    const auto payer = swap(SwapType::Payer);
    payer->set_pricing_engine(engine());
    const double before = payer->npv();
    EXPECT_TRUE(payer->is_calculated());
    // Adding a fixing makes the swap recalculate. The September 2023 level is not among the
    // observed dates, so the recomputed NPV equals the old one.
    market.rpi->add_fixing(Date(1, 9, 2023), 99.8);
    EXPECT_FALSE(payer->is_calculated());
    EXPECT_EQ(payer->npv(), before);

    // A higher inflation curve: the payer pays more.
    market.curve.link_to(InflationMarket::flat_curve(0.03));
    EXPECT_FALSE(payer->is_calculated());
    EXPECT_LT(payer->npv(), before);
    const double forecast_3 = 100.5 * std::pow(1.03, 1766.0 / 365.0);
    EXPECT_NEAR(payer->fair_rate(), std::pow(forecast_3 / 100.0, 1.0 / t) - 1.0, 1e-15);

    // The fair rate reads the index afresh, and its failures are the index's.
    market.rpi->with_curve_handle(Handle<ZeroInflationTermStructure>());
    EXPECT_EQ(error_text([&] { payer->fair_rate(); }), "empty Handle cannot be dereferenced");
}

TEST_F(InflationSwapTest, StoredLevelsAloneGiveTheFairRate) {
    // Levels 100 at the start observation and 110.25 at the maturity one,
    // two years of 365 days apart: (110.25 / 100)^(1/2) - 1.
    auto settings = std::make_shared<Settings>();
    // Both observations, October 2024 and October 2026 under the three-month lag, are stored
    // fixings dated before this evaluation date, so no curve is needed.
    settings->set_evaluation_date(Date(15, 12, 2026));
    auto rpi = ZeroInflationIndex::uk_rpi(settings);
    rpi->add_fixing(Date(1, 10, 2024), 100.0);
    rpi->add_fixing(Date(1, 10, 2026), 110.25);
    const auto make = [&](double fixed_rate, double nominal) {
        return ZeroCouponInflationSwap::make(SwapType::Receiver, nominal, Date(1, 1, 2025), Date(1, 1, 2027),
                                             Calendar::null_calendar(), BusinessDayConvention::Following, act365,
                                             fixed_rate, rpi, three_months, CpiInterpolationType::Flat,
                                             std::nullopt, std::nullopt, settings);
    };
    const auto s = make(0.02, 100.0);
    // 2025 and 2026 have 730 days, so T = 2 and the rate is sqrt(1.1025) - 1 = 0.05.
    EXPECT_NEAR(s->fair_rate(), 0.05, 1e-15);
    EXPECT_NEAR(s->indexed_flow()->amount(), 10.25, 1e-12);
    // 100 × (1.02^2 - 1) = 4.04.
    EXPECT_NEAR(s->leg(0).front()->amount(), 4.04, 1e-12);
    // The fair rate does not depend on the nominal.
    EXPECT_NEAR(make(0.02, 0.0)->fair_rate(), 0.05, 1e-15);

    // Without the maturity level and without a curve.
    auto other = std::make_shared<Settings>();
    other->set_evaluation_date(Date(15, 12, 2026));
    auto unpublished = ZeroInflationIndex::uk_rpi(other);
    unpublished->add_fixing(Date(1, 10, 2024), 100.0);
    const auto missing = ZeroCouponInflationSwap::make(
        SwapType::Payer, 100.0, Date(1, 1, 2025), Date(1, 1, 2027), Calendar::null_calendar(),
        BusinessDayConvention::Following, act365, 0.02, unpublished, three_months, CpiInterpolationType::Flat,
        std::nullopt, std::nullopt, other);
    // Only the start level is stored and no curve is linked, so the maturity observation fails
    // with the index's own message.
    EXPECT_EQ(error_text([&] { missing->fair_rate(); }), "Missing UK RPI fixing for 2026-10-01");

    // Start on the maturity: T = 0 has no fair rate, the swap still builds.
    const auto instant = ZeroCouponInflationSwap::make(
        SwapType::Payer, 100.0, Date(1, 1, 2027), Date(1, 1, 2027), Calendar::null_calendar(),
        BusinessDayConvention::Following, act365, 0.02, rpi, three_months, CpiInterpolationType::Flat, std::nullopt,
        std::nullopt, settings);
    // With T = 0, (1.02)^0 - 1 = 0, so the fixed amount is zero.
    EXPECT_EQ(instant->leg(0).front()->amount(), 0.0);
    EXPECT_EQ(error_text([&] { instant->fair_rate(); }),
              "fair rate undefined: zero year fraction from start date (2027-01-01) to maturity (2027-01-01)");
}

TEST_F(InflationSwapTest, ObservationLagAgainstTheAvailabilityLag) {
    // Builds a monthly test index whose availability lag varies per case.
    const auto index = [&](Period availability) {
        return ZeroInflationIndex::make("CPI", Region{"XX", "XX"}, false, Frequency::Monthly, availability,
                                        Currency::eur(), market.settings);
    };
    const Period one_month(1, TimeUnit::Months);
    const Period two_months(2, TimeUnit::Months);
    const auto flat = CpiInterpolationType::Flat;
    const auto linear = CpiInterpolationType::Linear;
    struct Case {
        Period availability;
        Period lag;
        CpiInterpolationType interpolation;
        std::string error;
    };
    const std::string too_early = "index tries to observe inflation fixings that do not yet exist: ";
    const std::string inconsistent = "inconsistency between swap observation lag ";
    const std::string need = ": need (obsLag-index period) >= availLag";
    // The lag rule the cases check: with flat interpolation the observation lag must be at least
    // the availability lag. With linear interpolation, the lag minus the one-month index period
    // must be. For example, 3M linear against 2M availability passes, because 3M - 1M = 2M.
    const Case cases[] = {
        {two_months, two_months, flat, ""},
        {two_months, Period(1, TimeUnit::Years), flat, ""},
        {two_months, one_month, flat, too_early + "availability lag 2M versus obs lag = 1M"},
        {one_month, Period(30, TimeUnit::Days), flat, too_early + "availability lag 1M versus obs lag = 30D"},
        {two_months, three_months, linear, ""},
        {two_months, two_months, linear,
         inconsistent + "2M, interpolated index period 1M and index availability 2M" + need},
        {two_months, Period(90, TimeUnit::Days), linear,
         inconsistent + "90D, interpolated index period 1M and index availability 2M" + need},
        {Period(60, TimeUnit::Days), Period(10, TimeUnit::Weeks), flat, ""},
    };
    for (const Case& c : cases) {
        const std::string text = error_text([&] {
            ZeroCouponInflationSwap::make(SwapType::Payer, 1.0e6, market.today, maturity, Calendar::null_calendar(),
                                          BusinessDayConvention::Following, act365, 0.02, index(c.availability),
                                          c.lag, c.interpolation, std::nullopt, std::nullopt, market.settings);
        });
        // An empty expected error means the swap must build, which error_text reports as "<no
        // error>". Streaming the lag labels any failing case.
        EXPECT_EQ(text, c.error.empty() ? "<no error>" : c.error) << c.lag;
    }
    // The check is written once for every inflation instrument; the error is
    // located at the caller.
    EXPECT_EQ(error_text([&] { check_observation_lag(one_month, *index(two_months), linear); }),
              inconsistent + "1M, interpolated index period 1M and index availability 2M" + need);
}

TEST_F(InflationSwapTest, EachLegRollsOnItsOwnCalendar) {
    // Saturday 13 January 2029: the fixed leg follows to Monday, the
    // inflation leg precedes to Friday.
    const Date saturday(13, 1, 2029);
    const auto s = ZeroCouponInflationSwap::make(
        SwapType::Payer, 1.0e6, market.today, saturday, calendars::weekends_only(), BusinessDayConvention::Following,
        act365, 0.02, market.rpi, three_months, CpiInterpolationType::Flat, calendars::weekends_only(),
        BusinessDayConvention::Preceding, market.settings);
    // The fixed leg rolls Saturday forward to Monday 15 Jan under `Following`. The inflation leg
    // uses its own `Preceding` and pays Friday 12 Jan.
    EXPECT_EQ(s->leg(0).front()->date(), Date(15, 1, 2029));
    EXPECT_EQ(s->leg(1).front()->date(), Date(12, 1, 2029));
    EXPECT_EQ(s->maturity_date(), saturday);
    // The fixing date and the indexed flow's end both come from the unadjusted Saturday, not from
    // either payment date: 13 Jan 2029 minus three months.
    EXPECT_EQ(s->inflation_fixing_date(), Date(13, 10, 2028));
    EXPECT_EQ(s->indexed_flow()->end_date(), saturday);

    // Without an inflation calendar and convention both follow the fixed ones.
    const auto same = ZeroCouponInflationSwap::make(
        SwapType::Payer, 1.0e6, market.today, saturday, calendars::weekends_only(), BusinessDayConvention::Following,
        act365, 0.02, market.rpi, three_months, CpiInterpolationType::Flat, std::nullopt, std::nullopt,
        market.settings);
    EXPECT_EQ(same->leg(0).front()->date(), Date(15, 1, 2029));
    EXPECT_EQ(same->leg(1).front()->date(), Date(15, 1, 2029));
}

TEST(ZeroInflationCashFlow, AFlowWithoutAnIndexIsRefused) {
    EXPECT_EQ(error_text([] {
                  // A ZeroInflationCashFlow with a null index is refused at construction.
                  ZeroInflationCashFlow(1.0e6, nullptr, CpiInterpolationType::Flat, Date(15, 1, 2024),
                                        Date(15, 1, 2029), three_months, Date(15, 10, 2028), Date(15, 1, 2029));
              }),
              "<stop: an indexed flow needs an index>");
}

}  // namespace
