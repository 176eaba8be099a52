#pragma once
// Per-document data of the module: registered with the host's document
// manager for the life of the module, never filled.
#include "host/docdata.h"

// The record kept per document; the module keeps no per-document state.
struct CDocData {};

TvApDataManager<CDocData>& DocDataManager();
