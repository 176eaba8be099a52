// Reading string values of the registry, with the registry loaded from
// REGEDIT text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/registry_strings.h"
#include "standin/core/registry_store.h"
#include "standin/fault.h"

namespace {

// Feeds a small registry to the two reading functions and checks both their return codes and what
// they leave in the caller's variables. The fixture loads this text afresh before a test and
// clears registry and faults afterwards, since both are global. Single reads return 1, 0 or -1 for
// a value found, a value missing and a key that cannot be opened. Enumeration returns the number
// of values it met, or -1. The last test makes chosen host calls fail by their position in the
// call sequence.
constexpr char kRegistry[] = R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\HalvornTest\Strings]
@="default text"
"Name"="Value"
"Number"=dword:0000002a
"Other"="second"
"Unterminated"=hex(1):41,00,42,00
"Binary"=hex:01,02,03
"Empty"=""
"Multi"=hex(7):41,00,00,00,00,00
"Expand"=hex(2):41,00,00,00
"Embedded"=hex(1):41,00,00,00,42,00,00,00
"Odd"=hex(1):41,00,42

[HKEY_LOCAL_MACHINE\Software\HalvornTest\Three]
"First"="one"
"Count"=dword:00000003
"Second"="two"

[HKEY_LOCAL_MACHINE\Software\HalvornTest\NoValues]

[HKEY_CURRENT_USER\Software\HalvornTest\Strings]
"Name"="user value"
)";

class RegistryStrings : public ::testing::Test {
protected:
    void SetUp() override {
        // Registry and faults are shared by the whole process, so leftovers of another test must
        // go before the text is loaded.
        standin::ClearRegistry();
        standin::ClearFaults();
        std::string error;
        ASSERT_TRUE(standin::LoadRegistryText(kRegistry, "test.reg", &error)) << error;
    }
    void TearDown() override {
        standin::ClearFaults();
        standin::ClearRegistry();
    }
};

// The return code tells only whether the value exists, not whether it is text: Number, Binary,
// Multi and Expand give 1 and still leave the caller's text alone.
TEST_F(RegistryStrings, ReadString) {
    struct Case {
        bool machine;
        const char16_t* key;
        const char16_t* value;  // null: the default value
        int result;
        const char16_t* text;  // null: left as it was
    };
    // Stored lengths are handled leniently. Unterminated has no closing null and still reads as
    // AB, Embedded stops at its first null and gives A, and Odd drops its incomplete last unit and
    // gives A. Key and value names match regardless of case. The two hives are separate: Three
    // exists only under the machine hive, so the user hive answers -1.
    const Case cases[] = {
        {true, u"Software\\HalvornTest\\Strings", u"Name", 1, u"Value"},
        {true, u"software\\halvorntest\\STRINGS", u"name", 1, u"Value"},
        {true, u"Software\\HalvornTest\\Strings", nullptr, 1, u"default text"},
        {true, u"Software\\HalvornTest\\Strings", u"Empty", 1, u""},
        {true, u"Software\\HalvornTest\\Strings", u"Unterminated", 1, u"AB"},
        {true, u"Software\\HalvornTest\\Strings", u"Embedded", 1, u"A"},
        {true, u"Software\\HalvornTest\\Strings", u"Odd", 1, u"A"},
        {true, u"Software\\HalvornTest\\Strings", u"Number", 1, nullptr},
        {true, u"Software\\HalvornTest\\Strings", u"Binary", 1, nullptr},
        {true, u"Software\\HalvornTest\\Strings", u"Multi", 1, nullptr},
        {true, u"Software\\HalvornTest\\Strings", u"Expand", 1, nullptr},
        {true, u"Software\\HalvornTest\\Strings", u"Missing", 0, nullptr},
        {true, u"Software\\HalvornTest\\NoValues", nullptr, 0, nullptr},
        {true, u"Software\\HalvornTest\\Missing", u"Name", -1, nullptr},
        {false, u"Software\\HalvornTest\\Strings", u"Name", 1, u"user value"},
        {false, u"Software\\HalvornTest\\Three", u"First", -1, nullptr},
    };
    for (const Case& t : cases) {
        // A marker that occurs in no value, so an untouched text can be told from one that was set
        // to empty.
        std::u16string text = u"unchanged";
        const int result = RegReadString(t.machine ? TvHiveLocalMachine() : TvHiveCurrentUser(),
                                         t.key, t.value, text);
        // Narrows the names unit by unit for the failure message, which works because the keys and
        // values in the table are plain ASCII.
        const std::string where =
            std::string(t.key, t.key + std::char_traits<char16_t>::length(t.key)) + " / " +
            (t.value ? std::string(t.value, t.value + std::char_traits<char16_t>::length(t.value))
                     : "(default)");
        EXPECT_EQ(result, t.result) << where;
        EXPECT_EQ(text, t.text ? std::u16string(t.text) : u"unchanged") << where;
    }
}

