/*
 * Tests the spread and upfront CDS bootstrap helpers for their dates, contract rebuilding, quote
 * errors and handling of settings. A Market fixture owns its own Settings and a flat 3% discount
 * curve, and builds helpers tied to both, so moving its evaluation date re-dates every helper it
 * made. Most tests link a helper to a curve with set_term_structure and then read implied_quote,
 * which needs that link before any contract exists. Other tests feed helpers to a piecewise curve
 * and expect the bootstrap to return the curve their quotes were priced from. Small probe curves
 * and a recording helper capture the include-todays-cash-flows flag, or re-enter the helper, to
 * show which flag each valuation sees and that a nested valuation stops.
 */
#include "termstructures/credit/defaultprobabilityhelpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quotes/simplequote.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/credit/interpolateddefaultdensitycurve.hpp"
#include "termstructures/credit/piecewisedefaultcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/cds_contract.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::cds::act360;
using testing::cds::act365;
using testing::cds::today;

// Each Market gets its own Settings, so a test that changes the evaluation date or the cash-flow
// flag reaches only the helpers built from that Market.
struct Market {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    // Linked in the constructor to a flat 3% Actual/365 forward curve on the evaluation date, and
    // passed to every helper as its discount curve.
    Handle<YieldTermStructure> discount;

    // The evaluation date goes onto this Market's settings and also serves as the discount curve's
    // reference date, so the two start together.
    explicit Market(Date evaluation = today) {
        settings->set_evaluation_date(evaluation);
        discount.link_to(std::make_shared<FlatForward>(evaluation, 0.03, act365));
    }
    // The standard contract: 1 settlement day, weekends only, quarterly,
    // Following, Actual/360, recovery 0.4.
    std::shared_ptr<SpreadCdsHelper> spread(QuoteHandle quote, Period tenor, CdsHelperTerms terms = {},
                                            DateGeneration rule = DateGeneration::CDS) const {
        // Passes this Market's settings, so the helper follows later evaluation-date changes;
        // terms defaults to empty, and tests fill in only the model or the start date.
        return SpreadCdsHelper::with_terms(std::move(quote), tenor, 1, calendars::weekends_only(), Frequency::Quarterly,
                                           BusinessDayConvention::Following, rule, act360, 0.4, discount, terms,
                                           settings);
    }
    // Same contract conventions as spread, with a fixed 0.05 running coupon; upfront_days sets the
    // upfront payment date, and 0 pays it on the evaluation date as
    // UpfrontPaidBeforeProtectionStarts checks.
    std::shared_ptr<UpfrontCdsHelper> upfront(QuoteHandle quote, Period tenor, CdsHelperTerms terms = {},
                                              std::uint32_t upfront_days = 3) const {
        return UpfrontCdsHelper::make(std::move(quote), 0.05, tenor, 1, calendars::weekends_only(),
                                      Frequency::Quarterly, BusinessDayConvention::Following, DateGeneration::CDS,
                                      act360, 0.4, discount, upfront_days, terms, settings);
    }
};

// Payment dates of a leg in order, so coupon schedules can be compared as plain date vectors.
std::vector<Date> dates_of(const Leg& leg) {
    std::vector<Date> dates;
    for (const auto& flow : leg) dates.push_back(flow->date());
    return dates;
}

