#pragma once
// The import dialog: the user chooses the exchange file, the parts list, the
// target network (new, or existing and possibly renamed), the styles and a
// prefix for new pipe names, sees the overview of the updates, and confirms.
#include <string>
#include <vector>

#include "host/ui.h"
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
    void OnConfirm();

    // Lets the user choose a file and accepts it into filePath when it can
    // be read whole and yields pipes (a file with incomplete records is
    // accepted without them, and the user is told); a rejected or cancelled
    // choice changes nothing.
    bool ChooseExchangeFile();
    // Reads filePath into the importer, shows its analysis and preselects
    // the network mode, the network and the styles.
    void ApplyFileAnalysis();
    // What the controls hold when the user confirms.
    ImportChoices ReadChoices() const;

    std::u16string fileFilter;
    std::u16string filePath;
    std::vector<std::u16string> existingNetworkNames;
    NetworkImporter importer;
};
