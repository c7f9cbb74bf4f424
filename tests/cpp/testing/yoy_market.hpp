#pragma once
// A quoted monthly year-on-year index ("EU YOY", one month of availability
// lag) on its own settings, and flat year-on-year curves to forecast it
// from, under Actual/365 (Fixed).

#include <memory>
#include <vector>

#include "currency.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "settings.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "time/daycounter.hpp"

namespace kestrone::testing {

struct YoYMarketQuoted {
    explicit YoYMarketQuoted(Date today) { settings->set_evaluation_date(today); }

    // Flat at `rate` from 1 October 2023 to 1 January 2060.
    static std::shared_ptr<YoYInflationTermStructure> flat_curve(Date reference_date, double rate) {
        return std::make_shared<InterpolatedYoYInflationCurve>(
            reference_date, std::vector<Date>{Date(1, 10, 2023), Date(1, 1, 2060)}, std::vector<double>{rate, rate},
            Frequency::Monthly, DayCounter::actual365_fixed());
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<YoYInflationIndex> index =
        YoYInflationIndex::make("YOY", Region{"EU", "EU"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                                Currency::eur(), settings);
};

}  // namespace kestrone::testing
