// Fuzzes ReadExchangeFile on LandXML files: every network of the file is
// listed, and each one read keeps the model's invariants.
#include "fuzz/fuzz_read_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReadExchangeFile(data, size, ".xml");
    const std::string path = FuzzTempFolder::Get().Write("networks.xml", data, size);
    ExchangeModel model;
    const std::u16string wide(path.begin(), path.end());
    model.ReadExchangeFile(wide);
    const std::size_t networks = model.networkNames.size();
    for (std::size_t i = 1; i < networks && i < 4; ++i) {
        const ExchangeReadResult result =
            model.ReadExchangeFile(wide, ExchangeNetworkChoice{static_cast<int>(i), u"", false});
        FuzzCheck(model.networkNames.size() == networks);
        FuzzCheck(model.networkIndex == static_cast<int>(i));
        FuzzCheck(result.pipeCount == model.pipes.GetCount());
        for (const QlReadNote& note : model.readNotes) FuzzCheck(note.line >= 0);
    }
    standin::ClearFaults();
    return 0;
}
