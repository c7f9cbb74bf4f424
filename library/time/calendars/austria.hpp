#pragma once
// The Austrian markets: settlement and the Vienna stock exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class AustriaMarket : std::uint8_t {
    Settlement = 0,
    Exchange = 1,  // and every other code
};

Calendar austria(AustriaMarket market = AustriaMarket::Settlement);

}  // namespace kestrone::calendars
