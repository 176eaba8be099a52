#pragma once
// The import dialog: the user chooses the exchange file, the parts list, the
// target network (new, or existing and possibly renamed), the styles and a
// prefix for new pipe names, sees the overview of the updates, and confirms.
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "host/ui.h"
#include "network/import_plan.h"
#include "network/network_importer.h"

// Id of the dialog's template in the module's resources.
constexpr int kImportDialogTemplate = 102;

class DlgQlImport : public CTvUiDialog {
public:
    DlgQlImport();
    ~DlgQlImport() override;

    bool OnInitDialog() override;
    // The dialog exchanges no data through it; only the base runs.
    void DoDataExchange(void* exchange) override;
    bool OnCommand(int controlId, int notification) override;

    // Handlers of the controls' notifications.
    void OnCreateNewChecked();
    void OnAddToExistingChecked();
    void OnNetworkSelected();
    void OnRenameChecked();
    void OnBrowse();
    // Another network of the file chosen: it is read and planned instead.
    void OnFileNetworkSelected();
    void OnConfirm();

    // A choice on screen changed: the plan and its overview are made anew.
    void OnChoiceChanged();

    // Lets the user choose a file and reads it into model when it can be
    // read whole and yields pipes (a file with incomplete records is
    // accepted without them, and the user is told); a rejected or cancelled
    // choice changes nothing.
    bool ChooseExchangeFile();
    // Reads the chosen network of the file at path into model when the check
    // accepts it, after showing the check's box; a refused file changes nothing.
    bool ReadCheckedFile(const std::u16string& path, const ExchangeNetworkChoice& choice);
    // Lists the file's networks in control 123, the one read selected.
    void ListFileNetworks();
    // Proposes the network, the prefix and the styles for the file just
    // read, then makes the plan.
    void ApplyFileAnalysis();
    // Makes the plan for the file and the choices on screen and shows its
    // overview.
    void RemakePlan(PlanProgress progress = PlanProgress::Hidden);
    // What the controls hold.
    ImportChoices ReadChoices() const;

    std::u16string fileFilter;
    std::u16string filePath;
    std::vector<std::u16string> existingNetworkNames;
    NetworkImporter importer;
    // The file's network, read once when the file is chosen.
    std::optional<ExchangeModel> model;
    // The plan shown: what OK carries out.
    ImportPlan plan;

private:
    // True while the dialog sets controls itself: their notifications do
    // not remake the plan each time.
    bool proposing_ = false;
};
