/*
 * Israeli market calendars are derived from one table of six yearly Jewish-holiday anchors for
 * 2000 to 2050. The table is validated at compile time and converted into day-of-year numbers.
 * Each market predicate then tests a date's day_of_year against an anchor plus a fixed offset. The
 * Tel Aviv predicate uses anchors alone, while the two fixing predicates add Gregorian days and
 * one-off closings to a shared anchor test; all three calendars carry the same year check.
 */
#include "time/calendars/israel.hpp"

#include <array>
#include <cstddef>

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;
using enum Weekday;

// ---- Jewish holidays --------------------------------------------------------
//
// Every Jewish holiday the markets close for is a fixed number of days from
// one of six dates of the year (Purim, the first day of Passover, Independence
// Day as observed, Shavuot, Tisha B'Av and the first day of Rosh Hashanah),
// tabulated here for 2000 to 2050.

constexpr int first_anchor_year = 2000;
// Last anchored year; anchor_rows needs a row for every year up to it, or the static_assert on the
// rows fails at compile time.
constexpr int horizon = 2050;

// A month and day with no year. The year of its row is needed to validate it and to turn it into a
// day of the year, where leap years shift every date after February.
struct MonthDay {
    Month month;
    int day;
};

// One Gregorian year's anchors, in the order the predicates read them; each must fall within the
// row's own year.
struct AnchorRow {
    int year;
    MonthDay purim, passover, independence_day, shavuot, tisha_bav, rosh_hashanah;
};

