// The year-on-year cap/floor engine on the test market: values under the
// three distributions, put-call parity against the year-on-year swap, the
// per-optionlet results and the engine's failures.

#include "pricingengines/inflation/inflationcapfloorengines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "instruments/inflationcapfloor.hpp"
#include "instruments/yearonyearinflationswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_capfloor_market.hpp"

namespace kestrone {
namespace {

using namespace testing;

using Engine = YoYInflationCapFloorEngine;
using Factory = std::shared_ptr<Engine> (*)(std::shared_ptr<YoYInflationIndex>, YoYOptionletVolatilityHandle,
                                            Handle<YieldTermStructure>);

// The years from the volatility's base date to the first of each October.
const double years[] = {1.0, 2.0, 3.0, 1461.0 / 365.0, 1826.0 / 365.0};

std::shared_ptr<YoYInflationCapFloor> priced(CapFloorType type, const YoYCapFloorMarket& market,
                                             std::shared_ptr<PricingEngine> engine, double strike = 0.02) {
    auto instrument = YoYInflationCapFloor::with_strikes(type, market.coupons(), {strike}, market.settings);
    instrument->set_pricing_engine(std::move(engine));
    return instrument;
}

TEST(YoYInflationCapFloorEngine, ValuesUnderEachDistribution) {
    // Strike 2 % on the 2.5 % forward; cap minus floor is the same under
    // every model: 1e6 x 0.005 x the sum of the discount factors.
    struct Case {
        Factory make;
        YoYOptionletDistribution distribution;
        double sigma;
        double cap;
        double floor;
    };
    const Case cases[] = {
        {&Engine::black, YoYOptionletDistribution::Black, 0.2, 28084.432485425189, 5217.0534462167655},
        {&Engine::unit_displaced, YoYOptionletDistribution::UnitDisplaced, 0.01, 43814.233392977609,
         20946.854353769185},
        {&Engine::bachelier, YoYOptionletDistribution::Bachelier, 0.01, 43165.669910019257, 20298.290870810834},
    };
    const double parity = 22867.379039208423;
    EXPECT_NEAR(parity, 1e6 * 0.005 * 4.5734758078416846, 1e-9);
    for (const Case& c : cases) {
        const YoYCapFloorMarket market;
        market.sigma->set_value(c.sigma);
        const auto engine = c.make(market.index, market.volatility, market.nominal);
        EXPECT_EQ(engine->distribution(), c.distribution);
        const auto cap = priced(CapFloorType::Cap, market, engine);
        // One engine keeps the last contract's results: a floor gets its own.
        const auto floor = priced(CapFloorType::Floor, market, c.make(market.index, market.volatility, market.nominal));
        EXPECT_NEAR(cap->npv(), c.cap, 1e-8) << static_cast<int>(c.distribution);
        EXPECT_NEAR(floor->npv(), c.floor, 1e-8);
        EXPECT_NEAR(cap->npv() - floor->npv(), parity, 1e-8);
    }
}

TEST(YoYInflationCapFloorEngine, CapLessFloorIsTheSwap) {
    const YoYCapFloorMarket market;
    const auto cap = priced(CapFloorType::Cap, market, Engine::black(market.index, market.volatility, market.nominal));
    const auto floor =
        priced(CapFloorType::Floor, market, Engine::black(market.index, market.volatility, market.nominal));
    const Schedule schedule(Date(15, 1, 2025), Date(15, 1, 2030), Period(1, TimeUnit::Years), calendars::target(),
                            BusinessDayConvention::Unadjusted, BusinessDayConvention::Unadjusted,
                            DateGeneration::Forward, false);
    const DayCounter bond_basis = DayCounter::thirty360(Thirty360Convention::BondBasis);
    // A payer pays the fixed 2 %, on the same dates as the caps.
    const auto swap = YearOnYearInflationSwap::make(
        SwapType::Payer, 1e6, schedule, 0.02, bond_basis, schedule, market.index, Period(3, TimeUnit::Months),
        CpiInterpolationType::Flat, 0.0, bond_basis, calendars::target(), BusinessDayConvention::ModifiedFollowing,
        market.settings);
    swap->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(market.nominal, std::nullopt, std::nullopt,
                                                                     std::nullopt, market.settings));
    EXPECT_NEAR(cap->npv() - floor->npv(), swap->npv(), 1e-9);
    EXPECT_NEAR(swap->npv(), 22867.379039208423, 1e-9);
}

TEST(YoYInflationCapFloorEngine, PerOptionletResults) {
    const YoYCapFloorMarket market;
    const auto engine = Engine::black(market.index, market.volatility, market.nominal);
    const auto cap = priced(CapFloorType::Cap, market, engine);
    const auto& prices = cap->additional_result<std::vector<double>>("optionletsPrice");
    const auto& forwards = cap->additional_result<std::vector<double>>("optionletsAtmForward");
    const auto& std_devs = cap->additional_result<std::vector<double>>("optionletsStdDev");
    ASSERT_EQ(prices.size(), 5u);
    double sum = 0.0;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(forwards[i], 0.025, 1e-17);
        EXPECT_NEAR(std_devs[i], 0.2 * std::sqrt(years[i]), 1e-15) << i;
        const double discount = market.nominal->discount_date(cap->coupons()[i]->date());
        EXPECT_NEAR(prices[i],
                    yoy_optionlet_price(YoYOptionletDistribution::Black, OptionType::Call, 0.02, 0.025, std_devs[i],
                                        1e6 * discount),
                    1e-9);
        sum += prices[i];
    }
    EXPECT_NEAR(sum, cap->npv(), 1e-9);

