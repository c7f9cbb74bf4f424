#pragma once
// The Japanese market.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar japan();

}  // namespace kestrone::calendars
