// Fuzzes the reader of REGEDIT files. A refused file leaves the registry as
// it was; an accepted one leaves a consistent tree that, written out as a
// REGEDIT file of its own and loaded into an empty registry, gives the same
// tree again. The module's string readers then read every key and value of
// the tree through the host's registry calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/registry.h"
#include "shell/registry_strings.h"
#include "standin/console.h"
#include "standin/core/registry_store.h"
#include "standin/core/registry_tree.h"
#include "standin/core/text_util.h"

namespace {

using standin::RegistryKeyNode;

const char* const kHiveNames[standin::kHiveCount] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
                                                     "HKEY_CLASSES_ROOT"};

constexpr char kBase[] =
    "REGEDIT4\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Base]\n"
    "\"Kept\"=\"yes\"\n"
    "@=dword:00000007\n"
    "[HKEY_CURRENT_USER\\Software\\Base\\Inner]\n"
    "\"Bytes\"=hex:01,02,03\n";

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += ',';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Checks the node's index and children and appends it, and everything
// below it, to dump: keys by their stored names, values in order.
void Dump(const RegistryKeyNode& node, const std::u16string& path, std::u16string* dump) {
    FuzzCheck(node.index.size() == node.values.size());
    *dump += u"[" + path + u"]\n";
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        const standin::RegistryValue& v = node.values[i];
        FuzzCheck(!v.deleted);
        auto it = node.index.find(standin::Folded(v.name));
        FuzzCheck(it != node.index.end() && it->second == i);
        *dump +=
            v.name + u"=" + standin::FromUtf8(std::to_string(v.type) + ":" + Hex(v.data)) + u"\n";
    }
    for (const auto& [folded, child] : node.children) {
        FuzzCheck(child && folded == standin::Folded(child->name) && !child->name.empty());
        Dump(*child, path + u"\\" + child->name, dump);
    }
}

std::u16string DumpRegistry() {
    std::u16string dump;
    for (int h = 0; h < standin::kHiveCount; ++h)
        Dump(standin::Tree().hives[h], standin::FromUtf8(kHiveNames[h]), &dump);
    return dump;
}

void AppendUtf16(std::u16string_view text, std::string* bytes) {
    for (char16_t c : text) {
        bytes->push_back(static_cast<char>(c & 0xFF));
        bytes->push_back(static_cast<char>(c >> 8));
    }
}

std::u16string Quoted(std::u16string_view name) {
    std::u16string text = u"\"";
    for (char16_t c : name) {
        if (c == u'"' || c == u'\\') text += u'\\';
        text += c;
    }
    return text + u"\"";
}

void Export(const RegistryKeyNode& node, const std::u16string& path, std::string* bytes) {
    AppendUtf16(u"\r\n[" + path + u"]\r\n", bytes);
    for (const standin::RegistryValue& v : node.values) {
        char type[16];
        std::snprintf(type, sizeof type, "%x", static_cast<unsigned>(v.type));
        AppendUtf16(Quoted(v.name) + u"=hex(" + standin::FromUtf8(type) + u"):" +
                        standin::FromUtf8(Hex(v.data)) + u"\r\n",
                    bytes);
    }
    for (const auto& entry : node.children)
        Export(*entry.second, path + u"\\" + entry.second->name, bytes);
}

// The registry as a UTF-16 REGEDIT file with every value as hex(N): data.
std::string ExportRegistry() {
    std::string bytes = "\xFF\xFE";
    AppendUtf16(u"Windows Registry Editor Version 5.00\r\n", &bytes);
    for (int h = 0; h < standin::kHiveCount; ++h)
        Export(standin::Tree().hives[h], standin::FromUtf8(kHiveNames[h]), &bytes);
    return bytes;
}

// Plain string data as text: up to the first zero character.
std::u16string TextOfData(const std::vector<std::uint8_t>& data) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

// Reads the key's values with the module's readers and compares them with
// the tree; then the keys below it.
void ReadBack(TvHKey hive, const RegistryKeyNode& node, const std::u16string& path) {
    if (!path.empty()) {
        std::vector<std::u16string> names, texts, wantNames, wantTexts;
        FuzzCheck(RegEnumStrings(hive, path, names, texts) == static_cast<int>(node.values.size()));
        for (const standin::RegistryValue& v : node.values) {
            std::u16string text = u"unchanged";
            FuzzCheck(RegReadString(hive, path, v.name.c_str(), text) == 1);
            FuzzCheck(text == (v.type == kRegSz ? TextOfData(v.data) : u"unchanged"));
            if (v.type != kRegSz) continue;
            wantNames.push_back(v.name);
            wantTexts.push_back(TextOfData(v.data));
        }
        FuzzCheck(names == wantNames && texts == wantTexts);
    }
    for (const auto& entry : node.children)
        ReadBack(hive, *entry.second,
                 path.empty() ? entry.second->name : path + u"\\" + entry.second->name);
}

bool StartsWithSourceAndLine(const std::string& error, const std::string& source) {
    if (error.compare(0, source.size() + 1, source + ":") != 0) return false;
    std::size_t i = source.size() + 1;
    std::size_t digits = 0;
    while (i < error.size() && error[i] >= '0' && error[i] <= '9') {
        ++i;
        ++digits;
    }
    return digits > 0 && error.compare(i, 2, ": ") == 0 && error.size() > i + 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = FuzzBytes(data, size);
    standin::ClearRegistry();
    std::string error;
    FuzzCheck(standin::LoadRegistryText(kBase, "base.reg", &error));
    const std::u16string before = DumpRegistry();

    if (!standin::LoadRegistryText(text, "fuzz.reg", &error)) {
        FuzzCheck(StartsWithSourceAndLine(error, "fuzz.reg"));
        FuzzCheck(DumpRegistry() == before);
        return 0;
    }
    const std::u16string loaded = DumpRegistry();
    const TvHKey hives[standin::kHiveCount] = {TvHiveLocalMachine(), TvHiveCurrentUser(),
                                               TvHiveClassesRoot()};
    for (int h = 0; h < standin::kHiveCount; ++h) ReadBack(hives[h], standin::Tree().hives[h], u"");
    const std::string exported = ExportRegistry();
    standin::ClearRegistry();
    FuzzCheck(standin::LoadRegistryText(exported, "exported.reg", &error));
    FuzzCheck(DumpRegistry() == loaded);
    return 0;
}
