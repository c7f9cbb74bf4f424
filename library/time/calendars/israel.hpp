#pragma once
// The Israeli markets: the Tel Aviv stock exchange (also the settlement
// calendar) and the two shekel rate fixings, SHIR and Telbor. Their Jewish
// holidays are known through 2050; a later date is refused.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class IsraelMarket : std::uint8_t {
    Settlement = 0,  // the Tel Aviv stock exchange
    TASE = 1,
    SHIR = 2,
    Telbor = 3,  // and every other code
};

Calendar israel(IsraelMarket market = IsraelMarket::Settlement);

}  // namespace kestrone::calendars
