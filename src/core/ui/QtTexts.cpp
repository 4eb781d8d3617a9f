#include "core/ui/QtTexts.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace vyra {

QString standardButtonText(QDialogButtonBox::StandardButton button)
{
    switch (button) {
    case QDialogButtonBox::Ok: return QStringLiteral("OK");
    case QDialogButtonBox::Cancel: return QStringLiteral("Avbryt");
    case QDialogButtonBox::Yes: return QStringLiteral("&Ja");
    case QDialogButtonBox::No: return QStringLiteral("&Nei");
    case QDialogButtonBox::Retry: return QStringLiteral("&Prøv igjen");
    case QDialogButtonBox::Abort: return QStringLiteral("&Avbryt");
    case QDialogButtonBox::Ignore: return QStringLiteral("&Ignorer");
    case QDialogButtonBox::Close: return QStringLiteral("Lukk");
    case QDialogButtonBox::Save: return QStringLiteral("&Lagre");
    case QDialogButtonBox::Open: return QStringLiteral("&Åpne");
    case QDialogButtonBox::Apply: return QStringLiteral("Bruk");
    case QDialogButtonBox::Help: return QStringLiteral("Hjelp");
    default: return {};
    }
}

void useNorwegianButtons(QDialogButtonBox& box)
{
    for (QAbstractButton* b : box.buttons()) {
        const QString text = standardButtonText(box.standardButton(b));
        if (!text.isEmpty())
            b->setText(text);
    }
}

void useNorwegianButtons(QMessageBox& box)
{
    for (QAbstractButton* b : box.buttons()) {
        // QMessageBox's standard buttons carry the same values as the button box's.
        const auto which = static_cast<QDialogButtonBox::StandardButton>(box.standardButton(b));
        const QString text = standardButtonText(which);
        if (!text.isEmpty())
            b->setText(text);
    }
}

void useNorwegianButtons(QInputDialog& dialog)
{
    dialog.setOkButtonText(standardButtonText(QDialogButtonBox::Ok));
    dialog.setCancelButtonText(standardButtonText(QDialogButtonBox::Cancel));
}

QString loadQtTranslation()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString name : {QStringLiteral("qtbase_nb"), QStringLiteral("qtbase_nn")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            return name;
        delete translator;
    }
    return {};
}

}  // namespace vyra