// Rows run in consecutive years from first_anchor_year with no gaps, because anchors_of finds a
// year by subtracting first_anchor_year rather than by searching.
constexpr AnchorRow anchor_rows[] = {
    {2000, {March, 21}, {April, 20}, {May, 10}, {June, 9}, {August, 10}, {September, 30}},
    // Rosh Hashanah falls 163 days after Passover every year: Tuesday 18 September.
    {2001, {March, 9}, {April, 8}, {April, 26}, {May, 28}, {July, 29}, {September, 18}},
    {2002, {February, 26}, {March, 28}, {April, 17}, {May, 17}, {July, 18}, {September, 7}},
    {2003, {March, 18}, {April, 17}, {May, 7}, {June, 6}, {August, 7}, {September, 27}},
    {2004, {March, 7}, {April, 6}, {April, 27}, {May, 26}, {July, 27}, {September, 16}},
    {2005, {March, 25}, {April, 24}, {May, 12}, {June, 13}, {August, 14}, {October, 4}},
    {2006, {March, 14}, {April, 13}, {May, 3}, {June, 2}, {August, 3}, {September, 23}},
    {2007, {March, 4}, {April, 3}, {April, 24}, {May, 23}, {July, 24}, {September, 13}},
    {2008, {March, 21}, {April, 20}, {May, 8}, {June, 9}, {August, 10}, {September, 30}},
    {2009, {March, 10}, {April, 9}, {April, 29}, {May, 29}, {July, 30}, {September, 19}},
    {2010, {February, 28}, {March, 30}, {April, 20}, {May, 19}, {July, 20}, {September, 9}},
    {2011, {March, 20}, {April, 19}, {May, 10}, {June, 8}, {August, 9}, {September, 29}},
    {2012, {March, 8}, {April, 7}, {April, 26}, {May, 27}, {July, 29}, {September, 17}},
    {2013, {February, 24}, {March, 26}, {April, 16}, {May, 15}, {July, 16}, {September, 5}},
    {2014, {March, 16}, {April, 15}, {May, 6}, {June, 4}, {August, 5}, {September, 25}},
    {2015, {March, 5}, {April, 4}, {April, 23}, {May, 24}, {July, 26}, {September, 14}},
    {2016, {March, 24}, {April, 23}, {May, 12}, {June, 12}, {August, 14}, {October, 3}},
    {2017, {March, 12}, {April, 11}, {May, 2}, {May, 31}, {August, 1}, {September, 21}},
    {2018, {March, 1}, {March, 31}, {April, 19}, {May, 20}, {July, 22}, {September, 10}},
    {2019, {March, 21}, {April, 20}, {May, 9}, {June, 9}, {August, 11}, {September, 30}},
    {2020, {March, 10}, {April, 9}, {April, 29}, {May, 29}, {July, 30}, {September, 19}},
    {2021, {February, 26}, {March, 28}, {April, 15}, {May, 17}, {July, 18}, {September, 7}},
    {2022, {March, 17}, {April, 16}, {May, 5}, {June, 5}, {August, 7}, {September, 26}},
    {2023, {March, 7}, {April, 6}, {April, 26}, {May, 26}, {July, 27}, {September, 16}},
    {2024, {March, 24}, {April, 23}, {May, 14}, {June, 12}, {August, 13}, {October, 3}},
    {2025, {March, 14}, {April, 13}, {May, 1}, {June, 2}, {August, 3}, {September, 23}},
    {2026, {March, 3}, {April, 2}, {April, 22}, {May, 22}, {July, 23}, {September, 12}},
    {2027, {March, 23}, {April, 22}, {May, 12}, {June, 11}, {August, 12}, {October, 2}},
    {2028, {March, 12}, {April, 11}, {May, 2}, {May, 31}, {August, 1}, {September, 21}},
    {2029, {March, 1}, {March, 31}, {April, 19}, {May, 20}, {July, 22}, {September, 10}},
    {2030, {March, 19}, {April, 18}, {May, 8}, {June, 7}, {August, 8}, {September, 28}},
    {2031, {March, 9}, {April, 8}, {April, 29}, {May, 28}, {July, 29}, {September, 18}},
    {2032, {February, 26}, {March, 27}, {April, 15}, {May, 16}, {July, 18}, {September, 6}},
    {2033, {March, 15}, {April, 14}, {May, 4}, {June, 3}, {August, 4}, {September, 24}},
    {2034, {March, 5}, {April, 4}, {April, 25}, {May, 24}, {July, 25}, {September, 14}},
    {2035, {March, 25}, {April, 24}, {May, 15}, {June, 13}, {August, 14}, {October, 4}},
    {2036, {March, 13}, {April, 12}, {May, 1}, {June, 1}, {August, 3}, {September, 22}},
    {2037, {March, 1}, {March, 31}, {April, 21}, {May, 20}, {July, 21}, {September, 10}},
    // 5 Iyar is Monday 10 May; as every year since 2004, the holiday moves to the Tuesday.
    {2038, {March, 21}, {April, 20}, {May, 11}, {June, 9}, {August, 10}, {September, 30}},
    {2039, {March, 10}, {April, 9}, {April, 28}, {May, 29}, {July, 31}, {September, 19}},
    {2040, {February, 28}, {March, 29}, {April, 18}, {May, 18}, {July, 19}, {September, 8}},
    {2041, {March, 17}, {April, 16}, {May, 7}, {June, 5}, {August, 6}, {September, 26}},
    {2042, {March, 6}, {April, 5}, {April, 24}, {May, 25}, {July, 27}, {September, 15}},
    {2043, {March, 26}, {April, 25}, {May, 14}, {June, 14}, {August, 16}, {October, 5}},
    {2044, {March, 13}, {April, 12}, {May, 3}, {June, 1}, {August, 2}, {September, 22}},
    {2045, {March, 3}, {April, 2}, {April, 20}, {May, 22}, {July, 23}, {September, 12}},
    {2046, {March, 22}, {April, 21}, {May, 10}, {June, 10}, {August, 12}, {October, 1}},
    {2047, {March, 12}, {April, 11}, {May, 1}, {May, 31}, {August, 1}, {September, 21}},
    {2048, {February, 28}, {March, 29}, {April, 16}, {May, 18}, {July, 19}, {September, 8}},
    {2049, {March, 18}, {April, 17}, {May, 6}, {June, 6}, {August, 8}, {September, 27}},
    {2050, {March, 8}, {April, 7}, {April, 27}, {May, 27}, {July, 28}, {September, 17}},
};

// The date must be a real calendar day of that year: month 1 to 12 and a day no more than the
// month's length, so 29 February passes only in a leap year such as 2048.
constexpr bool is_valid_anchor(int year, MonthDay date) {
    return month_index(date.month) >= 1 && month_index(date.month) <= 12 && date.day >= 1 &&
           date.day <= Date::month_length(date.month, year);
}

