/*
 * Instantiates the Poisson sequence generator once and gives the failure thrown for out-of-range
 * uniforms.
 */
#include "math/randomnumbers/inversecumulativerng.hpp"

#include "errors.hpp"

namespace kestrone {

template class InverseCumulativeRsg<RandomSequenceGenerator, InverseCumulativePoisson>;

void detail::fail_poisson_uniform() { KS_FAIL("Poisson uniform must lie in [0, 1)"); }

}  // namespace kestrone
