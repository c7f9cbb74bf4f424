#pragma once
// Eonia (named "EoniaON Actual/360"): EUR, TARGET, no fixing days.

#include <memory>

#include "indexes/iborindex.hpp"

namespace kestrone {

struct Eonia {
    // Never fails, also over an empty handle.
    static std::shared_ptr<OvernightIndex> make(Handle<YieldTermStructure> forwarding,
                                                std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
