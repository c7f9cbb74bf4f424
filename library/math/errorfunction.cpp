#include "math/errorfunction.hpp"

#include <cmath>

namespace kestrone {

namespace {

// The coefficients of the freely distributable fdlibm error function, bit
// for bit (the hexadecimal forms are the IEEE words of each value).
constexpr double erx = 8.45062911510467529297e-01;   // 0x3FEB0AC1 60000000
constexpr double efx = 1.28379167095512586316e-01;   // 0x3FC06EBA 8214DB69: 2/sqrt(pi) - 1
constexpr double efx8 = 1.02703333676410069053e+00;  // 0x3FF06EBA 8214DB69: 8 efx

// erf on [0, 0.84375): x + x R(x^2)
constexpr double pp0 = 1.28379167095512558561e-01;   // 0x3FC06EBA 8214DB68
constexpr double pp1 = -3.25042107247001499370e-01;  // 0xBFD4CD7D 691CB913
constexpr double pp2 = -2.84817495755985104766e-02;  // 0xBF9D2A51 DBD7194F
constexpr double pp3 = -5.77027029648944159157e-03;  // 0xBF77A291 236668E4
constexpr double pp4 = -2.37630166566501626084e-05;  // 0xBEF8EAD6 120016AC
constexpr double qq1 = 3.97917223959155352819e-01;   // 0x3FD97779 CDDADC09
constexpr double qq2 = 6.50222499887672944485e-02;   // 0x3FB0A54C 5536CEBA
constexpr double qq3 = 5.08130628187576562776e-03;   // 0x3F74D022 C4D36B0F
constexpr double qq4 = 1.32494738004321644526e-04;   // 0x3F215DC9 221C1A10
constexpr double qq5 = -3.96022827877536812320e-06;  // 0xBED09C43 42A26120

// erf on [0.84375, 1.25): erx + P(s) / Q(s), s = |x| - 1
constexpr double pa0 = -2.36211856075265944077e-03;  // 0xBF6359B8 BEF77538
constexpr double pa1 = 4.14856118683748331666e-01;   // 0x3FDA8D00 AD92B34D
constexpr double pa2 = -3.72207876035701323847e-01;  // 0xBFD7D240 FBB8C3F1
constexpr double pa3 = 3.18346619901161753674e-01;   // 0x3FD45FCA 805120E4
constexpr double pa4 = -1.10894694282396677476e-01;  // 0xBFBC6398 3D3E28EC
constexpr double pa5 = 3.54783043256182359371e-02;   // 0x3FA22A36 599795EB
constexpr double pa6 = -2.16637559486879084300e-03;  // 0xBF61BF38 0A96073F
constexpr double qa1 = 1.06420880400844228286e-01;   // 0x3FBB3E66 18EEE323
constexpr double qa2 = 5.40397917702171048937e-01;   // 0x3FE14AF0 92EB6F33
constexpr double qa3 = 7.18286544141962662868e-02;   // 0x3FB2635C D99FE9A7
constexpr double qa4 = 1.26171219808761642112e-01;   // 0x3FC02660 E763351F
constexpr double qa5 = 1.36370839120290507362e-02;   // 0x3F8BEDC2 6B51DD1C
constexpr double qa6 = 1.19844998467991074170e-02;   // 0x3F888B54 5735151D

// erfc on [1.25, 1/0.35): exp(-x^2 - 0.5625 + R(1/x^2) / S(1/x^2)) / x
constexpr double ra0 = -9.86494403484714822705e-03;  // 0xBF843412 600D6435
constexpr double ra1 = -6.93858572707181764372e-01;  // 0xBFE63416 E4BA7360
constexpr double ra2 = -1.05586262253232909814e+01;  // 0xC0251E04 41B0E726
constexpr double ra3 = -6.23753324503260060396e+01;  // 0xC04F300A E4CBA38D
constexpr double ra4 = -1.62396669462573470355e+02;  // 0xC0644CB1 84282266
constexpr double ra5 = -1.84605092906711035994e+02;  // 0xC067135C EBCCABB2
constexpr double ra6 = -8.12874355063065934246e+01;  // 0xC0545265 57E4D2F2
constexpr double ra7 = -9.81432934416914548592e+00;  // 0xC023A0EF C69AC25C
constexpr double sa1 = 1.96512716674392571292e+01;   // 0x4033A6B9 BD707687
constexpr double sa2 = 1.37657754143519042600e+02;   // 0x4061350C 526AE721
constexpr double sa3 = 4.34565877475229228821e+02;   // 0x407B290D D58A1A71
constexpr double sa4 = 6.45387271733267880336e+02;   // 0x40842B19 21EC2868
constexpr double sa5 = 4.29008140027567833386e+02;   // 0x407AD021 57700314
constexpr double sa6 = 1.08635005541779435134e+02;   // 0x405B28A3 EE48AE2C
constexpr double sa7 = 6.57024977031928170135e+00;   // 0x401A47EF 8E484A93
constexpr double sa8 = -6.04244152148580987438e-02;  // 0xBFAEEFF2 EE749A62

// erfc on [1/0.35, 6): the same form with other coefficients
constexpr double rb0 = -9.86494292470009928597e-03;  // 0xBF843412 39E86F4A
constexpr double rb1 = -7.99283237680523006574e-01;  // 0xBFE993BA 70C285DE
constexpr double rb2 = -1.77579549177547519889e+01;  // 0xC031C209 555F995A
constexpr double rb3 = -1.60636384855821916062e+02;  // 0xC064145D 43C5ED98
constexpr double rb4 = -6.37566443368389627722e+02;  // 0xC083EC88 1375F228
constexpr double rb5 = -1.02509513161107724954e+03;  // 0xC0900461 6A2E5992
constexpr double rb6 = -4.83519191608651397019e+02;  // 0xC07E384E 9BDC383F
constexpr double sb1 = 3.03380607434824582924e+01;   // 0x403E568B 261D5190
constexpr double sb2 = 3.25792512996573918826e+02;   // 0x40745CAE 221B9F0A
constexpr double sb3 = 1.53672958608443695994e+03;   // 0x409802EB 189D5118
constexpr double sb4 = 3.19985821950859553908e+03;   // 0x40A8FFB7 688C246A
constexpr double sb5 = 2.55305040643316442583e+03;   // 0x40A3F219 CEDF3BE6
constexpr double sb6 = 4.74528541206955367215e+02;   // 0x407DA874 E79FE763
constexpr double sb7 = -2.24409524465858183362e+01;  // 0xC03670E2 42712D62

// Range bounds, compared on |x| as a double.
constexpr double tiny_bound = 3.7252902984e-09;            // just below 2^-28
constexpr double underflow_bound = 3.5601181736115222e-307;  // 2^-1018
constexpr double small_bound = 0.84375;
constexpr double middle_bound = 1.25;
constexpr double tail_switch = 2.85714285714285;  // just below 1/0.35
constexpr double saturation = 6.0;

}  // namespace

double erf(double x) noexcept {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    if (a < small_bound) {
        if (a < tiny_bound) {
            // Scaled by 8 so that efx x does not underflow before the sum.
            if (a < underflow_bound) return 0.125 * (efx8 * x + 8.0 * x);
            return x + efx * x;
        }
        const double z = x * x;
        const double r = pp0 + z * (pp1 + z * (pp2 + z * (pp3 + z * pp4)));
        const double s = 1.0 + z * (qq1 + z * (qq2 + z * (qq3 + z * (qq4 + z * qq5))));
        return x + (r / s) * x;
    }
    if (a < middle_bound) {
        const double s = a - 1.0;
        const double p = pa0 + s * (pa1 + s * (pa2 + s * (pa3 + s * (pa4 + s * (pa5 + s * pa6)))));
        const double q =
            1.0 + s * (qa1 + s * (qa2 + s * (qa3 + s * (qa4 + s * (qa5 + s * qa6)))));
        return x >= 0.0 ? erx + p / q : -erx - p / q;
    }
    // Beyond 6 (infinities included) erfc is below half an ulp of 1.
    if (a >= saturation) return x >= 0.0 ? 1.0 : -1.0;

    const double s = 1.0 / (x * x);
    double r, q;
    if (a < tail_switch) {
        r = ra0 + s * (ra1 + s * (ra2 + s * (ra3 + s * (ra4 + s * (ra5 + s * (ra6 + s * ra7))))));
        q = 1.0 + s * (sa1 + s * (sa2 + s * (sa3 + s * (sa4 + s * (sa5 + s * (sa6 + s * (sa7 + s * sa8)))))));
    } else {
        r = rb0 + s * (rb1 + s * (rb2 + s * (rb3 + s * (rb4 + s * (rb5 + s * rb6)))));
        q = 1.0 + s * (sb1 + s * (sb2 + s * (sb3 + s * (sb4 + s * (sb5 + s * (sb6 + s * sb7))))));
    }
    const double e = std::exp((-0.5625 - x * x) + r / q);
    return x >= 0.0 ? 1.0 - e / a : e / a - 1.0;
}

}  // namespace kestrone
