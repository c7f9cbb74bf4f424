#include "time/calendars/romania.hpp"

#include "time/calendars/ruleset.hpp"

namespace kestrone::calendars {

namespace {

using enum Month;

// Easter and Whitsun follow the Orthodox computus. Good Friday became a
// public holiday in 2018, Epiphany and St John the Baptist in 2024. Four more
// became public through later amendments of the Labour Code's list: Whit
// Monday and the Assumption from 2009 (Law 202 of 2008), Saint Andrew from
// 2012 (Law 147 of 2012) and Union Day from 2017 (Law 176 of 2016); the
// exchange closes on those four in every year, before their laws too.
template <bool BeforeTheLawsToo>
bool romanian_holiday(const DayFields& d) {
    const auto from = [&d](int first_year) { return BeforeTheLawsToo || d.year >= first_year; };
    return is_date(d, 1, January)
        || is_date(d, 2, January)
        || (d.year >= 2024 && is_date(d, 6, January))        // Epiphany
        || (d.year >= 2024 && is_date(d, 7, January))        // St John the Baptist
        || (from(2017) && is_date(d, 24, January))           // Union Day
        || (d.year >= 2018 && is_orthodox_easter_day(d, -3)) // Orthodox Good Friday
        || is_orthodox_easter_day(d, 0)
        || is_date(d, 1, May)
        || (d.year >= 2017 && is_date(d, 1, June))           // Children's Day
        || (from(2009) && is_orthodox_easter_day(d, 49))     // Orthodox Whit Monday
        || (from(2009) && is_date(d, 15, August))            // Assumption
        || (from(2012) && is_date(d, 30, November))          // Saint Andrew
        || is_date(d, 1, December)                           // National Day
        || is_date(d, 25, December)
        || is_date(d, 26, December);
}

constexpr OneOffDate exchange_closings[] = {
    {2014, December, 24},
    {2014, December, 31},
};

bool exchange_holiday(const DayFields& d) {
    return romanian_holiday<true>(d)
        || is_one_off(d, exchange_closings);
}

}  // namespace

Calendar romania(RomaniaMarket market) {
    if (market == RomaniaMarket::Public) return rule_set_calendar<"Romania", romanian_holiday<false>>();
    return rule_set_calendar<"Bucharest stock exchange", exchange_holiday>();
}

}  // namespace kestrone::calendars
