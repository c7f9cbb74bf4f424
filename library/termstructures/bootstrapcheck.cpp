#include "termstructures/bootstrapcheck.hpp"

namespace kestrone::detail {

KestroneError quote_not_met(double error, double node, double reach) {
    // Made by the one road every error takes, and kept instead of thrown.
    try {
        KS_FAIL("quote error {} at node value {} does not vanish within {} of it", error, node, reach);
    } catch (const KestroneError& failure) {
        return failure;
    }
}

}  // namespace kestrone::detail
