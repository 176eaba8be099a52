// The message catalog as a process sees it: located through the registry,
// read once on the first lookup, with the fallback and the error message
// box. The catalog is built once per process, so each case runs in a child.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "host/ui.h"
#include "shell/message_catalog.h"
#include "standin/console.h"
#include "standin/core/registry_store.h"
#include "standin/ui_driver.h"

namespace {

namespace fs = std::filesystem;

// Prepares a folder with a catalog file and a registry that points to it, looks numbers up, and
// compares the texts and the recorded message boxes. A case flows from CatalogFolder, which yields
// a path, through FolderValue and UseRegistry into the registry, and then into Check, which calls
// msgText. The registry must be filled and the box record cleared before the first lookup, because
// that lookup fixes the catalog for the rest of the process. Findings travel as text: the helpers
// build a report, InChild carries it to the parent, and the parent expects it to be empty.
constexpr char kProductKey[] =
    "[HKEY_LOCAL_MACHINE\\Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409]\n";
// Appended to a case's folder to give the full path that replaces $PATH. It must name the same
// file that CatalogFolder writes, or the expected box text no longer matches.
constexpr char16_t kCatalogTail[] = u"\\Data\\Reports\\Pendrel\\Halvorn.txt";

std::string Utf8(const std::u16string& s) { return standin::ToUtf8(s); }
std::u16string Wide(const std::string& s) { return standin::FromUtf8(s); }

// One folder per test process for the cases' folders, removed when the
// process ends (children end with _exit and leave it alone).
struct CaseRoot {
    fs::path path =
        fs::path(::testing::TempDir()) / ("halvorn_catalog_" + std::to_string(::getpid()));
    ~CaseRoot() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
} gCaseRoot;

// A folder for the case with the catalog file (when content is given).
std::string CatalogFolder(const std::string& name, const std::optional<std::string>& content) {
    const fs::path folder = gCaseRoot.path / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "Data" / "Reports" / "Pendrel");
    if (content) {
        std::ofstream out(folder / "Data" / "Reports" / "Pendrel" / "Halvorn.txt",
                          std::ios::binary);
        out << *content;
    }
    return folder.string();
}

// Loads the product key with the given value lines into an empty registry.
std::string UseRegistry(const std::string& valueLines) {
    standin::ClearRegistry();
    std::string error;
    const std::string text =
        "Windows Registry Editor Version 5.00\n\n" + std::string(kProductKey) + valueLines;
    if (!standin::LoadRegistryText(text, "catalog-case.reg", &error))
        return "registry refused: " + error + "\n";
    return "";
}

// The folder goes in without escaping. Registry text writes one backslash as two, so a folder
// given with four trailing backslashes stands for one with two.
std::string FolderValue(const std::string& folder) {
    return "\"ExtensionRootFolder\"=\"" + folder + "\"\n";
}

// One expected result: the number asked for and the exact text that msgText must give, which is
// the number between asterisks when the catalog has no entry.
struct Lookup {
    int number;
    std::u16string text;
};

// Looks the numbers up and compares; then compares the message boxes shown.
std::string Check(const std::vector<Lookup>& lookups, const std::vector<std::u16string>& boxes) {
    std::string report;
    for (const Lookup& l : lookups) {
        const std::u16string got = msgText(l.number);
        if (got != l.text)
            report += "msgText(" + std::to_string(l.number) + ") gave [" + Utf8(got) +
                      "], expected [" + Utf8(l.text) + "]\n";
    }
    const auto& shown = standin::MessageBoxesShown();
    if (shown.size() != boxes.size())
        report += std::to_string(shown.size()) + " message boxes, expected " +
                  std::to_string(boxes.size()) + "\n";
    for (std::size_t i = 0; i < shown.size() && i < boxes.size(); ++i) {
        if (shown[i].text != boxes[i])
            report +=
                "message box [" + Utf8(shown[i].text) + "], expected [" + Utf8(boxes[i]) + "]\n";
        if ((shown[i].flags & kMbIconError) != kMbIconError)
            report += "message box without the error icon\n";
    }
    return report;
}

