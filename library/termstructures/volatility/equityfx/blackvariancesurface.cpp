#include "termstructures/volatility/equityfx/blackvariancesurface.hpp"

#include <source_location>
#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// The grid behind the pinned zero column, checked in the order the messages
// are documented in; the interpolation checks the strikes and the values.
BilinearInterpolation grid_variances(Date reference_date, const std::vector<Date>& dates,
                                     const std::vector<double>& strikes, const Matrix& vols,
                                     const DayCounter& day_counter) {
    KS_REQUIRE(dates.size() == vols.cols(), "mismatch between date vector and vol matrix columns");
    KS_REQUIRE(strikes.size() == vols.rows(), "mismatch between money-strike vector and vol matrix rows");
    KS_REQUIRE(!dates.empty(), "no dates given");
    KS_REQUIRE(!(dates.front() < reference_date), "cannot have dates[0] < referenceDate");
    std::vector<double> times(dates.size() + 1, 0.0);
    std::vector<std::vector<double>> variances(strikes.size(), std::vector<double>(dates.size() + 1, 0.0));
    for (std::size_t j = 1; j <= dates.size(); ++j) {
        const double t = day_counter.year_fraction(reference_date, dates[j - 1]);
        times[j] = t;
        KS_REQUIRE(t > times[j - 1], "dates must be sorted unique!");
        for (std::size_t i = 0; i < strikes.size(); ++i) {
            const double v = vols(i, j - 1);
            variances[i][j] = t * v * v;
        }
    }
    return BilinearInterpolation(std::move(times), strikes, std::move(variances));
}

}  // namespace

BlackVarianceSurface::BlackVarianceSurface(Date reference_date, std::optional<Calendar> calendar,
                                           const std::vector<Date>& dates, const std::vector<double>& strikes,
                                           const Matrix& black_vol_matrix, DayCounter day_counter,
                                           StrikeExtrapolation strike_extrapolation)
    : BlackVolTermStructure(TermStructureBase::with_reference_date(reference_date, std::move(calendar), day_counter)),
      variances_(grid_variances(reference_date, dates, strikes, black_vol_matrix, day_counter)),
      max_date_(dates.back()) {
    variances_.set_allow_extrapolation(strike_extrapolation == StrikeExtrapolation::Linear);
}

double BlackVarianceSurface::black_variance_impl(double t, double strike) const {
    if (t == 0.0) return 0.0;
    const double last = variances_.x().back();
    // NaN and negative times stay on the interpolation's side, which names
    // them; one that extrapolates strikes would answer them, so they are
    // refused here in its words.
    if (variances_.allow_extrapolation() && !(t > 0.0)) [[unlikely]]
        detail::reject_grid_point(variances_.x(), variances_.y(), t, strike, std::source_location::current());
    if (!(t > last)) return variances_.value(t, strike);
    return variances_.value(last, strike) * t / last;
}

}  // namespace kestrone
