#pragma once
// The Heston calibration problem of the tests and benchmarks: fifteen
// helpers, 1M, 3M, 6M, 1Y and 2Y on the null calendar by strikes 90, 100
// and 110, on set A's market (spot 100, risk-free 3 %, dividend 1 %,
// evaluation date 15 January 2025), each quoted at the Black volatility of
// set A's price at 64 points.

#include <memory>
#include <utility>
#include <vector>

#include "models/calibrationhelper.hpp"
#include "models/equity/hestonmodel.hpp"
#include "models/equity/hestonmodelhelper.hpp"
#include "pricingengines/vanilla/analytichestonengine.hpp"
#include "quotes/simplequote.hpp"
#include "testing/heston_market.hpp"
#include "time/calendar.hpp"

namespace kestrone::testing {

struct HestonCalibrationSet {
    static constexpr std::size_t integration_order = 64;

    HestonMarket market = flat_heston_market(Date(15, 1, 2025), 100, 0.03, 0.01);
    std::shared_ptr<Settings> settings = settings_on(Date(15, 1, 2025));
    std::vector<std::shared_ptr<HestonModelHelper>> helpers;

    explicit HestonCalibrationSet(CalibrationErrorType error_type) {
        const auto engine =
            std::make_shared<AnalyticHestonEngine>(HestonModel::make(market.process(heston_set_a)), integration_order);
        for (Period maturity : {Period(1, TimeUnit::Months), Period(3, TimeUnit::Months), Period(6, TimeUnit::Months),
                                Period(1, TimeUnit::Years), Period(2, TimeUnit::Years)}) {
            for (double strike : {90.0, 100.0, 110.0}) {
                auto quote = std::make_shared<SimpleQuote>(0.2);
                auto helper = std::make_shared<HestonModelHelper>(maturity, Calendar::null_calendar(), 100.0, strike,
                                                                  QuoteHandle(quote), market.risk_free,
                                                                  market.dividend, error_type, settings);
                helper->set_pricing_engine(engine);
                quote->set_value(helper->implied_volatility(helper->model_value(), 0.001, 10.0));
                helpers.push_back(std::move(helper));
            }
        }
    }

    // A model on the same market, with one new engine installed on every
    // helper.
    std::shared_ptr<HestonModel> model_from(const HestonValues& p) const {
        auto model = HestonModel::make(market.process(p));
        const auto engine = std::make_shared<AnalyticHestonEngine>(model, integration_order);
        for (const auto& h : helpers) h->set_pricing_engine(engine);
        return model;
    }

    std::vector<std::shared_ptr<CalibrationHelper>> calibration_helpers() const {
        return {helpers.begin(), helpers.end()};
    }
};

}  // namespace kestrone::testing
