#pragma once
// The rules a schedule generates its dates by.
//
// Backward and Forward roll from one end of the range to the other; Zero
// keeps the two ends; the ThirdWednesday rules move dates onto IMM
// Wednesdays; the twentieth family (Twentieth, TwentiethIMM, OldCDS, CDS,
// CDS2015) rolls on the twentieth of the month, the last four on the
// twentieth of March, June, September and December.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "time/date.hpp"

namespace kestrone {

enum class DateGeneration : std::uint8_t {
    Backward = 0,
    Forward = 1,
    Zero = 2,
    ThirdWednesday = 3,
    ThirdWednesdayInclusive = 4,
    Twentieth = 5,
    TwentiethIMM = 6,
    OldCDS = 7,
    CDS = 8,
    CDS2015 = 9,
};

// Twentieth, TwentiethIMM, OldCDS, CDS, CDS2015.
constexpr bool is_twentieth_rule(DateGeneration rule) noexcept {
    return static_cast<std::uint8_t>(rule) >= static_cast<std::uint8_t>(DateGeneration::Twentieth);
}
// The rules that roll only in March, June, September and December.
constexpr bool is_quarterly_twentieth_rule(DateGeneration rule) noexcept {
    return static_cast<std::uint8_t>(rule) >= static_cast<std::uint8_t>(DateGeneration::TwentiethIMM);
}
constexpr bool is_cds_rule(DateGeneration rule) noexcept {
    return rule == DateGeneration::CDS || rule == DateGeneration::CDS2015;
}

// "Backward", "CDS2015", ...: the names of the rules.
std::string_view date_generation_name(DateGeneration rule) noexcept;
void format_value(std::string& out, DateGeneration rule);
std::ostream& operator<<(std::ostream& out, DateGeneration rule);

// The first twentieth on or after the date (in a quarter month for the
// quarterly rules), and the last one on or before it.
Date next_twentieth(Date date, DateGeneration rule);
Date previous_twentieth(Date date, DateGeneration rule);

}  // namespace kestrone
