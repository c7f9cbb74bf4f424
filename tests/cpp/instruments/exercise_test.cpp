/*
 * Checks the three exercise kinds through the shared Exercise interface. A table of cases, each
 * holding a reference to a built exercise and the kind, dates, last date and payoff flag it should
 * report, is walked in one loop. The American bounds and the enum's integer values are then
 * pinned. A second test checks the two constructor errors by message, and checks that a default
 * Date passes as a Bermudan entry.
 */
#include "exercise.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date d1(15, 1, 2025);
const Date d2(15, 7, 2025);
const Date d3(15, 1, 2026);

TEST(ExerciseTest, EachKindAnswersItsDatesAndFlag) {
    const EuropeanExercise european(d2);
    const AmericanExercise american(d1, d3);
    const AmericanExercise one_day(d2, d2);
    // The dates go in unsorted with d1 twice; the case table below shows the order the class hands
    // them back in.
    const BermudanExercise bermudan({d3, d1, d2, d1}, true);
    const BermudanExercise single({d2});
    struct Case {
        const Exercise& exercise;
        ExerciseType kind;
        std::vector<Date> dates;
        Date last;
        bool payoff_at_expiry;
    } cases[] = {
        {european, ExerciseType::European, {d2}, d2, false},
        {american, ExerciseType::American, {d1, d3}, d3, false},
        // Equal ends are accepted and listed twice.
        {one_day, ExerciseType::American, {d2, d2}, d2, false},
        // Sorted, the duplicate kept.
        {bermudan, ExerciseType::Bermudan, {d1, d1, d2, d3}, d3, true},
        // One date does not make a European schedule.
        {single, ExerciseType::Bermudan, {d2}, d2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.exercise.kind(), c.kind);
        EXPECT_EQ(c.exercise.dates(), c.dates);
        EXPECT_EQ(c.exercise.last_date(), c.last);
        EXPECT_EQ(c.exercise.payoff_at_expiry(), c.payoff_at_expiry);
    }
    EXPECT_EQ(american.earliest(), d1);
    EXPECT_EQ(american.latest(), d3);
    // The enum's integer order is fixed here, so reordering its members fails this test.
    EXPECT_EQ(static_cast<int>(ExerciseType::American), 0);
    EXPECT_EQ(static_cast<int>(ExerciseType::Bermudan), 1);
    EXPECT_EQ(static_cast<int>(ExerciseType::European), 2);
}

TEST(ExerciseTest, RefusesSchedulesWithoutAnOrderedDate) {
    // One day past d2 as the earliest date is enough to trip the ordering check.
    EXPECT_EQ(error_text([] { AmericanExercise(d2 + 1, d2); }), "earliest > latest exercise date");
    EXPECT_EQ(error_text([] { BermudanExercise(std::vector<Date>{}); }), "no exercise date given");
    // Nothing else is checked: a null date is a date like any other.
    EXPECT_EQ(BermudanExercise({d1, Date()}).dates().front(), Date());
}

}  // namespace
