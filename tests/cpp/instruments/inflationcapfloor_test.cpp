// Year-on-year caps, floors and collars: the stored strikes, the argument
// block (strikes on the index fixing), its validation, the at-the-money
// rate and the expiry rule.

#include "instruments/inflationcapfloor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "instruments/capfloor.hpp"
#include "null.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_capfloor_market.hpp"

namespace kestrone {
namespace {

using namespace testing;

// Every test reads a validated block, so a setup that breaks validation fails at the point where
// the block is built.
YoYInflationCapFloorArguments arguments_of(const YoYInflationCapFloor& instrument) {
    YoYInflationCapFloorArguments arguments;
    instrument.setup_arguments(arguments);
    arguments.validate();
    return arguments;
}

// The coupons come from the shared market: five yearly optionlets on 1e6, with one-year accruals
// and a three-month observation lag.
TEST(YoYInflationCapFloor, PadsTheStrikesItsKindUses) {
    const YoYCapFloorMarket market;
    const auto cap = YoYInflationCapFloor::cap(market.coupons(), {0.02}, market.settings);
    EXPECT_EQ(cap->cap_floor_type(), CapFloorType::Cap);
    EXPECT_EQ(cap->optionlet_count(), 5u);
    EXPECT_EQ(cap->cap_rates(), std::vector<double>(5, 0.02));
    EXPECT_TRUE(cap->floor_rates().empty());
    const YoYInflationCapFloorArguments a = arguments_of(*cap);
    EXPECT_EQ(a.type, CapFloorType::Cap);
    EXPECT_EQ(a.index, market.index);
    EXPECT_EQ(a.observation_lag, Period(3, TimeUnit::Months));
    EXPECT_EQ(a.cap_rates, std::vector<double>(5, 0.02));
    // A cap keeps no floor rates, but its argument block still fills every floor slot with
    // null_real to match the coupon count.
    EXPECT_EQ(a.floor_rates, std::vector<double>(5, null_real));
    // 15 January 2028 is a Saturday, so the third payment rolls to Monday 17 January. Its fixing
    // is three months, one observation lag, before its start.
    EXPECT_EQ(a.payment_dates[2], Date(17, 1, 2028));
    EXPECT_EQ(a.start_dates[2], Date(15, 1, 2027));
    EXPECT_EQ(a.fixing_dates[2], Date(15, 10, 2027));
    EXPECT_EQ(a.accrual_times, std::vector<double>(5, 1.0));
    EXPECT_EQ(a.nominals, std::vector<double>(5, 1e6));

    // Seven strikes are kept, five reach the engine.
    const std::vector<double> seven = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07};
    // Strikes past the coupon count are kept on the instrument but cut to one per optionlet in the
    // block.
    const auto floor = YoYInflationCapFloor::floor(market.coupons(), seven, market.settings);
    EXPECT_EQ(floor->floor_rates(), seven);
    EXPECT_EQ(arguments_of(*floor).floor_rates, std::vector<double>(seven.begin(), seven.begin() + 5));
    EXPECT_EQ(arguments_of(*floor).cap_rates, std::vector<double>(5, null_real));

    const auto collar = YoYInflationCapFloor::collar(market.coupons(), {0.04}, {0.01, 0.015}, market.settings);
    const YoYInflationCapFloorArguments c = arguments_of(*collar);
    EXPECT_EQ(c.cap_rates, std::vector<double>(5, 0.04));
    // A strike list shorter than the coupons is padded with its last value, here 0.015.
    EXPECT_EQ(c.floor_rates, (std::vector<double>{0.01, 0.015, 0.015, 0.015, 0.015}));
}

TEST(YoYInflationCapFloor, StrikesReachTheEngineOnTheFixing) {
    const YoYCapFloorMarket market;
    YoYInflationLeg leg = market.leg_builder();
    leg.with_gearing(2.0).with_spread(0.01);
    // (0.03 - 0.01) / 2 and (0.05 - 0.01) / 2.
    const auto collar = YoYInflationCapFloor::collar(leg.coupons(), {0.05}, {0.03}, market.settings);
    const YoYInflationCapFloorArguments a = arguments_of(*collar);
    // Every coupon shares the gearing and spread, so each slot carries the same mapped strike.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(a.floor_rates[i], 0.01);
        EXPECT_DOUBLE_EQ(a.cap_rates[i], 0.02);
        EXPECT_EQ(a.gearings[i], 2.0);
        EXPECT_EQ(a.spreads[i], 0.01);
    }
}

