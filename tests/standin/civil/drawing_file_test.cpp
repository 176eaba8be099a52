// The drawing file: byte-stable round trips, refusal of bad files with the
// reason, atomic saving, and telvane's --drawing and --new-drawing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "fixture.h"
#include "standin/civil/host_application.h"
#include "standin/console.h"
#include "standin/drawing_file.h"
#include "temp_dirs.h"

namespace {

using namespace civiltest;

// Opens, saves and refuses drawings through the standin calls in this process, then runs the
// telvane executable on the same kind of files. The in-process tests share one active drawing and
// one set of host settings, so a test builds or opens what it needs first and takes DrawingText as
// its snapshot. Opening is judged by comparing that text, or the error, with what the file holds.
// Telvane() starts a separate process, so its effects are seen through exit status, output and
// files alone. The example drawing is a fixture: tests that let a run save work on a copy in their
// own directory.
const std::string kSite = std::string(EXAMPLES_DIR) + "/drawings/site.json";

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file exists. Binary mode keeps the bytes as they are.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Rewrites an existing file in place, so its permissions stay. The temporary stream closes at the
// end of the statement, so the text is in the file before the next line runs. Embedded NUL bytes
// are written too, since the length comes from the string.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A directory of its own per test.
std::string TempDir(const std::string& name) { return FreshTempDir("civil", name); }

// Lists names without the two dot entries. Hidden names are included, so a temporary file left by
// a save shows up. A directory that cannot be opened gives an empty list.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, and callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DrawingFile, TheExampleDrawingOpensAndSavesByteForByte) {
    std::string error;
    ASSERT_TRUE(standin::OpenDrawing(kSite, &error)) << error;
    // Holds only while the example is stored in exactly the layout that DrawingText writes: a hand
    // edit of its spacing or number format fails here.
    EXPECT_EQ(standin::DrawingText(), ReadFile(kSite));
    Network* net = ActiveDocument().findNetwork(u"Site Drainage");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(ActiveDocument().partsLists().size(), 2u);
    Pipe* p = net->findPipe(u"MH1 - MH2");
    ASSERT_NE(p, nullptr);
    // Compares addresses: the names in the file must have been resolved to the network's own
    // structure objects, index 0 being the start and 1 the end.
    EXPECT_EQ(p->connection(0), net->findStructure(u"MH1"));
    EXPECT_EQ(p->connection(1), net->findStructure(u"MH2"));
}

