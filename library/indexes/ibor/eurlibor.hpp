#pragma once
// EUR Libor: fixed in London on days open in both London and TARGET, value
// dates counted and maturities rolled on TARGET.

#include <memory>

#include "indexes/iborindex.hpp"

namespace kestrone {

struct EurLibor {
    // Tenors in weeks, months or years; the rolling follows the tenor's unit.
    static std::shared_ptr<IborIndex> make(Period tenor, Handle<YieldTermStructure> forwarding,
                                           std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
