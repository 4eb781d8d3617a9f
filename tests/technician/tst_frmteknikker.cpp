// The technician window as a technician and a supervisor meet it: the own open orders and their
// order, the card and when it may be edited, saving, the status boxes with the follow-up order on
// the next working day, acting as another technician, the tabs, the openers and closing.

#include "core/db/Db.h"
#include "support/ColumnDrag.h"
#include "support/TeknikerSeed.h"

#include "support/OrderSeed.h"

#include "core/AppState.h"
#include "core/NorwegianLocale.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ErpFixture.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/TestDb.h"
#include "support/KostnaderValg.h"
#include "support/XKeys.h"
#include "technician/Kostnader.h"
#include "technician/frmKostnader.h"
#include "technician/frmTeknikker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Reads the headings from the model, so it serves the list as well as the QTableWidget grids.
// Hidden columns are included, as they are still part of the model.
QStringList overskrifter(const QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    QStringList r;
    for (int c = 0; c < m->columnCount(); ++c)
        r << m->headerData(c, Qt::Horizontal).toString();
    return r;
}

QStringList ider(std::initializer_list<int> ids)
{
    QStringList r;
    for (int id : ids)
        r << QString::number(id);
    return r;
}

// A costs window as the opener sees it: it records the tag and the order it was given.
class KostnaderDummy : public QWidget, public CostsWindowHandOver {
    Q_OBJECT
public:
    // Stays -1 until the opener hands over an order, so a test can tell no call at all from a call
    // with 0.
    int oppdrag = -1;
    void HentBilLagerNr(int id) override { oppdrag = id; }
};

}  // namespace

// Each test has a user logged in before the window opens, works the window through the helpers
// below, and compares the controls, the recorded messages and the columns read straight from the
// database. Answers to questions must be queued before the step that raises them, since the
// question is answered while that step runs.
class TstFrmTeknikker : public QObject, public ProgramFixture {
    Q_OBJECT

    TeknikerSeed s;
    QPointer<frmTeknikker> w;

    // The column name is put into the SQL text, because only values can be bound; the id is bound.
    // The result is null for a column without a value, which tests use to see that no time was
    // written.
    QVariant felt(const QString& kolonne, int id)
    {
        return db().scalar(QStringLiteral("select %1 from Oppdrag where ID = ?").arg(kolonne), {id});
    }

    // Must run before apne, as the title and the list follow from the user logged in. Rights are
    // names parted by blanks, "Supervisor KanEndredok" giving two. They are only added, so rights
    // from an earlier call in the same test stay.
    void loggInn(int id, const QString& navn, const QString& rettigheter = {})
    {
        app().login.AktivBrukerID = id;
        app().login.AktivBrukerNavn = navn;
        for (const QString& r : rettigheter.split(' ', Qt::SkipEmptyParts))
            app().login.setRight(r, true);
    }

    // The cast gives null when the window did not open or is of another type, so tests wrap the
    // call in QVERIFY before they use the window.
    frmTeknikker* apne()
    {
        w = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
        return w;
    }

    // The answers are queued first, because a changed card asks about saving while close runs. The
    // pointer turns null if closing has already destroyed the window, and delete then does
    // nothing; otherwise the window goes here.
    void lukk(const QList<MsgResult>& svar = {})
    {
        for (MsgResult r : svar)
            ts->messages->answers.enqueue(r);
        if (w)
            w->close();
        delete w;
    }

    // The row of the order in the list, made current as a click would.
    void velg(int id)
    {
        // The row is found by the id in column 0, which is hidden and cannot be clicked, so the
        // click goes to column 2 of the same row. Leaving a changed card asks about saving, so the
        // test must have queued its answer by then. A check that fails here ends only this helper.
        const int rad = int(kolonne(w->SGrid, 0).indexOf(QString::number(id)));
        QVERIFY2(rad >= 0, qPrintable(QStringLiteral("order %1 not listed").arg(id)));
        const QRect r = w->SGrid->visualRect(w->SGrid->model()->index(rad, 2));
        QTest::mouseClick(w->SGrid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w->AktivtOppdragID, id);
    }

