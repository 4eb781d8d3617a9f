// The booking window's order tab as a user meets it, in a tab control of its own: the customer's
// data it takes over, the chosen technician and days, the pick lists, the save, the ERP invoice
// customer and the sales person.

#include "core/db/Db.h"
#include "support/BookingSeed.h"

#include "booking/NyttOppdragFane.h"
#include "core/AppState.h"
#include "core/Twips.h"
#include "support/ErpFixture.h"
#include "orders/frmAxaptaCust.h"
#include "support/AxaptaPicking.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Gives the entries in display order, so a comparison with an expected list checks both content
// and sorting. An empty combo box gives an empty list.
QStringList oppføringer(const QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

QStringList oppføringer(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// A cell without an item yields an empty string instead of being skipped, so the result has one
// entry per row and list index equals row number.
QStringList kolonne(const QTableWidget* g, int c)
{
    QStringList r;
    for (int row = 0; row < g->rowCount(); ++row)
        r << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return r;
}

// Works through real mouse events, so the list's own signals fire as they do for a user. The
// events go to the viewport because visualItemRect gives viewport coordinates, and the list must
// be visible and laid out for that rectangle to mean anything. The plain click comes first, so the
// row is the current one when the double click arrives.
void dobbeltklikk(QListWidget* l, int rad)
{
    const QRect r = l->visualItemRect(l->item(rad));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace

// Each test first puts its extra rows and settings in place, then calls åpne(), since the tab
// reads the customer's data while it is being opened. After that it drives the widgets by mouse
// and keys and checks the fields, the message texts collected in ts->messages and the database
// rows.
class TstNyttOppdragFane : public QObject, public ProgramFixture {
    Q_OBJECT

    BookingSeed s;
    // Owns the pages added to it, the tab under test included, so resetting it destroys them all.
    std::unique_ptr<QTabWidget> faner;
    // Points into faner and is not an owner. It is valid from åpne() until cleanup().
    NyttOppdragFane* w = nullptr;

    // The tab as the booking window has it after its load, with a technician and day chosen.
    void åpne()
    {
        faner = std::make_unique<QTabWidget>();
        // Page 0 takes the place of the booking tab. The save is expected to switch back to this
        // index, and siteTakenFromTheBookingTabWhenNotHandedOver hangs its site widgets on this
        // page.
        faner->addTab(new QWidget, QStringLiteral("Booke Bok"));
        w = new NyttOppdragFane;
        faner->addTab(w, QStringLiteral("Nytt Oppdrag"));
        faner->resize(twipRect(0, 0, 14900, 8300).size());
        // The three handovers run before the window is shown: customer, then site, then technician
        // and day. Tests that need one of them missing call the same method again with 0 or an
        // invalid date after åpne().
        w->LastKunde(s.kunde, QStringLiteral("Bjørnstad Gård"), QStringLiteral("Storgata 5"));
        w->VelgAnlegg(s.anlegg);
        w->VelgTeknikerOgDag(s.tekniker, QStringLiteral("Ola T"), QDate(2009, 1, 5));
        faner->show();
        QVERIFY(QTest::qWaitForWindowExposed(faner.get()));
        // Called by hand, as no booking window is there to do it. This call brings in the
        // remembered sales person from the settings.
        w->VisesNå();
        faner->setCurrentIndex(1);
    }

    // The type list opens from its button, and the row is found by its text, so the caller does
    // not depend on the sorting. An unknown type gives -1 and fails the check instead of clicking
    // outside the list.
    void velgType(const QString& type)
    {
        QTest::mouseClick(w->VelgTyper, Qt::LeftButton);
        const int rad = oppføringer(w->TypeList).indexOf(type);
        QVERIFY(rad >= 0);
        dobbeltklikk(w->TypeList, rad);
    }

    // Shows the ERP customer picker's window to `act` while it is open, modal.
    void iVelgeren(const std::function<void(frmAxaptaCust*)>& act, bool* åpnet)
    {
        // The zero timer has to be queued before the key press that opens the picker: that key
        // press does not return until the modal window closes, and the window's own event loop is
        // what runs the timer. So `act` must close the window, or the test hangs. `åpnet` is
        // written in either case, false when no picker is up, and must still exist when the timer
        // fires.
        QTimer::singleShot(0, this, [act, åpnet] {
            auto* p = qobject_cast<frmAxaptaCust*>(QApplication::activeModalWidget());
            if (åpnet)
                *åpnet = p != nullptr;
            if (p)
                act(p);
        });
    }

private slots:
    void init()
    {
        // The setup helpers hand back a reason as text, empty on success, so a failed setup shows
        // its cause in the test log.
        QString why = startBookingTest(ts, pdb, s);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &why);
        QVERIFY2(app().ErpConnection, qPrintable(why));
        // An employee ID that would break a statement it was pasted into.
        QVERIFY(!app().ErpConnection->exec(QStringLiteral("INSERT INTO empltable (recid, emplid, name, xebsalesresponsible, "
                                                          "dataareaid) VALUES (8101, 'O''B', 'Olga Brekke', 'S3', 'JWF')")));
        // Every test runs with this right. The refused deletion in
        // saveButtonFollowsTypeDescriptionAndRemark therefore shows that the right alone does not
        // open the order types for deletion.
        app().login.setRight(Right::KanEndreVerdiliste, true);
    }

    void cleanup()
    {
        // The widgets go before the database they work on. The tab is destroyed along with its
        // owner, so the plain pointer is cleared right after.
        faner.reset();
        w = nullptr;
        endProgramDb();
    }

    void takesOverTheCustomersPlacesAndContacts()
    {
        // The older place is inserted first while the expected list starts with the newer one, so
        // the order must come from Opprettet, February before January, and not from the order of
        // insertion.
        db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn, Opprettet) "
                                 "VALUES (?, 5002, 'Åsen & Sønn ANS', '2024-01-02 08:00:00')"),
                  {s.kunde});
        db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn, Opprettet) "
                                 "VALUES (?, 5001, 'Bjørnstad Eiendom AS', '2024-02-01 08:00:00')"),
                  {s.kunde});
        // Belongs to another customer ID and must not turn up in the list.
        db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn) VALUES (?, 5003, 'Annen kunde')"),
                  {s.kunde + 1000});
        // Two persons the contact list must leave out: one marked as deleted and, below, one with
        // a telephone number but no name.
        db().exec(QStringLiteral("INSERT INTO Person (KundeID, Navn, Slettet) VALUES (?, 'Slettet Sara', 1)"), {s.kunde});
        db().exec(QStringLiteral("INSERT INTO Person (KundeID, Telefon) VALUES (?, '11 11 11 11')"), {s.kunde});
        åpne();
        QCOMPARE(oppføringer(w->List1), (QStringList{"Bjørnstad Eiendom AS", "Åsen & Sønn ANS"}));
        // The newest place is preselected, but the ERP customer stays at "0" below: preselecting
        // does not take the place over, that needs the double click.
        QCOMPARE(w->List1->currentRow(), 0);
        QCOMPARE(w->Kunde0->text(), QStringLiteral("Bjørnstad Gård"));
        QCOMPARE(w->Label4->text(), QStringLiteral("Storgata 5"));
        QCOMPARE(oppføringer(w->Combo1), (QStringList{"Per Vaktmester", "Lise Regnskap"}));
        // The contacts are on offer, but none is chosen on the user's behalf.
        QCOMPARE(w->Combo1->currentText(), QString());
        QCOMPARE(w->lblAxapta->text(), QStringLiteral("0"));
        QCOMPARE(w->txtFields4->text(), QStringLiteral("00000"));
        QCOMPARE(w->Label1_3->text(), QStringLiteral("Ola T"));
        // A day from the booking grid is written with a small "jan", one from the month view with
        // "Jan". The tests compare both spellings exactly, which also tells where a text came
        // from.
        QCOMPARE(w->txtFields3->text(), QStringLiteral("Mandag 05 jan 2009"));
        QCOMPARE(w->txtFields10->text(), QStringLiteral("Mandag 05 jan 2009"));
        QVERIFY(!w->Lagre->isEnabled());
        // Filling in the customer, site, technician and day is no change by the user, so closing
        // straight away needs no question.
        QVERIFY(!w->HarEndringer());
        // The check returns its deviations as a list, so an empty list is a pass.
        QCOMPARE(checkWindow(faner.get(), QStringLiteral("NyttOppdragFane")), QStringList());
    }

    void gridChoiceWithoutTechnicianOrDay()
    {
        åpne();
        // Technician 0 leaves the name chosen earlier in place, while an invalid date empties the
        // day fields.
        w->VelgTeknikerOgDag(0, QString(), QDate());
        QCOMPARE(w->Label1_3->text(), QStringLiteral("Ola T"));
        QCOMPARE(w->Label2_3->text(), QString());
        QCOMPARE(w->txtFields3->text(), QString());
        // An empty field reads back as an invalid date, which is how a missing day is told from a
        // real one.
        QVERIFY(!NyttOppdragFane::dagIFelt(w->txtFields10).isValid());
        QVERIFY(!w->HarEndringer());
    }

    void monthViewKeepsTheDaysInOrder_data()
    {
        QTest::addColumn<bool>("valgtDag");
        QTest::addColumn<QString>("knapp");
        QTest::addColumn<QDate>("dag");
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        // Command4 sets the last day and Command5 the first. The first day may never come after
        // the last: the day just picked wins and the other one follows it if needed. Here 9
        // January lies after 5 January, so the first day keeps its old text.
        QTest::newRow("last day after the first") << true << "Command4" << QDate(2009, 1, 9) << "Mandag 05 jan 2009"
                                                  << "Fredag 09 Jan 2009";
        // 2 January lies before the first day, 5 January, so the first day is pulled back to the
        // 2nd and both fields get the month view's spelling.
        QTest::newRow("last day before the first")
            << true << "Command4" << QDate(2009, 1, 2) << "Fredag 02 Jan 2009" << "Fredag 02 Jan 2009";
        // Equal days are in order, so only the picked field is rewritten; the capital "Jan" on one
        // side alone shows that.
        QTest::newRow("last day on the first") << true << "Command4" << QDate(2009, 1, 5) << "Mandag 05 jan 2009"
                                               << "Mandag 05 Jan 2009";
        // The opposite pull: a first day of 7 January pushes the last day from the 5th to the 7th.
        QTest::newRow("first day after the last")
            << true << "Command5" << QDate(2009, 1, 7) << "Onsdag 07 Jan 2009" << "Onsdag 07 Jan 2009";
        // Crosses the year end, so the comparison has to be made on dates and not on the day
        // number or the text: 31 December 2008 is earlier than 5 January 2009.
        QTest::newRow("first day before the last") << true << "Command5" << QDate(2008, 12, 31) << "Onsdag 31 Des 2008"
                                                   << "Mandag 05 jan 2009";
        // An empty field sets no limit and is not filled in from the other one.
        QTest::newRow("first day, last empty") << false << "Command5" << QDate(2009, 1, 7) << "Onsdag 07 Jan 2009" << "";
        QTest::newRow("last day, first empty") << false << "Command4" << QDate(2009, 1, 7) << "" << "Onsdag 07 Jan 2009";
    }

    void monthViewKeepsTheDaysInOrder()
    {
        QFETCH(bool, valgtDag);
        QFETCH(QString, knapp);
        QFETCH(QDate, dag);
        QFETCH(QString, fra);
        QFETCH(QString, til);
        åpne();
        // Calling it again with an invalid date empties both day fields, the starting point of the
        // last two rows.
        if (!valgtDag)
            w->VelgTeknikerOgDag(s.tekniker, QStringLiteral("Ola T"), QDate());
        QTest::mouseClick(w->findChild<QPushButton*>(knapp), Qt::LeftButton);
        QVERIFY(w->Kalender->isVisible());
        w->Kalender->setSelectedDate(dag);
        // Setting the date from code does not send clicked, which the calendar sends only for a
        // mouse click, so the signal is sent by hand.
        emit w->Kalender->clicked(dag);
        QVERIFY(!w->Kalender->isVisible());
        QCOMPARE(w->txtFields3->text(), fra);
        QCOMPARE(w->txtFields10->text(), til);
        // The written text must also read back as a date, month names such as "Des" included. An
        // empty field must not.
        QCOMPARE(NyttOppdragFane::dagIFelt(w->txtFields3).isValid(), !fra.isEmpty());
        QVERIFY(w->HarEndringer());
        // A second press hides the month view, whichever button.
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        QTest::mouseClick(w->Command4, Qt::LeftButton);
        QVERIFY(!w->Kalender->isVisible());
    }

    void saveButtonFollowsTypeDescriptionAndRemark()
    {
        åpne();
        velgType(QStringLiteral("Service"));
        QCOMPARE(w->txtFields6->text(), QStringLiteral("Service"));
        QVERIFY(!w->TypeList->isVisible());
        // A type without a description is not enough to save.
        QVERIFY(!w->Lagre->isEnabled());
        xKeyClicks(w->txtFields0, QStringLiteral("Bytte"));
        QVERIFY(w->Lagre->isEnabled());
        xKeyClicks(w->txtFields7, QStringLiteral("x"));
        QVERIFY(w->Lagre->isEnabled());
        // Emptying the remark turns the button off although type and description are still filled
        // in. The next edit of the description turns it on again.
        xKeyClick(w->txtFields7, Qt::Key_Backspace);
        QVERIFY(!w->Lagre->isEnabled());
        xKeyClicks(w->txtFields0, QStringLiteral(" detektor"));
        QVERIFY(w->Lagre->isEnabled());
        // A ready-made description replaces the typed one.
        QTest::mouseClick(w->VelgBeskrivelser, Qt::LeftButton);
        QCOMPARE(oppføringer(w->BeskrList).first(), QStringLiteral("Ikke Spesifisert"));
        dobbeltklikk(w->BeskrList, 0);
        QCOMPARE(w->txtFields0->toPlainText(), QStringLiteral("Ikke Spesifisert"));
        QVERIFY(!w->BeskrList->isVisible());
        // Order types cannot be deleted here.
        QTest::mouseClick(w->VelgTyper, Qt::LeftButton);
        QCOMPARE(oppføringer(w->TypeList), (QStringList{"Montasje", "Service"}));
        // Row 0 is "Montasje". The key must give the message and leave both types in the table.
        w->TypeList->setCurrentRow(0);
        xKeyClick(w->TypeList, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Det er bare Systemansvarlig som kan slette Oppføringer i listen over OppdragsTyper!"});
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM OppdragsType")).toInt(), 2);
    }

    void savingBooksTheOrderAndGoesBackToTheGrid()
    {
        // Stored before åpne(), since the tab picks up the sales person when it is shown. The
        // order row further down must carry these three values.
        ts->state.settings->save(QStringLiteral("NyttOppdrag"), QStringLiteral("SE"), QStringLiteral("AB"));
        ts->state.settings->save(QStringLiteral("NyttOppdrag"), QStringLiteral("SEN"), QStringLiteral("Anne Berg"));
        ts->state.settings->save(QStringLiteral("NyttOppdrag"), QStringLiteral("SA"), QStringLiteral("S1"));
        // With a start number of 1000 and an existing order numbered 57, the new order must get
        // 1000 and not 58: the start number is a lower bound for the next number.
        db().exec(QStringLiteral("UPDATE Firma SET StartNummer = 1000"));
        db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, Nummer) VALUES (?, 57)"), {s.anlegg});
        åpne();
        // The spy must be connected before the save. The signal's first argument is the new
        // order's ID, which the queries below depend on.
        QSignalSpy lagret(w, &NyttOppdragFane::OppdragLagret);
        velgType(QStringLiteral("Service"));
        // The quotes must reach the table unchanged, which fails if the text is pasted into the
        // SQL statement.
        xKeyClicks(w->txtFields0, QStringLiteral("Bytte 'røykvarsler'"));
        xKeyClicks(w->txtFields1, QStringLiteral("Etter kl 12"));
        w->Combo1->setFocus();
        // The leading blank is deliberate. The order keeps the contact as typed, " Kari Nord",
        // while the customer's contact list gets the trimmed "Kari Nord".
        xKeyClicks(w->Combo1, QStringLiteral(" Kari Nord"));
        xKeyClicks(w->Text2_1, QStringLiteral("977 77 777"));
        QVERIFY(w->HarEndringer());
        QTest::mouseClick(w->Lagre, Qt::LeftButton);

        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(lagret.size(), 1);
        const int id = lagret.first().first().toInt();
        QSqlQuery q = db().query(QStringLiteral("SELECT Nummer, AnleggsID, AvtaltTeknikerID, Utføres, OppdragBeskrivelse, "
                                                "Tidsrom, FAtt, FNavn, FattTlf, Selger, SelgerNavn, SalgsAnsvarlig, "
                                                "Opprettet_AV, DriftsAnsvarlig, AxaptaKunde, ProsjektNummer FROM Oppdrag "
                                                "WHERE ID = ?"),
                                 {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1000);
        QCOMPARE(q.value(1).toInt(), s.anlegg);
        QCOMPARE(q.value(2).toInt(), s.tekniker);
        // The day chosen in the grid is stored as midnight of that day; the time wish is free text
        // in Tidsrom.
        QCOMPARE(dbDateTime(q.value(3)), QDateTime(QDate(2009, 1, 5), QTime(0, 0)));
        const QStringList tekster{q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                                  q.value(7).toString(), q.value(8).toString(), q.value(9).toString(),
                                  q.value(10).toString(), q.value(11).toString(), q.value(12).toString(),
                                  q.value(13).toString(), q.value(14).toString(), q.value(15).toString()};
        // The contact person lands in both FAtt and FNavn. The final "0" and "00000" are the tab's
        // defaults for no ERP customer and no project number.
        QCOMPARE(tekster, (QStringList{"Bytte 'røykvarsler'", "Etter kl 12", " Kari Nord", " Kari Nord", "977 77 777",
                                       "AB", "Anne Berg", "S1", "Kari O'Neill", "KO", "0", "00000"}));
        // Lets go of the finished result set before the next statements run on the same database.
        q = QSqlQuery();
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Person WHERE KundeID = ? AND Navn = 'Kari Nord'"),
                             {s.kunde})
                     .toInt(),
                 1);

        // After a save the user is back on the first tab. The days are emptied so that the next
        // order needs a new choice in the grid, while the description stays for reuse.
        QCOMPARE(faner->currentIndex(), 0);
        QVERIFY(!w->Lagre->isEnabled());
        QVERIFY(!w->HarEndringer());
        QCOMPARE(w->txtFields3->text(), QString());
        QCOMPARE(w->txtFields0->toPlainText(), QStringLiteral("Bytte 'røykvarsler'"));

        // The next order on a new day gets the next number.
        w->VelgTeknikerOgDag(s.tekniker, QStringLiteral("Ola T"), QDate(2009, 1, 6));
        // Type and description are left from the first order, so typing a remark is enough to turn
        // the save button on again.
        xKeyClicks(w->txtFields7, QStringLiteral("Ny"));
        QTest::mouseClick(w->Lagre, Qt::LeftButton);
        QCOMPARE(lagret.size(), 2);
        // One above the number just used, 1000, now that the highest number has passed the start
        // number's bound.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Nummer FROM Oppdrag WHERE ID = ?"), {lagret.at(1).first()}).toInt(), 1001);
        // The contact person is still in the field on the second save, and must be recognized as
        // known instead of being added again.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Person WHERE Navn = 'Kari Nord'")).toInt(), 1);
    }

    // A contact person pasted with a line break or a tab, or of blanks alone: the order and the
    // customer's contacts keep the name on one line, never a name the lists cannot show, and the
    // save says nothing of it. Blanks alone are no name.
    void contactPersonPastedOnOneLine_data()
    {
        QTest::addColumn<QString>("limt");
        QTest::addColumn<QString>("fatt");     // the order's contact person
        QTest::addColumn<QString>("kontakt");  // the customer's new contact; empty: none
        QTest::newRow("one line") << "Kari Nord" << "Kari Nord" << "Kari Nord";
        // CR LF counts as one break and becomes one blank, not two.
        QTest::newRow("CR LF between the names") << "Kari\r\nNord" << "Kari Nord" << "Kari Nord";
        QTest::newRow("LF between the names") << "Kari\nNord" << "Kari Nord" << "Kari Nord";
        QTest::newRow("tab between the names") << "Kari\tNord" << "Kari Nord" << "Kari Nord";
        // The two columns differ here: the order keeps the blank that replaces the line break, the
        // customer's contact is trimmed.
        QTest::newRow("a line break after the name") << "Kari Nord\r\n" << "Kari Nord " << "Kari Nord";
        QTest::newRow("blanks alone") << "   " << "" << "";
        QTest::newRow("a line break alone") << "\r\n" << "" << "";
    }
    void contactPersonPastedOnOneLine()
    {
        QFETCH(QString, limt);
        QFETCH(QString, fatt);
        QFETCH(QString, kontakt);
        const QString før = QStringLiteral("SELECT count(*) FROM Person WHERE KundeID = ?");
        // Counted before the save, so that the rows added by it can be cut out afterwards without
        // knowing how many contacts the seed has.
        const int kontakter = db().scalar(før, {s.kunde}).toInt();
        åpne();
        QSignalSpy lagret(w, &NyttOppdragFane::OppdragLagret);
        velgType(QStringLiteral("Service"));
        xKeyClicks(w->txtFields0, QStringLiteral("Bytte batteri"));
        QGuiApplication::clipboard()->setText(limt);
        w->Combo1->setFocus();
        xKeyClick(w->Combo1, Qt::Key_V, Qt::ControlModifier);
        // Proves that the line break or tab really got into the field. Without this check the rows
        // would pass even if the paste itself had cleaned the text.
        QCOMPARE(w->Combo1->currentText(), limt);
        QTest::mouseClick(w->Lagre, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(lagret.size(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT FAtt FROM Oppdrag WHERE ID = ?"), {lagret.first().first()}).toString(), fatt);
        QCOMPARE(db().scalar(QStringLiteral("SELECT FNavn FROM Oppdrag WHERE ID = ?"), {lagret.first().first()}).toString(), fatt);
        QStringList nye;
        QSqlQuery q = db().query(QStringLiteral("SELECT Navn FROM Person WHERE KundeID = ? ORDER BY ID"), {s.kunde});
        while (q.next())
            nye << q.value(0).toString();
        // Ordered by ID, new persons come last, so the part after the old count is what the save
        // added: one name, or nothing for blanks.
        QCOMPARE(nye.mid(kontakter), kontakt.isEmpty() ? QStringList() : QStringList{kontakt});
    }

    void siteTakenFromTheBookingTabWhenNotHandedOver_data()
    {
        QTest::addColumn<QString>("kilde");
        QTest::addColumn<QStringList>("meldinger");
        QTest::newRow("hidden label of the booking tab") << "AnleggsID" << QStringList{};
        QTest::newRow("site list of the booking tab") << "Anlegg" << QStringList{};
        // Without a site the save gives two messages, the error itself and then the failed save
        // with the order type in it, and no order is written.
        QTest::newRow("no site anywhere")
            << "" << QStringList{"Det oppstod feil -1 Det er ikke valgt noe anlegg.\r\nVed opprettelse av ny Oppdrag",
                                 "Noe gikk galt under lagring av Service!"};
    }

    void siteTakenFromTheBookingTabWhenNotHandedOver()
    {
        QFETCH(QString, kilde);
        QFETCH(QStringList, meldinger);
        åpne();
        // Takes back the site åpne() handed over, so the save has to look for one on the booking
        // tab.
        w->VelgAnlegg(0);
        QWidget* bok = faner->widget(0);
        if (kilde == QLatin1String("AnleggsID")) {
            // The tab finds the site by object name. In the label the ID is the text itself.
            auto* l = new QLabel(QString::number(s.anlegg), bok);
            l->setObjectName(kilde);
        } else if (kilde == QLatin1String("Anlegg")) {
            auto* c = new QComboBox(bok);
            c->setObjectName(kilde);
            // In the list the ID is the item's data and the text is only the name. The first item
            // added to a combo box becomes the current one, so no selection is needed.
            c->addItem(QStringLiteral("Hovedbygg"), s.anlegg);
        }
        velgType(QStringLiteral("Service"));
        xKeyClicks(w->txtFields0, QStringLiteral("Sjekk"));
        QTest::mouseClick(w->Lagre, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE AnleggsID = ?"), {s.anlegg}).toInt(),
                 meldinger.isEmpty() ? 1 : 0);
    }

    void contactShowsThePersonsNumbers_data()
    {
        QTest::addColumn<int>("rad");
        QTest::addColumn<QString>("tlf");
        QTest::addColumn<QString>("mobil");
        // Row 0 is Per Vaktmester and row 1 Lise Regnskap, in the order the contact list shows
        // them.
        QTest::newRow("with numbers") << 0 << "22 11 00 00" << "900 00 001";
        QTest::newRow("without numbers") << 1 << "" << "";
    }

    void contactShowsThePersonsNumbers()
    {
        QFETCH(int, rad);
        QFETCH(QString, tlf);
        QFETCH(QString, mobil);
        åpne();
        // Old text in both fields makes the row without numbers meaningful: the fields must be
        // emptied, not just left alone.
        w->Text2_0->setText(QStringLiteral("gammel"));
        w->Text2_1->setText(QStringLiteral("gammel"));
        w->Combo1->setCurrentIndex(rad);
        // Changing the index from code does not send activated, which stands for a choice by the
        // user, so it is sent separately.
        emit w->Combo1->activated(rad);
        QCOMPARE(w->Text2_0->text(), tlf);
        QCOMPARE(w->Text2_1->text(), mobil);
    }

    void rememberedPlaceBringsTheErpCustomerAndContacts_data()
    {
        QTest::addColumn<int>("axapta");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("kontakter");
        QTest::addColumn<bool>("valgt");
        QTest::addColumn<QString>("kontakt");
        QTest::addColumn<QStringList>("felt");  // account, name, post code, lblAxapta
        // The blanks around account and post code are expected as they stand in the ERP data; this
        // path does not trim them.
        const QStringList bjørnstad{" 10020 ", "Bjørnstad Eiendom AS", " 0155 ", "5001"};
        const QStringList tom{"", "", "", "0"};
        QTest::newRow("no remembered person") << 5001 << "" << QStringList{"Per Bjørnstad", "Lise Lie"} << false << ""
                                              << bjørnstad;
        QTest::newRow("remembered person among the contacts")
            << 5001 << "Lise Lie" << QStringList{"Per Bjørnstad", "Lise Lie"} << true << "Lise Lie" << bjørnstad;
        // The remembered name is matched with regard to case. "lise lie" selects no contact, yet
        // is still shown as the typed text.
        QTest::newRow("remembered person in other case")
            << 5001 << "lise lie" << QStringList{"Per Bjørnstad", "Lise Lie"} << false << "lise lie" << bjørnstad;
        // A remembered person is shown even when the ERP customer has no contacts to choose from.
        QTest::newRow("customer without contacts") << 5003 << "Ola" << QStringList{} << false << "Ola"
                                                   << QStringList{"10022", "Bjerke Bakeri", "0155", "5003"};
        // Used as a LIKE pattern, "20%" would match every account starting with 20. Only this
        // account's own contact may come back.
        QTest::newRow("account number with a wildcard")
            << 5101 << "" << QStringList{"Pia Prosent"} << false << "" << QStringList{"20%", "Prosent Partner AS", "0155", "5101"};
        QTest::newRow("account number with an apostrophe")
            << 5103 << "" << QStringList{"Olav Apostrof"} << false << "" << QStringList{"30'1", "O'Brien Bygg", "0155", "5103"};
        // If the ERP customer no longer exists, nothing is taken over: the fields stay empty,
        // lblAxapta stays "0" and the remembered person is not shown either.
        QTest::newRow("ERP customer gone") << 5999 << "Ola" << QStringList{} << false << "" << tom;
    }

    void rememberedPlaceBringsTheErpCustomerAndContacts()
    {
        QFETCH(int, axapta);
        QFETCH(QString, person);
        QFETCH(QStringList, kontakter);
        QFETCH(bool, valgt);
        QFETCH(QString, kontakt);
        QFETCH(QStringList, felt);
        db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn, Person) VALUES (?, ?, 'Sted', ?)"),
                  {s.kunde, axapta, person});
        // A person whose ID equals the ERP contact's record ID: an ERP contact is never looked up
        // as this person.
        db().exec(QStringLiteral("INSERT INTO Person (ID, KundeID, Navn, Telefon, MobilTlf) "
                                 "VALUES (9002, ?, 'Feil Person', '66 66 66 66', '666 66 666')"),
                  {s.kunde + 1000});
        åpne();
        dobbeltklikk(w->List1, 0);
        QCOMPARE(ts->messages->texts(), QStringList());
        // In the order the ERP database returns them.
        QStringList funnet = oppføringer(w->Combo1);
        // The expected list is sorted the same way, so the comparison checks which contacts came
        // and not their order.
        std::sort(funnet.begin(), funnet.end());
        std::sort(kontakter.begin(), kontakter.end());
        QCOMPARE(funnet, kontakter);
        QCOMPARE(w->Combo1->currentIndex() >= 0, valgt);
        QCOMPARE(w->Combo1->currentText(), kontakt);
        QCOMPARE((QStringList{w->txtFields2->text(), w->txtFields18->text(), w->txtFields13->text(), w->lblAxapta->text()}),
                 felt);
        // Contacts from the ERP database bring no telephone numbers, whether or not one was
        // selected for the user.
        QCOMPARE(w->Text2_0->text(), QString());
        QCOMPARE(w->Text2_1->text(), QString());
        if (!kontakter.isEmpty()) {
            emit w->Combo1->activated(kontakter.size() - 1);
            QCOMPARE(w->Text2_0->text(), QString());
        }
    }

    void rememberedPlaceWithoutSelectionOrErp()
    {
        db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn) VALUES (?, 5001, 'Sted')"),
                  {s.kunde});
        åpne();
        // Below the entries: nothing chosen, only the contact list is emptied.
        w->List1->clearSelection();
        // Five pixels above the lower edge is below the single entry, so the double click hits no
        // row.
        QTest::mouseDClick(w->List1->viewport(), Qt::LeftButton, {}, QPoint(5, w->List1->viewport()->height() - 5));
        QCOMPARE(w->Combo1->count(), 0);
        QCOMPARE(w->lblAxapta->text(), QStringLiteral("0"));
        QCOMPARE(ts->messages->texts(), QStringList());

        app().ErpConnection.reset();
        // Loading the customer again refills the contact list emptied above, which gives the last
        // check something to lose.
        w->LastKunde(s.kunde, QStringLiteral("Bjørnstad Gård"), QStringLiteral("Storgata 5"));
        dobbeltklikk(w->List1, 0);
        QCOMPARE(ts->messages->texts(), QStringList{"Axapta base er Off-Line!"});
        // Without the ERP connection the double click stops at the message, and the customer's own
        // two contacts stay in the list.
        QCOMPARE(w->Combo1->count(), 2);
    }

    void searchPicksTheInvoiceCustomer()
    {
        åpne();
        // Set before the search so the checks below can show that picking an invoice customer
        // leaves the contact person and the contact list alone, unlike a double click on a
        // remembered place.
        w->Combo1->setEditText(QStringLiteral("Per Vaktmester"));
        xKeyClicks(w->Text4, QStringLiteral("bjø"));
        bool åpnet = false;
        QStringList kontoer;
        QStringList kuttet;
        iVelgeren(
            [&](frmAxaptaCust* p) {
                kontoer = kolonne(p->AxaptaGrid, 2);
                // Without widths of the user's own, name and address show whole while the grid
                // has room for them, and every column stays within it.
                const QAbstractItemView* v = p->AxaptaGrid;
                int sum = 0;
                for (int c = 1; c < p->AxaptaGrid->columnCount(); ++c) {
                    // Collects both ways of failing in one list: a column narrower than its
                    // content, by its heading, and a total wider than the visible area.
                    sum += p->AxaptaGrid->columnWidth(c);
                    if (p->AxaptaGrid->columnWidth(c) < v->sizeHintForColumn(c))
                        kuttet << p->AxaptaGrid->horizontalHeaderItem(c)->text();
                }
                if (sum > p->AxaptaGrid->viewport()->width())
                    kuttet << QStringLiteral("wider than the grid");
                p->AxaptaGrid->setCurrentCell(0, 3);
                p->AxaptaGrid->selectRow(0);
                // Return picks the row and closes the window, which ends the modal loop and lets
                // the key press in Text4 return.
                xKeyClick(p->AxaptaGrid, Qt::Key_Return);
            },
            &åpnet);
        xKeyClick(w->Text4, Qt::Key_Return);
        // Guards the checks below: had no picker opened, the two lists would be empty only because
        // nothing had filled them.
        QVERIFY(åpnet);
        QCOMPARE(kontoer, QStringList{" 10020 "});
        QCOMPARE(kuttet, QStringList());
        QCOMPARE(w->txtFields2->text(), QStringLiteral(" 10020 "));
        QCOMPARE(w->txtFields18->text(), QStringLiteral("Bjørnstad Eiendom AS"));
        QCOMPARE(w->txtFields11->toPlainText(), QStringLiteral("Postboks 12 Sentrum\nKirkegata 5"));
        // The post code arrives here without blanks, while the account number keeps them. The
        // double click on a remembered place gives both with blanks.
        QCOMPARE(w->txtFields13->text(), QStringLiteral("0155"));
        QCOMPARE(w->Label2_1->text(), QStringLiteral("OSLO"));
        QCOMPARE(w->lblAxapta->text(), QStringLiteral("5001"));
        QCOMPARE(w->Text4->text(), QStringLiteral("bjø"));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Per Vaktmester"));
        QCOMPARE(oppføringer(w->Combo1), (QStringList{"Per Vaktmester", "Lise Regnskap"}));

        // Closed without a pick: the fields stay.
        iVelgeren([](frmAxaptaCust* p) { xKeyClick(p, Qt::Key_Escape); }, &åpnet);
        // The same search once more, this time left with Escape.
        xKeyClick(w->Text4, Qt::Key_Return);
        QVERIFY(åpnet);
        QCOMPARE(w->lblAxapta->text(), QStringLiteral("5001"));

        // The save books the order on the ERP customer and remembers it for this customer.
        velgType(QStringLiteral("Montasje"));
        xKeyClicks(w->txtFields0, QStringLiteral("Ny sentral"));
        QTest::mouseClick(w->Lagre, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(db().scalar(QStringLiteral("SELECT AxaptaKunde FROM Oppdrag WHERE OppdragsType = 'Montasje'")).toInt(), 5001);
        // Stored under the customer's ID, the row åpne() reads for the list of remembered places.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Navn FROM SisteFakturaSted WHERE AnleggsID = ? AND AxaptaID = 5001"),
                             {s.kunde})
                     .toString(),
                 QStringLiteral("Bjørnstad Eiendom AS"));
        // The ERP customer stays chosen after the save, as the description does, ready for the
        // next order.
        QCOMPARE(w->lblAxapta->text(), QStringLiteral("5001"));
    }

    // One Enter in the search window picks once: the release of the Enter that picks and closes it
    // goes to the search field, which has the focus again, and must not search a second time.
    void enterPicksOnce_data() { addPickRows(); }
    void enterPicksOnce()
    {
        åpne();
        // The lambda is how the shared check sees the result of a pick in this window: the ERP
        // customer's ID in lblAxapta.
        expectOnePick(w->Text4, [this] { return w->lblAxapta->text(); });
    }

    void searchRefusedWhenBlankOrOffline_data()
    {
        QTest::addColumn<bool>("erp");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QStringList>("meldinger");
        // A search text of blanks alone is dropped without a message; a missing connection is
        // reported.
        QTest::newRow("blank") << true << "   " << QStringList{};
        QTest::newRow("off-line") << false << "bjø" << QStringList{"Kan ikke søke!\nAxapta Off-Line!"};
    }

    void searchRefusedWhenBlankOrOffline()
    {
        QFETCH(bool, erp);
        QFETCH(QString, tekst);
        QFETCH(QStringList, meldinger);
        åpne();
        if (!erp)
            app().ErpConnection.reset();
        xKeyClicks(w->Text4, tekst);
        bool åpnet = false;
        // Closes the picker should it open after all, so that a failure shows up in the check
        // below and not as a hanging test.
        iVelgeren([](frmAxaptaCust* p) { p->close(); }, &åpnet);
        xKeyClick(w->Text4, Qt::Key_Return);
        // With no modal loop running, nothing has run the timer yet. This lets it fire while
        // `åpnet` still exists, so that false is a real observation.
        QCoreApplication::processEvents();
        QVERIFY(!åpnet);
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(w->lblAxapta->text(), QStringLiteral("0"));
    }

    void salesPersonSearch_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QStringList>("idListe");
        // The search goes by the start of the employee ID, regardless of case: "A" finds AB and
        // AK, "b" finds BH.
        QTest::newRow("one letter") << "A" << QStringList{"AB", "AK"};
        QTest::newRow("two letters") << "AK" << QStringList{"AK"};
        QTest::newRow("lower case") << "b" << QStringList{"BH"};
        QTest::newRow("an apostrophe") << "O'" << QStringList{"O'B"};
        QTest::newRow("no match") << "Q" << QStringList{};
        QTest::newRow("other company's employee") << "AX" << QStringList{};
    }

    void salesPersonSearch()
    {
        QFETCH(QString, tekst);
        QFETCH(QStringList, idListe);
        åpne();
        w->Selger->setFocus();
        xKeyClicks(w->Selger, tekst);
        QCOMPARE(ts->messages->texts(), QStringList());
        // A search without hits hides the grid instead of showing it empty. With hits the first
        // row is current, ready for Enter.
        QCOMPARE(w->SelgerGrid->isVisible(), !idListe.isEmpty());
        if (!idListe.isEmpty()) {
            QCOMPARE(kolonne(w->SelgerGrid, 1), idListe);
            QCOMPARE(w->SelgerGrid->currentRow(), 0);
        }
    }

    void salesPersonTakenWithTheKeys()
    {
        åpne();
        w->Selger->setFocus();
        // A letter has to be typed first: a backspace in an empty field changes no text and would
        // start no search.
        xKeyClick(w->Selger, Qt::Key_A);
        xKeyClick(w->Selger, Qt::Key_Backspace);  // cleared: every employee of the company
        QCOMPARE(kolonne(w->SelgerGrid, 1), (QStringList{"AB", "AK", "BH", "O'B"}));
        // The arrow keys work from the search field and wrap around: Up from row 0 goes to row 3,
        // the last of four, and Down from there to row 0.
        xKeyClick(w->Selger, Qt::Key_Up);
        QCOMPARE(w->SelgerGrid->currentRow(), 3);
        xKeyClick(w->Selger, Qt::Key_Down);
        QCOMPARE(w->SelgerGrid->currentRow(), 0);
        // From row 0 the keys go to 1, 2 and back to 1, which is AK.
        xKeyClick(w->Selger, Qt::Key_Down);
        xKeyClick(w->Selger, Qt::Key_Down);
        xKeyClick(w->Selger, Qt::Key_Up);
        QCOMPARE(w->SelgerGrid->currentRow(), 1);
        xKeyClick(w->Selger, Qt::Key_Return);
        QVERIFY(!w->SelgerGrid->isVisible());
        QCOMPARE((QStringList{w->lblSelger->text(), w->LblSelgerNavn->text(), w->lblSalgsAnsvarlig->text()}),
                 (QStringList{"AK", "Arne Kvam", "S2"}));
        SettingsStore& st = *app().settings;
        // Taking a sales person stores ID, name and responsible at once, without waiting for an
        // order to be saved.
        QCOMPARE((QStringList{st.get("NyttOppdrag", "SE"), st.get("NyttOppdrag", "SEN"), st.get("NyttOppdrag", "SA")}),
                 (QStringList{"AK", "Arne Kvam", "S2"}));
        QCOMPARE(w->Selger->text(), QString());
        // Enter with the list hidden takes nothing; typing never clears the labels.
        xKeyClick(w->Selger, Qt::Key_Return);
        xKeyClicks(w->Selger, QStringLiteral("Q"));
        QCOMPARE(w->lblSelger->text(), QStringLiteral("AK"));
        // Leaving the field hides the list.
        xKeyClick(w->Selger, Qt::Key_Backspace);
        // The emptied field searches again and brings the whole list back, so there is something
        // for the loss of focus to hide.
        QVERIFY(w->SelgerGrid->isVisible());
        w->txtFields4->setFocus();
        QVERIFY(!w->SelgerGrid->isVisible());
        QCOMPARE(w->lblSelger->text(), QStringLiteral("AK"));

        // Another tab of the window picks it up again from the settings.
        auto* neste = new NyttOppdragFane;
        faner->addTab(neste, QStringLiteral("Neste"));
        // The new page is given no customer; showing it is enough to read the sales person from
        // the settings.
        neste->VisesNå();
        QCOMPARE(neste->LblSelgerNavn->text(), QStringLiteral("Arne Kvam"));
    }

    void salesPersonSearchOffline()
    {
        åpne();
        app().ErpConnection.reset();
        w->Selger->setFocus();
        xKeyClicks(w->Selger, QStringLiteral("AB"));
        // One message per letter typed, as every change of the text starts a search of its own.
        QCOMPARE(ts->messages->texts(), (QStringList{"Axapta base er Off-Line!", "Axapta base er Off-Line!"}));
        QVERIFY(!w->SelgerGrid->isVisible());
    }

    void changesThatCountForTheClosingQuestion_data()
    {
        QTest::addColumn<QString>("felt");
        QTest::addColumn<bool>("teller");
        QTest::newRow("time text in the order frame") << "txtFields_1" << true;
        QTest::newRow("mobile in the place frame") << "Text2_1" << true;
        QTest::newRow("contact person") << "Combo1" << true;
        // The ERP search text is the one field here that does not count: it is only a means of
        // finding a customer and is not part of the order.
        QTest::newRow("ERP search text") << "Text4" << false;
        QTest::newRow("sales person search") << "Selger" << true;
    }

    void changesThatCountForTheClosingQuestion()
    {
        QFETCH(QString, felt);
        QFETCH(bool, teller);
        app().ErpConnection.reset();  // the sales person search stays quiet about it
        åpne();
        // Looked up by object name, which can differ from the member's name: the time text is
        // txtFields1 in the code but "txtFields_1" as an object.
        QWidget* f = w->findChild<QWidget*>(felt);
        QVERIFY(f);
        f->setFocus();
        xKeyClicks(f, QStringLiteral("9"));
        QCOMPARE(w->HarEndringer(), teller);
    }
};

// Runs the private slots as tests, with init() and cleanup() around each data row, so every row
// starts from a fresh database and a new tab.
QTEST_MAIN(TstNyttOppdragFane)
#include "tst_nyttoppdragfane.moc"
