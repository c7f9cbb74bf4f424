#pragma once
// Euribor: EUR, TARGET, two fixing days, Actual/360.

#include <memory>

#include "indexes/iborindex.hpp"

namespace kestrone {

struct Euribor {
    // Tenors in weeks, months or years (a tenor in days fails, as does a
    // sub-day unit); the rolling follows the tenor's unit.
    static std::shared_ptr<IborIndex> make(Period tenor, Handle<YieldTermStructure> forwarding,
                                           std::shared_ptr<Settings> settings);
    static std::shared_ptr<IborIndex> three_months(Handle<YieldTermStructure> forwarding,
                                                   std::shared_ptr<Settings> settings);
    static std::shared_ptr<IborIndex> six_months(Handle<YieldTermStructure> forwarding,
                                                 std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