// Gives objects values that differ from the defaults, saves, empties the drawing and opens the
// file again. The text comparison covers everything that is written; the single checks after it
// catch a property that the writer and the reader both leave out.
TEST(DrawingFile, EveryPropertySurvivesSaveAndOpen) {
    SmallDrawing d = BuildSmallDrawing();
    Structure* s =
        d.net->addStructure(d.chamber->sizes()[0], {1.25, -2.5, 101}, 0.7853981633974483, u"CH");
    ASSERT_EQ(s->fitLevels(u"Box", 101.0, 98.125), kHostOk);
    Structure* m = d.net->addStructure(d.manhole->sizes()[0], {20, 0, 100.5}, 0, u"MH");
    // The é checks that a name outside ASCII survives the way from UTF-16 in memory to the file
    // and back.
    Pipe* p =
        d.net->addPipe(d.rectangular->sizes()[0], {1.25, -2.5, 99.1}, {20, 0, 98.9}, u"Culvert é");
    ASSERT_EQ(p->connect(0, s), kHostOk);
    ASSERT_EQ(p->connect(1, m), kHostOk);
    // The default pipe style is "Standard", so a style lost on the way would not come back as the
    // "Storm" checked below.
    ASSERT_EQ(p->setStyle(d.otherPipeStyle), kHostOk);
    p->setResetOption(0);
    // The second and fourth settings differ from each other and from the rest, so swapped fields
    // would be noticed as well as lost ones.
    SetHostSettings({HostObjectState::Available, HostObjectState::NoInterface,
                     HostObjectState::Available, HostObjectState::Missing});
    std::string dir = TempDir("props"), path = dir + "/d.json", error;
    ASSERT_TRUE(standin::SaveDrawing(path, &error)) << error;
    std::string saved = ReadFile(path);

    // Clearing first proves that what is found afterwards came from the file. The pointers taken
    // before this are not used again; the objects are looked up by name.
    standin::NewDrawing();
    EXPECT_TRUE(ActiveDocument().networks().empty());
    EXPECT_EQ(CurrentHostSettings(), HostSettings{});
    ASSERT_TRUE(standin::OpenDrawing(path, &error)) << error;
    // Stricter than the number checks below: EXPECT_DOUBLE_EQ accepts values a few units in the
    // last place apart, while the text must match to the digit.
    EXPECT_EQ(standin::DrawingText(), saved);
    EXPECT_EQ(CurrentHostSettings().pipeApplication, HostObjectState::NoInterface);
    EXPECT_EQ(CurrentHostSettings().activeDocument, HostObjectState::Missing);
    Network* net = ActiveDocument().findNetwork(u"Storm");
    ASSERT_NE(net, nullptr);
    Structure* ch = net->findStructure(u"CH");
    Pipe* culvert = net->findPipe(u"Culvert é");
    ASSERT_TRUE(ch && culvert);
    EXPECT_EQ(ch->partId(), u"Box");
    EXPECT_DOUBLE_EQ(ch->rotation(), 0.7853981633974483);
    EXPECT_DOUBLE_EQ(ch->bottomLevel(), 98.125);
    EXPECT_DOUBLE_EQ(ch->position().x, 1.25);
    EXPECT_EQ(ch->style()->name(), u"Manhole");
    EXPECT_EQ(culvert->connection(0), ch);
    EXPECT_EQ(culvert->connection(1), net->findStructure(u"MH"));
    EXPECT_EQ(culvert->style()->name(), u"Storm");
    EXPECT_EQ(culvert->resetOption(), 0);
    // Nothing in this test sets a height: it comes from the part size, so the pipe must have found
    // its size again.
    EXPECT_DOUBLE_EQ(culvert->innerHeight().value(), 0.6);
    EXPECT_EQ(ActiveDocument().defaultStyle(StyleKind::Pipe)->name(), u"Standard");
    // The host settings outlive the test, and later tests in the process would otherwise start
    // with a missing document.
    SetHostSettings(HostSettings{});
}

// A valid civil section with `networks` as its networks.
std::string Civil(const std::string& networks, const std::string& extra = "") {
    // The text of `extra` goes in directly before the networks key, so it must be empty or end
    // with a comma, as in "defaultPipeStyle": "X", with its trailing comma.
    return R"({"civil": {"partsLists": [{"name": "L", "families": [
        {"partId": "C", "domain": "pipe", "shape": "SweptShape_Circular", "sizes": [{"name": "300", "data": {"PID": 300}}]},
        {"partId": "M", "domain": "structure", "shape": "BoundingShape_Cylinder", "sizes": [{"name": "1200", "data": {"SID": 1200}}]}]}],
        "pipeStyles": ["S"], "structureStyles": ["T"], )" +
           extra + R"("networks": )" + networks + "}}";
}

// The third coordinate is the top level, so the bottom of 8 lies below the top of 10 and the
// structure is valid by itself. Cases that use it can then fail only for what they add, such as a
// second copy of the same name.
const std::string kStructure =
    R"({"name": "A", "partsList": "L", "partId": "M", "size": "1200", "location": [0, 0, 10], "bottom": 8})";

