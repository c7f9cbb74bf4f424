// Caps, floors and collars: the stored strikes, the argument block handed to
// the engines (strikes and forwards on the index fixing), its validation,
// the expiry rule and what marks the results stale.

#include "instruments/capfloor.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cashflows/iborleg.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "null.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);  // a Monday
// Quarterly accrual dates, all TARGET business days; each coupon fixes two
// business days before its start: 15 Jan, 15 Apr, 15 Jul, 15 Oct 2024.
const std::vector<Date> leg_dates = {Date(17, 1, 2024), Date(17, 4, 2024), Date(17, 7, 2024), Date(17, 10, 2024),
                                     Date(17, 1, 2025)};
const std::vector<Date> fixing_dates = {Date(15, 1, 2024), Date(15, 4, 2024), Date(15, 7, 2024),
                                        Date(15, 10, 2024)};

// An engine that only keeps what it was given.
class RecordingEngine final : public CapFloorEngine {
  public:
    void calculate() override { results_.npv = 1.0; }
    const CapFloorArguments& given() const { return arguments_; }
};

class CapFloorTest : public ::testing::Test {
  protected:
    CapFloorTest() { settings->set_evaluation_date(today); }

    CapFloorLeg leg(double gearing = 1.0, double spread = 0.0) const {
        return IborLeg(Schedule(leg_dates), euribor).with_notional(100.0).with_gearing(gearing).with_spread(spread)
            .build();
    }
    static CapFloorArguments fresh_block() { return CapFloorArguments(); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
    std::shared_ptr<IborIndex> euribor = Euribor::three_months(curve, settings);
};

TEST_F(CapFloorTest, StrikeListsArePaddedForTheKindOnly) {
    const CapFloorLeg coupons = leg();
    const auto padded = CapFloor::cap(coupons, {0.02, 0.03}, settings);
    EXPECT_EQ(padded->cap_rates(), (std::vector<double>{0.02, 0.03, 0.03, 0.03}));
    EXPECT_TRUE(padded->floor_rates().empty());
    // The coupons are the caller's own objects.
    ASSERT_EQ(padded->leg().size(), 4u);
    EXPECT_EQ(padded->leg()[2], coupons[2]);

    const std::vector<double> six = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06};
    const auto longer = CapFloor::cap(coupons, six, settings);
    EXPECT_EQ(longer->cap_rates(), six);
    CapFloorArguments block;
    longer->setup_arguments(block);
    EXPECT_EQ(block.cap_rates, (std::vector<double>{0.01, 0.02, 0.03, 0.04}));

