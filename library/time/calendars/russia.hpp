#pragma once
// The Russian markets: settlement and the Moscow exchange. The exchange's
// calendar starts in 2012; an earlier date is refused.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class RussiaMarket : std::uint8_t {
    Settlement = 0,
    MOEX = 1,  // and every other code
};

Calendar russia(RussiaMarket market = RussiaMarket::Settlement);

}  // namespace kestrone::calendars
