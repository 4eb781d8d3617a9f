/*
 * Runs the dialog's own event loop, returning once it closes.
 */
#include "core/ModalRunner.h"

#include <QDialog>

namespace vyra {

int execModal(QDialog& dialog)
{
    return dialog.exec();
}

}  // namespace vyra
