#pragma once
// The Italian markets: settlement and the Milan stock exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class ItalyMarket : std::uint8_t {
    Settlement = 0,
    Exchange = 1,  // and every other code
};

Calendar italy(ItalyMarket market = ItalyMarket::Settlement);

}  // namespace kestrone::calendars
