#include "stochasticprocess.hpp"

#include "errors.hpp"

namespace kestrone {

double StochasticProcess1D::time(Date) const { KS_FAIL("date/time conversion not supported"); }

}  // namespace kestrone