// Results are appended, so the entries already in the lists stay in front. Three holds three
// values, two of them text: the function returns 3 but adds only First and Second.
TEST_F(RegistryStrings, EnumStringsAppendsStringValuesAndCountsAll) {
    std::vector<std::u16string> names = {u"kept"};
    std::vector<std::u16string> data = {u"kept data"};
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\Three", names, data),
              3);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", u"First", u"Second"}));
    EXPECT_EQ(data, (std::vector<std::u16string>{u"kept data", u"one", u"two"}));

    names.clear();
    data.clear();
    // The key has eleven values. Number, Binary, Multi and Expand are counted but not listed,
    // which leaves seven, and the default value is listed under an empty name.
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\Strings", names, data),
              11);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"Name", u"Other", u"Unterminated", u"Empty",
                                                  u"Embedded", u"Odd"}));
    EXPECT_EQ(data, (std::vector<std::u16string>{u"default text", u"Value", u"second", u"AB", u"",
                                                 u"A", u"A"}));
}

// A missing key gives -1 and a key without values gives 0, so callers can tell the two apart. The
// lists stay empty in both cases.
TEST_F(RegistryStrings, EnumStringsOnMissingOrEmptyKey) {
    std::vector<std::u16string> names;
    std::vector<std::u16string> data;
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\Missing", names, data),
              -1);
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\NoValues", names, data),
              0);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(data.empty());
}

TEST_F(RegistryStrings, HostFailures) {
    // The key cannot be opened.
    standin::SetFault("TvRegOpenKeyEx");
    // The same text and lists are used through several steps below, so each step starts from what
    // the one before left.
    std::u16string text = u"unchanged";
    std::vector<std::u16string> names;
    std::vector<std::u16string> data;
    EXPECT_EQ(RegReadString(TvHiveLocalMachine(), u"Software\\HalvornTest\\Strings", u"Name", text),
              -1);
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\Strings", names, data),
              -1);
    // When the key cannot be opened, the caller's text is not touched.
    EXPECT_EQ(text, u"unchanged");
    standin::ClearFaults();

    // The size query succeeds and the data query fails: an empty text.
    standin::SetFault("TvRegQueryValueEx", nullptr, 2, 1);
    // The fault hits the second query only. The value is known to exist by then, so the result is
    // still 1, but the old text is replaced by an empty one.
    EXPECT_EQ(RegReadString(TvHiveLocalMachine(), u"Software\\HalvornTest\\Strings", u"Name", text),
              1);
    EXPECT_EQ(text, u"");
    standin::ClearFaults();

    // The data query of the second string value fails; the lists stay parallel.
    standin::SetFault("TvRegQueryValueEx", nullptr, 4, 1);
    // A text value takes two queries, one for the size and one for the data. First uses queries 1
    // and 2, Second uses 3 and 4, so the fourth is the data of Second. Its name is kept with an
    // empty text, because dropping only one of them would shift the two lists against each other.
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\Three", names, data),
              3);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"First", u"Second"}));
    EXPECT_EQ(data, (std::vector<std::u16string>{u"one", u""}));
    standin::ClearFaults();

    // Enumeration ends at the first step that does not succeed.
    names.clear();
    // The lists still hold the previous step's results, and enumeration appends.
    data.clear();
    standin::SetFault("TvRegEnumValue", nullptr, 2);
    // The second step fails, so only First was met. The values read so far are returned with their
    // count, not reported as an error.
    EXPECT_EQ(RegEnumStrings(TvHiveLocalMachine(), u"Software\\HalvornTest\\Three", names, data),
              1);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"First"}));
}

}  // namespace