// Runs once per pricing model on a 1% one-year helper, then rebuilds the same contract by hand and
// checks that both give the same hazard rate.
TEST(CdsHelpers, OneSpreadHelperHandChecked) {
    for (const PricingModel model : {PricingModel::Midpoint, PricingModel::Isda}) {
        const Market market;
        const auto helper = market.spread(quote_handle_from_value(0.01), Period(1, TimeUnit::Years), {.model = model});
        // Protection from 2024-03-21; the CDS rule starts the accrual on the
        // twentieth before it and ends on the 1Y standard maturity.
        EXPECT_EQ(helper->protection_start(), Date(21, 3, 2024));
        EXPECT_EQ(helper->schedule().dates(),
                  (std::vector<Date>{Date(20, 3, 2024), Date(20, 6, 2024), Date(20, 9, 2024), Date(20, 12, 2024),
                                     Date(20, 3, 2025), Date(20, 6, 2025)}));
        // The ISDA model puts the pillar, latest and maturity dates one day past the last schedule
        // date (2025-06-21 against 2025-06-20), while the mid-point model keeps the schedule end.
        const Date pillar = model == PricingModel::Isda ? Date(21, 6, 2025) : Date(20, 6, 2025);
        EXPECT_EQ(helper->earliest_date(), Date(20, 3, 2024));
        EXPECT_EQ(helper->latest_date(), pillar);
        EXPECT_EQ(helper->pillar_date(), pillar);
        EXPECT_EQ(helper->maturity_date(), pillar);
        EXPECT_EQ(helper->latest_relevant_date(), pillar);

        // A curve from one helper has two nodes, the reference date and the pillar, so data()[1]
        // is the bootstrapped hazard rate; the two models differ in it by about 3.6e-5.
        const auto curve = PiecewiseDefaultCurve::make(today, {helper}, act365);
        const double node = curve->data()[1];
        EXPECT_NEAR(node, model == PricingModel::Isda ? 0.016797902170465576 : 0.016834377902170693, 1e-10);
        const auto contract = helper->swap();
        // The coupons pay on every schedule date after the first, five payments for six dates.
        EXPECT_EQ(dates_of(contract->coupons()),
                  (std::vector<Date>{Date(20, 6, 2024), Date(20, 9, 2024), Date(20, 12, 2024), Date(20, 3, 2025),
                                     Date(20, 6, 2025)}));
        EXPECT_EQ(contract->protection_start(), Date(21, 3, 2024));
        // The helper's contract has notional 100, the hand-built one below has 1e7, and both must
        // imply the same hazard rate, so the notional does not enter it.
        EXPECT_EQ(contract->notional(), 100.0);
        // The upfront payment falls on 2024-03-25, the default 3 upfront days from the evaluation
        // date.
        EXPECT_EQ(contract->upfront_payment()->date(), Date(25, 3, 2024));
        // One day of premium: 100 x 0.01 / 360 (as a compound factor less
        // one, good to about 12 digits).
        EXPECT_NEAR(contract->accrual_rebate()->amount(), 100.0 * 0.01 / 360.0, 1e-13);
        // On a curve fitted to this one quote, repricing the contract gives the quote back.
        EXPECT_NEAR(helper->implied_quote(), 0.01, 1e-12);

        // The same contract built by hand, its flat hazard rate implied.
        const Schedule schedule = MakeSchedule()
                                      .from(Date(21, 3, 2024))
                                      .to(Date(20, 6, 2025))
                                      .with_frequency(Frequency::Quarterly)
                                      .with_calendar(calendars::weekends_only())
                                      .with_convention(BusinessDayConvention::Following)
                                      .with_termination_date_convention(BusinessDayConvention::Unadjusted)
                                      .with_rule(DateGeneration::CDS)
                                      .build();
        // Buyer side, no upfront amount and a 0.01 running spread, with the same protection start
        // as the helper.
        const auto swap = CreditDefaultSwap::from_terms(
            ProtectionSide::Buyer, 1e7, std::nullopt, 0.01, schedule, BusinessDayConvention::Following, act360,
            CdsTerms{.protection_start = Date(21, 3, 2024), .trade_date = today}, market.settings);
        // With the same discount curve, recovery 0.4 and model, the flat hazard rate implied for
        // this contract must equal the bootstrapped node to 1e-10.
        EXPECT_NEAR(swap->implied_hazard_rate(0.0, market.discount, act365, 0.4, 1e-14, model), node, 1e-10);
    }
}

