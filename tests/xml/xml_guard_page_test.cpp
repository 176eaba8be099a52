// Every scan form parses texts that end at the end of a readable page, with
// an unreadable page after it: a read past the text's terminator faults.
// Each length up to 200 of a few texts is parsed from UTF-16 text, from
// bytes and through XmlFileText, in each form, and each form must build the
// same tree and give the same outcome as the plain loops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <vector>

#include "host/files.h"
#include "xml/xml_document.h"
#include "xml/xml_file_text.h"
#include "xml/xml_scan.h"
#include "xml_tree_text.h"

namespace {

using xmlscan::ScanForm;

// Two pages: the first readable, the second not.
class GuardedPage {
public:
    GuardedPage() {
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* at =
            mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return;
        base_ = static_cast<char*>(at);
        if (mprotect(base_ + size_, size_, PROT_NONE) != 0) {
            munmap(base_, 2 * size_);
            base_ = nullptr;
        }
    }
    ~GuardedPage() {
        if (base_) munmap(base_, 2 * size_);
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool Ready() const { return base_ != nullptr; }
    // Just after the last readable byte.
    char* End() const { return base_ + size_; }
    std::size_t Size() const { return size_; }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
};

// What a parse gave, as one text: the outcome and the whole tree.
std::u16string Outcome(const XmlParseResult& result, const XmlNode& root) {
    return result.Located() + u" " + xml_tree_text::Serialise(root);
}

const char* FormName(ScanForm form) {
    switch (form) {
    case ScanForm::Portable: return "portable";
    case ScanForm::Sse2: return "SSE2";
    case ScanForm::Avx2: return "AVX2";
    }
    return "?";
}

// Texts with the constructs each fast path reads: indents after CR LF and
// LF, quoted attributes in runs longer than 64 bytes, escapes, entity
// references, comments, CDATA and unquoted values. Every prefix of each is
// parsed, so that every construct is cut off at every place.
const char* const kTexts[] = {
    "<?xml version=\"1.0\"?>\r\n<Exchange Version=\"2.1\" Units=\"Metric\">\r\n  <Structure "
    "Name=\"MH-101\" Rim=\"102.50\" Sump=\"98.25\" Part=\"Concrete Rectangular\"/>\r\n  "
    "<Pipe Name=\"P-1\">a&amp;b</Pipe>\r\n</Exchange>\r\n",
    "<r>\n    <s a=\"1\" bb=\"22\" ccc=\"333\" dddd=\"4444\" eeeee=\"55555\" ffffff=\"666666\" "
    "g=\"7\"/>\n    <t>x\\<y</t>\n    <!-- note -->\n    <![CDATA[z]]>\n    <u v=w x='y'/>\n"
    "</r>",
    "<a b=\"C:\\dir\" c=\"&lt;&gt;\"><b/><c>                </c><d>text with no end",
};

}  // namespace

TEST(XmlGuardPage, NoFormReadsPastTheEndOfTheText) {
    GuardedPage page;
    ASSERT_TRUE(page.Ready());
    std::vector<ScanForm> forms{ScanForm::Portable, ScanForm::Sse2};
    if (xmlscan::BestScanForm() == ScanForm::Avx2) forms.push_back(ScanForm::Avx2);
    else std::printf("[  SKIPPED ] the AVX2 form: this processor does not run it\n");
    if (xmlscan::BestScanForm() == ScanForm::Portable)
        GTEST_SKIP() << "this build has no SSE2 form";

    for (const char* source : kTexts) {
        const std::string whole(source);
        for (std::size_t length = 0; length <= 200 && length <= whole.size(); ++length) {
            const std::string text = whole.substr(0, length);
            std::optional<std::u16string> expectedWide;
            std::optional<std::u16string> expectedBytes;
            for (ScanForm form : forms) {
                xmlscan::ChooseScanForm(form);
                const std::string where = std::string(FormName(form)) + ", length " +
                                          std::to_string(length) + ": " + text;

                // UTF-16 text and its terminator end the page.
                auto* wide = reinterpret_cast<char16_t*>(page.End()) - (length + 1);
                for (std::size_t i = 0; i < length; ++i)
                    wide[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
                wide[length] = 0;
                XmlParseInfo info;
                XmlNode root;
                const std::u16string fromWide = Outcome(root.Parse(wide, info), root);
                if (!expectedWide) expectedWide = fromWide;
                EXPECT_EQ(fromWide, *expectedWide) << where;
                XmlNode fromView;
                XmlParseInfo viewInfo;
                EXPECT_EQ(
                    Outcome(fromView.Parse(std::u16string_view(wide, length), viewInfo), fromView),
                    *expectedWide)
                    << where;

                // The bytes and their terminator end the page.
                char* bytes = page.End() - (length + 1);
                std::memcpy(bytes, text.data(), length);
                bytes[length] = 0;
                XmlParseInfo bytesInfo;
                XmlNode fromBytes;
                const std::optional<XmlParseResult> parsed =
                    fromBytes.ParseAscii(std::string_view(bytes, length), bytesInfo);
                ASSERT_TRUE(parsed.has_value()) << where;
                const std::u16string outcome = Outcome(*parsed, fromBytes);
                if (!expectedBytes) expectedBytes = outcome;
                EXPECT_EQ(outcome, *expectedBytes) << where;
                XmlNode fromNulTerminated;
                const std::optional<XmlParseResult> again =
                    fromNulTerminated.ParseAscii(bytes, bytesInfo);
                ASSERT_TRUE(again.has_value()) << where;
                EXPECT_EQ(Outcome(*again, fromNulTerminated), *expectedBytes) << where;

                // A byte above 127 sends the file's text to be widened.
                if (length > 0) {
                    bytes[length - 1] = '\xe9';
                    XmlFileText fileText;
                    XmlNode fromFile;
                    XmlParseInfo fileInfo;
                    const XmlParseResult read =
                        fileText.Parse(std::string_view(bytes, length), fromFile, fileInfo);
                    EXPECT_TRUE(fileText.Widened()) << where;
                    const std::u16string widened = TvAnsiToWide(std::string_view(bytes, length));
                    XmlNode fromWidened;
                    XmlParseInfo widenedInfo;
                    EXPECT_EQ(Outcome(read, fromFile),
                              Outcome(fromWidened.Parse(widened.c_str(), widenedInfo), fromWidened))
                        << where;
                }
            }
        }
    }
    xmlscan::ChooseScanForm(xmlscan::BestScanForm());
}
