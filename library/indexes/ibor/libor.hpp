#pragma once
// Libor indexes: fixed in London on the London stock exchange calendar,
// value dates counted there and adjusted, and maturities rolled, on the joint
// calendar of London and the currency's financial centre. EUR Libor has its
// own constructor (indexes/ibor/eurlibor.hpp).

#include <cstdint>
#include <memory>
#include <string>

#include "indexes/iborindex.hpp"

namespace kestrone {

struct Libor {
    // Tenors in weeks, months or years; the rolling follows the tenor's unit.
    // Fails for a tenor in days, a sub-day unit and the EUR currency.
    static std::shared_ptr<IborIndex> make(std::string family_name, Period tenor, std::int32_t settlement_days,
                                           Currency currency, Calendar financial_centre, DayCounter day_counter,
                                           Handle<YieldTermStructure> forwarding,
                                           std::shared_ptr<Settings> settings);

    // "invalid time units" for a sub-day tenor unit; the Libor families
    // (EUR Libor included) share the check.
    static void require_date_unit(Period tenor);
};

// GBP, no fixing days, Actual/365 (Fixed); London is also the centre.
struct GbpLibor {
    static std::shared_ptr<IborIndex> make(Period tenor, Handle<YieldTermStructure> forwarding,
                                           std::shared_ptr<Settings> settings);
};

// JPY, two fixing days, Actual/360, Japan as the centre.
struct JpyLibor {
    static std::shared_ptr<IborIndex> make(Period tenor, Handle<YieldTermStructure> forwarding,
                                           std::shared_ptr<Settings> settings);
};

// USD, two fixing days, Actual/360, the US Libor-impact calendar as the centre.
struct UsdLibor {
    static std::shared_ptr<IborIndex> make(Period tenor, Handle<YieldTermStructure> forwarding,
                                           std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
