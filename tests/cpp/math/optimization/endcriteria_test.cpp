/*
 * Tests EndCriteria construction: the stationary-iteration cap, derived from max_iterations when
 * absent, the order in which the cap and the three tolerances are validated, the gradient
 * tolerance falling back on the function tolerance, and the names EndCriteriaType values format
 * to. error_of builds an EndCriteria and returns the message of the KestroneError it throws,
 * checking that the error comes from the endcriteria source, or returns an empty string when
 * construction succeeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "errors.hpp"
#include "math/optimization/endcriteria.hpp"

namespace {

using namespace kestrone;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

std::string error_of(std::size_t max_iterations, std::optional<std::size_t> cap, double root,
                     double function, std::optional<double> gradient) {
    try {
        EndCriteria(max_iterations, cap, root, function, gradient);
    } catch (const KestroneError& e) {
        EXPECT_NE(std::string(e.file()).find("math/optimization/endcriteria"), std::string::npos);
        return e.message();
    }
    return "";
}

TEST(EndCriteria, DefaultStationaryCap) {
    struct Case {
        std::size_t max_iterations, cap;
    } cases[] = {{1000, 100}, {200, 100}, {199, 99}, {150, 75}, {7, 3}, {4, 2}};
    for (const auto& c : cases) {
        EndCriteria e(c.max_iterations, std::nullopt, 1e-8, 1e-9, std::nullopt);
        EXPECT_EQ(e.max_stationary_state_iterations(), c.cap) << c.max_iterations;
        EXPECT_EQ(e.max_iterations(), c.max_iterations);
    }
    EndCriteria given(100, 99, 0.0, 1e-9, 1e-7);
    EXPECT_EQ(given.max_stationary_state_iterations(), 99u);
    // A given gradient tolerance is kept as passed.
    EXPECT_EQ(given.gradient_norm_epsilon(), 1e-7);
    // An absent gradient tolerance is the function tolerance, zero included.
    EXPECT_EQ(EndCriteria(100, std::nullopt, 1e-8, 0.0, std::nullopt).gradient_norm_epsilon(), 0.0);
    // -0.0 counts as non-negative, so it is accepted as a tolerance.
    EXPECT_NO_THROW(EndCriteria(100, std::nullopt, -0.0, 0.0, std::nullopt));
}

TEST(EndCriteria, ChecksInOrder) {
    struct Case {
        std::size_t max_iterations;
        std::optional<std::size_t> cap;
        double root, function;
        std::optional<double> gradient;
        const char* message;
    } cases[] = {
        {3, std::nullopt, 1e-8, 1e-8, std::nullopt,
         "maxStationaryStateIterations (1) must be greater than one"},
        {0, std::nullopt, 1e-8, 1e-8, std::nullopt,
         "maxStationaryStateIterations (0) must be greater than one"},
        {100, 100, 1e-8, 1e-8, std::nullopt,
         "maxStationaryStateIterations (100) must be less than maxIterations (100)"},
        // Cap 2 passes the first check and fails the second.
        {2, 2, 1e-8, 1e-8, std::nullopt,
         "maxStationaryStateIterations (2) must be less than maxIterations (2)"},
        // The stationary checks come before the tolerances.
        {100, 1, 1e-8, nan, std::nullopt,
         "maxStationaryStateIterations (1) must be greater than one"},
        {100, std::nullopt, -1e-8, 1e-8, std::nullopt,
         "rootEpsilon (-0.00000001) must be finite and non-negative"},
        {100, std::nullopt, nan, -1.0, std::nullopt, "rootEpsilon (NaN) must be finite and non-negative"},
        {100, std::nullopt, 1e-8, -1.0, std::nullopt,
         "functionEpsilon (-1) must be finite and non-negative"},
        {100, std::nullopt, 1e-8, 1e-8, inf,
         "gradientNormEpsilon (inf) must be finite and non-negative"},
    };
    // Only the first failing check is reported. Derived caps are checked too: max_iterations 3
    // gives 1 and 0 gives 0, both refused. A given cap must also be below max_iterations, and the
    // cap checks come before any tolerance check. The tolerances are then checked as root,
    // function, gradient, so NaN root with a negative function tolerance reports the root;
    // negative, NaN and infinite values are all refused.
    for (const auto& c : cases)
        EXPECT_EQ(error_of(c.max_iterations, c.cap, c.root, c.function, c.gradient), c.message);
}

TEST(EndCriteria, TypesPrintTheirMemberNames) {
    // format prints each enumerator's own name.
    EXPECT_EQ(format("{}", EndCriteriaType::MaxIterations), "MaxIterations");
    EXPECT_EQ(format("{}", EndCriteriaType::StationaryFunctionValue), "StationaryFunctionValue");
    EXPECT_EQ(format("{}", EndCriteriaType::FunctionEpsilonTooSmall), "FunctionEpsilonTooSmall");
    EXPECT_EQ(format("{}", EndCriteriaType::None), "None");
    // Unknown has the underlying value 7.
    EXPECT_EQ(static_cast<int>(EndCriteriaType::Unknown), 7);
}

}  // namespace
