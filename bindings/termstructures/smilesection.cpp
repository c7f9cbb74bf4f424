// zelmar.termstructures: the SABR smile of one expiry at parameters the
// caller gives (Hagan, Kumar, Lesniewski and Woodward 2002, lognormal
// expansion). Nothing is fitted here.
//
// The object owns its smile section alone: it is built once, never changes,
// and no other object holds it.

#include <memory>

#include "modules.hpp"
#include "termstructures/pyswaptionvol.hpp"
#include "termstructures/volatility/sabrsmilesection.hpp"

namespace zelmar::smilesection {

// Wraps a shared pointer to a const section. Nothing reachable from Python can change the section
// after construction.
class PySabrSmileSection
    : public Wrapped<PySabrSmileSection, std::shared_ptr<const kestrone::SabrSmileSection>> {
  public:
    // Internal type name the wrapper machinery uses, distinct from the Python-visible class name
    // below.
    static constexpr const char* type_path = "zelmar::smilesection::PySabrSmileSection";
    static constexpr const char* python_name = "SabrSmileSection";
    using Wrapped::Wrapped;
};

namespace {

constexpr ClassRow sabr_smile_section_class{
    "zelmar.termstructures",
    "SabrSmileSection(exercise_time, forward, alpha, beta, nu, rho, shift=0.0, volatility_type=...)\n--\n\n"
    "One expiry's smile from the SABR formula at given parameters.\n\n"
    "The volatility is Hagan's lognormal SABR expansion; strikes below 0.00001 are read at 0.00001. Only the "
    "unshifted lognormal form is available: a non-zero shift and the Normal volatility type are refused at "
    "construction."};

// Dereferences without a null check. The only constructor below always stores a pointer from
// make_shared, so the pointer is set whenever a method runs.
const kestrone::SabrSmileSection& section(const PySabrSmileSection& self) { return *self.value(); }

}  // namespace

}  // namespace zelmar::smilesection

void zelmar::register_smile_section(Modules& modules) {
    using namespace smilesection;
    Class<PySabrSmileSection> cls(modules.termstructures, sabr_smile_section_class);
    cls.constructor(
           "(self, exercise_time: float, forward: float, alpha: float, beta: float, nu: float, rho: float, "
           "shift: float = 0.0, volatility_type: VolatilityType = VolatilityType.ShiftedLognormal) -> None",
           [](Call&, nb::handle exercise_time, nb::handle forward, nb::handle alpha, nb::handle beta, nb::handle nu,
              nb::handle rho, nb::handle shift, nb::handle volatility_type) {
               // All eight arguments are converted before the library sees any of them, so a
               // non-float argument fails on type in parameter order. Range checks come later, in
               // the library's own order given in the docstring.
               const double t = extract_float(exercise_time, "exercise_time");
               const double f = extract_float(forward, "forward");
               const double a = extract_float(alpha, "alpha");
               const double b = extract_float(beta, "beta");
               const double n = extract_float(nu, "nu");
               const double r = extract_float(rho, "rho");
               const double s = extract_float(shift, "shift");
               // The default is enum member 0, which the signature names ShiftedLognormal. Passing
               // Normal gets past this conversion and is refused by the library constructor.
               const auto type = extract_volatility_type(volatility_type, "volatility_type");
               // The library constructor does all range validation, including refusing a non-zero
               // shift; a refused set of parameters never yields an object.
               return PySabrSmileSection(std::make_shared<const kestrone::SabrSmileSection>(t, f, a, b, n, r, s, type));
           },
           arg("exercise_time"), arg("forward"), arg("alpha"), arg("beta"), arg("nu"), arg("rho"),
           arg("shift") = 0.0, arg("volatility_type") = swaptionvol::VolatilityTypeEnum::member(0),
           "Build the smile.\n\n"
           "Args:\n    exercise_time (float): years to expiry, not negative.\n"
           "    forward (float): the at-the-money forward, positive.\n"
           "    alpha (float): the volatility level, positive.\n    beta (float): the CEV exponent, in [0, 1].\n"
           "    nu (float): the volatility of volatility, not negative.\n"
           "    rho (float): the correlation, strictly between -1 and 1.\n"
           "    shift (float): must be 0.0.\n"
           "    volatility_type (VolatilityType): must be ShiftedLognormal.\n\n"
           "Raises:\n    ZelmarError: for the first parameter out of range, in the order shift, volatility type, "
           "forward, alpha, beta, nu, rho, exercise time.")
        .method(
            "volatility", Access::Shared, "(self, strike: float) -> float",
            [](PySabrSmileSection& self, Call&, nb::handle strike) {
                // The strike is converted on every call; the floor at 0.00001 is applied inside
                // the library, not here.
                return section(self).volatility(extract_float(strike, "strike"));
            },
            arg("strike"),
            "Return the SABR volatility at a strike.\n\n"
            "A strike below 0.00001 (or NaN) is read at 0.00001.")
        .method(
            "variance", Access::Shared, "(self, strike: float) -> float",
            [](PySabrSmileSection& self, Call&, nb::handle strike) {
                // Variance is the volatility squared times exercise time; for example, volatility
                // 0.2 at exercise time 2 gives 0.04 × 2 = 0.08.
                return section(self).variance(extract_float(strike, "strike"));
            },
            arg("strike"), "Return the volatility at the strike, squared, times the exercise time.")
        .getter("exercise_time", "The exercise time in years.",
                [](PySabrSmileSection& self, Call&) { return section(self).exercise_time(); })
        .getter("atm_level", "The forward the smile is centred on.",
                [](PySabrSmileSection& self, Call&) { return section(self).forward(); })
        .getter("alpha", "The SABR alpha.", [](PySabrSmileSection& self, Call&) { return section(self).alpha(); })
        .getter("beta", "The SABR beta.", [](PySabrSmileSection& self, Call&) { return section(self).beta(); })
        .getter("nu", "The SABR nu.", [](PySabrSmileSection& self, Call&) { return section(self).nu(); })
        .getter("rho", "The SABR rho.", [](PySabrSmileSection& self, Call&) { return section(self).rho(); });
}
