// The person window as a user meets it: the register lists, the card's rights, login names and
// passwords, the car-stock change, and the messages with their editor and statistics.

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "core/db/Db.h"
#include "startup/LoginUser.h"
#include "startup/frmLogin.h"
#include "output/frmVisSide.h"
#include "output/PreviewControl.h"
#include "people/FrmMelding.h"
#include "people/Meldinger.h"
#include "people/PersonData.h"
#include "people/frmPerson.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"
#include "support/BoundFields.h"
#include "support/StatementSeam.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QScopeGuard>
#include <QComboBox>
#include "core/DTPicker.h"
#include "core/Wait.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

using namespace vyra;
using namespace vyra::test;

namespace {

// A cell without an item counts as an empty text, so the result has exactly one entry per row and
// a position in it is also a row number. rowOf() depends on that.
QStringList column(QTableWidget* g, int c)
{
    QStringList r;
    for (int row = 0; row < g->rowCount(); ++row)
        r << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return r;
}

// felt is looked up by the name of a column in Person. The result is null for an unknown name and
// for a widget that is no line edit, such as the check boxes Slettet and BrukPassord, which the
// cases fetch and cast themselves.
QLineEdit* edit(frmPerson* w, const char* column)
{
    return qobject_cast<QLineEdit*>(w->felt.value(QString::fromLatin1(column)));
}

}  // namespace

// Questions and inputs are answered from queues in ts->messages. A case must therefore queue its
// answers before the action that asks, in the order the questions come, and can compare the
// recorded texts afterwards. A queued answer that is not used stays for the next question in the
// same case.
class TstFrmPerson : public QObject, public ProgramFixture {
    Q_OBJECT

    // Today, as the program's clock gives it.
    QDate today() const { return ts->clock->current.date(); }

    // A QPointer turns null if the widget is destroyed elsewhere, so the delete in cleanup() can
    // never hit a dead pointer.
    QPointer<QWidget> m_kunde;

    // The type decides where the person turns up: "S" is listed among the technicians, "B" among
    // the users, and Null, as for a contact person, in neither register. The default for lager is
    // an invalid QVariant, which is stored as Null and not as an empty text.
    int person(const QString& navn, const QVariant& type, int slettet = 0, const QVariant& lager = {})
    {
        return int(db().insertAndGetId("INSERT INTO Person (Navn, PersonType, Slettet, Lager) VALUES (?, ?, ?, ?)",
                                       {navn, type, slettet, lager}));
    }
    // Both dates are stored at midnight, and the last day belongs to the period: a message with
    // the same from-date and to-date covers one day, and one that ends today is still current.
    int melding(int personId, const QDate& fra, const QDate& til, const QString& type, const QString& tekst,
                int slettet = 0)
    {
        return int(db().insertAndGetId(
            "INSERT INTO Melding (PersonID, Dato, TilOgMed, Type, Melding, Slettet) VALUES (?, ?, ?, ?, ?, ?)",
            {personId, QDateTime(fra, QTime(0, 0)), QDateTime(til, QTime(0, 0)), type, tekst, slettet}));
    }
    // Clears every right first, so the names given are the complete set and whatever init()
    // granted is gone. Use setRight() directly to add one right to those already held.
    void rights(const QStringList& names)
    {
        app().login.BrukerRettigheter.fill(false);
        for (const QString& r : names)
            app().login.setRight(r, true);
    }

    // The Tag is set before visRegister() fills the window, and the window is shown last, so the
    // cases start with the first person of the list already loaded. The caller owns the window: it
    // is destroyed when the pointer goes out of scope, whether or not it was closed.
    std::unique_ptr<frmPerson> register_(const QString& utvalg)
    {
        auto w = std::make_unique<frmPerson>();
        w->load();
        w->setProperty("Tag", utvalg == "Brukere" ? QStringLiteral("Kunde") : QString());
        w->visRegister(utvalg);
        w->show();
        return w;
    }
    // Rows follow the names and not the order of insertion, so a case looks up the row by the ID
    // in column 0. The result is -1 when the person is not in the list shown.
    int rowOf(frmPerson* w, int id)
    {
        return column(w->PersonGrid, 0).indexOf(QString::number(id));
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // The program's clock shows the day the database's own date functions see, and the cases
        // take their day from it alone: two readings of the time could fall on each side of midnight.
        ts->clock->current = dbDateTime(db().scalar("SELECT getdate()"));
        app().login.AktivBrukerNavn = "Ola Tester";
        // The rights most of the register work needs; a case about rights replaces them through
        // rights() before it builds its window.
        rights({"KanEndrePerson", "KanSeMelding", "KanEndreMelding", "Supervisor"});
        // A stand-in for the main window, which the person window disables while it is open.
        m_kunde = new QWidget;
        app().windows.adopt(WindowNames::frmKunde, m_kunde);
    }

    void cleanup()
    {
        delete m_kunde;
        endProgramDb();
    }

    void registerListsByNameOrOnlyDeleted_data()
    {
        QTest::addColumn<QString>("utvalg");
        QTest::addColumn<bool>("visSlettet");
        QTest::addColumn<QStringList>("navn");
        // The order is the Norwegian one without regard to letter case. By character code Zoe
        // would come before anders, since capitals precede small letters, and Åse (U+00C5) before
        // Æra (U+00C6); here Å comes last.
        QTest::newRow("technicians") << "Tekniker" << false << QStringList{"anders", "Zoe", "Æra", "Øyvind", "Åse"};
        QTest::newRow("deleted technicians") << "Tekniker" << true << QStringList{"Borte Tekniker"};
        QTest::newRow("users") << "Brukere" << false << QStringList{"Berit Bruker"};
        QTest::newRow("no deleted users") << "Brukere" << true << QStringList{};
    }