// A row of the table below. Its strings carry placeholders because the folder depends on the
// process id and the case name, which are joined only when the case runs.
struct CatalogCase {
    const char* name;
    std::optional<std::string> content;  // nothing: no catalog file
    // Value lines of the product key; "$DIR" stands for the case's folder.
    std::string values;
    std::vector<Lookup> lookups;
    // Texts of the expected message boxes; "$PATH" stands for the full path.
    std::vector<std::u16string> boxes;
};

// The second line of the box: the registry value read and where the file
// was looked for, or why it was not.
constexpr char16_t kValueName[] =
    u"HKEY_LOCAL_MACHINE\\Software\\Corvanta\\Telvane\\R23.0\\TELV-4001:409\\ExtensionRootFolder";
const std::u16string kLookedFor =
    std::u16string(u"\nThe file was looked for at the folder named by the registry value ") +
    kValueName + u" (\"$DIR\") followed by \\Data\\Reports\\Pendrel\\Halvorn.txt";
const std::u16string kNotSet =
    std::u16string(u"\nThe message catalog's folder is the registry value ") + kValueName +
    u"; it is not set, so no file was looked for.";
const std::u16string kNoKey =
    std::u16string(u"\nThe message catalog's folder is the registry value ") + kValueName +
    u"; its key could not be opened, so no file was looked for.";

