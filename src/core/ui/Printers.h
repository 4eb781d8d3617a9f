#pragma once
// The workstation's printers. Tests replace it with one that prints to PDF files.

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

namespace vyra {

class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() = 0;
    virtual QString defaultName() = 0;
    // A printer ready to paint on: the named one, or the default when the name is empty or unknown.
    virtual std::unique_ptr<QPrinter> create(const QString& name = {}) = 0;
    // Lets the user choose printer and pages; false when cancelled.
    virtual bool choose(QPrinter* printer) = 0;
};

class SystemPrinters : public Printers {
public:
    QStringList names() override;
    QString defaultName() override;
    std::unique_ptr<QPrinter> create(const QString& name) override;
    bool choose(QPrinter* printer) override;
};

}  // namespace vyra
