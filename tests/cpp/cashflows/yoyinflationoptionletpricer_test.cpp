// The year-on-year optionlet pricer: the formula switch, the capped and
// floored coupons of the test market, and the pricer's failures.

#include "cashflows/yoyinflationoptionletpricer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "instruments/inflationcapfloor.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_capfloor_market.hpp"

namespace kestrone {
namespace {

using namespace testing;

using Distribution = YoYOptionletDistribution;

TEST(YoYOptionletPrice, EachDistributionIsItsFormula) {
    // Forward 2.5 %, strike 2 %, undiscounted. Unit-displaced is the
    // lognormal option on 1.025 against 1.02; the Bachelier call and put
    // differ by the forward minus the strike.
    struct Case {
        Distribution distribution;
        OptionType type;
        double strike;
        double std_dev;
        double price;
    };
    const Case cases[] = {
        {Distribution::Black, OptionType::Call, 0.02, 0.2, 0.0052964823783026064},
        {Distribution::Black, OptionType::Put, 0.02, 0.2, 0.0002964823783026064},
        {Distribution::UnitDisplaced, OptionType::Call, 0.02, 0.2, 0.08397218966227383},
        {Distribution::Bachelier, OptionType::Call, 0.02, 0.01, 0.0069779655740130603},
        {Distribution::Bachelier, OptionType::Put, 0.02, 0.01, 0.0019779655740130603},
        // A negative strike: the displaced and the normal models price it.
        {Distribution::UnitDisplaced, OptionType::Call, -0.01, 0.01, 0.035000652329427299},
        {Distribution::Bachelier, OptionType::Call, -0.01, 0.01, 0.035000584809184214},
        // No deviation: the intrinsic value, whatever the model.
        {Distribution::Black, OptionType::Call, 0.02, 0.0, 0.005},
        {Distribution::UnitDisplaced, OptionType::Put, 0.03, 0.0, 0.005},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(yoy_optionlet_price(c.distribution, c.type, c.strike, 0.025, c.std_dev, 1.0), c.price, 1e-16)
            << static_cast<int>(c.distribution) << " " << c.type << " " << c.strike;
        EXPECT_NEAR(yoy_optionlet_price(c.distribution, c.type, c.strike, 0.025, c.std_dev, 0.5), 0.5 * c.price,
                    1e-16);
    }
    EXPECT_EQ(error_text([] { yoy_optionlet_price(Distribution::Black, OptionType::Call, -0.01, 0.025, 0.01, 1.0); }),
              "strike + displacement (-0.01 + 0) must be non-negative");
    EXPECT_EQ(error_text([] {
                  yoy_optionlet_price(Distribution::UnitDisplaced, OptionType::Call, 0.02, -1.0, 0.01, 1.0);
              }),
              "forward + displacement (-1 + 1) must be positive");
}

// The coupons of the market capped at 3 % and floored at 1 %, with the
// Black pricer.
std::vector<std::shared_ptr<CappedFlooredYoYInflationCoupon>> collared_coupons(
    const YoYCapFloorMarket& market, const std::shared_ptr<YoYCouponPricer>& pricer) {
    YoYInflationLeg leg = market.leg_builder();
    leg.with_caps({0.03}).with_floors({0.01});
    auto coupons = leg.capped_floored_coupons();
    for (const auto& coupon : coupons) coupon->set_pricer(pricer);
    return coupons;
}

TEST(YoYInflationOptionletCouponPricer, RatesCollaredCouponsOnTheirFixings) {
    const YoYCapFloorMarket market;
    const auto pricer = YoYInflationOptionletCouponPricer::black(market.volatility, market.nominal);
    EXPECT_EQ(pricer->distribution(), Distribution::Black);
    const auto coupons = collared_coupons(market, pricer);
    // 0.025 + floorlet - caplet, standard deviations 0.2 x sqrt(t), t = 1, 2,
    // 3, 1461/365 and 1826/365 years.
    const double expected[] = {0.024463176759547331, 0.02379304974004298, 0.023220182676906718,
                               0.022725125902151424, 0.022293821020852543};
    ASSERT_EQ(coupons.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(coupons[i]->rate(), expected[i], 2e-17) << i;
        // Undiscounted and per unit of accrual: the swaplet price alone
        // carries the discount.
        EXPECT_NEAR(pricer->swaplet_price(), 0.025 * coupons[i]->accrual_period() *
                                                 market.nominal->discount_date(coupons[i]->date()),
                    1e-17);
    }

    // With gearing 2 and spread 0.01 the levels become 1 % and 0 % on the
    // fixing, and the optionlets are doubled.
    YoYInflationLeg geared = market.leg_builder();
    geared.with_gearing(2.0).with_spread(0.01).with_caps({0.03}).with_floors({0.01});
    const auto first = geared.capped_floored_coupons().front();
    first->set_pricer(pricer);
    const double caplet = yoy_optionlet_price(Distribution::Black, OptionType::Call, 0.01, 0.025, 0.2, 1.0);
    const double floorlet = yoy_optionlet_price(Distribution::Black, OptionType::Put, 0.0, 0.025, 0.2, 1.0);
    EXPECT_NEAR(first->rate(), 0.06 + 2.0 * (floorlet - caplet), 1e-17);
}

TEST(YoYInflationOptionletCouponPricer, TakesTheCouponsFixingNotTheCurve) {
    // December 2024 is published at 3.1 % and is history on 15 January 2025;
    // the curve says 2.5 %. A volatility without lag has its base date on
    // 1 January 2025, after the coupon's fixing on 15 December 2024.
    const YoYCapFloorMarket market;
    market.index->add_fixing(Date(1, 12, 2024), 0.031);
    const auto vol = market.constant_vol(QuoteHandle(market.sigma), Period(0, TimeUnit::Months));
    EXPECT_EQ(vol->base_date(), Date(1, 1, 2025));
    YoYInflationCoupon coupon(Date(17, 3, 2025), 1e6, Date(15, 3, 2024), Date(15, 3, 2025), 0, market.index,
                              Period(3, TimeUnit::Months), CpiInterpolationType::Flat,
                              DayCounter::thirty360(Thirty360Convention::BondBasis));
    EXPECT_EQ(coupon.fixing_date(), Date(15, 12, 2024));
    for (const auto& pricer :
         {YoYInflationOptionletCouponPricer::black(YoYOptionletVolatilityHandle(vol), market.nominal),
          YoYInflationOptionletCouponPricer::bachelier(YoYOptionletVolatilityHandle(vol), market.nominal)}) {
        pricer->initialize(coupon);
        EXPECT_NEAR(pricer->caplet_rate(0.02), 0.011, 1e-17);
        EXPECT_EQ(pricer->floorlet_rate(0.02), 0.0);
        EXPECT_NEAR(pricer->floorlet_rate(0.04), 0.009, 1e-17);
        // Past: no formula and no variance, so neither a negative strike
        // nor one outside the surface's domain is refused.
        EXPECT_NEAR(pricer->caplet_rate(-0.01), 0.041, 1e-17);
        EXPECT_NEAR(pricer->floorlet_rate(101.0), 100.969, 1e-13);
    }
}

// A quoted UK index valued on 20 May 2025: March 2025 published at 4 %,
// April (the month due) published or not, a flat 2.5 % curve, a constant
// volatility lagged 3 months (base date 1 February 2025) and a flat 3 %
// nominal curve, all Actual/365 (Fixed).
struct SeasonedMarket {
    explicit SeasonedMarket(std::optional<double> april) {
        settings->set_evaluation_date(today);
        index->add_fixing(Date(1, 3, 2025), 0.04);
        if (april) index->add_fixing(Date(1, 4, 2025), *april);
        index->with_curve_handle(Handle<YoYInflationTermStructure>(std::make_shared<InterpolatedYoYInflationCurve>(
            today, std::vector<Date>{Date(1, 2, 2025), Date(1, 2, 2040)}, std::vector<double>{0.025, 0.025},
            Frequency::Monthly, DayCounter::actual365_fixed())));
    }
    YoYOptionletVolatilityHandle volatility(double sigma) const {
        return YoYOptionletVolatilityHandle(ConstantYoYOptionletVolatility::from_parts(
            quote_handle_from_value(sigma), 0, calendars::target(), BusinessDayConvention::ModifiedFollowing,
            DayCounter::actual365_fixed(), Period(3, TimeUnit::Months), Frequency::Monthly, false, -1.0, 100.0,
            settings));
    }
    // One annual coupon on 1e6 to 16 June of `end_year`, observed 3 months
    // back: its fixing date is 16 March of that year.
    std::shared_ptr<YoYInflationCoupon> coupon(std::int32_t end_year, CpiInterpolationType interpolation) const {
        return std::make_shared<YoYInflationCoupon>(Date(16, 6, end_year), 1e6, Date(16, 6, end_year - 1),
                                                    Date(16, 6, end_year), 0, index, Period(3, TimeUnit::Months),
                                                    interpolation, DayCounter::actual365_fixed());
    }

