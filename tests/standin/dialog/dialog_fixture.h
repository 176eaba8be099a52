#pragma once
// A dialog built from the sample template (tests/data/standin/dialog/
// sample.rc, template 200), whose resources join the resource chain as a
// module's would, and that records every notification it receives.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/rx.h"
#include "host/ui.h"
#include "standin/dialog/dialog_runtime.h"
#include "standin/ui_driver.h"

namespace dialog_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string SampleScript() { return ReadFile(std::string(DIALOG_TEST_DATA) + "/sample.rc"); }

constexpr int kSampleId = 200;

class SampleDialog : public CTvUiDialog {
public:
    SampleDialog() : CTvUiDialog(kSampleId) {}
    std::vector<std::pair<int, int>> notifications;
    std::u16string chosenPath;
    std::intptr_t fileDialogResult = 0;
    int fileDialogs = 0;
    int dialogId = 0;
    // Names added to list 104 in this order; list 109 keeps its own order.
    std::vector<std::u16string> names = {u"beta", u"Alpha", u"gamma", u"alpha"};

    bool OnInitDialog() override {
        CTvUiDialog::OnInitDialog();
        for (const auto& n : names) GetDlgItem(104)->AddString(n);
        GetDlgItem(109)->AddString(u"second line");
        GetDlgItem(109)->AddString(u"First line");
        GetDlgItem(114)->SetCheck(1);
        return true;
    }
    bool OnCommand(int id, int code) override {
        notifications.emplace_back(id, code);
        if (id == 102 && code == kBnClicked) {
            TvFileDialog dlg(true, u"qlx", nullptr, 0, u"Exchange files (*.qlx)|*.qlx||");
            ++fileDialogs;
            fileDialogResult = dlg.DoModal();
            if (fileDialogResult == kIdOk) {
                chosenPath = dlg.GetPathName();
                GetDlgItem(101)->SetWindowText(chosenPath);
            }
            return true;
        }
        return CTvUiDialog::OnCommand(id, code);
    }
};

// Joins the sample script to the resource chain for the test.
class SampleResources : public ::testing::Test {
protected:
    void SetUp() override {
        script_ = SampleScript();
        ASSERT_FALSE(script_.empty());
        instance_ = TvModuleInstance{"sample.rc", script_.c_str(), script_.size()};
        ASSERT_TRUE(TvInitExtensionModule(module_, &instance_));
        TvCreateDynLinkLibrary(module_);
        standin::ClearMessageBoxRecord();
    }
    void TearDown() override {
        standin::SetUiDriver(nullptr);
        TvTermExtensionModule(module_);
    }
    std::string script_;
    TvModuleInstance instance_{};
    TvExtensionModule module_;
};

// A driver that runs a function on the running dialog.
template <typename F>
class CallDriver : public standin::UiDriver {
public:
    explicit CallDriver(F f) : f_(std::move(f)) {}
    void RunModal(CTvUiDialog& dialog) override { f_(dialog); }

private:
    F f_;
};

}  // namespace dialog_test
