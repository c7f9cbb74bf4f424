#pragma once
// The Hungarian market.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar hungary();

}  // namespace kestrone::calendars
