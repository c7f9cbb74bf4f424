/*
 * Evaluates the Heston characteristic function and the real-valued integrand built on it.
 * heston_log_characteristic_function forms ln phi from g = kappa - i rho sigma z and its
 * discriminant d, using expm1_of and log1p_of to keep small arguments accurate.
 * heston_characteristic_function exponentiates that, or switches to small_sigma_expansion when
 * sigma is tiny. HestonIntegrand::value places a point on the tilted contour, subtracts phi from
 * the chosen control variate and returns the scaled real part of the resulting quotient. Nothing
 * here keeps state between calls.
 */
#include "math/integrals/hestonintegrand.hpp"

#include <cmath>

namespace kestrone {

namespace {

using complex = std::complex<double>;

// e^w - 1 without cancellation for |w| < 1.
complex expm1_of(complex w) {
    // The real part is (1 + m)(1 + h) - 1 = m h + m + h, with m = e^Re w - 1 and h = cos(Im w) -
    // 1. Both are small near 0, so no 1 - 1 is formed. Large |w| has no such cancellation and
    // takes the direct form.
    if (std::abs(w) >= 1.0) return std::exp(w) - 1.0;
    const double m = std::expm1(w.real());
    const double half_sine = std::sin(0.5 * w.imag());
    const double h = -2.0 * half_sine * half_sine;  // cos(Im w) - 1
    return {m * h + m + h, std::exp(w.real()) * std::sin(w.imag())};
}

// ln(1 + x) on the principal branch, with log1p near 0.
complex log1p_of(complex x) {
    // This is the argument of 1 + x. The real part ln|1 + x| equals 0.5 ln((1 + a)^2 + b^2).
    // Inside the box |a|, |b| < 0.5 it is written as log1p of a^2 + 2a + b^2.
    const double im = std::atan2(x.imag(), 1.0 + x.real());
    double re;
    if (std::fabs(x.real()) < 0.5 && std::fabs(x.imag()) < 0.5)
        re = 0.5 * std::log1p(x.real() * x.real() + 2.0 * x.real() + x.imag() * x.imag());
    else
        re = std::log(std::abs(1.0 + x));
    return {re, im};
}

// Divides by kappa^4, so kappa must stay away from zero. a / (kappa e^k) is the integrated
// expected variance theta t + (v0 - theta)(1 - e^-k) / kappa. So exp(x0) is the sigma = 0 value,
// exp(-0.5 z(z + i) times that variance). The two further terms carry the sigma rho and sigma^2
// corrections.
complex small_sigma_expansion(const HestonParameters& model, complex z, double t) {
    const double kappa = model.kappa;
    const double theta = model.theta;
    const double sigma = model.sigma;
    const double rho = model.rho;
    const double v0 = model.v0;
    const double k = kappa * t;
    const double e1 = std::exp(k);
    const double e2 = std::exp(2.0 * k);
    const complex zp = z + complex(0.0, 1.0);
    const double r2 = rho * rho;
    const complex z2 = z * z;

    const double a = theta - v0 + e1 * ((k - 1.0) * theta + v0);
    const complex x0 = -a * z * zp / (2.0 * kappa * e1);
    const double b = 2.0 * theta + k * theta - v0 - k * v0 + e1 * ((k - 2.0) * theta + v0);

    const complex r2z = r2 * z;
    const complex v_part =
        e2 * (zp + 4.0 * r2z) - zp - 2.0 * e1 * (k * (zp + (k + 2.0) * r2z) + 2.0 * r2z);
    const complex t_part = zp + e2 * (2.0 * k * (zp + 4.0 * r2z) - 5.0 * zp - 24.0 * r2z) +
                           4.0 * e1 * (k * (zp + (k + 4.0) * r2z) + 6.0 * r2z + zp);
    const complex p = -2.0 * r2 * b * b * z2 * zp + 2.0 * kappa * v0 * v_part + kappa * theta * t_part;

    const complex one_minus_iz = complex(1.0, 0.0) - complex(0.0, 1.0) * z;
    return std::exp(x0) +
           sigma * rho * b * std::exp(x0 - k) * one_minus_iz * z2 / (2.0 * kappa * kappa) +
           sigma * sigma * std::exp(x0 - 2.0 * k) * z2 * zp * p /
               (16.0 * kappa * kappa * kappa * kappa);
}

}  // namespace

// Divides by sigma^2, so sigma = 0 yields infinities or NaN, and heston_characteristic_function
// avoids this form for tiny sigma.
complex heston_log_characteristic_function(const HestonParameters& model, complex z, double t) {
    const double kappa = model.kappa;
    const double theta = model.theta;
    const double sigma = model.sigma;
    const double rho = model.rho;
    const double v0 = model.v0;
    const double sigma2 = sigma * sigma;

    const complex y = z * (z + complex(0.0, 1.0));
    const complex g(kappa + rho * sigma * z.imag(), -rho * sigma * z.real());
    // d^2 = g^2 + sigma^2 y with g = kappa - i rho sigma z. The alternative form of g - d used
    // when Re(g conj d) > 0 follows from (g - d)(g + d) = -sigma^2 y.
    const complex d = std::sqrt(g * g + sigma2 * y);
    // g - D, or its cancellation-free form when the two nearly cancel.
    const complex g_minus_d =
        g.real() * d.real() + g.imag() * d.imag() <= 0.0 ? g - d : -sigma2 * y / (g + d);

    // q = (e^(-d t) - 1) / (2d). At d exactly 0 this quotient is 0 / 0, so its limit -t/2 is used
    // instead.
    complex q;
    if (d.real() == 0.0 && d.imag() == 0.0)
        q = complex(-0.5 * t, 0.0);
    else
        q = expm1_of(-d * t) / (2.0 * d);

    // With x = -(g - d) q, the result is v0 y q / (1 + x) + (kappa theta / sigma^2)((g - d) t - 2
    // ln(1 + x)).
    const complex x = -g_minus_d * q;
    const complex l = log1p_of(x);
    return v0 * y * q / (1.0 + x) + (kappa * theta / sigma2) * (g_minus_d * t - 2.0 * l);
}

complex heston_characteristic_function(const HestonParameters& model, complex z, double t) {
    // kappa below 1e-8 keeps the logarithmic form even for tiny sigma, since the expansion divides
    // by kappa^4.
    if (model.sigma > 1e-6 || model.kappa < 1e-8)
        return std::exp(heston_log_characteristic_function(model, z, t));
    return small_sigma_expansion(model, z, t);
}

// The contour point is z = u + i(alpha u - beta - 1), with z + i = u + i(alpha u - beta). For
// alpha = 0 and beta = -0.5: z = u - 0.5i, z + i = u + 0.5i, and z(z + i) = u^2 + 0.25, which is
// real and never below 0.25.
double HestonIntegrand::value(double u) const {
    const double p = alpha * u - beta;
    const double q = p - 1.0;
    const complex z(u, q);
    const complex z_plus_i(u, p);

    complex control;
    // The Black-Scholes variate has the form of exp(x0) in small_sigma_expansion, with the
    // integrated variance taken as v_avg t.
    if (control_variate == HestonControlVariate::AsymptoticChF)
        control = std::exp(a * u * complex(1.0, alpha) + b);
    else
        control = std::exp(-0.5 * v_avg * t * z * z_plus_i);

    const complex phi = heston_characteristic_function(model, z, t);

    // (1 + i alpha) e^(i F u)
    const double fu = log_moneyness * u;
    const double c = std::cos(fu);
    const double s = std::sin(fu);
    // The product (1 + i alpha)(cos Fu + i sin Fu), expanded, times the gap between the variate
    // and phi.
    const complex numerator = complex(c - alpha * s, s + alpha * c) * (control - phi);

    // Re(numerator / denominator) without forming the full quotient.
    const complex denominator = z_plus_i * z;
    // Re(N / D) = Re(N conj D) / |D|^2.
    const double real_part =
        (numerator.real() * denominator.real() + numerator.imag() * denominator.imag()) /
        (denominator.real() * denominator.real() + denominator.imag() * denominator.imag());
    // exp(-u alpha F) is the u-dependent growth of e^(iFz) off the real axis. The beta part of its
    // constant factor is scale.
    return scale * std::exp(-u * alpha * log_moneyness) * real_part;
}

}  // namespace kestrone
