#pragma once
// Rate helpers for the bootstrap tests, standing in for the real ones.
//
// `DepositLikeHelper` has fixed dates and quotes the simple rate
// (D(start)/D(end) - 1) / tau off its linked curve, tau the Actual/365
// (Fixed) year fraction, so a curve of continuous rate r gives
// (exp(r tau) - 1) / tau. Its pillar may lie before its end (the helper then
// reads the curve past its own node), and its implied quote may be replaced
// by any function of the curve. `RelativeDepositHelper` rebuilds its dates
// from the evaluation date of its `Settings`. Both count their pricings and
// can write their id into a shared log, so that tests see the order of the
// bootstrap's calls and count its passes.

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "quotes/simplequote.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/daycounter.hpp"

namespace kestrone::testing {

// Helper ids in the order the helpers were asked for implied quotes.
struct CallLog {
    std::vector<int> ids;

    // Passes over the pillars: a pass starts again at a helper that comes
    // before the one asked last.
    int passes() const {
        if (ids.empty()) return 0;
        int passes = 1;
        for (std::size_t i = 1; i < ids.size(); ++i)
            if (ids[i] < ids[i - 1]) ++passes;
        return passes;
    }
};

inline double deposit_rate(const YieldTermStructure& curve, Date start, Date end) {
    const double tau = DayCounter::actual365_fixed().year_fraction(start, end);
    return (curve.discount_date(start) / curve.discount_date(end) - 1.0) / tau;
}

// The quote of a deposit from `start` to `end` off a flat continuously
// compounded rate.
inline double flat_deposit_quote(double rate, Date start, Date end) {
    const double tau = DayCounter::actual365_fixed().year_fraction(start, end);
    return std::expm1(rate * tau) / tau;
}

class DepositLikeHelper final : public RateHelper {
  public:
    using Pricer = std::function<double(const YieldTermStructure&)>;

    // A deposit from `start` to `end` whose node sits at `pillar` (the end
    // when null); a pillar before the end makes the end the latest relevant
    // date.
    static std::shared_ptr<DepositLikeHelper> make(QuoteHandle quote, Date start, Date end, Date pillar = Date(),
                                                   int id = 0, std::shared_ptr<CallLog> log = nullptr) {
        return std::shared_ptr<DepositLikeHelper>(
            new DepositLikeHelper(std::move(quote), start, end, pillar, id, std::move(log)));
    }

    double implied_quote() const override {
        ++calls;
        if (log_) log_->ids.push_back(id_);
        const std::shared_ptr<YieldTermStructure> curve = term_structure();
        return pricer ? pricer(*curve) : deposit_rate(*curve, start_, end_);
    }

    // Replaces the deposit rate as the implied quote.
    Pricer pricer;
    mutable int calls = 0;

    Date start() const { return start_; }
    Date end() const { return end_; }
    using RateHelper::mutable_base;

  private:
    DepositLikeHelper(QuoteHandle quote, Date start, Date end, Date pillar, int id, std::shared_ptr<CallLog> log)
        : RateHelper(BootstrapHelperBase::with_fixed_dates(std::move(quote))),
          start_(start),
          end_(end),
          id_(id),
          log_(std::move(log)) {
        BootstrapHelperBase& base = mutable_base();
        base.set_earliest_date(start);
        base.set_maturity_date(end);
        base.set_latest_date(end);
        base.set_latest_relevant_date(end);
        base.set_pillar_date(pillar.is_null() ? end : pillar);
    }

    Date start_;
    Date end_;
    int id_;
    std::shared_ptr<CallLog> log_;
};

// A deposit starting `spot_days` after the evaluation date and lasting
// `tenor_days`; all dates null while the evaluation date is unset.
class RelativeDepositHelper final : public RateHelper {
  public:
    static std::shared_ptr<RelativeDepositHelper> make(QuoteHandle quote, std::shared_ptr<Settings> settings,
                                                       int spot_days, int tenor_days,
                                                       bool follows_evaluation_date = true) {
        BootstrapHelperBase base = RelativeDateHelperBase::make(std::move(quote), settings, follows_evaluation_date);
        std::shared_ptr<RelativeDepositHelper> helper(
            new RelativeDepositHelper(std::move(base), std::move(settings), spot_days, tenor_days));
        helper->initialize_dates();
        RelativeDateHelperBase::bind_reinitialise(helper, [](RelativeDepositHelper& h) { h.initialize_dates(); });
        return helper;
    }

    double implied_quote() const override {
        ++calls;
        return deposit_rate(*term_structure(), earliest_date(), maturity_date());
    }

    mutable int calls = 0;
    int rebuilds = 0;

  private:
    RelativeDepositHelper(BootstrapHelperBase base, std::shared_ptr<Settings> settings, int spot_days,
                          int tenor_days)
        : RateHelper(std::move(base)), settings_(std::move(settings)), spot_days_(spot_days), tenor_days_(tenor_days) {}

    void initialize_dates() {
        ++rebuilds;
        const std::optional<Date> today = settings_->evaluation_date();
        const Date start = today ? *today + spot_days_ : Date();
        const Date end = today ? start + tenor_days_ : Date();
        BootstrapHelperBase& base = mutable_base();
        base.set_earliest_date(start);
        base.set_maturity_date(end);
        base.set_pillar_date(end);
        base.set_latest_date(end);
    }

    std::shared_ptr<Settings> settings_;
    int spot_days_;
    int tenor_days_;
};

// Quote handles on fresh quotes, for helper lists built in one go; the
// handles given out share their links with the ones kept here.
struct Quotes {
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<QuoteHandle> handles;

    QuoteHandle add(std::optional<double> value) {
        quotes.push_back(std::make_shared<SimpleQuote>(value));
        handles.emplace_back(quotes.back());
        return handles.back();
    }
};

}  // namespace kestrone::testing
