// The XML parser side by side with pugixml on the same bytes, and reading
// whole exchange files of 6,000 and 60,000 pipes in both formats. The files
// end their lines with CR LF as exports of the design program do; one of
// 20 MB ends them with LF alone, and one has windows-1252 letters in about
// 4 % of its manhole names (pugixml reads it as Latin-1). The build type
// is printed with the context.
//
// XmlLoadSideBySide alternates, in every iteration, the module's way of
// reading an exchange file's bytes (XmlFileText::Parse with the default
// settings: bytes of 7-bit characters parsed as they are, any others
// widened with TvAnsiToWide to UTF-16 first; then freeing the tree and any
// widened text) with pugixml's (xml_document::load_buffer on the same bytes with
// its default options and encoding detection, then freeing the document).
// Both are timed with the same clock; the counters give each side's MB/s
// (10^6 bytes of the file per second), our throughput as a multiple of
// pugixml's, and each side's peak heap use during one parse as a multiple
// of the file size. In that loop memory freed by one parse serves the
// next; XmlLoadFirstRead times instead each side's only parse in a child
// process of its own (the median of several), as a reader that reads one
// file meets it, every page of the text and the tree being new memory. The peak counts the bytes
// asked for and not yet freed: for us every operator new of the process (the wide text and the
// tree), for pugixml its allocation functions (its copy of the buffer and its node pages); the
// caller's bytes of the file are counted on neither side.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "counting_heap.h"
#include "exchange/exchange_model.h"
#include "xml/xml_document.h"
#include "xml/xml_file_text.h"

namespace {

std::string DataFile(const std::string& name) {
    return std::string(HALVORN_BENCH_DATA) + "/" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The parse as the exchange reader makes it, then freeing the tree and any
// widened text; false when the parse failed.
bool OurRead(const std::string& bytes, std::size_t* peak) {
    PeakScope scope;
    bool ok;
    {
        XmlFileText text;
        XmlNode root;
        ok = static_cast<bool>(text.Parse(bytes, root)) && root.GetChildCount() > 0;
        if (peak) *peak = scope.Peak();
    }
    return ok;
}

// pugixml with its default options, reading the bytes as Latin-1 when they
// are not ASCII and with its own detection otherwise.
pugi::xml_encoding pugiEncoding = pugi::encoding_auto;

bool PugiRead(const std::string& bytes, std::size_t* peak) {
    PeakScope scope;
    bool ok;
    {
        pugi::xml_document document;
        ok = static_cast<bool>(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                    pugiEncoding)) &&
             document.first_child();
        if (peak) *peak = scope.Peak();
    }
    return ok;
}

// The generated file of the case: 2 MB and 20 MB with CR LF, 20 MB with
// LF, 20 MB with windows-1252 letters in names; sets pugixml's encoding.
std::string CaseBytes(std::int64_t which) {
    static const char* const files[] = {"network_2mb.qlx", "network_20mb.qlx",
                                        "network_20mb_lf.qlx", "network_20mb_1252.qlx"};
    pugiEncoding = which == 3 ? pugi::encoding_latin1 : pugi::encoding_auto;
    return ReadBytes(DataFile(files[which]));
}

void XmlLoadSideBySide(benchmark::State& state) {
    const std::string bytes = CaseBytes(state.range(0));
    if (bytes.empty()) {
        state.SkipWithError("generated file missing");
        return;
    }
    pugi::set_memory_management_functions(CountedAllocate, CountedFree);
    std::size_t ourPeak = 0;
    std::size_t pugiPeak = 0;
    if (!OurRead(bytes, &ourPeak) || !PugiRead(bytes, &pugiPeak)) {
        state.SkipWithError("a parse failed");
        return;
    }
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(OurRead(bytes, nullptr));
        Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(PugiRead(bytes, nullptr));
        theirs += Clock::now() - middle;
        ours += middle - start;
    }
    const double megabytes =
        static_cast<double>(bytes.size()) * static_cast<double>(state.iterations()) / 1e6;
    const double ourRate = megabytes / Seconds(ours);
    const double pugiRate = megabytes / Seconds(theirs);
    const double size = static_cast<double>(bytes.size());
    state.counters["ours_MB/s"] = ourRate;
    state.counters["pugixml_MB/s"] = pugiRate;
    state.counters["ratio"] = ourRate / pugiRate;
    state.counters["ours_peak_x"] = static_cast<double>(ourPeak) / size;
    state.counters["pugixml_peak_x"] = static_cast<double>(pugiPeak) / size;
}
BENCHMARK(XmlLoadSideBySide)
    ->DenseRange(0, 3)
    ->ArgName("crlf2mb_crlf20mb_lf20mb_cp1252_20mb")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Seconds of one read in a new child process, or a negative number when