// Evaluation on Friday 2024-03-22 with 1 settlement day: protection always starts on Saturday
// 03-23, while the schedule's ends depend on the rule and on any explicit start date.
TEST(CdsHelpers, DatesByRule) {
    // Friday 2024-03-22: protection starts on Saturday 03-23.
    const Market market(Date(22, 3, 2024));
    // start_date, when set, is passed as the helper's explicit start; first and last are the
    // expected first and last schedule dates.
    struct Case {
        DateGeneration rule;
        std::optional<Date> start_date;
        Date first;
        Date last;
    };
    const Case cases[] = {
        // Unadjusted start, accrual from the twentieth before.
        {DateGeneration::CDS, std::nullopt, Date(20, 3, 2024), Date(20, 6, 2025)},
        // The start rolled to Monday.
        {DateGeneration::OldCDS, std::nullopt, Date(25, 3, 2024), Date(20, 6, 2025)},
        // Start date + 1 settlement day + 1Y.
        {DateGeneration::Backward, Date(2, 4, 2024), Date(2, 4, 2024), Date(3, 4, 2025)},
        {DateGeneration::Forward, std::nullopt, Date(25, 3, 2024), Date(23, 3, 2025)},
    };
    for (const Case& c : cases) {
        const auto helper = market.spread(quote_handle_from_value(0.01), Period(1, TimeUnit::Years),
                                          {.start_date = c.start_date}, c.rule);
        // Streaming c.rule into the failure message names the failing case.
        EXPECT_EQ(helper->protection_start(), Date(23, 3, 2024)) << c.rule;
        EXPECT_EQ(helper->schedule().dates().front(), c.first) << c.rule;
        EXPECT_EQ(helper->schedule().dates().back(), c.last) << c.rule;
        // For every rule the earliest date is the first schedule date, unadjusted.
        EXPECT_EQ(helper->earliest_date(), c.first) << c.rule;
        // The last date rolled by the payment convention.
        EXPECT_EQ(helper->latest_date(), calendars::weekends_only().adjust(c.last, BusinessDayConvention::Following))
            << c.rule;
    }
    // A zero-tenor CDS2015 helper built on 2024-06-20 already fails at construction, since its
    // contract has matured by then.
    EXPECT_EQ(error_text([] {
                  Market(Date(20, 6, 2024))
                      .spread(quote_handle_from_value(0.01), Period(0, TimeUnit::Months), {}, DateGeneration::CDS2015);
              }),
              "the CDS2015 contract quoted at a zero tenor on 2024-06-20 has already matured (creditdefaultswap:494)");
    // A fresh Settings has no evaluation date, which construction rejects; the discount handle is
    // empty as well.
    EXPECT_EQ(error_text([] {
                  const auto settings = std::make_shared<Settings>();
                  SpreadCdsHelper::make(quote_handle_from_value(0.01), Period(1, TimeUnit::Years), 1,
                                        calendars::weekends_only(), Frequency::Quarterly,
                                        BusinessDayConvention::Following, DateGeneration::CDS, act360, 0.4,
                                        Handle<YieldTermStructure>(), settings);
              }),
              "a relative-date helper always tracks an evaluation date");
    // Frequency::OtherFrequency gives no period to step the schedule by; only the start of the
    // message is checked, with rfind at position 0.
    const std::string no_period = error_text([&] {
        SpreadCdsHelper::make(quote_handle_from_value(0.01), Period(1, TimeUnit::Years), 1, calendars::weekends_only(),
                              Frequency::OtherFrequency, BusinessDayConvention::Following, DateGeneration::CDS, act360,
                              0.4, market.discount, market.settings);
    });
    EXPECT_EQ(no_period.rfind("no period equivalent for the given frequency: ", 0), 0u) << no_period;
}

