// The LandXML reader side by side with pugixml on a network of 60,000 pipes
// (and 6,000): both read the same file into the same exchange model.
//
// Ours is ExchangeModel::ReadExchangeFile (the file's kind told from its
// first bytes, the file read, its encoding found, parsed, the network read
// with its units). pugixml's side reads the file's bytes, loads them with
// xml_document::load_buffer (default options and encoding detection) and
// walks Structs and Pipes into an ExchangeModel with the same rules for
// Center, sizes and inverts (without notes, derived inverts or line
// numbers, which favours it). Each iteration times both with one clock; the
// counters give each side's MB/s, our speed as a multiple of pugixml's, and
// each side's peak heap use during one read as a multiple of the file size
// (operator new for us and for the model on both sides, pugixml's own
// allocation functions for its document).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "counting_heap.h"
#include "exchange/exchange_model.h"
#include "exchange/exchange_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A chain of pipes with a side branch every tenth structure, written by the
// module's own LandXML writer.
std::string NetworkFile(int pipes) {
    const std::string path =
        std::string(HALVORN_BENCH_DATA) + "/network_" + std::to_string(pipes) + "_pipes.landxml";
    ExchangeModel model;
    model.networkName = u"Bench";
    model.pipePrefix = u"B";
    std::vector<QlStruct*> structs;
    for (int i = 0; i <= pipes; ++i) {
        auto s = std::make_unique<QlStruct>();
        const std::string number = std::to_string(i);
        s->name = u"MH" + std::u16string(number.begin(), number.end());
        s->easting = 1000 + (i % 500) * 12.5;
        s->northing = 2000 + (i / 500) * 15.0;
        s->coverLevel = 100 - i * 0.0001;
        s->invertLevel = s->coverLevel - 2;
        s->given.invertLevel = true;
        s->diameter = 1200;
        structs.push_back(model.structs.Add(std::move(s)));
    }
    for (int i = 0; i < pipes; ++i) {
        auto p = std::make_unique<QlPipe>();
        const std::string n = std::to_string(i) + ".000";
        p->name = std::u16string(n.begin(), n.end());
        p->diameter = 300 + (i % 4) * 75;
        p->usStruct = structs[static_cast<std::size_t>(i)];
        p->dsStruct = structs[static_cast<std::size_t>(i + 1)];
        p->usInvert = p->usStruct->invertLevel;
        p->dsInvert = p->dsStruct->invertLevel;
        model.pipes.Add(std::move(p));
    }
    const LandXmlOrigin origin{u"Bench", u"1", u"2027-01-01", u"00:00:00"};
    std::ofstream(path, std::ios::binary) << WriteLandXml(model, origin).bytes;
    return path;
}

std::u16string Wide(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

double PugiNumber(const pugi::xml_attribute& a, double factor) {
    return a ? a.as_double() * factor : 0;
}

// pugixml's side: the same model from the same file (metres throughout, as
// the writer declares).
int PugiRead(const std::string& path, std::size_t* peak) {
    PeakScope scope;
    int pipes = 0;
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        pugi::xml_document document;
        if (!document.load_buffer(bytes.data(), bytes.size())) return 0;
        ExchangeModel model;
        const pugi::xml_node network =
            document.child("LandXML").child("PipeNetworks").child("PipeNetwork");
        struct Inverts {
            std::unordered_map<std::string, double> in, out;
        };
        std::unordered_map<std::string, Inverts> inverts;
        for (pugi::xml_node s : network.child("Structs").children("Struct")) {
            auto record = std::make_unique<QlStruct>();
            const char* name = s.attribute("name").value();
            record->name = Wide(name);
            char* end = nullptr;
            const char* center = s.child_value("Center");
            record->northing = std::strtod(center, &end);
            record->easting = std::strtod(end, nullptr);
            record->coverLevel = PugiNumber(s.attribute("elevRim"), 1);
            record->diameter = PugiNumber(s.child("CircStruct").attribute("diameter"), 1000);
            Inverts& at = inverts[name];
            for (pugi::xml_node invert : s.children("Invert"))
                (std::string(invert.attribute("flowDir").value()) == "in"
                     ? at.in
                     : at.out)[invert.attribute("refPipe").value()] =
                    invert.attribute("elev").as_double();
            model.structs.Add(std::move(record));
        }
        for (pugi::xml_node p : network.child("Pipes").children("Pipe")) {
            auto record = std::make_unique<QlPipe>();
            const std::string name = p.attribute("name").value();
            const std::string start = p.attribute("refStart").value();
            const std::string finish = p.attribute("refEnd").value();
            record->name = Wide(name.c_str());
            record->diameter = PugiNumber(p.child("CircPipe").attribute("diameter"), 1000);
            record->usInvert = inverts[start].out[name];
            record->dsInvert = inverts[finish].in[name];
            record->usStruct = model.structs.ReachEnd(Wide(start.c_str()), record->usInvert, true);
            record->dsStruct = model.structs.ReachEnd(Wide(finish.c_str()), record->dsInvert, true);
            model.pipes.Add(std::move(record));
            ++pipes;
        }
        if (peak) *peak = scope.Peak();
    }
    return pipes;
}

int OurRead(const std::u16string& path, std::size_t* peak) {
    PeakScope scope;
    int pipes = 0;
    {
        ExchangeModel model;
        pipes = model.ReadExchangeFile(path).pipeCount;
        if (peak) *peak = scope.Peak();
    }
    return pipes;
}

void LandXmlReadSideBySide(benchmark::State& state) {
    const int pipes = static_cast<int>(state.range(0));
    const std::string path = NetworkFile(pipes);
    const std::u16string widePath(path.begin(), path.end());
    pugi::set_memory_management_functions(CountedAllocate, CountedFree);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const double megabytes = static_cast<double>(in.tellg()) / 1e6;
    double ours = 0, theirs = 0;
    std::size_t ourPeak = 0, theirPeak = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        const int read = OurRead(widePath, &ourPeak);
        const Clock::time_point b = Clock::now();
        const int pugiRead = PugiRead(path, &theirPeak);
        const Clock::time_point c = Clock::now();
        if (read != pipes || pugiRead != pipes) {
            state.SkipWithError("a reader did not read every pipe");
            return;
        }
        ours += Seconds(b - a);
        theirs += Seconds(c - b);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = megabytes * n / ours;
    state.counters["pugixml_MBps"] = megabytes * n / theirs;
    state.counters["speedup"] = theirs / ours;
    state.counters["ours_peak_x_file"] = static_cast<double>(ourPeak) / (megabytes * 1e6);
    state.counters["pugixml_peak_x_file"] = static_cast<double>(theirPeak) / (megabytes * 1e6);
}

BENCHMARK(LandXmlReadSideBySide)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
