#pragma once
// The Argentine market: the Buenos Aires stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar argentina();

}  // namespace kestrone::calendars
