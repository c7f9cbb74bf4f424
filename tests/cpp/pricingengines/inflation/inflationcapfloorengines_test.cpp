// The year-on-year cap/floor engine on the test market: values under the
// three distributions, put-call parity against the year-on-year swap, the
// per-optionlet results and the engine's failures.

#include "pricingengines/inflation/inflationcapfloorengines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "instruments/inflationcapfloor.hpp"
#include "instruments/yearonyearinflationswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_capfloor_market.hpp"
#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"
#include "termstructures/inflation/seasonality.hpp"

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

TEST(YoYInflationCapFloorEngine, APublishedFixingIsItsDiscountedPayoff) {
    // A coupon from 15 March 2024 to 15 March 2025 observes December 2024,
    // published at 3.1 % by the evaluation date (one month of availability
    // lag), while the curve forecasts 2.5 %. Its fixing date, 15 December
    // 2024, is after the lagged surface's base date (1 October 2024) and on
    // or before the unlagged one's (1 January 2025): either way the payoff
    // is known. Paid 61 days after 15 January 2025.
    const double discount = 1e6 * std::exp(-0.03 * 61.0 / 365.0);
    struct Case {
        Factory make;
        CapFloorType type;
        double strike;
        double intrinsic;
    };
    const Case cases[] = {
        {&Engine::black, CapFloorType::Cap, 0.02, 0.011},
        {&Engine::black, CapFloorType::Floor, 0.05, 0.019},
        {&Engine::unit_displaced, CapFloorType::Cap, 0.02, 0.011},
        {&Engine::unit_displaced, CapFloorType::Floor, 0.05, 0.019},
        {&Engine::bachelier, CapFloorType::Cap, 0.02, 0.011},
        {&Engine::bachelier, CapFloorType::Floor, 0.05, 0.019},
        // Out of the money: worth nothing, whatever the volatility.
        {&Engine::black, CapFloorType::Cap, 0.04, 0.0},
        {&Engine::bachelier, CapFloorType::Floor, 0.03, 0.0},
    };
    const YoYCapFloorMarket market;
    market.index->add_fixing(Date(1, 12, 2024), 0.031);
    const auto coupon = std::make_shared<YoYInflationCoupon>(
        Date(17, 3, 2025), 1e6, Date(15, 3, 2024), Date(15, 3, 2025), 0, market.index, Period(3, TimeUnit::Months),
        CpiInterpolationType::Flat, DayCounter::thirty360(Thirty360Convention::BondBasis));
    coupon->set_pricer(std::make_shared<DefaultYoYSwapletPricer>());
    ASSERT_EQ(coupon->fixing_date(), Date(15, 12, 2024));
    ASSERT_EQ(coupon->index_fixing(), 0.031);
    const YoYOptionletVolatilityHandle unlagged(
        market.constant_vol(QuoteHandle(market.sigma), Period(0, TimeUnit::Months)));
    for (const Case& c : cases) {
        for (const YoYOptionletVolatilityHandle& volatility : {market.volatility, unlagged}) {
            const auto instrument = YoYInflationCapFloor::with_strikes(c.type, {coupon}, {c.strike}, market.settings);
            instrument->set_pricing_engine(c.make(market.index, volatility, market.nominal));
            EXPECT_NEAR(instrument->npv(), discount * c.intrinsic, 1e-9) << c.strike;
            EXPECT_EQ(instrument->additional_result<std::vector<double>>("optionletsAtmForward"),
                      std::vector<double>{0.031});
            EXPECT_EQ(instrument->additional_result<std::vector<double>>("optionletsStdDev"),
                      std::vector<double>{0.0});
        }
    }
    // The optionlet coupon pricer, past the unlagged surface's base date,
    // takes the same forward and no variance.
    coupon->set_pricer(YoYInflationOptionletCouponPricer::bachelier(unlagged, market.nominal));
    coupon->pricer()->initialize(*coupon);
    const auto cap = YoYInflationCapFloor::cap({coupon}, {0.02}, market.settings);
    cap->set_pricing_engine(Engine::bachelier(market.index, unlagged, market.nominal));
    EXPECT_NEAR(cap->npv(), coupon->pricer()->caplet_rate(0.02) * discount, 1e-9);

    // A past month that was never published fails as the coupon does.
    const auto unpublished = std::make_shared<YoYInflationCoupon>(
        Date(17, 2, 2025), 1e6, Date(15, 2, 2024), Date(15, 2, 2025), 0, market.index, Period(3, TimeUnit::Months),
        CpiInterpolationType::Flat, DayCounter::thirty360(Thirty360Convention::BondBasis));
    const auto stale = YoYInflationCapFloor::cap({unpublished}, {0.02}, market.settings);
    stale->set_pricing_engine(Engine::black(market.index, market.volatility, market.nominal));
    EXPECT_EQ(error_text([&] { stale->npv(); }), error_text([&] { unpublished->index_fixing(); }));
    EXPECT_EQ(error_text([&] { stale->npv(); }), "Missing EU YOY fixing for 2024-11-01");
}