    const Date today{20, 5, 2025};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<YoYInflationIndex> index =
        YoYInflationIndex::make("YYI", Region{"UK", "UK"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                                Currency::gbp(), settings);
    Handle<YieldTermStructure> nominal{
        std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
};

TEST(YoYInflationOptionletCouponPricer, APublishedFixingHasNoVariance) {
    // The coupon 16 June 2024 - 16 June 2025 fixes on 16 March 2025, after
    // the surface's base date, and pays 27 days after the valuation date:
    // floored at 5 % on the published 4 % it is worth, under any model,
    const double floor_value = 1e6 * std::exp(-0.03 * 27.0 / 365.0) * (0.05 - 0.04);
    ASSERT_NEAR(floor_value, 9977.83, 5e-3);
    using PricerFactory = std::shared_ptr<YoYInflationOptionletCouponPricer> (*)(YoYOptionletVolatilityHandle,
                                                                                 Handle<YieldTermStructure>);
    using EngineFactory = std::shared_ptr<YoYInflationCapFloorEngine> (*)(
        std::shared_ptr<YoYInflationIndex>, YoYOptionletVolatilityHandle, Handle<YieldTermStructure>);
    struct Model {
        Distribution distribution;
        PricerFactory pricer;
        EngineFactory engine;
        double sigma;
    };
    const Model models[] = {
        {Distribution::Black, &YoYInflationOptionletCouponPricer::black, &YoYInflationCapFloorEngine::black, 0.2},
        {Distribution::UnitDisplaced, &YoYInflationOptionletCouponPricer::unit_displaced,
         &YoYInflationCapFloorEngine::unit_displaced, 0.2},
        {Distribution::Bachelier, &YoYInflationOptionletCouponPricer::bachelier,
         &YoYInflationCapFloorEngine::bachelier, 0.01},
    };
    struct Case {
        std::int32_t end_year;
        CpiInterpolationType interpolation;
        std::optional<double> april;
        // The coupon's fixing, and the years of variance it carries (0 once
        // every level it reads is published).
        double forward;
        double years;
        // Days from the valuation date to the payment.
        double days;
    };
    const Case cases[] = {
        // March alone, published.
        {2025, CpiInterpolationType::Flat, std::nullopt, 0.04, 0.0, 27.0},
        // Linear on 16 June reads March and April halfway (15 of 30 days):
        // both published, or April still the curve's 2.5 % forecast, whose
        // variance runs from 1 February to the 1 March it observes.
        {2025, CpiInterpolationType::Linear, 0.05, 0.04 + 0.5 * (0.05 - 0.04), 0.0, 27.0},
        {2025, CpiInterpolationType::Linear, std::nullopt, 0.04 + 0.5 * (0.025 - 0.04), 28.0 / 365.0, 27.0},
        // Forecast: March 2026, 393 days after the base date.
        {2026, CpiInterpolationType::Flat, std::nullopt, 0.025, 393.0 / 365.0, 392.0},
    };
    for (const Case& c : cases) {
        const SeasonedMarket market(c.april);
        const auto coupon = market.coupon(c.end_year, c.interpolation);
        ASSERT_EQ(coupon->fixing_date(), Date(16, 3, c.end_year));
        const Date end = coupon->accrual_end_date();
        ASSERT_EQ(yoy_observation_reads_forecast(*market.index, end, Date(16, 3, c.end_year), c.interpolation),
                  c.years > 0.0);
        ASSERT_NEAR(coupon->index_fixing(), c.forward, 1e-16);
        const double discount = 1e6 * std::exp(-0.03 * c.days / 365.0);
        for (const Model& m : models) {
            const YoYOptionletVolatilityHandle volatility = market.volatility(m.sigma);
            const auto pricer = m.pricer(volatility, market.nominal);
            pricer->initialize(*coupon);
            const double std_dev = std::sqrt(m.sigma * m.sigma * c.years);
            for (const auto& [type, strike] :
                 {std::pair{CapFloorType::Cap, 0.02}, std::pair{CapFloorType::Floor, 0.05}}) {
                const bool cap = type == CapFloorType::Cap;
                const OptionType option = cap ? OptionType::Call : OptionType::Put;
                const double rate = cap ? pricer->caplet_rate(strike) : pricer->floorlet_rate(strike);
                const double expected =
                    c.years > 0.0 ? yoy_optionlet_price(m.distribution, option, strike, c.forward, std_dev, 1.0)
                                  : std::max(cap ? c.forward - strike : strike - c.forward, 0.0);
                EXPECT_NEAR(rate, expected, 1e-16) << c.end_year << " " << c.years << " " << strike;
                // The engine prices the same optionlet on the same coupon.
                const auto instrument = YoYInflationCapFloor::with_strikes(type, {coupon}, {strike}, market.settings);
                instrument->set_pricing_engine(m.engine(market.index, volatility, market.nominal));
                EXPECT_NEAR(instrument->npv(), discount * rate, 1e-9) << c.end_year << " " << strike;
            }
            if (c.end_year == 2025 && c.interpolation == CpiInterpolationType::Flat) {
                EXPECT_NEAR(discount * pricer->floorlet_rate(0.05), floor_value, 1e-9);
            }
        }
    }
}

TEST(YoYInflationOptionletCouponPricer, FailuresInOrder) {
    const YoYCapFloorMarket market;
    const auto coupon = market.coupons().front();

    const auto fresh = YoYInflationOptionletCouponPricer::black(YoYOptionletVolatilityHandle(), market.nominal);
    EXPECT_EQ(error_text([&] { fresh->caplet_rate(0.02); }), "pricer not initialized: no coupon captured");
    EXPECT_EQ(error_text([&] { fresh->swaplet_rate(); }), "pricer not initialized: no coupon captured");
    fresh->initialize(*coupon);
    EXPECT_EQ(error_text([&] { fresh->caplet_rate(0.02); }), "missing optionlet volatility");
    EXPECT_NEAR(fresh->swaplet_rate(), 0.025, 1e-17);

    // Without a nominal curve only the swaplet price fails.
    const auto undiscounted = YoYInflationOptionletCouponPricer::black(market.volatility, {});
    undiscounted->initialize(*coupon);
    EXPECT_EQ(error_text([&] { undiscounted->swaplet_price(); }), "no nominal term structure provided");
    EXPECT_GT(undiscounted->caplet_rate(0.02), 0.005);

    // The surface's and the formula's errors, unchanged.
    EXPECT_EQ(error_text([&] { undiscounted->caplet_rate(101.0); }),
              "strike (101) is outside the curve domain [-1,100] at date = 2025-10-01");
    EXPECT_EQ(error_text([&] { undiscounted->caplet_rate(-0.01); }),
              "strike + displacement (-0.01 + 0) must be non-negative");
    for (const auto& pricer : {YoYInflationOptionletCouponPricer::unit_displaced(market.volatility, {}),
                               YoYInflationOptionletCouponPricer::bachelier(market.volatility, {})}) {
        pricer->initialize(*coupon);
        EXPECT_GT(pricer->caplet_rate(-0.01), 0.035);
    }

    // A negative volatility is refused, not priced as its absolute value.
    market.sigma->set_value(-0.2);
    EXPECT_EQ(error_text([&] { undiscounted->caplet_rate(0.02); }),
              "yoy optionlet volatility (-0.2) must be finite and non-negative");

    // A fixing that cannot be read is reported at every optionlet query.
    YoYCapFloorMarket unlinked;
    unlinked.index->with_curve_handle(Handle<YoYInflationTermStructure>());
    const auto blind = YoYInflationOptionletCouponPricer::black(unlinked.volatility, {});
    blind->initialize(*unlinked.coupons().front());
    EXPECT_EQ(error_text([&] { blind->caplet_rate(0.02); }), error_text([&] { blind->swaplet_rate(); }));
    EXPECT_NE(error_text([&] { blind->caplet_rate(0.02); }), "<no error>");
}

TEST(YoYInflationOptionletCouponPricer, HandlesReachTheCoupons) {
    const YoYCapFloorMarket market;
    YoYOptionletVolatilityHandle volatility(market.volatility);
    Handle<YieldTermStructure> nominal;
    const auto pricer = YoYInflationOptionletCouponPricer::bachelier(volatility, nominal);
    const auto coupons = collared_coupons(market, pricer);
    auto observer = std::make_shared<CountingObserver>();
    coupons.front()->observable().register_observer(observer);
    const double before = coupons.front()->rate();

    volatility.link_to(market.constant_vol(quote_handle_from_value(0.01)));
    EXPECT_EQ(observer->updates, 1);
    nominal.link_to(market.nominal.current_link());
    EXPECT_EQ(observer->updates, 2);
    // A normal deviation of 0.01 a year instead of 0.2 moves the optionlets.
    EXPECT_NE(coupons.front()->rate(), before);
    market.sigma->set_value(0.3);
    EXPECT_EQ(observer->updates, 2);
}

}  // namespace
}  // namespace kestrone
