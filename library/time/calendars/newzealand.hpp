#pragma once
// The New Zealand markets, Wellington and Auckland, which differ only in
// their anniversary day. Matariki is tabulated through 2052: a date after
// 2052 throws.

#include <cstdint>

#include "time/calendar.hpp"

namespace kestrone::calendars {

enum class NewZealandMarket : std::uint8_t {
    Wellington = 0,
    Auckland = 1,  // and every other code
};

Calendar new_zealand(NewZealandMarket market = NewZealandMarket::Wellington);

}  // namespace kestrone::calendars
