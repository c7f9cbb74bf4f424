#pragma once
// The Australian markets: settlement and the Australian exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class AustraliaMarket : std::uint8_t {
    Settlement = 0,
    ASX = 1,  // and every other code
};

Calendar australia(AustraliaMarket market = AustraliaMarket::Settlement);

}  // namespace kestrone::calendars
