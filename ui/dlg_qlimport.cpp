/*
 * Runs the import dialog from the choice of an exchange file to the import itself. A file is read
 * and checked into the model, the drawing's use of it is tallied to propose choices, and a plan is
 * made from the model and the controls and listed on screen. Notifications reach their handlers
 * through a table, and a changed choice remakes the plan. OK refuses or closes the dialog and then
 * imports from model and plan. A rejected file leaves the earlier model and path in place.
 */
#include "ui/dlg_qlimport.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "exchange/exchange_model.h"
#include "exchange/file_check.h"
#include "network/import_run.h"
#include "shell/format.h"
#include "shell/message_catalog.h"
#include "shell/message_ids.h"
#include "ui/file_check_text.h"

namespace {

// Controls of template 102.
constexpr int kIdFileLabel = 100;
constexpr int kIdFilePath = 101;
constexpr int kIdBrowse = 102;
constexpr int kIdNetworkGroup = 103;
// Networks of the drawing; those of the chosen file are in kIdFileNetworks.
constexpr int kIdExistingNetworks = 104;
constexpr int kIdPartsLists = 105;
constexpr int kIdPipeStyleLabel = 107;
constexpr int kIdStructureStyleLabel = 108;
// List that shows the overview lines of the plan, refilled each time the plan is remade.
constexpr int kIdUpdates = 109;
constexpr int kIdUpdatesLabel = 110;
constexpr int kIdPipeStyles = 111;
constexpr int kIdStructureStyles = 112;
constexpr int kIdCreateNew = 114;
constexpr int kIdAddToExisting = 115;
constexpr int kIdNewNetworkName = 116;
constexpr int kIdRenamedNetworkName = 117;
constexpr int kIdRename = 118;
constexpr int kIdStylesGroup = 119;
constexpr int kIdPartsListLabel = 120;
constexpr int kIdPrefixLabel = 121;
constexpr int kIdPrefix = 122;
constexpr int kIdFileNetworks = 123;

// Captions set when the dialog opens, in the order they are set.
struct Caption {
    int control;
    int message;
};
constexpr Caption kCaptions[] = {
    {kIdPrefixLabel, kMsgPrefixLabel},
    {kIdNetworkGroup, kMsgNetworkGroup},
    {kIdCreateNew, kMsgCreateNew},
    {kIdAddToExisting, kMsgAddToExisting},
    {kIdRename, kMsgRename},
    {kIdStylesGroup, kMsgStylesGroup},
    {kIdPipeStyleLabel, kMsgPipeStyleLabel},
    {kIdStructureStyleLabel, kMsgStructureStyleLabel},
    {kIdUpdatesLabel, kMsgUpdatesLabel},
};

// Notifications and their handlers.
struct Handler {
    int control;
    int notification;
    // The table below takes these pointers outside the class, so a handler must be a public member
    // without arguments.
    void (DlgQlImport::*run)();
};
// A control read by ReadChoices needs a row here. Without one its changes leave the plan on screen
// out of date until OK compares the choices again.
constexpr Handler kHandlers[] = {
    {kIdBrowse, kBnClicked, &DlgQlImport::OnBrowse},
    {kIdFileNetworks, kCbnSelChange, &DlgQlImport::OnFileNetworkSelected},
    {kIdCreateNew, kBnClicked, &DlgQlImport::OnCreateNewChecked},
    {kIdAddToExisting, kBnClicked, &DlgQlImport::OnAddToExistingChecked},
    {kIdExistingNetworks, kCbnSelChange, &DlgQlImport::OnNetworkSelected},
    {kIdRename, kBnClicked, &DlgQlImport::OnRenameChecked},
    {kIdOk, kBnClicked, &DlgQlImport::OnConfirm},
    {kIdNewNetworkName, kEnChange, &DlgQlImport::OnChoiceChanged},
    {kIdRenamedNetworkName, kEnChange, &DlgQlImport::OnChoiceChanged},
    {kIdPrefix, kEnChange, &DlgQlImport::OnChoiceChanged},
    {kIdPartsLists, kCbnSelChange, &DlgQlImport::OnChoiceChanged},
    {kIdPipeStyles, kCbnSelChange, &DlgQlImport::OnChoiceChanged},
    {kIdStructureStyles, kCbnSelChange, &DlgQlImport::OnChoiceChanged},
};

// The name of the tally with the most hits, the first on ties; -1 when no
// name has any.
int MostUsed(const std::vector<std::u16string>& names, const std::vector<std::int32_t>& hits) {
    const std::size_t n = std::min(names.size(), hits.size());
    int best = -1;
    // Only a strictly higher count replaces the best, which keeps the first on ties: hits of 2, 5,
    // 5 give 1, and 0, 0 give -1.
    for (std::size_t i = 0; i < n; ++i)
        if (hits[i] > 0 && (best < 0 || hits[i] > hits[static_cast<std::size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

// Adds the first count names to a list control.
void AddNames(TvUiControl* list, const std::vector<std::u16string>& names, int count) {
    // A negative count would become a huge size_t in the cast, so it is turned away first; a count
    // above the size of names is cut to that size.
    if (!list || count <= 0) return;
    const std::size_t n = std::min(names.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < n; ++i) list->AddString(names[i]);
}

// Small null-safe helpers over the dialog's controls: a control missing
// from the template makes its operations do nothing.
void SetText(const CTvUiDialog& dlg, int id, const std::u16string& text) {
    if (TvUiControl* c = dlg.GetDlgItem(id)) c->SetWindowText(text);
}
std::u16string Text(const CTvUiDialog& dlg, int id) {
    TvUiControl* c = dlg.GetDlgItem(id);
    return c ? c->GetWindowText() : std::u16string();
}
void Enable(const CTvUiDialog& dlg, int id, bool enable) {
    if (TvUiControl* c = dlg.GetDlgItem(id)) c->EnableWindow(enable);
}
void Check(const CTvUiDialog& dlg, int id, bool checked) {
    if (TvUiControl* c = dlg.GetDlgItem(id)) c->SetCheck(checked ? 1 : 0);
}
bool IsChecked(const CTvUiDialog& dlg, int id) {
    TvUiControl* c = dlg.GetDlgItem(id);
    // A missing control reads as unchecked, as does any state other than 1.
    return c && c->GetCheck() == 1;
}
// Text of the selected item of a list, empty when none is selected.
std::u16string SelectedItem(const CTvUiDialog& dlg, int id) {
    TvUiControl* c = dlg.GetDlgItem(id);
    if (!c) return {};
    const int sel = c->GetCurSel();
    return sel < 0 ? std::u16string() : c->GetItemText(sel);
}
// Selects the first item beginning with name (case ignored), raising no
// notification; the selection stays when none does.
void SelectByName(const CTvUiDialog& dlg, int id, const std::u16string& name) {
    // As the match is on the beginning, "Storm" selects "Storm East" if that item stands first.
    if (TvUiControl* c = dlg.GetDlgItem(id)) c->SelectString(-1, name);
}
// Shows a catalog message in a box with an OK button and no icon.
void ShowMessage(const CTvUiDialog& dlg, const std::u16string& text) {
    const std::u16string caption = dlg.GetWindowText();
    TvMessageBox(text.c_str(), caption.c_str(), kMbOk);
}

}  // namespace

// The filter text is kept as a member, so the pointer handed to the file dialog later stays valid
// while that dialog runs.
DlgQlImport::DlgQlImport()
    : CTvUiDialog(kImportDialogTemplate), fileFilter(msgText(kMsgFileFilter)) {}

DlgQlImport::~DlgQlImport() = default;

void DlgQlImport::DoDataExchange(void* exchange) { CTvUiDialog::DoDataExchange(exchange); }

// Control and notification must both match; any other pair goes to the base class. OK is in the
// table, so its click reaches OnConfirm, which decides whether the dialog closes.
bool DlgQlImport::OnCommand(int controlId, int notification) {
    for (const Handler& h : kHandlers) {
        if (h.control == controlId && h.notification == notification) {
            (this->*h.run)();
            return true;
        }
    }
    return CTvUiDialog::OnCommand(controlId, notification);
}

bool DlgQlImport::OnInitDialog() {
    CTvUiDialog::OnInitDialog();
    SetWindowText(msgText(kMsgTitle));
    SetText(*this, kIdFileLabel, msgText(kMsgFileLabel));
    SetText(*this, kIdPartsListLabel, msgText(kMsgPartsListLabel));

    std::vector<std::u16string> names;
    // AddNames takes names by reference and reads it in its body, after the call in the last
    // argument has filled it, so the order in which arguments are evaluated does not matter.
    AddNames(GetDlgItem(kIdPartsLists), names, importer.session.GetPartsListNames(names));
    if (TvUiControl* list = GetDlgItem(kIdPartsLists); list && list->GetCount() > 0)
        list->SetCurSel(0);

    for (const Caption& c : kCaptions) SetText(*this, c.control, msgText(c.message));

    // Kept as a member because each plan is made with these names; it must be filled before the
    // check for an empty list below.
    AddNames(GetDlgItem(kIdExistingNetworks), existingNetworkNames,
             importer.session.GetNetworkNames(existingNetworkNames));

    // The handler is called directly so that the enabled controls fit the mark. With no file read,
    // it makes no plan.
    Check(*this, kIdCreateNew, true);
    OnCreateNewChecked();
    if (existingNetworkNames.empty()) Enable(*this, kIdAddToExisting, false);
    // Enabled once a chosen file holds more than one network.
    Enable(*this, kIdFileNetworks, false);

    // The vector is used again, so the names of the list filled before are dropped first.
    names.clear();
    AddNames(GetDlgItem(kIdPipeStyles), names, importer.session.GetPipeStyleNames(names));
    if (std::u16string name; importer.session.GetDefaultPipeStyleName(name))
        SelectByName(*this, kIdPipeStyles, name);

    names.clear();
    AddNames(GetDlgItem(kIdStructureStyles), names, importer.session.GetStructureStyleNames(names));
    if (std::u16string name; importer.session.GetDefaultStructureStyleName(name))
        SelectByName(*this, kIdStructureStyles, name);
    return true;
}

// Does nothing when the box was cleared. Otherwise it acts as one half of a pair with
// OnAddToExistingChecked, each clearing the other's box.
void DlgQlImport::OnCreateNewChecked() {
    if (!IsChecked(*this, kIdCreateNew)) return;
    Check(*this, kIdAddToExisting, false);
    // ReadChoices also reads disabled controls, so a rename mark left from an existing network
    // would still enter the plan.
    Check(*this, kIdRename, false);
    Enable(*this, kIdNewNetworkName, true);
    Enable(*this, kIdExistingNetworks, false);
    Enable(*this, kIdRename, false);
    Enable(*this, kIdRenamedNetworkName, false);
    SetText(*this, kIdRenamedNetworkName, std::u16string());
    OnChoiceChanged();
}

void DlgQlImport::OnAddToExistingChecked() {
    if (!IsChecked(*this, kIdAddToExisting)) return;
    Check(*this, kIdCreateNew, false);
    Enable(*this, kIdNewNetworkName, false);
    Enable(*this, kIdExistingNetworks, true);
    Enable(*this, kIdRename, true);
    Enable(*this, kIdRenamedNetworkName, true);
    // Fills the rename field from the selected network and ends in OnChoiceChanged, so no separate
    // call is needed.
    OnNetworkSelected();
}

void DlgQlImport::OnNetworkSelected() {
    // Replaces whatever was typed for the network selected before; with no selection the field
    // becomes empty.
    SetText(*this, kIdRenamedNetworkName, SelectedItem(*this, kIdExistingNetworks));
    OnChoiceChanged();
}

void DlgQlImport::OnRenameChecked() {
    Enable(*this, kIdRenamedNetworkName, IsChecked(*this, kIdRename));
    OnChoiceChanged();
}

// Does nothing while ApplyFileAnalysis fills in its proposal, which changes several controls and
// makes one plan at its end, nor before a file has been read, as a plan needs a model.
void DlgQlImport::OnChoiceChanged() {
    // A notification that changed nothing (a list item chosen again) keeps the plan.
    if (!proposing_ && model && !(plan.choices == ReadChoices())) RemakePlan();
}

void DlgQlImport::OnBrowse() {
    if (!ChooseExchangeFile()) return;
    SetText(*this, kIdFilePath, filePath);
    ApplyFileAnalysis();
}

bool DlgQlImport::ChooseExchangeFile() {
    TvFileDialog fileDialog(true, u"qlx", nullptr, 0, fileFilter.c_str(), nullptr, 0, true);
    if (fileDialog.DoModal() != kIdOk) return false;
    const std::u16string path = fileDialog.GetPathName();
    // The path is stored only after the file is accepted. ReadChoices and a later change of
    // network use it, so it has to belong to the model held.
    if (!ReadCheckedFile(path, ExchangeNetworkChoice{})) return false;
    filePath = path;
    ListFileNetworks();
    return true;
}

bool DlgQlImport::ReadCheckedFile(const std::u16string& path, const ExchangeNetworkChoice& choice) {
    // Read into a local model, so a rejected file cannot damage the one in use. The text is made
    // before the move below, since it also draws on what was read.
    ExchangeModel read;
    const ExchangeFileCheck result = CheckExchangeFile(read, path, choice);
    if (const std::u16string text = FileCheckText(result, read, path); !text.empty())
        ShowMessage(*this, text);
    if (!result.accepted) return false;
    model.emplace(std::move(read));
    return true;
}

// Needs a model, so it is called only after a successful read.
void DlgQlImport::ListFileNetworks() {
    TvUiControl* list = GetDlgItem(kIdFileNetworks);
    if (!list) return;
    list->ResetContent();
    for (const std::u16string& name : model->networkNames) list->AddString(name);
    // Names are added in file order, so a position in the list serves as network index, here and
    // in OnFileNetworkSelected; the list must not be sorted.
    if (model->networkIndex >= 0) list->SetCurSel(model->networkIndex);
    list->EnableWindow(model->networkNames.size() > 1);
}

void DlgQlImport::OnFileNetworkSelected() {
    TvUiControl* list = GetDlgItem(kIdFileNetworks);
    if (!list || !model) return;
    const int chosen = list->GetCurSel();
    // Choosing the network already read would only repeat the check and overwrite the user's
    // choices with a new proposal.
    if (chosen < 0 || chosen == model->networkIndex) return;
    // The file is read again for that network, checked as when it was chosen.
    ExchangeNetworkChoice choice;
    choice.index = chosen;
    if (!ReadCheckedFile(filePath, choice)) {
        // The model still holds the earlier network, so the list is set back to it.
        list->SetCurSel(model->networkIndex);
        return;
    }
    ApplyFileAnalysis();
}

void DlgQlImport::ApplyFileAnalysis() {
    const UsageTally tally = TallyDrawingUsage(importer.session, *model);
    const std::u16string networkName = TrimmedBlanks(model->networkName);
    const std::u16string prefix = TrimmedBlanks(model->pipePrefix);

    // Mutes OnChoiceChanged, which the handlers called below end in; otherwise plans would be made
    // from half-filled choices.
    proposing_ = true;
    if (tally.networkNames.empty()) {
        if (!networkName.empty()) SetText(*this, kIdNewNetworkName, networkName);
    } else {
        // Networks in the tally without a single hit give -1, and the import is then proposed as a
        // new network. With hits of 3 and 7 the second network is proposed.
        const int best = MostUsed(tally.networkNames, tally.networkPipeHits);
        if (best >= 0) {
            SelectByName(*this, kIdExistingNetworks,
                         tally.networkNames[static_cast<std::size_t>(best)]);
            Check(*this, kIdAddToExisting, true);
            OnAddToExistingChecked();
        } else {
            Check(*this, kIdCreateNew, true);
            if (!networkName.empty()) SetText(*this, kIdNewNetworkName, networkName);
            OnCreateNewChecked();
        }
    }
    // A blank prefix in the file leaves the field as it is; the same goes for the styles below
    // when none has a hit.
    if (!prefix.empty()) SetText(*this, kIdPrefix, prefix);

    if (const int pipeStyle = MostUsed(tally.pipeStyleNames, tally.pipeStyleHits); pipeStyle >= 0)
        SelectByName(*this, kIdPipeStyles,
                     tally.pipeStyleNames[static_cast<std::size_t>(pipeStyle)]);
    if (const int structStyle = MostUsed(tally.structStyleNames, tally.structStyleHits);
        structStyle >= 0)
        SelectByName(*this, kIdStructureStyles,
                     tally.structStyleNames[static_cast<std::size_t>(structStyle)]);
    proposing_ = false;
    // Made without comparing choices: another network of the same file changes the model but may
    // leave every choice equal.
    RemakePlan(PlanProgress::Shown);
}

// Requires a model. The plan is made even if the list control is missing, since OnConfirm depends
// on it.
void DlgQlImport::RemakePlan(PlanProgress progress) {
    plan = MakeImportPlan(importer.session, *model,
                          ImportCatalogs{importer.pipeCatalog, importer.structCatalog},
                          ReadChoices(), existingNetworkNames, progress);
    if (TvUiControl* overview = GetDlgItem(kIdUpdates)) {
        overview->ResetContent();
        for (const std::u16string& line : OverviewLines(plan)) overview->AddString(line);
    }
}

// The result is compared with plan.choices to notice changes, so a choice left out here would go
// unnoticed. With neither box checked the target is the existing network.
ImportChoices DlgQlImport::ReadChoices() const {
    ImportChoices choices;
    choices.target = IsChecked(*this, kIdCreateNew) ? TargetNetwork::New : TargetNetwork::Existing;
    choices.newNetworkName = Text(*this, kIdNewNetworkName);
    choices.existingNetworkName = SelectedItem(*this, kIdExistingNetworks);
    choices.rename = IsChecked(*this, kIdRename);
    choices.renamedNetworkName = Text(*this, kIdRenamedNetworkName);
    choices.pipeStyle = SelectedItem(*this, kIdPipeStyles);
    choices.structureStyle = SelectedItem(*this, kIdStructureStyles);
    choices.partsList = SelectedItem(*this, kIdPartsLists);
    choices.pipePrefix = Text(*this, kIdPrefix);
    // Part of the choices, so a plan made for another file never compares equal.
    choices.exchangeFile = filePath;
    return choices;
}

void DlgQlImport::OnConfirm() {
    if (!model) return ShowMessage(*this, msgText(kMsgChooseFileFirst));
    if (model->structs.IsEmpty()) return;
    // Every change of a choice remade the plan; one made otherwise is caught
    // here, so that OK never acts on choices other than those on screen.
    if (!(plan.choices == ReadChoices())) RemakePlan();
    // The dialog stays open after a refusal, so the choice can be corrected and OK pressed again.
    if (plan.refusal)
        return ShowMessage(*this, FormatText(msgText(*plan.refusal), {plan.refusalArgument}));

    // The dialog ends before the import starts. Nothing after this reads a control: the import
    // works from the model and the plan, which are members and outlast the window.
    CTvUiDialog::OnOK();
    const ImportRecord record = RunImport(importer, *model, plan);
    FinishImport(record);
}
