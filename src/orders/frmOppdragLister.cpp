// The pick lists of order types, descriptions and technicians, and the keys the window answers.
#include "orders/frmOppdrag.h"

#include "core/AppState.h"
#include "core/ValueLists.h"
#include "people/PersonLists.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>

namespace vyra {

void frmOppdrag::VelgTyper_Click()
{
    BeskrList->setVisible(false);
    if (TypeList->isVisible()) {
        TypeList->setVisible(false);
        return;
    }
    TypeList->raise();
    FyllOppdragsTyper(TypeList);
    TypeList->setVisible(true);
    TypeList->setFocus();
}

void frmOppdrag::TypeList_DblClick()
{
    if (QListWidgetItem* item = TypeList->currentItem())
        settTekst(6, item->text());
    TypeList->setVisible(false);
}

void frmOppdrag::VelgBeskrivelser_Click()
{
    TypeList->setVisible(false);
    if (BeskrList->isVisible()) {
        BeskrList->setVisible(false);
        return;
    }
    BeskrList->raise();
    BeskrList->setVisible(true);
    HentVerdiliste(BeskrList);
    BeskrList->setFocus();
}

void frmOppdrag::BeskrList_DblClick()
{
    if (QListWidgetItem* item = BeskrList->currentItem())
        settTekst(0, item->text());
    BeskrList->setVisible(false);
}

void frmOppdrag::VisPListe_Click()
{
    HentTeknikerListe(PersonList);
    if (PersonList->isVisible() && m_personListeTag == 1) {
        PersonList->setVisible(false);
        return;
    }
    PersonList->move(Label1[1]->pos());
    PersonList->resize(Label1[1]->width(), PersonList->height());
    m_personListeTag = 1;
    PersonList->setVisible(true);
    PersonList->setFocus();
    PersonList->raise();
}

void frmOppdrag::PersonList_DblClick()
{
    if (QListWidgetItem* item = PersonList->currentItem())
        if (m_personListeTag == 1)
            settEtikett(Label2[1], QString::number(item->data(Qt::UserRole).toInt()));
    PersonList->setVisible(false);
}

void frmOppdrag::listeTast(QListWidget* list, int key)
{
    if (key != Qt::Key_Insert && key != Qt::Key_Delete)
        return;
    if (list == TypeList) {
        if (key == Qt::Key_Insert)
            LagNyOppdragsType(TypeList);
        else
            msgBox(QStringLiteral("Det er bare Systemansvarlig som kan slette Oppføringer i listen over OppdragsTyper!"));
    } else if (list == BeskrList) {
        if (key == Qt::Key_Insert)
            NyVerdi(BeskrList);
        else
            SlettVerdi(BeskrList);
    } else if (list == PersonList) {
        msgBox(QStringLiteral("Endringer av Personer må gjøres i Hovedmeny-Personer"), MsgButtons::Ok, MsgIcon::Information);
    }
}

bool frmOppdrag::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == TypeList || watched == BeskrList || watched == PersonList) {
            listeTast(static_cast<QListWidget*>(watched), key);
        } else if (watched == Text4 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The search runs on the press (below): the release of the picker's Enter lands here.
            return true;
        } else if (watched == List1 && key == Qt::Key_Delete) {
            List1_Delete();
        } else if (watched == Selger) {
            Selger_KeyUp(key);
        } else if (watched == Mgrid && key == Qt::Key_Delete) {
            Mgrid_Delete();
        }
    } else if (event->type() == QEvent::KeyPress && (watched == TypeList || watched == BeskrList || watched == PersonList)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter picks, as a double-click does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == TypeList)
                TypeList_DblClick();
            else if (watched == BeskrList)
                BeskrList_DblClick();
            else
                PersonList_DblClick();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched == Text4) {
        // On the press, as the picker picks: the picker's Enter closes it on its press, and its
        // release, arriving here, must not search again.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat())
                Text4_Enter();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && watched == Selger) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is swallowed; the arrows move in the list, not in the box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
    } else if (event->type() == QEvent::FocusIn
               && (watched == txtFields[3] || watched == txtFields[2] || watched == txtFields[4])) {
        // Only as the user enters the field: the window given back to him (after a box that
        // refused what the field holds, say) leaves what it held before he typed.
        const Qt::FocusReason hvorfor = static_cast<QFocusEvent*>(event)->reason();
        if (hvorfor != Qt::ActiveWindowFocusReason && hvorfor != Qt::PopupFocusReason)
            huskDato(watched == txtFields[3] ? 3 : watched == txtFields[2] ? 2 : 4);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == Selger)
            Timer1->start();
        else if (watched == txtFields[3])
            txtFields_LostFocus(3);
        else if (watched == txtFields[2])
            txtFields_LostFocus(2);
        // Only a move within the window: a question or the picker's calendar in front of it leaves
        // the done date to the save, which asks the same rule.
        else if (watched == txtFields[4] && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
                 && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            txtFields_LostFocus(4);
    } else if (event->type() == QEvent::MouseButtonPress && (watched == chkFakturert || watched == ChkGodkjenne)
               && !static_cast<QCheckBox*>(watched)->isEnabled()) {
        const QString hvorfor = merkeNektet(static_cast<QCheckBox*>(watched));
        if (!hvorfor.isEmpty())
            msgBox(hvorfor);
        return true;
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == Label13) {
        Label13_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}


}  // namespace vyra