    // A floor stores the cap list as given and hands no cap rates over.
    const auto floor = CapFloor::floor(coupons, {0.01}, settings);
    EXPECT_TRUE(floor->cap_rates().empty());
    floor->setup_arguments(block);
    EXPECT_EQ(block.cap_floor_type, CapFloorType::Floor);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(is_null(block.cap_rates[i]));
        EXPECT_EQ(block.floor_rates[i], 0.01);
    }

    struct Case {
        CapFloorType type;
        std::vector<double> caps;
        std::vector<double> floors;
        const char* message;
    } refused[] = {
        {CapFloorType::Cap, {}, {0.01}, "no cap rates given"},
        {CapFloorType::Floor, {0.01}, {}, "no floor rates given"},
        // Both empty: the cap list is checked first.
        {CapFloorType::Collar, {}, {}, "no cap rates given"},
        {CapFloorType::Collar, {0.05}, {}, "no floor rates given"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(error_text([&] { CapFloor(c.type, coupons, c.caps, c.floors, settings); }), c.message)
            << c.type;
    // A refused cap/floor registers nothing with the coupons.
    EXPECT_EQ(coupons[0]->observable().observer_count(), 3u);  // the three caps/floors above
}

TEST_F(CapFloorTest, ArgumentsAreOnTheIndexFixing) {
    // rate = 2 x fixing + 0.01: a cap rate of 0.05 is a fixing strike of 0.02.
    const auto collar = CapFloor::collar(leg(2.0, 0.01), {0.05}, {0.03}, settings);
    CapFloorArguments block;
    collar->setup_arguments(block);
    EXPECT_NO_THROW(block.validate());
    EXPECT_EQ(block.cap_floor_type, CapFloorType::Collar);
    ASSERT_EQ(block.end_dates.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const IborCoupon& coupon = *collar->leg()[i];
        EXPECT_EQ(block.start_dates[i], leg_dates[i]);
        EXPECT_EQ(block.end_dates[i], leg_dates[i + 1]);
        EXPECT_EQ(block.fixing_dates[i], fixing_dates[i]);
        // Actual/360 over the accrual period.
        const double days = static_cast<double>(leg_dates[i + 1].serial_number() - leg_dates[i].serial_number());
        EXPECT_DOUBLE_EQ(block.accrual_times[i], days / 360.0);
        EXPECT_EQ(block.nominals[i], 100.0);
        EXPECT_EQ(block.gearings[i], 2.0);
        EXPECT_DOUBLE_EQ(block.cap_rates[i], 0.02);
        EXPECT_DOUBLE_EQ(block.floor_rates[i], 0.01);
        EXPECT_DOUBLE_EQ(block.forwards[i], coupon.index_fixing());
        EXPECT_DOUBLE_EQ(block.forwards[i], (coupon.rate() - 0.01) / 2.0);
    }
}

TEST_F(CapFloorTest, CouponsPaidBeforeTodayHaveNoForward) {
    // After the second payment; the third coupon fixed on 15 Jul 2024.
    settings->set_evaluation_date(Date(22, 7, 2024));
    euribor->add_fixing(Date(15, 7, 2024), 0.035);
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    CapFloorArguments block;
    cap->setup_arguments(block);
    EXPECT_TRUE(is_null(block.forwards[0]));
    EXPECT_TRUE(is_null(block.forwards[1]));
    EXPECT_DOUBLE_EQ(block.forwards[2], 0.035);
    EXPECT_FALSE(is_null(block.forwards[3]));
    // Everything else is still there for the paid coupons.
    EXPECT_EQ(block.fixing_dates[0], fixing_dates[0]);
    EXPECT_EQ(block.cap_rates[0], 0.03);
    EXPECT_EQ(block.nominals[1], 100.0);
    EXPECT_EQ(block.gearings[1], 1.0);
    EXPECT_GT(block.accrual_times[1], 0.0);

    // A live coupon whose past fixing is missing fails the filling.
    const auto missing = std::make_shared<Settings>();
    missing->set_evaluation_date(Date(22, 7, 2024));
    const auto bare_index = Euribor::three_months(curve, missing);
    const auto unfixed =
        CapFloor::cap(IborLeg(Schedule(leg_dates), bare_index).with_notional(1.0).build(), {0.03}, missing);
    const std::string message = error_text([&] { unfixed->setup_arguments(block); });
    EXPECT_EQ(message.rfind("Missing " + bare_index->name() + " fixing", 0), 0u) << message;
}

TEST_F(CapFloorTest, ExpiresWhenEveryCouponHasBeenPaid) {
    const Date last_payment = leg_dates.back();
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    struct Case {
        Date evaluation;
        std::optional<bool> todays_cash_flows;
        bool reference_date_events;
        bool expired;
    } cases[] = {
        {Date(16, 1, 2025), std::nullopt, false, false},
        {last_payment, std::nullopt, false, true},
        {last_payment, true, false, false},
        {last_payment, std::nullopt, true, false},
        // Today's flag takes over from the reference-date setting.
        {last_payment, false, true, true},
        {Date(20, 1, 2025), true, true, true},
    };
    for (const Case& c : cases) {
        settings->set_evaluation_date(c.evaluation);
        settings->set_include_todays_cash_flows(c.todays_cash_flows);
        settings->set_include_reference_date_events(c.reference_date_events);
        EXPECT_EQ(cap->is_expired(), c.expired) << c.evaluation;
    }

    // Live on its last payment date: that coupon still gets a forward.
    settings->set_evaluation_date(last_payment);
    settings->set_include_todays_cash_flows(true);
    settings->set_include_reference_date_events(false);
    euribor->add_fixing(fixing_dates[3], 0.031);
    CapFloorArguments block;
    cap->setup_arguments(block);
    EXPECT_DOUBLE_EQ(block.forwards[3], 0.031);

    // Expired: fixed results without an engine.
    settings->set_include_todays_cash_flows(std::nullopt);
    EXPECT_EQ(cap->npv(), 0.0);
    EXPECT_EQ(cap->error_estimate(), 0.0);
}

TEST_F(CapFloorTest, AnEmptyLegHasExpiredWithoutAnEvaluationDate) {
    const auto bare = std::make_shared<Settings>();
    const auto empty = CapFloor::cap({}, {0.03}, bare);
    EXPECT_TRUE(empty->is_expired());
    EXPECT_EQ(empty->npv(), 0.0);
    EXPECT_EQ(empty->error_estimate(), 0.0);
    EXPECT_TRUE(empty->additional_results().empty());

    // A live leg needs the date: first for the expiry test, then to fill.
    const auto cap = CapFloor::cap(leg(), {0.03}, bare);
    EXPECT_EQ(error_text([&] { cap->npv(); }), "no evaluation date set: an event needs a reference date");
    CapFloorArguments block;
    EXPECT_EQ(error_text([&] { cap->setup_arguments(block); }),
              "no evaluation date set: a cap/floor needs a reference date");
}

TEST_F(CapFloorTest, ValidationReportsTheFirstMismatch) {
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    CapFloorArguments filled;
    cap->setup_arguments(filled);

    CapFloorArguments untyped = filled;
    untyped.cap_floor_type.reset();
    EXPECT_EQ(error_text([&] { untyped.validate(); }), "cap/floor type not set");

    struct Case {
        void (*shorten)(CapFloorArguments&);
        const char* message;
    } cases[] = {
        {[](CapFloorArguments& a) { a.start_dates.pop_back(); }, "start-date count mismatch"},
        {[](CapFloorArguments& a) { a.fixing_dates.pop_back(); }, "fixing-date count mismatch"},
        {[](CapFloorArguments& a) { a.accrual_times.pop_back(); }, "accrual-time count mismatch"},
        {[](CapFloorArguments& a) { a.cap_rates.pop_back(); }, "cap-rate count mismatch"},
        {[](CapFloorArguments& a) { a.floor_rates.pop_back(); }, "floor-rate count mismatch"},
        {[](CapFloorArguments& a) { a.forwards.pop_back(); }, "forward count mismatch"},
        {[](CapFloorArguments& a) { a.gearings.pop_back(); }, "gearing count mismatch"},
        {[](CapFloorArguments& a) { a.nominals.pop_back(); }, "nominal count mismatch"},
    };
    for (const Case& c : cases) {
        CapFloorArguments block = filled;
        c.shorten(block);
        EXPECT_EQ(error_text([&] { block.validate(); }), c.message);
    }
    // Every list but the end dates short: the start dates are named.
    CapFloorArguments short_everywhere = filled;
    for (const Case& c : cases) c.shorten(short_everywhere);
    EXPECT_EQ(error_text([&] { short_everywhere.validate(); }), "start-date count mismatch");
}

TEST_F(CapFloorTest, ValuationNeedsACapFloorEngine) {
    const auto cap = CapFloor::cap(leg(), {0.03}, settings);
    EXPECT_EQ(error_text([&] { cap->npv(); }), "null pricing engine");

    // An engine of another instrument.
    class OtherArguments final : public PricingEngineArguments {
      public:
        void validate() const override {}
    };
    class OtherEngine final : public GenericEngine<OtherArguments, InstrumentResults> {
      public:
        void calculate() override {}
    };
    cap->set_pricing_engine(std::make_shared<OtherEngine>());
    EXPECT_EQ(error_text([&] { cap->npv(); }), "wrong argument type");

    const auto engine = std::make_shared<RecordingEngine>();
    cap->set_pricing_engine(engine);
    EXPECT_EQ(cap->npv(), 1.0);
    EXPECT_EQ(engine->given().cap_floor_type, CapFloorType::Cap);
    EXPECT_EQ(engine->given().end_dates.size(), 4u);
}

TEST_F(CapFloorTest, CouponsAndTheEvaluationDateMarkTheResultsStale) {
    const CapFloorLeg coupons = leg();
    const auto cap = CapFloor::cap(coupons, {0.03}, settings);
    cap->set_pricing_engine(std::make_shared<RecordingEngine>());
    cap->npv();
    ASSERT_TRUE(cap->is_calculated());
    // A new fixing reaches the cap through its coupons' index.
    euribor->add_fixing(Date(12, 1, 2024), 0.03);
    EXPECT_FALSE(cap->is_calculated());
    cap->npv();
    // A relinked forwarding curve too.
    curve.link_to(std::make_shared<FlatForward>(today, 0.04, DayCounter::actual365_fixed()));
    EXPECT_FALSE(cap->is_calculated());
    cap->npv();
    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_FALSE(cap->is_calculated());
}

}  // namespace