std::string Substitute(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

std::u16string Substitute16(std::u16string text, const std::u16string& key,
                            const std::u16string& value) {
    for (std::size_t at; (at = text.find(key)) != std::u16string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

TEST(MessageCatalog, FileContentsAndLocations) {
    const std::string longFirst = "1 " + std::string(2998, 'x') + "\n";
    const std::string longWithSecond = "2 " + std::string(2043, 'y') + "  77 tail\n";
    const std::string binary("\x00\x01\xff\xfe 5 \x00junk\n\x80\x81\n3 three\n\x1a", 25);
    const std::string longest = "1" + std::string(2044, 'z') + "\n";
    const std::u16string none = u"";

    const CatalogCase cases[] = {
        {"first_entry_wins",
         "1000 Import\n1000 Other\n",
         FolderValue("$DIR"),
         {{1000, u"Import"}, {1001, u"*1001*"}, {-5, u"*-5*"}, {0, u"*0*"}},
         {}},
        {"line_forms",
         "  42\tText with \\t tab\n7 a\\\\nb\n0 zero\nletters 9\n5\n12abc\n3 trailing  \r\n"
         "4 crlf\r\n",
         FolderValue("$DIR"),
         {{42, u"Text with \t tab"},
          {7, u"a\\\nb"},
          {5, u""},
          {12, u"abc"},
          {3, u"trailing  "},
          {4, u"crlf"},
          {9, u"*9*"}},
         {}},
        {"ansi_text", "8 caf\xe9 \x80\n", FolderValue("$DIR"), {{8, u"caf\u00e9 \u20ac"}}, {}},
        {"long_line_rest_is_not_a_line",
         longFirst,
         FolderValue("$DIR"),
         {{1, u"" + std::u16string(2043, u'x')}, {2, u"*2*"}},
         {}},
        {"long_line_rest_is_a_line",
         longWithSecond,
         FolderValue("$DIR"),
         {{2, std::u16string(2043, u'y')}, {77, u"tail"}},
         {}},
        {"longest_text", longest, FolderValue("$DIR"), {{1, std::u16string(2044, u'z')}}, {}},
        {"trailing_backslashes_removed",
         "6 found\n",
         FolderValue("$DIR\\\\\\\\"),
         {{6, u"found"}},
         {}},
        {"empty_file", "", FolderValue("$DIR"), {{1000, u"*1000*"}}, {}},
        {"binary_file", binary, FolderValue("$DIR"), {{3, u"three"}, {5, u"*5*"}}, {}},
        {"file_missing",
         std::nullopt,
         FolderValue("$DIR"),
         {{1000, u"*1000*"}, {1001, u"*1001*"}},
         {u"Error opening text file: $PATH" + kLookedFor + u"."}},
        {"value_missing",
         "1000 Import\n",
         "\"Other\"=\"x\"\n",
         {{1000, u"*1000*"}, {1, u"*1*"}},
         {u"Error opening text file: " + kNotSet}},
        {"value_not_a_string",
         "1000 Import\n",
         "\"ExtensionRootFolder\"=dword:00000001\n",
         {{1000, u"*1000*"}},
         {u"Error opening text file: \\Data\\Reports\\Pendrel\\Halvorn.txt" +
          Substitute16(kLookedFor, u"$DIR", u"") + u", from the current directory."}},
    };
    for (const CatalogCase& t : cases) {
        const std::string folder = CatalogFolder(t.name, t.content);
        const std::string values = Substitute(t.values, "$DIR", folder);
        std::vector<std::u16string> boxes;
        for (const std::u16string& b : t.boxes)
            boxes.push_back(Wide(Substitute(
                Substitute(Utf8(b), "$PATH", folder + Utf8(kCatalogTail)), "$DIR", folder)));
        EXPECT_EQ(InChild([&] {
                      std::string report = UseRegistry(values);
                      standin::ClearMessageBoxRecord();
                      return report + Check(t.lookups, boxes);
                  }),
                  "")
            << t.name;
    }
}

TEST(MessageCatalog, KeyMissingShowsOneBoxAndNeverRetries) {
    EXPECT_EQ(
        InChild([] {
            standin::ClearRegistry();
            standin::ClearMessageBoxRecord();
            std::string report =
                Check({{1000, u"*1000*"}}, {u"Error opening text file: " + kNoKey});
            // A catalog that appears later is not read: the build is never retried.
            const std::string folder = CatalogFolder("never_retried", std::string("1000 Import\n"));
            report += UseRegistry(FolderValue(folder));
            return report + Check({{1000, u"*1000*"}}, {u"Error opening text file: " + kNoKey});
        }),
        "");
}

TEST(MessageCatalog, ConcurrentFirstLookupsBuildOnce) {
    const std::string folder = CatalogFolder("concurrent", std::string("1000 Import\n"));
    for (bool present : {true, false}) {
        EXPECT_EQ(InChild([&] {
                      std::string report = UseRegistry(present ? FolderValue(folder) : "");
                      standin::ClearMessageBoxRecord();
                      std::atomic<int> wrong{0};
                      std::atomic<bool> go{false};
                      std::vector<std::thread> threads;
                      for (int i = 0; i < 8; ++i)
                          threads.emplace_back([&] {
                              while (!go) std::this_thread::yield();
                              if (msgText(1000) != (present ? u"Import" : u"*1000*")) ++wrong;
                          });
                      go = true;
                      for (auto& th : threads) th.join();
                      if (wrong) report += std::to_string(wrong) + " threads got a wrong text\n";
                      const std::size_t expectedBoxes = present ? 0 : 1;
                      if (standin::MessageBoxesShown().size() != expectedBoxes)
                          report += std::to_string(standin::MessageBoxesShown().size()) +
                                    " message boxes\n";
                      return report;
                  }),
                  "")
            << (present ? "catalog present" : "catalog missing");
    }
}

TEST(MessageCatalog, MsgNetCopiesTheTextWithItsZero) {
    const std::string folder =
        CatalogFolder("msgnet", "1000 Import\n1 " + std::string(2043, 'w') + "\n");
    EXPECT_EQ(InChild([&] {
                  std::string report = UseRegistry(FolderValue(folder));
                  struct Case {
                      int number;
                      std::u16string text;
                  };
                  const Case cases[] = {{1000, u"Import"},
                                        {1, std::u16string(2043, u'w')},
                                        {-2147483647 - 1, u"*-2147483648*"}};
                  for (const Case& c : cases) {
                      // Exactly the room the caller must provide, marked beyond the text.
                      std::vector<char16_t> room(2045, u'#');
                      char16_t* buffer = room.data();
                      if (msgNet(&buffer, c.number) != 1) report += "msgNet did not give 1\n";
                      if (std::u16string(buffer) != c.text)
                          report += "msgNet(" + std::to_string(c.number) + ") gave [" +
                                    Utf8(buffer) + "]\n";
                      if (c.text.size() + 1 < room.size() && room[c.text.size() + 1] != u'#')
                          report += "msgNet wrote beyond the terminating zero\n";
                  }
                  char16_t* none = nullptr;
                  if (msgNet(&none, 1000) != 1 || none != nullptr)
                      report += "null buffer mishandled\n";
                  if (msgNet(nullptr, 1000) != 1) report += "null buffer address mishandled\n";
                  return report;
              }),
              "");
}

}  // namespace
