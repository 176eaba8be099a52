// Host files through one owner: why opening failed, whole reads with their
// size limit, lines in pieces with zero bytes kept, wide writes, and the
// file closed on every path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "shell/host_file.h"
#include "standin/console.h"
#include "standin/fault.h"

namespace {

namespace fs = std::filesystem;

// Makes UTF-16 error texts comparable with plain literals; a unit outside ASCII shows as '?'.
std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// Number of file descriptors the process holds.
long OpenDescriptors() {
    // The iterator itself holds a descriptor on the directory while it counts. That one is in each
    // count, so compare two counts and do not read one as an absolute number.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// Gives each test a fresh folder and a host without injected faults. The helpers use the standard
// streams to prepare and inspect files, so a test does not rely on HostFile to check HostFile.
class HostFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the name, which works because TearDown removes the folder.
        dir_ = fs::path(::testing::TempDir()) / ("halvorn_host_file_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        standin::ClearFaults();
    }
    void TearDown() override {
        // Faults are kept outside the fixture, so one left set would reach into the next test.
        standin::ClearFaults();
        // With an error_code remove_all reports a failure there instead of throwing, and a folder
        // that cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Replaces whatever the file held. The stream is a temporary that is flushed and closed at the
    // end of its statement, so the bytes are on hand before the path is returned.
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return Path(name);
    }
    std::u16string Path(const std::string& name) const {
        return standin::FromUtf8((dir_ / name).string());
    }
    // Returns the raw bytes, with carriage returns and zero bytes kept. A missing file gives an
    // empty string, the same as an empty file.
    std::string Slurp(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(HostFileTest, OpeningSaysWhyItFailed) {
    fs::create_directories(dir_ / "folder");
    // A plain open of a pipe for reading waits until a writer comes, and none does here, so
    // HostFile has to tell that it is a pipe without getting stuck.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    const std::u16string plain = Write("plain.txt", "x");
    struct {
        const char* desc;
        std::u16string path;
        TvFileMode mode;
        // Name of the host call made to fail, or null for none. The last row uses the same good
        // file as the first, so its failure can come only from the fault.
        const char* fault;
        HostFileError error;
        const char* text;
    } cases[] = {
        {"a regular file", plain, TvFileMode::ReadBinary, nullptr, HostFileError::None, ""},
        {"a missing file", Path("missing.txt"), TvFileMode::ReadText, nullptr,
         HostFileError::CannotOpen, "The file cannot be opened."},
        {"a missing folder to write in", Path("none/log.txt"), TvFileMode::WriteText, nullptr,
         HostFileError::CannotOpen, "The file cannot be opened."},
        {"a folder to read", Path("folder"), TvFileMode::ReadBinary, nullptr,
         HostFileError::NotRegularFile, "The path names no regular file."},
        {"a folder to write", Path("folder"), TvFileMode::WriteText, nullptr,
         HostFileError::NotRegularFile, "The path names no regular file."},
        {"a pipe", Path("fifo"), TvFileMode::ReadText, nullptr, HostFileError::NotRegularFile,
         "The path names no regular file."},
        {"an empty path", u"", TvFileMode::ReadBinary, nullptr, HostFileError::CannotOpen,
         "The file cannot be opened."},
        {"refused by the host", plain, TvFileMode::ReadBinary, "TvFileOpen",
         HostFileError::CannotOpen, "The file cannot be opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        // The fault has to be set before the constructor runs, since that is where the file is
        // opened.
        if (c.fault) standin::SetFault(c.fault);
        HostFile file(c.path, c.mode);
        EXPECT_EQ(file.IsOpen(), c.error == HostFileError::None);
        // Compared as integers so that a failure message shows plain numbers.
        EXPECT_EQ(static_cast<int>(file.Error()), static_cast<int>(c.error));
        EXPECT_EQ(Narrow(file.ErrorText()), c.text);
        HostFileContent content;
        // Reading from a file that did not open must return false and not crash.
        EXPECT_EQ(file.ReadAll(100, content), file.IsOpen());
    }
}

TEST_F(HostFileTest, ReadAllKeepsBytesOrDropsCarriageReturnsInTextMode) {
    // The length is given because the literal contains a zero byte, at which the string would
    // otherwise end. In text mode both "\r\n" and a lone "\r" become "\n", so the 9 bytes shrink
    // to 8: one pair loses a byte, the lone return is only replaced.
    const std::string bytes = std::string("a\r\nb\0c\rd\n", 9);
    struct {
        const char* desc;
        TvFileMode mode;
        std::string content;
    } cases[] = {
        {"binary", TvFileMode::ReadBinary, bytes},
        {"text", TvFileMode::ReadText, std::string("a\nb\0c\nd\n", 8)},
    };
    const std::u16string path = Write("mixed.txt", bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        HostFile file(path, c.mode);
        HostFileContent content;
        ASSERT_TRUE(file.ReadAll(1000, content));
        EXPECT_EQ(std::string(content.View()), c.content);
        // The buffer is therefore at least one byte longer than size, and this index is valid.
        EXPECT_EQ(content.bytes[content.size], '\0');  // a NUL after the bytes read
        EXPECT_EQ(static_cast<int>(file.Error()), static_cast<int>(HostFileError::None));
    }
    HostFile empty(Write("empty.txt", ""), TvFileMode::ReadBinary);
    HostFileContent content;
    // A limit of 0 still admits an empty file, and even then a buffer with the closing NUL is
    // provided.
    ASSERT_TRUE(empty.ReadAll(0, content));
    EXPECT_EQ(content.size, 0u);
    EXPECT_EQ(content.bytes[0], '\0');
}

TEST_F(HostFileTest, ReadAllRefusesWhatIsTooLargeOrCannotBeRead) {
    const std::u16string ten = Write("ten.bin", "0123456789");
    struct {
        const char* desc;
        // The limit is inclusive: ten bytes pass at 10 and are refused at 9.
        std::int64_t limit;
        const char* fault;
        bool read;
        HostFileError error;
        const char* text;
    } cases[] = {
        {"exactly the limit", 10, nullptr, true, HostFileError::None, ""},
        {"one byte over the limit", 9, nullptr, false, HostFileError::TooLarge,
         "The file is larger than 9 bytes."},
        {"size unknown", 10, "TvFileSize", false, HostFileError::ReadFailed,
         "The file cannot be read."},
        {"read failing", 10, "TvFileRead", false, HostFileError::ReadFailed,
         "The file cannot be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        if (c.fault) standin::SetFault(c.fault);
        HostFile file(ten, TvFileMode::ReadBinary);
        HostFileContent content;
        EXPECT_EQ(file.ReadAll(c.limit, content), c.read);
        // A failed read leaves no partial content behind: the size is 0 and there is no buffer,
        // even when the failure comes only at the read itself.
        EXPECT_EQ(content.size, c.read ? 10u : 0u);
        EXPECT_EQ(content.bytes != nullptr, c.read);
        EXPECT_EQ(static_cast<int>(file.Error()), static_cast<int>(c.error));
        EXPECT_EQ(Narrow(file.ErrorText()), c.text);
    }
    // A sparse file far beyond the limit is refused from its size alone.
    fs::path huge = dir_ / "huge.bin";
    std::ofstream(huge, std::ios::binary) << "x";
    // The size becomes 256 MiB and one byte, 268435457, just over the limit of 268435456. Growing
    // the file this way writes no data, so the test stays quick.
    fs::resize_file(huge, (std::uintmax_t(256) << 20) + 1);
    // The last row of the table left its read fault set.
    standin::ClearFaults();
    HostFile file(Path("huge.bin"), TvFileMode::ReadBinary);
    HostFileContent content;
    EXPECT_FALSE(file.ReadAll(std::int64_t(256) << 20, content));
    EXPECT_EQ(Narrow(file.ErrorText()), "The file is larger than 268435456 bytes.");
}

TEST_F(HostFileTest, ReadLineGivesPiecesWithTheirZeroBytes) {
    struct {
        const char* desc;
        std::string bytes;
        TvFileMode mode;
        // Counts one byte more than a piece can hold, as the size of a buffer with a closing NUL
        // would. With limit 4, "abcdefg\nh\n" comes as "abc", "def", "g\n" and "h\n": a piece ends
        // after 3 bytes or at a line feed, whichever comes first.
        int limit;
        std::vector<std::string> lines;
    } cases[] = {
        {"lines with and without a final line feed",
         "ab\ncd",
         TvFileMode::ReadBinary,
         10,
         {"ab\n", "cd"}},
        {"a long line in pieces of limit - 1 bytes",
         "abcdefg\nh\n",
         TvFileMode::ReadBinary,
         4,
         {"abc", "def", "g\n", "h\n"}},
        {"zero bytes stay in the piece",
         std::string("a\0b\n\0\n", 6),
         TvFileMode::ReadBinary,
         10,
         {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
        {"a piece that fills the buffer with zero bytes",
         std::string("\0\0\0\0\0", 5),
         TvFileMode::ReadBinary,
         4,
         {std::string(3, '\0'), std::string(2, '\0')}},
        {"carriage returns kept in binary mode",
         "a\r\nb\r",
         TvFileMode::ReadBinary,
         10,
         {"a\r\n", "b\r"}},
        {"line ends become line feeds in text mode",
         "a\r\nb\rc",
         TvFileMode::ReadText,
         10,
         {"a\n", "b\n", "c"}},
        {"an empty file has no line", "", TvFileMode::ReadText, 10, {}},
        // What a longer line left in the buffer is not taken for the next one.
        {"a short last piece after a longer line",
         "abcdef\nxy",
         TvFileMode::ReadBinary,
         10,
         {"abcdef\n", "xy"}},
        {"a last piece ending in a zero byte after a longer line",
         std::string("abcdef\nx\0", 9),
         TvFileMode::ReadBinary,
         10,
         {"abcdef\n", std::string("x\0", 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        HostFile file(Write("lines.txt", c.bytes), c.mode);
        std::vector<std::string> lines;
        // The old text shows that ReadLine empties its argument at the end of the file. For the
        // empty file the very first call has to do so.
        std::string line = "stale";
        while (file.ReadLine(line, c.limit)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(line.empty());
        // The same pieces as views into the file's buffer.
        HostFile again(Path("lines.txt"), c.mode);
        std::vector<std::string> viewed;
        // Each view is copied into a string before the next call, because that call may reuse the
        // buffer the view points into.
        std::string_view view = "stale";
        while (again.ReadLine(view, c.limit)) viewed.emplace_back(view);
        EXPECT_EQ(viewed, c.lines);
        EXPECT_TRUE(view.empty());
    }
    HostFile file(Write("short.txt", "abc"), TvFileMode::ReadBinary);
    std::string line;
    EXPECT_FALSE(file.ReadLine(line, 1));  // no room for a byte
    // The refused call took nothing from the file: this one, with room for one byte, still gets
    // the first.
    EXPECT_TRUE(file.ReadLine(line, 2));
    EXPECT_EQ(line, "a");
}

TEST_F(HostFileTest, TextBeforeNulStopsAtTheFirstZeroByte) {
    // The view is built with its length, since one made from the bare literal would already end at
    // the zero byte.
    EXPECT_EQ(TextBeforeNul(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(TextBeforeNul("abc"), "abc");
    EXPECT_EQ(TextBeforeNul(std::string_view("\0a", 2)), "");
    EXPECT_EQ(TextBeforeNul(""), "");
}

TEST_F(HostFileTest, WriteWideConvertsAndGoesOnAfterAFailure) {
    {
        // The inner scope closes the file before its content is checked below.
        HostFile file(Path("out.txt"), TvFileMode::WriteText);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.WriteWide(u"one\n"));
        // As used here, the fault hits the next wide write and no later one: "lost" is refused and
        // the line after it goes through.
        standin::SetFault("TvFilePutWide", nullptr, 1, 1);
        EXPECT_FALSE(file.WriteWide(u"lost\n"));
        EXPECT_TRUE(file.WriteWide(u"\u00e9\u20ac\u4e2d\n"));
        // The error sticks: a later write that succeeds does not clear it, so a caller may check
        // once at the end.
        EXPECT_EQ(static_cast<int>(file.Error()), static_cast<int>(HostFileError::WriteFailed));
        EXPECT_EQ(Narrow(file.ErrorText()), "The file cannot be written.");
    }
    // Each line feed became "\r\n", and the characters became single bytes as in Windows-1252:
    // U+00E9 is E9, U+20AC is 80, and U+4E2D, which has no byte there, is a question mark. Nothing
    // of the refused line is in the file.
    EXPECT_EQ(Slurp("out.txt"), "one\r\n\xE9\x80?\r\n");
    HostFile reading(Path("out.txt"), TvFileMode::ReadBinary);
    EXPECT_FALSE(reading.WriteWide(u"x"));
}

TEST_F(HostFileTest, TheFileIsClosedOnEveryPath) {
    const std::u16string path = Write("ten.bin", "0123456789\n");
    // Taken after Write has closed its stream, so that the file under test accounts for the only
    // difference.
    const long before = OpenDescriptors();
    struct {
        const char* desc;
        const char* fault;
        std::int64_t limit;
    } cases[] = {
        {"read whole", nullptr, 100},
        {"too large", nullptr, 1},
        {"size unknown", "TvFileSize", 100},
        {"read failing", "TvFileRead", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        standin::ClearFaults();
        if (c.fault) standin::SetFault(c.fault);
        {
            HostFile file(path, TvFileMode::ReadBinary);
            ASSERT_TRUE(file.IsOpen());
            EXPECT_EQ(OpenDescriptors(), before + 1);
            HostFileContent content;
            // The result does not matter here. The rows make the read succeed or fail in different
            // places, and the destructor has to close the file after each.
            file.ReadAll(c.limit, content);
        }
        EXPECT_EQ(OpenDescriptors(), before);
    }
    standin::ClearFaults();
    HostFile file(path, TvFileMode::ReadText);
    std::string line;
    ASSERT_TRUE(file.ReadLine(line, 100));
    // An explicit Close in the middle of reading gives the descriptor back at once, while the
    // object lives on and refuses further reads.
    file.Close();
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.ReadLine(line, 100));
}

}  // namespace

TEST_F(HostFileTest, FinishTellsWhetherEverythingWrittenReachedTheFile) {
    struct Case {
        const char* desc;
        std::u16string path;
        const char* fault;  // made to fail once
        bool finished;
    };
    // /dev/full can be opened, but writing to it fails for lack of space. With buffered output
    // that may show only when the buffer is flushed, which is why the verdict is asked of Finish.
    const Case cases[] = {
        {"regular file", Path("done.bin"), nullptr, true},
        {"full device", u"/dev/full", nullptr, false},
        {"write refused", Path("refused.bin"), "TvFileWrite", false},
        {"flush refused", Path("unflushed.bin"), "TvFileFlush", false},
    };
    for (const Case& c : cases) {
        standin::ClearFaults();
        HostFile file(c.path, TvFileMode::WriteBinary);
        ASSERT_TRUE(file.IsOpen()) << c.desc;
        // Set after the file is open, so that the fault meets the write or the flush.
        if (c.fault) standin::SetFault(c.fault, nullptr, 1, 1);
        // The result is left unchecked on purpose of the rows: a write may succeed into a buffer
        // and fail later, and Finish must report either case.
        file.WriteBytes(std::string_view("a\0b\n", 4));
        EXPECT_EQ(file.Finish(), c.finished) << c.desc;
        // Finish closes the file whether or not it succeeded.
        EXPECT_FALSE(file.IsOpen()) << c.desc;
        EXPECT_EQ(file.Error() == HostFileError::WriteFailed, !c.finished) << c.desc;
    }
    EXPECT_EQ(Slurp("done.bin"), std::string("a\0b\n", 4));
    HostFile never(Path("missing/dir/x"), TvFileMode::WriteBinary);
    // A file that never opened cannot count as finished, although no write to it was lost.
    EXPECT_FALSE(never.Finish());
    EXPECT_FALSE(never.WriteBytes("x"));
}

namespace {

// Sorted because a directory is listed in no particular order. The tests compare the whole list,
// so a working file left behind would show up.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(HostFileTest, AReplacedFileAppearsWholeAtFinishAndOnlyThen) {
    Write("log.txt", "old\n");
    {
        HostFile file(Path("log.txt"), TvFileMode::ReplaceText);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.WriteWide(u"first\n"));
        // Until Finish a reader still sees the old content under the name.
        EXPECT_EQ(Slurp("log.txt"), "old\n");  // written in pieces, out of sight
        EXPECT_TRUE(file.WriteBytes("second\n"));
        EXPECT_TRUE(file.Finish());
    }
    // Both kinds of write turn line feeds into "\r\n" in this text mode, WriteBytes as well as
    // WriteWide.
    EXPECT_EQ(Slurp("log.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"log.txt"});

    struct Case {
        const char* desc;
        const char* fault;  // made to fail once; none: the file is closed unfinished
    } cases[] = {{"closed unfinished", nullptr},
                 {"write refused", "TvFileWrite"},
                 {"flush refused", "TvFileFlush"},
                 {"commit refused", "TvFileCommit"}};
    for (const Case& c : cases) {
        standin::ClearFaults();
        // Puts the old content back for each row, so that what is found afterwards can be compared
        // with it.
        Write("report.json", "{\"old\": 1}");
        HostFile file(Path("report.json"), TvFileMode::ReplaceBinary);
        ASSERT_TRUE(file.IsOpen()) << c.desc;
        if (c.fault) standin::SetFault(c.fault, nullptr, 1, 1);
        file.WriteBytes("{\"new\": 1}");
        // The row without a fault skips Finish, so Close alone has to discard the new content and
        // keep the old file.
        if (c.fault) {
            EXPECT_FALSE(file.Finish()) << c.desc;
        }
        // Also called after a failed Finish, so closing a second time has to do no harm.
        file.Close();
        EXPECT_EQ(Slurp("report.json"), "{\"old\": 1}") << c.desc;
        // The file log.txt is left from the first part of the test. A third name would be a
        // working file that was not removed.
        EXPECT_EQ(Names(dir_), (std::vector<std::string>{"log.txt", "report.json"})) << c.desc;
    }
}

TEST_F(HostFileTest, AReplacedFileTakesTheNameNotWhatALinkOrDeviceThereIs) {
    Write("elsewhere.txt", "not the log's");
    fs::create_symlink(dir_ / "elsewhere.txt", dir_ / "linked.log");
    HostFile linked(Path("linked.log"), TvFileMode::ReplaceText);
    ASSERT_TRUE(linked.IsOpen());
    linked.WriteWide(u"log\n");
    EXPECT_TRUE(linked.Finish());
    EXPECT_EQ(Slurp("elsewhere.txt"), "not the log's");
    // The new file replaced the link itself. Had the text been written through the link, it would
    // have ended up in elsewhere.txt.
    EXPECT_FALSE(fs::is_symlink(dir_ / "linked.log"));
    EXPECT_EQ(Slurp("linked.log"), "log\r\n");

    ASSERT_EQ(::mkfifo((dir_ / "fifo.log").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir_ / "device.log");
    // Both are refused at opening, before anything is written. The link to a regular file was
    // accepted above, while this one leads to a device, so what the link points to decides.
    for (const char* name : {"fifo.log", "device.log"}) {
        HostFile file(Path(name), TvFileMode::ReplaceText);
        EXPECT_FALSE(file.IsOpen()) << name;
        EXPECT_EQ(file.Error(), HostFileError::NotRegularFile) << name;
    }
    // A refused opening leaves the pipe and the link in place.
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.log"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "device.log"));
}
