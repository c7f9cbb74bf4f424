/*
 * Supplies the default base level for year-on-year optionlet surfaces, which fails through a
 * shared cold helper.
 */
#include "termstructures/volatility/inflation/mod.hpp"

#include "errors.hpp"

namespace kestrone {

namespace detail {

void fail_base_level_not_set() { KS_FAIL("base volatility, for base_date(), not set"); }

}  // namespace detail

double YoYOptionletVolatilitySurface::base_level() const { detail::fail_base_level_not_set(); }

}  // namespace kestrone