    void registerListsByNameOrOnlyDeleted()
    {
        QFETCH(QString, utvalg);
        QFETCH(bool, visSlettet);
        QFETCH(QStringList, navn);
        for (const char* n : {"Åse", "Zoe", "Øyvind", "anders", "Æra"})
            person(QString::fromUtf8(n), "S");
        person("Borte Tekniker", "S", 1);
        person("Berit Bruker", "B");
        // A contact person has no type, so she must appear in none of the lists below, deleted or
        // not.
        person("Kari Kontakt", QVariant());
        auto w = register_(utvalg);
        QVERIFY(!m_kunde->isEnabled());
        if (visSlettet)
            w->Check2->click();
        QCOMPARE(column(w->PersonGrid, 1), navn);
        // An empty list leaves the card on ID 0. Otherwise the first row is loaded without anyone
        // selecting it, which the next two comparisons rely on.
        if (navn.isEmpty()) {
            QCOMPARE(w->LblId->text(), "0");
        } else {
            QCOMPARE(w->personId(), db().scalar("SELECT ID FROM Person WHERE Navn = ?", {navn.first()}).toInt());
            QCOMPARE(edit(w.get(), "Navn")->text(), navn.first());
        }
        // Only technicians have an alternative and a car stock.
        QCOMPARE(w->Label3->isVisibleTo(w.get()), utvalg == "Tekniker");
        QCOMPARE(edit(w.get(), "Lager")->isVisibleTo(w.get()), utvalg == "Tekniker");
        w->close();
        // Closing must give the main window back; the person window disabled it when it opened.
        QVERIFY(m_kunde->isEnabled());
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void selectingAnotherPersonSavesAfterTheQuestion()
    {
        const int a = person("Anne", "S");
        const int b = person("Bjørn", "S");
        db().exec("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0150', 'Oslo')");
        auto w = register_("Tekniker");
        // setText() is enough here: the post place follows the field's text at once, before
        // anything is saved.
        edit(w.get(), "PostNummer")->setText("0150");
        QCOMPARE(w->Label1->text(), "Oslo");
        // The question comes from inside selectRow(), so the answer has to be waiting when the row
        // is selected.
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->PersonGrid->selectRow(rowOf(w.get(), b));
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Person\r\nØnsker du å lagre?"});
        // The edit belongs to Anne although the selection has already moved to Bjørn, so it must
        // be saved on her row before his card is loaded.
        QCOMPARE(db().scalar("SELECT PostNummer FROM Person WHERE ID = ?", {a}).toString(), "0150");
        QCOMPARE(w->personId(), b);
        QCOMPARE(w->Label1->text(), "");
        // The first-letter search: A finds Anne again; a key without a name changes nothing.
        xKeyClick(w->PersonGrid, Qt::Key_A);
        QCOMPARE(w->personId(), a);
        xKeyClick(w->PersonGrid, Qt::Key_X);
        QCOMPARE(w->personId(), a);
        // Anne's card was read again from the database on the way back, so this value is the saved
        // one and not what was left in the field.
        QCOMPARE(edit(w.get(), "PostNummer")->text(), "0150");
        w->close();

        // From the booking calendar: the technician's row chosen and loaded.
        frmPerson bok;
        QVERIFY(bok.load());
        bok.visTekniker(b);
        QCOMPARE(bok.personId(), b);
        // By name Anne is row 0 and Bjørn row 1, so the chosen row is his and not the first one
        // that a freshly filled list would show.
        QCOMPARE(bok.PersonGrid->selectionModel()->selectedRows().value(0).row(), 1);
        QCOMPARE(edit(&bok, "Navn")->text(), "Bjørn");
    }

    // A person whose read fails (here a second workstation renamed the table away) is shown empty
    // and read-only, the login fields too, so nothing typed is dropped unseen; the next person
    // that loads is editable again. Closing then asks nothing and writes nothing.
    void loadThatFailsLeavesTheFieldsEmptyAndReadOnly_data()
    {
        QTest::addColumn<bool>("lastesIgjen");  // the next person loads afterwards
        QTest::newRow("the person's read fails") << false;
        QTest::newRow("the next person loads again") << true;
    }
    void loadThatFailsLeavesTheFieldsEmptyAndReadOnly()
    {
        QFETCH(bool, lastesIgjen);
        const int a = person("Anne", "S");
        const int b = person("Bjørn", "S");
        // exec() gives a value that is true on failure, hence the negation. The values make sure
        // that Anne's card has something to empty, the login fields included.
        QVERIFY(!db().exec("UPDATE Person SET PostNummer = '0150', LoginNavn = 'anne', BrukPassord = 1 WHERE ID = ?", {a}));
        auto w = register_("Tekniker");
        QCOMPARE(w->personId(), a);
        // The set of editable fields is taken while the card works, as the yardstick for the state
        // after the next successful load.
        const QList<QWidget*> redigerbare = editableBoundFields(w.get(), "Person");
        QVERIFY(redigerbare.contains(edit(w.get(), "LoginNavn")));
        QVERIFY(redigerbare.contains(edit(w.get(), "PostNummer")));
        // If no field held anything now, the later check that all of them are empty would prove
        // nothing.
        QVERIFY(!filledBoundFields(w.get(), "Person").isEmpty());
        // The rows must be read before the table is renamed, because they cannot be read while it
        // is away. At the end they show that neither the failed load nor the closing wrote
        // anything.
        const QStringList før = tableRows(db(), "Person");
        // The renaming is done on a connection of its own, as another workstation would do it. The
        // window still has its list in memory, so a row can be selected, but the read behind the
        // selection fails.
        TableRenamedAway borte(pdb->connect(), "Person");
        QVERIFY(borte.isAway());
        w->PersonGrid->selectRow(rowOf(w.get(), b));
        QVERIFY(!ts->messages->shown.isEmpty());
        QVERIFY2(ts->messages->texts().first().startsWith(QStringLiteral("Greide ikke hente Person nr: %1\r\n").arg(b)),
                 qPrintable(ts->messages->texts().join(" | ")));
        QCOMPARE(ts->messages->shown.first().icon, MsgIcon::Critical);
        // The message names Bjørn's ID, but the card goes to 0: it belongs neither to him, who was
        // not read, nor to Anne, whose row is no longer selected. A save can then hit neither of
        // them.
        QCOMPARE(w->personId(), 0);
        QCOMPARE(filledBoundFields(w.get(), "Person"), QStringList());
        QCOMPARE(editableBoundFields(w.get(), "Person"), QList<QWidget*>());
        // The password field is reached outside felt, so it is checked on its own.
        QVERIFY(!w->txtPassord->isEnabled());
        // Typed text has nowhere to go.
        xKeyClicks(edit(w.get(), "PostNummer"), QStringLiteral("0150"));
        // setText() would fill even a disabled field, so the text was sent as key presses to show
        // that a user cannot enter it.
        QCOMPARE(edit(w.get(), "PostNummer")->text(), QString());
        // The table has to be back before the next person can load and before the rows can be
        // compared.
        QVERIFY(borte.putBack());
        // Only the number so far is kept, since the case does not fix how many messages the
        // failure gives. From here on no further one may come.
        const int meldinger = int(ts->messages->shown.size());
        if (lastesIgjen) {
            w->PersonGrid->selectRow(rowOf(w.get(), a));
            QCOMPARE(w->personId(), a);
            QCOMPARE(edit(w.get(), "PostNummer")->text(), QStringLiteral("0150"));
            QCOMPARE(editableBoundFields(w.get(), "Person"), redigerbare);
            QVERIFY(w->txtPassord->isEnabled());
            QCOMPARE(int(ts->messages->shown.size()), meldinger);
        }
        w->close();
        QCOMPARE(int(ts->messages->shown.size()), meldinger);
        QCOMPARE(tableRows(db(), "Person"), før);
    }

    void lagNyAndTheAlternative()
    {
        const int anne = person("Anne", "S");
        auto w = register_("Tekniker");
        QVERIFY(w->Command1->isVisible());
        // No answer is queued for this question, and the new technician is expected all the same:
        // without a queued answer the test double lets the action go ahead.
        w->Command1->click();
        QCOMPARE(ts->messages->lastText(), "Er det sikker du vil lage ny Service person");
        const int ny = db().scalar("SELECT ID FROM Person WHERE Navn = 'Ny Service person'").toInt();
        QVERIFY(ny > 0);
        QCOMPARE(db().scalar("SELECT PersonType FROM Person WHERE ID = ?", {ny}).toString(), "S");
        QCOMPARE(db().scalar("SELECT Opprettet_av FROM Person WHERE ID = ?", {ny}).toString(), "Ola Tester");
        QCOMPARE(w->personId(), ny);
        // The alternative: every technician, the person shown included, by name.
        w->Command4->click();
        QVERIFY(w->List1->isVisible());
        // Anne and the person just made give two lines. By name Anne is the first, so row 0 below
        // picks her.
        QCOMPARE(w->List1->count(), 2);
        w->List1->setCurrentRow(0);
        w->List1_DblClick();
        QVERIFY(!w->List1->isVisible());
        QCOMPARE(w->Label3->text(), "Anne");
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        // The label shows the alternative's name, but the column holds the ID, and it is written
        // only when the card is saved at closing.
        QCOMPARE(db().scalar("SELECT Alternativ FROM Person WHERE ID = ?", {ny}).toInt(), anne);
    }

    void workPlaceListNeedsTheValueListRight_data()
    {
        QTest::addColumn<bool>("kanEndre");
        QTest::newRow("with the right") << true;
        QTest::newRow("without") << false;
    }

    void workPlaceListNeedsTheValueListRight()
    {
        QFETCH(bool, kanEndre);
        if (kanEndre)
            app().login.setRight(Right::KanEndreVerdiliste, true);
        db().exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('AS', 'Bergen')");
        person("Anne", "S");
        auto w = register_("Tekniker");
        w->Command3->click();
        // One stored value gives two lines, so the list has one line besides the values
        // themselves.
        QCOMPARE(w->List1->count(), 2);
        // The input is queued in both runs. Without the right no prompt comes, and the refusal
        // turns up among the messages instead.
        ts->messages->inputs.enqueue("Askim");
        xKeyClick(w->List1, Qt::Key_Insert);
        if (kanEndre) {
            QCOMPARE(ts->messages->prompts, QStringList{"Skriv inn ny verdi:"});
            QCOMPARE(w->List1->count(), 3);
        } else {
            QCOMPARE(ts->messages->texts(), QStringList{"Du har ikke rettighet til å endre Verdiliste"});
            QCOMPARE(w->List1->count(), 2);
        }
        w->List1->setCurrentRow(0);
        w->List1_DblClick();
        // Row 0 shows that the values are listed by name: with the right, Askim has been added and
        // comes before Bergen; without it, Bergen is still the first line.
        QCOMPARE(w->Label2->text(), kanEndre ? "Askim" : "Bergen");
    }

    // adresse stands for the ordinary fields, and Lager must follow it. An installer contact needs
    // one right for everything, name and deletion mark included. On a customer contact the name
    // needs Supervisor as well, and the deletion mark stays closed in every row.
    void contactCardRights_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("rettigheter");
        QTest::addColumn<bool>("adresse");
        QTest::addColumn<bool>("navn");
        QTest::addColumn<bool>("slettet");
        QTest::newRow("customer contact") << "FraKunde" << QStringList{"KanEndreKunde"} << true << false << false;
        QTest::newRow("customer contact, supervisor")
            << "FraKunde" << QStringList{"KanEndreKunde", "Supervisor"} << true << true << false;
        // Supervisor and the installer right together open nothing here: the card of a customer
        // contact needs KanEndreKunde.
        QTest::newRow("customer contact, no right") << "FraKunde" << QStringList{"Supervisor", "KanEndreInstallatør"}
                                                    << false << false << false;
        QTest::newRow("installer contact") << "FraInstallatør" << QStringList{"KanEndreInstallatør"} << true << true
                                           << true;
        QTest::newRow("installer contact, no right") << "FraInstallatør" << QStringList{"KanEndreKunde"} << false
                                                     << false << false;
    }

