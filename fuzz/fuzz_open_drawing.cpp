// Fuzzes the opening of drawing files with all their sections: the civil
// document, the host settings, the view and the database objects (read
// through the stand-in's classes and the module's reactor class, or kept as
// proxies). Each run starts from the same base drawing. A refused file
// leaves the drawing as it was; an accepted one saves, and the saved file
// opens again to the same drawing: nothing is lost on the way.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "app/quenlow_module.h"
#include "fuzz/fuzz_support.h"
#include "standin/console.h"
#include "standin/drawing_file.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"

namespace {

constexpr int kLoadMessage = 1;

std::string ReadSource(const char* relative) {
    std::ifstream in(std::string(HALVORN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) std::abort();
    return text.str();
}

// The base drawing's file, written once; the module is loaded once so that
// its reactor class reads its objects.
const std::string& BasePath() {
    static const std::string path = [] {
        FuzzSilenceStandardOutput();
        FuzzCheck(tvrxEntryPoint(kLoadMessage, nullptr) == 0);
        const std::string text = ReadSource("tests/data/e2e/drawing.json");
        FuzzCheck(!text.empty());
        return FuzzTempFolder::Get().Write("base.json", text);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = BasePath();
    std::string error;
    FuzzCheck(standin::OpenDrawing(base, &error));
    const std::string before = standin::DrawingText();

    const std::string input = FuzzTempFolder::Get().Write("input.json", data, size);
    if (!standin::OpenDrawing(input, &error)) {
        FuzzCheck(error.compare(0, input.size() + 2, input + ": ") == 0 &&
                  error.size() > input.size() + 2);
        FuzzCheck(standin::DrawingText() == before);
    } else {
        const std::string opened = standin::DrawingText();
        const std::string saved = FuzzTempFolder::Get().Path() + "/saved.json";
        FuzzCheck(standin::SaveDrawing(saved, &error));
        FuzzCheck(standin::OpenDrawing(saved, &error));
        FuzzCheck(standin::DrawingText() == opened);
    }
    standin::NewDrawing();
    standin::ClearMessageBoxRecord();
    standin::ClearCommandLineRecord();
    standin::ClearFaults();
    return 0;
}
