// The registry read from REGEDIT text, and its read functions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/registry.h"
#include "host/rx.h"
#include "standin/core/registry_store.h"
#include "standin/fault.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// Lays out UTF-16 text as the bytes a registry string value holds, low byte of each unit first, so
// that a query's result can be compared byte for byte. With zero left true, two zero bytes end it:
// u"d" gives 64 00 00 00. Pass false for data stored without a terminator, as hex(1) data can be.
Bytes Wide(std::u16string_view s, bool zero = true) {
    Bytes b;
    for (char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (zero) b.insert(b.end(), {0, 0});
    return b;
}

// What ReadValue got. status holds the code of the last call made, so type and data mean something
// only when it is kRegSuccess.
struct Read {
    std::int32_t status = kRegSuccess;
    std::uint32_t type = 0;
    Bytes data;
};

// Opens the key, asks for the size with a null buffer, then reads into a buffer of exactly that
// size. A failed open returns at once because there is no handle to close; after a successful open
// the handle is closed whether or not the queries worked. A null or empty name asks for the key's
// default value.
Read ReadValue(TvHKey hive, const char16_t* key, const char16_t* name) {
    TvHKey k = nullptr;
    Read r;
    r.status = TvRegOpenKeyEx(hive, key, 0, kRegKeyRead, &k);
    if (r.status != kRegSuccess) return r;
    std::uint32_t size = 0;
    r.status = TvRegQueryValueEx(k, name, &r.type, nullptr, &size);
    if (r.status == kRegSuccess) {
        r.data.resize(size);
        // For a value of no bytes, data() of the empty vector may be null, which makes this a
        // second size query. It still has to succeed, as the "empty hex" case expects.
        r.status = TvRegQueryValueEx(k, name, &r.type, r.data.data(), &size);
    }
    TvRegCloseKey(k);
    return r;
}

class Registry : public ::testing::Test {
protected:
    // The loaded keys and the fault rules outlive a test, so both are cleared before and after
    // each one. A test that leaves early at an ASSERT then hands nothing on to the next.
    void SetUp() override {
        standin::ClearRegistry();
        standin::ClearFaults();
    }
    void TearDown() override {
        standin::ClearRegistry();
        standin::ClearFaults();
    }
    bool Load(const std::string& body, std::string* error = nullptr) {
        return standin::LoadRegistryText("Windows Registry Editor Version 5.00\n" + body, "t.reg",
                                         error);
    }
};

TEST_F(Registry, EachSyntaxElementGivesItsValue) {
    struct Case {
        const char* desc;
        std::string body;
        const char16_t* key;
        // Null asks for the default value, the one written as @ in the file.
        const char16_t* name;
        std::uint32_t type;
        // The exact bytes, numbers low byte first: dword:0000012a has to come back as 2a 01 00 00.
        // In hex data a single digit is a whole byte, so hex:01,ff,7 gives 01 ff 07.
        Bytes data;
    } cases[] = {
        {"string with escapes", "[HKEY_CURRENT_USER\\K]\n\"V\"=\"C:\\\\x \\\"q\\\"\"\n", u"K", u"V",
         kRegSz, Wide(u"C:\\x \"q\"")},
        {"default value", "[HKCU\\K]\n@=\"d\"\n", u"K", nullptr, kRegSz, Wide(u"d")},
        {"empty name is the default", "[HKCU\\K]\n@=\"d\"\n", u"K", u"", kRegSz, Wide(u"d")},
        {"dword", "[HKCU\\K]\n\"N\"=dword:0000012a\n", u"K", u"N", kRegDword, {0x2a, 0x01, 0, 0}},
        {"hex", "[HKCU\\K]\n\"B\"=hex:01,ff,7\n", u"K", u"B", kRegBinary, {0x01, 0xff, 0x07}},
        {"empty hex", "[HKCU\\K]\n\"B\"=hex:\n", u"K", u"B", kRegBinary, {}},
        {"hex(2)",
         "[HKCU\\K]\n\"E\"=hex(2):41,00,00,00\n",
         u"K",
         u"E",
         kRegExpandSz,
         {0x41, 0, 0, 0}},
        {"hex(1) without terminator", "[HKCU\\K]\n\"S\"=hex(1):41,00,42,00\n", u"K", u"S", kRegSz,
         Wide(u"AB", false)},
        {"continued hex lines",
         "[HKCU\\K]\n\"B\"=hex:01,02,\\\n  03,\\\n  04\n",
         u"K",
         u"B",
         kRegBinary,
         {1, 2, 3, 4}},
        {"comments and blank lines", "; c\n\n[HKCU\\K]\n  ; c2\n\"V\"=\"x\" ; tail\n", u"K", u"V",
         kRegSz, Wide(u"x")},
        {"key and value names ignore case", "[hkey_current_user\\SoftWare\\K]\n\"Name\"=\"n\"\n",
         u"software\\k", u"NAME", kRegSz, Wide(u"n")},
        {"later value overrides",
         "[HKCU\\K]\n\"V\"=\"a\"\n\"V\"=dword:1\n",
         u"K",
         u"V",
         kRegDword,
         {1, 0, 0, 0}},
        {"non-ASCII UTF-8 text", "[HKCU\\K]\n\"V\"=\"\xC3\xA9\xE2\x82\xAC\"\n", u"K", u"V", kRegSz,
         Wide(u"\u00e9\u20ac")},
    };
    for (const Case& c : cases) {
        // The cases share the key K and several value names. Without this, a value left by one
        // case could make a later one pass.
        standin::ClearRegistry();
        std::string error;
        // A refused file ends the test here with the loader's own error, since the comparisons
        // below would only repeat the failure less clearly.
        ASSERT_TRUE(Load(c.body, &error)) << c.desc << ": " << error;
        Read r = ReadValue(TvHiveCurrentUser(), c.key, c.name);
        EXPECT_EQ(r.status, kRegSuccess) << c.desc;
        EXPECT_EQ(r.type, c.type) << c.desc;
        EXPECT_EQ(r.data, c.data) << c.desc;
    }
}

TEST_F(Registry, DeletionsRemoveKeysAndValues) {
    ASSERT_TRUE(Load("[HKLM\\A\\B]\n\"x\"=\"1\"\n[HKLM\\C]\n\"y\"=\"2\"\n\"z\"=\"3\"\n"));
    // This text is applied on top of the first. Deleting A takes its subkey A\B along, while "y"=-
    // removes that one value and leaves its neighbour z in place.
    ASSERT_TRUE(Load("[-HKEY_LOCAL_MACHINE\\A]\n[HKLM\\C]\n\"y\"=-\n"));
    TvHKey k = nullptr;
    EXPECT_EQ(TvRegOpenKeyEx(TvHiveLocalMachine(), u"A\\B", 0, kRegKeyRead, &k), kRegNotFound);
    EXPECT_EQ(TvRegOpenKeyEx(TvHiveLocalMachine(), u"A", 0, kRegKeyRead, &k), kRegNotFound);
    // ReadValue gives the same code for a missing key and a missing value; the check on z in the
    // next line shows that C itself is still there.
    EXPECT_EQ(ReadValue(TvHiveLocalMachine(), u"C", u"y").status, kRegNotFound);
    EXPECT_EQ(ReadValue(TvHiveLocalMachine(), u"C", u"z").data, Wide(u"3"));
}

TEST_F(Registry, FileFormsAreRead) {
    // Version 5 as Windows writes it (UTF-16LE with BOM, CR LF), and REGEDIT4
    // in the ANSI code page (0xE9 is e-acute in 1252).
    std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKCR\\P]\r\n@=\"\u00e9\"\r\n";
    // The byte order mark for UTF-16LE. The loop then appends each unit low byte first, to match
    // it.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : text) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    // Called directly, because Load would put its plain header in front of the byte order mark.
    ASSERT_TRUE(standin::LoadRegistryText(utf16, "u16.reg", nullptr));
    EXPECT_EQ(ReadValue(TvHiveClassesRoot(), u"P", nullptr).data, Wide(u"\u00e9"));
    // A lone E9 byte is not valid UTF-8, so this passes only if the REGEDIT4 header selects the
    // code page.
    ASSERT_TRUE(standin::LoadRegistryText("REGEDIT4\n[HKCR\\Q]\n@=\"\xE9\"\n", "r4.reg", nullptr));
    EXPECT_EQ(ReadValue(TvHiveClassesRoot(), u"Q", nullptr).data, Wide(u"\u00e9"));
}