TEST(DrawingFile, BadDrawingsAreRefusedWithTheReasonAndChangeNothing) {
    // 5000 arrays inside an object, closed properly, so depth is the one thing wrong with the
    // text.
    std::string deep = "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    // Indices in the reasons count from zero, so structures[1] is the second one. Keys are visited
    // in sorted order, which is why "colour" is named before "zeta" although it stands later in
    // the text. Of a key given twice the later value counts: endStructure "A" and then "B"
    // complains about "B".
    struct Case {
        const char* desc;
        std::string text;
        // Looked for anywhere in the message. Positions are exact: the cut-off text is 24
        // characters long, so its error is reported at column 25, just past the end.
        std::string reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"cut off", "{\"civil\": {\"networks\": [", "line 1, column 25: syntax error"},
        {"binary", std::string("{\n\x00\xff\xfe\x01", 6),
         "binary data (a NUL byte) at line 2, column 1"},
        {"invalid UTF-8", "{\"civil\": {\"pipeStyles\": [\"\xc3\x28\"]}}", "line 1"},
        {"not an object", "[1, 2]", "expected a JSON object at the top level"},
        {"another format", R"({"format": "sketch"})", "format: expected \"telvane-drawing\""},
        {"a newer version", R"({"version": 7})", "version 7 is newer"},
        {"nested too deep", deep, "nested deeper than"},
        {"a misspelt key", R"({"civil": {"netwroks": []}})",
         "section \"civil\": unknown key \"netwroks\""},
        {"a pipe without its part", Civil(R"([{"name": "N", "pipes": [{"name": "P"}]}])"),
         "networks[0].pipes[0].partsList: missing"},
        {"a point of two numbers",
         Civil(
             R"([{"name": "N", "structures": [{"name": "A", "partsList": "L", "partId": "M", "size": "1200", "location": [0, 0]}]}])"),
         "networks[0].structures[0].location: expected an array of three numbers"},
        {"a size of no parts list",
         Civil(
             R"([{"name": "N", "structures": [{"name": "A", "partsList": "L", "partId": "M", "size": "1500", "location": [0, 0, 1]}]}])"),
         "networks[0].structures[0]: no size \"1500\""},
        {"a pipe on a structure part",
         Civil(
             R"([{"name": "N", "pipes": [{"name": "P", "partsList": "L", "partId": "M", "size": "1200", "start": [0, 0, 0], "end": [1, 0, 0]}]}])"),
         "networks[0].pipes[0].partId: the part is not of the pipe domain"},
        {"a connection to no structure",
         Civil(
             "[{\"name\": \"N\", \"structures\": [" + kStructure +
             R"(], "pipes": [{"name": "P", "partsList": "L", "partId": "C", "size": "300", "start": [0, 0, 9], "end": [5, 0, 9], "startStructure": "A", "endStructure": "B"}]}])"),
         "networks[0].pipes[0].endStructure: no structure of the network is named \"B\""},
        {"two structures of one name",
         Civil("[{\"name\": \"N\", \"structures\": [" + kStructure + ", " + kStructure + "]}]"),
         "networks[0].structures[1].name: another structure of the network is named \"A\""},
        {"two networks of one name", Civil(R"([{"name": "N"}, {"name": "N"}])"),
         "networks[1].name: another network is named \"N\""},
        {"a bottom above the top",
         Civil(
             R"([{"name": "N", "structures": [{"name": "A", "partsList": "L", "partId": "M", "size": "1200", "location": [0, 0, 1], "bottom": 2}]}])"),
         "networks[0].structures[0].bottom: lies above the top level"},
        {"a default style that does not exist", Civil("[]", R"("defaultPipeStyle": "X", )"),
         "defaultPipeStyle: no pipe style is named \"X\""},
        {"a size without its dimension",
         R"({"civil": {"partsLists": [{"name": "L", "families": [{"partId": "C", "domain": "pipe", "shape": "SweptShape_Circular", "sizes": [{"name": "300", "data": {"PIW": 300}}]}]}]}})",
         "partsLists[0].families[0].sizes[0].data: field \"PID\" must be a positive number"},
        {"an unknown key of a structure, the first in key order named",
         Civil(
             R"([{"name": "N", "structures": [{"zeta": 1, "name": "A", "partsList": "L", "partId": "M", "size": "1200", "location": [0, 0, 1], "colour": "red"}]}])"),
         "networks[0].structures[0]: unknown key \"colour\""},
        {"a structure that is an array", Civil(R"([{"name": "N", "structures": [["name", "A"]]}])"),
         "networks[0].structures[0]: expected an object"},
        {"a pipe's later value of a key given twice",
         Civil(
             "[{\"name\": \"N\", \"structures\": [" + kStructure +
             R"(], "pipes": [{"name": "P", "partsList": "L", "partId": "C", "size": "300", "start": [0, 0, 9], "end": [5, 0, 9], "endStructure": "A", "endStructure": "B"}]}])"),
         "networks[0].pipes[0].endStructure: no structure of the network is named \"B\""},
        {"a text where a number belongs",
         Civil(
             R"([{"name": "N", "structures": [{"name": "A", "partsList": "L", "partId": "M", "size": "1200", "location": [0, 0, 1], "rotation": "0"}]}])"),
         "networks[0].structures[0].rotation: expected a number"},
        {"a host setting of no meaning", R"({"host": {"hostApplication": "gone"}})",
         "section \"host\": hostApplication: expected \"available\", \"missing\" or "
         "\"no-interface\""},
        {"a number too large for a double", R"({"civil": {"pipeStyles": [1e400]}})",
         "bad.json: number overflow parsing '1e400'"},
        {"a view of a text tile mode",
         R"({"view": {"ucs": {"origin": [0, 0, 0], "xAxis": [1, 0, 0], "yAxis": [0, 1, 0]}, "tileMode": "1"}})",
         "section \"view\": tileMode: expected a small integer"},
    };
    std::string dir = TempDir("bad");
    for (const Case& c : cases) {
        SmallDrawing d = BuildSmallDrawing();
        // Puts something recognisable into the drawing, so that a refused open which had already
        // cleared or partly filled it would change the snapshot.
        d.net->addStructure(d.manhole->sizes()[0], {0, 0, 101}, 0, u"Keep");
        std::string before = standin::DrawingText();
        std::string path = dir + "/bad.json";
        WriteFile(path, c.text);
        std::string error;
        EXPECT_FALSE(standin::OpenDrawing(path, &error)) << c.desc;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.desc << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.desc << ": " << error;
        EXPECT_EQ(standin::DrawingText(), before) << c.desc;
        // A refused file must also keep its bytes, even when they are no JSON at all.
        EXPECT_EQ(ReadFile(path), c.text) << c.desc;
    }
    std::string error;
    EXPECT_FALSE(standin::OpenDrawing(dir + "/missing.json", &error));
    EXPECT_NE(error.find("missing.json: cannot read the drawing: No such file"), std::string::npos)
        << error;
    // A directory can be opened for reading on Linux, so it needs a refusal of its own rather than
    // the one for a missing file.
    EXPECT_FALSE(standin::OpenDrawing(dir, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(DrawingFile, SectionsOfUnknownSubsystemsAreKept) {
    std::string dir = TempDir("unknown"), path = dir + "/d.json", error;
    WriteFile(path, R"({"future": {"b": [1, 2.5, "x"], "a": null}, "civil": {}})");
    ASSERT_TRUE(standin::OpenDrawing(path, &error)) << error;
    // Compares parsed values and not text, because sorted keys put "a" before "b" on saving while
    // the input has them the other way round.
    nlohmann::json saved = nlohmann::json::parse(standin::DrawingText());
    EXPECT_EQ(saved["future"], nlohmann::json::parse(R"({"a": null, "b": [1, 2.5, "x"]})"));
    // The kept section belongs to the opened drawing; if it stayed after this, it would be written
    // into the next, unrelated one.
    standin::NewDrawing();
    EXPECT_FALSE(nlohmann::json::parse(standin::DrawingText()).contains("future"));
}

TEST(DrawingFile, SavingReplacesTheFileWholeOrNotAtAll) {
    std::string dir = TempDir("save"), error;
    BuildSmallDrawing();
    // The target is a directory: the rename fails after the data was written.
    std::string target = dir + "/taken";
    ::mkdir(target.c_str(), 0755);
    // Makes the directory non-empty, so the check below can tell that the failed save did not
    // clear it away.
    WriteFile(target + "/inside", "kept");
    EXPECT_FALSE(standin::SaveDrawing(target, &error));
    EXPECT_EQ(error.rfind(target + ": cannot save the drawing: ", 0), 0u) << error;
    EXPECT_EQ(ReadFile(target + "/inside"), "kept");
    // The failed rename must not leave the temporary file behind.
    EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"taken"});
    // Saving does not create missing parent directories.
    EXPECT_FALSE(standin::SaveDrawing(dir + "/no/such/dir/d.json", &error));

    // A successful save replaces the file whole and keeps its permissions.
    std::string path = dir + "/d.json";
    WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(standin::SaveDrawing(path, &error)) << error;
    EXPECT_EQ(ReadFile(path), standin::DrawingText());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replaced file is a new one, so its mode has to be carried over. 0640 is neither the 0600
    // of a typical temporary file nor the 0644 of the usual umask, so neither could pass by
    // chance. The mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"d.json", "taken"}));

    // A write that fails half-way (the file size limit) leaves the old file.
    WriteFile(path, "old");
    // The limit is set in a child because a lowered hard limit cannot be raised again by an
    // ordinary process and would hit every later write of the tests.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG, "File too large", instead of
    // killing the child. _exit leaves without running the parent's test framework or flushing its
    // copied buffers a second time.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes are fewer than the drawing's text needs, so the save runs into the limit
        // part-way.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports by exit code: 0 for the expected failure, 1 when the save succeeded, 2
        // when it failed for another reason.
        std::string why;
        ::_exit(standin::SaveDrawing(path, &why)
                    ? 1
                    : (why.find("File too large") != std::string::npos ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so that is tested first. The printed
    // value is the raw wait status: on Linux exit code 2 shows as 512.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"d.json", "taken"}));

    // Saving through a symbolic link replaces the link's target.
    std::string link = dir + "/link.json";
    // The relative target is resolved from the link's own directory, not from the working
    // directory of the test.
    ASSERT_EQ(::symlink("d.json", link.c_str()), 0);
    WriteFile(path, "old");
    ASSERT_TRUE(standin::SaveDrawing(link, &error)) << error;
    struct stat ls {};
    // lstat looks at the link itself. A save that renamed over the link would leave a regular file
    // here and "old" in d.json.
    ASSERT_EQ(::lstat(link.c_str(), &ls), 0);
    EXPECT_TRUE(S_ISLNK(ls.st_mode));
    EXPECT_EQ(ReadFile(path), standin::DrawingText());
}

struct RunResult {
    // The exit code, or -1 when the shell did not end normally or could not be started.
    int status;
    std::string out, err;
};

// Runs telvane to its end through the shell. `args` is pasted in as it stands, so callers quote
// paths and commands themselves, and a path must not contain a single quote. Both outputs go to
// fixed names in `dir`, so two runs at once need two directories.
RunResult Telvane(const std::string& dir, const std::string& args) {
    std::string out = dir + "/out.txt", err = dir + "/err.txt";
    // Removes the two variables so that the tester's environment cannot change the result.
    // Standard input is /dev/null, so a run that reads commands meets the end of input instead of
    // waiting.
    std::string cmd = "env -u TELVANE_REGISTRY -u TELVANE_FAULTS '" + std::string(TELVANE_EXE) +
                      "' --no-module " + args + " </dev/null >'" + out + "' 2>'" + err + "'";
    int raw = std::system(cmd.c_str());
    // Reads both files before they are removed below; removing them keeps them out of the test's
    // directory.
    RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

TEST(DrawingFile, TelvaneOpensAndSavesTheDrawingOfItsRun) {
    std::string dir = TempDir("telvane");
    std::string site = dir + "/site.json";
    WriteFile(site, ReadFile(kSite));

    // The single quotes make each command one argument; the double quotes inside reach telvane and
    // hold the two words of the name together.
    RunResult r =
        Telvane(dir, "--drawing '" + site + "' civil.summary 'civil.list \"Site Drainage\"'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            "Networks: 1, pipes: 3, structures: 4\n  \"Site Drainage\": 3 pipes, 4 structures\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("pipe \"MH1 - MH2\"  part \"CircularConcretePipe\" \"300 mm\""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFile(site), ReadFile(kSite));

    // A command that fails gives 1, while a drawing that cannot be opened or created gives 2, as
    // in the runs below.
    r = Telvane(dir, "--drawing '" + site + "' 'civil.list Nowhere'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no network is named \"Nowhere\""), std::string::npos) << r.err;

    std::string missing = dir + "/missing.json";
    r = Telvane(dir, "--drawing '" + missing + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(missing + ": cannot read the drawing"), std::string::npos) << r.err;
    // A refused open must not create the file it did not find.
    EXPECT_EQ(::access(missing.c_str(), F_OK), -1);

    std::string bad = dir + "/bad.json";
    WriteFile(bad, "{\"civil\": 1}");
    r = Telvane(dir, "--drawing '" + bad + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(bad + ": section \"civil\": expected an object"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(bad), "{\"civil\": 1}");

    std::string fresh = dir + "/new.json";
    r = Telvane(dir, "--new-drawing '" + fresh + "' civil.summary");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string error;
    // The run was another process, so this proves that it really wrote the file, and that its
    // empty drawing is one OpenDrawing accepts.
    ASSERT_TRUE(standin::OpenDrawing(fresh, &error)) << error;
    EXPECT_TRUE(ActiveDocument().networks().empty());
    r = Telvane(dir, "--new-drawing '" + site + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
    // Refusing to create over an existing drawing must leave that drawing as it was.
    EXPECT_EQ(ReadFile(site), ReadFile(kSite));
    r = Telvane(dir, "--drawing '" + site + "' --new-drawing '" + fresh + "'");
    EXPECT_EQ(r.status, 2);
}

// Names from the drawing and values of a lock file reach the terminal with
// their control characters shown, never raw.
TEST(DrawingFile, NamesFromFilesReachTheTerminalWithoutControlCharacters) {
    std::string dir = TempDir("control");
    std::string site = dir + "/site.json";
    std::string text = ReadFile(kSite);
    const std::string name = "\"Site Drainage\"";
    ASSERT_NE(text.find(name), std::string::npos);
    // The doubled backslashes put JSON escapes into the file, which is therefore valid JSON; the
    // control characters ESC and U+009B appear only once the name is parsed.
    text.replace(text.find(name), name.size(), "\"Site\\u001b[2J\\u009b31mDrainage\"");
    WriteFile(site, text);
    RunResult r = Telvane(dir, "--read-only --drawing '" + site + "' civil.summary civil.list");
    EXPECT_EQ(r.status, 0) << r.err;
    // ESC is shown as ^[ and U+009B as the replacement character, bytes EF BF BD. The literal is
    // split because a hex escape takes all hex digits that follow: \xbd31 would be read as one
    // escape.
    EXPECT_NE(r.out.find("Network \"Site^[[2J\xef\xbf\xbd"
                         "31mDrainage\""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;

    // The host "far" is not this machine, so the lock cannot be judged by whether process 12 runs
    // here, and the run has to print the lock's values. BEL, code 7, is shown as ^G, the letter 64
    // places higher.
    WriteFile(site + ".lock",
              "telvane drawing lock\npid: 12\nhost: far\x1b]0;owned\x07\ntime: \x1b[31mnow\n");
    r = Telvane(dir, "--drawing '" + site + "' civil.summary");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("locked by process 12 on far^[]0;owned^G since ^[[31mnow"),
              std::string::npos)
        << r.err;
    // The check above covers one phrase; this one covers the whole error output.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The element named for a value that JSON cannot write: the first one in
// document order, by its keys and array indices.
TEST(NonFiniteElementTest, NamesTheFirstElementThatCannotBeWritten) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using nlohmann::json;
    // The expected path is compared as text because a NaN equals nothing, not even itself.
    struct Case {
        const char* desc;
        json value;
        std::string element;  // empty: every number can be written
    };
    // json::array is spelt out where a braced list could be taken for an object. Objects keep
    // their keys sorted, so with z and m both bad the answer is m.k, although z was given first. A
    // key is printed as it stands: "[0]" at the top gives [0].q, the same text an index would
    // give.
    const Case cases[] = {
        {"finite numbers only", json{{"a", {1.0, 2.5}}, {"b", {{"c", -3.0}}}}, ""},
        {"an object key", json{{"a", 1.0}, {"b", inf}}, "b"},
        {"keys and indices", json{{"n", json::array({json{{"x", 1.0}}, json{{"x", nan}}})}},
         "n[1].x"},
        {"nested arrays",
         json{{"p", json::array({json::array({1.0, 2.0}), json::array({3.0, -inf})})}}, "p[1][1]"},
        {"the first of two in key order", json{{"z", inf}, {"m", json{{"k", nan}}}}, "m.k"},
        {"a key that looks like an index", json{{"[0]", json{{"q", inf}}}}, "[0].q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // An empty result means that every number is finite.
        EXPECT_EQ(standin::NonFiniteElement(c.value), c.element);
    }
}

}  // namespace

namespace {

// Arrays nested n deep around a value (empty: around nothing).
std::string Nested(int n, const std::string& value) {
    // Nested(2, "1") gives [[1]], and n of 0 gives the value alone. n must not be negative: the
    // cast would turn it into a huge length.
    return std::string(static_cast<std::size_t>(n), '[') + value +
           std::string(static_cast<std::size_t>(n), ']');
}

// The limit of 200 levels counts every value inside the open arrays and
// objects (the drawing's own object is one); brackets inside strings do
// not count, and of a syntax error and too deep a nesting the one met
// first in the text is reported.
TEST(DrawingFile, NestingIsLimitedWhereverTheTextBreaksOrHidesBrackets) {
    // Closing brackets in a string, then a value too deep.
    const std::string closing = "\"" + std::string(300, ']') + "\"";
    // The string starts with an escaped quote. A scan that took it for the end of the string would
    // count the 300 braces as closing levels and miss the deep value after them.
    const std::string escaped = "\"\\\"" + std::string(300, '}') + "\"";
    struct Case {
        const char* desc;
        std::string future;  // the value of an unknown section
        std::string reason;  // empty: the drawing opens
    };
    // The drawing's object is level 1, so Nested(199, "1") puts the 1 at level 200, which is
    // allowed, and Nested(200, "1") puts it at 201. With nothing inside, the innermost of 200
    // arrays is itself a value at level 200, so that drawing opens.
    const Case cases[] = {
        {"a value 200 levels deep", Nested(199, "1"), ""},
        {"a value 201 levels deep", Nested(200, "1"), "nested deeper than 200 levels"},
        {"an empty array 201 levels deep", Nested(200, ""), ""},
        {"closing brackets in a string", "[" + closing + ", " + Nested(200, "1") + "]",
         "nested deeper than"},
        {"closing brackets after an escaped quote", "[" + escaped + ", " + Nested(200, "1") + "]",
         "nested deeper than"},
        {"a syntax error before the deep part", "[1,, " + Nested(300, "1") + "]", "syntax error"},
        {"a syntax error after the deep part", "[" + Nested(300, "1") + ", , 2]",
         "nested deeper than"},
        {"cut off inside the deep part", std::string(300, '['), "nested deeper than"},
        {"cut off before it is too deep", std::string(150, '['), "syntax error"},
    };
    const std::string dir = TempDir("depth");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        const std::string path = dir + "/d.json";
        // The text after the section is written in each case, so the cut-off ones do not end at
        // their last bracket: 150 open arrays meet a comma where a value belongs, which is the
        // syntax error expected.
        WriteFile(path, "{\"future\": " + c.future + ", \"civil\": {}}");
        std::string error;
        // An empty reason stands for success, so one comparison serves both kinds of case.
        EXPECT_EQ(standin::OpenDrawing(path, &error), c.reason.empty()) << error;
        if (!c.reason.empty()) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

}  // namespace
