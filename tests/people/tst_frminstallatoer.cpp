// The installer register as a user meets it: the firm list and its deleted firms, the last firm
// shown, new firms, the card's post place and rights, and the contact persons with their cards.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "people/frmInstallatoer.h"
#include "people/frmPerson.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// The texts come in row order, so a comparison with the result checks the sorting as well as the
// contents.
QStringList items(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// Each row must have an item in the column asked for, because its text is read directly; a grid
// without rows gives an empty list.
QStringList column(QTableWidget* g, int c)
{
    QStringList r;
    for (int row = 0; row < g->rowCount(); ++row)
        r << g->item(row, c)->text();
    return r;
}

// An index with no field, or one whose widget is no line edit, gives null. The cases use 1 for the
// firm's name, 6 for the post code and 7 for the telephone.
QLineEdit* felt(frmInstallatør& w, int index)
{
    return qobject_cast<QLineEdit*>(w.txtFields.value(index));
}

}  // namespace

// QTest runs init() and cleanup() around each case and each data row, so the three firms and their
// IDs are made anew and no case sees another's changes.
class TstFrmInstallatoer : public QObject, public ProgramFixture {
    Q_OBJECT

    int alarm = 0, borg = 0, nedlagt = 0;

    int firma(const QString& navn, int slettet = 0)
    {
        return int(db().insertAndGetId("INSERT INTO Installatør (Navn, Slettet) VALUES (?, ?)", {navn, slettet}));
    }
    int kontakt(int firmaId, const QString& navn, int slettet = 0)
    {
        return int(db().insertAndGetId("INSERT INTO Person (InstallatørID, Navn, Slettet) VALUES (?, ?, ?)",
                                       {firmaId, navn, slettet}));
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        app().login.AktivBrukerNavn = "Ola Tester";
        app().login.setRight(Right::KanEndreInstallatoer, true);
        registerFrmPerson(app().windows);
        // alarmsenteret is inserted after Borg Sikring and starts with a small letter, so neither
        // insertion order nor plain character order would put it first in the list.
        borg = firma("Borg Sikring");
        alarm = firma("alarmsenteret");
        nedlagt = firma("Nedlagt AS", 1);
    }

    void cleanup() { endProgramDb(); }

