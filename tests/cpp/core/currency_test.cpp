/*
 * Checks the four built-in currencies and one built by hand, only through their accessors. Each
 * table row pairs a factory result with the name, codes, symbols and fraction count it must
 * report. The second test shows that the constructor accepts empty and zero fields, and that a
 * copy is an independent value compared by equality.
 */
#include "currency.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using kestrone::Currency;

// The symbols are held as std::string, so the comparisons below are byte comparisons of UTF-8 text
// and not pointer comparisons.
TEST(Currency, BuiltInCurrencies) {
    struct Case {
        Currency currency;
        const char* name;
        const char* code;
        int numeric_code;
        std::string symbol;
        std::string fraction_symbol;
    } cases[] = {
        {Currency::eur(), "European Euro", "EUR", 978, "", ""},
        // U+00A3 POUND SIGN, U+00A5 YEN SIGN, U+00A2 CENT SIGN in UTF-8.
        {Currency::gbp(), "British pound sterling", "GBP", 826, "\xC2\xA3", "p"},
        {Currency::jpy(), "Japanese yen", "JPY", 392, "\xC2\xA5", ""},
        {Currency::usd(), "U.S. dollar", "USD", 840, "$", "\xC2\xA2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.currency.name(), c.name);
        EXPECT_EQ(c.currency.code(), c.code);
        EXPECT_EQ(c.currency.numeric_code(), c.numeric_code);
        EXPECT_EQ(c.currency.symbol(), c.symbol);
        EXPECT_EQ(c.currency.fraction_symbol(), c.fraction_symbol);
        // All four built-ins divide into 100 fractions, whatever their fraction symbol.
        EXPECT_EQ(c.currency.fractions_per_unit(), 100);
    }
    // The byte lengths are pinned: the pound sign takes two UTF-8 bytes, and the euro has an empty
    // symbol.
    EXPECT_EQ(Currency::gbp().symbol().size(), 2u);
    EXPECT_EQ(Currency::eur().symbol().size(), 0u);
}

TEST(Currency, AnyFieldsAreAcceptedAndCopiedWhole) {
    // Empty strings, a zero numeric code and zero fractions per unit are all stored without
    // complaint.
    Currency blank("", "", 0, "", "", 0);
    EXPECT_EQ(blank.name(), "");
    EXPECT_EQ(blank.numeric_code(), 0);
    EXPECT_EQ(blank.fractions_per_unit(), 0);

    Currency original("Swiss franc", "CHF", 756, "Fr", "Rp", 100);
    Currency copy = original;
    // Reassigning the source after the copy shows that the copy kept its own fields; equality then
    // holds against a freshly made USD value.
    original = Currency::usd();
    EXPECT_EQ(copy.code(), "CHF");
    EXPECT_EQ(copy.fraction_symbol(), "Rp");
    EXPECT_NE(copy, original);
    EXPECT_EQ(Currency::usd(), original);
}

}  // namespace
