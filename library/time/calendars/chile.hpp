#pragma once
// The Chilean market: the Santiago stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar chile();

}  // namespace kestrone::calendars