    void contactCardRights()
    {
        QFETCH(QString, tag);
        QFETCH(QStringList, rettigheter);
        QFETCH(bool, adresse);
        QFETCH(bool, navn);
        QFETCH(bool, slettet);
        rights(rettigheter);
        const int id = person("Kari Kontakt", QVariant());
        // The message has to exist, or the empty message grid checked below would prove nothing.
        melding(id, today(), today(), "Ferie", "Borte");
        frmPerson w;
        QVERIFY(w.load());
        // The Tag tells the window which kind of contact it shows, and with it which right counts,
        // so it is set before the person is loaded.
        w.setProperty("Tag", tag);
        w.visPerson(id);
        w.show();
        QCOMPARE(edit(&w, "Navn")->text(), "Kari Kontakt");
        QCOMPARE(edit(&w, "Adresse")->isEnabled(), adresse);
        QCOMPARE(edit(&w, "Lager")->isEnabled(), adresse);
        QCOMPARE(edit(&w, "Navn")->isEnabled(), navn);
        QCOMPARE(w.felt.value("Slettet")->isEnabled(), slettet);
        // No messages, login name, password or "Bruk Passord" on a contact card; the car stock shows.
        QVERIFY(!w.Frame2->isVisibleTo(&w));
        QCOMPARE(w.MeldingGrid->rowCount(), 0);
        QVERIFY(!edit(&w, "LoginNavn")->isVisibleTo(&w));
        QVERIFY(!w.txtPassord->isVisibleTo(&w));
        // isVisibleTo() asks whether the widget would show once the window does, so the answer
        // does not depend on whether the window has reached the screen.
        QVERIFY(!w.felt.value("BrukPassord")->isVisibleTo(&w));
        QVERIFY(edit(&w, "Lager")->isVisibleTo(&w));
        QVERIFY(!w.Command4->isEnabled());
    }

    void passwordSetInTheRegisterLogsIn()
    {
        const int per = person("Per Persen", "B");
        db().exec("UPDATE Person SET KanseKunde = 1 WHERE ID = ?", {per});
        auto w = register_("Brukere");
        QCOMPARE(w->personId(), per);
        QVERIFY(w->txtPassord->isEnabled());
        // The field must hide what is typed. A password typed here is only turned into its stored
        // form by the save when the window closes.
        QCOMPARE(w->txtPassord->echoMode(), QLineEdit::Password);
        edit(w.get(), "LoginNavn")->setText("per");
        w->txtPassord->setText("hemmelig");
        qobject_cast<QCheckBox*>(w->felt.value("BrukPassord"))->setChecked(true);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        const QString stored = db().scalar("SELECT Passord FROM Person WHERE ID = ?", {per}).toString();
        // The stored value must be recognised as a hash and must not contain the typed text
        // anywhere.
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(!stored.contains("hemmelig"));
        // The field never shows the stored value.
        auto w2 = register_("Brukere");
        QCOMPARE(w2->txtPassord->text(), "");
        w2->close();

        ts->messages->shown.clear();
        // LoginUser() is given a function that runs its dialog. This one stands in for the user:
        // it fills in the fields and presses OK without a modal loop. The name is typed as PER
        // while per is stored, so the login must compare names without regard to letter case.
        const bool ok = LoginUser("per", [](QDialog& d) -> int {
            auto& dlg = static_cast<frmLogin&>(d);
            dlg.show();
            dlg.txtUserName->setText("PER");
            dlg.txtPassword->setText("hemmelig");
            dlg.cmdOK->click();
            // A login that is refused leaves the dialog open; rejecting it then gives a result
            // that makes the case fail instead of leaving the dialog standing.
            if (dlg.isVisible())
                dlg.reject();
            return dlg.result();
        });
        QVERIFY(ok);
        QCOMPARE(app().login.AktivBrukerID, per);
        QCOMPARE(ts->messages->texts(), QStringList{});
    }

    void loginNamesAreUniqueAndGuarded_data()
    {
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<bool>("egen");  // the user edits his own row
        QTest::addColumn<bool>("redigerbar");
        QTest::newRow("supervisor, another user") << true << false << true;
        QTest::newRow("own row") << false << true << true;
        QTest::newRow("another user") << false << false << false;
    }

    void loginNamesAreUniqueAndGuarded()
    {
        QFETCH(bool, supervisor);
        QFETCH(bool, egen);
        QFETCH(bool, redigerbar);
        const int anne = person("Anne", "B");
        db().exec("UPDATE Person SET LoginNavn = 'anne' WHERE ID = ?", {anne});
        const int bo = person("Bo", "B");
        rights(supervisor ? QStringList{"KanEndrePerson", "Supervisor"} : QStringList{"KanEndrePerson"});
        // Bo's card is opened in each run. Logged in as Bo it is the user's own row, logged in as
        // Anne it is somebody else's, which only a supervisor may change.
        app().login.AktivBrukerID = egen ? bo : anne;
        auto w = register_("Brukere");
        w->PersonGrid->selectRow(rowOf(w.get(), bo));
        QCOMPARE(edit(w.get(), "LoginNavn")->isEnabled(), redigerbar);
        QCOMPARE(w->txtPassord->isEnabled(), redigerbar);
        QCOMPARE(w->felt.value("BrukPassord")->isEnabled(), redigerbar);
        // Only the login name, the password and its check box are guarded; the rest of the card
        // follows KanEndrePerson alone.
        QVERIFY(edit(w.get(), "Adresse")->isEnabled());
        if (!redigerbar)
            return;
        // A name taken by another person, in other letter case, is refused; the rest is saved.
        edit(w.get(), "LoginNavn")->setText("ANNE");
        edit(w.get(), "Adresse")->setText("Storgata 1");
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        QCOMPARE(ts->messages->lastText(),
                 "LoginNavn \"ANNE\" er allerede i bruk av en annen person, og blir ikke lagret!");
        // A name refused by the window's own check drops out of the save alone, while the address
        // typed together with it is written. This differs from a name taken after the check, where
        // nothing is written.
        QVERIFY(db().scalar("SELECT LoginNavn FROM Person WHERE ID = ?", {bo}).isNull());
        QCOMPARE(db().scalar("SELECT Adresse FROM Person WHERE ID = ?", {bo}).toString(), "Storgata 1");
    }

    // Blanks around a login name count for nothing: not when it is compared, not when it is stored.
    void loginNamesAreTrimmed_data()
    {
        QTest::addColumn<QString>("skrevet");
        QTest::addColumn<QString>("melding");
        QTest::addColumn<QString>("lagret");  // Bo's login name afterwards; "Null" for none
        // The message quotes the name without its blanks: " ANNE" is typed and "ANNE" is shown.
        QTest::newRow("taken, blanks before") << " ANNE" << "LoginNavn \"ANNE\" er allerede i bruk av en annen person, og blir ikke lagret!" << "Null";
        QTest::newRow("taken, as stored") << "anne " << "LoginNavn \"anne\" er allerede i bruk av en annen person, og blir ikke lagret!" << "Null";
        QTest::newRow("free, blanks around") << "  bo  " << "" << "bo";
    }
    void loginNamesAreTrimmed()
    {
        QFETCH(QString, skrevet);
        QFETCH(QString, melding);
        QFETCH(QString, lagret);
        const int anne = person("Anne", "B");
        // The stored name ends in a blank, so both sides of the comparison have to be trimmed for
        // "anne " and "ANNE" to meet.
        db().exec("UPDATE Person SET LoginNavn = 'anne ' WHERE ID = ?", {anne});
        const int bo = person("Bo", "B");
        rights({"KanEndrePerson", "Supervisor"});
        app().login.AktivBrukerID = anne;
        auto w = register_("Brukere");
        w->PersonGrid->selectRow(rowOf(w.get(), bo));
        edit(w.get(), "LoginNavn")->setText(skrevet);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        QStringList forventet{"Data er endret på: Person\r\nØnsker du å lagre?"};
        if (!melding.isEmpty())
            forventet << melding;
        QCOMPARE(ts->messages->texts(), forventet);
        // Null and an empty text both give "" through toString(), so Null gets a word of its own
        // here. A refused name must leave Null, not an empty name.
        const QVariant v = db().scalar("SELECT LoginNavn FROM Person WHERE ID = ?", {bo});
        QCOMPARE(v.isNull() ? QStringLiteral("Null") : v.toString(), lagret);
    }

