// IBOR coupons: when the fixing is stored and when it is forecast, over which
// period, the rate and amount through the IBOR coupon pricer, and what the
// coupon passes on to its observers.

#include "cashflows/iborcoupon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "cashflows/couponpricer.hpp"
#include "indexes/ibor/euribor.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"
#include "termstructures/volatility/optionlet/optionletvolatilitystructure.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;

// A flat 3 % continuously compounded Actual/365 (Fixed) curve that counts
// its discount lookups.
class CountingFlatCurve final : public YieldTermStructure {
  public:
    explicit CountingFlatCurve(Date reference)
        : YieldTermStructure(
              TermStructureBase::with_reference_date(reference, std::nullopt, DayCounter::actual365_fixed())) {}

    Date max_date() const override { return Date::max_date(); }
    double discount_impl(double t) const override { return std::exp(-0.03 * t); }
    double discount(double t, bool extrapolate = false) const override {
        ++lookups;
        return YieldTermStructure::discount(t, extrapolate);
    }

    mutable int lookups = 0;
};

// An optionlet volatility whose Black variance is the same at every date and
// strike, with a quoting convention and a displacement as given; it records
// the time and strike it was asked for.
class ConstantVarianceOptionlet final : public OptionletVolatilityStructure {
  public:
    ConstantVarianceOptionlet(Date reference, double variance, VolatilityType type, double displacement,
                              Date max_date = Date::max_date())
        : OptionletVolatilityStructure(
              TermStructureBase::with_reference_date(reference, std::nullopt, DayCounter::actual365_fixed())),
          variance_(variance),
          type_(type),
          displacement_(displacement),
          max_date_(max_date) {}

    Date max_date() const override { return max_date_; }
    double volatility_impl(double t, double strike) const override {
        asked_time = t;
        asked_strike = strike;
        return std::sqrt(variance_ / t);
    }
    VolatilityType volatility_type() const override { return type_; }
    double displacement() const override { return displacement_; }

    mutable double asked_time = 0.0;
    mutable double asked_strike = 0.0;

  private:
    double variance_;
    VolatilityType type_;
    double displacement_;
    Date max_date_;
};

double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double normal_density(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI); }

// Wed 10 Jan 2024; TARGET; Euribor 6M: two fixing days, Actual/360.
const Date today(10, 1, 2024);

// The simple forward rate of the 3 % curve over `days` days, on Actual/360.
double forward(int days) { return (std::exp(0.03 * days / 365.0) - 1.0) / (days / 360.0); }

// A coupon from Mon 15 Apr to Mon 15 Jul 2024 (91 days), shorter than the
// index tenor. It fixes on Thu 11 Apr (45393) with value date Mon 15 Apr; the
// index deposit matures on Tue 15 Oct (183 days). The par forecast runs to
// the value date of the accrual end's own fixing: Mon 15 Jul.
const Date short_start(15, 4, 2024);
const Date short_end(15, 7, 2024);
const Date short_fixing(11, 4, 2024);

// A coupon from Mon 8 Jan to Mon 8 Jul 2024 (182 days), fixed on Thu 4 Jan.
const Date past_start(8, 1, 2024);
const Date past_end(8, 7, 2024);
const Date past_fixing(4, 1, 2024);

