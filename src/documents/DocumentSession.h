#pragma once
// What the document handling keeps for the whole program run: the progress display in use and the
// watcher of opened documents, which the office and the technician window share.

#include "documents/DocumentProgress.h"
#include "documents/OpenDocuments.h"

namespace vyra {

class DocumentSession {
public:
    DocumentProgress* progress = nullptr;
    DocumentWatcher watcher;
};

// The session of the current AppState, made on first use.
DocumentSession& documentSession();

}  // namespace vyra
