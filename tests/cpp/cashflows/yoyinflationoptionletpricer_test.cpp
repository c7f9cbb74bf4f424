// The year-on-year optionlet pricer: the formula switch, the capped and
// floored coupons of the test market, and the pricer's failures.

#include "cashflows/yoyinflationoptionletpricer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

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
