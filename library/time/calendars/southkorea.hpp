#pragma once
// The South Korean markets: settlement and the Korea exchange. Their lunar
// holidays and one-off closings are known through 2050; a later date is
// refused.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class SouthKoreaMarket : std::uint8_t {
    Settlement = 0,
    KRX = 1,  // and every other code
};

Calendar south_korea(SouthKoreaMarket market = SouthKoreaMarket::Settlement);

}  // namespace kestrone::calendars