TEST_F(Registry, MalformedFileIsRefusedWhole) {
    struct Case {
        // The whole file, header included. It is a std::string so that the NUL case, written with
        // the s suffix, keeps the characters after its zero.
        std::string text;
        const char* expected;  // start of the error
    } cases[] = {
        {"[HKCU\\K]\n", "t.reg:1: missing header"},
        {"", "t.reg:1: empty file"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n[HKEY_USERS\\x]\n",
         "t.reg:4: unknown hive 'HKEY_USERS'"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=\"C:\\temp\"\n", "t.reg:4: unknown escape \\t"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=\"open\n",
         "t.reg:4: missing closing quotation mark"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=dword:123456789\n",
         "t.reg:4: dword: needs 1 to 8"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=hex:01,zz\n",
         "t.reg:4: hex data: expected a hexadecimal byte"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=hex:01,\\",
         "t.reg:4: continuation backslash on the last line"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=text\n", "t.reg:4: unknown value data"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=hex:01,\\\n  02,\\\n  0g\n",
         "t.reg:6: hex data: expected ','"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\nw=\"x\"\n", "t.reg:4: expected a [key] line"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n[HKCU\\a\\\\b]\n",
         "t.reg:4: empty key name between backslashes"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n[-HKCU]\n", "t.reg:4: a hive cannot be deleted"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n[-HKCU\\x]\n\"w\"=\"1\"\n",
         "t.reg:5: value line after a key deletion"},
        {"REGEDIT4\n\"v\"=\"1\"\n", "t.reg:2: value line before the first [key]"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\" junk\n", "t.reg:3: unexpected text after the value"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n[HKCU\\x\n", "t.reg:4: a key line must end with ']'"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n\"w\"=\"a\0b\"\n"s, "t.reg:4: NUL character"},
        {"REGEDIT4\n[HKCU\\Ok]\n\"v\"=\"1\"\n[HKCU\\" + std::string(256, 'k') + "]\n",
         "t.reg:4: key name longer"},
    };
    for (const Case& c : cases) {
        // Ok must be absent before each load, or the check at the end of the loop would find a key
        // from elsewhere.
        standin::ClearRegistry();
        std::string error;
        EXPECT_FALSE(standin::LoadRegistryText(c.text, "t.reg", &error)) << c.expected;
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the message may change freely.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
        TvHKey k = nullptr;
        // Most texts put a valid [HKCU\Ok] with a value before the bad line. Finding that key
        // would mean that lines had been applied before the error was met; a refused file must
        // leave nothing behind.
        EXPECT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"Ok", 0, kRegKeyRead, &k), kRegNotFound)
            << c.expected;
    }
}