TEST(YoYInflationCapFloor, ConstructionFailures) {
    const YoYCapFloorMarket market;
    const auto coupons = market.coupons();
    struct Case {
        std::function<void()> build;
        const char* text;
    };
    // The collar checks its cap rates before its floor rates. with_strikes checks for empty
    // strikes before the type, so an empty collar reports the missing strikes, not the type. A
    // floor built through make accepts cap rates and ignores them.
    const Case cases[] = {
        {[&] { YoYInflationCapFloor::cap({}, {}, market.settings); }, "no coupons given"},
        {[&] { YoYInflationCapFloor::cap(coupons, {}, market.settings); }, "no cap rates given"},
        {[&] { YoYInflationCapFloor::floor(coupons, {}, market.settings); }, "no floor rates given"},
        {[&] { YoYInflationCapFloor::collar(coupons, {}, {}, market.settings); }, "no cap rates given"},
        {[&] { YoYInflationCapFloor::collar(coupons, {0.03}, {}, market.settings); }, "no floor rates given"},
        // A floor ignores cap rates, and a cap floor rates.
        {[&] { YoYInflationCapFloor::make(CapFloorType::Floor, coupons, {}, {0.01}, market.settings); },
         "<no error>"},
        {[&] { YoYInflationCapFloor::with_strikes(CapFloorType::Collar, coupons, {}, market.settings); },
         "no strikes given"},
        {[&] { YoYInflationCapFloor::with_strikes(CapFloorType::Cap, coupons, {}, market.settings); },
         "no strikes given"},
        {[&] { YoYInflationCapFloor::with_strikes(CapFloorType::Collar, coupons, {0.02}, market.settings); },
         "only Cap/Floor types allowed in this constructor"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.build), c.text);

    // With the Floor type, with_strikes stores the strikes as floor rates.
    const auto floor = YoYInflationCapFloor::with_strikes(CapFloorType::Floor, coupons, {0.02}, market.settings);
    EXPECT_EQ(floor->cap_floor_type(), CapFloorType::Floor);
    EXPECT_EQ(floor->floor_rates(), std::vector<double>(5, 0.02));
}

TEST(YoYInflationCapFloor, ArgumentBlockChecks) {
    const YoYCapFloorMarket market;
    const auto cap = YoYInflationCapFloor::cap(market.coupons(), {0.02}, market.settings);
    // Arguments of the base cap/floor type are refused; only the year-on-year block is accepted.
    CapFloorArguments other;
    EXPECT_EQ(error_text([&] { cap->setup_arguments(other); }), "wrong argument type");

    YoYInflationCapFloorArguments fresh;
    // A fresh block fails on its type first and only then on its missing index.
    EXPECT_EQ(error_text([&] { fresh.validate(); }), "cap/floor type not set");
    fresh.type = CapFloorType::Cap;
    EXPECT_EQ(error_text([&] { fresh.validate(); }), "no inflation index given");

    using Member = std::vector<double> YoYInflationCapFloorArguments::*;
    using DateMember = std::vector<Date> YoYInflationCapFloorArguments::*;
    const std::pair<DateMember, const char*> dates[] = {
        {&YoYInflationCapFloorArguments::payment_dates, "pay-date count mismatch"},
        {&YoYInflationCapFloorArguments::fixing_dates, "fixing-date count mismatch"},
    };
    const std::pair<Member, const char*> values[] = {
        {&YoYInflationCapFloorArguments::accrual_times, "accrual-time count mismatch"},
        {&YoYInflationCapFloorArguments::cap_rates, "cap-rate count mismatch"},
        {&YoYInflationCapFloorArguments::floor_rates, "floor-rate count mismatch"},
        {&YoYInflationCapFloorArguments::gearings, "gearing count mismatch"},
        {&YoYInflationCapFloorArguments::spreads, "spread count mismatch"},
        {&YoYInflationCapFloorArguments::nominals, "nominal count mismatch"},
    };
    // Each date vector is shortened by one and each value vector lengthened by one, and every
    // mismatch names its own member.
    for (const auto& [member, text] : dates) {
        YoYInflationCapFloorArguments a = arguments_of(*cap);
        (a.*member).pop_back();
        EXPECT_EQ(error_text([&] { a.validate(); }), text);
    }
    for (const auto& [member, text] : values) {
        YoYInflationCapFloorArguments a = arguments_of(*cap);
        (a.*member).push_back(0.0);
        EXPECT_EQ(error_text([&] { a.validate(); }), text);
    }
}

