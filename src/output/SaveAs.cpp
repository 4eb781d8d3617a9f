#include "output/SaveAs.h"

#include "core/AppState.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vyra {

namespace {

const QString folderKey = QStringLiteral("SaveFolder");

QString saveStartFolder(const QString& section)
{
    const QString kept = app().settings->get(section, folderKey);
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    // A folder that is not there (no documents folder in a fresh home) would open the dialog in
    // its parent with the folder's name proposed as the file's.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QString withExtension(const QString& file, const QString& extension)
{
    const QString dotted = QLatin1Char('.') + extension;
    if (file.endsWith(dotted, Qt::CaseInsensitive))
        return file;
    // "rapport." is a name without an extension, not one with an empty one.
    return (file.endsWith(QLatin1Char('.')) ? file.chopped(1) : file) + dotted;
}

QString askSaveFile(const QString& caption, const QString& filter, const QString& extension, const QString& section)
{
    for (;;) {
        const QString chosen = app().fileDialogs->saveFile(caption, saveStartFolder(section), filter);
        if (chosen.isEmpty())
            return {};
        const QString file = withExtension(chosen, extension);
        app().settings->save(section, folderKey, QFileInfo(file).absolutePath());
        if (file == chosen || !QFileInfo::exists(file))
            return file;
        if (msgBox(QStringLiteral("%1 finnes allerede.\nVil du erstatte den?").arg(QFileInfo(file).fileName()),
                   MsgButtons::YesNo, MsgIcon::Warning, MsgResult::No)
            == MsgResult::Yes)
            return file;
    }
}

}  // namespace vyra
