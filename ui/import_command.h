#pragma once
// The function the qlimport command runs: shows the import dialog.
void importCommand();
