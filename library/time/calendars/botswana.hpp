#pragma once
// The Botswanan market.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar botswana();

}  // namespace kestrone::calendars
