/*
 * Counts days under six 30/360 rules. Each date is split into fields, and the day numbers (and for
 * NASD the end month) are adjusted by the kind's rules. The count is then the years times 360,
 * plus the months times 30, plus the days. The nine public conventions map onto the kinds, and
 * only the ISDA kind reads the stored termination date.
 */
#include "time/daycounters/thirty360.hpp"

#include "errors.hpp"

namespace kestrone {

namespace {

struct Fields {
    int day;
    int month;
    int year;
    bool last_of_february;
};

Fields fields(Date d) {
    const int year = d.year();
    const int month = month_index(d.month());
    const int day = d.day_of_month();
    // last_of_february follows the leap year: 29 February 2024 and 28 February 2023 both set it.
    return {day, month, year, month == 2 && day == Date::month_length(Month::February, year)};
}

}  // namespace

Thirty360Kind thirty360_kind(Thirty360Convention convention) {
    switch (convention) {
        case Thirty360Convention::Usa: return Thirty360Kind::Us;
        case Thirty360Convention::BondBasis:
        case Thirty360Convention::Isma: return Thirty360Kind::BondBasis;
        case Thirty360Convention::European:
        case Thirty360Convention::EurobondBasis: return Thirty360Kind::EurobondBasis;
        case Thirty360Convention::Italian: return Thirty360Kind::Italian;
        case Thirty360Convention::German:
        case Thirty360Convention::Isda: return Thirty360Kind::Isda;
        case Thirty360Convention::Nasd: return Thirty360Kind::Nasd;
    }
    KS_FAIL("unknown 30/360 convention {}", static_cast<int>(convention));
}

std::string_view Thirty360::name() const {
    switch (kind_) {
        case Thirty360Kind::Us: return "30/360 (US)";
        case Thirty360Kind::BondBasis: return "30/360 (Bond Basis)";
        case Thirty360Kind::EurobondBasis: return "30E/360 (Eurobond Basis)";
        case Thirty360Kind::Italian: return "30/360 (Italian)";
        case Thirty360Kind::Isda: return "30E/360 (ISDA)";
        case Thirty360Kind::Nasd: return "30/360 (NASD)";
    }
    return "30/360 (unknown)";
}

std::int32_t Thirty360::day_count(Date d1, Date d2) const {
    const Fields f1 = fields(d1);
    const Fields f2 = fields(d2);
    int dd1 = f1.day, dd2 = f2.day, mm2 = f2.month;
    switch (kind_) {
        case Thirty360Kind::Us:
            if (f1.last_of_february) {
                dd1 = 30;
                // A last-of-February start counts as day 30: 28 February 2023 to 31 March 2023
                // gives 30 + 0 = 30 days.
                if (f2.last_of_february || dd2 == 31) dd2 = 30;
            } else {
                if (dd2 == 31 && dd1 >= 30) dd2 = 30;
                if (dd1 == 31) dd1 = 30;
            }
            break;
        case Thirty360Kind::BondBasis:
            if (dd1 == 31) dd1 = 30;
            // The end day drops to 30 only when the adjusted start is 30. So 30 January to 31
            // March gives 60 days, and 15 January to 31 March gives 76.
            if (dd2 == 31 && dd1 == 30) dd2 = 30;
            break;
        case Thirty360Kind::EurobondBasis:
            if (dd1 == 31) dd1 = 30;
            if (dd2 == 31) dd2 = 30;
            break;
        case Thirty360Kind::Italian:
            if (dd1 == 31) dd1 = 30;
            if (dd2 == 31) dd2 = 30;
            // Any February date from the 28th on counts as day 30, even 28 February of a leap
            // year.
            if (f1.month == 2 && dd1 >= 28) dd1 = 30;
            if (f2.month == 2 && dd2 >= 28) dd2 = 30;
            break;
        case Thirty360Kind::Isda:
            if (dd1 == 31) dd1 = 30;
            if (dd2 == 31) dd2 = 30;
            if (f1.last_of_february) dd1 = 30;
            // An end date equal to the termination date keeps its real day, so a period ending on
            // a terminating 28 February 2023 counts up to day 28.
            if (f2.last_of_february && d2 != termination_date_) dd2 = 30;
            break;
        case Thirty360Kind::Nasd:
            if (dd1 == 31) dd1 = 30;
            if (dd2 == 31) {
                if (dd1 == 30) {
                    dd2 = 30;
                } else {
                    dd2 = 1;
                    // 15 January to 31 January becomes 1 February: 30 + 1 - 15 = 16 days.
                    ++mm2;  // no carry into the year: December 31 counts as month 13
                }
            }
            break;
    }
    return (f2.year - f1.year) * 360 + (mm2 - f1.month) * 30 + dd2 - dd1;
}

double Thirty360::year_fraction(Date d1, Date d2, Date, Date) const { return day_count(d1, d2) / 360.0; }

}  // namespace kestrone
