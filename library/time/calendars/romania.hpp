#pragma once
// The Romanian markets: public holidays and the Bucharest stock exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class RomaniaMarket : std::uint8_t {
    Public = 0,
    BVB = 1,  // and every other code
};

Calendar romania(RomaniaMarket market = RomaniaMarket::Public);

}  // namespace kestrone::calendars
