#pragma once
// The secured overnight financing rate (named "SOFRON Actual/360"): USD, the SOFR fixing calendar, no fixing days.

#include <memory>

#include "indexes/iborindex.hpp"

namespace kestrone {

struct Sofr {
    // Never fails, also over an empty handle.
    static std::shared_ptr<OvernightIndex> make(Handle<YieldTermStructure> forwarding,
                                                std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
