#pragma once
// The Nordic markets: Denmark, Norway, Sweden and Finland.

#include "time/calendar.hpp"

namespace kestrone::calendars {

Calendar denmark();
Calendar norway();
Calendar sweden();
Calendar finland();

}  // namespace kestrone::calendars