TEST_F(Registry, FilesReportTheirNameAndProblems) {
    std::string error;
    EXPECT_FALSE(standin::LoadRegistryFile(TEST_DATA "/no-such.reg", &error));
    EXPECT_NE(error.find("no-such.reg: cannot open"), std::string::npos) << error;
    // The process id keeps test processes that run at the same time from writing each other's
    // file.
    std::string path = ::testing::TempDir() + "odd_" + std::to_string(::getpid()) + ".reg";
    {
        // The stream lives in its own block so that it is flushed and closed before the file is
        // loaded.
        std::ofstream f(path, std::ios::binary);
        // Two bytes of mark and one of text: what follows the mark is half a UTF-16 unit.
        f << "\xFF\xFE"
          << "W";
    }
    EXPECT_FALSE(standin::LoadRegistryFile(path, &error));
    EXPECT_EQ(error, path + ":1: odd number of bytes in a UTF-16 file");
    std::remove(path.c_str());
}

TEST_F(Registry, QueryFollowsTheSizeProtocol) {
    ASSERT_TRUE(Load("[HKCU\\K]\n\"V\"=\"abc\"\n\"D\"=dword:7\n"));
    TvHKey k = nullptr;
    ASSERT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K", 0, kRegKeyRead, &k), kRegSuccess);
    // 99 is a value the query has to overwrite, so the type check below cannot pass by accident.
    std::uint32_t type = 99, size = 0;
    EXPECT_EQ(TvRegQueryValueEx(k, u"V", &type, nullptr, &size), kRegSuccess);
    // Sizes are in bytes and include the terminator: three letters and a zero, at two bytes each,
    // make 8.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, kRegSz);
    std::uint8_t small[4] = {9, 9, 9, 9};
    size = sizeof small;
    // Four bytes cannot hold the 8 needed. The call reports that and puts the full size in size,
    // so a caller can allocate and try again.
    EXPECT_EQ(TvRegQueryValueEx(k, u"V", nullptr, small, &size), kRegMoreData);
    EXPECT_EQ(size, 8u);
    std::uint32_t untouched = 42;
    EXPECT_EQ(TvRegQueryValueEx(k, u"missing", nullptr, nullptr, &untouched), kRegNotFound);
    // A value that is not found must leave the caller's size alone.
    EXPECT_EQ(untouched, 42u);
    EXPECT_EQ(TvRegQueryValueEx(k, nullptr, nullptr, nullptr, &untouched),
              kRegNotFound);  // no default value
    // A buffer without a size is refused, because the call could not know how much fits.
    EXPECT_EQ(TvRegQueryValueEx(k, u"V", nullptr, small, nullptr), kRegInvalidParameter);
    EXPECT_EQ(TvRegCloseKey(k), kRegSuccess);
    EXPECT_EQ(TvRegCloseKey(k), kRegInvalidParameter);  // already closed
}

