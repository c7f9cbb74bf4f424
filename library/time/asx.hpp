#pragma once
// ASX dates: the second Friday of a month, where the Australian futures
// settle. The main cycle keeps only March, June, September and December.

#include "time/date.hpp"

namespace kestrone {

bool is_asx_date(Date date, bool main_cycle);
// The first ASX date strictly after the given one; throws once the search
// leaves 2199.
Date next_asx_date(Date date, bool main_cycle);

}  // namespace kestrone
