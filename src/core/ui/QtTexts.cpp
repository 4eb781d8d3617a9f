/*
 * Puts the standard buttons and Qt's own dialogs into bokmål by two routes. The
 * useNorwegianButtons overloads write the words of standardButtonText straight onto a box that
 * already has its buttons. loadQtTranslation instead installs translators on the application: Qt's
 * own Norwegian file first, then a built-in table, which Qt therefore asks before the file. A text
 * found in neither stays as Qt wrote it in its source. The translators belong to the application
 * object, which must exist before loadQtTranslation is called.
 */
#include "core/ui/QtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace vyra {

QString standardButtonText(QDialogButtonBox::StandardButton button)
{
    // The & marks the letter that works with Alt: "&Ja" answers to Alt+J. Cancel and Abort share
    // the word "Avbryt" and differ only in that mark; no button set in Messages.cpp holds both.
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
    // Empty means there are no words for this button; the callers then leave its text as it is.
    default: return {};
    }
}

void useNorwegianButtons(QDialogButtonBox& box)
{
    // A button added with a text of its own is NoButton to standardButton, so it gets an empty
    // answer below and keeps its text.
    for (QAbstractButton* b : box.buttons()) {
        const QString text = standardButtonText(box.standardButton(b));
        if (!text.isEmpty())
            b->setText(text);
    }
}

void useNorwegianButtons(QMessageBox& box)
{
    // The standard buttons must be set before this, as WidgetMessages::show does; those made later
    // would carry Qt's texts.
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
    // An input dialog takes these texts through setters of its own. Both words are in the table,
    // so no test for empty is needed.
    dialog.setOkButtonText(standardButtonText(QDialogButtonBox::Ok));
    dialog.setCancelButtonText(standardButtonText(QDialogButtonBox::Cancel));
}

namespace {

// The texts of Qt's own file and print dialogs that the program shows, in bokmål: Debian ships Qt's
// translation in nynorsk only, and the program's own windows speak bokmål. Installed after Qt's
// translation, this one is asked first; a text it does not know goes on to Qt's.
class BokmalTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // The key joins context and source text: "&Open" in QFileDialog is looked up as
        // "QFileDialog|&Open", so another dialog may word the same source text differently. The
        // disambiguation and the plural number play no part. An unknown key gives a null QString,
        // which makes Qt ask the next translator; a default of "" here would count as a
        // translation and blank the text.
        return texts().value(QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(sourceText));
    }

    // Nothing is loaded from a file here, so the base class would answer true, and
    // installTranslator reports failure for an empty translator and sends no LanguageChange event.
    bool isEmpty() const override { return false; }

