#include "instruments/makecds.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cashflows/coupon.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

std::shared_ptr<Settings> settings_on(std::optional<Date> date) {
    auto settings = std::make_shared<Settings>();
    if (date) settings->set_evaluation_date(*date);
    return settings;
}

TEST(MakeCreditDefaultSwap, DefaultsFromATermDate) {
    const Date today(21, 3, 2024);
    const auto settings = settings_on(today);
    const MakeCreditDefaultSwap builder = MakeCreditDefaultSwap::from_term_date(Date(20, 6, 2029), 0.01, settings);
    const auto swap = builder.build();
    EXPECT_EQ(swap->trade_date(), today);
    EXPECT_EQ(swap->protection_start(), today);
    EXPECT_EQ(swap->upfront_payment()->date(), Date(26, 3, 2024));
    EXPECT_EQ(swap->upfront_payment()->amount(), 0.0);
    EXPECT_EQ(swap->side(), ProtectionSide::Buyer);
    EXPECT_EQ(swap->notional(), 1.0);
    const Leg& coupons = swap->coupons();
    ASSERT_EQ(coupons.size(), 21u);
    EXPECT_EQ(coupons.front()->as_coupon()->accrual_start_date(), Date(20, 3, 2024));
    EXPECT_EQ(swap->maturity(), Date(20, 6, 2029));
    EXPECT_EQ(coupons.front()->as_coupon()->day_counter().name(), "Actual/360");
    EXPECT_EQ(coupons.back()->as_coupon()->day_counter().name(), "Actual/360 (inc)");
    // Two days of premium accrued at trade date + 1 (to the 12 digits that
    // the accrued amount, a compound factor less one, keeps).
    EXPECT_NEAR(swap->accrual_rebate()->amount(), 0.01 * 2.0 / 360.0, 1e-11 * 0.01 * 2.0 / 360.0);

    // A zero upfront rate: no upfront BPS from the engine.
    Handle<YieldTermStructure> discount(std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed()));
    Handle<DefaultProbabilityTermStructure> probability(
        FlatHazardRate::with_rate(today, 0.02, DayCounter::actual365_fixed()));
    swap->set_pricing_engine(std::make_shared<MidPointCdsEngine>(probability, 0.4, discount, std::nullopt, settings));
    swap->npv();
    EXPECT_FALSE(swap->upfront_bps().has_value());
    EXPECT_TRUE(swap->upfront_npv().has_value());

    // The builder stays usable.
    const auto again = builder.build();
    EXPECT_NE(again, swap);
    EXPECT_EQ(again->maturity(), swap->maturity());
}

TEST(MakeCreditDefaultSwap, StandardContractCoupons) {
    // A one-year 100 bp contract on 36 million traded 2009-02-10: the first
    // coupon accrues from the roll date 2008-12-20 (a Saturday, so
    // 2008-12-22), payments roll Following, and the last coupon counts the
    // maturity day (89 + 1 days).
    const auto swap = MakeCreditDefaultSwap::from_term_date(Date(20, 3, 2010), 0.01, settings_on(std::nullopt))
                          .with_trade_date(Date(10, 2, 2009))
                          .with_nominal(36e6)
                          .build();
    const std::vector<Date> payments{Date(20, 3, 2009), Date(22, 6, 2009), Date(21, 9, 2009), Date(21, 12, 2009),
                                     Date(22, 3, 2010)};
    const std::vector<double> amounts{88000.0, 94000.0, 91000.0, 91000.0, 90000.0};
    const Leg& coupons = swap->coupons();
    ASSERT_EQ(coupons.size(), payments.size());
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        EXPECT_EQ(coupons[i]->date(), payments[i]) << i;
        EXPECT_NEAR(coupons[i]->amount(), amounts[i], 1e-6) << i;
    }
    EXPECT_EQ(coupons.front()->as_coupon()->accrual_start_date(), Date(22, 12, 2008));
    EXPECT_EQ(swap->protection_end_date(), Date(20, 3, 2010));
    EXPECT_EQ(swap->protection_start(), Date(10, 2, 2009));
}