class IborCouponTest : public ::testing::Test {
  protected:
    IborCouponTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<IborCoupon> coupon(Date start, Date end, double gearing = 1.0, double spread = 0.0,
                                       bool in_arrears = false,
                                       std::shared_ptr<IborIndex> on = nullptr) const {
        auto c = std::make_shared<IborCoupon>(end, 100.0, start, end, std::nullopt, on ? on : euribor, gearing,
                                              spread, std::nullopt, std::nullopt, std::nullopt, in_arrears);
        c->set_pricer(std::make_shared<IborCouponPricer>());
        return c;
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<CountingFlatCurve> curve = std::make_shared<CountingFlatCurve>(today);
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(forwarding, settings);
};

TEST_F(IborCouponTest, ParForecastEndsAtTheParEndDateAndIndexedAtTheIndexMaturity) {
    const auto c = coupon(short_start, short_end);
    EXPECT_EQ(c->fixing_date(), short_fixing);
    EXPECT_EQ(c->day_counter().name(), "Actual/360");

    const IborCoupon::ForecastPeriod par = c->forecast_period();
    EXPECT_EQ(par.value_date, short_start);
    EXPECT_EQ(par.end_date, short_end);
    EXPECT_DOUBLE_EQ(par.year_fraction, 91.0 / 360.0);
    EXPECT_NEAR(c->rate(), forward(91), 1e-15);
    EXPECT_NEAR(c->amount(), forward(91) * 91.0 / 360.0 * 100.0, 1e-13);

    // The same coupon, not rebuilt: the flag is read at each forecast.
    settings->set_using_at_par_coupons(false);
    const IborCoupon::ForecastPeriod indexed = c->forecast_period();
    EXPECT_EQ(indexed.value_date, short_start);
    EXPECT_EQ(indexed.end_date, Date(15, 10, 2024));
    EXPECT_DOUBLE_EQ(indexed.year_fraction, 183.0 / 360.0);
    EXPECT_NEAR(c->rate(), forward(183), 1e-15);
    // The amount still accrues over the coupon's own 91 days.
    EXPECT_NEAR(c->amount(), forward(183) * 91.0 / 360.0 * 100.0, 1e-13);

    settings->set_using_at_par_coupons(true);
    EXPECT_NEAR(c->rate(), forward(91), 1e-15);
}

TEST_F(IborCouponTest, ParEndIsTheValueDateOfTheAccrualEndsOwnFixing) {
    // Back the coupon's fixing days from the accrual end, forward the
    // index's two, on TARGET.
    struct Case {
        Date end;
        std::uint32_t fixing_days;
        Date value;
        Date par_end;
    } cases[] = {
        // Labour Day, Wed 1 May 2024, is closed: back to Mon 29 Apr, forward
        // to Thu 2 May.
        {Date(1, 5, 2024), 2u, short_start, Date(2, 5, 2024)},
        // Five days back from Mon 15 Jul is Mon 8 Jul, two forward Wed 10 Jul;
        // the coupon itself fixes Mon 8 Apr for Wed 10 Apr.
        {short_end, 5u, Date(10, 4, 2024), Date(10, 7, 2024)},
        // No days back: fixed on the accrual start, Mon 15 Apr, for Wed 17
        // Apr; the par end is Wed 17 Jul.
        {short_end, 0u, Date(17, 4, 2024), Date(17, 7, 2024)},
    };
    for (const Case& k : cases) {
        const IborCoupon c(k.end, 100.0, short_start, k.end, k.fixing_days, euribor);
        const IborCoupon::ForecastPeriod p = c.forecast_period();
        SCOPED_TRACE(k.fixing_days);
        EXPECT_EQ(p.value_date, k.value);
        EXPECT_EQ(p.end_date, k.par_end);
        EXPECT_DOUBLE_EQ(p.year_fraction, (k.par_end.serial_number() - k.value.serial_number()) / 360.0);
    }
}

TEST_F(IborCouponTest, ParEndIsNeverBeforeTheValueDatePlusOneDay) {
    // Sat 13 to Sun 14 Apr 2024: both ends fix on Thu 11 Apr, so the par end
    // (Mon 15 Apr) is the value date itself and moves to Tue 16 Apr.
    const auto weekend = coupon(Date(13, 4, 2024), Date(14, 4, 2024));
    const IborCoupon::ForecastPeriod p = weekend->forecast_period();
    EXPECT_EQ(p.value_date, Date(15, 4, 2024));
    EXPECT_EQ(p.end_date, Date(16, 4, 2024));
    EXPECT_NEAR(weekend->rate(), forward(1), 1e-14);

    // On 30/360 that one day from Thu 30 to Fri 31 May 2024 is no time at
    // all: a zero-length coupon on the 30th (fixed Tue 28 May) cannot be
    // forecast.
    auto thirty = std::make_shared<IborIndex>("X", Period(3, TimeUnit::Months), 2, Currency::eur(),
                                              calendars::target(), BusinessDayConvention::ModifiedFollowing, false,
                                              DayCounter::thirty360(Thirty360Convention::BondBasis), forwarding,
                                              settings);
    const auto empty = coupon(Date(30, 5, 2024), Date(30, 5, 2024), 1.0, 0.0, false, thirty);
    const std::string message =
        "cannot calculate forward rate between Date { serial_number: 45442 } and Date { serial_number: 45443 }: "
        "non positive time (0) using 30/360 (Bond Basis) daycounter";
    EXPECT_EQ(error_text([&] { empty->forecast_period(); }), message);
    EXPECT_EQ(error_text([&] { empty->rate(); }), message);
}

TEST_F(IborCouponTest, InArrearsCouponsForecastToTheIndexMaturityAndAreRefused) {
    const char* refused = "in-arrears convexity adjustment is not supported";
    const auto c = coupon(short_start, short_end, 1.0, 0.0, true);
    // Fixed two days before the accrual end, Thu 11 Jul, for the index
    // deposit from Mon 15 Jul 2024 to Wed 15 Jan 2025, whatever the par flag
    // says.
    EXPECT_EQ(c->fixing_date(), Date(11, 7, 2024));
    const IborCoupon::ForecastPeriod p = c->forecast_period();
    EXPECT_EQ(p.value_date, short_end);
    EXPECT_EQ(p.end_date, Date(15, 1, 2025));
    EXPECT_EQ(error_text([&] { c->rate(); }), refused);
    EXPECT_EQ(error_text([&] { c->amount(); }), refused);
    IborCouponPricer pricer;
    pricer.initialize(*c);
    EXPECT_TRUE(pricer.is_in_arrears());
    EXPECT_EQ(pricer.fixing_date(), Date(11, 7, 2024));
    EXPECT_EQ(error_text([&] { pricer.swaplet_rate(); }), refused);

    // A known fixing does not help, and a fixing that cannot be had is not
    // the reason given.
    settings->set_evaluation_date(Date(12, 7, 2024));
    euribor->add_fixing(Date(11, 7, 2024), 0.03);
    EXPECT_EQ(error_text([&] { c->rate(); }), refused);
    const auto unforecastable =
        coupon(Date(15, 8, 2024), Date(15, 11, 2024), 1.0, 0.0, true, Euribor::six_months({}, settings));
    EXPECT_EQ(error_text([&] { unforecastable->index_fixing(); }),
              "null term structure set to this instance of Euribor6M Actual/360");
    EXPECT_EQ(error_text([&] { unforecastable->rate(); }), refused);
}

TEST_F(IborCouponTest, GearingAndSpreadApplyToAStoredFixing) {
    euribor->add_fixing(past_fixing, 0.03);
    const auto c = coupon(past_start, past_end, 2.0, 0.001);
    EXPECT_EQ(c->fixing_date(), past_fixing);
    EXPECT_DOUBLE_EQ(c->index_fixing(), 0.03);
    EXPECT_DOUBLE_EQ(c->rate(), 0.061);
    EXPECT_DOUBLE_EQ(c->amount(), 0.061 * 182.0 / 360.0 * 100.0);
    // Half-way through (91 of 182 days): half the period on the full rate.
    EXPECT_DOUBLE_EQ(c->accrued_amount(Date(8, 4, 2024)), 91.0 / 360.0 * (100.0 * 0.061));
    // A stored past fixing never touches the curve.
    EXPECT_EQ(curve->lookups, 0);
}

TEST_F(IborCouponTest, StoredOrForecastByTheFixingDateAndTheEvaluationDate) {
    const std::string missing = "Missing Euribor6M Actual/360 fixing for Date { serial_number: 45393 }";
    const double par = forward(91);
    struct Case {
        Date evaluation;
        std::optional<double> stored;  // for Thu 11 Apr 2024
        bool todays_fixings_historic;
        std::optional<double> rate;  // none: fails with `missing`
    } cases[] = {
        // A future fixing is always forecast, even when one is stored.
        {Date(10, 4, 2024), 0.025, false, par},
        {Date(10, 4, 2024), 0.025, true, par},
        // Today: a stored fixing wins; without one the rate is forecast
        // unless today's fixing must be stored.
        {short_fixing, std::nullopt, false, par},
        {short_fixing, 0.025, false, 0.025},
        {short_fixing, std::nullopt, true, std::nullopt},
        {short_fixing, 0.025, true, 0.025},
        // A past fixing must be stored.
        {Date(12, 4, 2024), std::nullopt, false, std::nullopt},
        {Date(12, 4, 2024), 0.025, false, 0.025},
    };
    for (const Case& k : cases) {
        // A fresh store for each case.
        settings = std::make_shared<Settings>();
        settings->set_evaluation_date(k.evaluation);
        settings->set_todays_fixings_historic(k.todays_fixings_historic);
        euribor = Euribor::six_months(forwarding, settings);
        if (k.stored) euribor->add_fixing(short_fixing, *k.stored);
        const auto c = coupon(short_start, short_end);
        SCOPED_TRACE(k.evaluation.diagnostic());
        if (k.rate) {
            EXPECT_NEAR(c->rate(), *k.rate, 1e-15);
        } else {
            EXPECT_EQ(error_text([&] { c->rate(); }), missing);
        }
    }
}

TEST_F(IborCouponTest, AFixingNeedsAnEvaluationDateAndAPricer) {
    auto no_date = std::make_shared<Settings>();
    const auto undated = coupon(short_start, short_end, 1.0, 0.0, false, Euribor::six_months(forwarding, no_date));
    EXPECT_EQ(error_text([&] { undated->index_fixing(); }),
              "no evaluation date set: an ibor coupon needs a reference date");
    EXPECT_EQ(error_text([&] { undated->rate(); }), "no evaluation date set: an ibor coupon needs a reference date");

    const IborCoupon bare(short_end, 100.0, short_start, short_end, std::nullopt, euribor);
    EXPECT_EQ(bare.pricer(), nullptr);
    EXPECT_EQ(error_text([&] { bare.rate(); }), "pricer not set");
    EXPECT_EQ(error_text([&] { bare.amount(); }), "pricer not set");
    EXPECT_EQ(error_text([&] { bare.accrued_amount(Date(15, 5, 2024)); }), "pricer not set");
    // Outside (accrual start, payment date] nothing accrues, so no rate is
    // asked for.
    EXPECT_EQ(bare.accrued_amount(short_start), 0.0);
    EXPECT_EQ(bare.accrued_amount(Date(16, 7, 2024)), 0.0);
    // The index's fixing needs no pricer.
    EXPECT_NEAR(bare.index_fixing(), forward(91), 1e-15);
}

TEST_F(IborCouponTest, ConstructionDefaultsToTheIndexAndRefusesANullGearing) {
    EXPECT_EQ(error_text([&] { coupon(short_start, short_end, 0.0); }), "Null gearing not allowed");
    EXPECT_TRUE(std::isnan(coupon(short_start, short_end, std::nan(""))->gearing()));

    const auto defaults = coupon(short_start, short_end);
    EXPECT_EQ(defaults->fixing_days(), 2u);
    EXPECT_EQ(defaults->reference_period_start(), short_start);
    EXPECT_EQ(defaults->reference_period_end(), short_end);
    EXPECT_EQ(defaults->ex_coupon_date(), std::nullopt);
    EXPECT_EQ(defaults->ibor_index(), euribor);
    EXPECT_EQ(defaults->index(), euribor);

    // Five fixing days back from Mon 15 Apr: Mon 8 Apr. Zero days on a
    // holiday roll by the fixing convention: from Easter Monday, 1 Apr 2024,
    // back over Good Friday to Thu 28 Mar, or forward to Tue 2 Apr.
    const IborCoupon five(short_end, 100.0, short_start, short_end, 5u, euribor);
    EXPECT_EQ(five.fixing_date(), Date(8, 4, 2024));
    const IborCoupon preceding(Date(1, 7, 2024), 100.0, Date(1, 4, 2024), Date(1, 7, 2024), 0u, euribor);
    EXPECT_EQ(preceding.fixing_date(), Date(28, 3, 2024));
    const IborCoupon following(Date(1, 7, 2024), 100.0, Date(1, 4, 2024), Date(1, 7, 2024), 0u, euribor, 1.0, 0.0,
                               std::nullopt, std::nullopt, DayCounter::actual365_fixed(), false, Date(24, 6, 2024),
                               BusinessDayConvention::Following);
    EXPECT_EQ(following.fixing_date(), Date(2, 4, 2024));
    EXPECT_EQ(following.day_counter().name(), "Actual/365 (Fixed)");
    EXPECT_EQ(following.ex_coupon_date(), Date(24, 6, 2024));
}

TEST_F(IborCouponTest, ARateReadsTheCurveOnceAndThePricerCapturesOnlyOnDemand) {
    const auto c = coupon(short_start, short_end);
    c->rate();
    // One forward: two discount factors.
    EXPECT_EQ(curve->lookups, 2);

    // The pricer's own rate is the index's fixing (to the index maturity),
    // read once per captured coupon.
    IborCouponPricer pricer;
    pricer.initialize(*c);
    EXPECT_EQ(curve->lookups, 2);
    EXPECT_NEAR(pricer.swaplet_rate(), forward(183), 1e-15);
    EXPECT_NEAR(pricer.swaplet_rate(), forward(183), 1e-15);
    EXPECT_EQ(curve->lookups, 4);
    pricer.initialize(*c);
    EXPECT_NEAR(pricer.swaplet_rate(), forward(183), 1e-15);
    EXPECT_EQ(curve->lookups, 6);
}

TEST_F(IborCouponTest, AGenericFloatingCouponPaysThePricersRate) {
    // Not an IBOR coupon: the rate is the pricer's capture, the index's own
    // fixing over its tenor, even under par forecasting.
    FloatingRateCoupon c(short_end, 100.0, short_start, short_end, std::nullopt, euribor, 2.0, 0.001);
    EXPECT_EQ(error_text([&] { c.rate(); }), "pricer not set");
    c.set_pricer(std::make_shared<IborCouponPricer>());
    EXPECT_NEAR(c.rate(), 2.0 * forward(183) + 0.001, 1e-15);
    EXPECT_NEAR(c.amount(), (2.0 * forward(183) + 0.001) * 91.0 / 360.0 * 100.0, 1e-13);
}

TEST_F(IborCouponTest, TheCouponPassesOnItsIndexSettingsAndPricer) {
    const auto c = coupon(short_start, short_end);
    auto watcher = std::make_shared<CountingObserver>();
    c->observable().register_observer(watcher);

    euribor->add_fixing(past_fixing, 0.03);
    EXPECT_GE(watcher->updates, 1);
    watcher->updates = 0;
    forwarding.link_to(std::make_shared<CountingFlatCurve>(today));
    EXPECT_GE(watcher->updates, 1);
    watcher->updates = 0;
    settings->set_evaluation_date(Date(11, 1, 2024));
    EXPECT_GE(watcher->updates, 1);

    // Installing a pricer notifies; from then on the coupon hears the new
    // pricer and no longer the old one.
    auto old_pricer = c->pricer();
    auto new_pricer = std::make_shared<IborCouponPricer>();
    watcher->updates = 0;
    c->set_pricer(new_pricer);
    EXPECT_EQ(watcher->updates, 1);
    old_pricer->observable().notify();
    EXPECT_EQ(watcher->updates, 1);
    new_pricer->observable().notify();
    EXPECT_EQ(watcher->updates, 2);
}

class IborCouponPricerTest : public IborCouponTest {};

TEST_F(IborCouponPricerTest, BeforeInitializeOnlyTheRateForAGivenFixingWorks) {
    const IborCouponPricer pricer;
    const char* uninitialized = "pricer not initialized: no coupon captured";
    EXPECT_EQ(error_text([&] { pricer.swaplet_rate(); }), uninitialized);
    EXPECT_EQ(pricer.swaplet_rate_for(0.03), 0.03);
    EXPECT_EQ(error_text([&] { pricer.caplet_rate(0.02, 0.03); }), uninitialized);
    EXPECT_EQ(error_text([&] { pricer.floorlet_rate(0.02, 0.03); }), uninitialized);
    // A fixing's own error comes first, unchanged.
    const FixingResult failed = FixingResult::of([]() -> double { KS_FAIL("no fixing {}", 7); });
    EXPECT_FALSE(failed.has_value());
    EXPECT_EQ(error_text([&] { pricer.swaplet_rate_for(failed); }), "no fixing 7");
    EXPECT_EQ(error_text([&] { pricer.caplet_rate(0.02, failed); }), "no fixing 7");
}

TEST_F(IborCouponPricerTest, OptionletsOnAKnownFixingAreIntrinsic) {
    euribor->add_fixing(past_fixing, 0.03);
    IborCouponPricer pricer;
    pricer.initialize(*coupon(past_start, past_end, 2.0, 0.001));
    EXPECT_EQ(pricer.fixing_date(), past_fixing);
    EXPECT_EQ(pricer.evaluation_date(), today);
    EXPECT_EQ(pricer.gearing(), 2.0);
    // gearing x max(w (F - K), 0), no volatility needed.
    EXPECT_DOUBLE_EQ(pricer.caplet_rate(0.025, 0.03), 2.0 * (0.03 - 0.025));
    EXPECT_EQ(pricer.caplet_rate(0.035, 0.03), 0.0);
    EXPECT_DOUBLE_EQ(pricer.floorlet_rate(0.035, 0.03), 2.0 * (0.035 - 0.03));
    EXPECT_EQ(pricer.floorlet_rate(0.025, 0.03), 0.0);
    // At the money neither side is worth anything, and neither carries a
    // negative sign (a "-0" rate once printed).
    for (const double rate : {pricer.caplet_rate(0.03, 0.03), pricer.floorlet_rate(0.03, 0.03)}) {
        EXPECT_EQ(rate, 0.0);
        EXPECT_FALSE(std::signbit(rate));
    }

    // On the fixing date itself the fixing is known too.
    settings->set_evaluation_date(past_fixing);
    pricer.initialize(*coupon(past_start, past_end));
    EXPECT_DOUBLE_EQ(pricer.caplet_rate(0.025, 0.03), 0.03 - 0.025);
}

TEST_F(IborCouponPricerTest, OptionletsOnAFutureFixingNeedAVolatilityAndADate) {
    IborCouponPricer pricer;
    pricer.initialize(*coupon(short_start, short_end));
    EXPECT_EQ(error_text([&] { pricer.caplet_rate(0.02, 0.03); }), "missing optionlet volatility");
    EXPECT_EQ(error_text([&] { pricer.floorlet_rate(0.02, 0.03); }), "missing optionlet volatility");

    // The structure is asked without extrapolation: a fixing (Thu 11 Apr)
    // past its last date fails there.
    pricer.set_optionlet_volatility(Handle<OptionletVolatilityStructure>(std::make_shared<ConstantVarianceOptionlet>(
        today, 0.04, VolatilityType::ShiftedLognormal, 0.0, Date(1, 4, 2024))));
    EXPECT_NE(error_text([&] { pricer.caplet_rate(0.02, 0.03); }).find("is past max curve date"), std::string::npos);

    auto no_date = std::make_shared<Settings>();
    pricer.initialize(*coupon(short_start, short_end, 1.0, 0.0, false, Euribor::six_months(forwarding, no_date)));
    EXPECT_EQ(pricer.evaluation_date(), std::nullopt);
    EXPECT_EQ(error_text([&] { pricer.caplet_rate(0.02, 0.03); }),
              "no evaluation date set: a caplet needs a reference date");
}

TEST_F(IborCouponPricerTest, FutureOptionletsArePricedOnTheVarianceAtTheFixingDate) {
    const double gearing = 2.0;
    const double forward = 0.03;
    IborCouponPricer pricer;
    pricer.initialize(*coupon(short_start, short_end, gearing, 0.001));
    struct Case {
        VolatilityType type;
        double variance;
        double displacement;
        double strike;
        double caplet;  // per unit of gearing, undiscounted
    } cases[3] = {};

    // Black: F N(d1) - K N(d2), d1 = ln(F/K)/s + s/2, d2 = d1 - s.
    {
        const double s = 0.2, k = 0.025;
        const double d1 = std::log(forward / k) / s + s / 2.0;
        cases[0] = {VolatilityType::ShiftedLognormal, s * s, 0.0, k,
                    forward * normal_cdf(d1) - k * normal_cdf(d1 - s)};
    }
    // Shifted by 1 %, a negative strike: the same on F + 0.01 and K + 0.01.
    {
        const double s = 0.3, k = -0.005, shift = 0.01;
        const double d1 = std::log((forward + shift) / (k + shift)) / s + s / 2.0;
        cases[1] = {VolatilityType::ShiftedLognormal, s * s, shift, k,
                    (forward + shift) * normal_cdf(d1) - (k + shift) * normal_cdf(d1 - s)};
    }
    // Bachelier: s phi(m/s) + m N(m/s), m = F - K, s in rate units.
    {
        const double s = 0.01, k = 0.035, m = forward - k;
        cases[2] = {VolatilityType::Normal, s * s, 0.0, k, s * normal_density(m / s) + m * normal_cdf(m / s)};
    }

    for (const Case& k : cases) {
        auto volatility = std::make_shared<ConstantVarianceOptionlet>(today, k.variance, k.type, k.displacement);
        pricer.set_optionlet_volatility(Handle<OptionletVolatilityStructure>(volatility));
        SCOPED_TRACE(k.strike);
        const double caplet = pricer.caplet_rate(k.strike, forward);
        EXPECT_NEAR(caplet, gearing * k.caplet, 1e-15);
        // Asked at the fixing date, Thu 11 Apr 2024 (92 days), for the strike.
        EXPECT_DOUBLE_EQ(volatility->asked_time, 92.0 / 365.0);
        EXPECT_EQ(volatility->asked_strike, k.strike);
        // Parity: caplet - floorlet = gearing (F - K).
        EXPECT_NEAR(caplet - pricer.floorlet_rate(k.strike, forward), gearing * (forward - k.strike), 1e-15);
    }
}

TEST_F(IborCouponPricerTest, ANegativeVolatilityIsRefusedNotPricedAsItsAbsoluteValue) {
    // The formulas take the square root of the variance, the volatility squared.
    IborCouponPricer pricer;
    pricer.initialize(*coupon(short_start, short_end));
    const auto quote = std::make_shared<SimpleQuote>(0.2);
    for (const VolatilityType type : {VolatilityType::ShiftedLognormal, VolatilityType::Normal}) {
        const bool normal = type == VolatilityType::Normal;
        const char* message = normal ? "normal volatility must be finite and non-negative"
                                     : "lognormal volatility must be finite and non-negative";
        const double vol = normal ? 0.01 : 0.2;
        pricer.set_optionlet_volatility(Handle<OptionletVolatilityStructure>(
            ConstantOptionletVolatility::with_quote(today, Calendar::null_calendar(), BusinessDayConvention::Following,
                                                    QuoteHandle(quote), DayCounter::actual365_fixed(), type)));
        quote->set_value(vol);
        const double caplet = pricer.caplet_rate(0.03, 0.03);
        EXPECT_GT(caplet, 0.0);
        for (const double refused : {-vol, -HUGE_VAL, HUGE_VAL, std::nan("")}) {
            quote->set_value(refused);
            EXPECT_EQ(error_text([&] { pricer.caplet_rate(0.03, 0.03); }), message) << refused;
            EXPECT_EQ(error_text([&] { pricer.floorlet_rate(0.03, 0.03); }), message) << refused;
        }
        quote->set_value(vol);
        EXPECT_EQ(pricer.caplet_rate(0.03, 0.03), caplet);
    }
}

TEST_F(IborCouponPricerTest, TheCouponHearsItsPricersVolatility) {
    const auto c = coupon(short_start, short_end);
    auto watcher = std::make_shared<CountingObserver>();
    c->observable().register_observer(watcher);
    auto& pricer = static_cast<IborCouponPricer&>(*c->pricer());
    Handle<OptionletVolatilityStructure> volatility;
    pricer.set_optionlet_volatility(volatility);
    EXPECT_EQ(watcher->updates, 1);
    volatility.link_to(
        std::make_shared<ConstantVarianceOptionlet>(today, 0.04, VolatilityType::ShiftedLognormal, 0.0));
    EXPECT_EQ(watcher->updates, 2);
    EXPECT_TRUE(pricer.optionlet_volatility().shares_link_with(volatility));
    // The handle it replaced is no longer heard.
    pricer.set_optionlet_volatility(Handle<OptionletVolatilityStructure>());
    EXPECT_EQ(watcher->updates, 3);
    volatility.link_to(nullptr);
    EXPECT_EQ(watcher->updates, 3);
}

TEST_F(IborCouponPricerTest, LinkingTheHandleAFreshPricerHoldsReachesItsCoupons) {
    // A fresh pricer's handle is empty but shareable: whoever links a copy of
    // it changes what the pricer prices on, so the coupons must hear of it.
    const auto c = coupon(short_start, short_end);
    auto watcher = std::make_shared<CountingObserver>();
    c->observable().register_observer(watcher);
    auto& pricer = static_cast<IborCouponPricer&>(*c->pricer());
    Handle<OptionletVolatilityStructure> shared = pricer.optionlet_volatility();
    shared.link_to(std::make_shared<ConstantVarianceOptionlet>(today, 0.04, VolatilityType::ShiftedLognormal, 0.0));
    EXPECT_EQ(watcher->updates, 1);
    EXPECT_FALSE(pricer.optionlet_volatility().is_empty());
}

}  // namespace
