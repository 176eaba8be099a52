#pragma once
// Who answers the host's user interface: message boxes, the open-file
// dialog and modal dialogs. The default driver prints message boxes and
// answers OK, cancels file dialogs and cancels dialogs. telvane installs the
// script driver (--dialog) or the terminal driver.
#include <cstdint>
#include <string>
#include <vector>

class CTvUiDialog;

namespace standin {

struct MessageBoxRecord {
    std::u16string text;
    std::u16string caption;
    std::uint32_t flags;
};

class UiDriver {
public:
    virtual ~UiDriver() = default;
    // Returns the button pressed (kIdOk, ...). The box has been printed and
    // recorded before this is called.
    virtual int AnswerMessageBox(const MessageBoxRecord& box);
    // Path chosen in an open-file dialog; false when cancelled.
    virtual bool ChooseFile(const std::u16string& filter, const std::u16string& defaultExtension,
                            std::u16string* path);
    // The path chosen names no file: the open-file dialog, which opens
    // existing files only, returns nothing. The default says so.
    virtual void FileNotFound(const std::u16string& fullPath);
    // Runs the modal loop of a dialog that has been built and initialised:
    // drives the user's actions until the dialog has ended.
    virtual void RunModal(CTvUiDialog& dialog);
    // The answer to a command-line prompt; false when cancelled (or when
    // nobody can answer).
    virtual bool AnswerPrompt(const std::u16string& prompt, std::u16string* answer);
};

// The installed driver (never null).
UiDriver& CurrentUiDriver();
// Installs a driver (null: the default one); the caller keeps ownership.
void SetUiDriver(UiDriver* driver);

// Message boxes shown since the last ClearMessageBoxRecord.
const std::vector<MessageBoxRecord>& MessageBoxesShown();
void ClearMessageBoxRecord();

}  // namespace standin
