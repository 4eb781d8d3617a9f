/*
 * Creates the document session in AppState on first use and routes the progress display through
 * it.
 */
#include "documents/DocumentSession.h"

#include "core/AppState.h"

namespace vyra {

DocumentSession& documentSession()
{
    auto& s = app().documents;
    if (!s)
        s = std::make_shared<DocumentSession>();
    return *s;
}

DocumentProgress& documentProgress()
{
    static NullDocumentProgress silent;
    DocumentProgress* p = documentSession().progress;
    // Callers thus never need a null test.
    return p ? *p : silent;
}

void setDocumentProgress(DocumentProgress* display)
{
    documentSession().progress = display;
}

}  // namespace vyra
