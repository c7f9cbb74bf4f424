#pragma once
// The Polish markets: settlement and the Warsaw stock exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class PolandMarket : std::uint8_t {
    Settlement = 0,
    WSE = 1,  // and every other code
};

Calendar poland(PolandMarket market = PolandMarket::Settlement);

}  // namespace kestrone::calendars