    // A live quote reprices.
    market.sigma->set_value(0.3);
    EXPECT_NEAR(cap->npv(), 33708.438846336883, 1e-10);

    // A collar writes no standard deviations.
    const auto collar = YoYInflationCapFloor::collar(market.coupons(), {0.03}, {0.01}, market.settings);
    market.sigma->set_value(0.2);
    collar->set_pricing_engine(engine);
    EXPECT_NEAR(collar->npv(), 7630.4887506096008, 1e-10);
    EXPECT_EQ(collar->additional_results().count("optionletsStdDev"), 0u);
    EXPECT_EQ(collar->additional_result<std::vector<double>>("optionletsPrice").size(), 5u);
    // The engine keeps the last contract's results.
    EXPECT_EQ(engine->results().base()->npv, collar->npv());
}

TEST(YoYInflationCapFloorEngine, TakesTheCurveForwardNotTheFixing) {
    // December 2024 is published at 3.1 %, but the engine reads the curve's
    // 2.5 %. Without lag the volatility's base date is 1 January 2025, after
    // the fixing on 15 December 2024: no variance is left.
    const YoYCapFloorMarket market;
    market.index->add_fixing(Date(1, 12, 2024), 0.031);
    const auto coupon = std::make_shared<YoYInflationCoupon>(
        Date(17, 3, 2025), 1e6, Date(15, 3, 2024), Date(15, 3, 2025), 0, market.index, Period(3, TimeUnit::Months),
        CpiInterpolationType::Flat, DayCounter::thirty360(Thirty360Convention::BondBasis));
    const YoYOptionletVolatilityHandle unlagged(
        market.constant_vol(QuoteHandle(market.sigma), Period(0, TimeUnit::Months)));
    const auto cap = YoYInflationCapFloor::cap({coupon}, {0.02}, market.settings);
    cap->set_pricing_engine(Engine::black(market.index, unlagged, market.nominal));
    // 61 days from 15 January to 17 March 2025.
    EXPECT_NEAR(cap->npv(), 1e6 * std::exp(-0.03 * 61.0 / 365.0) * 0.005, 1e-9);
    EXPECT_NEAR(cap->npv(), 4974.99424489053, 1e-9);
    EXPECT_EQ(cap->additional_result<std::vector<double>>("optionletsStdDev"), std::vector<double>{0.0});
}

