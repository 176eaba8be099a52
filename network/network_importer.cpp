/*
 * Constructs both part catalogs with fixed texts, sharing the first, mm.
 */
#include "network/network_importer.h"

NetworkImporter::NetworkImporter()
    : pipeCatalog(u"mm", u"Pipe_Domain", u"Pipe"),
      structCatalog(u"mm", u"Structure_Domain", u"Struct_Junction") {}