// The contract is built only once a curve is linked, is kept through quote changes, and is rebuilt
// when the evaluation date moves.
TEST(CdsHelpers, TheContractSlot) {
    const Market market;
    const auto quote = std::make_shared<SimpleQuote>(0.01);
    const auto helper = market.spread(QuoteHandle(quote), Period(0, TimeUnit::Months), {}, DateGeneration::CDS2015);
    const std::string unbuilt = "the helper's credit default swap is built when the bootstrapping curve is set";
    // Before any curve is linked, implied_quote and swap fail alike, with the same message.
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), unbuilt);
    EXPECT_EQ(error_text([&] { helper->swap(); }), unbuilt);
    const auto flat = FlatHazardRate::with_rate(today, 0.02, act365);
    // Linking a curve builds the contract, so swap now returns a fixed object to compare against.
    helper->set_term_structure(flat);
    const auto first = helper->swap();
    const double fair = helper->implied_quote();
    EXPECT_GT(fair, 0.0);
    // A quote change moves the error, not the contract.
    quote->set_value(0.02);
    EXPECT_EQ(helper->swap(), first);
    // The quote error is the quote less the fair quote, 0.02 - fair, on the unchanged contract.
    EXPECT_NEAR(helper->quote_error(), 0.02 - fair, 1e-15);

    // A new date rebuilds dates and contract.
    market.settings->set_evaluation_date(Date(2, 4, 2024));
    EXPECT_NE(helper->swap(), first);
    EXPECT_EQ(helper->protection_start(), Date(3, 4, 2024));
    // Kept to show that the matured dates below leave the earlier dates in place.
    const Date latest = helper->latest_date();
    // 2024-06-20: the zero-tenor contract has matured. The error is the
    // answer, the dates stay, and no relinking brings a contract back.
    market.settings->set_evaluation_date(Date(20, 6, 2024));
    const std::string matured =
        "the CDS2015 contract quoted at a zero tenor on 2024-06-20 has already matured (creditdefaultswap:494)";
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), matured);
    EXPECT_EQ(helper->latest_date(), latest);
    EXPECT_EQ(helper->protection_start(), Date(3, 4, 2024));
    // Relinking the same curve does not clear the maturity error.
    helper->set_term_structure(flat);
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), matured);
    EXPECT_EQ(error_text([&] { helper->quote_error(); }), matured);
    // Still matured from the June roll on; a date after the September roll
    // works again and revives it.
    market.settings->set_evaluation_date(Date(1, 7, 2024));
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }),
              "the CDS2015 contract quoted at a zero tenor on 2024-07-01 has already matured (creditdefaultswap:494)");
    // Past the September roll, protection starts the next day (09-24), so the dates are derived
    // again, unlike on 06-20 where they stayed at 04-03.
    market.settings->set_evaluation_date(Date(23, 9, 2024));
    EXPECT_EQ(helper->protection_start(), Date(24, 9, 2024));
    EXPECT_GT(helper->implied_quote(), 0.0);
}

// The helper prices on the curve linked last and does not keep it alive: once both curves go out
// of scope the link is empty.
TEST(CdsHelpers, PricesOnTheCurveLinkedLast) {
    const Market market;
    const auto helper = market.spread(quote_handle_from_value(0.01), Period(2, TimeUnit::Years));
    double low_fair = 0.0;
    {
        const auto low = FlatHazardRate::with_rate(today, 0.01, act365);
        const auto high = FlatHazardRate::with_rate(today, 0.03, act365);
        helper->set_term_structure(high);
        const double high_fair = helper->implied_quote();
        helper->set_term_structure(low);
        low_fair = helper->implied_quote();
        // A higher hazard rate makes the protection worth more, so the 3% curve gives the higher
        // fair spread.
        EXPECT_LT(low_fair, high_fair);
    }
    // The curve is gone: the engine finds an empty handle.
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), "no probability term structure set");
    const auto again = FlatHazardRate::with_rate(today, 0.01, act365);
    helper->set_term_structure(again);
    // An equal curve relinked gives exactly the earlier value, so the check uses EXPECT_EQ rather
    // than EXPECT_NEAR.
    EXPECT_EQ(helper->implied_quote(), low_fair);
}

// A flat hazard rate of 0.02 that records the settings' flag for today's
// cash flows whenever it is read past time 0, and can be made to fail
// there. (A helper reads time 0 to bring its curve up to date.)
class FlagProbe final : public DefaultProbabilityTermStructure {
  public:
    // settings is the same object the helpers use, so seen records the flag that is in force
    // during their valuation.
    explicit FlagProbe(std::shared_ptr<Settings> settings)
        : DefaultProbabilityTermStructure(TermStructureBase::with_reference_date(today, std::nullopt, act365)),
          settings_(std::move(settings)) {}
    Date max_date() const override { return Date::max_date(); }
    // Time 0 is skipped so the helper's own refresh read does not count; the flag is recorded
    // before the optional failure, so failing valuations record it too.
    double survival_probability_impl(double t) const override {
        if (t > 0.0) {
            seen.push_back(settings_->include_todays_cash_flows());
            KS_REQUIRE(!fail, "probe failure");
        }
        return std::exp(-0.02 * t);
    }
    // Goes through survival_probability_impl, so density reads are recorded and can fail as well.
    double default_density_impl(double t) const override { return 0.02 * survival_probability_impl(t); }
    double hazard_rate_impl(double) const override { return 0.02; }

