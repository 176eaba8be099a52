#pragma once
// The document manager's one document: the drawing telvane has open.
#include <cstddef>
#include <string>

#include "host/rx.h"

class TvApDocument {
public:
    // Number of the document in this process (1 for the first).
    int serial = 0;
};

namespace standin {

// Notifies every document-manager reactor that the current document is
// about to be destroyed, then closes it; curDocument() is null afterwards.
void CloseCurrentDocument();
// Opens a new current document (when none is open).
void OpenNewDocument();
std::size_t DocManagerReactorCount();

}  // namespace standin