TEST(MakeCreditDefaultSwap, PublishedStandardContracts) {
    // 100 bp on 36 million to 2010-03-20, Actual/360 with the maturity day
    // counted in the last coupon, whether it is the contract's fifth or its
    // only one. The rebate returns the premium accrued from the accrual start
    // to trade date + 1, without that extra day: 51 days from 2008-12-22 to
    // 2009-02-11, 26 days from 2009-12-21 to 2010-01-16.
    struct Case {
        Date trade_date;
        std::vector<double> amounts;
        double total;
        double rebate;
        Date first_accrual;
    };
    const Case cases[] = {
        {Date(10, 2, 2009), {88000.0, 94000.0, 91000.0, 91000.0, 90000.0}, 454000.0, 51000.0, Date(22, 12, 2008)},
        // 2009-12-21 to 2010-03-20: 89 days, 90 with the maturity day.
        {Date(15, 1, 2010), {90000.0}, 90000.0, 26000.0, Date(21, 12, 2009)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trade_date);
        const auto swap = MakeCreditDefaultSwap::from_term_date(Date(20, 3, 2010), 0.01, settings_on(c.trade_date))
                              .with_nominal(36e6)
                              .build();
        const Leg& coupons = swap->coupons();
        ASSERT_EQ(coupons.size(), c.amounts.size());
        double total = 0.0;
        for (std::size_t i = 0; i < coupons.size(); ++i) {
            EXPECT_NEAR(coupons[i]->amount(), c.amounts[i], 1e-6) << i;
            total += coupons[i]->amount();
        }
        EXPECT_NEAR(total, c.total, 1e-6);
        EXPECT_EQ(coupons.front()->as_coupon()->accrual_start_date(), c.first_accrual);
        EXPECT_EQ(coupons.back()->date(), Date(22, 3, 2010));
        EXPECT_EQ(coupons.back()->as_coupon()->day_counter().name(), "Actual/360 (inc)");
        // To the 12 digits that the accrued amount, a compound factor less
        // one, keeps.
        EXPECT_NEAR(swap->accrual_rebate()->amount(), c.rebate, 1e-11 * c.rebate);
    }

    // With the premium day counter for the last period the only coupon
    // counts 89 days.
    const auto plain = MakeCreditDefaultSwap::from_term_date(Date(20, 3, 2010), 0.01, settings_on(Date(15, 1, 2010)))
                           .with_nominal(36e6)
                           .with_last_period_day_counter(DayCounter::actual360())
                           .build();
    ASSERT_EQ(plain->coupons().size(), 1u);
    EXPECT_NEAR(plain->coupons().front()->amount(), 89000.0, 1e-6);
    EXPECT_NEAR(plain->accrual_rebate()->amount(), 26000.0, 1e-11 * 26000.0);
}

TEST(MakeCreditDefaultSwap, TenorsUnderTheRules) {
    const Date today(21, 3, 2024);
    const auto settings = settings_on(today);
    const auto standard = MakeCreditDefaultSwap(Period(5, TimeUnit::Years), 0.01, settings).build();
    EXPECT_EQ(standard->maturity(), Date(20, 6, 2029));

    // Another rule: the plain tenor from the trade date, protection from the
    // next day.
    const auto backward =
        MakeCreditDefaultSwap(Period(5, TimeUnit::Years), 0.01, settings).with_rule(DateGeneration::Backward).build();
    EXPECT_EQ(backward->maturity(), Date(21, 3, 2029));
    EXPECT_EQ(backward->protection_start(), Date(22, 3, 2024));
    EXPECT_EQ(backward->trade_date(), today);

    EXPECT_EQ(error_text([&] {
                  MakeCreditDefaultSwap(Period(0, TimeUnit::Months), 0.01, settings_on(Date(20, 12, 2024)))
                      .with_rule(DateGeneration::CDS2015)
                      .build();
              }),
              "a 0M CDS2015 contract traded on 2024-12-20 has already matured");
    EXPECT_EQ(error_text([&] { MakeCreditDefaultSwap(Period(4, TimeUnit::Months), 0.01, settings).build(); }),
              "cds_maturity expects a tenor that is a multiple of 3 months.");
}

TEST(MakeCreditDefaultSwap, ScheduleTermsAndRefusals) {
    const Date today(21, 3, 2024);
    const Schedule schedule(std::vector<Date>{Date(20, 3, 2024), Date(20, 6, 2024), Date(20, 9, 2024)});
    const auto swap = MakeCreditDefaultSwap(schedule, 0.01, settings_on(today)).with_side(ProtectionSide::Seller).build();
    EXPECT_EQ(swap->protection_start(), Date(20, 3, 2024));
    EXPECT_EQ(swap->maturity(), Date(20, 9, 2024));
    EXPECT_EQ(swap->side(), ProtectionSide::Seller);
    EXPECT_EQ(swap->coupons().size(), 2u);

    // No evaluation date: refused before any schedule is looked at.
    EXPECT_EQ(error_text([&] {
                  MakeCreditDefaultSwap(Schedule(std::vector<Date>{}), 0.01, settings_on(std::nullopt)).build();
              }),
              "no evaluation date set: MakeCreditDefaultSwap needs one to derive the trade date");
    // An empty schedule is the caller's input: reported as the swap reports it.
    EXPECT_EQ(error_text([&] {
                  MakeCreditDefaultSwap(Schedule(std::vector<Date>{}), 0.01, settings_on(today)).build();
              }),
              "CreditDefaultSwap needs a non-empty schedule.");
    EXPECT_EQ(error_text([&] {
                  MakeCreditDefaultSwap(Schedule(std::vector<Date>{}), 0.01, settings_on(today))
                      .with_protection_start(today)
                      .build();
              }),
              "CreditDefaultSwap needs a non-empty schedule.");
}

}  // namespace
}  // namespace kestrone
