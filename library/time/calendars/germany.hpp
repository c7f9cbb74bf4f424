#pragma once
// The German markets: settlement and four exchanges.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class GermanyMarket : std::uint8_t {
    Settlement = 0,
    FrankfurtStockExchange = 1,
    Xetra = 2,
    Eurex = 3,
    Euwax = 4,
};

// Throws for a code outside the enumeration.
Calendar germany(GermanyMarket market = GermanyMarket::Settlement);

}  // namespace kestrone::calendars
