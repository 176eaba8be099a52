#pragma once
// Drivers of the dialog runtime: a script of user actions (telvane --dialog
// FILE), a person at the terminal, and the driver for runs that have
// neither (every dialog is cancelled with a message).
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/core/console_input.h"
#include "standin/ui_driver.h"

class TvUiDialogRuntime;

namespace standin::dialog {

// One user action of a script or typed at the terminal.
struct DialogAction {
    enum Kind {
        None,
        Browse,
        BrowseCancel,
        Select,
        Check,
        Uncheck,
        Type,
        PressOk,
        PressCancel,
        Press,
        Show,
        Help,
        ShowControl,
        Find,
        Picture,
        Answer
    };
    Kind kind = None;
    int id = 0;
    std::u16string text;
};

// Parses one line. Blank lines and lines starting with '#' give kind None.
// A TEXT is one word, or double-quoted (with \" and \\) to keep spaces.
// "ok" and "cancel" alone are press ok and press cancel; "help ACTION"
// (text: the action) explains one action.
bool ParseDialogAction(std::string_view line, DialogAction* out, std::string* error);

// The list of actions, for help texts.
const char* DialogActionHelp();
// The lines of the list about one action ("press", "browse", ...); empty
// when there is no such action.
std::string DialogActionHelp(std::string_view action);

// What script and terminal drivers share: performing actions on the running
// dialog, and the file chosen by a browse action.
class ActionDriver : public UiDriver {
public:
    bool ChooseFile(const std::u16string& filter, const std::u16string& defaultExtension,
                    std::u16string* path) override;

protected:
    // Performs the action on the dialog; false with the reason.
    bool Perform(TvUiDialogRuntime& dialog, const DialogAction& action, std::string* error);
    bool PerformBrowse(TvUiDialogRuntime& dialog, const DialogAction& action, std::string* error);
    // show ID, find and picture.
    bool PerformView(TvUiDialogRuntime& dialog, const DialogAction& action, std::string* error);
    // Called for an open-file dialog when no browse action is pending.
    virtual bool ChooseWithoutBrowse(const std::u16string& filter,
                                     const std::u16string& defaultExtension,
                                     std::u16string* path) = 0;
    // Shows the lines of show ID and find (all at once unless overridden).
    virtual void ShowLines(const std::vector<std::string>& lines);
    // Called after a browse action chose a file.
    virtual void AfterBrowse(TvUiDialogRuntime& dialog);
    // The text of the show action (the whole dialog, every item).
    virtual std::string ShowWhole(const TvUiDialogRuntime& dialog);
    // The path a browse action names, as the open-file dialog is given it.
    virtual std::u16string ResolvePath(const std::u16string& path) const { return path; }

private:
    struct Pending {
        bool cancel = false;
        std::u16string path;
    };
    std::optional<Pending> pending_;
};

// Actions read from a file (all lines read at once) or from a stream (read
// as they are needed). Errors name the script and the line; after an error
// the open dialog and every later one are cancelled and failed() is true.
// A relative path of a browse action is taken from the folder of the
// script file (from the current directory for a stream), so a script works
// wherever telvane is started.
class ScriptDriver : public ActionDriver {
public:
    ScriptDriver(std::string name, std::vector<std::string> lines);
    ScriptDriver(std::string name, std::istream& in);
    // Reads and checks a script file; null with the reason.
    static std::unique_ptr<ScriptDriver> FromFile(const std::string& path, std::string* error);

    void RunModal(CTvUiDialog& dialog) override;
    bool AnswerPrompt(const std::u16string& prompt, std::u16string* answer) override;

    void FileNotFound(const std::u16string& fullPath) override;

    bool failed() const { return !failure_.empty(); }
    // The first error, naming the script and the line.
    const std::string& failure() const { return failure_; }
    // At the end of the run: an action that no dialog used is an error.
    bool CheckAllUsed(std::string* error);

protected:
    bool ChooseWithoutBrowse(const std::u16string& filter, const std::u16string& defaultExtension,
                             std::u16string* path) override;
    std::u16string ResolvePath(const std::u16string& path) const override;

private:
    bool NextLine(std::string* line, int* number);
    // Next action that is not None; false at the end of the script.
    bool NextAction(DialogAction* action, int* number, std::string* raw);
    void Fail(int line, const std::string& reason);

    std::string name_;
    std::string folder_;  // of the script file; empty: the current directory
    std::vector<std::string> lines_;
    std::istream* in_ = nullptr;
    std::size_t next_ = 0;  // index into lines_
    int lineNumber_ = 0;    // lines read so far
    int currentLine_ = 0;   // line of the action being performed
    TvUiDialogRuntime* running_ = nullptr;
    std::string failure_;
};

// A person at the terminal: the dialog is shown, actions are typed at a
// prompt. End of input cancels the dialog. Long lists are shown a screen at
// a time (rows lines; 0: as many as the terminal has), and after a browse
// action the overview lists follow at once with their count by kind. At the
// pager Enter shows the next screen and q stops; any other line stops the
// paging and is taken as the next action, so nothing typed is lost.
class TerminalDriver : public ActionDriver {
public:
    explicit TerminalDriver(standin::LineInput& in, int rows = 0);
    explicit TerminalDriver(std::istream& in, int rows = 0);
    void RunModal(CTvUiDialog& dialog) override;
    bool AnswerPrompt(const std::u16string& prompt, std::u16string* answer) override;
    // Boxes with OK and Cancel ask; other boxes are answered OK.
    int AnswerMessageBox(const MessageBoxRecord& box) override;
    void FileNotFound(const std::u16string& fullPath) override;

protected:
    bool ChooseWithoutBrowse(const std::u16string& filter, const std::u16string& defaultExtension,
                             std::u16string* path) override;
    void ShowLines(const std::vector<std::string>& lines) override;
    void AfterBrowse(TvUiDialogRuntime& dialog) override;
    // A leading ~ is the home directory, as in the shell.
    std::u16string ResolvePath(const std::u16string& path) const override;
    // Long lists summarised with their count.
    std::string ShowWhole(const TvUiDialogRuntime& dialog) override;

private:
    int Rows() const;
    // The next typed line: one the pager took back first.
    bool ReadLine(const std::string& prompt, std::string* line);
    std::unique_ptr<standin::LineInput> ownInput_;
    standin::LineInput& in_;
    int rows_;
    std::optional<std::string> typedAhead_;
};

// Neither a script nor a terminal: dialogs and file dialogs are cancelled
// with a message saying why.
class NoInputDriver : public UiDriver {
public:
    bool ChooseFile(const std::u16string& filter, const std::u16string& defaultExtension,
                    std::u16string* path) override;
    void RunModal(CTvUiDialog& dialog) override;
    bool AnswerPrompt(const std::u16string& prompt, std::u16string* answer) override;
    // Whether a dialog or file dialog was cancelled so: nothing was asked,
    // and telvane's run fails.
    bool cancelledAny() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

}  // namespace standin::dialog