    // Mutable because the probability reads are const; an empty optional records an unset flag.
    mutable std::vector<std::optional<bool>> seen;
    bool fail = false;

  private:
    std::shared_ptr<Settings> settings_;
};

// For each flag and for both success and failure, the upfront helper must value with the flag true
// and then give back the caller's flag, even when the curve throws. A spread helper on the same
// curve sees the caller's flag unchanged.
TEST(CdsHelpers, UpfrontHelperIncludesTodaysFlowsForItsValuationOnly) {
    for (const std::optional<bool> flag :
         {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        for (const bool fail : {false, true}) {
            const Market market;
            market.settings->set_include_todays_cash_flows(flag);
            const auto probe = std::make_shared<FlagProbe>(market.settings);
            probe->fail = fail;
            const auto upfront = market.upfront(quote_handle_from_value(0.0), Period(1, TimeUnit::Years));
            upfront->set_term_structure(probe);
            // error_text returns "<no error>" when the call does not throw.
            const std::string outcome = error_text([&] { upfront->implied_quote(); });
            EXPECT_EQ(outcome, fail ? "probe failure" : "<no error>");
            // The caller's setting is back after the valuation, including after the probe threw.
            EXPECT_EQ(market.settings->include_todays_cash_flows(), flag);
            ASSERT_FALSE(probe->seen.empty());
            for (const auto& seen : probe->seen) EXPECT_EQ(seen, std::optional<bool>(true));

            probe->seen.clear();
            const auto spread = market.spread(quote_handle_from_value(0.01), Period(1, TimeUnit::Years));
            spread->set_term_structure(probe);
            // The outcome is ignored: with fail set this valuation throws too, and only the
            // recorded flags matter.
            error_text([&] { spread->implied_quote(); });
            ASSERT_FALSE(probe->seen.empty());
            for (const auto& seen : probe->seen) EXPECT_EQ(seen, flag);
        }
    }
}

TEST(CdsHelpers, UpfrontPaidBeforeProtectionStarts) {
    // Paid today (0 business days), protection from tomorrow: built, but the
    // contract cannot be.
    const Market market;
    const auto helper = market.upfront(quote_handle_from_value(0.0), Period(1, TimeUnit::Years), {}, 0);
    // With 0 upfront days the payment is on the evaluation date, one day before protection starts.
    EXPECT_EQ(helper->upfront_date(), today);
    helper->set_term_structure(FlatHazardRate::with_rate(today, 0.02, act365));
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }),
              "The cash settlement date must not be before the protection start date.");
}

// Quotes of the 1Y to 10Y helpers of `model` at their contracts' fair value
// on `curve`.
template <class Make>
std::vector<std::shared_ptr<DefaultProbabilityHelper>> quoted_on(
    const std::shared_ptr<DefaultProbabilityTermStructure>& curve, Make&& make) {
    std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers;
    for (const int years : {1, 3, 5, 7, 10}) {
        // Each quote starts at 0 and is set to the implied quote after linking, because
        // implied_quote needs the curve; the helpers stay linked to it.
        const auto quote = std::make_shared<SimpleQuote>(0.0);
        const auto helper = make(QuoteHandle(quote), Period(years, TimeUnit::Years));
        helper->set_term_structure(curve);
        quote->set_value(helper->implied_quote());
        helpers.push_back(helper);
    }
    return helpers;
}

