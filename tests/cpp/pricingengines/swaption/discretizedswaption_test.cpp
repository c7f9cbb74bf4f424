#include "pricingengines/swaption/discretizedswaption.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/overnight.hpp"
#include "instruments/makeois.hpp"
#include "instruments/vanillaswap.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using Dates = std::vector<Date>;
using Flags = std::vector<bool>;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

TEST(DiscretizedSwaption, SnappingOntoExerciseDates) {
    const Date d0 = today + 365;
    const Date d1 = d0 + 182;
    const Date d2 = d1 + 182;
    struct Case {
        Dates dates;
        Dates exercises;
        Dates snapped;
        Flags flags;
        std::string error;
    } cases[] = {
        // Three days later: the period's start moves later, its flag is set.
        {{d0, d1, d2}, {d1 + 3}, {d0, d1 + 3, d2}, {false, true}, ""},
        // Three days earlier: moved, flag clear.
        {{d0, d1, d2}, {d1 - 3}, {d0, d1 - 3, d2}, {false, false}, ""},
        // A week is the limit, either way.
        {{d0, d1, d2}, {d0 - 7, d1 + 7}, {d0 - 7, d1 + 7, d2}, {false, true}, ""},
        {{d0, d1, d2}, {d0 - 8, d1 + 8}, {d0, d1, d2}, {false, false}, ""},
        // On the date: nothing moves and no flag changes.
        {{d0, d1, d2}, {d1}, {d0, d1, d2}, {false, false}, ""},
        // The last date never moves.
        {{d0, d1, d2}, {d2 - 2}, {d0, d1, d2}, {false, false}, ""},
        // Later exercise dates see the moved dates: d1 + 11 is six days from
        // d1 + 5.
        {{d0, d1, d2}, {d1 + 5, d1 + 11}, {d0, d1 + 11, d2}, {false, true}, ""},
        // A flag once set stays set.
        {{d0, d1, d2}, {d1 + 2, d1 - 3}, {d0, d1 - 3, d2}, {false, true}, ""},
        {{d0, d0 + 4, d2}, {d0 + 2}, {}, {}, "snapped swap schedule must remain strictly increasing"},
        {{d0}, {d0}, {}, {}, "swap schedule requires at least two dates"},
    };
    for (const Case& c : cases) {
        Dates dates = c.dates;
        Flags flags;
        const std::string text = error_text([&] { flags = DiscretizedSwaption::snap_schedule(dates, c.exercises); });
        if (c.error.empty()) {
            EXPECT_EQ(text, "<no error>");
            EXPECT_EQ(dates, c.snapped);
            EXPECT_EQ(flags, c.flags);
        } else {
            EXPECT_EQ(text, c.error);
        }
    }
}

// A swap of four annual coupons of 5% from a year from today against
// Euribor 1Y, dates 365 days apart.
class DiscretizedSwaptionTest : public ::testing::Test {
  protected:
    DiscretizedSwaptionTest() { settings->set_evaluation_date(today); }

    SwaptionArguments arguments(std::shared_ptr<FixedVsFloatingSwap> swap,
                                std::shared_ptr<const Exercise> exercise) const {
        const Swaption swaption(std::move(swap), std::move(exercise), SettlementType::Physical,
                                SettlementMethod::PhysicalOTC, settings);
        SwaptionArguments a;
        swaption.setup_arguments(a);
        return a;
    }
    std::shared_ptr<FixedVsFloatingSwap> swap() const {
        Dates dates;
        for (int k = 0; k <= 4; ++k) dates.push_back(today + 365 * (k + 1));
        return VanillaSwap(SwapType::Payer, 1.0, Schedule(dates), 0.05, act365, Schedule(dates), euribor, 0.0,
                           DayCounter::actual360(), std::nullopt, settings)
            .into_fixed_vs_floating();
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.05, act365)};
    std::shared_ptr<IborIndex> euribor = Euribor::make(Period(1, TimeUnit::Years), curve, settings);
};

TEST_F(DiscretizedSwaptionTest, FailuresAtConstruction) {
    const auto european = std::make_shared<EuropeanExercise>(today + 365);
    SwaptionArguments no_exercise = arguments(swap(), european);
    no_exercise.exercise = nullptr;
    no_exercise.swap = nullptr;
    SwaptionArguments no_swap = arguments(swap(), european);
    no_swap.swap = nullptr;
    const auto ois = MakeOIS(Period(5, TimeUnit::Years), Estr::make(curve, settings), 0.03,
                             Period(0, TimeUnit::Days), settings)
                         .build();
    const auto null_date = std::make_shared<BermudanExercise>(Dates{today + 365, Date()});
    struct Case {
        SwaptionArguments a;
        std::string message;
    } cases[] = {
        {no_exercise, "exercise not set"},
        {no_swap, "source swap not set"},
        {arguments(ois, european), "date snapping requires a vanilla Ibor swap"},
        {arguments(swap(), null_date), "null exercise date"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { DiscretizedSwaption(c.a, today, act365, *settings); }), c.message);
}

TEST_F(DiscretizedSwaptionTest, ExerciseTimesAndMandatoryTimes) {
    // Exercise dates a month ago, in a year and in two years: the past one
    // is kept among the exercise times but is not mandatory.
    const auto exercise = std::make_shared<BermudanExercise>(Dates{today - 73, today + 365, today + 730});
    const DiscretizedSwaption option(arguments(swap(), exercise), today, act365, *settings);
    EXPECT_EQ(option.exercise_times(), (std::vector<double>{-0.2, 1.0, 2.0}));
    EXPECT_EQ(option.exercise_kind(), ExerciseType::Bermudan);
    EXPECT_EQ(option.last_payment(), 5.0);
    std::vector<double> expected = option.underlying().mandatory_times();
    expected.insert(expected.end(), {1.0, 2.0});
    EXPECT_EQ(option.mandatory_times(), expected);
    // The underlying is the payer swap rebuilt on the (unmoved) dates.
    EXPECT_EQ(option.underlying().swap_type(), SwapType::Payer);
    EXPECT_EQ(option.underlying().fixed_reset_times(), (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
}

}  // namespace
