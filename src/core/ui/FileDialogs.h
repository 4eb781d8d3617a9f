#pragma once
// File dialogs, behind an interface so tests can answer them.

#include <QString>

namespace vyra {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Each returns the chosen path, or the empty text when the user cancelled.
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString folder(const QString& caption, const QString& dir) = 0;
};

class WidgetFileDialogs : public FileDialogs {
public:
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString folder(const QString& caption, const QString& dir) override;
};

}  // namespace vyra