    // Clicks the middle of the heading, since a press near its edge would size the column instead
    // of sorting. sectionViewportPosition takes the scrolling into account, which the plain
    // section position would not.
    void klikkOverskrift(int kolonneNr)
    {
        QHeaderView* h = w->SGrid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(kolonneNr) + h->sectionSize(kolonneNr) / 2, h->height() / 2));
    }

    // A check box takes clicks on its box and text only.
    static void klikk(QCheckBox* boks) { QTest::mouseClick(boks, Qt::LeftButton, {}, QPoint(6, boks->height() / 2)); }

    // Gives null for a field of another widget type, so it may be used only for multi-line fields,
    // here numbers 0 and 7.
    QPlainTextEdit* flerlinje(int i) { return qobject_cast<QPlainTextEdit*>(w->txtFields[i]); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("VYRA");
        QCoreApplication::setApplicationName("VYRA");
        useNorwegianLocale();  // as the program does at start-up, whatever the machine's locale
    }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedTeknikere(app().db());
        // The program's clock stands still at this moment, a Wednesday. Closing times can
        // therefore be compared exactly, and the next working day is counted from here unless a
        // test sets another day.
        ts->clock->current = QDateTime(QDate(2010, 3, 31), QTime(10, 15));
        // Only the technician window is registered. A test that needs a window opened from it
        // registers that one itself, and menusOfATechnician sees the message for a window that is
        // not available.
        registerFrmTeknikker(app().windows);
        loggInn(s.ola, QStringLiteral("Ola Tekniker"));
    }

    void cleanup()
    {
        // The window goes before its database. After lukk the pointer is null and this does
        // nothing; it matters for a test that stopped halfway.
        delete w;
        endProgramDb();
    }

    void ownOpenOrdersSortedAndHeaderToggles()
    {
        // Stored in twips before the window opens, so that opening applies it and the later
        // readings of the list can be checked to keep it.
        app().settings->save("sgrid_Flex", "ColWidth5", "3000");
        const QDateTime halvTi(QDate(2010, 3, 25), QTime(9, 30));
        QVERIFY(!db().exec(QStringLiteral("update Oppdrag set Utføres = ? where ID = ?"), {halvTi, s.mars25}));
        QVERIFY(apne());
        QCOMPARE(w->windowTitle(), "Vyra Tekniker: Ola Tekniker");
        QCOMPARE(overskrifter(w->SGrid), QStringList({"id", "anleggsid", "Utføres", "Tidsrom", "Kunde", "Adresse", "Poststed",
                                                      "OppdragsType", "OppdragsBeskrivelse", "Merknad"}));
        QVERIFY(w->SGrid->isColumnHidden(0));
        // Without a date first going up, last going down; done, deleted and Berit's orders never.
        const QStringList opp = ider({s.utenDato, s.mars20, s.mars22Godkjent, s.mars25});
        QCOMPARE(kolonne(w->SGrid, 0), opp);
        // A start shows its time of day when it has one.
        QCOMPARE(kolonne(w->SGrid, 2), QStringList({"", RegionalDateText(QDateTime(QDate(2010, 3, 20), QTime(0, 0))),
                                                    RegionalDateText(QDateTime(QDate(2010, 3, 22), QTime(0, 0))),
                                                    RegionalDateText(halvTi)}));
        QVERIFY(kolonne(w->SGrid, 2).last().endsWith("09:30"));
        QCOMPARE(kolonne(w->SGrid, 4).mid(0, 2), QStringList({"Åsen Hytte", "Bjørnstad Gård"}));
        QCOMPARE(kolonne(w->SGrid, 6).mid(0, 2), QStringList({"", "0155  OSLO"}));
        QCOMPARE(w->AktivtOppdragID, s.utenDato);
        QVERIFY(ts->messages->shown.isEmpty());

        // A click on the date heading reads the list again in the opposite order and makes its
        // first row current, so the card goes from utenDato to mars25. The second click turns the
        // order back.
        klikkOverskrift(2);
        QCOMPARE(w->Sortering, "Desc");
        QCOMPARE(kolonne(w->SGrid, 0), ider({s.mars25, s.mars22Godkjent, s.mars20, s.utenDato}));
        QCOMPARE(w->AktivtOppdragID, s.mars25);
        klikkOverskrift(2);
        QCOMPARE(kolonne(w->SGrid, 0), opp);
        // The list read anew keeps the stored width and the hidden id.
        QCOMPARE(w->SGrid->columnWidth(5), twipsToPixels(3000));
        QVERIFY(w->SGrid->isColumnHidden(0));
        // Another heading only shows the current row's order again.
        velg(s.mars20);
        klikkOverskrift(4);
        QCOMPARE(kolonne(w->SGrid, 0), opp);
        QCOMPARE(w->AktivtOppdragID, s.mars20);
        // The arrow keys show the order of the row they move to.
        xKeyClick(w->SGrid, Qt::Key_Down);
        QCOMPARE(w->AktivtOppdragID, s.mars22Godkjent);
        xKeyClick(w->SGrid, Qt::Key_Up);
        QCOMPARE(w->AktivtOppdragID, s.mars20);
        lukk();
    }

    void cardShowsTheOrder()
    {
        QVERIFY(apne());
        velg(s.mars20);
        QCOMPARE(w->Frame1->title(), QStringLiteral("Oppdrag nr: %1").arg(s.mars20));
        QCOMPARE(w->Label5[0]->text(), "Bjørnstad Gård");
        QCOMPARE(w->Label5[1]->text(), "Storgata 5");
        QCOMPARE(w->lblKundeid->text(), QString::number(s.kunde));
        // The fields in txtFields are of different widget types, so their text is read through
        // ControlText and not by a cast to one type.
        QCOMPARE(ControlText(w->txtFields[1]), "08-12");
        QCOMPARE(ControlText(w->txtFields[35]), "P-7");
        QCOMPARE(ControlText(w->txtFields[37]), "SO-9");
        QCOMPARE(ControlText(w->txtFields[36]), "Kari");
        QCOMPARE(w->Label1[0]->text(), "Kari Kontor");
        QVERIFY(!w->Label3[2]->isVisibleTo(w));
        QVERIFY(!w->Check[1]->isChecked());
        QVERIFY(w->Frame1->isEnabled());
        QCOMPARE(overskrifter(w->Mgrid).mid(2), QStringList({"Dato", "VareNr", "VareNavn", "Serienummer", "Antall", "Pris",
                                                            "Kommentar", "Faktureres"}));
        velg(s.mars25);
        // The labels for the original order show only on an order that has one: mars20 above has
        // none, while mars25 carries the number 999.
        QVERIFY(w->Label3[1]->isVisibleTo(w));
        QCOMPARE(w->Label3[1]->text(), "Org. Oppdrag:");
        QCOMPARE(w->Label3[2]->text(), "999");
        lukk();
    }

    void technicianWithoutOrders()
    {
        db().exec("update Oppdrag set UtførtOK = 1 where AvtaltTeknikerID = ?", {s.ola});
        QVERIFY(apne());
        QCOMPARE(ts->messages->texts(), QStringList{"Ingen registrerte Servicer (Oppdrag)"});
        QVERIFY(!w->SSTab1->isEnabled());
        QCOMPARE(w->AktivtOppdragID, 0);
        QCOMPARE(w->SGrid->model()->rowCount(), 0);
        // Counts the orders that bear a change time before closing. With no order on the card,
        // closing must neither ask nor write, so the count has to be the same afterwards.
        const QVariant endret = db().scalar("select count(*) from Oppdrag where Endret is not null");
        lukk();
        QCOMPARE(db().scalar("select count(*) from Oppdrag where Endret is not null"), endret);
        QCOMPARE(ts->messages->shown.size(), 1);
    }

    // A click on the heading "Utføres" reads the list again: what another workstation booked or
    // closed meanwhile shows, and the tabs and the card can be worked exactly when an order is
    // listed, also after a start without any.
    void theListReadAgainFollowsAnotherWorkstation_data()
    {
        QTest::addColumn<bool>("ingenVedStart");
        QTest::addColumn<bool>("ingenEtter");
        QTest::newRow("booked meanwhile") << true << false;
        QTest::newRow("still none") << true << true;
        QTest::newRow("the last one closed meanwhile") << false << true;
        QTest::newRow("still open") << false << false;
    }

    void theListReadAgainFollowsAnotherWorkstation()
    {
        QFETCH(bool, ingenVedStart);
        QFETCH(bool, ingenEtter);
        const QString lukkAlle = QStringLiteral("update Oppdrag set UtførtOK = 1 where AvtaltTeknikerID = ?");
        if (ingenVedStart)
            QVERIFY(!db().exec(lukkAlle, {s.ola}));
        QVERIFY(apne());
        QCOMPARE(w->SSTab1->isEnabled(), !ingenVedStart);

        // Another workstation is played by a connection of its own, so the window can learn of the
        // change only by reading the list again. Where the order is open already, the update
        // further down changes nothing.
        std::unique_ptr<Db> annen = pdb->connect();
        if (ingenEtter)
            QVERIFY(!annen->exec(lukkAlle, {s.ola}));
        else
            QVERIFY(!annen->exec(QStringLiteral("update Oppdrag set UtførtOK = 0 where ID = ?"), {s.mars20}));
        // The click also turns the sorting round, so the checks below ask whether an order is
        // listed and not where it stands.
        klikkOverskrift(2);

        QCOMPARE(kolonne(w->SGrid, 0).contains(QString::number(s.mars20)), !ingenEtter);
        QCOMPARE(w->SSTab1->isEnabled(), !ingenEtter);
        if (ingenEtter) {
            QCOMPARE(w->SGrid->model()->rowCount(), 0);
            QVERIFY(!w->Frame1->isEnabled());
        } else {
            velg(s.mars20);
            QVERIFY(w->Frame1->isEnabled());
        }
        // The message belongs to the opening. A list that turns out empty when read again disables
        // the tabs and the card without a word, and one that is still empty does not repeat the
        // message.
        QCOMPARE(ts->messages->texts(),
                 ingenVedStart ? QStringList{"Ingen registrerte Servicer (Oppdrag)"} : QStringList{});
        lukk();
    }

    // An approved order, or another technician's reached through the history, is only looked at.
    void editableRule_data()
    {
        QTest::addColumn<QString>("hvilken");
        QTest::addColumn<bool>("redigerbar");
        QTest::newRow("own, not approved") << "mars20" << true;
        QTest::newRow("own, approved") << "godkjent" << false;
        QTest::newRow("another technician's, from the history") << "berits" << false;
    }

    void editableRule()
    {
        QFETCH(QString, hvilken);
        QFETCH(bool, redigerbar);
        QVERIFY(apne());
        velg(s.mars20);
        int id = s.mars20;
        if (hvilken == "godkjent") {
            id = s.mars22Godkjent;
            velg(id);
        } else if (hvilken == "berits") {
            id = s.berits;
            // Another technician's order is not in the own list, so it is reached through the
            // history of the site that mars20 belongs to. A click on its row loads it on the card
            // and goes back to the first tab.
            w->SSTab1->setCurrentIndex(1);
            const int rad = int(kolonne(w->Hgrid, 0).indexOf(QString::number(id)));
            QVERIFY(rad >= 0);
            QTest::mouseClick(w->Hgrid->viewport(), Qt::LeftButton, {},
                              w->Hgrid->visualRect(w->Hgrid->model()->index(rad, 2)).center());
            QCOMPARE(w->AktivtOppdragID, id);
            QCOMPARE(w->SSTab1->currentIndex(), 0);
        }
        QCOMPARE(w->Frame1->isEnabled(), redigerbar);
        QCOMPARE(w->Check[3]->isEnabled(), redigerbar);
        QCOMPARE(w->Command1->isEnabled(), redigerbar);
        QCOMPARE(w->CmdSkrivArbeid->isEnabled(), redigerbar);
        // Typing in the site tab ticks "Arbeid Startet", which records the start only on an editable card.
        w->SSTab1->setCurrentIndex(2);
        // setText works on a disabled field too and still signals the change, so the same step
        // tries the rule on a card that may not be edited. On mars20 the box is ticked and Startet
        // is written at once; on the other two neither happens.
        qobject_cast<QLineEdit*>(w->txtFields[23])->setText("Klasse 3");
        QCOMPARE(w->Check[1]->isChecked(), redigerbar);
        QCOMPARE(felt("Startet", id).isNull(), !redigerbar);
        lukk();
        QCOMPARE(ts->messages->shown.size(), 0);
        // The typed class is not among what closing saves: the site keeps "Klasse 2", and no
        // question was asked, also for the editable order.
        QCOMPARE(db().scalar("select AlarmKlasse from Anlegg where ID = ?", {s.anlegg}).toString(), "Klasse 2");
        if (!redigerbar)
            QVERIFY(felt("Endret", id).isNull());
    }

    void savingAsksOnceAndNeverWritesTheDescription_data()
    {
        QTest::addColumn<int>("svar");
        QTest::addColumn<QString>("merknad");
        QTest::newRow("Ja") << int(MsgResult::Yes) << "Ring først";
        QTest::newRow("Nei") << int(MsgResult::No) << "Nøkkel i resepsjonen";
    }

    void savingAsksOnceAndNeverWritesTheDescription()
    {
        QFETCH(int, svar);
        QFETCH(QString, merknad);
        QVERIFY(apne());
        velg(s.mars20);
        flerlinje(0)->setPlainText("Ny beskrivelse");
        // The typed description ticks the box and stores the start straight away, before any
        // question about saving. The description itself is left out of the saving and reads "Bytte
        // detektor" afterwards, whatever the answer.
        QVERIFY(w->Check[1]->isChecked());
        QVERIFY(!felt("Startet", s.mars20).isNull());
        flerlinje(7)->setPlainText("Ring først");
        ts->messages->answers.enqueue(MsgResult(svar));
        velg(s.mars25);
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
        // With No as the default, pressing Enter stores nothing. value_or(Yes) makes a question
        // without any default fail here as well.
        QCOMPARE(ts->messages->shown.first().defaultButton.value_or(MsgResult::Yes), MsgResult::No);
        QCOMPARE(felt("Merknad", s.mars20).toString(), merknad);
        QCOMPARE(felt("OppdragBeskrivelse", s.mars20).toString(), "Bytte detektor");
        lukk();
    }

    void startingKeepsTheFirstStartTime()
    {
        QVERIFY(apne());
        velg(s.mars20);
        // Another workstation started the order after this one loaded it.
        const QDateTime først(QDate(2010, 3, 30), QTime(7, 30));
        db().exec("update Oppdrag set Startet = ? where ID = ?", {først, s.mars20});
        // Ticking writes a start only where the database has none, whatever the card loaded, so
        // the 07:30 written after the loading must survive. Unticking clears the time altogether,
        // and the next tick can then record a new one.
        klikk(w->Check[1]);
        QVERIFY(w->Check[1]->isChecked());
        QCOMPARE(felt("Startet", s.mars20).toDateTime(), først);
        klikk(w->Check[1]);
        QVERIFY(felt("Startet", s.mars20).isNull());
        // Ticking a flag starts the work; closing later keeps that start rather than the closing time.
        klikk(w->Check[8]);
        QVERIFY(w->Check[1]->isChecked());
        const QDateTime startet = felt("Startet", s.mars20).toDateTime();
        QVERIFY(startet.isValid());
        w->Text2->setPlainText("Byttet to detektorer");
        ts->messages->answers.enqueue(MsgResult::Yes);
        klikk(w->Check[3]);
        QCOMPARE(felt("Startet", s.mars20).toDateTime(), startet);
        QCOMPARE(felt("Utført", s.mars20).toDateTime(), QDateTime(QDate(2010, 3, 31), QTime(10, 15)));
        QCOMPARE(felt("Garanti", s.mars20).toInt(), 1);
        lukk();
    }

    void doneNeedsACommentAndAYes_data()
    {
        QTest::addColumn<QString>("kommentar");
        QTest::addColumn<int>("svar");
        QTest::addColumn<QStringList>("tekster");
        const QString spørsmål = "Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?";
        const QString advarsel = "Teknikers Kommentar MÅ være utfylt FØR Oppdraget kan Merkes med 'Arbeid Utført'";
        QTest::newRow("empty comment") << "" << int(MsgResult::Yes) << QStringList{advarsel};
        // A comment of blanks and line breaks counts as empty and is refused in the same way.
        QTest::newRow("blank comment") << " \n " << int(MsgResult::Yes) << QStringList{advarsel};
        QTest::newRow("No to the question") << "Byttet" << int(MsgResult::No) << QStringList{spørsmål};
        QTest::newRow("Yes") << "Byttet" << int(MsgResult::Yes) << QStringList{spørsmål};
    }

    void doneNeedsACommentAndAYes()
    {
        QFETCH(QString, kommentar);
        QFETCH(int, svar);
        QFETCH(QStringList, tekster);
        QVERIFY(apne());
        velg(s.mars20);
        w->Text2->setPlainText(kommentar);
        ts->messages->answers.enqueue(MsgResult(svar));
        klikk(w->Check[3]);
        QCOMPARE(ts->messages->texts(), tekster);
        // The order is closed only where the question was reached and answered Yes. The answer
        // alone does not tell, since the rows with the warning carry a Yes too and never get to
        // the question.
        const bool lukket = tekster.first().startsWith("Er det") && svar == int(MsgResult::Yes);
        QCOMPARE(felt("UtførtOK", s.mars20).toInt(), lukket ? 1 : 0);
        QCOMPARE(kolonne(w->SGrid, 0).contains(QString::number(s.mars20)), !lukket);
        if (lukket) {
            QCOMPARE(felt("Utført", s.mars20).toDateTime(), QDateTime(QDate(2010, 3, 31), QTime(10, 15)));
            // Start and end are both the clock's 10:15, as the order had no earlier start to keep.
            QCOMPARE(felt("Startet", s.mars20).toDateTime(), QDateTime(QDate(2010, 3, 31), QTime(10, 15)));
            QCOMPARE(felt("TeknikerKommentar", s.mars20).toString(), "Byttet");
            QCOMPARE(w->AktivtOppdragID, s.utenDato);
        } else {
            QVERIFY(!w->Check[3]->isChecked());
            QVERIFY(felt("Utført", s.mars20).isNull());
            // Saving the card on moving on writes the comment, but leaves the order open.
            ts->messages->shown.clear();
            ts->messages->answers.enqueue(MsgResult::Yes);
            velg(s.mars25);
            QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
            // The comment is stored as typed, including the empty and the blank one that were not
            // enough for closing.
            QCOMPARE(felt("TeknikerKommentar", s.mars20).toString(), kommentar);
            QCOMPARE(felt("UtførtOK", s.mars20).toInt(), 0);
        }
        lukk();
    }

    // A closing refused once and clicked again: the second click asks and closes like the first.
    void closingRefusedThenClickedAgain_data()
    {
        QTest::addColumn<int>("boks");
        QTest::addColumn<QString>("kommentar");  // empty: the comment is typed after the refusal
        QTest::newRow("Arbeid Fullført without comment") << 3 << "";
        QTest::newRow("Arbeid Fullført, No to the question") << 3 << "Byttet";
        QTest::newRow("Arbeid Gjenstår without comment") << 2 << "";
    }

    void closingRefusedThenClickedAgain()
    {
        QFETCH(int, boks);
        QFETCH(QString, kommentar);
        QVERIFY(apne());
        velg(s.mars20);
        w->Text2->setPlainText(kommentar);
        ts->messages->answers.enqueue(MsgResult::No);
        klikk(w->Check[boks]);
        QCOMPARE(ts->messages->shown.size(), 1);
        QVERIFY(!w->Check[boks]->isChecked());
        QCOMPARE(felt("UtførtOK", s.mars20).toInt(), 0);

        ts->messages->shown.clear();
        if (kommentar.isEmpty()) {
            // The missing comment is typed with key events, which a disabled field would ignore,
            // so this also shows that the refusal left the field open for typing.
            w->Text2->setFocus();
            QTest::keyClicks(w->Text2, QStringLiteral("Byttet"));
        }
        ts->messages->answers << MsgResult::Yes << MsgResult::No;  // closing, yes; no follow-up order
        klikk(w->Check[boks]);
        QCOMPARE(ts->messages->texts().value(0), "Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?");
        QCOMPARE(felt("UtførtOK", s.mars20).toInt(), 1);
        // Both boxes close the order; only box 2 also marks that work remains.
        QCOMPARE(felt("Gjennstår", s.mars20).toInt(), boks == 2 ? 1 : 0);
        QCOMPARE(felt("TeknikerKommentar", s.mars20).toString(), QStringLiteral("Byttet"));
        QVERIFY(!kolonne(w->SGrid, 0).contains(QString::number(s.mars20)));
        lukk();
    }

    // The follow-up lands on the first working day after today by the program's clock.
    void remainingWorkMakesAFollowUp_data()
    {
        QTest::addColumn<QDate>("idag");
        QTest::addColumn<QDate>("neste");
        // 1 April 2010 is Maundy Thursday, followed by Good Friday, the weekend and Easter Monday
        // on the 5th, which leaves Tuesday the 6th.
        QTest::newRow("Wednesday before Easter") << QDate(2010, 3, 31) << QDate(2010, 4, 6);
        QTest::newRow("Friday before a weekend") << QDate(2010, 3, 19) << QDate(2010, 3, 22);
        // Christmas Eve, a Friday in 2010, counts as a day off here, and 25 and 26 December fall
        // on the weekend, so Monday the 27th is the first working day.
        QTest::newRow("Thursday before Christmas") << QDate(2010, 12, 23) << QDate(2010, 12, 27);
        QTest::newRow("Monday") << QDate(2010, 3, 22) << QDate(2010, 3, 23);
    }

    void remainingWorkMakesAFollowUp()
    {
        QFETCH(QDate, idag);
        QFETCH(QDate, neste);
        // The time of day must not reach the follow-up: whatever the hour of closing, both its
        // start and its end are expected at midnight of the new day.
        ts->clock->current = QDateTime(idag, QTime(15, 0));
        // The apostrophe in the name, like the bar in the comment below, would do harm in SQL
        // pasted together or in a text split at bars. Both must arrive unchanged in the new order.
        loggInn(s.ola, QStringLiteral("Ola O'Neil"));
        QVERIFY(apne());
        velg(s.mars20);
        klikk(w->Check[4]);
        klikk(w->Check[8]);
        w->Text2->setPlainText("Kabel | mangler");
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        klikk(w->Check[2]);
        QCOMPARE(ts->messages->texts(), QStringList({"Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?",
                                                     "Skal det lages nytt Oppdrag?"}));
        QCOMPARE(felt("Gjennstår", s.mars20).toInt(), 1);
        QCOMPARE(felt("UtførtOK", s.mars20).toInt(), 1);
        // OrgOppdrag ties the follow-up to the order it continues, and the test finds it by that,
        // as its own id is not known. The last next() below must fail: one closing makes one
        // follow-up.
        QSqlQuery q = db().query(
            "select AvtaltTeknikerID, Utføres, UtføresTil, Merknad, Opprettet_AV, AnleggsID, OppdragsType, OppdragBeskrivelse, "
            "AxaptaKunde, KundeTarKontakt, TaKontaktMedKunde, Garanti, Prosjekt, Nummer, ProsjektNummer, SalgsOrdre, "
            "Saksbehandler, Faktura, Tidsrom from Oppdrag where OrgOppdrag = ?",
            {s.mars20});
        QVERIFY(q.next());
        // The follow-up goes to the technician's alternative, not to the technician who closed the
        // order.
        QCOMPARE(q.value(0).toInt(), s.berit);
        QCOMPARE(q.value(1).toDateTime(), QDateTime(neste, QTime(0, 0)));
        QCOMPARE(q.value(2).toDateTime(), QDateTime(neste, QTime(0, 0)));
        // The old remark, a line of dashes and the technician's comment are joined in this order,
        // so nothing written on the first order is lost to whoever takes the next.
        QCOMPARE(q.value(3).toString(), "Nøkkel i resepsjonen\r\n----------\r\nKabel | mangler");
        QCOMPARE(q.value(4).toString(), "Ola O'Neil");
        QCOMPARE(q.value(5).toInt(), s.anlegg);
        QCOMPARE(q.value(6).toString(), "Service");
        QCOMPARE(q.value(7).toString(), "Bytte detektor");
        QCOMPARE(q.value(8).toInt(), 4711);
        QCOMPARE(q.value(9).toInt(), 1);
        QCOMPARE(q.value(10).toInt(), 0);
        QCOMPARE(q.value(11).toInt(), 1);
        QCOMPARE(q.value(12).toInt(), 0);
        QCOMPARE(q.value(13).toInt(), 0);
        QCOMPARE(q.value(14).toString(), "P-7");
        QCOMPARE(q.value(15).toString(), "SO-9");
        QCOMPARE(q.value(16).toString(), "Kari");
        QCOMPARE(q.value(17).toInt(), 0);
        // The time span is not carried over: the closed order has 08-12, the follow-up has null.
        QVERIFY(q.value(18).isNull());
        QVERIFY(!q.next());
        q.finish();
        lukk();
    }

    void remainingWorkWithoutAFollowUp_data()
    {
        QTest::addColumn<QString>("tilfelle");
        QTest::addColumn<QStringList>("tekster");
        const QString spørsmål = "Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?";
        QTest::newRow("no alternative") << "ingen" << QStringList{spørsmål, "Kan ikke lage Nytt Oppdrag da Tekniker ikke har Alternativ!"};
        QTest::newRow("follow-up exists")
            << "finnes"
            << QStringList{spørsmål, "Skal det lages nytt Oppdrag?", "Det er allerede generert et Nytt Oppdrag på dette Oppdraget!"};
        QTest::newRow("No to a follow-up") << "nei" << QStringList{spørsmål, "Skal det lages nytt Oppdrag?"};
        // An alternative that cannot be read is no "none": the user hears that the read failed and
        // why, and the order stays open (the failure's text is added as the row runs).
        for (const QString& feil : readFailureKinds())
            QTest::addRow("alternative unread, %s", qPrintable(feil)) << "ulest, " + feil << QStringList{spørsmål};
    }

    void remainingWorkWithoutAFollowUp()
    {
        QFETCH(QString, tilfelle);
        QFETCH(QStringList, tekster);
        if (tilfelle == "ingen")
            db().exec("update Person set Alternativ = 0 where ID = ?", {s.ola});
        // The follow-up that exists already is marked as deleted and still counts, so deleting it
        // does not open the way for another.
        if (tilfelle == "finnes")
            leggTilOppdrag(db(), s.anlegg, s.berit, {{"OrgOppdrag", s.mars20}, {"Slettet", 1}});
        QVERIFY(apne());
        velg(s.mars20);
        w->Text2->setPlainText("Kabel mangler");
        // "ulest, " is seven characters, and what follows is the kind of failure as
        // readFailureKinds gives it. The text is empty in the ordinary cases, and the checks below
        // use that as their switch.
        const QString feil = tilfelle.startsWith("ulest, ") ? tilfelle.mid(7) : QString();
        if (!feil.isEmpty() && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        // The order is read back through a second connection, so the checks see what was committed
        // even when the window's own connection has been through a failure.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        std::optional<ReadFailsAt> underveis;
        // Set up only now, with the window open and the order chosen, so that it meets the read of
        // the alternative during the closing and not the reads before it. The optional stays empty
        // in the ordinary cases.
        if (!feil.isEmpty())
            underveis.emplace(db(), *annen, feil, QStringLiteral("Person"), QStringLiteral("select Alternativ from Person"));
        ts->messages->answers << MsgResult::Yes << (tilfelle == "nei" ? MsgResult::No : MsgResult::Yes);
        klikk(w->Check[2]);
        if (underveis) {
            QVERIFY(underveis->failure);
            QCOMPARE(underveis->failure->error(), QString());
            // The text of the failure is known only once it has happened, so it is added to the
            // expected messages here, before they are compared.
            tekster << underveis->failure->message();
            QCOMPARE(underveis->failure->release(), QString());
            QCOMPARE(underveis->released, QString());
            underveis.reset();
        }
        QCOMPARE(ts->messages->texts(), tekster);
        // An order without a follow-up is closed all the same. Only when the alternative could not
        // be read does it stay open, stay in the list and get its box unticked.
        const int lukket = feil.isEmpty() ? 1 : 0;
        QCOMPARE(annen->scalar("select Gjennstår from Oppdrag where ID = ?", {s.mars20}).toInt(), lukket);
        QCOMPARE(annen->scalar("select UtførtOK from Oppdrag where ID = ?", {s.mars20}).toInt(), lukket);
        QCOMPARE(db().scalar("select count(*) from Oppdrag where OrgOppdrag = ?", {s.mars20}).toInt(), tilfelle == "finnes" ? 1 : 0);
        QCOMPARE(kolonne(w->SGrid, 0).contains(QString::number(s.mars20)), !feil.isEmpty());
        if (!feil.isEmpty())
            QVERIFY(!w->Check[2]->isChecked());
        lukk();
    }

    void followUpThatFails_data()
    {
        QTest::addColumn<QString>("steg");
        QTest::newRow("insert") << "insert";
        QTest::newRow("commit") << "commit";
    }

    // A follow-up whose insert fails, or whose transaction cannot commit, is not made, the user
    // hears why, and the connection is not left inside the failed transaction.
    void followUpThatFails()
    {
        QFETCH(QString, steg);
        // The fault is planted before the window opens. With "insert" the statement itself fails;
        // with "commit" the insert goes through and the transaction fails at its end, so the new
        // order must vanish with it.
        QCOMPARE(steg == "insert" ? failStatementsOn(db(), "INSERT", "Oppdrag") : failCommitsAfterInsertInto(db(), "Oppdrag"),
                 QString());
        QVERIFY(apne());
        velg(s.mars20);
        w->Text2->setPlainText("Kabel mangler");
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        klikk(w->Check[2]);
        const QStringList texts = ts->messages->texts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(1), "Skal det lages nytt Oppdrag?");
        QVERIFY2(texts.at(2).startsWith("Det oppstod feil nr: "), qPrintable(texts.at(2)));
        // The error names the place and shows the insert statement, also in the case where it was
        // the commit that failed.
        QVERIFY2(texts.at(2).contains("Feil Oppstod i Modulen/Prosedyren: frmTeknikker / LagNyttOppdrag\r\n\r\nSQL:insert into Oppdrag"),
                 qPrintable(texts.at(2)));
        QCOMPARE(db().scalar("select count(*) from Oppdrag where OrgOppdrag = ?", {s.mars20}).toInt(), 0);
        // The failed follow-up does not undo what was stored on the first order: it keeps its mark
        // that work remains.
        QCOMPARE(felt("Gjennstår", s.mars20).toInt(), 1);
        QCOMPARE(writeLands(db(), *pdb->connect()), QString());
        lukk();
    }

    void supervisorActsAsAnotherTechnician()
    {
        // This login replaces the one from init. The supervisor has no orders, so the window opens
        // with the message and with disabled tabs, but the menu of technicians is there to choose
        // from.
        loggInn(s.sara, QStringLiteral("Sara O'Hara"), "Supervisor KanEndredok");
        QVERIFY(apne());
        QCOMPARE(ts->messages->texts(), QStringList{"Ingen registrerte Servicer (Oppdrag)"});
        QVERIFY(w->mnuvelgteknikker->menuAction()->isVisible());
        QStringList menyen;
        for (QAction* a : w->mnuTek)
            menyen << a->text();
        // The indexes used below follow this order, 0 for s.berit and 1 for s.ola. The supervisor
        // is not in the menu.
        QCOMPARE(menyen, QStringList({"Berit Vikar", "Ola Tekniker"}));
        QVERIFY(!w->SSTab1->isEnabled());

        w->mnuTek[1]->trigger();
        QCOMPARE(w->windowTitle(), "Vyra Tekniker: Ola Tekniker");
        QCOMPARE(kolonne(w->SGrid, 0), ider({s.utenDato, s.mars20, s.mars22Godkjent, s.mars25}));
        QVERIFY(w->SSTab1->isEnabled());
        QVERIFY(w->Frame1->isEnabled());
        // The window now works with another technician's orders, but the login stays the
        // supervisor's. The names stored as creator and owner further down come from the login,
        // not from the technician in the title.
        QCOMPARE(app().login.AktivBrukerID, s.sara);
        QCOMPARE(app().login.AktivBrukerNavn, "Sara O'Hara");

        // The follow-up and a new document record the supervisor.
        velg(s.mars20);
        w->Text2->setPlainText("Kabel mangler");
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        klikk(w->Check[2]);
        QCOMPARE(db().scalar("select Opprettet_AV from Oppdrag where OrgOppdrag = ?", {s.mars20}).toString(), "Sara O'Hara");
        QCOMPARE(db().scalar("select AvtaltTeknikerID from Oppdrag where OrgOppdrag = ?", {s.mars20}).toInt(), s.berit);

        velg(s.mars25);
        w->SSTab1->setCurrentIndex(4);
        QVERIFY(w->Command2->isVisibleTo(w));
        const QString fil = ts->dir.filePath("tilbud.txt");
        {
            // The inner block closes the file, and so writes its content out, before the window
            // reads it.
            QFile f(fil);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Tilbud på kameraer");
        }
        ts->files->answers.enqueue(fil);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QCOMPARE(db().scalar("select Eier from Fil where KundeID = ?", {s.kunde}).toString(), "Sara O'Hara");
        QCOMPARE(kolonne(w->DokGrid, 2), QStringList{"tilbud.txt"});

        w->mnuTek[0]->trigger();
        QCOMPARE(w->windowTitle(), "Vyra Tekniker: Berit Vikar");
        // Two rows: the order seeded for this technician and the follow-up made above, which went
        // to the alternative.
        QCOMPARE(w->SGrid->model()->rowCount(), 2);
        QCOMPARE(kolonne(w->SGrid, 0).first(), QString::number(s.berits));
        QCOMPARE(w->AktivtOppdragID, s.berits);
        QVERIFY(w->Frame1->isEnabled());

        // A technician without open orders: the card keeps the order, disabled with the tabs, and
        // the remark typed before the switch is saved first.
        db().exec("update Oppdrag set UtførtOK = 1 where AvtaltTeknikerID = ?", {s.ola});
        flerlinje(7)->setPlainText("Sjekk sirene");
        ts->messages->shown.clear();
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->mnuTek[1]->trigger();
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
        QCOMPARE(felt("Merknad", s.berits).toString(), "Sjekk sirene");
        QCOMPARE(w->SGrid->model()->rowCount(), 0);
        QCOMPARE(w->AktivtOppdragID, s.berits);
        QVERIFY(!w->SSTab1->isEnabled());
        QVERIFY(!w->Frame1->isEnabled());
        QCOMPARE(w->windowTitle(), "Vyra Tekniker: Ola Tekniker");
        lukk();
    }

    void menusOfATechnician()
    {
        QVERIFY(apne());
        QVERIFY(!w->mnuvelgteknikker->menuAction()->isVisible());
        QVERIFY(w->mnuBookebok->isVisible());
        QCOMPARE(w->mnuBookebok->text(), "BookeBok");
        QVERIFY(!w->Command2->isVisibleTo(w));

        w->mnuBookebok->trigger();
        QCOMPARE(ts->messages->texts(), QStringList{"Vinduet NyttOppdrag er ikke tilgjengelig i denne versjonen."});
        // Starts with a text of its own, because the expected mode is empty and an empty start
        // would look the same as a factory that was never called.
        QString bokModus = "ikke åpnet";
        // The factories in this test write to its local variables through references, so they may
        // not be called once the test has returned.
        app().windows.registerFactory(WindowNames::NyttOppdrag, [&](const QString& mode) {
            bokModus = mode;
            return new QWidget;
        });
        w->mnuBookebok->trigger();
        QCOMPARE(bokModus, QString());
        QVERIFY(w->isEnabled());
        delete app().windows.find(WindowNames::NyttOppdrag);

        velg(s.mars20);
        ts->messages->shown.clear();
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), QStringList{"Vinduet frmKostnader er ikke tilgjengelig i denne versjonen."});
        QString kostModus;
        app().windows.registerFactory(WindowNames::frmKostnader, [&](const QString& mode) {
            kostModus = mode;
            return new KostnaderDummy;
        });
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        auto* kost = qobject_cast<KostnaderDummy*>(app().windows.find(WindowNames::frmKostnader));
        QVERIFY(kost);
        QCOMPARE(kostModus, "Teknikker");
        QCOMPARE(kost->property("Tag").toString(), "Teknikker");
        QCOMPARE(kost->oppdrag, s.mars20);
        delete kost;
        lukk();
    }

    // "Kostnader" opens the real costs window on the card's order; a service picked there becomes a
    // line of the order and a row of the card's grid, and closing gives the window back.
    void costsWindowHandsItsPickToTheCard()
    {
        QString feil;
        // init opens no ERP database here, and the costs window needs one to search for services.
        // A null connection means that it could not be opened, with the reason in feil.
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &feil);
        QVERIFY2(app().ErpConnection, qPrintable(feil));
        registerFrmKostnader(app().windows);
        QVERIFY(apne());
        velg(s.mars20);
        const int før = w->Mgrid->rowCount();
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QPointer<frmKostnader> kost = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        QVERIFY(kost);
        QCOMPARE(kost->OppdragID, s.mars20);
        QVERIFY(kost->Option2->isChecked());  // Ola has no car stock: services only
        velgTjeneste(kost, QStringLiteral("TJ-300"), QStringLiteral("2"), ts->messages);
        // A failed check inside velgTjeneste returns only from that helper, so the test has to
        // stop itself before it looks for a line that was not made.
        if (QTest::currentTestFailed())
            return;
        const int id = db().scalar(QStringLiteral("select max(ID) from ServiceMateriell where OppdragsID = ?"), {s.mars20}).toInt();
        QVERIFY(id > 0);
        QCOMPARE(w->Mgrid->rowCount(), før + 1);
        QCOMPARE(w->Mgrid->item(før, 0)->text(), QString::number(id));
        QCOMPARE(w->Mgrid->item(før, 3)->text(), QStringLiteral("TJ-300"));
        QCOMPARE(w->Mgrid->item(før, 6)->text(), QStringLiteral("2"));
        QTest::mouseClick(kost->Command2, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kost);
        QVERIFY(w->isEnabled());
        lukk();
    }

    // A line written for the card's order elsewhere (the work order's costs, another window's
    // delete) shows on the card at once; the chosen line stays chosen.
    void theCardsLinesFollowAnotherWindow()
    {
        NyLinje l;
        l.oppdragId = s.mars20;
        l.vare.itemId = QStringLiteral("BAT");
        l.antall = 1;
        QVERIFY(opprettMateriellLinje(l) > 0);
        QVERIFY(apne());
        velg(s.mars20);
        const QStringList før = kolonne(w->Mgrid, 0);
        QCOMPARE(før.size(), 1);
        // Row 0 is chosen so that the check at the end can show that filling the grid again does
        // not move the choice.
        w->Mgrid->setCurrentCell(0, 3);
        l.vare.itemId = QStringLiteral("KAB");
        l.antall = 3;
        const int id = opprettMateriellLinje(l);
        QVERIFY(id > 0);
        // The card is refreshed while events are processed, so the comparison is repeated until it
        // holds or the time runs out. The old line must stay first and the new one come last.
        QTRY_COMPARE(kolonne(w->Mgrid, 0), QStringList(før) << QString::number(id));
        QCOMPARE(w->Mgrid->item(før.size(), 3)->text(), QStringLiteral("KAB"));
        QCOMPARE(w->Mgrid->currentRow(), 0);
        QCOMPARE(ts->messages->texts(), QStringList());
        lukk();
    }

    void historyIsReadOncePerOrder()
    {
        // An order without a date, to show where the history puts it: last, whereas the list of
        // open orders puts such an order first.
        const int udatert = leggTilOppdrag(db(), s.anlegg, s.berit);
        QVERIFY(apne());
        velg(s.mars20);
        w->SSTab1->setCurrentIndex(1);
        QVERIFY(w->HistorieHentet);
        QCOMPARE(overskrifter(w->Hgrid), QStringList({"ID", "Opprettet", "OppdragsType", "OppdragsBeskrivelse", "Merknad", "Utført",
                                                      "Tekniker", "Kommentar", "Ferdig", "Godkjent", "Fakturert"}));
        // Every order of the site, done or not, of every technician; latest first, undated last.
        QCOMPARE(kolonne(w->Hgrid, 0), ider({s.mars25, s.berits, s.mars22Godkjent, s.ferdig, s.mars20, udatert}));
        QCOMPARE(kolonne(w->Hgrid, 6).mid(0, 2), QStringList({"Ola Tekniker", "Berit Vikar"}));
        // Rows 2 and 3 are the approved order that is not done and the done order that is not
        // approved. The two columns therefore give opposite answers and cannot be mistaken for
        // each other.
        QCOMPARE(kolonne(w->Hgrid, 8).mid(2, 2), QStringList({"Nei", "Ja"}));
        QCOMPARE(kolonne(w->Hgrid, 9).mid(2, 2), QStringList({"Ja", "Nei"}));
        // A second visit reads nothing: a new order of the site shows only after another order.
        leggTilOppdrag(db(), s.anlegg, s.ola, {{"Utføres", QDateTime(QDate(2010, 4, 1), QTime(0, 0))}});
        // Coming back to the tab reads nothing while HistorieHentet is set, so the history keeps
        // its 6 rows although a seventh order exists. Choosing another order clears the flag, and
        // the next visit reads all 7.
        w->SSTab1->setCurrentIndex(0);
        w->SSTab1->setCurrentIndex(1);
        QCOMPARE(w->Hgrid->rowCount(), 6);
        velg(s.mars25);
        QVERIFY(!w->HistorieHentet);
        w->SSTab1->setCurrentIndex(1);
        QCOMPARE(w->Hgrid->rowCount(), 7);
        lukk();
    }

    void siteAndCustomerTabs()
    {
        QVERIFY(apne());
        velg(s.mars20);
        w->SSTab1->setCurrentIndex(2);
        QStringList steder;
        for (int i = 0; i < w->Combo1->count(); ++i)
            steder << w->Combo1->itemText(i);
        QCOMPARE(steder, QStringList({"Fjøs", "Hovedbygg"}));
        QCOMPARE(w->Combo1->currentText(), "Hovedbygg");
        QCOMPARE(ControlText(w->txtFields[23]), "Klasse 2");
        QCOMPARE(w->SText1->text(), "4 timer");
        QVERIFY(w->CÅrligSK->isChecked());
        QVERIFY(w->AnleggHentet);
        // Both product lists stand empty under the delivered products' headings until fetched.
        const QStringList produkter{"id", "ID", "Gruppe", "ProduktType", "Beskrivelse", "VersjonsNummer", "SerieNummer",
                                    "Merknad", "InstallertDato", "Installatør", "Navn"};
        for (QTableWidget* g : {w->ProdGrid, w->KortGrid}) {
            QCOMPARE(overskrifter(g), produkter);
            QCOMPARE(g->rowCount(), 0);
        }
        // Another site of the customer: its fields, while the buttons keep to the order's site.
        w->Combo1->setCurrentIndex(0);
        // setCurrentIndex called from code does not send activated, which Qt keeps for the user's
        // own choice, so the test sends the signal itself.
        emit w->Combo1->activated(0);
        QCOMPARE(ControlText(w->txtFields[23]), "Klasse 1");
        db().exec("insert into Adgangskort (AnleggsID, Kortype, Antall) values (?, 'Brikke', 25)", {s.anlegg});
        // The access card is stored for the order's site while the box shows the other one, so a
        // row in the grid shows that the button went by the order.
        QTest::mouseClick(w->Command5, Qt::LeftButton);
        QCOMPARE(kolonne(w->KortGrid, 1), QStringList{"Brikke"});

        w->SSTab1->setCurrentIndex(3);
        QVERIFY(w->KundeHentet);
        QCOMPARE(ControlText(w->txtFields[14]), "987 654 321");
        QCOMPARE(ControlText(w->txtFields[27]), "08-16");
        QCOMPARE(ControlText(w->txtFields[4]), "Bjørnstad Gård");

        // An order on a site without a designation: nothing selected, the fields stay.
        const int utenNavn = leggTilOppdrag(db(), s.anleggUtenNavn, s.ola, {{"Utføres", QDateTime(QDate(2010, 3, 26), QTime(0, 0))}});
        // The order was added past the window, so the list must be read again before velg can find
        // it.
        w->HentÅpneServicer(QString());
        velg(utenNavn);
        w->SSTab1->setCurrentIndex(2);
        QCOMPARE(w->Combo1->currentIndex(), -1);
        // "Klasse 1" is left over from the site chosen before. AnleggHentet stays false, so the
        // tab does not count as fetched for this order.
        QCOMPARE(ControlText(w->txtFields[23]), "Klasse 1");
        QVERIFY(!w->AnleggHentet);
        lukk();
    }

    void closingSavesTheCardAndTheWidths()
    {
        QVERIFY(apne());
        velg(s.mars20);
        // A press on the heading sorts the list, but one on a column's edge sizes the column.
        QVERIFY(dragColumnWidth(w->SGrid, 4, 150));
        flerlinje(7)->setPlainText("Hund på tomta");
        lukk({MsgResult::Yes});
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
        QCOMPARE(felt("Merknad", s.mars20).toString(), "Hund på tomta");
        // The 150 pixels are stored as twips, the unit in which the first test puts a width into
        // the settings for the window to read.
        QCOMPARE(app().settings->get("sgrid_Flex", "ColWidth4"), QString::number(pixelsToTwips(150)));
        // A column the user left alone fits its values again at the next opening.
        QVERIFY(!app().settings->contains("DokGrid_Tek", "ColWidth1"));
        QVERIFY(!app().settings->contains("frmTeknikker", "Left"));
    }
};

// The generated moc code refers to the classes above, so its include has to come after their
// definitions.
QTEST_MAIN(TstFrmTeknikker)
#include "tst_frmteknikker.moc"
