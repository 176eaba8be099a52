// Throughput of the XML parser and of reading exchange files of 2 MB and
// 20 MB in both formats, with the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>

#include "exchange/exchange_model.h"
#include "exchange/xml_document.h"
#include "host/files.h"

namespace {

std::string DataFile(const char* name)
{
    return std::string(HALVORN_BENCH_DATA) + "/" + name;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const char* const kFiles[] = {"network_2mb.qlx", "network_20mb.qlx", "network_2mb.txt", "network_20mb.txt"};

void XmlLoad(benchmark::State& state)
{
    std::string bytes = ReadBytes(DataFile(kFiles[state.range(0)]));
    if (bytes.empty()) {
        state.SkipWithError("generated file missing");
        return;
    }
    std::u16string text = TvAnsiToWide(bytes);
    for (auto _ : state) {
        XmlNode root;
        XmlParseInfo info;
        benchmark::DoNotOptimize(root.Load(text.c_str(), info));
        state.PauseTiming();  // freeing the tree is not part of parsing
        root.Close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    ReportPeakMemory(state);
}
BENCHMARK(XmlLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->ArgName("qlx_2mb_20mb");

void ReadExchangeFile(benchmark::State& state)
{
    std::string path = DataFile(kFiles[state.range(0)]);
    std::int64_t size = static_cast<std::int64_t>(ReadBytes(path).size());
    std::u16string widePath(path.begin(), path.end());
    int pipes = 0;
    for (auto _ : state) {
        ExchangeModel model;
        pipes = model.ReadExchangeFile(widePath).pipeCount;
        benchmark::DoNotOptimize(pipes);
    }
    if (pipes == 0)
        state.SkipWithError("no pipes read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
    state.counters["pipes"] = pipes;
    ReportPeakMemory(state);
}
BENCHMARK(ReadExchangeFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->ArgName("file");

}  // namespace

BENCHMARK_MAIN();
