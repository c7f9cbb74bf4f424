#pragma once
// The Swiss market.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar switzerland();

}  // namespace kestrone::calendars