TEST_F(Registry, EnumerationKeepsFileOrderAndNameLengths) {
    ASSERT_TRUE(Load("[HKCU\\K]\n\"zeta\"=\"1\"\n\"Alpha\"=dword:2\n@=\"d\"\n\"zeta\"=\"3\"\n"));
    TvHKey k = nullptr;
    ASSERT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K", 0, kRegKeyRead, &k), kRegSuccess);
    std::vector<std::u16string> names;
    std::vector<std::uint32_t> types;
    // The loop has no bound of its own. It ends when the index passes the last value, or through
    // the ASSERT on any other status.
    for (std::uint32_t i = 0;; ++i) {
        char16_t name[64];
        // On the way in, length is the room in name, counted in characters; on the way out it is
        // the name's length without its zero. It therefore has to be set again for each call.
        std::uint32_t length = 64, type = 0;
        std::int32_t s = TvRegEnumValue(k, i, name, &length, &type, nullptr, nullptr);
        if (s == kRegNoMoreItems) break;
        ASSERT_EQ(s, kRegSuccess);
        EXPECT_EQ(length, std::u16string(name).size());
        names.emplace_back(name);
        types.push_back(type);
    }
    // The second "zeta" replaces the data but keeps the place of the first, so there are three
    // entries, not four. The default value is listed with an empty name, where the file has it.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"zeta", u"Alpha", u""}));
    EXPECT_EQ(types, (std::vector<std::uint32_t>{kRegSz, kRegDword, kRegSz}));
    char16_t tiny[4];
    std::uint32_t length = 4;  // "zeta" needs 5 with its zero
    EXPECT_EQ(TvRegEnumValue(k, 0, tiny, &length, nullptr, nullptr, nullptr), kRegMoreData);
    // Unlike the value query, which reports the size it needs, a name buffer that is too short
    // leaves length at the 4 passed in.
    EXPECT_EQ(length, 4u);
    TvRegCloseKey(k);
}

