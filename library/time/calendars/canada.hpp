#pragma once
// The Canadian markets: settlement and the Toronto stock exchange.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class CanadaMarket : std::uint8_t {
    Settlement = 0,
    TSX = 1,  // and every other code
};

Calendar canada(CanadaMarket market = CanadaMarket::Settlement);

}  // namespace kestrone::calendars
