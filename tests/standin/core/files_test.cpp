// Files by host path, text-mode line ends, and the ANSI code page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/files.h"
#include "standin/console.h"
#include "standin/core/codepage.h"
#include "standin/core/host_paths.h"
#include "standin/fault.h"
#include "standin/file_replace.h"

namespace {

// Runs the host's file functions on real files and compares the results with the raw bytes on disk
// or with a small model of the reader. Spit writes the bytes, the TvFile functions reach them
// through a T: path, and Slurp shows what a write left. For long files, Delivered gives the text a
// mode should yield and NextPiece cuts it as a line read would. The drive setting, the fault rules
// and the ANSI code page are shared by the whole process, so the tests that change them put them
// back.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void Spit(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR and LF as given. The stream closes on return, so an open that follows
    // sees all the bytes, and earlier content is replaced.
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

TEST(HostPaths, WindowsPathsMapToTheFileSystem) {
    setenv("TELVANE_DRIVE_D", "/srv/d", 1);
    // One root ends in a slash and the other does not; both must give a single slash before the
    // rest of the path.
    setenv("TELVANE_DRIVE_E", "/srv/e/", 1);
    // A setting inherited from the caller's environment would spoil the row that expects the drive
    // to be dropped.
    unsetenv("TELVANE_DRIVE_C");
    struct Case {
        const char16_t* host;
        const char* mapped;
    } cases[] = {
        {u"C:\\data\\a.txt", "/data/a.txt"},  // no setting: the drive is dropped
        {u"d:\\Data\\Reports\\x.txt", "/srv/d/Data/Reports/x.txt"},
        {u"D:rel\\x", "/srv/d/rel/x"},
        {u"E:\\x", "/srv/e/x"},
        {u"relative\\dir/file", "relative/dir/file"},
        {u"/already/posix", "/already/posix"},
        {u"\u00e9t\u00e9.txt", "\xC3\xA9t\xC3\xA9.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(standin::MapHostPath(c.host), c.mapped) << c.mapped;
    unsetenv("TELVANE_DRIVE_D");
    unsetenv("TELVANE_DRIVE_E");
}

// Maps T: to the temporary directory, so path() and hostPath() name the same file from the two
// sides. Faults are cleared before and after each test, and the file is removed if the test wrote
// one.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::testing::TempDir();
        setenv("TELVANE_DRIVE_T", dir_.c_str(), 1);
        standin::ClearFaults();
    }
    void TearDown() override {
        unsetenv("TELVANE_DRIVE_T");
        standin::ClearFaults();
        std::remove((dir_ + name()).c_str());
    }
    // The process id keeps parallel test processes apart. The name must stay plain ASCII, because
    // hostPath() widens it byte by byte.
    std::string name() const { return "tvfile" + std::to_string(getpid()) + ".txt"; }
    std::u16string hostPath() const {
        std::u16string w = u"T:\\";
        for (char c : name()) w += static_cast<char16_t>(c);
        return w;
    }
    std::string path() const { return dir_ + name(); }
    std::string dir_;
};

TEST_F(Files, TextModeReadDeliversLineFeeds) {
    struct Case {
        // In a\r\r\n the first CR stands alone and gives one LF, and the CR LF after it gives a
        // second, hence a\n\n.
        std::string bytes;
        std::string text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r", "a\nb\n"},
        {"a\n\r\nb", "a\n\nb"},
        {"a\r\r\n", "a\n\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Spit(path(), c.bytes);
        TvFile* f = TvFileOpen(hostPath().c_str(), TvFileMode::ReadText);
        ASSERT_NE(f, nullptr);
        std::string got;
        char b[2];
        std::size_t n;
        while ((n = TvFileRead(f, b, sizeof b)) > 0)
            got.append(b, n);  // small reads cross CR LF pairs
        TvFileClose(f);
        EXPECT_EQ(got, c.text);
    }
}

TEST_F(Files, GetsReadsLinesInPieces) {
    Spit(path(), "first\r\nsecond line\nx");
    TvFile* f = TvFileOpen(hostPath().c_str(), TvFileMode::ReadBinary);
    ASSERT_NE(f, nullptr);
    std::int64_t size = 0;
    EXPECT_TRUE(TvFileSize(f, &size));
    // The size counts bytes on disk, CR included: 7 for the first line, 12 for the second and 1
    // for the x.
    EXPECT_EQ(size, 20);
    // Eight bytes hold seven characters and the terminating zero. So first\r\n just fits, the
    // second line breaks after seven characters, and the last piece has no line end.
    char buffer[8];
    std::vector<std::string> pieces;
    while (TvFileGets(buffer, sizeof buffer, f)) pieces.emplace_back(buffer);
    TvFileClose(f);
    EXPECT_EQ(pieces, (std::vector<std::string>{"first\r\n", "second ", "line\n", "x"}));
}

// What a read of the file delivers in the given mode: in text mode CR LF
// and a lone CR become LF.
std::string Delivered(const std::string& bytes, TvFileMode mode) {
    if (mode == TvFileMode::ReadBinary) return bytes;
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i] == '\r' ? '\n' : bytes[i];
        // Only a CR directly followed by LF swallows the next byte. A CR before another CR, or at
        // the very end, stands for a line end of its own.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    return out;
}

// The next piece that a line read of at most limit bytes takes from text.
std::string NextPiece(const std::string& text, std::size_t& at, std::size_t limit) {
    // A piece ends at the end of the text, at the limit, or just after an LF. The test end == at
    // keeps the loop from looking at the byte before the piece, which is the LF that ended the
    // previous one or, at 0, lies outside the text. From ab\ncd with limit 7 the pieces are ab\n
    // and cd.
    std::size_t end = at;
    while (end < text.size() && end - at < limit && (end == at || text[end - 1] != '\n')) ++end;
    std::string piece = text.substr(at, end - at);
    at = end;
    return piece;
}

// A file whose line ends, CR LF pairs and lone CRs included, fall on and
// next to the sizes of the blocks a reader may take at a time, with lines
// longer than such blocks and a CR as its last byte.
std::string BlockEdgeFile() {
    std::string s;
    for (std::size_t edge : {512u, 4096u, 8192u, 65536u, 131072u}) {
        for (const char* end : {"\r\n", "\r", "\n"}) {
            // Fills up to one byte before the next multiple of edge. With edge 512 the first round
            // writes 511 bytes, so CR is byte 511 and LF opens the next block. The size is then
            // 521, and 511 - 521 % 512 = 502 more bytes lead to 1023.
            s += std::string(edge - 1 - s.size() % edge, 'x');
            s += end;  // the end's first byte is the last one before the edge
            s += "ab\r\n\r\rc\n";
        }
    }
    // The line of 70000 bytes is longer than a 65536 byte block, and the final CR has no byte
    // after it that could decide whether it is half of a pair.
    s += std::string(70000, 'L') + "\r\n" + "tail\r";
    return s;
}

TEST_F(Files, LinesAndReadsAcrossBlocksDeliverTheFileInOrder) {
    const std::string bytes = BlockEdgeFile();
    Spit(path(), bytes);
    for (TvFileMode mode : {TvFileMode::ReadText, TvFileMode::ReadBinary}) {
        const std::string text = Delivered(bytes, mode);
        // A buffer of 2 takes one character per call, while 100000 holds the line of 70000 in one
        // piece.
        for (int size : {2, 3, 8, 1024, 100000}) {
            SCOPED_TRACE("text mode " + std::to_string(mode == TvFileMode::ReadText) + ", buffer " +
                         std::to_string(size));
            TvFile* f = TvFileOpen(hostPath().c_str(), mode);
            ASSERT_NE(f, nullptr);
            std::vector<char> buffer(static_cast<std::size_t>(size));
            std::size_t at = 0;
            int calls = 0;
            while (TvFileGets(buffer.data(), size, f)) {
                const std::string expected =
                    NextPiece(text, at, static_cast<std::size_t>(size - 1));
                // Reading the buffer as a zero-terminated string is enough here, since the file
                // holds no zero bytes.
                ASSERT_EQ(std::string(buffer.data()), expected) << "at " << at;
                if (++calls == 3) {
                    // Sizing in between leaves the reading where it was.
                    std::int64_t length = 0;
                    EXPECT_TRUE(TvFileSize(f, &length));
                    // The length is that of the file on disk, even in text mode, where fewer
                    // characters are delivered.
                    EXPECT_EQ(length, static_cast<std::int64_t>(bytes.size()));
                }
            }
            // A line read that gave null too early would end the loop quietly; this catches it.
            EXPECT_EQ(at, text.size());
            TvFileClose(f);
        }
    }
}

TEST_F(Files, LineReadsAndByteReadsTakeTurns) {
    const std::string bytes = BlockEdgeFile();
    Spit(path(), bytes);
    for (TvFileMode mode : {TvFileMode::ReadText, TvFileMode::ReadBinary}) {
        // Reads of 70000 bytes span more than one 65536 byte block, while 1 and 7 leave the
        // position in the middle of lines and pairs.
        for (std::size_t count : {1u, 7u, 70000u}) {
            SCOPED_TRACE("text mode " + std::to_string(mode == TvFileMode::ReadText) +
                         ", reads of " + std::to_string(count));
            const std::string text = Delivered(bytes, mode);
            TvFile* f = TvFileOpen(hostPath().c_str(), mode);
            ASSERT_NE(f, nullptr);
            std::string got;
            // Holds both a byte read of count and a line read of 64, whichever is larger.
            std::vector<char> buffer(std::max<std::size_t>(count, 64));
            std::size_t at = 0;
            for (bool line = true; at < text.size(); line = !line) {
                if (line) {
                    ASSERT_NE(TvFileGets(buffer.data(), 64, f), nullptr);
                    ASSERT_EQ(std::string(buffer.data()), NextPiece(text, at, 63));
                } else {
                    const std::size_t n = TvFileRead(f, buffer.data(), count);
                    // substr shortens only at the end of the text, so a byte read must deliver the
                    // full count until then, also right after a line read that may have read
                    // ahead.
                    ASSERT_EQ(std::string(buffer.data(), n), text.substr(at, count));
                    at += n;
                }
            }
            EXPECT_EQ(TvFileRead(f, buffer.data(), count), 0u);
            EXPECT_EQ(TvFileGets(buffer.data(), 64, f), nullptr);
            TvFileClose(f);
        }
    }
}

TEST_F(Files, GetsKeepsZeroBytesAndEndsThePieceAfterThem) {
    // The length is given because the zero bytes would otherwise end the literal at its first
    // character.
    Spit(path(), std::string("a\0b\r\nc\0", 7));
    TvFile* f = TvFileOpen(hostPath().c_str(), TvFileMode::ReadText);
    ASSERT_NE(f, nullptr);
    char buffer[8];
    // The filler shows where writing stops: the first read stores four characters and a zero, and
    // the sixth byte must still be #.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    ASSERT_NE(TvFileGets(buffer, sizeof buffer, f), nullptr);
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0b\n\0#", 6));
    ASSERT_NE(TvFileGets(buffer, sizeof buffer, f), nullptr);
    EXPECT_EQ(std::string(buffer, 3),
              std::string("c\0\0", 3));  // the file ends after its zero byte
    EXPECT_EQ(TvFileGets(buffer, sizeof buffer, f), nullptr);
    TvFileClose(f);
}

TEST_F(Files, TextModeWriteAndWideOutput) {
    TvFile* f = TvFileOpen(hostPath().c_str(), TvFileMode::WriteText);
    ASSERT_NE(f, nullptr);
    // The result counts the caller's bytes, 3, although the added CR makes four in the file.
    EXPECT_EQ(TvFileWrite(f, "a\nb", 3), 3u);
    EXPECT_TRUE(TvFilePutWide(f, u"\n\u00e9\u20ac\u4e2d\n"));
    TvFileClose(f);
    // Code page 1252 has E9 for the accented letter and 80 for the euro sign, and the Chinese
    // character becomes a question mark.
    EXPECT_EQ(Slurp(path()), "a\r\nb\r\n\xE9\x80?\r\n");
    f = TvFileOpen(hostPath().c_str(), TvFileMode::WriteBinary);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(TvFilePutWide(f, u"x\n"));
    TvFileClose(f);
    // Binary mode adds no CR, and opening for writing has dropped the longer earlier content.
    EXPECT_EQ(Slurp(path()), "x\n");
}

TEST_F(Files, OpenFailuresGiveNull) {
    EXPECT_EQ(TvFileOpen(u"T:\\missing\\none.txt", TvFileMode::ReadText), nullptr);
    EXPECT_EQ(TvFileOpen(u"T:\\", TvFileMode::ReadBinary), nullptr);  // a directory
    // A FIFO would block the open until a writer came: it is refused at once.
    const std::string fifo = dir_ + name() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(TvFileOpen((hostPath() + u".fifo").c_str(), TvFileMode::ReadText), nullptr);
    std::remove(fifo.c_str());
    EXPECT_EQ(TvFileOpen(u"", TvFileMode::ReadBinary), nullptr);
    Spit(path(), "x");
    // The rule is matched against the path as the caller writes it, T: included, not against the
    // mapped one.
    standin::SetFaultForName("TvFileOpen", hostPath());
    EXPECT_EQ(TvFileOpen(hostPath().c_str(), TvFileMode::ReadBinary), nullptr);
    standin::ClearFaults();
    TvFile* f = TvFileOpen(hostPath().c_str(), TvFileMode::ReadBinary);
    ASSERT_NE(f, nullptr);
    char b[4];
    EXPECT_EQ(TvFileWrite(f, "y", 1), 0u);  // opened for reading
    // One byte has room for the terminator only, so no character can be delivered although the
    // file has one.
    EXPECT_EQ(TvFileGets(b, 1, f), nullptr);
    TvFileClose(f);
}

TEST_F(Files, OpenFailuresSayWhy) {
    Spit(path(), "x");
    const std::string fifo = dir_ + name() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* desc;
        std::u16string path;
        TvFileMode mode;
        bool fault;
        TvFileOpenError error;
    } cases[] = {
        {"regular file", hostPath(), TvFileMode::ReadBinary, false, TvFileOpenError::None},
        {"missing file", u"T:\\missing\\none.txt", TvFileMode::ReadText, false,
         TvFileOpenError::CannotOpen},
        {"directory to read", u"T:\\", TvFileMode::ReadBinary, false,
         TvFileOpenError::NotRegularFile},
        {"directory to write", u"T:\\", TvFileMode::WriteText, false,
         TvFileOpenError::NotRegularFile},
        {"FIFO", hostPath() + u".fifo", TvFileMode::ReadText, false,
         TvFileOpenError::NotRegularFile},
        {"empty path", u"", TvFileMode::ReadBinary, false, TvFileOpenError::CannotOpen},
        {"injected fault", hostPath(), TvFileMode::ReadBinary, true, TvFileOpenError::CannotOpen},
    };
    for (const Case& c : cases) {
        standin::ClearFaults();
        if (c.fault) standin::SetFaultForName("TvFileOpen", c.path);
        // Starts at a value that neither success nor CannotOpen gives, so those rows also show
        // that the call sets it.
        TvFileOpenError error = TvFileOpenError::NotRegularFile;
        TvFile* f = TvFileOpen(c.path.c_str(), c.mode, &error);
        EXPECT_EQ(f != nullptr, c.error == TvFileOpenError::None) << c.desc;
        EXPECT_EQ(static_cast<int>(error), static_cast<int>(c.error)) << c.desc;
        // In the failing rows f is null, so TvFileClose has to accept null.
        TvFileClose(f);
    }
    std::remove(fifo.c_str());
}

