#pragma once
// The save dialog of the exports (PDF, CSV): it opens in the folder saved to last, else in the
// user's documents folder where there is one, else in the home folder, always with an empty name;
// a name typed without the export's extension gets it.

#include <QString>

namespace vyra {

// The file name with "." + extension added, unless it already ends in it in any case of letters
// ("rapport" -> "rapport.pdf", "rapport.PDF" stays).
QString withExtension(const QString& file, const QString& extension);

// Asks for the file to save to through the file dialogs seam, opening in the folder kept in the
// settings section (key "SaveFolder") while it exists, else in the user's documents folder while
// that exists, else in the home folder; keeps
// the chosen file's folder there for the next time. A name that got the extension here and names an existing file is only replaced when the
// user agrees (the dialog asked about the name as typed); otherwise the dialog opens again.
// Empty when the user cancelled.
QString askSaveFile(const QString& caption, const QString& filter, const QString& extension,
                    const QString& section);

}  // namespace vyra
