// Fuzzes the DXF-style filer's input: a JSON array of [group, value] items.
// Accepted items convert back to the same JSON; the filer hands them out in
// order (also after pushing one back), and writing what it hands out gives
// the same items. Then the items are read as an object of the stand-in's
// point class and of the module's reactor class, in an objects section that
// must save and load again to the same section.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/quenlow_module.h"
#include "fuzz/fuzz_support.h"
#include "standin/console.h"
#include "standin/db/database.h"
#include "standin/db/dxf_filer.h"
#include "standin/fault.h"
#include "standin/ui_driver.h"

namespace {

using json = nlohmann::json;
using standin::db::DxfItem;
using standin::db::DxfKind;
using standin::db::ItemDxfFiler;

constexpr int kLoadMessage = 1;
constexpr int kMaxDepth = 64;

void Prepare() {
    static const bool prepared = [] {
        FuzzSilenceStandardOutput();
        FuzzCheck(tvrxEntryPoint(kLoadMessage, nullptr) == 0);
        TvDbHandle point = 0;
        FuzzCheck(standin::db::AddPoint(u"P", {0, 0, 0}, &point) ==
                  Telv::eOk);  // registers the class
        standin::db::Clear();
        return true;
    }();
    (void)prepared;
}

// Writes the item that the filer handed out as rb to out.
void WriteBack(const resbuf& rb, ItemDxfFiler* out) {
    const int group = rb.restype;
    switch (standin::db::KindOfGroup(group)) {
    case DxfKind::Text:
        FuzzCheck(out->writeString(group, rb.resval.rstring.c_str()) == Telv::eOk);
        break;
    case DxfKind::Handle: {
        TvDbHandle handle = 0;
        FuzzCheck(standin::db::ParseHandle(standin::ToUtf8(rb.resval.rstring), &handle));
        FuzzCheck(out->writeHandle(group, handle) == Telv::eOk);
        break;
    }
    case DxfKind::Int16: FuzzCheck(out->writeInt32(group, rb.resval.rint) == Telv::eOk); break;
    case DxfKind::Int32: FuzzCheck(out->writeInt32(group, rb.resval.rlong) == Telv::eOk); break;
    case DxfKind::Real: FuzzCheck(out->writeReal(group, rb.resval.rreal) == Telv::eOk); break;
    case DxfKind::Point: FuzzCheck(out->writePoint(group, rb.resval.rpoint) == Telv::eOk); break;
    case DxfKind::Invalid: FuzzCheck(false); break;
    }
}

// Reads every item, pushing every third one back and reading it again.
void CheckFiler(const std::vector<DxfItem>& items, const json& data) {
    ItemDxfFiler filer(items);
    ItemDxfFiler out;
    std::size_t reads = 0;
    for (;;) {
        resbuf rb;
        const Telv::ErrorStatus status = filer.readResBuf(&rb);
        if (status == Telv::eEndOfObject) break;
        FuzzCheck(status == Telv::eOk && reads < items.size());
        FuzzCheck(rb.restype == static_cast<std::int16_t>(items[reads].group));
        if (reads % 3 == 2) {
            filer.pushBackItem();
            resbuf again;
            FuzzCheck(filer.readResBuf(&again) == Telv::eOk && again.restype == rb.restype);
        }
        WriteBack(rb, &out);
        ++reads;
    }
    FuzzCheck(reads == items.size() && filer.atEnd() && filer.filerStatus() == Telv::eOk);
    FuzzCheck(standin::db::ItemsToJson(out.items()) == data);
}

// The items as the data of one object of the class, with a handle and an
// owner in front when the items do not begin with them.
json Section(const char* className, const json& data) {
    json items = data;
    const bool based = items.size() >= 2 && items[0].is_array() && items[0].size() == 2 &&
                       items[0][0] == 5 && items[1].is_array() && items[1].size() == 2 &&
                       items[1][0] == 330;
    if (!based) {
        items.insert(items.begin(), json::array({330, "0"}));
        items.insert(items.begin(), json::array({5, "1"}));
    }
    json record{{"class", className}, {"data", std::move(items)}};
    return json{{"items", json::array({std::move(record)})}};
}

void CheckSection(const char* className, const json& data) {
    std::string error;
    if (!standin::db::LoadSection(Section(className, data), &error)) {
        FuzzCheck(error.compare(0, 7, "objects") == 0);
        return;
    }
    const json saved = standin::db::SaveSection();
    FuzzCheck(standin::db::LoadSection(saved, &error));
    FuzzCheck(standin::db::SaveSection() == saved);
    standin::db::Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Prepare();
    const std::string text = FuzzBytes(data, size);
    if (FuzzBracketDepth(text) > kMaxDepth) return 0;
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return 0;

    std::vector<DxfItem> items;
    std::string error;
    if (!standin::db::ItemsFromJson(parsed, &items, &error)) {
        FuzzCheck(!error.empty());
        return 0;
    }
    FuzzCheck(items.size() == parsed.size());
    const json back = standin::db::ItemsToJson(items);
    std::vector<DxfItem> again;
    FuzzCheck(standin::db::ItemsFromJson(back, &again, &error));
    FuzzCheck(standin::db::ItemsToJson(again) == back);
    CheckFiler(items, back);

    for (const char* className : {"TvDbPoint", "IVRASVK_NetReactor"})
        CheckSection(className, parsed);
    standin::ClearMessageBoxRecord();
    standin::ClearCommandLineRecord();
    standin::ClearFaults();
    return 0;
}
