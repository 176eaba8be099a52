#pragma once
// The function the qlimport command runs: shows the import dialog. Defined
// with the dialog (ui/); the command table only refers to it.
void importCommand();