TEST_F(Registry, OpenRefusesWritesBadHandlesAndInjectedFaults) {
    ASSERT_TRUE(Load("[HKCU\\K\\Sub]\n"));
    TvHKey k = nullptr;
    EXPECT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K", 0, 0x20006 /* write */, &k),
              kRegAccessDenied);
    // A refused open hands out no handle.
    EXPECT_EQ(k, nullptr);
    EXPECT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K\\Sub", 0, kRegKeyRead, &k), kRegSuccess);
    TvHKey sub = nullptr;
    // A null subkey name opens the key behind k again. The result is closed separately from k.
    EXPECT_EQ(TvRegOpenKeyEx(k, nullptr, 0, kRegKeyRead, &sub), kRegSuccess);  // the same key again
    TvRegCloseKey(sub);
    TvRegCloseKey(k);
    // The address of a local variable is neither a hive nor a handle that an open call returned,
    // so it must be refused.
    EXPECT_EQ(TvRegOpenKeyEx(reinterpret_cast<TvHKey>(&k), u"K", 0, kRegKeyRead, &sub),
              kRegInvalidParameter);
    standin::SetFaultForName("TvRegOpenKeyEx", u"K");
    EXPECT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K", 0, kRegKeyRead, &k), kRegAccessDenied);
    // The rule for K matches the whole name given to the call, so opening a key below K still
    // works.
    EXPECT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K\\Sub", 0, kRegKeyRead, &k), kRegSuccess);
    TvRegCloseKey(k);
    standin::ClearFaults();

    // Enumerating fails for the key opened by the rule's name only.
    standin::SetFaultForName("TvRegEnumValue", u"K\\Sub");
    for (const char16_t* subKey : {u"K\\Sub", u"K"}) {
        ASSERT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), subKey, 0, kRegKeyRead, &k), kRegSuccess);
        char16_t name[16];
        std::uint32_t length = 16;
        // Both keys hold no values, so even the call without a fault does not succeed. The check
        // is therefore only whether the status is the injected one, expected for K\Sub and not for
        // K.
        EXPECT_EQ(
            TvRegEnumValue(k, 0, name, &length, nullptr, nullptr, nullptr) == kRegAccessDenied,
            std::u16string(subKey) == u"K\\Sub");
        TvRegCloseKey(k);
    }
    standin::ClearFaults();
}

TEST_F(Registry, HandleOfADeletedKeyFindsNothing) {
    ASSERT_TRUE(Load("[HKCU\\K]\n\"V\"=\"1\"\n"));
    TvHKey k = nullptr;
    ASSERT_EQ(TvRegOpenKeyEx(TvHiveCurrentUser(), u"K", 0, kRegKeyRead, &k), kRegSuccess);
    // The key goes while its handle is open. Queries then have to report that nothing is found,
    // and the handle must still close normally.
    standin::ClearRegistry();
    std::uint32_t size = 0;
    EXPECT_EQ(TvRegQueryValueEx(k, u"V", nullptr, nullptr, &size), kRegNotFound);
    EXPECT_EQ(TvRegCloseKey(k), kRegSuccess);
}

TEST(RegistryEnvironmentDeathTest, FirstReadLoadsTheEnvironmentsFiles) {
    // A fresh process (as a program that only loads the module is): its
    // first registry read loads TELVANE_REGISTRY and reports refused files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The re-run child writes the same files: the name comes from the program's
    // path, which both share and which differs between build trees.
    const std::string stem = ::testing::TempDir() + "tvenv_" +
                             std::to_string(std::hash<std::string>{}(
                                 std::filesystem::read_symlink("/proc/self/exe").string()));
    std::string good = stem + "_good.reg", bad = stem + "_bad.reg";
    // The unnamed stream is destroyed at the end of the statement, so the file is complete before
    // the child reads it.
    std::ofstream(good) << "REGEDIT4\n[HKCU\\Software\\TvEnv]\n\"Name\"=\"env\"\n";
    std::ofstream(bad) << "REGEDIT4\n[HKCU\\Software\\TvEnv]\n\"Name\"=\"bad\n";
    // Set before the child starts, so that it inherits the list. The doubled colon leaves an empty
    // entry between the two paths, which must not keep the others from being read.
    setenv("TELVANE_REGISTRY", (good + "::" + bad).c_str(), 1);
    // The child ends with 7 only if it read "env", which shows that the good file was loaded and
    // the refused one changed nothing. The pattern is matched against the child's standard error.
    EXPECT_EXIT(
        std::exit(ReadValue(TvHiveCurrentUser(), u"Software\\TvEnv", u"Name").data == Wide(u"env")
                      ? 7
                      : 1),
        ::testing::ExitedWithCode(7),
        "registry file refused: .*tvenv_[0-9]+_bad.reg:3: missing closing quotation mark");
    // Keeps the list away from whatever runs later in this process.
    unsetenv("TELVANE_REGISTRY");
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(HostServices, ProductKeysBelowBothHives) {
    TvDbHostApplicationServices* s = tvdbHostApplicationServices();
    ASSERT_NE(s, nullptr);
    // The path is relative and the same for both roots; only the hive it is opened under tells
    // them apart.
    EXPECT_EQ(s->HostMachineRegistryRoot(), u"Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409");
    EXPECT_EQ(s->HostUserRegistryRoot(), u"Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409");
}

}  // namespace