TEST(YoYInflationCapFloor, DatesAndAtTheMoneyRate) {
    const YoYCapFloorMarket market;
    const auto cap = YoYInflationCapFloor::cap(market.coupons(), {0.02}, market.settings);
    EXPECT_EQ(cap->start_date(), Date(15, 1, 2025));
    EXPECT_EQ(cap->maturity_date(), Date(15, 1, 2030));
    // Every coupon forecasts 2.5 %: so does their weighted mean.
    EXPECT_NEAR(cap->atm_rate(*market.nominal.current_link()), 0.025, 1e-17);
    // Nothing is paid after the curve's reference date: no value to match.
    const FlatForward late(Date(15, 1, 2030), 0.03, DayCounter::actual365_fixed());
    EXPECT_EQ(cap->atm_rate(late), 0.0);
}

TEST(YoYInflationCapFloor, ExpiresWhenTheLastPaymentHasOccurred) {
    YoYCapFloorMarket market;
    const auto cap = YoYInflationCapFloor::cap(market.coupons(), {0.02}, market.settings);
    // The last payment, 15 January 2030, on the evaluation date.
    market.settings->set_evaluation_date(Date(15, 1, 2030));
    EXPECT_TRUE(cap->is_expired());
    EXPECT_EQ(cap->npv(), 0.0);
    // Counting today's cash flows, it is live and needs an engine.
    market.settings->set_include_todays_cash_flows(true);
    EXPECT_FALSE(cap->is_expired());
    // The date is stepped away and back after the flag change so that npv is computed again. With
    // the cap live and no engine set, that computation throws.
    market.settings->set_evaluation_date(Date(14, 1, 2030));
    market.settings->set_evaluation_date(Date(15, 1, 2030));
    EXPECT_EQ(error_text([&] { cap->npv(); }), "null pricing engine");
    market.settings->set_evaluation_date(Date(16, 1, 2030));
    EXPECT_TRUE(cap->is_expired());
    EXPECT_EQ(cap->npv(), 0.0);

    // Without today's flag, the reference-date events decide.
    market.settings->set_include_todays_cash_flows(std::nullopt);
    market.settings->set_evaluation_date(Date(15, 1, 2030));
    EXPECT_TRUE(cap->is_expired());
    market.settings->set_include_reference_date_events(true);
    EXPECT_FALSE(cap->is_expired());

    // These fresh settings have no evaluation date, so the expiry check has no reference date to
    // compare against and throws.
    const auto undated = YoYInflationCapFloor::cap(market.coupons(), {0.02}, std::make_shared<Settings>());
    EXPECT_EQ(error_text([&] { undated->is_expired(); }), "no evaluation date set: an event needs a reference date");
}

}  // namespace
}  // namespace kestrone
