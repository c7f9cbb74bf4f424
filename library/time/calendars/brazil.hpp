#pragma once
// The Brazilian markets: settlement and the Sao Paulo exchange (BOVESPA).

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class BrazilMarket : std::uint8_t {
    Settlement = 0,
    Exchange = 1,  // and every other code
};

Calendar brazil(BrazilMarket market = BrazilMarket::Settlement);

}  // namespace kestrone::calendars