// the child failed. Freed memory is given back to the system first, so
// that the child's parse gets new pages as a first read does.
double SecondsInChild(bool (*parse)(const std::string&, std::size_t*), const std::string& bytes) {
    malloc_trim(0);
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Clock::time_point start = Clock::now();
        const bool ok = parse(bytes, nullptr);
        const double seconds = ok ? Seconds(Clock::now() - start) : -1;
        const bool written =
            write(channel[1], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    double seconds = -1;
    if (child < 0 ||
        read(channel[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds))
        seconds = -1;
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void XmlLoadFirstRead(benchmark::State& state) {
    const std::string bytes = CaseBytes(state.range(0));
    if (bytes.empty()) {
        state.SkipWithError("generated file missing");
        return;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        ours.push_back(SecondsInChild(OurRead, bytes));
        theirs.push_back(SecondsInChild(PugiRead, bytes));
        if (ours.back() < 0 || theirs.back() < 0) {
            state.SkipWithError("a child failed");
            return;
        }
    }
    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    state.counters["ours_MB/s"] = megabytes / Median(ours);
    state.counters["pugixml_MB/s"] = megabytes / Median(theirs);
    state.counters["ratio"] = Median(theirs) / Median(ours);
}
BENCHMARK(XmlLoadFirstRead)
    ->DenseRange(0, 3)
    ->ArgName("crlf2mb_crlf20mb_lf20mb_cp1252_20mb")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);

// ExchangeModel::ReadExchangeFile: opening, reading, widening, parsing and
// building the model, then freeing it. The peak is that of one read.
void ReadExchangeFile(benchmark::State& state) {
    static const char* const files[] = {"network_6000_pipes.qlx", "network_60000_pipes.qlx",
                                        "network_6000_pipes.txt", "network_60000_pipes.txt"};
    const std::string path = DataFile(files[state.range(0)]);
    const double size = static_cast<double>(ReadBytes(path).size());
    const std::u16string widePath(path.begin(), path.end());
    int pipes = 0;
    std::size_t peak = 0;
    {
        PeakScope scope;
        ExchangeModel model;
        pipes = model.ReadExchangeFile(widePath).pipeCount;
        peak = scope.Peak();
    }
    for (auto _ : state) {
        ExchangeModel model;
        benchmark::DoNotOptimize(model.ReadExchangeFile(widePath).pipeCount);
    }
    if (pipes == 0) state.SkipWithError("no pipes read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
    state.counters["pipes"] = pipes;
    state.counters["peak_x"] = static_cast<double>(peak) / size;
}
BENCHMARK(ReadExchangeFile)
    ->DenseRange(0, 3)
    ->ArgName("qlx6k_qlx60k_txt6k_txt60k")
    ->Unit(benchmark::kMillisecond);

// The same read as the only one of a new process, as a command that reads
// one file meets it (the median of several children), for 60,000 pipes:
// every page of the text, the tree and the model being new memory.
const char* const kPipesFiles[] = {"network_6000_pipes.qlx", "network_60000_pipes.qlx",
                                   "network_6000_pipes.txt", "network_60000_pipes.txt"};
std::u16string firstReadPath;

bool ReadModel(const std::string&, std::size_t*) {
    ExchangeModel model;
    return model.ReadExchangeFile(firstReadPath).pipeCount > 0;
}

void ReadExchangeFileFirstRead(benchmark::State& state) {
    const std::string path = DataFile(kPipesFiles[state.range(0)]);
    firstReadPath.assign(path.begin(), path.end());
    std::vector<double> seconds;
    for (auto _ : state) {
        seconds.push_back(SecondsInChild(ReadModel, std::string()));
        if (seconds.back() < 0) {
            state.SkipWithError("a child failed");
            return;
        }
    }
    state.counters["first_read_ms"] = Median(seconds) * 1e3;
}
BENCHMARK(ReadExchangeFileFirstRead)
    ->Arg(1)
    ->Arg(3)
    ->ArgName("qlx60k_txt60k")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("build_type", HALVORN_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