    // A deleted person brought back (Slettet cleared and saved) keeps his login name only where no
    // other person has it, compared as the login compares names; taken meanwhile by another
    // workstation counts as taken.
    void bringingBackKeepsLoginNamesUnique_data()
    {
        QTest::addColumn<QVariant>("other");  // the login name of the person not deleted
        QTest::addColumn<bool>("meanwhile");  // given by a second workstation once the card is shown
        QTest::addColumn<QVariant>("own");    // the deleted person's
        QTest::addColumn<bool>("broughtBack");
        QTest::newRow("the same name") << QVariant("ola") << false << QVariant("ola") << false;
        QTest::newRow("letter case") << QVariant("OLA") << false << QVariant("ola") << false;
        // Comparing without letter case must reach beyond the English letters; SQLite's built-in
        // lower() would leave Ø and ø different.
        QTest::newRow("æøå in other case") << QVariant("ØYVIND") << false << QVariant("øyvind") << false;
        QTest::newRow("blanks around") << QVariant("ola ") << false << QVariant(" ola") << false;
        QTest::newRow("taken by another workstation meanwhile") << QVariant("ola") << true << QVariant("ola") << false;
        QTest::newRow("another name") << QVariant("ola") << false << QVariant("olav") << true;
        QTest::newRow("no login name") << QVariant("ola") << false << QVariant() << true;
    }
    void bringingBackKeepsLoginNamesUnique()
    {
        QFETCH(QVariant, other);
        QFETCH(bool, meanwhile);
        QFETCH(QVariant, own);
        QFETCH(bool, broughtBack);
        const int levende = person("Ola Levende", "B");
        const int borte = person("Ola Borte", "B", 1);
        // In the meanwhile run the name is still free when the window opens. The second
        // workstation gives it away further down, once the card is on the screen.
        if (!meanwhile)
            QVERIFY(!db().exec("UPDATE Person SET LoginNavn = ? WHERE ID = ?", {other, levende}));
        QVERIFY(!db().exec("UPDATE Person SET LoginNavn = ? WHERE ID = ?", {own, borte}));
        rights({"KanEndrePerson", "Supervisor"});
        app().login.AktivBrukerID = levende;
        auto w = register_("Brukere");
        w->Check2->click();  // "Vis Slettet"
        w->PersonGrid->selectRow(rowOf(w.get(), borte));
        QCOMPARE(w->personId(), borte);
        auto* slettet = qobject_cast<QCheckBox*>(w->felt.value("Slettet"));
        // The click below only clears the mark if the box is checked and enabled now.
        QVERIFY(slettet->isChecked() && slettet->isEnabled());
        if (meanwhile) {
            // A separate connection, so the window under test has no way of knowing about the
            // change except by reading the database again.
            const std::unique_ptr<Db> second = Db::open(pdb->params());
            QVERIFY(second);
            QVERIFY(!second->exec("UPDATE Person SET LoginNavn = ? WHERE ID = ?", {other, levende}));
        }
        slettet->click();
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        // The refusal quotes the deleted person's own name trimmed, so a stored " ola" is shown as
        // "ola".
        QStringList expected{"Data er endret på: Person\r\nØnsker du å lagre?"};
        if (!broughtBack)
            expected << "LoginNavn \"" + own.toString().trimmed()
                            + "\" er allerede i bruk av en annen person, og personen blir stående som slettet!";
        QCOMPARE(ts->messages->texts(), expected);
        QCOMPARE(db().scalar("SELECT Slettet FROM Person WHERE ID = ?", {borte}).toInt(), broughtBack ? 0 : 1);
        // Two rows are live when Ola Borte is back and one when he is not, so this also catches a
        // change to the other person.
        QCOMPARE(db().scalar("SELECT count(*) FROM Person WHERE Slettet = 0").toInt(), broughtBack ? 2 : 1);
    }

