/*
 * Runs one modal import dialog per call.
 */
#include "ui/import_command.h"

#include "ui/dlg_qlimport.h"

void importCommand() {
    // Its importer is destroyed on return.
    DlgQlImport dialog;
    dialog.DoModal();
}
