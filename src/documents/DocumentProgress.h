#pragma once
// Where storing and fetching stored files show how far they have come: a bar and two text lines.
// The office main window's status area implements it (the technician window too); without one, the
// transfers run silently.

#include <QString>

namespace vyra {

class DocumentProgress {
public:
    virtual ~DocumentProgress() = default;
    virtual void setBarRange(int minimum, int maximum) = 0;
    virtual void setBarValue(int value) = 0;
    // The short state text; busy shows it on red, otherwise it gets the resting colour back.
    virtual void setStatus(const QString& text, bool busy) = 0;
    // The line that tells how far the transfer has come.
    virtual void setProgressText(const QString& text) = 0;
    // Paints the changes now; the transfers call it between chunks and process no other events.
    virtual void refresh() {}
};

class NullDocumentProgress : public DocumentProgress {
public:
    void setBarRange(int, int) override {}
    void setBarValue(int) override {}
    void setStatus(const QString&, bool) override {}
    void setProgressText(const QString&) override {}
};

// The display in use: the one a window registered, else a silent one.
DocumentProgress& documentProgress();
// A window registers its display when it loads and passes null when it goes.
void setDocumentProgress(DocumentProgress* display);

}  // namespace vyra
