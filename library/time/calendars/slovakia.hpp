#pragma once
// The Slovak market: the Bratislava stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar slovakia();

}  // namespace kestrone::calendars
