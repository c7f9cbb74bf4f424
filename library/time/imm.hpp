#pragma once
// IMM dates: the third Wednesday of a month, where futures settle. The main
// cycle keeps only March, June, September and December.

#include "time/date.hpp"

namespace kestrone {

bool is_imm_date(Date date, bool main_cycle);
// The first IMM date strictly after the given one; throws once the search
// leaves 2199.
Date next_imm_date(Date date, bool main_cycle);

}  // namespace kestrone
