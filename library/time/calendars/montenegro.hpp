#pragma once
// The Montenegrin market: the Montenegro stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar montenegro();

}  // namespace kestrone::calendars
