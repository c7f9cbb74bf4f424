/*
 * Checks unicode_upper against tables of input text, expected output and a label that gtest prints
 * when a row fails. The first test uses valid UTF-8, including mappings that grow (ß to SS, one
 * ligature to three letters) or turn one code point into several. The second feeds malformed byte
 * sequences and expects those bytes copied unchanged while the valid letters around them are still
 * upper-cased.
 */
#include "indexes/unicode_upper.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using kestrone::unicode_upper;

// One table row. Plain char pointers let a row hold raw bytes that are not valid UTF-8; what is
// only used as the failure label.
struct Case {
    const char* text;
    const char* upper;
    const char* what;
};

// Expected values from UnicodeData.txt (simple mappings) and the
// unconditional entries of SpecialCasing.txt, code points written out.
TEST(UnicodeUpper, FollowsTheFullDefaultCaseMapping) {
    const Case cases[] = {
        {"", "", "empty text"},
        {"Euribor6M Actual/360", "EURIBOR6M ACTUAL/360", "ASCII letters only; digits and punctuation kept"},
        {"\xE2\x82\xACuro", "\xE2\x82\xAC" "URO", "ASCII after a non-letter outside ASCII (U+20AC)"},
        {"stra\u00DFe", "STRASSE", "U+00DF sharp s grows to SS"},
        {"\uFB03", "FFI", "U+FB03 ligature ffi to three letters"},
        {"\u0390", "\u0399\u0308\u0301", "U+0390 to iota, diaeresis, acute"},
        {"\u1FB3", "\u0391\u0399", "U+1FB3 alpha with ypogegrammeni to ALPHA IOTA"},
        {"\u0587", "\u0535\u0552", "U+0587 Armenian ligature ech yiwn"},
        {"\u01C5", "\u01C4", "U+01C5 title-case DZ with caron to upper case"},
        {"\u0131\u017F", "IS", "U+0131 dotless i and U+017F long s to ASCII"},
        {"\u00FF\u00B5", "\u0178\u039C", "U+00FF to U+0178 and micro sign to Greek MU"},
        {"\u03C2\u03C3", "\u03A3\u03A3", "final and medial sigma both to SIGMA"},
        {"\u0101\u0102\u0103", "\u0100\u0102\u0102", "alternating Latin Extended-A pairs"},
        {"\u0436", "\u0416", "U+0436 Cyrillic zhe"},
        {"\u10D0", "\u1C90", "U+10D0 Georgian Mkhedruli an to Mtavruli"},
        {"\U00010428", "\U00010400", "U+10428 Deseret, four bytes"},
        {"\u1E9E\u65E5\u672C", "\u1E9E\u65E5\u672C", "capital sharp s and CJK have no upper case"},
    };
    // Wrapping upper in std::string makes EXPECT_EQ compare text rather than pointers, and
    // streaming c.what names the failing row.
    for (const Case& c : cases) EXPECT_EQ(unicode_upper(c.text), std::string(c.upper)) << c.what;
}

TEST(UnicodeUpper, CopiesBytesThatAreNotUtf8) {
    // A literal is split after a hex escape when the next character is a hex digit ('a', 'b',
    // 'c'). Otherwise the escape would absorb that letter into a single larger value. In every row
    // only the ASCII letters and well-formed sequences change.
    const Case cases[] = {
        {"\xFF" "a", "\xFF" "A", "a byte that never starts a sequence"},
        {"a\xC3", "A\xC3", "a sequence cut short at the end"},
        {"\xC3" "a", "\xC3" "A", "a lead byte followed by ASCII"},
        {"\xC0\xAF" "b", "\xC0\xAF" "B", "an overlong form"},
        {"\xED\xA0\x80" "c", "\xED\xA0\x80" "C", "an encoded surrogate"},
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", "a value past U+10FFFF"},
        {"\xC3\xA9\xFF\xC3\xA9", "\xC3\x89\xFF\xC3\x89", "valid text around a stray byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(unicode_upper(c.text), std::string(c.upper)) << c.what;
}

}  // namespace