TEST(CdsHelpers, QuotesAtFairValueGiveTheCurveBack) {
    const Market market;
    const std::shared_ptr<DefaultProbabilityTermStructure> flat = FlatHazardRate::with_rate(today, 0.02, act365);
    for (const PricingModel model : {PricingModel::Midpoint, PricingModel::Isda}) {
        const CdsHelperTerms terms{.model = model};
        // Spread and upfront helpers under the same model are priced on the same flat 2% curve.
        const auto spreads =
            quoted_on(flat, [&](QuoteHandle q, Period tenor) { return market.spread(std::move(q), tenor, terms); });
        const auto upfronts =
            quoted_on(flat, [&](QuoteHandle q, Period tenor) { return market.upfront(std::move(q), tenor, terms); });
        for (const auto& helpers : {spreads, upfronts}) {
            const auto curve = PiecewiseDefaultCurve::make(today, helpers, act365);
            const std::vector<double> data = curve->data();
            // Five helpers plus the reference date give six nodes, and each must be the 2% the
            // quotes came from.
            ASSERT_EQ(data.size(), 6u);
            for (const double h : data) EXPECT_NEAR(h, 0.02, 1e-10);
        }
    }

    // A constant default density of 0.015, under the mid-point model, for
    // both density interpolations.
    const std::shared_ptr<DefaultProbabilityTermStructure> density =
        std::make_shared<InterpolatedDefaultDensityCurve<Linear>>(
            std::vector<Date>{today, Date(20, 3, 2044)}, std::vector<double>{0.015, 0.015}, act365);
    // Default terms, which the comment above takes as the mid-point model.
    const auto helpers =
        quoted_on(density, [&](QuoteHandle q, Period tenor) { return market.spread(std::move(q), tenor); });
    // Both piecewise density curves return 0.015 at every node, since a constant density fits
    // either interpolation exactly.
    for (const double d : PiecewiseDefaultDensityCurve<BackwardFlat>::make(today, helpers, act365)->data())
        EXPECT_NEAR(d, 0.015, 1e-10);
    for (const double d : PiecewiseDefaultDensityCurve<Linear>::make(today, helpers, act365)->data())
        EXPECT_NEAR(d, 0.015, 1e-10);

    // The ISDA model prices on hazard-rate curves only.
    const auto isda = market.spread(quote_handle_from_value(0.01), Period(1, TimeUnit::Years),
                                    {.model = PricingModel::Isda});
    // Building the curve succeeds and the refusal comes at calculate; only a substring of the
    // message is checked.
    const std::string refused =
        error_text([&] { PiecewiseDefaultDensityCurve<BackwardFlat>::make(today, {isda}, act365)->calculate(); });
    EXPECT_NE(refused.find("Credit curve must be flat forward interpolated"), std::string::npos) << refused;
}

// Asking a helper for its quote while its curve is out of date refits the curve first.
TEST(CdsHelpers, DirectQuoteOnAStaleCurveRefitsFirst) {
    const Market market;
    std::vector<std::shared_ptr<SimpleQuote>> quotes;
    std::vector<std::shared_ptr<DefaultProbabilityHelper>> helpers;
    for (const int years : {1, 3, 5}) {
        // Quotes 1.1%, 1.3% and 1.5% for the 1Y, 3Y and 5Y helpers.
        quotes.push_back(std::make_shared<SimpleQuote>(0.01 + 0.001 * years));
        helpers.push_back(market.spread(QuoteHandle(quotes.back()), Period(years, TimeUnit::Years)));
    }
    const auto curve = PiecewiseDefaultCurve::make(today, helpers, act365);
    curve->calculate();
    // helpers[1] was made by market.spread, so the cast to SpreadCdsHelper holds.
    const auto& helper = static_cast<const SpreadCdsHelper&>(*helpers[1]);
    const auto before = helper.swap();
    quotes[1]->set_value(0.0145);
    // A quote change marks the curve as not calculated, with no refit yet.
    EXPECT_FALSE(curve->is_calculated());
    // The valuation runs the bootstrap, which rebuilds this helper's
    // contract, and answers on the refitted curve: the new quote.
    EXPECT_NEAR(helper.implied_quote(), 0.0145, 1e-10);
    EXPECT_TRUE(curve->is_calculated());
    // The refit built a new contract for the helper.
    EXPECT_NE(helper.swap(), before);
}

// A flat hazard rate of 0.02 that, while `reenter` is set, calls it when
// read past time 0.
class ReenteringCurve final : public DefaultProbabilityTermStructure {
  public:
    ReenteringCurve()
        : DefaultProbabilityTermStructure(TermStructureBase::with_reference_date(today, std::nullopt, act365)) {}
    Date max_date() const override { return Date::max_date(); }
    double survival_probability_impl(double t) const override {
        if (t > 0.0 && reenter) {
            // std::exchange clears reenter before calling it, so reads made during the nested call
            // do not re-enter again and the callback runs once.
            const std::function<void()> call = std::exchange(reenter, nullptr);
            call();
        }
        return std::exp(-0.02 * t);
    }
    double default_density_impl(double t) const override { return 0.02 * survival_probability_impl(t); }
    double hazard_rate_impl(double) const override { return 0.02; }