    // The window's check of a login name is a hint: a second workstation that gives the name to
    // another person after the check and before the save makes the save refuse it, with the text
    // the check gives, and write nothing. Another name given meanwhile stops nothing.
    void loginNameTakenBetweenTheCheckAndTheSave_data()
    {
        QTest::addColumn<bool>("broughtBack");  // else a login name is typed
        QTest::addColumn<QString>("taken");      // what the second workstation gives the other person
        QTest::addColumn<QString>("said");       // "" saved
        QTest::addColumn<bool>("open");          // the second workstation's save is still running
        // The refusal depends on what was being done: a typed name is not saved, while a person
        // being brought back stays deleted.
        const QString opptatt = "LoginNavn \"kari\" er allerede i bruk av en annen person, og blir ikke lagret!";
        const QString slettet = "LoginNavn \"kari\" er allerede i bruk av en annen person, og personen blir stående "
                                "som slettet!";
        QTest::newRow("typed, the same name") << false << "kari" << opptatt << false;
        QTest::newRow("typed, other case and blanks") << false << " KARI\r\n" << opptatt << false;
        QTest::newRow("typed, another name") << false << "karin" << "" << false;
        QTest::newRow("brought back, the same name") << true << "Kari" << slettet << false;
        QTest::newRow("brought back, another name") << true << "karin" << "" << false;
        // Saves at the same moment: the other's name is not yet committed when this save reads.
        QTest::newRow("typed, the same name, not yet committed") << false << "kari" << opptatt << true;
        QTest::newRow("typed, another name, not yet committed") << false << "karin" << "" << true;
    }
    void loginNameTakenBetweenTheCheckAndTheSave()
    {
        QFETCH(bool, broughtBack);
        QFETCH(QString, taken);
        QFETCH(QString, said);
        QFETCH(bool, open);
        // With open set, the other workstation's update is left uncommitted while this save runs,
        // which needs a database where two writers can be active at once.
        if (open && testEngine() != Engine::Postgres)
            QSKIP("SQLite's writers take turns by the database's own lock");
        const int annen = person("Anne Annen", "B");
        const int kari = person("Kari", "B", broughtBack ? 1 : 0);
        if (broughtBack)
            QVERIFY(!db().exec("UPDATE Person SET LoginNavn = 'kari' WHERE ID = ?", {kari}));
        rights({"KanEndrePerson", "Supervisor"});
        app().login.AktivBrukerID = annen;
        auto w = register_("Brukere");
        if (broughtBack)
            w->Check2->click();  // "Vis Slettet"
        w->PersonGrid->selectRow(rowOf(w.get(), kari));
        QCOMPARE(w->personId(), kari);
        if (broughtBack) {
            // The change is made the way a user makes it, with focus and keys or a click, so the
            // window sees it as an edit and asks about saving.
            w->felt.value("Slettet")->setFocus();
            qobject_cast<QCheckBox*>(w->felt.value("Slettet"))->click();
        } else {
            edit(w.get(), "LoginNavn")->setFocus();
            xKeyClicks(edit(w.get(), "LoginNavn"), "kari");
        }
        // Taken after the edit and before the save, while nothing has been written yet. It is the
        // state a refused save must leave behind.
        const QStringList før = tableRows(db(), "Person");
        const std::unique_ptr<Db> second = pdb->connect();
        QVERIFY(second);
        // Runs the change once, right after the window has issued the statement with this text,
        // which is its check of the login name. The check has then found the name free, and the
        // save comes next. If the statement's wording changes in the program, the change never
        // happens and the done() check below fails.
        ChangeBetweenStatements meanwhile(ChangeBetweenStatements::after("trim(LoginNavn, ?) = ? COLLATE nb"), [&] {
            if (open)
                QVERIFY(second->transaction());
            QVERIFY(!second->exec("UPDATE Person SET LoginNavn = ? WHERE ID = ?", {taken, annen}));
        });
        // The other save ends while this one waits its turn for the table.
        bool otherEnded = !open;
        // The interval of 0 makes the timer fire whenever the event loop runs. It looks for the
        // moment when this save is waiting and then commits the other one. otherEnded is set
        // before the commit, so the commit is made only once.
        QTimer whenWaiting;
        whenWaiting.setInterval(0);
        connect(&whenWaiting, &QTimer::timeout, [&] {
            if (!Wait::current() || otherEnded)
                return;
            otherEnded = true;
            QVERIFY(second->commit());
        });
        const DbBounds before = db().bounds();
        // Runs on every way out, including the early return of a failed QVERIFY or QCOMPARE, so
        // the longer wait does not reach the code that follows.
        const auto restore = qScopeGuard([&] { db().setBounds(before); });
        if (open) {
            DbBounds bounds = before;
            // 60000 ms is one minute, long enough for the timer to see the wait and commit before
            // this save gives up.
            bounds.lockWaitMs = 60000;
            bounds.waitWindowAfterMs = 0;
            db().setBounds(bounds);
            whenWaiting.start();
        }
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        // Without this a run in which the change never came between the statements would pass as
        // an ordinary save.
        QVERIFY(meanwhile.done());
        whenWaiting.stop();
        // If the save never waited, the other transaction is still open. It has to be committed
        // here, or the name it gave would not be seen by the reads below.
        if (!otherEnded)
            QVERIFY(second->commit());
        const QStringList spurt{"Data er endret på: Person\r\nØnsker du å lagre?"};
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? spurt : spurt + QStringList{said});
        QCOMPARE(db().scalar("SELECT LoginNavn FROM Person WHERE ID = ?", {annen}).toString(), taken);
        if (!said.isEmpty()) {
            // Nothing of the save is written; the window stays with the edit.
            QStringList nå = tableRows(db(), "Person");
            // The other person's row did change, by the second workstation, so it is left out of
            // the comparison. Each row text starts with the ID and a bar; with the bar, ID 1 does
            // not also match 12.
            QCOMPARE(nå.size(), før.size());
            for (int i = 0; i < nå.size(); ++i)
                if (!nå[i].startsWith(QString::number(annen) + "|"))
                    QCOMPARE(nå[i], før[i]);
            // A refused save stops the closing, so what the user typed is not lost.
            QVERIFY(w->isVisible());
            QCOMPARE(w->personId(), kari);
            return;
        }
        QCOMPARE(db().scalar("SELECT LoginNavn FROM Person WHERE ID = ?", {kari}).toString(), "kari");
        // Holds for both ways in: a typed name belongs to a person who was never deleted, and a
        // person brought back must now be live.
        QCOMPARE(db().scalar("SELECT Slettet FROM Person WHERE ID = ?", {kari}).toInt(), 0);
    }

    // Two workstations save a login name through this window at the same moment: the other has
    // made its check and holds its save open until this one's save waits for the person table, and
    // only then writes. Of two saves of one name exactly one is kept; this one is refused with the
    // window's own message and writes nothing. Another name stops neither.
    void loginNameSavedFromTwoWorkstationsAtOnce_data()
    {
        QTest::addColumn<QString>("other");  // what the other workstation types for Anne
        QTest::addColumn<QString>("typed");  // what this one types for Kari
        QTest::addColumn<QString>("said");   // this one's refusal; "" saved
        QTest::newRow("the same name") << "kari" << "kari"
                                       << "LoginNavn \"kari\" er allerede i bruk av en annen person, og blir ikke lagret!";
        QTest::newRow("other case, blanks around") << "KARI" << " kari "
                                                   << "LoginNavn \"kari\" er allerede i bruk av en annen person, og blir "
                                                      "ikke lagret!";
        QTest::newRow("another name") << "karin" << "kari" << "";
    }
    void loginNameSavedFromTwoWorkstationsAtOnce()
    {
        QFETCH(QString, other);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        // The case needs two saves under way together, one holding the table and one waiting for
        // it, and it looks for that wait in PostgreSQL's own lock table.
        if (testEngine() != Engine::Postgres)
            QSKIP("SQLite's writers take turns by the database's own lock: there is no moment between two saves");
        const int anne = person("Anne Annen", "B");
        const int kari = person("Kari", "B");
        const DbParams p = pdb->params();
        // The other workstation is a real process with its own window and connection. Inside one
        // process the two closings could not both be halfway through.
        QProcess workstation;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Made once this workstation's save has ended: a save that never waits for the table (a
        // rule read before its lock) must not keep the other waiting for it.
        const QString ended = ts->dir.filePath("saved");
        // The other process gets eight lines: host, port, database, user, password, Anne's ID, the
        // name to type, and the path of the file that marks the end. It reads them by position, so
        // the order must match there.
        env.insert("VYRA_RACE", QStringList{p.host, QString::number(p.port), p.database, p.user, p.password,
                                            QString::number(anne), other, ended}
                                    .join('\n'));
        workstation.setProcessEnvironment(env);
        // A QTest program runs only the functions named on its command line, so the same
        // executable serves as the other workstation.
        workstation.start(QCoreApplication::applicationFilePath(), {"otherWorkstationSaves"});
        QByteArray out;
        // Gives the rest of the first output line that starts with the prefix, or a null string if
        // none does. Anything else the test run prints is passed over.
        const auto lineOf = [&](const QByteArray& prefix) {
            for (const QByteArray& l : out.split('\n'))
                if (l.startsWith(prefix))
                    return QString::fromUtf8(l.mid(prefix.size()).trimmed());
            return QString();
        };
        // Each read empties the process's buffer, so the output is collected in out. The wait ends
        // when the other side has made its check, or when the process has stopped, and the next
        // check tells the two apart and prints the output.
        QTRY_VERIFY_WITH_TIMEOUT((out += workstation.readAllStandardOutput()).contains("checked")
                                     || workstation.state() == QProcess::NotRunning,
                                 120000);
        QVERIFY2(out.contains("checked"), out.constData());

        app().login.AktivBrukerID = kari;
        auto w = register_("Brukere");
        w->PersonGrid->selectRow(rowOf(w.get(), kari));
        QCOMPARE(w->personId(), kari);
        edit(w.get(), "LoginNavn")->setFocus();
        xKeyClicks(edit(w.get(), "LoginNavn"), typed);
        // This save waits its turn for the table as long as the other holds it, on a loaded machine too.
        const DbBounds before = db().bounds();
        const auto restore = qScopeGuard([&] { db().setBounds(before); });
        DbBounds bounds = before;
        bounds.lockWaitMs = 120000;
        db().setBounds(bounds);
        ts->messages->answers.enqueue(MsgResult::Yes);
        // Returns only when this save has ended. If it had to wait for the table, the other
        // process has seen that, written its name and let go in the meantime.
        w->close();
        // Creating the file frees the other process from its loop if this save ended without ever
        // waiting; otherwise it would hold on until its own time limit.
        QVERIFY(QFile(ended).open(QIODevice::WriteOnly));
        QVERIFY(workstation.waitForFinished(120000));
        out += workstation.readAllStandardOutput();
        const QStringList spurt{"Data er endret på: Person\r\nØnsker du å lagre?"};
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? spurt : spurt + QStringList{said});
        const QVariant own = db().scalar("SELECT LoginNavn FROM Person WHERE ID = ?", {kari});
        // Kari had no login name before, so a refused save must leave Null and an accepted one the
        // trimmed name.
        QCOMPARE(own.isNull() ? QString("Null") : own.toString(), said.isEmpty() ? QString("kari") : QString("Null"));
        QCOMPARE(w->isVisible(), !said.isEmpty());
        // The other workstation saved, asked only whether to save, after this one waited for it.
        QCOMPARE(db().scalar("SELECT LoginNavn FROM Person WHERE ID = ?", {anne}).toString(), other);
        // The other process prints its messages on one line with the line break written out as
        // backslash sequences, so the expected text has them in that form too.
        QCOMPARE(lineOf("said:"), QString("Data er endret på: Person\\r\\nØnsker du å lagre?"));
        QVERIFY2(workstation.exitCode() == 0, out.constData());
    }
    // The other workstation of loginNameSavedFromTwoWorkstationsAtOnce, run by it as a process of
    // its own on its database: gives Anne the name, and holds its save open after the check until
    // another save waits for the person table (or has ended without waiting).
    void otherWorkstationSaves()
    {
        const QStringList race = qEnvironmentVariable("VYRA_RACE").split('\n');
        // As a test slot this also runs in an ordinary run. The variable is then missing,
        // splitting the empty text gives one part and not eight, and the function skips.
        if (race.size() != 8)
            QSKIP("the other workstation of loginNameSavedFromTwoWorkstationsAtOnce, which runs it");
        DbParams p;
        p.engine = Engine::Postgres;
        p.host = race[0];
        p.port = race[1].toInt();
        p.database = race[2];
        p.user = race[3];
        p.password = race[4];
        const int anne = race[5].toInt();
        // init() has already given this process a database of its own. From here the program uses
        // the one shared with the case that started it, where Anne and Kari exist.
        app().DbConnection = Db::open(p);
        QVERIFY(app().DbConnection);
        // A second connection, because the first is in the middle of its save while the locks are
        // being watched.
        const std::unique_ptr<Db> watch = Db::open(p);
        QVERIFY(watch);
        app().login.AktivBrukerID = anne;
        auto w = register_("Brukere");
        w->PersonGrid->selectRow(rowOf(w.get(), anne));
        QCOMPARE(w->personId(), anne);
        edit(w.get(), "LoginNavn")->setFocus();
        xKeyClicks(edit(w.get(), "LoginNavn"), race[6]);
        bool waited = false;
        // The hook runs inside the save, after its statement with FOR UPDATE, so the save stays
        // unfinished as long as the loop runs. The loop asks every 20 ms for a lock on person that
        // someone is waiting for, and gives up after two minutes or when the other side has marked
        // its end.
        ChangeBetweenStatements held(ChangeBetweenStatements::after("FOR UPDATE"), [&] {
            // Qt::endl also flushes. Without that the word could stay in the buffer while the loop
            // runs, and the case that waits for it would not go on.
            QTextStream(stdout) << "checked" << Qt::endl;
            QDeadlineTimer bound(120000);
            while (!waited && !QFile::exists(race[7]) && !bound.hasExpired()) {
                // Databases copied from one template share their tables' ids: this database's only.
                waited = watch->scalar("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'person'::regclass "
                                       "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())")
                             .toInt()
                         > 0;
                if (!waited)
                    QThread::msleep(20);
            }
        });
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        QVERIFY(held.done());
        // If the loop ended by the file or the time limit, nobody waited for the table. The
        // process then ends with an error, which the starting case sees in the exit code.
        QVERIFY(waited);
        QTextStream(stdout) << "said:" << ts->messages->texts().join(" | ").replace("\r\n", "\\r\\n") << Qt::endl;
    }

    // A login name is the same name with a line end or a NUL around it, typed or stored.
    void loginNameTakenWhateverIsAroundIt_data()
    {
        QTest::addColumn<QString>("lagret");  // Anne's login name as stored
        QTest::addColumn<QString>("skrevet");
        QTest::addColumn<bool>("ledig");
        const struct {
            const char* navn;
            // A QString and not a plain character pointer, because a NUL written in a C string
            // would end it and leave an empty text.
            QString tegn;
        } tegn[] = {{"CR", "\r"}, {"LF", "\n"}, {"NUL", QString(QChar(0))}};
        // Three characters, each before and after the typed and the stored name, give twelve rows.
        // The letter case differs in some of them, so trimming and comparing are tested together.
        for (const auto& t : tegn) {
            const QString n = QString::fromLatin1(t.navn);
            QTest::newRow(qPrintable("typed, " + n + " before")) << "anne" << t.tegn + "ANNE" << false;
            QTest::newRow(qPrintable("typed, " + n + " after")) << "anne" << "anne" + t.tegn << false;
            QTest::newRow(qPrintable("stored, " + n + " before")) << t.tegn + "anne" << "anne" << false;
            QTest::newRow(qPrintable("stored, " + n + " after")) << "anne" + t.tegn << "Anne" << false;
        }
        QTest::newRow("CR LF around both") << "\r\nanne\r\n" << "\r\nanne\r\n" << false;
        // Only the ends are trimmed: a line end between the letters stays and makes it another
        // name.
        QTest::newRow("a line end inside is another name") << "anne" << "an\nne" << true;
        // The login does not see a NUL anywhere in a name.
        QTest::newRow("a NUL inside is the same name") << "anne" << "an" + QString(QChar(0)) + "ne" << false;
        QTest::newRow("another name with a line end") << "anne" << "anne2\r\n" << true;
        // Trimmed, nothing is left, and a name with nothing in it is taken by nobody.
        QTest::newRow("nothing but line ends") << "anne" << "\r\n" << true;
    }
    void loginNameTakenWhateverIsAroundIt()
    {
        QFETCH(QString, lagret);
        QFETCH(QString, skrevet);
        QFETCH(bool, ledig);
        const int anne = person("Anne", "B");
        QVERIFY(!db().exec("UPDATE Person SET LoginNavn = ? WHERE ID = ?", {lagret, anne}));
        const int bo = person("Bo", "B");
        // The check is called directly, without a window. The second argument is the person the
        // name is meant for, whose own row does not count, so the same text is taken for Bo and
        // free for Anne.
        QCOMPARE(LoginNavnLedig(skrevet, bo), ledig);
        QVERIFY(LoginNavnLedig(skrevet, anne));  // her own name is free to her
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // A rewrite of the lines that fails is reported; the new number is still saved with the card.
    void carStockRewriteThatFailsKeepsTheNumber()
    {
        const int t = person("Tor Tekniker", "S", 0, "B12");
        db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)");
        // Approved, not invoiced, not deleted and of a type that is invoiced: this order is
        // waiting, so its line is one the rewrite would touch.
        const int o = int(db().insertAndGetId(
            "INSERT INTO Oppdrag (AvtaltTeknikerID, OppdragsType, Godkjent, Fakturert, Slettet) VALUES (?, 'Service', 1, 0, 0)", {t}));
        const int linje = int(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, LagerNr) VALUES (?, 'B12')", {o}));
        // From here each UPDATE of ServiceMateriell fails, while Person can still be written. An
        // empty text means that the block is in place.
        QCOMPARE(failStatementsOn(db(), "UPDATE", "ServiceMateriell"), QString());
        // The statements are allowed again however the case ends, also after a failed comparison.
        const auto tillat = qScopeGuard([&] { allowStatementsOn(db(), "UPDATE", "ServiceMateriell"); });
        auto w = register_("Tekniker");
        w->PersonGrid->selectRow(rowOf(w.get(), t));
        QLineEdit* lager = edit(w.get(), "Lager");
        lager->setText("B99");
        // setText() does not emit textEdited, which Qt sends only for changes made by the user, so
        // the signal is sent by hand to make the window treat the number as typed.
        emit lager->textEdited("B99");
        ts->messages->answers.enqueue(MsgResult::Yes);
        // The first close only settles the question about the old orders and leaves the window
        // open. The card itself is saved by the second close.
        w->close();  // asked first
        QVERIFY(w->isVisible());
        const QStringList tekster = ts->messages->texts();
        QCOMPARE(tekster.size(), 2);
        QCOMPARE(tekster[0], "Ønsker du å endre gamle ikke fakturerte Oppdrag med det nye Lager Nummer?");
        QVERIFY2(tekster[1].contains("Endre Bil Lager"), qPrintable(tekster[1]));
        ts->messages->answers.enqueue(MsgResult::Yes);  // the save question
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(ts->messages->texts().last(), "Data er endret på: Person\r\nØnsker du å lagre?");
        QCOMPARE(db().scalar("SELECT Lager FROM Person WHERE ID = ?", {t}).toString(), "B99");
        // The two results are independent: the technician has B99, while the line keeps B12
        // because its update failed.
        QCOMPARE(db().scalar("SELECT LagerNr FROM ServiceMateriell WHERE ID = ?", {linje}).toString(), "B12");
    }

    void carStockRewritesThatTechniciansWaitingLines_data()
    {
        QTest::addColumn<QVariant>("gammelt");
        QTest::addColumn<QString>("melding");
        QTest::newRow("old number set") << QVariant("B12") << QString();
        // In a LIKE comparison the underscore stands for any one character, so B_2 would also
        // match B12. The number has to be compared as it is.
        QTest::newRow("old number a pattern") << QVariant("B_2") << QString();
        QTest::newRow("old number Null") << QVariant() << QString("Gammelt Lager Nummer ikke satt!");
    }

    void carStockRewritesThatTechniciansWaitingLines()
    {
        QFETCH(QVariant, gammelt);
        QFETCH(QString, melding);
        const int t = person("Tor Tekniker", "S", 0, gammelt);
        // Una has the same old number as Tor, so a rewrite by number alone, without the
        // technician, would show on her line and on her card.
        const int u = person("Una Tekniker", "S", 0, gammelt);
        db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)");
        db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Garanti', 0)");
        // (technician, type, approved, invoiced, deleted, ERP invoice number): only the first is
        // waiting for invoicing.
        struct O { int tekniker; const char* type; int godkjent, fakturert, slettet; QVariant fakNr; };
        // Each order after the first differs from it in one respect: another technician, not
        // approved, invoiced, deleted, a type that is not invoiced, and an invoice number already
        // given. A rewrite that drops one of the conditions therefore changes exactly one line too
        // many.
        const QList<O> ordre{{t, "Service", 1, 0, 0, {}}, {u, "Service", 1, 0, 0, {}}, {t, "Service", 0, 0, 0, {}},
                             {t, "Service", 1, 1, 0, {}}, {t, "Service", 1, 0, 1, {}}, {t, "Garanti", 1, 0, 0, {}},
                             {t, "Service", 1, 0, 0, "F-9"}};
        // With no old number the lines still get B12, so that they hold something a mistaken
        // rewrite would change.
        const QString old = gammelt.isNull() ? QStringLiteral("B12") : gammelt.toString();
        QList<int> linjer;
        for (const O& o : ordre) {
            const int id = int(db().insertAndGetId(
                "INSERT INTO Oppdrag (AvtaltTeknikerID, OppdragsType, Godkjent, Fakturert, Slettet, AxaptaFakNr) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {o.tekniker, o.type, o.godkjent, o.fakturert, o.slettet, o.fakNr}));
            linjer << int(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, LagerNr) VALUES (?, ?)",
                                              {id, old}));
        }
        // A line on the waiting order whose stock only matches the old number as a pattern.
        const int first = db().scalar("SELECT OppdragsID FROM ServiceMateriell WHERE ID = ?", {linjer.first()}).toInt();
        const int andre = int(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, LagerNr) VALUES (?, 'B12')",
                                                  {first}));

        auto w = register_("Tekniker");
        w->PersonGrid->selectRow(rowOf(w.get(), t));
        QLineEdit* lager = edit(w.get(), "Lager");
        lager->setText("B99");
        emit lager->textEdited("B99");
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();  // the unasked change is asked about first
        QVERIFY(w->isVisible());
        QStringList expected{"Ønsker du å endre gamle ikke fakturerte Oppdrag med det nye Lager Nummer?"};
        if (!melding.isEmpty())
            expected << melding;
        QCOMPARE(ts->messages->texts(), expected);
        auto lagerNr = [&](int id) { return db().scalar("SELECT LagerNr FROM ServiceMateriell WHERE ID = ?", {id}).toString(); };
        QCOMPARE(lagerNr(linjer[0]), gammelt.isNull() ? old : QStringLiteral("B99"));
        for (int i = 1; i < linjer.size(); ++i)
            QCOMPARE(lagerNr(linjer[i]), old);
        // With B12 as the old number this line is an ordinary match and becomes B99. With B_2 it
        // would match only as a pattern, and with Null nothing is rewritten, so in both cases it
        // stays B12.
        QCOMPARE(lagerNr(andre), gammelt == QVariant("B12") ? QStringLiteral("B99") : QStringLiteral("B12"));
        // A Null old number leaves the new one to the card's save.
        auto lagerAv = [&](int id) {
            const QVariant v = db().scalar("SELECT Lager FROM Person WHERE ID = ?", {id});
            return v.isNull() ? QStringLiteral("Null") : v.toString();
        };
        // With an old number set, the technician's own row already has B99 here, before the card
        // has been saved: the rewrite changes the lines and the person together. Una keeps hers.
        QCOMPARE(lagerAv(t), gammelt.isNull() ? QStringLiteral("Null") : QStringLiteral("B99"));
        QCOMPARE(lagerAv(u), gammelt.isNull() ? QStringLiteral("Null") : gammelt.toString());

        // Every change is asked about, not only the first of the window.
        ts->messages->shown.clear();
        lager->setText("B77");
        emit lager->textEdited("B77");
        // No leaves the lines as the first round left them, while the Yes that follows still saves
        // B77 on the card.
        ts->messages->answers.enqueue(MsgResult::No);
        ts->messages->answers.enqueue(MsgResult::Yes);  // the save question
        w->close();
        // value(0) gives an empty text when nothing was asked, so a missing question shows as a
        // failed comparison.
        QCOMPARE(ts->messages->texts().value(0),
                 "Ønsker du å endre gamle ikke fakturerte Oppdrag med det nye Lager Nummer?");
        // One close may stop at the question, as in the first round, so the window is closed once
        // more before it must be gone.
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(lagerNr(linjer[0]), gammelt.isNull() ? old : QStringLiteral("B99"));
        QCOMPARE(db().scalar("SELECT Lager FROM Person WHERE ID = ?", {t}).toString(), "B77");
    }

    void messagesCurrentOrAll()
    {
        const int p = person("Tor", "S");
        const QDate idag = today();
        // Began three days ago and ends today, so it is still current. The next one ended
        // yesterday and shows only together with the old ones.
        melding(p, idag.addDays(-3), idag, "Ferie", "slutter i dag");
        melding(p, idag.addDays(-5), idag.addDays(-1), "Kurs", "sluttet i går");
        // Its period is current, so only the deletion mark keeps it out, and it must stay out when
        // the old messages are shown too.
        melding(p, idag, idag.addDays(2), "Syk", "slettet", 1);
        auto w = register_("Tekniker");
        QVERIFY(w->Frame2->isVisible());
        QCOMPARE(column(w->MeldingGrid, 4), QStringList{"slutter i dag"});
        w->VisOld->click();
        QCOMPARE(column(w->MeldingGrid, 4), (QStringList{"slutter i dag", "sluttet i går"}));
        QCOMPARE(column(w->MeldingGrid, 2).last(), datoTekst(QDateTime(idag.addDays(-1), QTime(0, 0))));
        w->VisOld->click();
        QCOMPARE(w->MeldingGrid->rowCount(), 1);
    }

    // The generic window check on the register, the contact card and the editor, each with data.
    void windowsPassTheCheck()
    {
        const int tor = person("Tor Tekniker", "S");
        melding(tor, today(), today(), "Ferie", "Borte i dag");
        auto w = register_("Tekniker");
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The findings of all the windows are collected and checked once at the end, so one
        // failure does not hide the others.
        QStringList findings = checkWindow(w.get(), "frmPerson register");
        w->Command4->click();
        findings += checkWindow(w.get(), "frmPerson register with the pick list");
        w->Command4->click();
        frmPerson kort;
        QVERIFY(kort.load());
        kort.setProperty("Tag", "FraKunde");
        kort.visPerson(person("Kari Kontakt", QVariant()));
        kort.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kort));
        findings += checkWindow(&kort, "frmPerson contact card");
        xKeyClick(w->MeldingGrid, Qt::Key_Insert);
        QVERIFY(w->meldingVindu());
        QVERIFY(QTest::qWaitForWindowExposed(w->meldingVindu()));
        w->meldingVindu()->Command3_Click();
        findings += checkWindow(w->meldingVindu(), "FrmMelding");
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    }

    void messagesHiddenWithoutTheRight()
    {
        rights({"KanEndrePerson"});
        person("Tor", "S");
        auto w = register_("Tekniker");
        QVERIFY(!w->Frame2->isVisibleTo(w.get()));
    }

    void messageInsertEditDelete()
    {
        const int p = person("Tor", "S");
        auto w = register_("Tekniker");
        xKeyClick(w->MeldingGrid, Qt::Key_Insert);
        FrmMelding* f = w->meldingVindu();
        QVERIFY(f);
        QCOMPARE(f->TeknikkerNavn->text(), "Tor");
        // The row is made as soon as Insert is pressed, not when the editor is saved. Its ID is
        // needed to read it back.
        const int id = w->lblmelding->text().toInt();
        QCOMPARE(dbDateTime(db().scalar("SELECT Dato FROM Melding WHERE ID = ?", {id})),
                 QDateTime(today(), QTime(0, 0)));
        // Closing with a text of blanks asks; No keeps the editor, Yes removes the row for good.
        f->Text1->setText("   ");
        ts->messages->answers.enqueue(MsgResult::No);
        f->close();
        QVERIFY(f->isVisible());
        QCOMPARE(ts->messages->lastText(), "Det er ingen MeldingsTekst.\r\nVil du slette Meldingen?");
        // No answer is queued this time, and the unqueued question goes through as a yes, so the
        // editor closes and takes the row with it.
        f->close();
        QTRY_VERIFY(!w->meldingVindu());
        // A message without text is removed from the table altogether, unlike the Delete key
        // below, which only sets Slettet to 1.
        QCOMPARE(db().scalar("SELECT count(*) FROM Melding").toInt(), 0);

        // A message edited and saved shows in the list; Delete marks it deleted after asking.
        xKeyClick(w->MeldingGrid, Qt::Key_Insert);
        // The first editor is gone, so the pointer has to be fetched again.
        f = w->meldingVindu();
        f->Text1->setText("På kurs");
        ts->messages->answers.enqueue(MsgResult::Yes);
        f->close();
        QTRY_VERIFY(!w->meldingVindu());
        QCOMPARE(column(w->MeldingGrid, 4), QStringList{"På kurs"});
        w->MeldingGrid->selectRow(0);
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->MeldingGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), "Ønsker du å slette?");
        QCOMPARE(w->MeldingGrid->rowCount(), 0);
        QCOMPARE(db().scalar("SELECT Slettet FROM Melding WHERE PersonID = ?", {p}).toInt(), 1);
    }

    void messageKeysNeedTheRight()
    {
        // The right to see messages without the right to change them: the list is shown, but each
        // way of changing it must be refused.
        rights({"KanSeMelding"});
        const int p = person("Tor", "S");
        melding(p, today(), today(), "Ferie", "fri");
        auto w = register_("Tekniker");
        w->MeldingGrid->selectRow(0);
        xKeyClick(w->MeldingGrid, Qt::Key_Insert);
        xKeyClick(w->MeldingGrid, Qt::Key_Delete);
        // A user's double-click: the first click's press, then the double-click.
        const QPoint celle = w->MeldingGrid->visualItemRect(w->MeldingGrid->item(0, 1)).center();
        // Item views take their mouse events on the viewport, and the cell's position is given in
        // the viewport's coordinates.
        QTest::mouseClick(w->MeldingGrid->viewport(), Qt::LeftButton, {}, celle);
        QTest::mouseDClick(w->MeldingGrid->viewport(), Qt::LeftButton, {}, celle);
        QVERIFY(!w->meldingVindu());
        QCOMPARE(db().scalar("SELECT count(*) FROM Melding WHERE Slettet = 0").toInt(), 1);
        // Each refusal names the right at once; nothing is asked.
        const QString mangler = QStringLiteral("Du har ikke rettigheten \"Kan EndreMelding\".\r\nRettigheter gis i System, fanen Rettigheter.");
        // Insert, Delete and the double-click give one refusal each, so the single click before
        // the double-click gives none.
        QCOMPARE(ts->messages->texts(), (QStringList{mangler, mangler, mangler}));
        // Other keys in the list are no refusal.
        ts->messages->shown.clear();
        xKeyClick(w->MeldingGrid, Qt::Key_Down);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void editorKeepsThePeriodInOrder_data()
    {
        QTest::addColumn<int>("picker");  // 1: from-date picked, 2: to-date picked
        QTest::addColumn<int>("fra");     // days from 1 March
        QTest::addColumn<int>("til");
        QTest::addColumn<int>("nyFra");
        QTest::addColumn<int>("nyTil");
        QTest::addColumn<bool>("iKalenderen");  // the day clicked in the picker's calendar
        // The date just picked wins and the other follows. From is 6 March and to is 4 March (days
        // 5 and 3 after 1 March), so picking the from-date moves the to-date to 6 March.
        QTest::newRow("from after to") << 1 << 5 << 3 << 5 << 5 << false;
        QTest::newRow("from equal to") << 1 << 3 << 3 << 3 << 3 << false;
        // The same the other way round: picking the to-date, 4 March, pulls the from-date back
        // from 6 to 4 March.
        QTest::newRow("to before from") << 2 << 5 << 3 << 3 << 3 << false;
        QTest::newRow("to after from") << 2 << 1 << 3 << 1 << 3 << false;
        QTest::newRow("from after to, in the calendar") << 1 << 5 << 3 << 5 << 5 << true;
        QTest::newRow("to before from, in the calendar") << 2 << 5 << 3 << 3 << 3 << true;
    }

    void editorKeepsThePeriodInOrder()
    {
        QFETCH(int, picker);
        QFETCH(int, fra);
        QFETCH(int, til);
        QFETCH(int, nyFra);
        QFETCH(int, nyTil);
        QFETCH(bool, iKalenderen);
        const QDate base(2024, 3, 1);
        const int id = melding(person("Tor", "S"), base, base, "Ferie", "fri");
        FrmMelding f(id);
        QVERIFY(f.load());
        // The calendars are built when they first drop down, not with the editor.
        QVERIFY(!f.findChild<QCalendarWidget*>());
        f.DTPicker1->setDate(base.addDays(fra));
        f.DTPicker2->setDate(base.addDays(til));
        DTPicker* valgt = picker == 1 ? f.DTPicker1 : f.DTPicker2;
        // Two ways to the same rule: a click on a day in the calendar, which calendarWidget()
        // supplies, and the close-up handlers called directly.
        if (iKalenderen)
            emit valgt->calendarWidget()->clicked(valgt->date());
        else
            picker == 1 ? f.DTPicker1_CloseUp() : f.DTPicker2_CloseUp();
        // The dates are polled, since the change after a calendar click may come only once events
        // have been handled.
        QTRY_COMPARE(f.DTPicker1->date(), base.addDays(nyFra));
        QTRY_COMPARE(f.DTPicker2->date(), base.addDays(nyTil));
    }

    void editorClosedUnchangedAsksNothing()
    {
        const int id = melding(person("Tor", "S"), QDate(2024, 3, 1), QDate(2024, 3, 2), "Ferie", "fri");
        FrmMelding f(id);
        QVERIFY(f.load());
        f.show();
        // The editor was opened by its message ID alone and not from a person window, so it shows
        // a plain heading where the technician's name would stand.
        QCOMPARE(f.TeknikkerNavn->text(), "Melding:");
        QCOMPARE(f.Label2->text(), "Ferie");
        xKeyClick(&f, Qt::Key_Escape);
        // Escape must not close the editor; only close() does.
        QVERIFY(f.isVisible());
        f.close();
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void statisticsPrintout()
    {
        const int p = person("Tor Tekniker", "S");
        // Both ends count: 30 and 31 March and 1 and 2 April are 4 days, all booked on March, the
        // month of the from-date. With the deleted day below, Ferie comes to 5 for the year and 5
        // in March.
        melding(p, QDate(2008, 3, 30), QDate(2008, 4, 2), "Ferie", "påske");
        melding(p, QDate(2008, 3, 10), QDate(2008, 3, 10), "Ferie", "fri", 1);
        // Two days across New Year, both counted in December 2008, since the year follows the
        // from-date as well. That leaves 2009 empty.
        melding(p, QDate(2008, 12, 31), QDate(2009, 1, 1), "Kurs", "nyttår");
        melding(p, QDate(2010, 1, 4), QDate(2010, 1, 8), "Ferie", "vinter");
        auto w = register_("Tekniker");
        w->Command2->click();
        QCOMPARE(ts->messages->lastText(), "Velg først hvilken utskrift du vil ha!");
        w->Combo1->setCurrentIndex(1);
        w->Command2->click();
        // The second choice in the list opens no preview; the statistics are the first.
        QVERIFY(!frmVisSide::loaded());
        w->Combo1->setCurrentIndex(0);
        w->Command2->click();
        QVERIFY(frmVisSide::loaded());
        const QStringList texts = frmVisSide::loaded()->VSPrinter1->pageTexts(1);
        const QStringList heading{"Type", "Sum Dager", "jan", "feb", "mar", "apr", "mai", "jun",
                                  "jul",  "aug",       "sep", "okt", "nov", "des"};
        // Gives the n texts that follow a title. If the title is missing, indexOf() is -1 and the
        // slice starts at the first text of the page, so the comparison fails.
        auto after = [&](const QString& t, int n) { return texts.mid(texts.indexOf(t) + 1, n); };
        // 2008: the deleted day counts; days run from the from-date's month; 2009 has no messages.
        QCOMPARE(after("Statistikk antall dager i 2008", 14), heading);
        // The first 14 texts are the heading row. Empty months print no text, so Ferie is followed
        // directly by its sum and its March value, and the slice ends after the sum for Kurs.
        QCOMPARE(after("Statistikk antall dager i 2008", 14 + 5).mid(14), (QStringList{"Ferie", "5", "5", "Kurs", "2"}));
        // A year between two others is printed even when it is empty: its heading is followed at
        // once by the title for 2010.
        QCOMPARE(after("Statistikk antall dager i 2009", 15), heading + QStringList{"Statistikk antall dager i 2010"});
        QCOMPARE(after("Statistikk antall dager i 2010", 17).mid(14), (QStringList{"Ferie", "5", "5"}));
        QVERIFY(texts.contains("Tor Tekniker"));
        frmVisSide::loaded()->close();
        // The preview does not belong to the person window, so it is removed here and does not
        // stay loaded after the case.
        delete frmVisSide::loaded();

        // A person without messages gets no preview.
        const QList<MeldingStatAar> none = MeldingStatistikk(person("Ny", "S"));
        // With no messages there is no first or last year, so the result is an empty list and not
        // a year full of zeros.
        QVERIFY(none.isEmpty());
    }
};

// The main() this makes accepts function names as arguments, which the case with two workstations
// needs to start otherWorkstationSaves alone.
QTEST_MAIN(TstFrmPerson)
#include "tst_frmperson.moc"
