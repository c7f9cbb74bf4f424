#include <gtest/gtest.h>

#include <vector>

#include "day_cases.hpp"
#include "errors.hpp"
#include "time/calendars/saudiarabia.hpp"

namespace {

using namespace kestrone;
using namespace kestrone::calendars;
using enum Weekday;
using kestrone::testing::B;
using kestrone::testing::expect_days;
using kestrone::testing::H;

TEST(SaudiArabiaCalendar, TadawulHolidaysAndWeekends) {
    const Calendar c = saudi_arabia();
    EXPECT_EQ(c.name(), "Tadawul");
    expect_days(c, {
                       {1, 5, 2022, Sunday, H},      // the day before Eid al-Fitr, 2 May 2022
                       {5, 5, 2022, Thursday, H},    // Eid al-Fitr + 3
                       {8, 5, 2022, Sunday, B},
                       {14, 7, 2022, Thursday, H},   // Eid al-Adha 10 July 2022 + 4
                       {17, 7, 2022, Sunday, B},
                       {11, 4, 1998, Saturday, H},   // Eid al-Adha 7 April 1998 + 4, a working Saturday then
                       {12, 4, 1998, Sunday, B},
                       {30, 12, 2006, Saturday, H},  // the window of Eid al-Adha 31 December 2006...
                       {2, 1, 2007, Tuesday, H},
                       {3, 1, 2007, Wednesday, H},   // ...runs into the next year
                       {6, 1, 2007, Saturday, B},
                       {23, 9, 2000, Saturday, H},   // National Day
                       {23, 9, 1997, Tuesday, H},
                       {23, 9, 2021, Thursday, H},
                       {26, 2, 2011, Saturday, H},   // two Saturday closings of 2011
                       {19, 3, 2011, Saturday, H},
                       {12, 3, 2011, Saturday, B},
                       {27, 6, 2013, Thursday, H},   // Thursday-Friday weekend up to 28 June 2013
                       {28, 6, 2013, Friday, H},
                       {29, 6, 2013, Saturday, H},   // Friday-Saturday from 29 June 2013
                       {30, 6, 2013, Sunday, B},
                       {4, 7, 2013, Thursday, B},
                       {5, 7, 2013, Friday, H},
                       {10, 4, 1997, Thursday, H},   // before the tables only the weekend and National Day
                       {12, 4, 1997, Saturday, B},
                       {31, 12, 2022, Saturday, H},
                       {22, 2, 2022, Tuesday, H},    // Founding Day, from 2022
                       {22, 2, 2021, Monday, B},
                   });
    EXPECT_TRUE(c.is_weekend(Date(27, 6, 2013)));
    EXPECT_TRUE(c.is_weekend(Date(29, 6, 2012)));   // a Friday: weekend under both conventions
    EXPECT_FALSE(c.is_weekend(Date(30, 6, 2012)));  // a Saturday before the change
    EXPECT_TRUE(c.rule()->is_weekend(Friday));
    EXPECT_TRUE(c.rule()->is_weekend(Saturday));
    EXPECT_FALSE(c.rule()->is_weekend(Thursday));
}

TEST(SaudiArabiaCalendar, RefusesDatesAfter2022) {
    const Calendar c = saudi_arabia();
    ASSERT_EQ(Date(1, 1, 2023).weekday(), Sunday);
    try {
        (void)c.is_business_day(Date(1, 1, 2023));
        FAIL() << "no error";
    } catch (const KestroneError& e) {
        EXPECT_EQ(e.message(),
                  "Saudi Arabia Islamic (Eid) holidays are tabulated only through 2022 (matching Kestrone); year "
                  "2023 is beyond the supported horizon");
    }
    // A Friday of 2023, a weekend day under any reading, is refused too.
    EXPECT_THROW((void)c.is_business_day(Date(6, 1, 2023)), KestroneError);
}

struct Eid {
    int day, month, year;
};

// The first days of the two Eids as published for the exchange.
const std::vector<Eid> eid_al_adha = {
    {7, 4, 1998},   {27, 3, 1999},  {16, 3, 2000},  {5, 3, 2001},   {23, 2, 2002},  {12, 2, 2003},  {1, 2, 2004},
    {21, 1, 2005},  {10, 1, 2006},  {31, 12, 2006}, {20, 12, 2007}, {8, 12, 2008},  {27, 11, 2009}, {16, 11, 2010},
    {6, 11, 2011},  {26, 10, 2012}, {15, 10, 2013}, {4, 10, 2014},  {24, 9, 2015},  {11, 9, 2016},  {1, 9, 2017},
    {23, 8, 2018},  {12, 8, 2019},  {31, 7, 2020},  {20, 7, 2021},  {10, 7, 2022},
};
const std::vector<Eid> eid_al_fitr = {
    {16, 12, 2001}, {5, 12, 2002},  {25, 11, 2003}, {13, 11, 2004}, {3, 11, 2005},  {23, 10, 2006}, {12, 10, 2007},
    {30, 9, 2008},  {20, 9, 2009},  {10, 9, 2010},  {30, 8, 2011},  {19, 8, 2012},  {8, 8, 2013},   {28, 7, 2014},
    {17, 7, 2015},  {6, 7, 2016},   {25, 6, 2017},  {15, 6, 2018},  {4, 6, 2019},   {24, 5, 2020},  {13, 5, 2021},
    {2, 5, 2022},   {21, 4, 2023},  {10, 4, 2024},  {30, 3, 2025},  {20, 3, 2026},  {9, 3, 2027},   {26, 2, 2028},
    {14, 2, 2029},
};

// Every day from the eve to the fourth day of each Eid is closed, and the
// days just outside the window are open unless a weekend or National Day
// closes them. Consecutive Eids are one lunar year apart: 354 or 355 days,
// give or take the sighting of the moon.
TEST(SaudiArabiaCalendar, EidWindows) {
    EXPECT_EQ(eid_al_adha.size(), 26u);
    EXPECT_EQ(eid_al_fitr.size(), 29u);
    const Calendar c = saudi_arabia();
    for (const std::vector<Eid>* table : {&eid_al_adha, &eid_al_fitr}) {
        for (std::size_t i = 0; i < table->size(); ++i) {
            const Eid& e = (*table)[i];
            const Date first(e.day, e.month, e.year);
            if (i > 0) {
                const Eid& p = (*table)[i - 1];
                const int gap = first.serial_number() - Date(p.day, p.month, p.year).serial_number();
                EXPECT_TRUE(gap >= 353 && gap <= 356) << first << " " << gap;
            }
            if (e.year > 2022) continue;
            for (int k = -1; k <= 4; ++k) EXPECT_FALSE(c.is_business_day(Date::add_days(first, k))) << first << k;
            for (int k : {-2, 5}) {
                const Date d = Date::add_days(first, k);
                const bool national_day = d.day_of_month() == 23 && d.month() == Month::September;
                EXPECT_TRUE(c.is_business_day(d) || c.is_weekend(d) || national_day) << d;
            }
        }
    }
}

}  // namespace