TEST(YoYInflationCapFloorEngine, PaymentsUpToTheNominalReferenceDateAreWorthNothing) {
    const YoYCapFloorMarket market;
    // The nominal curve starts on the last payment date, 15 January 2030.
    const Handle<YieldTermStructure> late(
        std::make_shared<FlatForward>(Date(15, 1, 2030), 0.03, DayCounter::actual365_fixed()));
    for (CapFloorType type : {CapFloorType::Cap, CapFloorType::Collar}) {
        const auto instrument =
            YoYInflationCapFloor::make(type, market.coupons(), {0.02}, {0.01}, market.settings);
        instrument->set_pricing_engine(Engine::black(market.index, market.volatility, late));
        EXPECT_EQ(instrument->npv(), 0.0);
        EXPECT_EQ(instrument->additional_result<std::vector<double>>("optionletsPrice"), std::vector<double>(5, 0.0));
        EXPECT_EQ(instrument->additional_result<std::vector<double>>("optionletsAtmForward"),
                  std::vector<double>(5, 0.0));
        EXPECT_EQ(instrument->additional_results().count("optionletsStdDev"), type == CapFloorType::Cap ? 1u : 0u);
    }
}

TEST(YoYInflationCapFloorEngine, Failures) {
    const YoYCapFloorMarket market;
    const auto npv_text = [&](std::shared_ptr<PricingEngine> engine, double strike = 0.02) {
        const auto cap = priced(CapFloorType::Cap, market, std::move(engine), strike);
        return error_text([&] { cap->npv(); });
    };
    EXPECT_EQ(npv_text(Engine::black(market.index, market.volatility, {})), "empty Handle cannot be dereferenced");
    EXPECT_EQ(npv_text(Engine::black(market.index, {}, market.nominal)), "empty Handle cannot be dereferenced");
    const auto unlinked =
        YoYInflationIndex::make("YOY", Region{"EU", "EU"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                                Currency::eur(), market.settings);
    EXPECT_EQ(npv_text(Engine::black(unlinked, market.volatility, market.nominal)),
              "empty Handle cannot be dereferenced");
    // The surface's, then the formula's errors.
    EXPECT_EQ(npv_text(Engine::black(market.index, market.volatility, market.nominal), 101.0),
              "strike (101) is outside the curve domain [-1,100] at date = 2025-10-01");
    EXPECT_EQ(npv_text(Engine::black(market.index, market.volatility, market.nominal), -0.01),
              "strike + displacement (-0.01 + 0) must be non-negative");
    EXPECT_GT(priced(CapFloorType::Cap, market, Engine::bachelier(market.index, market.volatility, market.nominal),
                     -0.01)->npv(),
              0.0);

    // A negative volatility has no variance.
    market.sigma->set_value(-0.2);
    EXPECT_EQ(npv_text(Engine::bachelier(market.index, market.volatility, market.nominal)),
              "yoy optionlet volatility (-0.2) must be finite and non-negative");
    market.sigma->set_value(0.2);

    // A negative gearing swaps no roles: the formula refuses the negative
    // weight it gives the optionlet.
    YoYInflationLeg geared = market.leg_builder();
    geared.with_gearing(-1.0);
    const auto negative = YoYInflationCapFloor::cap(geared.coupons(), {-0.02}, market.settings);
    negative->set_pricing_engine(Engine::bachelier(market.index, market.volatility, market.nominal));
    EXPECT_EQ(error_text([&] { negative->npv(); }).rfind("discount (-", 0), 0u);

    // An engine asked directly, on an argument block no instrument filled.
    const auto engine = Engine::black(market.index, market.volatility, market.nominal);
    EXPECT_EQ(error_text([&] { engine->calculate(); }), "cap/floor type not set");
}

}  // namespace
}  // namespace kestrone
