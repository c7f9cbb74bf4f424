#pragma once
// The euro-area payment system (TARGET), the fixing calendar of the euro
// interest-rate indexes.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar target();

}  // namespace kestrone::calendars
