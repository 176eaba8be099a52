#pragma once
// Files written by a test into a directory of its own, and the byte text of
// paths and names as the readers take them.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace exchangetest {

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

class ScratchFiles {
public:
    ScratchFiles() {
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("exchange_scratch_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    // Writes the bytes to a file of that name and returns its path.
    std::u16string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return Wide((path_ / name).string());
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A text exchange file: the header, then one record per entry of records,
// each given as the values of its lines (line number to text); the other
// lines of a record hold "0". Record r's pipe is named "P<r>".
struct TextLine {
    int line;
    std::string text;
};
inline std::string TextExchangeFile(const std::vector<std::vector<TextLine>>& records) {
    std::string text = "INTERNATIONAL SWS-FWS\n";
    for (int i = 2; i <= 30; ++i) text += "header\n";
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (int line = 1; line <= 102; ++line) {
            std::string value = line == 3 ? "P" + std::to_string(r) : "0";
            for (const TextLine& given : records[r])
                if (given.line == line) value = given.text;
            text += value + "\n";
        }
    }
    return text;
}

// The lines of a complete text record for a pipe from structure us at
// (x1, y1) to ds at (x2, y2), with covers 10 and inverts 9 and 8.
inline std::vector<TextLine> TextPipe(const std::string& us, double x1, double y1,
                                      const std::string& ds, double x2, double y2) {
    auto n = [](double v) { return std::to_string(v); };
    return {{7, "300"},   {19, "9"},    {23, "10"},  {26, "8"},   {27, "10"},  {28, us},   {29, ds},
            {32, "1200"}, {33, "1200"}, {43, n(x1)}, {44, n(y1)}, {45, n(x2)}, {46, n(y2)}};
}

}  // namespace exchangetest
