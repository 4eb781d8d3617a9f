#pragma once
// Qt's own buttons and dialogs in Norwegian. The program's message boxes, input boxes and button
// boxes take their button texts from here; the dialogs Qt draws itself (files, printing) from Qt's
// own translation.

#include <QDialogButtonBox>
#include <QString>

class QMessageBox;
class QInputDialog;

namespace vyra {

// A standard button's text as the program shows it ("&Ja", "&Nei", "Avbryt", "OK", ...); empty for
// a button the program never shows.
QString standardButtonText(QDialogButtonBox::StandardButton button);
// Gives every standard button of the box its Norwegian text.
void useNorwegianButtons(QDialogButtonBox& box);
void useNorwegianButtons(QMessageBox& box);
void useNorwegianButtons(QInputDialog& dialog);

// Installs Qt's own translation for the dialogs Qt draws itself: Bokmål where one is installed, else
// Nynorsk; over it, the program's own bokmål for the texts its file and print dialogs show. Returns
// the name of Qt's translation ("qtbase_nb", "qtbase_nn"), empty when none was found. Called once,
// after the application object exists.
QString loadQtTranslation();

}  // namespace vyra
