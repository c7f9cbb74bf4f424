#pragma once
// The Slovenian market: the Ljubljana stock exchange.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar slovenia();

}  // namespace kestrone::calendars