// Cap less floor at one strike is the coupon leg at that strike: the sum
// over the live coupons of nominal x accrual x (coupon rate - strike) x
// discount, whatever the fixing days and whether a coupon's fixing is
// published, due or forecast. The leg runs annually from 2 January 2025 to
// 2030 and observes each October (lag 3 months); 5 fixing days move each
// fixing date back into September. The curve climbs from 1 % to 6 %, so a
// forward read in the wrong month shows.
TEST(YoYInflationCapFloorEngine, CapLessFloorIsTheCouponLegWhateverTheFixingDays) {
    struct Case {
        Date today;
        std::int32_t fixing_days;
        // October 2025, the first coupon's observation, when published.
        std::optional<double> published;
        // Whether that observation is history by the evaluation date.
        bool seasoned;
    };
    const Case cases[] = {
        {Date(15, 1, 2025), 0, std::nullopt, false},
        {Date(15, 1, 2025), 5, std::nullopt, false},
        // October is the month due on 20 November: published or not yet.
        {Date(20, 11, 2025), 0, 0.041, true},
        {Date(20, 11, 2025), 5, 0.041, true},
        {Date(20, 11, 2025), 0, std::nullopt, false},
        {Date(20, 11, 2025), 5, std::nullopt, false},
        // On 15 December 2025 October is history.
        {Date(15, 12, 2025), 5, 0.0005, true},
    };
    const Factory factories[] = {&Engine::black, &Engine::unit_displaced, &Engine::bachelier};
    for (const Case& c : cases) {
        const YoYCapFloorMarket market;
        market.settings->set_evaluation_date(c.today);
        const Handle<YoYInflationTermStructure> sloped(std::make_shared<InterpolatedYoYInflationCurve>(
            c.today, std::vector<Date>{Date(1, 10, 2024), Date(1, 10, 2040)}, std::vector<double>{0.01, 0.06},
            Frequency::Monthly, DayCounter::actual365_fixed()));
        market.index->with_curve_handle(sloped);
        if (c.published) market.index->add_fixing(Date(1, 10, 2025), *c.published);
        const Handle<YieldTermStructure> nominal(
            std::make_shared<FlatForward>(c.today, 0.03, DayCounter::actual365_fixed()));
        const YoYOptionletVolatilityHandle volatility(market.constant_vol(QuoteHandle(market.sigma)));
        const Schedule schedule(Date(2, 1, 2025), Date(2, 1, 2030), Period(1, TimeUnit::Years),
                                calendars::target(), BusinessDayConvention::Unadjusted,
                                BusinessDayConvention::Unadjusted, DateGeneration::Forward, false);
        YoYInflationLeg leg(schedule, calendars::target(), market.index, Period(3, TimeUnit::Months),
                            CpiInterpolationType::Flat);
        leg.with_payment_day_counter(DayCounter::thirty360(Thirty360Convention::BondBasis))
            .with_notional(1e6)
            .with_fixing_days(c.fixing_days);
        const auto coupons = leg.coupons();
        ASSERT_EQ(coupons.front()->fixing_date(), Date(2, 10, 2025) - c.fixing_days);
        ASSERT_EQ(market.index->needs_forecast(Date(1, 10, 2025)), !c.seasoned);

        for (const double strike : {0.0, 0.02, 0.045}) {
            double swap = 0.0;
            for (const auto& coupon : coupons) {
                if (coupon->date() <= c.today) continue;
                swap += (coupon->amount() - coupon->nominal() * coupon->accrual_period() * strike) *
                        nominal->discount_date(coupon->date());
            }
            for (const Factory make : factories) {
                const auto cap = YoYInflationCapFloor::cap(coupons, {strike}, market.settings);
                const auto floor = YoYInflationCapFloor::floor(coupons, {strike}, market.settings);
                cap->set_pricing_engine(make(market.index, volatility, nominal));
                floor->set_pricing_engine(make(market.index, volatility, nominal));
                EXPECT_NEAR(cap->npv() - floor->npv(), swap, 1e-10 * 1e6)
                    << c.today << " fixing days " << c.fixing_days << " strike " << strike;
                // The forwards are the coupons' own fixings; a published
                // one has no variance.
                const auto& forwards = cap->additional_result<std::vector<double>>("optionletsAtmForward");
                const auto& std_devs = cap->additional_result<std::vector<double>>("optionletsStdDev");
                for (std::size_t i = 0; i < coupons.size(); ++i) {
                    if (coupons[i]->date() <= c.today) continue;
                    EXPECT_EQ(forwards[i], coupons[i]->index_fixing()) << i;
                    EXPECT_EQ(std_devs[i] == 0.0, i == 0 && c.seasoned) << i;
                }
                // Read where the fixing date falls, the forwards are the
                // curve's as they always were.
                if (c.fixing_days == 0 && !c.seasoned) {
                    for (std::size_t i = 0; i < coupons.size(); ++i)
                        EXPECT_EQ(forwards[i], sloped->yoy_rate_date(coupons[i]->fixing_date())) << i;
                }
            }
        }
    }
}

