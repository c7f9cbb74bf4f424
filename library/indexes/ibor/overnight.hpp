#pragma once
// The overnight index families: a one-day tenor, no fixing days, Following
// without the end-of-month rule, Actual/360. Named "ESTRON Actual/360",
// "EoniaON Actual/360" and "SOFRON Actual/360". None of them fails, also
// over an empty handle.

#include <memory>

#include "indexes/iborindex.hpp"

namespace kestrone {

// The euro short-term rate: EUR, TARGET.
struct Estr {
    static std::shared_ptr<OvernightIndex> make(Handle<YieldTermStructure> forwarding,
                                                std::shared_ptr<Settings> settings);
};

// Eonia: EUR, TARGET.
struct Eonia {
    static std::shared_ptr<OvernightIndex> make(Handle<YieldTermStructure> forwarding,
                                                std::shared_ptr<Settings> settings);
};

// The secured overnight financing rate: USD, the SOFR fixing calendar.
struct Sofr {
    static std::shared_ptr<OvernightIndex> make(Handle<YieldTermStructure> forwarding,
                                                std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
