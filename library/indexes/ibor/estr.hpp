#pragma once
// The euro short-term rate (named "ESTRON Actual/360"): EUR, TARGET, no fixing days.

#include <memory>

#include "indexes/iborindex.hpp"

namespace kestrone {

struct Estr {
    // Never fails, also over an empty handle.
    static std::shared_ptr<OvernightIndex> make(Handle<YieldTermStructure> forwarding,
                                                std::shared_ptr<Settings> settings);
};

}  // namespace kestrone
