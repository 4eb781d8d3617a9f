// The grids' common filling, the customer record and the search for a customer.
#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/ValueLists.h"
#include "customers/FinnRecord.h"
#include "customers/frmKundeIntern.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

bool frmKunde::fyllGrid(QTableWidget* grid, const QString& sql, const QVariantList& params,
                        const QStringList& dateColumns)
{
    if (const DbError e = fillGridFromQuery(grid, app().db(), sql, params, dateColumns)) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    const Kolonnebredder* bredder = grid == PersonGrid    ? &kPersonBredder
                                  : grid == ServiceGrid ? &kServiceBredder
                                  : grid == AnleggGrid  ? &kAnleggBredder
                                                        : nullptr;
    if (!bredder || grid->columnCount() == 0)
        return true;
    grid->setColumnHidden(0, true);
    if (grid == ServiceGrid)
        for (int c = 1; c <= bredder->til && c < grid->columnCount(); ++c)
            grid->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lesBredder(grid, *bredder);
    return true;
}

void frmKunde::tomGrid(QTableWidget* grid)
{
    grid->setRowCount(0);
}

int frmKunde::valgtRad(QTableWidget* grid) const
{
    const auto rows = grid->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return grid->rowCount() > 0 && grid->currentRow() >= 0 ? grid->currentRow() : -1;
}

QString frmKunde::celle(QTableWidget* grid, int row, int col) const
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

// ---------------------------------------------------------------------------------------------
// Customer record

bool frmKunde::lagreKunde()
{
    return !hasRight(Right::KanEndreKunde) || SaveFormRecordOrStay(this, m_aktivKundeId, QStringLiteral("Kunde"), true);
}

bool frmKunde::lagreAnlegg()
{
    return m_anleggId == 0 || !hasRight(Right::KanEndreKunde)
        || SaveFormRecordOrStay(this, m_anleggId, QStringLiteral("Anlegg"), true);
}

bool frmKunde::lagreVist()
{
    return lagreKunde() && lagreAnlegg();
}

bool frmKunde::HentKunde(int ID)
{
    // The customer on screen is saved, with the question, before it is read again: the same
    // customer found again would otherwise replace what was typed. A save that failed keeps this
    // customer and the edits on screen.
    if (!lagreVist())
        return false;
    visKunde(ID);
    return true;
}

void frmKunde::visKunde(int ID)
{
    m_aktivKundeId = ID;
    LblID->setText(QString::number(ID));
    // A customer that cannot be read is shown empty and read-only, with nothing to save, rather
    // than with the fields of the one before.
    const DbError e = LoadFormRecord(this, ID, QStringLiteral("Kunde"));
    if (e) {
        ClearFormRecord(this, QStringLiteral("Kunde"));
        m_aktivKundeId = 0;
        LblID->setText(QStringLiteral("0"));
    }
    SetFormRecordReadOnly(this, QStringLiteral("Kunde"), bool(e));
    if (e)
        msgBox(RecordLoadFailedText(QStringLiteral("Kunde"), ID, e), MsgButtons::Ok, MsgIcon::Critical);
    m_personerHentet = false;
    m_anleggHentet = false;
    if (e) {
        // A customer that could not be read has nothing listed, and is not read again only to be
        // told twice.
        tomGrid(PersonGrid);
        tomGrid(AnleggGrid);
        tomAnlegg();
        m_personerHentet = true;
        m_anleggHentet = true;
    } else {
        Hentpersoner();
        // A list that could not be read has been told; the next one would only tell it again.
        if (m_personerHentet) {
            HentAnleggene();
        } else {
            tomGrid(AnleggGrid);
            tomAnlegg();
        }
    }
    Text1->clear();
    HentDok();
}

void frmKunde::Hentpersoner()
{
    if (m_personerHentet)
        return;
    // A list that could not be read is read again at the next asking.
    m_personerHentet = fyllGrid(PersonGrid, personerSql(), {Check1->isChecked() ? 1 : 0, m_aktivKundeId});
}

void frmKunde::oppdaterPersoner()
{
    m_personerHentet = false;
    Hentpersoner();
}