// Fails on a wrong row count, a year out of sequence, or an anchor that is not a real date, so any
// of these is caught before the table is ever read.
constexpr bool anchor_rows_are_valid() {
    constexpr std::size_t years = horizon - first_anchor_year + 1;
    if (std::size(anchor_rows) != years) return false;
    for (std::size_t i = 0; i < years; ++i) {
        const AnchorRow& r = anchor_rows[i];
        // Row i must hold year first_anchor_year + i; for example, index 38 must be 2038.
        if (r.year != first_anchor_year + static_cast<int>(i)) return false;
        for (MonthDay date : {r.purim, r.passover, r.independence_day, r.shavuot, r.tisha_bav, r.rosh_hashanah})
            if (!is_valid_anchor(r.year, date)) return false;
    }
    return true;
}
static_assert(anchor_rows_are_valid(), "one valid row per year, 2000 to 2050");

// The anchors as days of the year, so that a holiday row is one comparison.
struct Anchors {
    int purim, passover, independence_day, shavuot, tisha_bav, rosh_hashanah;
};

// Adds the day to the offset stored in date_tables::month_offsets for this year's leap flag and
// the zero-based month. The result must use the same numbering as DayFields::day_of_year, or on
// would compare mismatched days.
constexpr int day_of_year(int year, MonthDay date) {
    return date_tables::month_offsets[Date::is_leap(year)][month_index(date.month) - 1] + date.day;
}

// Fills anchors index for index with anchor_rows, so anchors[i] belongs to year first_anchor_year
// + i, the layout anchors_of depends on.
constexpr std::array<Anchors, std::size(anchor_rows)> make_anchors() {
    std::array<Anchors, std::size(anchor_rows)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const AnchorRow& r = anchor_rows[i];
        out[i] = Anchors{day_of_year(r.year, r.purim),          day_of_year(r.year, r.passover),
                         day_of_year(r.year, r.independence_day), day_of_year(r.year, r.shavuot),
                         day_of_year(r.year, r.tisha_bav),      day_of_year(r.year, r.rosh_hashanah)};
    }
    return out;
}

constexpr std::array<Anchors, std::size(anchor_rows)> anchors = make_anchors();

// Only for years first_anchor_year..horizon.
const Anchors& anchors_of(int year) { return anchors[static_cast<std::size_t>(year - first_anchor_year)]; }

// The anchor + offset days. Every offset used keeps the day within its year.
constexpr bool on(const DayFields& d, int anchor, int offset = 0) { return d.day_of_year == anchor + offset; }

// Must be true before anchors_of is called: tel_aviv_holiday and fixing_jewish_holiday return
// false first otherwise, since a year outside 2000 to 2050 would index outside anchors.
bool has_anchors(const DayFields& d) { return in_years(d, first_anchor_year, horizon); }

// The year check all three calendars share: it gives require_within_horizon the year and the 2050
// horizon.
void require_tabulated_year(int year) { require_within_horizon("Israel Jewish", horizon, year); }

// ---- The markets ------------------------------------------------------------

// The exchange closes for Jewish holidays only; the eves of Passover and
// Shavuot stopped closing it after 2020, that of Rosh Hashanah after 2019.
bool tel_aviv_holiday(const DayFields& d) {
    // Before 2000 nothing is a holiday here, so the Tel Aviv calendar then closes on its weekend
    // alone.
    if (!has_anchors(d)) return false;
    const Anchors& a = anchors_of(d.year);
    // Offsets count days of the year, so they cross month ends. In 2025, with Passover on 13
    // April, +5 and +6 give 18 and 19 April; with Rosh Hashanah on 23 September, +9 gives Yom
    // Kippur on 2 October and +21 gives Simchat Torah on 14 October.
    return on(d, a.purim)
        || (d.year <= 2020 && on(d, a.passover, -1))  // Passover eve
        || on(d, a.passover)
        || on(d, a.passover, 5)                       // eve of the seventh day of Passover
        || on(d, a.passover, 6)                       // seventh day of Passover
        || on(d, a.independence_day, -1)              // Memorial Day
        || on(d, a.independence_day)
        || (d.year <= 2020 && on(d, a.shavuot, -1))   // Shavuot eve
        || on(d, a.shavuot)
        || on(d, a.tisha_bav)
        || (d.year <= 2019 && on(d, a.rosh_hashanah, -1))  // Rosh Hashanah eve
        || on(d, a.rosh_hashanah) || on(d, a.rosh_hashanah, 1)
        || on(d, a.rosh_hashanah, 8) || on(d, a.rosh_hashanah, 9)    // Yom Kippur eve and Yom Kippur
        || on(d, a.rosh_hashanah, 13) || on(d, a.rosh_hashanah, 14)  // Sukkot eve and Sukkot
        || on(d, a.rosh_hashanah, 20) || on(d, a.rosh_hashanah, 21); // Simchat Torah eve and Simchat Torah
}