    void listShowsFirmsAndOnlyDeletedOnes()
    {
        kontakt(alarm, "Kari");
        frmInstallatør w;
        QVERIFY(w.load());
        QCOMPARE(items(w.List1), (QStringList{"alarmsenteret", "Borg Sikring"}));
        QCOMPARE(w.installatørId(), alarm);
        QCOMPARE(felt(w, 1)->text(), "alarmsenteret");
        QCOMPARE(column(w.PersonGrid, 1), QStringList{"Kari"});
        // The check box swaps the list instead of adding to it: the two live firms go, Nedlagt AS
        // comes, and its card is loaded. The second click brings the first live firm back.
        w.Check1->click();
        QCOMPARE(items(w.List1), QStringList{"Nedlagt AS"});
        QCOMPARE(w.installatørId(), nedlagt);
        QCOMPARE(w.PersonGrid->rowCount(), 0);
        w.Check1->click();
        QCOMPARE(w.installatørId(), alarm);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void lastFirmShownAgain_data()
    {
        QTest::addColumn<QString>("siste");  // the firm stored as Siste
        QTest::addColumn<QString>("vist");
        QTest::newRow("a listed firm") << "Borg Sikring" << "Borg Sikring";
        // Nedlagt AS is not in the list the window opens with, so a stored ID that points to it
        // gives way to the first listed firm.
        QTest::newRow("a deleted firm") << "Nedlagt AS" << "alarmsenteret";
        QTest::newRow("none") << "" << "alarmsenteret";
    }

    void lastFirmShownAgain()
    {
        QFETCH(QString, siste);
        QFETCH(QString, vist);
        // Without a name the setting is stored as 0, an ID none of the firms has.
        const int id = siste.isEmpty() ? 0 : db().scalar("SELECT ID FROM Installatør WHERE Navn = ?", {siste}).toInt();
        app().settings->save("Installatør", "Siste", QString::number(id));
        {
            // The window has a block of its own, so that it is closed and destroyed before the
            // setting is read back.
            frmInstallatør w;
            QVERIFY(w.load());
            QCOMPARE(felt(w, 1)->text(), vist);
            w.close();
        }
        // Closing with an unchanged card asks nothing and remembers the firm shown.
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(app().settings->get("Installatør", "Siste"),
                 db().scalar("SELECT ID FROM Installatør WHERE Navn = ?", {vist}).toString());
    }

    void newFirmAppendedAndCardSaved()
    {
        frmInstallatør w;
        QVERIFY(w.load());
        // The card of alarmsenteret must be changed before the button is pressed, or there would
        // be nothing to save and the second question would not come.
        felt(w, 7)->setText("22 33 44 55");
        ts->messages->answers.enqueue(MsgResult::Yes);  // "Vil du lage NY installatør ? "
        ts->messages->answers.enqueue(MsgResult::Yes);  // save the card shown before
        w.Command1->click();
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Vil du lage NY installatør ? ", "Data er endret på: Installatør\r\nØnsker du å lagre?"}));
        // The number goes to the firm that was shown, although the window has moved on to the new
        // one.
        QCOMPARE(db().scalar("SELECT Telefon FROM Installatør WHERE ID = ?", {alarm}).toString(), "22 33 44 55");
        QCOMPARE(items(w.List1), (QStringList{"alarmsenteret", "Borg Sikring", "Ny Installatør"}));
        const int ny = w.installatørId();
        QCOMPARE(db().scalar("SELECT Opprettet_AV FROM Installatør WHERE ID = ?", {ny}).toString(), "Ola Tester");
        QCOMPARE(felt(w, 1)->text(), "Ny Installatør");
        // Declining creates nothing.
        ts->messages->shown.clear();
        ts->messages->answers.enqueue(MsgResult::No);
        w.Command1->click();
        QCOMPARE(w.List1->count(), 3);
    }

    void postPlace_data()
    {
        QTest::addColumn<QString>("kode");
        QTest::addColumn<QString>("sted");
        QTest::newRow("known") << "0150" << "Oslo";
        QTest::newRow("three characters") << "015" << "";
        QTest::newRow("unknown") << "9999" << "";
    }

    void postPlace()
    {
        QFETCH(QString, kode);
        QFETCH(QString, sted);
        db().exec("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0150', 'Oslo')");
        // A lookup after only three characters would find this row and show Feil. The empty text
        // expected for 015 therefore proves that so short a code is not looked up.
        db().exec("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('015', 'Feil')");
        frmInstallatør w;
        QVERIFY(w.load());
        felt(w, 6)->setText(kode);
        QCOMPARE(w.Label1->text(), sted);
    }

    void windowPassesTheCheck()
    {
        kontakt(alarm, "Kari Kontakt");
        frmInstallatør w;
        QVERIFY(w.load());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList findings = checkWindow(&w, "frmInstallatør with contacts");
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    }

    void readOnlyWithoutTheRight()
    {
        app().login.setRight(Right::KanEndreInstallatoer, false);
        frmInstallatør w;
        QVERIFY(w.load());
        QCOMPARE(w.List1->count(), 2);
        QVERIFY(!felt(w, 1)->isEnabled());
        QVERIFY(!w.chkFields->isEnabled());
        QVERIFY(!w.PersonGrid->isEnabled());
        // The window is not shown here, so isVisible() would be false whatever the rights are;
        // isHidden() tells that the button itself was hidden.
        QVERIFY(w.Command1->isHidden());
    }

    void contactsNewDeletedAndTheirCard()
    {
        // Already deleted, so this contact must stay out of the list until Check2 is clicked at
        // the end.
        kontakt(alarm, "Gammel", 1);
        frmInstallatør w;
        QVERIFY(w.load());
        app().windows.adopt(WindowNames::frmInstallatør, &w);
        w.show();
        // An empty name is refused; a named one is made and opened on its card.
        ts->messages->inputs.enqueue("   ");
        xKeyClick(w.PersonGrid, Qt::Key_Insert);
        QCOMPARE(ts->messages->prompts, QStringList{"Oppgi Navn på Kontakt Person:"});
        QCOMPARE(ts->messages->lastText(), "Kan ikke lage Person uten Navn!");
        // The blanks test the trimming, and the apostrophe would end a text put straight into SQL.
        ts->messages->inputs.enqueue(" Per O'Neil ");
        xKeyClick(w.PersonGrid, Qt::Key_Insert);
        QCOMPARE(column(w.PersonGrid, 1), QStringList{"Per O'Neil"});
        const int per = db().scalar("SELECT ID FROM Person WHERE Navn = ?", {"Per O'Neil"}).toInt();
        QCOMPARE(db().scalar("SELECT InstallatørID FROM Person WHERE ID = ?", {per}).toInt(), alarm);
        auto* kort = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY(kort);
        QCOMPARE(kort->tag(), "FraInstallatør");
        QVERIFY(kort->isContactCard());
        QCOMPARE(kort->personId(), per);
        auto* navn = qobject_cast<QLineEdit*>(kort->felt.value("Navn"));
        QVERIFY(navn->isEnabled());
        navn->setText("Per Olsen");
        ts->messages->answers.enqueue(MsgResult::Yes);
        kort->close();
        // The card may leave the registry only after events have been handled, so this polls
        // instead of checking once.
        QTRY_VERIFY(!app().windows.find(WindowNames::frmPerson));
        // The card's close lists the contacts again.
        QCOMPARE(column(w.PersonGrid, 1), QStringList{"Per Olsen"});

        w.PersonGrid->selectRow(0);
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w.PersonGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), "Ønsker du å Slette Per Olsen?");
        QCOMPARE(w.PersonGrid->rowCount(), 0);
        // The contact deleted a moment ago turns up beside Gammel, so Delete marks the row and
        // leaves it in the table.
        w.Check2->click();
        QCOMPARE(column(w.PersonGrid, 1), (QStringList{"Gammel", "Per Olsen"}));
    }

    void insertWithoutAnyFirmDoesNothing()
    {
        QVERIFY(!db().execBatch("DELETE FROM Installatør"));
        frmInstallatør w;
        QVERIFY(w.load());
        QCOMPARE(w.List1->count(), 0);
        // The contact would have no firm to belong to, so the key must be ignored before a name is
        // asked for.
        xKeyClick(w.PersonGrid, Qt::Key_Insert);
        QVERIFY(ts->messages->prompts.isEmpty());
        xKeyClick(&w, Qt::Key_Escape);
        QVERIFY(ts->messages->shown.isEmpty());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TstFrmInstallatoer)
#include "tst_frminstallatoer.moc"