void frmKunde::FinnKunde(const QString& Retning)
{
    if (!m_stegLest)
        lesStegRekkefolge();
    if (m_navigasjon.isEmpty())
        return;
    if (lagreKunde())
        HentKunde(m_navigasjon.step(m_aktivKundeId, Retning == QLatin1String("Neste")));
}

void frmKunde::Text1_KeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QString text = Text1->text().trimmed();
    // Only a whole number is an order number; other text is left alone.
    bool ok = false;
    const int nr = text.toInt(&ok);
    if (text.isEmpty() || !ok || nr == 0)
        return;
    if (!lagreKunde())
        return;
    int kundeId = 0;
    int anleggId = 0;
    DbError e;
    if (!finnOppdrag(app().db(), nr, &kundeId, &anleggId, &e)) {
        // A read that failed knows nothing of the order: "does not exist" would have it booked again.
        if (e)
            msgBox(RecordLoadFailedText(QStringLiteral("Oppdrag"), nr, e), MsgButtons::Ok, MsgIcon::Critical);
        else
            msgBox(QStringLiteral("Oppdrag nr: ") + Text1->text() + QStringLiteral(" eksisterer ikke"));
        return;
    }
    if (!HentKunde(kundeId))
        return;
    velgAnleggRad(anleggId);
    AnleggGrid_Click();
    velgOppdragRad(nr);
    Text1->setText(QString::number(nr));
    Text1->setCursorPosition(Text1->text().size());
}

void frmKunde::command3_Click()
{
    if (msgBox(QStringLiteral("Sikker du vil lage NY kunde?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    // The customer on screen is saved, or kept with its edits, before the new one exists.
    if (!lagreVist())
        return;
    const int id = InsertAndGetId(
        QStringLiteral("insert into Kunde (Navn, Opprettet, Opprettet_av, Kategori) values ('Ny Kunde', getdate(), ?, ?)"),
        {app().login.AktivBrukerNavn, Label5[1]->text()}, QStringLiteral("Kunde"));
    if (id <= 0)
        return;
    // What the user did not let be saved is left behind with the customer it belonged to.
    visKunde(id);
    auto* navn = qobject_cast<QLineEdit*>(txtFields.value(2));
    navn->setFocus();
    navn->selectAll();
}

void frmKunde::Command4_Click(int index)
{
    if (List1->isVisible()) {
        List1->setVisible(false);
        return;
    }
    static const char* codes[] = {"FOR", "KKA", "KAN", "BRA"};
    List1->setProperty("Tag", QString::fromLatin1(codes[index]));
    const QPoint at = Label5[index]->mapTo(List1->parentWidget(), QPoint(0, Label5[index]->height()));
    List1->move(at.x() + twipsToPixels(100), at.y());
    HentVerdiliste(List1);
    List1->raise();
    List1->setVisible(true);
}

void frmKunde::List1_DblClick()
{
    const QString type = List1->property("Tag").toString();
    const int field = type == QLatin1String("FOR") ? 0 : type == QLatin1String("KKA") ? 1 : type == QLatin1String("KAN") ? 2 : 3;
    if (QListWidgetItem* it = List1->currentItem()) {
        Label5[field]->setText(it->text());
        Label5[field]->setProperty(kDataChanged, true);
    }
    List1->setVisible(false);
}

void frmKunde::List1_KeyUp(int key)
{
    if (!hasRight(Right::KanEndreVerdiliste)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å endre Verdiliste"));
        return;
    }
    if (key == Qt::Key_Insert)
        NyVerdi(List1);
    else if (key == Qt::Key_Delete)
        SlettVerdi(List1);
}

void frmKunde::txtFields_Change(int index)
{
    QWidget* w = txtFields.value(index);
    if (index == 5) {
        Label1->setText(HentPostSted(ControlText(w)));
    } else if (index == 9 || index == 17) {
        auto* p = static_cast<QPlainTextEdit*>(w);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Base, p->toPlainText().trimmed().isEmpty() ? QColor(Qt::white) : QColor(255, 0, 0));
        p->setPalette(pal);
    }
}

}  // namespace vyra
