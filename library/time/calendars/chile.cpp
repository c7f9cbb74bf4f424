#include "time/calendars/chile.hpp"

#include <array>
#include <cstdint>

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// Indigenous Peoples' Day falls on the June solstice as observed in Chile,
// the 20th or the 21st. The years on the 21st, as runs first..last:
struct YearRun {
    int first;
    int last;
};
constexpr YearRun solstice_on_21st[] = {
    {2021, 2023}, {2026, 2027}, {2030, 2031}, {2034, 2035}, {2038, 2039}, {2042, 2043}, {2046, 2047},
    {2051, 2051}, {2055, 2055}, {2059, 2059}, {2063, 2063}, {2067, 2067}, {2071, 2071}, {2075, 2075},
    {2100, 2107}, {2109, 2111}, {2113, 2115}, {2117, 2119}, {2121, 2123}, {2125, 2127}, {2129, 2131},
    {2133, 2135}, {2138, 2139}, {2142, 2143}, {2146, 2147}, {2150, 2151}, {2154, 2155}, {2158, 2159},
    {2162, 2163}, {2166, 2167}, {2171, 2171}, {2175, 2175}, {2179, 2179}, {2183, 2183}, {2187, 2187},
    {2191, 2191}, {2195, 2195},
};

constexpr int first_solstice_year = 2021;

// One day of June per year 2021..2199, so that the test is one byte read.
constexpr std::array<std::uint8_t, 179> make_solstice_days() noexcept {
    std::array<std::uint8_t, 179> days{};
    days.fill(20);
    for (const YearRun& run : solstice_on_21st)
        for (int year = run.first; year <= run.last; ++year)
            days[static_cast<std::size_t>(year - first_solstice_year)] = 21;
    return days;
}
constexpr std::array<std::uint8_t, 179> solstice_days = make_solstice_days();
static_assert(first_solstice_year + solstice_days.size() - 1 == Date::max_year);

bool indigenous_peoples_day(const DayFields& d) {
    return d.year >= first_solstice_year && d.month == June &&
           d.day == solstice_days[static_cast<std::size_t>(d.year - first_solstice_year)];
}

// 31 October closes on its own day unless it is a Tuesday (the Friday before
// closes) or a Wednesday (the Friday after closes).
bool reformation_day(const DayFields& d) {
    return d.year >= 2008
        && ((is_date(d, 31, October) && d.weekday != Tuesday && d.weekday != Wednesday)
            || is_date_on(d, 27, October, Friday)
            || is_date_on(d, 2, November, Friday));
}

constexpr OneOffDate one_off_holidays[] = {
    {2017, April, 19},
    {2018, January, 16},
    {2022, September, 16},
};

bool santiago_holiday(const DayFields& d) {
    return is_date(d, 1, January)
        || (d.year >= 2017 && is_date_on(d, 2, January, Monday))
        || is_good_friday(d)
        || is_date(d, 1, May)
        || is_date(d, 21, May)  // Navy Day
        || (in_years(d, 2000, 2006) && is_easter_day(d, 56))  // Corpus Christi's Monday, until 16 July replaced it
        || indigenous_peoples_day(d)
        || is_weekday_between(d, Monday, June, 26, 29)  // Saint Peter and Saint Paul
        || is_date_on(d, 2, July, Monday)
        || (d.year >= 2007 && is_date(d, 16, July))  // Our Lady of Mount Carmel
        || is_date(d, 15, August)
        || (d.year >= 2007 && is_date_on(d, 17, September, Monday))
        || (d.year >= 2017 && is_date_on(d, 17, September, Friday))
        || is_date(d, 18, September)
        || is_date(d, 19, September)
        || (d.year >= 2007 && is_date_on(d, 20, September, Friday))
        || is_weekday_between(d, Monday, October, 9, 12)  // Meeting of Two Worlds
        || is_date_on(d, 15, October, Monday)
        || reformation_day(d)
        || is_date(d, 1, November)
        || is_date(d, 8, December)
        || is_date(d, 25, December)
        || is_date(d, 31, December)  // bank holiday
        || is_one_off(d, one_off_holidays);
}

}  // namespace

Calendar chile() { return rule_set_calendar<"Santiago Stock Exchange", santiago_holiday>(); }

}  // namespace kestrone::calendars
