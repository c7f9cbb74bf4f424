#pragma once
// Exercise schedules: the dates on which the holder of an option may exercise
// it.
//
// European: one date. Bermudan: a finite list of dates, ascending, duplicates
// kept. American: any day from an earliest to a latest date, held as the
// two-element list (earliest, latest). Schedules are immutable and shared by
// `std::shared_ptr<const Exercise>`: an instrument, the argument block of its
// engine and a Python object may all hold one schedule. The consumers make
// their own checks on the kind and the dates (the closed-form swaption engines
// accept only European schedules; a swaption has expired once its last date
// has occurred).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "time/date.hpp"

namespace kestrone {

enum class ExerciseType : std::uint8_t {
    American = 0,
    Bermudan = 1,
    European = 2,
};

// "American", "Bermudan" or "European".
std::string_view to_string(ExerciseType type) noexcept;
void format_value(std::string& out, ExerciseType type);
std::ostream& operator<<(std::ostream& out, ExerciseType type);

class Exercise {
  public:
    virtual ~Exercise() = default;
    Exercise(const Exercise&) = delete;
    Exercise& operator=(const Exercise&) = delete;

    ExerciseType kind() const noexcept { return kind_; }
    // Never empty, ascending.
    const std::vector<Date>& dates() const noexcept { return dates_; }
    Date last_date() const;
    // True when an exercised option pays at expiry rather than on the
    // exercise date; always false for a European schedule.
    bool payoff_at_expiry() const noexcept { return payoff_at_expiry_; }

  protected:
    // The kinds guarantee a non-empty, ascending list.
    Exercise(ExerciseType kind, std::vector<Date> dates, bool payoff_at_expiry);

  private:
    std::vector<Date> dates_;
    ExerciseType kind_;
    bool payoff_at_expiry_;
};

class EuropeanExercise final : public Exercise {
  public:
    // No check is made on the date.
    explicit EuropeanExercise(Date date);
};

class AmericanExercise final : public Exercise {
  public:
    // Throws "earliest > latest exercise date"; equal dates are accepted (and
    // listed twice). The payoff is never at expiry.
    AmericanExercise(Date earliest, Date latest);

    Date earliest() const noexcept { return dates().front(); }
    Date latest() const noexcept { return dates().back(); }
};

class BermudanExercise final : public Exercise {
  public:
    // Sorts the dates (stably) and keeps them all, duplicates included;
    // throws "no exercise date given" for an empty list. Nothing else is
    // checked: null dates and dates in the past are accepted.
    explicit BermudanExercise(std::vector<Date> dates, bool payoff_at_expiry = false);
};

}  // namespace kestrone
