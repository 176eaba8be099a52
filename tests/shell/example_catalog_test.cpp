// The example message catalog: a text for every message number the module
// uses, with the placeholders its callers' arguments need, in their order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "shell/catalog_parse.h"

namespace {

// The kinds of the conversions of a text: s text, f real, d integer.
std::string Conversions(const std::u16string& text) {
    // A text such as "%s at %.1f" gives "sf", one letter for each conversion in reading order.
    std::string kinds;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        ++i;
        // A doubled percent sign prints as one and takes no argument, so it adds no kind. The
        // index already stands on the second sign, which keeps that sign from starting a
        // conversion of its own.
        if (i < text.size() && text[i] == u'%') continue;
        // Flags, width, precision and length are passed over, so "%-8.3lf" counts as f. A star is
        // not in the set and ends as '?' below.
        while (i < text.size() && std::u16string_view(u"-+ #0123456789.hlL").find(text[i]) !=
                                      std::u16string_view::npos)
            ++i;
        // The text ended inside a conversion, as in "50%". No entry of the table holds a '?', so
        // the comparison then fails.
        if (i == text.size()) return kinds + "?";
        switch (text[i]) {
        case u's':
        case u'S': kinds += 's'; break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G': kinds += 'f'; break;
        case u'd':
        case u'i':
        case u'u': kinds += 'd'; break;
        default: kinds += '?'; break;
        }
    }
    return kinds;
}

TEST(ExampleCatalog, EveryMessageWithItsPlaceholders) {
    std::ifstream in(HALVORN_EXAMPLE_CATALOG, std::ios::binary);
    ASSERT_TRUE(in) << HALVORN_EXAMPLE_CATALOG;
    std::map<int, std::u16string> texts;
    std::string line;
    while (std::getline(in, line)) {
        // getline has taken off the line feed, so a line may hold at most 2044 bytes before it.
        ASSERT_LT(line.size(), 2045u);
        // The parser gets the line with its line feed put back. Lines for which it returns nothing
        // are passed over without a failure.
        if (auto entry = ParseCatalogLine(line + "\n")) {
            // emplace never overwrites: for a repeated number the first text stays, second is
            // false, and the test goes on to the other lines.
            EXPECT_TRUE(texts.emplace(entry->number, entry->text).second)
                << "message " << entry->number << " appears twice";
        }
    }

    // Captions, labels, the filter and the name base take no arguments;
    // lines for the command line and the log end with a line feed.
    struct Use {
        int number;
        // One letter for each argument in order: "sff" is a text followed by two reals.
        const char* conversions;
        bool lineEnd;
    };
    const Use uses[] = {
        {1000, "", false},      {1001, "", false},    {1002, "", false},
        {1003, "", false},      {1010, "", false},    {1011, "", false},
        {1012, "", false},      {1013, "", false},    {1020, "", false},
        {1021, "", false},      {1022, "", false},    {1031, "", false},
        {1041, "s", false},     {1042, "sss", false}, {1043, "sffff", false},
        {1044, "sff", false},   {1045, "sss", false}, {1046, "sffffff", false},
        {1051, "s", false},     {1052, "sss", false}, {1053, "sffff", false},
        {1054, "sffff", false}, {1055, "sff", false}, {1056, "sff", false},
        {1057, "sff", false},   {1058, "sss", false}, {1060, "sss", false},
        {1061, "sss", false},   {1062, "ss", false},  {1063, "ss", false},
        {1064, "sss", false},   {1065, "sss", false}, {1066, "s", false},
        {1067, "s", false},     {1068, "ss", false},  {1069, "ss", false},
        {1070, "sf", false},    {1071, "ss", false},  {1072, "sssff", false},
        {1073, "sssff", false}, {1074, "sff", false}, {1101, "", false},
        {1102, "s", false},     {1201, "", false},    {1202, "d", false},
        {1203, "d", false},     {1250, "", false},    {1251, "", false},
        {1253, "", false},      {1254, "", false},    {1255, "", false},
        {1300, "s", true},      {1302, "s", true},    {1351, "sff", true},
        {1352, "sffff", true},  {1353, "ssff", true}, {1354, "ssff", true},
        {1402, "s", true},      {1451, "sff", true},  {1452, "sffff", true},
        {1453, "sff", true},    {1460, "sff", true},  {1461, "sff", true},
        {1462, "s", true},      {1463, "s", true},    {1502, "s", true},
        {1506, "ss", true},     {1510, "ss", true},   {1600, "s", true},
        {1601, "s", true},      {1602, "s", true},    {1603, "s", true},
        {1604, "dddd", true},   {1605, "dddd", true}, {1606, "s", true},
        {1607, "s", true},
    };
    for (const Use& u : uses) {
        const auto found = texts.find(u.number);
        // This has to stop the test, because the next line dereferences the iterator.
        ASSERT_NE(found, texts.end()) << "no text for message " << u.number;
        const std::u16string& text = found->second;
        EXPECT_FALSE(text.empty()) << "message " << u.number;
        EXPECT_EQ(Conversions(text), u.conversions) << "message " << u.number;
        // The check for an empty text comes first because back() must not be called on one.
        EXPECT_EQ(!text.empty() && text.back() == u'\n', u.lineEnd) << "message " << u.number;
    }
    // The filter: description and pattern pairs, ended by two bars.
    const std::u16string& filter = texts[1101];
    // Number 1101 is in the table, so the loop has made sure it exists and the subscript above
    // inserted nothing.
    EXPECT_EQ(filter.substr(filter.size() - 2), u"||");
    // The bars on both sides make the pattern a whole field of the filter, not a part of a longer
    // one.
    EXPECT_NE(filter.find(u"|*.qlx|"), std::u16string::npos);
}

}  // namespace