// The Jewish holidays of the two fixings; SHIR also closes on the eves of
// Rosh Hashanah and Yom Kippur.
bool fixing_jewish_holiday(const DayFields& d, bool with_eves) {
    // The same guard as Tel Aviv, so shir_holiday and telbor_holiday get no anchor closings
    // outside 2000 to 2050 but keep their Gregorian rows.
    if (!has_anchors(d)) return false;
    // Compared with the exchange, both fixings also close on the day after Purim and on Passover
    // eve in every year. They do not close on the eve of the seventh day of Passover, Memorial
    // Day, Shavuot eve, or the Sukkot and Simchat Torah eves.
    const Anchors& a = anchors_of(d.year);
    return on(d, a.purim) || on(d, a.purim, 1)
        || on(d, a.passover, -1) || on(d, a.passover)
        || on(d, a.passover, 6)                         // seventh day of Passover
        || on(d, a.independence_day)
        || on(d, a.shavuot)
        || on(d, a.tisha_bav)
        || (with_eves && on(d, a.rosh_hashanah, -1))
        || on(d, a.rosh_hashanah) || on(d, a.rosh_hashanah, 1)
        || (with_eves && on(d, a.rosh_hashanah, 8))     // Yom Kippur eve
        || on(d, a.rosh_hashanah, 9)                    // Yom Kippur
        || on(d, a.rosh_hashanah, 14)                   // Sukkot
        || on(d, a.rosh_hashanah, 21);                  // Simchat Torah
}

// Telbor's announced closings in 2019 and 2020 that no rule covers, matched by exact date.
constexpr OneOffDate telbor_closings[] = {
    {2019, April, 9},  {2019, April, 22}, {2019, September, 17}, {2020, March, 2},
    {2020, April, 10}, {2020, April, 13}, {2020, May, 8},
};

// Closes on the last Monday of May in every year except 2002 and 2012, and on 26 December only in
// the anchored years 2000 to 2050; its Jewish rows come without the two eves.
bool telbor_holiday(const DayFields& d) {
    return fixing_jewish_holiday(d, false)
        || is_date(d, 1, January)
        || (d.year != 2002 && d.year != 2012 && is_last_weekday(d, Monday, May))
        || is_date(d, 25, December)
        || (has_anchors(d) && is_date(d, 26, December))
        || is_one_off(d, telbor_closings);
}

// SHIR's announced closings of 2022 to 2024, matched by exact date.
constexpr OneOffDate shir_closings[] = {
    {2022, June, 3}, {2022, November, 1}, {2023, January, 2}, {2023, April, 10}, {2024, February, 27},
};

// Unlike Telbor, SHIR closes on Good Friday and on 26 December in every year, adds the Rosh
// Hashanah and Yom Kippur eves, and skips the last Monday of May only in 2022.
bool shir_holiday(const DayFields& d) {
    return fixing_jewish_holiday(d, true)
        || is_date(d, 1, January)
        || is_good_friday(d)
        || (d.year != 2022 && is_last_weekday(d, Monday, May))
        || is_date(d, 25, December)
        || is_date(d, 26, December)
        || is_one_off(d, shir_closings);
}

}  // namespace

// TASE and Settlement share the exchange predicate and the Tel Aviv weekend; both fixings use a
// Saturday-Sunday weekend.
Calendar israel(IsraelMarket market) {
    switch (market) {
        case IsraelMarket::Settlement:
        case IsraelMarket::TASE:
            return rule_set_calendar<"Tel Aviv stock exchange", tel_aviv_holiday, Weekend::TelAviv,
                                     require_tabulated_year>();
        case IsraelMarket::SHIR:
            return rule_set_calendar<"SHIR fixing calendar", shir_holiday, Weekend::SaturdaySunday,
                                     require_tabulated_year>();
        // Breaking out rather than returning means any code outside the enumeration also reaches
        // the Telbor calendar below.
        case IsraelMarket::Telbor:
            break;
    }
    return rule_set_calendar<"Telbor fixing calendar", telbor_holiday, Weekend::SaturdaySunday,
                             require_tabulated_year>();
}

}  // namespace kestrone::calendars