// Every way an index reads a coupon's fixing: a quoted or a ratio index,
// Flat or Linear, with or without fixing days, a curve of the index's own
// periods or of others, with a seasonality, the due month published or not.
// The engine's forward is the coupon's own fixing, bit for bit; cap less
// floor is the coupon leg; and an optionlet has no variance exactly when its
// fixing reads nothing off a curve (shifting both curves leaves it alone).
TEST(YoYInflationCapFloorEngine, ForwardsAreTheCouponsFixingsForEveryIndexReading) {
    enum class Kind { quoted, ratio, quarterly };
    enum class CurveKind { plain, seasonal, quarterly_curve };
    const Date today(20, 5, 2025);
    const DayCounter act365 = DayCounter::actual365_fixed();
    const auto monthly_levels = [](Date from, Date to, const auto& add) {
        double level = 300.0;
        for (Date d = from; d <= to; d = Date::advance(d, 1, TimeUnit::Months)) {
            add(d, level);
            level *= 1.003 + 0.001 * static_cast<double>(month_index(d.month()) % 3);
        }
    };
    for (const Kind kind : {Kind::quoted, Kind::ratio, Kind::quarterly})
        for (const CurveKind curve_kind : {CurveKind::plain, CurveKind::seasonal, CurveKind::quarterly_curve})
            for (const bool due_published : {true, false})
                for (const CpiInterpolationType interpolation :
                     {CpiInterpolationType::Flat, CpiInterpolationType::Linear})
                    for (const std::int32_t fixing_days : {0, 5}) {
                        const auto settings = std::make_shared<Settings>();
                        settings->set_evaluation_date(today);
                        // April 2025 is the month due on 20 May 2025.
                        const Date last_stored = due_published ? Date(1, 4, 2025) : Date(1, 3, 2025);
                        const auto rpi = ZeroInflationIndex::uk_rpi(settings);
                        monthly_levels(Date(1, 1, 2021), last_stored,
                                       [&](Date d, double v) { rpi->add_fixing(d, v); });
                        const auto make_zero_curve = [&](double shift) {
                            return std::make_shared<InterpolatedZeroInflationCurve>(
                                today, std::vector<Date>{Date(1, 3, 2025), Date(1, 3, 2040)},
                                std::vector<double>{0.02 + shift, 0.035 + shift}, Frequency::Monthly, act365);
                        };
                        Handle<ZeroInflationTermStructure> zero_curve(make_zero_curve(0.0));
                        rpi->with_curve_handle(zero_curve);
                        std::shared_ptr<YoYInflationIndex> index;
                        switch (kind) {
                            case Kind::quoted:
                                index = YoYInflationIndex::make("YYI", Region{"UK", "UK"}, false, Frequency::Monthly,
                                                                Period(1, TimeUnit::Months), Currency::gbp(), settings);
                                monthly_levels(Date(1, 1, 2021), last_stored, [&](Date d, double v) {
                                    index->add_fixing(d, v / 10000.0);
                                });
                                break;
                            case Kind::ratio: index = YoYInflationIndex::from_underlying(rpi); break;
                            case Kind::quarterly:
                                index = YoYInflationIndex::make("YYQ", Region{"UK", "UK"}, false, Frequency::Quarterly,
                                                                Period(1, TimeUnit::Months), Currency::gbp(), settings);
                                // The quarter due on 20 May 2025 is the second.
                                for (Date d(1, 1, 2021); d <= (due_published ? Date(1, 4, 2025) : Date(1, 1, 2025));
                                     d = Date::advance(d, 3, TimeUnit::Months))
                                    index->add_fixing(d, 0.02 + 0.001 * static_cast<double>(month_index(d.month())));
                                break;
                        }
                        std::shared_ptr<const Seasonality> seasonality;
                        if (curve_kind == CurveKind::seasonal)
                            seasonality = std::make_shared<MultiplicativePriceSeasonality>(
                                Date(1, 1, 2025), Frequency::Monthly,
                                std::vector<double>{1.0, 1.01, 0.99, 1.02, 0.98, 1.0, 1.01, 1.0, 0.995, 1.005, 1.0,
                                                    0.99});
                        const Frequency curve_frequency =
                            curve_kind == CurveKind::quarterly_curve ? Frequency::Quarterly : Frequency::Monthly;
                        const auto make_curve = [&](double shift) {
                            return std::make_shared<InterpolatedYoYInflationCurve>(
                                today, std::vector<Date>{Date(1, 1, 2025), Date(1, 1, 2040)},
                                std::vector<double>{0.01 + shift, 0.06 + shift}, curve_frequency, act365,
                                seasonality);
                        };
                        Handle<YoYInflationTermStructure> curve(make_curve(0.0));
                        index->with_curve_handle(curve);
                        const Handle<YieldTermStructure> nominal(std::make_shared<FlatForward>(today, 0.03, act365));
                        const auto sigma = std::make_shared<SimpleQuote>(0.01);
                        const YoYOptionletVolatilityHandle volatility(ConstantYoYOptionletVolatility::from_parts(
                            QuoteHandle(sigma), 0, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                            act365, Period(3, TimeUnit::Months), Frequency::Monthly, false, -1.0, 100.0, settings));
                        // Base date 1 February 2025: every fixing date of a live coupon is after it.
                        ASSERT_EQ(volatility->base_date(), Date(1, 2, 2025));
                        const Schedule schedule(Date(16, 6, 2023), Date(16, 6, 2029), Period(1, TimeUnit::Years),
                                                calendars::target(), BusinessDayConvention::Unadjusted,
                                                BusinessDayConvention::Unadjusted, DateGeneration::Forward, false);
                        YoYInflationLeg leg(schedule, calendars::target(), index, Period(3, TimeUnit::Months),
                                            interpolation);
                        leg.with_payment_day_counter(DayCounter::thirty360(Thirty360Convention::BondBasis))
                            .with_notional(1e6)
                            .with_fixing_days(fixing_days);
                        const auto coupons = leg.coupons();
                        // Which fixings read a curve: shift both and see.
                        std::vector<double> fixings, shifted;
                        for (const auto& c : coupons) fixings.push_back(c->date() > today ? c->index_fixing() : 0.0);
                        curve.link_to(make_curve(0.01));
                        zero_curve.link_to(make_zero_curve(0.01));
                        for (const auto& c : coupons) shifted.push_back(c->date() > today ? c->index_fixing() : 0.0);
                        curve.link_to(make_curve(0.0));
                        zero_curve.link_to(make_zero_curve(0.0));
                        const std::string label = "kind " + std::to_string(static_cast<int>(kind)) + " curve " +
                                                  std::to_string(static_cast<int>(curve_kind)) + " published " +
                                                  std::to_string(due_published) + " interp " +
                                                  std::to_string(static_cast<int>(interpolation)) + " days " +
                                                  std::to_string(fixing_days);
                        for (const double strike : {0.02, 0.04}) {
                            double swap = 0.0;
                            for (const auto& c : coupons) {
                                if (c->date() <= today) continue;
                                swap += (c->amount() - c->nominal() * c->accrual_period() * strike) *
                                        nominal->discount_date(c->date());
                            }
                            for (const Factory make : {&Engine::black, &Engine::unit_displaced, &Engine::bachelier}) {
                                const auto cap = YoYInflationCapFloor::cap(coupons, {strike}, settings);
                                const auto floor = YoYInflationCapFloor::floor(coupons, {strike}, settings);
                                cap->set_pricing_engine(make(index, volatility, nominal));
                                floor->set_pricing_engine(make(index, volatility, nominal));
                                EXPECT_NEAR(cap->npv() - floor->npv(), swap, 1e-10 * 1e6) << label;
                                const auto& forwards =
                                    cap->additional_result<std::vector<double>>("optionletsAtmForward");
                                const auto& std_devs =
                                    cap->additional_result<std::vector<double>>("optionletsStdDev");
                                for (std::size_t i = 0; i < coupons.size(); ++i) {
                                    if (coupons[i]->date() <= today) continue;
                                    EXPECT_EQ(forwards[i], fixings[i]) << label << " " << i;
                                    EXPECT_EQ(std_devs[i] == 0.0, fixings[i] == shifted[i]) << label << " " << i;
                                }
                            }
                        }
                    }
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
    // A floor part without floor rates cannot come from an instrument: the
    // engine stops rather than price a null strike.
    const auto cap = YoYInflationCapFloor::cap(market.coupons(), {0.02}, market.settings);
    cap->setup_arguments(engine->arguments());
    static_cast<YoYInflationCapFloorArguments&>(engine->arguments()).type = CapFloorType::Collar;
    EXPECT_EQ(error_text([&] { engine->calculate(); }), "<stop: a floor optionlet without its strike>");
}

}  // namespace
}  // namespace kestrone