private:
    static const QHash<QString, QString>& texts()
    {
        // Built at the first lookup and kept to the program's end; C++ runs the initialiser once
        // even if threads meet here, and afterwards the table is only read.
        static const QHash<QString, QString> all = [] {
            // Each row is context, source text, translation. The source text must match Qt's to
            // the letter, with &, line breaks and the space after "Show "; a row that differs is
            // not found, and the text falls through to Qt's file. Placeholders such as %1 must
            // stand in the translation too, or the file name would vanish from the question. A row
            // that translates to itself, such as "Type", still keeps the search from going on to
            // Qt's file.
            const char* const pairs[][3] = {
                {"QFileDialog", "&Choose", "&Velg"},
                {"QFileDialog", "&Delete", "&Slett"},
                {"QFileDialog", "&New Folder", "&Ny mappe"},
                {"QFileDialog", "&Open", "&Åpne"},
                {"QFileDialog", "&Rename", "&Gi nytt navn"},
                {"QFileDialog", "&Save", "&Lagre"},
                {"QFileDialog", "All Files (*)", "Alle filer (*)"},
                {"QFileDialog", "Back", "Tilbake"},
                {"QFileDialog", "Change to detail view mode", "Bytt til detaljert visning"},
                {"QFileDialog", "Change to list view mode", "Bytt til listevisning"},
                {"QFileDialog", "Create New Folder", "Lag ny mappe"},
                {"QFileDialog", "Create a New Folder", "Lag en ny mappe"},
                {"QFileDialog", "Detail View", "Detaljert visning"},
                {"QFileDialog", "Directories", "Mapper"},
                {"QFileDialog", "Directory:", "Mappe:"},
                {"QFileDialog", "File &name:", "Fil&navn:"},
                {"QFileDialog", "Files", "Filer"},
                {"QFileDialog", "Files of type:", "Filer av typen:"},
                {"QFileDialog", "Find Directory", "Finn mappe"},
                {"QFileDialog", "Forward", "Fram"},
                {"QFileDialog", "Go back", "Gå tilbake"},
                {"QFileDialog", "Go forward", "Gå fram"},
                {"QFileDialog", "Go to the parent directory", "Gå til mappen over"},
                {"QFileDialog", "List View", "Listevisning"},
                {"QFileDialog", "List of places and bookmarks", "Steder og bokmerker"},
                {"QFileDialog", "Look in:", "Søk i:"},
                {"QFileDialog", "New Folder", "Ny mappe"},
                {"QFileDialog", "Open", "Åpne"},
                {"QFileDialog", "Parent Directory", "Mappen over"},
                {"QFileDialog", "Save As", "Lagre som"},
                {"QFileDialog", "Show ", "Vis "},
                {"QFileDialog", "Show &hidden files", "Vis &skjulte filer"},
                {"QFileDialog", "Sidebar", "Sidestolpe"},
                {"QFileDialog", "Are you sure you want to delete '%1'?", "Er du sikker på at du vil slette «%1»?"},
                {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 finnes allerede.\nVil du erstatte den?"},
                {"QFileSystemModel", "Computer", "Datamaskin"},
                {"QFileSystemModel", "Date Modified", "Endret"},
                {"QFileSystemModel", "Name", "Navn"},
                {"QFileSystemModel", "Size", "Størrelse"},
                {"QFileSystemModel", "Type", "Type"},
                {"QAbstractFileIconProvider", "Drive", "Stasjon"},
                {"QAbstractFileIconProvider", "File", "Fil"},
                {"QAbstractFileIconProvider", "Folder", "Mappe"},
                {"QPrintDialog", "&Options >>", "&Valg >>"},
                {"QPrintDialog", "&Options <<", "&Valg <<"},
                {"QPrintDialog", "&Print", "&Skriv ut"},
                {"QPrintDialog", "All Pages", "Alle sider"},
                {"QPrintDialog", "Even Pages", "Partallssider"},
                {"QPrintDialog", "Local file", "Lokal fil"},
                {"QPrintDialog", "Odd Pages", "Oddetallssider"},
                {"QPrintDialog", "Print", "Skriv ut"},
                {"QPrintDialog", "Print to File (PDF)", "Skriv ut til fil (PDF)"},
                {"QPrintDialog", "Write PDF file", "Skriv PDF-fil"},
                {"QPrintSettingsOutput", "Collate", "Sorter"},
                {"QPrintSettingsOutput", "Color", "Farger"},
                {"QPrintSettingsOutput", "Color Mode", "Fargemodus"},
                {"QPrintSettingsOutput", "Copies", "Eksemplarer"},
                {"QPrintSettingsOutput", "Copies:", "Eksemplarer:"},
                {"QPrintSettingsOutput", "Current Page", "Denne siden"},
                {"QPrintSettingsOutput", "Double Sided Printing", "Tosidig utskrift"},
                {"QPrintSettingsOutput", "Form", "Skjema"},
                {"QPrintSettingsOutput", "Grayscale", "Gråtoner"},
                {"QPrintSettingsOutput", "Long side binding", "Innbinding på langsiden"},
                {"QPrintSettingsOutput", "Off", "Av"},
                {"QPrintSettingsOutput", "Options", "Valg"},
                {"QPrintSettingsOutput", "Output Settings", "Utskriftsvalg"},
                {"QPrintSettingsOutput", "Page Set:", "Sidesett:"},
                {"QPrintSettingsOutput", "Pages", "Sider"},
                {"QPrintSettingsOutput", "Pages from", "Sider fra"},
                {"QPrintSettingsOutput", "Print all", "Skriv ut alle"},
                {"QPrintSettingsOutput", "Print range", "Utskriftsområde"},
                {"QPrintSettingsOutput", "Reverse", "Baklengs"},
                {"QPrintSettingsOutput", "Selection", "Utvalg"},
                {"QPrintSettingsOutput", "Short side binding", "Innbinding på kortsiden"},
                {"QPrintSettingsOutput",
                 "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
                 "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
                 "Oppgi sider eller områder av sider, skilt med komma. Et område er to sidetall med bindestrek mellom. "
                 "For eksempel skriver «3,5-7,9» ut side 3, 5, 6, 7 og 9."},
                {"QPrintSettingsOutput", "to", "til"},
                {"QPrintWidget", "&Name:", "&Navn:"},
                {"QPrintWidget", "...", "…"},
                {"QPrintWidget", "Form", "Skjema"},
                {"QPrintWidget", "Location:", "Sted:"},
                {"QPrintWidget", "Output &file:", "&Utfil:"},
                {"QPrintWidget", "P&roperties", "&Egenskaper"},
                {"QPrintWidget", "Preview", "Forhåndsvis"},
                {"QPrintWidget", "Printer", "Skriver"},
                {"QPrintWidget", "Type:", "Type:"},
                {"QLocale", "bytes", "byte"},
                {"QTabBar", "Scroll Left", "Rull til venstre"},
                {"QTabBar", "Scroll Right", "Rull til høyre"},
            };
            QHash<QString, QString> h;
            // Keys are built just as translate builds them; a change to one must be made in the
            // other. The translations are read as UTF-8 for the sake of æ, ø and å. Of two rows
            // with the same key the later would win.
            for (const auto& p : pairs)
                h.insert(QString::fromLatin1(p[0]) + QLatin1Char('|') + QString::fromUtf8(p[1]), QString::fromUtf8(p[2]));
            return h;
        }();
        return all;
    }
};

}  // namespace

QString loadQtTranslation()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QString loaded;
    // Bokmål is tried first and the loop ends at the first file that installs, so at most one is
    // in use: with only qtbase_nn present, load fails for qtbase_nb, its translator is deleted,
    // and "qtbase_nn" is returned.
    for (const QString name : {QStringLiteral("qtbase_nb"), QStringLiteral("qtbase_nn")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
            loaded = name;
            break;
        }
        delete translator;
    }
    // The translator installed last is asked first, so this must follow the loop: before it,
    // nynorsk would win wherever both know a text. The table is installed even when no file was
    // found, and the returned name is then empty.
    QCoreApplication::installTranslator(new BokmalTexts(QCoreApplication::instance()));
    return loaded;
}

}  // namespace vyra
