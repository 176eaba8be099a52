#include "shell/import_command.h"

#include "host/editor.h"

// Until the import dialog exists the command says so.
void importCommand() { tvutPrintf(u"qlimport: the import dialog is not built yet.\n"); }
