// Message boxes: shown on the terminal, recorded, answered by the driver.
#include "host/ui.h"
#include "standin/console.h"
#include "standin/core/console_state.h"
#include "standin/ui_driver.h"

namespace standin {
namespace {

// Prints a message box as text on the console, records it and takes the answer from a replaceable
// driver. One shared state object holds the record and the driver pointer; while that pointer is
// null, the built-in default driver answers. TvMessageBox prints the box, records it, asks the
// driver, limits the answer to the buttons shown and prints the result. The record grows with each
// box until it is cleared.
struct UiState {
    UiDriver defaultDriver;
    UiDriver* driver = nullptr;
    std::vector<MessageBoxRecord> boxes;
};

// Created on first use and never deleted, so it can still be used while other static objects are
// being destroyed.
UiState& State() {
    static UiState* state = new UiState;
    return *state;
}

const char* IconKind(std::uint32_t flags) {
    switch (flags & 0xF0u) {
    case kMbIconError: return "Error";
    case kMbIconQuestion: return "Question";
    case kMbIconWarning: return "Warning";
    case kMbIconInformation: return "Information";
    default: return "Message";
    }
}

}  // namespace

int UiDriver::AnswerMessageBox(const MessageBoxRecord&) { return kIdOk; }

// Reports that no file was chosen and leaves the output string untouched.
bool UiDriver::ChooseFile(const std::u16string&, const std::u16string&, std::u16string*) {
    return false;
}

void UiDriver::FileNotFound(const std::u16string& fullPath) {
    ConsoleWrite("[Open file] there is no file " + ToUtf8(fullPath) + ": cancelled\n");
}

// Ends the dialog at once, so without a driver of its own a program does not wait for input here.
void UiDriver::RunModal(CTvUiDialog& dialog) { dialog.EndDialog(kIdCancel); }

bool UiDriver::AnswerPrompt(const std::u16string&, std::u16string*) { return false; }

UiDriver& CurrentUiDriver() {
    UiState& s = State();
    return s.driver ? *s.driver : s.defaultDriver;
}

// Only the pointer is kept: the driver must live until it is replaced, and null brings the default
// back.
void SetUiDriver(UiDriver* driver) { State().driver = driver; }

// Refers to the live record, so a later box or a clear can invalidate references to its elements.
const std::vector<MessageBoxRecord>& MessageBoxesShown() { return State().boxes; }

void ClearMessageBoxRecord() { State().boxes.clear(); }

}  // namespace standin

using namespace standin;

int TvMessageBox(const char16_t* text, const char16_t* caption, std::uint32_t flags) {
    MessageBoxRecord box{text ? text : u"", caption ? caption : u"", flags};
    bool okCancel = (flags & 0x0Fu) == kMbOkCancel;
    ConsoleEndLine();
    std::string shown = std::string("[") + IconKind(flags) + "]" +
                        (box.caption.empty() ? "" : " " + ToUtf8(box.caption)) + "\n";
    // Each line of the text indented under the caption.
    std::string body = ToUtf8(box.text);
    std::string::size_type start = 0;
    do {
        std::string::size_type end = body.find('\n', start);
        shown += "    " +
                 body.substr(start, end == std::string::npos ? std::string::npos : end - start) +
                 "\n";
        start = end == std::string::npos ? end : end + 1;
    } while (start != std::string::npos);
    shown += std::string("    ") + (okCancel ? "[OK] [Cancel]" : "[OK]") + "\n";
    ConsoleWrite(shown);
    State().boxes.push_back(box);
    int answer = CurrentUiDriver().AnswerMessageBox(box);
    // A box can only be closed with one of its own buttons.
    if (!okCancel) answer = kIdOk;
    else if (answer != kIdOk) answer = kIdCancel;
    ConsoleWrite(std::string("    -> ") + (answer == kIdOk ? "OK" : "Cancel") + "\n");
    return answer;
}