    mutable std::function<void()> reenter;
};

// A helper asked for its quote from inside its own valuation stops with a marked error rather than
// recursing, and it works again afterwards.
TEST(CdsHelpers, AQuoteAskedFromInsideItsOwnValuationStops) {
    const Market market;
    const auto helper = market.spread(quote_handle_from_value(0.01), Period(1, TimeUnit::Years));
    const auto curve = std::make_shared<ReenteringCurve>();
    helper->set_term_structure(curve);
    const double fair = helper->implied_quote();
    // The callback captures the helper by reference and asks it for a quote from inside the curve
    // read.
    curve->reenter = [&] { helper->implied_quote(); };
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }),
              "<stop: a CDS helper was asked for its implied quote while valuing its contract>");
    // The exclusive access is given back on the way out.
    EXPECT_EQ(helper->implied_quote(), fair);
}

// A stand-in quoting the average hazard rate to its pillar, -ln S(T) / T,
// that records the settings' flag for today's cash flows at every pricing.
class FlagRecordingHelper final : public DefaultProbabilityHelper {
  public:
    // The constructor is private, so the object is made with new inside the class, where
    // std::make_shared could not reach it.
    static std::shared_ptr<FlagRecordingHelper> make(double quote, Date pillar, std::shared_ptr<Settings> settings) {
        return std::shared_ptr<FlagRecordingHelper>(new FlagRecordingHelper(quote, pillar, std::move(settings)));
    }
    // Records the flag, then returns -ln S(T)/T at the pillar; on a flat 2% curve this is
    // -ln(e^(-0.02T))/T = 0.02 for any pillar.
    double implied_quote() const override {
        seen.push_back(settings_->include_todays_cash_flows());
        const auto curve = term_structure();
        const double t = curve->time_from_reference(pillar_date());
        return -std::log(curve->survival_probability(t)) / t;
    }

    mutable std::vector<std::optional<bool>> seen;

  private:
    // Built on fixed dates from a constant quote, with earliest today and latest the pillar set
    // through mutable_base.
    FlagRecordingHelper(double quote, Date pillar, std::shared_ptr<Settings> settings)
        : DefaultProbabilityHelper(BootstrapHelperBase::with_fixed_dates(quote_handle_from_value(quote))),
          settings_(std::move(settings)) {
        mutable_base().set_earliest_date(today);
        mutable_base().set_latest_date(pillar);
    }

    std::shared_ptr<Settings> settings_;
};

TEST(CdsHelpers, DirectUpfrontQuoteRefitsUnderTheCallersFlag) {
    // The refit that a direct quote starts prices the other helpers with the
    // caller's flag for today's cash flows; only the upfront helper's own
    // valuation sets it.
    for (const std::optional<bool> flag : {std::optional<bool>(false), std::optional<bool>()}) {
        const Market market;
        market.settings->set_include_todays_cash_flows(flag);
        const auto quote = std::make_shared<SimpleQuote>(0.01);
        const auto upfront = market.upfront(QuoteHandle(quote), Period(1, TimeUnit::Years));
        // Pillar 2024-12-20, before the upfront helper's one-year pillar, so the curve has two
        // nodes for the two helpers.
        const auto other = FlagRecordingHelper::make(0.015, Date(20, 12, 2024), market.settings);
        const auto curve = PiecewiseDefaultCurve::make(today, {upfront, other}, act365);
        curve->calculate();
        quote->set_value(0.012);
        // Cleared after the first fit, so only the refit started below is recorded.
        other->seen.clear();
        // The direct quote refits the curve and then answers on it, which returns the new quote.
        EXPECT_NEAR(upfront->implied_quote(), 0.012, 1e-10);
        EXPECT_TRUE(curve->is_calculated());
        ASSERT_FALSE(other->seen.empty());
        for (const auto& seen : other->seen) EXPECT_EQ(seen, flag);
        EXPECT_EQ(market.settings->include_todays_cash_flows(), flag);
    }
}

}  // namespace
}  // namespace kestrone
