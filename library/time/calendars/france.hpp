#pragma once
// The French markets: settlement and the Paris stock exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class FranceMarket : std::uint8_t {
    Settlement = 0,
    Exchange = 1,  // and every other code
};

Calendar france(FranceMarket market = FranceMarket::Settlement);

}  // namespace kestrone::calendars
