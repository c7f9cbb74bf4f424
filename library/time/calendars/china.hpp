#pragma once
// The Chinese markets: the Shanghai stock exchange and the inter-bank market,
// which works on the weekend days that make up for the holiday weeks. Their
// holidays are known through 2026; a later date is refused.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class ChinaMarket : std::uint8_t {
    SSE = 0,
    IB = 1,  // and every other code
};

Calendar china(ChinaMarket market = ChinaMarket::SSE);

}  // namespace kestrone::calendars