TEST(CodePage, ConversionsFollowThePage) {
    struct Case {
        std::uint32_t page;
        // Byte 0x81 has no character in 1252 and passes through as U+0081, while 0x80 is the euro
        // sign there but a control character in 28591. The text with the invalid byte is split in
        // two because b would otherwise be read as part of the hex escape.
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {1252, "\x80\x81\x8A\x9F\xE9 A", u"\u20ac\u0081\u0160\u0178\u00e9 A"},
        {28591, "\x80\x9F\xE9", u"\u0080\u009f\u00e9"},
        {65001, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00e9\u20ac\U0001F600"},
        {65001,
         "a\xFF"
         "b",
         u"a\ufffdb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(standin::DecodeCodePage(c.bytes, c.page), c.wide) << c.page;
        // Rows with a replacement character cannot go back: the invalid byte is lost, and U+FFFD
        // has an encoding of its own in UTF-8.
        if (c.wide.find(u'\ufffd') == std::u16string::npos) {
            EXPECT_EQ(standin::EncodeCodePage(c.wide, c.page), c.bytes) << c.page;
        }
    }
    // What a page cannot hold becomes one '?' per character.
    EXPECT_EQ(standin::EncodeCodePage(u"\u4e2d\U0001F600x", 1252), "??x");
    EXPECT_EQ(standin::EncodeCodePage(u"\u20ac", 28591), "?");
    // Half of a surrogate pair is no character, so even UTF-8 has no bytes for it.
    EXPECT_EQ(standin::EncodeCodePage(std::u16string(1, char16_t(0xD800)), 65001), "?");
}

TEST(CodePage, DefaultIs1252AndCanBeChanged) {
    EXPECT_EQ(TvAnsiCodePage(), 1252u);
    EXPECT_EQ(TvAnsiToWide("\x80"), u"\u20ac");
    EXPECT_FALSE(standin::SetAnsiCodePage(437));
    ASSERT_TRUE(standin::SetAnsiCodePage(65001));
    EXPECT_EQ(TvWideToAnsi(u"\u20ac"), "\xE2\x82\xAC");
    // The page holds for the whole process, and other tests here expect 1252.
    ASSERT_TRUE(standin::SetAnsiCodePage(1252));
}

}  // namespace

// Reads and writes of an open file fail by the path it was opened with;
// another file is not touched by the rule.
TEST_F(Files, ReadAndWriteFaultsNameTheFileByItsPath) {
    const std::u16string other = hostPath() + u".other";
    const std::string otherPath = path() + ".other";
    using Op = bool (*)(TvFile*);
    // Each row opens the file in a mode that permits its operation, so only the rule can make it
    // fail.
    const struct {
        const char* name;
        TvFileMode mode;
        Op run;  // true when the operation succeeded
    } ops[] = {
        {"TvFileGets", TvFileMode::ReadText,
         [](TvFile* f) {
             char b[16];
             return TvFileGets(b, sizeof b, f) != nullptr;
         }},
        {"TvFileRead", TvFileMode::ReadBinary,
         [](TvFile* f) {
             char b[16];
             return TvFileRead(f, b, sizeof b) > 0;
         }},
        {"TvFileSize", TvFileMode::ReadBinary,
         [](TvFile* f) {
             std::int64_t n = 0;
             return TvFileSize(f, &n);
         }},
        {"TvFileWrite", TvFileMode::WriteText,
         [](TvFile* f) { return TvFileWrite(f, "x", 1) == 1; }},
        {"TvFilePutWide", TvFileMode::WriteText, [](TvFile* f) { return TvFilePutWide(f, u"y"); }},
    };
    for (const auto& op : ops) {
        Spit(path(), "line\n");
        Spit(otherPath, "line\n");
        standin::ClearFaults();
        standin::SetFaultForName(op.name, hostPath());
        // The other path begins with the whole of the first one, so a rule that matched by prefix
        // would wrongly hit it as well.
        for (const std::u16string& file : {hostPath(), other}) {
            TvFile* f = TvFileOpen(file.c_str(), op.mode);
            ASSERT_NE(f, nullptr) << op.name;
            EXPECT_EQ(op.run(f), file == other)
                << op.name << (file == other ? " on the other file" : "");
            TvFileClose(f);
        }
    }
    // TearDown removes only path(), so the second file has to go here.
    std::remove(otherPath.c_str());
}

// Every name gets temporary names that fit the directory's limit and belong
// to it alone, also where the name is too long to be put in whole.
TEST(FileReplaceTest, TemporaryNamesFitAndBelongToOneFileEach) {
    for (std::size_t length : {1u, 200u, 234u, 235u, 245u, 250u, 255u}) {
        for (char c : {'a', 'b'}) {
            // The two names of a length differ only in their last byte, which is just what a plain
            // cut would lose; their prefixes must differ all the same.
            const std::string base = std::string(length - 1, 'd') + c;
            const std::string prefix = standin::TemporaryPrefix(base, 255);
            EXPECT_LE(prefix.size() + 6, 255u) << length;
            EXPECT_TRUE(standin::IsTemporaryOf(prefix + "Ab12Cd", base, 255)) << length;
            const std::string other = std::string(length - 1, 'd') + (c == 'a' ? 'b' : 'a');
            EXPECT_FALSE(standin::IsTemporaryOf(prefix + "Ab12Cd", other, 255)) << length;
            // Near misses: one character too few, one too many, and one that is neither letter nor
            // digit.
            for (const std::string& near :
                 {prefix + "Ab12C", prefix + "Ab12Cd7", prefix + "Ab-2Cd"})
                EXPECT_FALSE(standin::IsTemporaryOf(near, base, 255)) << near;
        }
    }
    // A cut name does not end in the middle of a character.
    const std::string accented = std::string(236, 'd') + "\xc3\xa9\xc3\xa9\xc3\xa9.json";
    const std::string prefix = standin::TemporaryPrefix(accented, 255);
    // A character cut in half would decode to U+FFFD, so its absence shows that the cut fell
    // between characters.
    EXPECT_EQ(standin::FromUtf8(prefix).find(u'\xFFFD'), std::u16string::npos) << prefix;
}
