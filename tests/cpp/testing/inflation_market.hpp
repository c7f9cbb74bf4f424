#pragma once
// The UK RPI market the inflation tests and benchmarks price on: evaluation
// date 15 January 2024; UK RPI published for October 2023 (100.0), November
// (100.3) and December (100.5); a Monthly zero inflation curve with
// reference date 15 January 2024 and nodes on 1 December 2023, 2028 and
// 2033, all at 2.5 %, under Actual/365 (Fixed).
//
// With the one-month availability lag December is the last period due on
// 15 January, so the curve's base date is history and every period from
// January 2024 on is forecast: 100.5 x 1.025^t, t in days from 1 December
// 2023 over 365.

#include <memory>
#include <vector>

#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "settings.hpp"
#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"
#include "time/daycounter.hpp"

namespace kestrone::testing {

struct InflationMarket {
    InflationMarket() {
        settings->set_evaluation_date(today);
        rpi->add_fixing(Date(1, 10, 2023), 100.0);
        rpi->add_fixing(Date(1, 11, 2023), 100.3);
        rpi->add_fixing(Date(1, 12, 2023), 100.5);
        rpi->with_curve_handle(curve);
    }

    static std::shared_ptr<ZeroInflationTermStructure> flat_curve(double rate) {
        return std::make_shared<InterpolatedZeroInflationCurve>(
            Date(15, 1, 2024), std::vector<Date>{Date(1, 12, 2023), Date(1, 12, 2028), Date(1, 12, 2033)},
            std::vector<double>{rate, rate, rate}, Frequency::Monthly, DayCounter::actual365_fixed());
    }

    const Date today{15, 1, 2024};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<ZeroInflationIndex> rpi = ZeroInflationIndex::uk_rpi(settings);
    Handle<ZeroInflationTermStructure> curve{flat_curve(0.025)};
};

}  // namespace kestrone::testing
