/*
 * Builds the three exercise schedules. Each derived constructor turns its arguments into a date
 * list. The helpers below check and order that list before the base stores it with the kind and
 * the payoff flag. Also supplies the text forms of ExerciseType for messages and streams.
 */
#include "exercise.hpp"

#include <algorithm>
#include <ostream>
#include <utility>

#include "errors.hpp"

namespace kestrone {

std::string_view to_string(ExerciseType type) noexcept {
    switch (type) {
        case ExerciseType::American:
            return "American";
        case ExerciseType::Bermudan:
            return "Bermudan";
        case ExerciseType::European:
            return "European";
    }
    // Reached only for a value outside the three enumerators, e.g. one cast from a raw byte.
    return "Unknown";
}

// Found by format's argument-dependent lookup, so an ExerciseType can appear in messages.
void format_value(std::string& out, ExerciseType type) { out += to_string(type); }

std::ostream& operator<<(std::ostream& out, ExerciseType type) { return out << to_string(type); }

Exercise::Exercise(ExerciseType kind, std::vector<Date> dates, bool payoff_at_expiry)
    : dates_(std::move(dates)), kind_(kind), payoff_at_expiry_(payoff_at_expiry) {}

Date Exercise::last_date() const {
    // Only a stop: every public constructor supplies at least one date.
    KS_STOP_UNLESS(!dates_.empty(), "no exercise date given (implementors guarantee at least one)");
    return dates_.back();
}

EuropeanExercise::EuropeanExercise(Date date) : Exercise(ExerciseType::European, {date}, false) {}

namespace {

std::vector<Date> ordered(Date earliest, Date latest) {
    // Runs inside the member-initializer list, so a bad pair throws before the base is
    // constructed.
    KS_REQUIRE(earliest <= latest, "earliest > latest exercise date");
    return {earliest, latest};
}

std::vector<Date> sorted(std::vector<Date> dates) {
    KS_REQUIRE(!dates.empty(), "no exercise date given");
    // A stable sort keeps duplicate dates in their given relative order.
    std::stable_sort(dates.begin(), dates.end());
    return dates;
}

}  // namespace

AmericanExercise::AmericanExercise(Date earliest, Date latest)
    : Exercise(ExerciseType::American, ordered(earliest, latest), false) {}

BermudanExercise::BermudanExercise(std::vector<Date> dates, bool payoff_at_expiry)
    : Exercise(ExerciseType::Bermudan, sorted(std::move(dates)), payoff_at_expiry) {}

}  // namespace kestrone
