// A record window's controls against one row: loading, asking, saving field by field.

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/NorwegianLocale.h"
#include "core/DTPicker.h"
#include "core/db/Db.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/XKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// A window with a bound control of every kind.
class RecordWindow : public QWidget {
public:
    // Member initialisers create the controls, so they exist before the constructor body lays them
    // out and binds them. They are public because the tests type into them directly, and the
    // window as parent deletes them.
    QLabel* lblKundeNr = new QLabel(this);
    QLineEdit* txtNavn = new QLineEdit(this);
    QLineEdit* txtAdresse = new QLineEdit(this);
    QTextEdit* txtMerknad = new QTextEdit(this);
    QLineEdit* txtAntall = new QLineEdit(this);
    QLineEdit* txtPris = new QLineEdit(this);
    QLineEdit* txtDato = new QLineEdit(this);
    QCheckBox* chkAktiv = new QCheckBox(this);
    DTPicker* dtpNesteService = new DTPicker(this);
    DTPicker* dtpKontrollert = new DTPicker(this);  // a date field without an empty state
    QLineEdit* txtUtenFelt = new QLineEdit(this);     // bound to the table, but to no column
    QLineEdit* txtFakturaMappe = new QLineEdit(this); // another table's field

    RecordWindow()
    {
        auto* layout = new QVBoxLayout(this);
        // The list is taken once, before the first addWidget, and holds what the member
        // initialisers made under this window. A control created later in the body would be left
        // out of the layout.
        for (QWidget* w : findChildren<QWidget*>())
            layout->addWidget(w);
        // The label gets its two binding properties by hand and not through BindControl. Nothing a
        // user does edits a label, so a test that wants it saved has to set its change mark
        // itself, as emptiedFieldsSaveTheirEmptyValue does.
        lblKundeNr->setProperty(kDataMember, "Kunde");
        lblKundeNr->setProperty(kDataField, "KundeNr");
        BindControl(txtNavn, "Kunde", "Navn");
        BindControl(txtAdresse, "Kunde", "Adresse");
        BindControl(txtMerknad, "Kunde", "Merknad");
        BindControl(txtAntall, "Kunde", "Antall");
        BindControl(txtPris, "Kunde", "Pris");
        BindControl(txtDato, "Kunde", "Dato");
        // Aktiv is stored as 0 for unchecked, 1 for checked and 2 for greyed. These are not Qt's
        // own numbers, where PartiallyChecked is 1 and Checked is 2, so a cast between column and
        // check state would swap the two.
        chkAktiv->setTristate(true);
        BindControl(chkAktiv, "Kunde", "Aktiv");
        BindControl(dtpNesteService, "Kunde", "NesteService");
        // Set before binding, this makes the picker the counterpart of dtpNesteService: a Null
        // from the row leaves its date standing, and emptying it by hand is refused instead of
        // being stored as Null.
        dtpKontrollert->setCanBeNull(false);
        BindControl(dtpKontrollert, "Kunde", "Kontrollert");
        BindControl(txtUtenFelt, "Kunde", "");
        BindControl(txtFakturaMappe, "Firma", "FakturaMappe");
    }

    // The controls bound to Kunde, the one without a column included. txtFakturaMappe is left out
    // because it belongs to Firma: a load or save of Kunde must not touch its mark, so loops that
    // expect cleared marks may not include it.
    QList<QWidget*> kundeControls() const
    {
        return {lblKundeNr, txtNavn, txtAdresse, txtMerknad, txtAntall, txtPris, txtDato,
                chkAktiv, dtpNesteService, dtpKontrollert, txtUtenFelt};
    }
    // Sets or clears the mark on the Kunde controls without touching their contents, so a test can
    // start from marks that the routine under test is expected to change.
    void markAll(bool changed)
    {
        for (QWidget* w : kundeControls())
            w->setProperty(kDataChanged, changed);
    }
};

// A control that has had no mark set yields an invalid QVariant, which reads as false, so "no
// property" and "not changed" count as the same.
bool changed(QWidget* w)
{
    return w->property(kDataChanged).toBool();
}

}  // namespace

// Each test function, and each data row of it, runs between init and cleanup and so gets its own
// database, message double and window. No test depends on what an earlier one stored. The database
// calls and LoadFormRecord return an error that is true on failure, hence QVERIFY(!...), while
// SaveFormRecord returns true when the record was written.
class TstBoundRecord : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<RecordWindow> w;

    // Reads one stored value past the window, so a test compares what reached the database and not
    // what a control shows. Table and column names go into the text because a placeholder can
    // stand only for a value; the ID is bound. A Null comes back as a null QVariant, which callers
    // must tell apart from the empty text.
    QVariant cell(const QString& column, int id = 1, const QString& table = QStringLiteral("Kunde"))
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {id});
    }

private slots:
    // Expected texts such as "12,5" and "27.01.2010 13:05:09" rest on this locale. It is set once
    // for the whole run, so a test that changes the default locale has to put it back.
    void initTestCase() { useNorwegianLocale(); }

    void init()
    {
        // startEmptyDb gives back an error text, empty on success. A failing QVERIFY2 in init
        // makes Qt Test skip the test function, so no test runs against a half-made database.
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        const Dialect& d = db().dialect();
        // Column types come from the dialect, so the same tables can be made on either engine. The
        // length of 50 is what the tests of too-long texts count against.
        const QString vc50 = d.typeName(ColumnKind::VarChar, 50);
        // Customers, sites and persons alike: records a list marks deleted.
        for (const char* table : {"Kunde", "Anlegg", "Person"}) {
            // All eight values are given in one arg call, which replaces the markers in a single
            // pass; %8 is the table name though it stands first. Antall and Pris refuse Null and
            // default to 0, while the texts, the dates and Aktiv allow it. Endret has no default,
            // so it stays Null until a save stamps it.
            QVERIFY(!db().execBatch(
                QStringLiteral("CREATE TABLE %8 (%1, KundeNr %2, Navn %2, Adresse %2, Merknad %3,"
                               " Antall %4 NOT NULL DEFAULT 0, Pris %5 NOT NULL DEFAULT 0, Aktiv %6,"
                               " Dato %7, NesteService %7, Kontrollert %7, Endret %7, Slettet %6 NOT NULL DEFAULT 0)")
                    .arg(d.identityKeyColumn("ID", QStringLiteral("PrimaryKey_") + table), vc50, d.typeName(ColumnKind::Text),
                         d.typeName(ColumnKind::Integer), d.typeName(ColumnKind::Real),
                         d.typeName(ColumnKind::SmallInt), d.typeName(ColumnKind::DateTime), QString::fromLatin1(table))));
            // Row 1 has a value of every bound kind, among them an apostrophe (doubled for SQL), a
            // date with seconds and the greyed check state 2. Row 2 has only its ID: its texts,
            // dates and Aktiv are Null, and Antall, Pris and Slettet take their default 0.
            QVERIFY(!db().execBatch(
                QStringLiteral("INSERT INTO %1 (ID, KundeNr, Navn, Adresse, Merknad, Antall, Pris, Aktiv, Dato, NesteService, Kontrollert)"
                               " VALUES (1, '1001', 'Åse''s Alarm AS', 'Storgata 1', 'linje 1', 7, 12.5, 2,"
                               " '2010-01-27 13:05:09', '2024-03-01 00:00:00', '2023-06-30 00:00:00');"
                               "INSERT INTO %1 (ID) VALUES (2)")
                    .arg(QString::fromLatin1(table))));
        }
        // Firma is made without Endret and Slettet, so a save of it shows that the routines also
        // work on a table that has neither a stamp nor a deleted mark.
        QVERIFY(!db().execBatch(QStringLiteral("CREATE TABLE Firma (%1, FakturaMappe %2)")
                                    .arg(d.identityKeyColumn("ID", "PrimaryKey_Firma"), d.typeName(ColumnKind::VarChar, 255))));
        QVERIFY(!db().exec("INSERT INTO Firma (ID, FakturaMappe) VALUES (1, '/srv/faktura/')"));
        w = std::make_unique<RecordWindow>();
    }

    void cleanup()
    {
        // The window goes first, while the database it was loaded from is still open; endProgramDb
        // then closes down the rest.
        w.reset();
        endProgramDb();
    }

    void loadFillsEveryKindAndClearsMarks()
    {
        bool fillingSeen = false;
        // FillingControls is on only while the load runs, so it can't be seen from outside. The
        // handler samples it at the moment the load sets the name, which is also when a window's
        // own change handlers would look at it.
        connect(w->txtNavn, &QLineEdit::textChanged, this, [&] { fillingSeen = app().FillingControls; });
        // Marking everything first gives the load something to clear. Without this the marks would
        // be unset anyway and the loop further down would prove nothing.
        w->markAll(true);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        QCOMPARE(w->lblKundeNr->text(), "1001");
        QCOMPARE(w->txtNavn->text(), "Åse's Alarm AS");
        QCOMPARE(w->txtMerknad->toPlainText(), "linje 1");
        QCOMPARE(w->txtAntall->text(), "7");
        QCOMPARE(w->txtPris->text(), "12,5");
        // The time is shown because it is not midnight, and with seconds because they are not 0:
        // 13:05:09 appears in full, where 08:30:00 would show as "08:30".
        QCOMPARE(w->txtDato->text(), "27.01.2010 13:05:09");
        QCOMPARE(w->chkAktiv->checkState(), Qt::PartiallyChecked);
        QCOMPARE(w->dtpNesteService->value(), QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
        QCOMPARE(w->dtpKontrollert->date(), QDate(2023, 6, 30));
        for (QWidget* c : w->kundeControls())
            QVERIFY2(!changed(c), qPrintable(c->property(kDataField).toString()));
        QVERIFY(fillingSeen);
        QVERIFY(!app().FillingControls);
        QVERIFY(!app().RecordNotFound);
    }

    // A row that isn't there is no error: the load returns success and reports it through
    // RecordNotFound alone. Texts and marks stay as they were, so a caller that looks only at the
    // return value would take the old contents for the new record.
    void loadOfMissingRowLeavesControls()
    {
        // Typing through setText marks the name as changed, while the check box is explicitly
        // unmarked. With one mark of each kind, the test sees that the load neither clears nor
        // sets any of the two.
        w->txtNavn->setText("Vises fortsatt");
        w->chkAktiv->setProperty(kDataChanged, false);
        // Switched on beforehand to show that the load turns it off also when it finds no row.
        // Left on, it would make the window treat later typing as filling.
        app().FillingControls = true;
        QVERIFY(!LoadFormRecord(w.get(), 99, "Kunde"));
        QVERIFY(app().RecordNotFound);
        QVERIFY(!app().FillingControls);
        QCOMPARE(w->txtNavn->text(), "Vises fortsatt");
        QVERIFY(changed(w->txtNavn));
        QVERIFY(!changed(w->chkAktiv));
        // Once set, a later load that finds its row does not clear it.
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        QVERIFY(app().RecordNotFound);
    }

    // Row 1 is loaded first so that the controls hold something. Row 2, with its Nulls, then shows
    // which kinds are emptied and which keep the contents of the record before.
    void loadOfNullsEmptiesTextsOnly()
    {
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        w->txtUtenFelt->setText("egen tekst");
        QVERIFY(!LoadFormRecord(w.get(), 2, "Kunde"));
        QCOMPARE(w->lblKundeNr->text(), "");
        QCOMPARE(w->txtNavn->text(), "");
        QCOMPARE(w->txtMerknad->toPlainText(), "");
        QCOMPARE(w->txtDato->text(), "");
        // Antall is not Null in row 2 but holds the column default, so the field shows "0" and not
        // an empty text.
        QCOMPARE(w->txtAntall->text(), "0");
        QVERIFY(w->dtpNesteService->isNull());
        // Neither the plain date field nor the field without column can show nothing: they keep theirs.
        QCOMPARE(w->dtpKontrollert->date(), QDate(2023, 6, 30));
        QCOMPARE(w->txtUtenFelt->text(), "egen tekst");
        QVERIFY(!changed(w->txtUtenFelt));
        // A Null in a check box's column leaves the box as it was.
        QCOMPARE(w->chkAktiv->checkState(), Qt::PartiallyChecked);
    }

    // A failing load is kept apart from a missing row: the error is returned, RecordNotFound stays
    // false and FillingControls is off again.
    void loadOfUnknownTableIsReturned()
    {
        QVERIFY(LoadFormRecord(w.get(), 1, "FinnesIkke").failed());
        // The whole string is taken as one table name and refused. The table still being there at
        // the end shows that the second statement in it did not run.
        QVERIFY(LoadFormRecord(w.get(), 1, "Kunde; DROP TABLE Kunde").failed());
        QVERIFY(!app().FillingControls);
        QVERIFY(!app().RecordNotFound);
        QVERIFY(db().tableExists("Kunde"));
    }

    void saveAskedYesWritesChangedFieldsAndStamps()
    {
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        w->txtNavn->setText("O'Brien|Ærlig Østby Å");
        w->txtMerknad->setPlainText("første\nandre");
        w->txtPris->setText("7,25");
        w->txtDato->setText("28.02.2011 08:30");
        w->chkAktiv->setCheckState(Qt::Checked);
        w->dtpNesteService->setDateTime(QDateTime(QDate(2025, 5, 17), QTime(0, 0)));
        // An edit in a field of another table, made in the same window. Saving Kunde must neither
        // write it nor clear its mark, or the later save of Firma would miss it.
        w->txtFakturaMappe->setText("/annen/tabell");
        ts->messages->answers.enqueue(MsgResult::Yes);

        // The stamp is the database's time of the save, whole seconds, however long the save took.
        QDateTime before = QDateTime::currentDateTime();
        // The stamp has no fractions, so the lower bound has to drop them too. A save at
        // 10:00:05.700 is stamped 10:00:05, which would lie before an untrimmed start time of
        // 10:00:05.600.
        before = before.addMSecs(-before.time().msec());
        QVERIFY(SaveFormRecord(w.get(), 1, "Kunde", true));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QCOMPARE(ts->messages->shown.size(), 1);
        const MessageRequest& q = ts->messages->shown.first();
        // The question comes once for the whole record, however many fields are changed, and names
        // the table and not the fields.
        QCOMPARE(q.text, QString("Data er endret på: Kunde\r\nØnsker du å lagre?"));
        QCOMPARE(q.caption, "VYRA");
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Question);
        QCOMPARE(q.defaultButton, std::optional<MsgResult>(MsgResult::No));

        // An apostrophe is kept, "|" becomes "-", Norwegian letters pass.
        QCOMPARE(cell("Navn").toString(), "O'Brien-Ærlig Østby Å");
        QCOMPARE(cell("Merknad").toString(), "første\nandre");
        QCOMPARE(cell("Pris").toDouble(), 7.25);
        QCOMPARE(dbDateTime(cell("Dato")), QDateTime(QDate(2011, 2, 28), QTime(8, 30)));
        QCOMPARE(cell("Aktiv").toInt(), 1);
        QCOMPARE(dbDateTime(cell("NesteService")), QDateTime(QDate(2025, 5, 17), QTime(0, 0)));
        QCOMPARE(cell("Adresse").toString(), "Storgata 1");
        const QDateTime endret = dbDateTime(cell("Endret"));
        QVERIFY2(before <= endret && endret <= after, qPrintable(endret.toString(Qt::ISODate)));
        QCOMPARE(db().scalar("SELECT FakturaMappe FROM Firma").toString(), "/srv/faktura/");
        // A completed save clears the marks, so an immediate second save would find nothing to do.
        // Only the Firma field keeps its mark.
        for (QWidget* c : w->kundeControls())
            QVERIFY(!changed(c));
        QVERIFY(changed(w->txtFakturaMappe));

        // What was saved loads back as it was typed, but for the "|".
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        QCOMPARE(w->txtNavn->text(), "O'Brien-Ærlig Østby Å");
        QCOMPARE(w->txtDato->text(), "28.02.2011 08:30");
        QCOMPARE(w->txtPris->text(), "7,25");
    }

    // A declined save returns false and leaves the marks on, so the edit is not lost and the next
    // attempt asks again. Endret staying Null shows that not even the stamp was written.
    void saveAnsweredNoWritesNothingAndAsksAgain()
    {
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        w->txtNavn->setText("Nytt navn");
        ts->messages->answers.enqueue(MsgResult::No);
        QVERIFY(!SaveFormRecord(w.get(), 1, "Kunde", true));
        QCOMPARE(cell("Navn").toString(), "Åse's Alarm AS");
        QVERIFY(cell("Endret").isNull());
        QVERIFY(changed(w->txtNavn));
        // The default button is No: a box closed with Enter declines too.
        QVERIFY(!SaveFormRecord(w.get(), 1, "Kunde", true));
        QCOMPARE(ts->messages->shown.size(), 2);
        // Unasked, the save goes ahead.
        QVERIFY(SaveFormRecord(w.get(), 1, "Kunde", false));
        QCOMPARE(ts->messages->shown.size(), 2);
        QCOMPARE(cell("Navn").toString(), "Nytt navn");
    }

    // Two ways to end before the question: no record (ID 0) and no change. Both return false
    // without a message, so false from SaveFormRecord means "nothing was written" and not
    // necessarily that something failed.
    void saveWithNothingToDo_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("change");
        QTest::newRow("ID 0") << 0 << true;
        QTest::newRow("nothing changed") << 1 << false;
    }
    void saveWithNothingToDo()
    {
        QFETCH(int, id);
        QFETCH(bool, change);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        if (change)
            w->txtNavn->setText("Endret navn");
        QVERIFY(!SaveFormRecord(w.get(), id, "Kunde", true));
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(cell("Navn").toString(), "Åse's Alarm AS");
        QVERIFY(cell("Endret").isNull());
        // The mark ends as it began: still on where a name was typed but there was no row to save
        // it to, still off where nothing was typed.
        QCOMPARE(changed(w->txtNavn), change);
    }

    // What an emptied field stores depends on more than the column's type. KundeNr, Navn and
    // Adresse are declared alike, yet the first two store the empty text and Adresse stores Null.
    // The number columns refuse Null and get 0.
    void emptiedFieldsSaveTheirEmptyValue_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date as text: Null") << "Dato" << "NULL";
        QTest::newRow("date picker: Null") << "NesteService" << "NULL";
        QTest::newRow("customer name: empty text") << "Navn" << "";
        QTest::newRow("text allowing Null: Null") << "Adresse" << "NULL";
        QTest::newRow("long text: Null") << "Merknad" << "NULL";
        QTest::newRow("integer without Null: 0") << "Antall" << "0";
        QTest::newRow("real: 0") << "Pris" << "0";
        QTest::newRow("label: empty text") << "KundeNr" << "";
    }
    void emptiedFieldsSaveTheirEmptyValue()
    {
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        // Finds the one control bound to the column under test and empties it in the way its class
        // allows; the others stay unmarked and are not written.
        for (QWidget* c : w->kundeControls()) {
            if (c->property(kDataField).toString() != column)
                continue;
            if (auto* d = qobject_cast<DTPicker*>(c)) {
                // The user empties the date: all of it selected and deleted.
                xKeyClick(d, Qt::Key_A, Qt::ControlModifier);
                xKeyClick(d, Qt::Key_Delete);
            } else if (auto* e = qobject_cast<QLineEdit*>(c))
                e->clear();
            else if (auto* e = qobject_cast<QTextEdit*>(c))
                e->clear();
            else if (auto* l = qobject_cast<QLabel*>(c))
                l->clear();
            // Clearing an input marks it as changed by itself, and this is checked before the mark
            // is set by hand below. The label is left out because clearing it sets no mark;
            // without the forced mark the save would pass it over.
            if (!qobject_cast<QLabel*>(c))
                QVERIFY(changed(c));
            c->setProperty(kDataChanged, true);
        }
        QVERIFY(SaveFormRecord(w.get(), 1, "Kunde", false));
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
        const QVariant v = cell(column);
        // A Null and an empty text both give "" from toString, so Null is spelled out to keep the
        // two expectations apart.
        QCOMPARE(v.isNull() ? QString("NULL") : v.toString(), expected);
    }

    // One field the database will not take fails the whole save: nothing is written, the field is
    // named, and the window keeps every edit to be corrected and saved again.
    void badFieldFailsTheWholeSave_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");  // after the field's name: why it was refused
        QTest::newRow("no date") << "Dato" << "i morgen" << "\r\nIkke gyldig dato!";
        QTest::newRow("no such day") << "Dato" << "31.04.26" << "\r\nIkke gyldig dato!";
        // No reason follows the field's name for a text that isn't a number, unlike a bad date or
        // a text that is too long, so the expected message ends with "Antall".
        QTest::newRow("no number") << "Antall" << "sju" << "";
        QTest::newRow("too long") << "Adresse" << QString(51, 'x')
                                  << "\r\nTeksten i feltet Adresse er for lang: 51 tegn, feltet tar høyst 50.";
    }
    void badFieldFailsTheWholeSave()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, said);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        // The three columns of the data rows are all bound to line edits, so one pointer serves
        // the whole test. A new row with another column would fall through to the address field.
        QLineEdit* bad = column == "Dato" ? w->txtDato : column == "Antall" ? w->txtAntall : w->txtAdresse;
        const QVariant before = cell(column);
        bad->setText(text);
        // Two good edits stand beside the bad one. They must not reach the database either, which
        // shows that the fields are saved together or not at all, whichever of them comes first.
        w->txtNavn->setText("Ikke lagret");
        w->chkAktiv->setCheckState(Qt::Unchecked);
        // False tells the window to stay open with its edits. The same call returns true when the
        // record is stored, or when there is nothing left to save it to, as twoWorkstations shows.
        QVERIFY(!SaveFormRecordOrStay(w.get(), 1, "Kunde", false));
        QCOMPARE(ts->messages->texts(), QStringList{"Greide ikke oppdatere feltet: " + column + said});
        QCOMPARE(cell(column), before);
        QCOMPARE(cell("Navn").toString(), "Åse's Alarm AS");
        QCOMPARE(cell("Aktiv").toInt(), 2);
        QVERIFY(cell("Endret").isNull());
        QVERIFY(changed(bad) && changed(w->txtNavn) && changed(w->chkAktiv));
        // Corrected, the same edits go in together.
        bad->setText(column == "Dato" ? "1.2.2011" : column == "Antall" ? "7" : "Storgata 2");
        ts->messages->shown.clear();
        QVERIFY(SaveFormRecordOrStay(w.get(), 1, "Kunde", false));
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
        QCOMPARE(cell("Navn").toString(), "Ikke lagret");
        QCOMPARE(cell("Aktiv").toInt(), 0);
        QVERIFY(!changed(bad) && !changed(w->txtNavn));
    }

    // What a user types into a date field is what is stored: read by the one reader of typed dates
    // when the field is left with Enter (or at the save, still in the field), or refused with a
    // message, the date before it showing again. Today is 16.12.2026.
    void typedIntoDateField_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");  // Enter pressed before the save
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        // The date row 1 starts with. A refused entry must leave exactly this in the database.
        const QString nesteFør = "2024-03-01 00:00:00";
        const QStringList ugyldig{"Ikke gyldig dato!"};
        // Shortens the rows: unless told otherwise, a row expects no message and presses Enter.
        // Each row is column, typed text, stored value, then the exceptions.
        const auto rad = [](const char* navn, const QString& kolonne, const QString& skrevet, const QString& lagret,
                            const QStringList& meldinger = {}, bool enter = true) {
            QTest::newRow(navn) << kolonne << skrevet << enter << lagret << meldinger;
        };
        rad("full date, another year", "NesteService", "24.12.2027", "2027-12-24 00:00:00");
        rad("two-digit day and month", "NesteService", "05.11.2026", "2026-11-05 00:00:00");
        rad("one-digit day and month", "NesteService", "1.2.2027", "2027-02-01 00:00:00");
        rad("two-digit year", "NesteService", "17.12.26", "2026-12-17 00:00:00");
        rad("two-digit year ahead", "NesteService", "1.1.30", "2030-01-01 00:00:00");
        rad("slashes", "NesteService", "17/12/2026", "2026-12-17 00:00:00");
        rad("dashes", "NesteService", "17-12-2026", "2026-12-17 00:00:00");
        rad("digits alone", "NesteService", "05112026", "2026-11-05 00:00:00");
        rad("day and month: this year", "NesteService", "17.12", "2026-12-17 00:00:00");
        rad("last day of the year", "NesteService", "31.12.2026", "2026-12-31 00:00:00");
        rad("without Enter", "NesteService", "24.12.2027", "2027-12-24 00:00:00", {}, false);
        rad("emptied", "NesteService", "", "NULL");
        rad("no such day", "NesteService", "31.02.2027", nesteFør, ugyldig);
        rad("words", "NesteService", "i morgen", nesteFør, ugyldig);
        // Without Enter the bad text is still in the field when the save begins. The user then
        // gets two messages in this order: the picker's own refusal, and the save naming the field
        // it could not write.
        rad("no such day, without Enter", "NesteService", "31.02.2027", nesteFør,
            ugyldig + QStringList{"Greide ikke oppdatere feltet: NesteService"}, false);
        rad("field without an empty state", "Kontrollert", "1.2.2027", "2027-02-01 00:00:00");
        rad("field without an empty state, emptied", "Kontrollert", "", "2023-06-30 00:00:00", ugyldig);
    }
    void typedIntoDateField()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        // The clock double is fixed because the year is filled in from today: "17.12" becomes
        // 17.12.2026 only while the clock stands in 2026.
        ts->clock->current = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        QWidget* felt = column == "Kontrollert" ? static_cast<QWidget*>(w->dtpKontrollert) : w->dtpNesteService;
        const QString før = ControlText(felt);
        // Over what the field shows, as a user does: all of it selected first.
        xKeyClick(felt, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty text presses no key, so the selected date would stay. Delete does what
        // the "emptied" rows mean.
        if (typed.isEmpty())
            xKeyClick(felt, Qt::Key_Delete);
        xKeyClicks(felt, typed);
        if (enter) {
            xKeyClick(felt, Qt::Key_Return);
            const QDateTime lest = QDateTime::fromString(stored, "yyyy-MM-dd HH:mm:ss");
            // After Enter the field shows either the accepted date in the program's own form, so
            // "1.2.2027" turns into "01.02.2027", or, when refused, the text it had before. An
            // expected "NULL" doesn't parse as a date, which gives the empty text.
            QCOMPARE(ControlText(felt), messages.isEmpty() ? (lest.isValid() ? RegionalDateText(lest) : QString()) : før);
        }
        // The result is not looked at, since it differs between the rows: after a refusal with
        // Enter the old date is back and there may be nothing to save. The messages and the stored
        // value decide.
        SaveFormRecord(w.get(), 1, "Kunde", false);
        QCOMPARE(ts->messages->texts(), messages);
        const QVariant v = cell(column);
        QCOMPARE(v.isNull() ? QString("NULL") : dbDateTime(v).toString("yyyy-MM-dd HH:mm:ss"), stored);
    }

    // A text fits its column by its characters, as the engines count them, also where a character
    // takes two UTF-16 units.
    void textFitsByCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        // One character that takes two UTF-16 units, so QString::size() counts it as 2 while the
        // column counts it as 1.
        const QString utenforPlanet = QString::fromUcs4(U"\U0001F512");  // a padlock
        QTest::newRow("50 letters") << QString(50, QChar(0xE6)) << true;
        QTest::newRow("51 letters") << QString(51, 'x') << false;
        // 31 such characters and 19 letters make 50 characters but 31 * 2 + 19 = 81 units. A check
        // on QString::size() would refuse a text the column can hold.
        QTest::newRow("50 characters, 31 outside the basic plane") << utenforPlanet.repeated(31) + QString(19, 'a') << true;
        QTest::newRow("50 outside the basic plane") << utenforPlanet.repeated(50) << true;
        QTest::newRow("51 outside the basic plane") << utenforPlanet.repeated(51) << false;
    }
    void textFitsByCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        w->txtAdresse->setText(text);
        QCOMPARE(SaveFormRecord(w.get(), 1, "Kunde", false), fits);
        // The count in the message is in characters too: toUcs4 gives 51 for the last row, where
        // the string's own size is 102.
        QCOMPARE(ts->messages->texts(),
                 fits ? QStringList()
                      : QStringList{"Greide ikke oppdatere feltet: Adresse\r\nTeksten i feltet Adresse er for lang: "
                                    + QString::number(text.toUcs4().size()) + " tegn, feltet tar høyst 50."});
        QCOMPARE(cell("Adresse").toString(), fits ? text : QString("Storgata 1"));
    }

    // Dates as people type them, read by the routine every date field uses and saved through a
    // bound field; "refused" leaves the stored date and reports the field.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("as shown") << "01.12.2026" << "2026-12-01 00:00:00";
        QTest::newRow("one-digit day and month") << "1.6.2024" << "2024-06-01 00:00:00";
        QTest::newRow("two-digit year") << "01.06.24" << "2024-06-01 00:00:00";
        QTest::newRow("all short") << "1.6.24" << "2024-06-01 00:00:00";
        QTest::newRow("slashes") << "1/6/2024" << "2024-06-01 00:00:00";
        // Read with the day first, as 1 June 2024. Only a four-digit first part, as in the ISO
        // rows, makes it year, month, day.
        QTest::newRow("dashes") << "01-06-24" << "2024-06-01 00:00:00";
        QTest::newRow("blanks around") << " 1.6.24 " << "2024-06-01 00:00:00";
        // Year 00 becomes 2000, a leap year, so 29 February exists. The row for 29.2.23 is refused
        // because 2023 has only 28 days in February.
        QTest::newRow("year 00") << "29.2.00" << "2000-02-29 00:00:00";
        // Today is 16.12.2026: a two-digit year lies within 80 years back and 20 ahead.
        QTest::newRow("year 30 lies ahead") << "1.1.30" << "2030-01-01 00:00:00";
        // The edge of the window with the clock in 2026: 46 gives 2046, exactly 20 years ahead. 47
        // would be 21 years ahead and therefore falls back a century, to 1947.
        QTest::newRow("year 46: 20 years ahead") << "31.12.46" << "2046-12-31 00:00:00";
        QTest::newRow("year 47: 79 years back") << "1.1.47" << "1947-01-01 00:00:00";
        QTest::newRow("year 99") << "31.12.99" << "1999-12-31 00:00:00";
        QTest::newRow("year 26 with slashes") << "17/12/26" << "2026-12-17 00:00:00";
        QTest::newRow("with minutes") << "1.6.24 14:30" << "2024-06-01 14:30:00";
        QTest::newRow("with seconds, one-digit hour") << "01.06.2024 9:05:07" << "2024-06-01 09:05:07";
        QTest::newRow("time with dots") << "17.12.2026 14.30" << "2026-12-17 14:30:00";
        QTest::newRow("time with dots and seconds") << "17.12.2026 14.30.05" << "2026-12-17 14:30:05";
        QTest::newRow("ISO") << "2024-06-01" << "2024-06-01 00:00:00";
        QTest::newRow("ISO with time") << "2024-06-01 14:30:00" << "2024-06-01 14:30:00";
        QTest::newRow("day and month: this year") << "17.12" << "2026-12-17 00:00:00";
        QTest::newRow("day and month with dashes") << "1-2" << "2026-02-01 00:00:00";
        QTest::newRow("day and month with a time") << "17.12 14.30" << "2026-12-17 14:30:00";
        // Without separators the parts are read by fixed widths: eight digits as day, month and
        // four-digit year, six with a two-digit year. Seven digits fit neither and are refused,
        // even if a person could guess the date.
        QTest::newRow("digits alone, four-digit year") << "05112026" << "2026-11-05 00:00:00";
        QTest::newRow("digits alone, two-digit year") << "051126" << "2026-11-05 00:00:00";
        QTest::newRow("digits alone, last day of the year") << "31122026" << "2026-12-31 00:00:00";
        QTest::newRow("digits alone, no such day") << "31112026" << "refused";
        QTest::newRow("seven digits") << "5112026" << "refused";
        QTest::newRow("day alone") << "17" << "refused";
        QTest::newRow("three-digit year") << "1.6.202" << "refused";
        // The separator between day and month must be the same as the one before the year. A dot
        // after the year is refused as well, so the text has to match to its end.
        QTest::newRow("mixed separators") << "1.6/2024" << "refused";
        QTest::newRow("blanks as separators") << "1 6 2024" << "refused";
        QTest::newRow("no 29 February") << "29.2.23" << "refused";
        QTest::newRow("day 32") << "32.1.2024" << "refused";
        QTest::newRow("month 13") << "1.13.2024" << "refused";
        QTest::newRow("hour 24") << "1.6.2024 24:00" << "refused";
        QTest::newRow("trailing dot") << "1.6.2024." << "refused";
        QTest::newRow("words") << "i morgen" << "refused";
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ts->clock->current = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
        // The typed text is first read directly and then saved through the bound field. Both must
        // agree, so a field that read dates by rules of its own would fail here even if the reader
        // itself were right.
        const QDateTime read = ReadRegionalDateTime(typed);
        QCOMPARE(read.isValid() ? read.toString("yyyy-MM-dd HH:mm:ss") : QString("refused"), stored);

        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        w->txtDato->setText(typed);
        QCOMPARE(SaveFormRecord(w.get(), 1, "Kunde", false), stored != "refused");
        const QString before = "2010-01-27 13:05:09";
        if (stored == "refused") {
            QCOMPARE(ts->messages->texts(), QStringList{"Greide ikke oppdatere feltet: Dato\r\nIkke gyldig dato!"});
            QCOMPARE(dbDateTime(cell("Dato")).toString("yyyy-MM-dd HH:mm:ss"), before);
        } else {
            QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
            QCOMPARE(dbDateTime(cell("Dato")).toString("yyyy-MM-dd HH:mm:ss"), stored);
            // Loaded again it shows in the program's own form.
            QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
            // The program's own form and not the typed one: "1.6.24 14:30" comes back as
            // "01.06.2024 14:30", and a time of midnight is left out.
            QCOMPARE(w->txtDato->text(), RegionalDateText(read));
        }
    }

    // Dates are written as Qt writes the locale's short form with a four-digit year, and the time
    // as "HH:mm" or "HH:mm:ss", in every locale, also where the form holds names or other digits.
    void regionalDateTextAsQtWritesIt_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("dt");
        // One moment for each form of the time: midnight shows none, 09:05 shows hours and
        // minutes, 23:59:07 and 00:00:01 show seconds. The last is only a second past midnight and
        // must not be taken for a plain date. The years 1753 and 999 test old dates and a year
        // with fewer than four digits.
        const QList<QDateTime> tider{QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                    QDateTime(QDate(2024, 11, 25), QTime(9, 5)),
                                    QDateTime(QDate(1753, 1, 1), QTime(23, 59, 7)),
                                    QDateTime(QDate(999, 12, 31), QTime(0, 0, 1))};
        // Eleven locales with four moments each give 44 rows. The row name is made of both, so a
        // failure tells which combination broke.
        for (const char* l : {"nb_NO", "en_US", "de_DE", "sv_SE", "fr_FR", "ja_JP", "fa_IR", "ar_EG", "C", "en_GB", "ru_RU"})
            for (const QDateTime& dt : tider)
                QTest::addRow("%s %s", l, qPrintable(dt.toString(Qt::ISODate))) << QString::fromLatin1(l) << dt;
    }

    void regionalDateTextAsQtWritesIt()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, dt);
        const QLocale før;
        // The guard restores the default locale also when a failed comparison leaves the function
        // early. Otherwise the tests that follow would run with, say, Persian digits and fail for
        // no reason of their own.
        auto tilbake = qScopeGuard([&] { QLocale::setDefault(før); });
        QLocale::setDefault(QLocale(locale));
        QString format = QLocale().dateFormat(QLocale::ShortFormat);
        // The check comes first because replacing "yy" in a format that already has "yyyy" would
        // double it to eight letters.
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        QString ventet = QLocale().toString(dt.date(), format);
        if (dt.time() != QTime(0, 0))
            ventet += QLatin1Char(' ') + dt.time().toString(dt.time().second() ? "HH:mm:ss" : "HH:mm");
        QCOMPARE(RegionalDateText(dt), ventet);
    }

    // Two workstations on one customer. Kari, on another workstation, sets the address and the
    // name; Ola's window, loaded before that, changes the address and the remark and saves. A field
    // Ola changes that Kari changed too is put to Ola, with what it holds now: Ja keeps Ola's, Nei
    // takes Kari's; nothing is overwritten unasked, and what neither changed stays.
    void twoWorkstations_data()
    {
        QTest::addColumn<QString>("kari");       // what the other workstation did after the load
        QTest::addColumn<int>("answer");         // Ola's answer, when asked
        QTest::addColumn<QStringList>("said");   // what Ola is told
        QTest::addColumn<QStringList>("stored");  // Adresse, Navn, Merknad afterwards ("NULL" for Null)
        QTest::addColumn<QString>("shown");      // what Ola's address field shows afterwards
        QTest::addColumn<QString>("table");      // the window's table
        // The question with one place, %1, for the lines of the disputed fields. Several fields go
        // in as one text with line breaks between them.
        const QString spurt = "Kunde er endret av en annen bruker siden du hentet den:\r\n%1\r\n\r\n"
                              "Vil du lagre dine verdier over disse? Svarer du Nei, får feltene de lagrede verdiene.";
        // Kari changes two fields but Ola only one of them, so the question lists the address
        // alone, and "Kari AS" survives whichever answer is given.
        const QString begge = "UPDATE Kunde SET Adresse = 'Karis vei 1', Navn = 'Kari AS' WHERE ID = 1";
        const int ja = int(MsgResult::Yes), nei = int(MsgResult::No);
        QTest::newRow("same field, Ja keeps Ola's")
            << begge << ja << QStringList{spurt.arg("Adresse: Karis vei 1")}
            << QStringList{"Olas gate 2", "Kari AS", "ola@vakt.no"} << "Olas gate 2" << "Kunde";
        QTest::newRow("same field, Nei takes Kari's")
            << begge << nei << QStringList{spurt.arg("Adresse: Karis vei 1")}
            << QStringList{"Karis vei 1", "Kari AS", "ola@vakt.no"} << "Karis vei 1" << "Kunde";
        // Null is shown as "(tom)" in the question. Answering Nei empties Ola's field and leaves
        // the Null in the database.
        QTest::newRow("same field emptied, Nei")
            << "UPDATE Kunde SET Adresse = NULL WHERE ID = 1" << nei << QStringList{spurt.arg("Adresse: (tom)")}
            << QStringList{"NULL", "Åse's Alarm AS", "ola@vakt.no"} << "" << "Kunde";
        QTest::newRow("both fields Kari and Ola changed")
            << "UPDATE Kunde SET Adresse = 'Karis vei 1', Merknad = 'kari@vakt.no' WHERE ID = 1" << ja
            << QStringList{spurt.arg("Adresse: Karis vei 1\r\nMerknad: kari@vakt.no")}
            << QStringList{"Olas gate 2", "Åse's Alarm AS", "ola@vakt.no"} << "Olas gate 2" << "Kunde";
        QTest::newRow("different fields")
            << "UPDATE Kunde SET Navn = 'Kari AS' WHERE ID = 1" << ja << QStringList{}
            << QStringList{"Olas gate 2", "Kari AS", "ola@vakt.no"} << "Olas gate 2" << "Kunde";
        // Both typed the same address. The values agree, so there is nothing to choose between and
        // no question, although the row did change since the load.
        QTest::newRow("same value in the same field")
            << "UPDATE Kunde SET Adresse = 'Olas gate 2', Navn = 'Kari AS' WHERE ID = 1" << ja << QStringList{}
            << QStringList{"Olas gate 2", "Kari AS", "ola@vakt.no"} << "Olas gate 2" << "Kunde";
        QTest::newRow("nobody else") << "" << ja << QStringList{}
            << QStringList{"Olas gate 2", "Åse's Alarm AS", "ola@vakt.no"} << "Olas gate 2" << "Kunde";
        // The empty list for the stored values tells the test that the row itself must be gone.
        QTest::newRow("record deleted meanwhile")
            << "DELETE FROM Kunde WHERE ID = 1" << ja
            << QStringList{"Kunde er slettet av en annen bruker siden du hentet den, og endringene kan ikke lagres."}
            << QStringList{} << "Olas gate 2" << "Kunde";
        // Marked deleted in a list on another workstation: as gone as a removed row, in each
        // table a list marks; the row keeps what it held, the window Ola's edits.
        const QStringList urørt{"Storgata 1", "Åse's Alarm AS", "linje 1"};
        for (const char* table : {"Kunde", "Anlegg", "Person"})
            QTest::addRow("%s marked deleted meanwhile", table)
                << QStringLiteral("UPDATE %1 SET Slettet = 1 WHERE ID = 1").arg(table) << ja
                << QStringList{QStringLiteral("%1 er slettet av en annen bruker siden du hentet den, og endringene kan ikke lagres.")
                                   .arg(table)}
                << urørt << "Olas gate 2" << QString(table);
        // Loaded deleted (a list of deleted records opened it): the window may bring it back.
        QTest::newRow("loaded marked deleted")
            << "" << ja << QStringList{} << QStringList{"Olas gate 2", "Åse's Alarm AS", "ola@vakt.no"} << "Olas gate 2"
            << "Kunde";
    }
    void twoWorkstations()
    {
        QFETCH(QString, kari);
        QFETCH(int, answer);
        QFETCH(QStringList, said);
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        QFETCH(QString, table);
        ts->clock->current = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
        // The three tables have the same columns, so one window can stand in for each of them once
        // its controls are bound to the table of the row. This has to happen before the load,
        // which picks controls by their table.
        for (QWidget* c : w->kundeControls())
            c->setProperty(kDataMember, table);
        // Here the row is marked deleted before the load. The mark is then part of what the window
        // fetched and no later change by somebody else, so the save goes through.
        if (QByteArray(QTest::currentDataTag()) == "loaded marked deleted")
            QVERIFY(!db().exec("UPDATE Kunde SET Slettet = 1 WHERE ID = 1"));
        QVERIFY(!LoadFormRecord(w.get(), 1, table));
        // A connection of its own makes Kari a separate session, as on another workstation.
        // Running her statement after the load and before Ola's edits puts it in the gap that the
        // save has to notice.
        if (!kari.isEmpty())
            QVERIFY(!edb->connect()->exec(kari));
        w->txtAdresse->setText("Olas gate 2");
        w->txtMerknad->setPlainText("ola@vakt.no");
        // The other kinds of field, unchanged by Kari, are no change of hers on either engine.
        w->txtPris->setText("12,75");
        w->txtDato->setText("28.02.2011 08:30");
        w->chkAktiv->setCheckState(Qt::Checked);
        w->dtpNesteService->setDateTime(QDateTime(QDate(2025, 5, 17), QTime(0, 0)));
        // Queued for each row, also those that expect no question; the comparison of the messages
        // shows whether it was needed.
        ts->messages->answers.enqueue(MsgResult(answer));
        // The row is gone or the save is made: the window may go on either way.
        QVERIFY(SaveFormRecordOrStay(w.get(), 1, table, false));
        QCOMPARE(ts->messages->texts(), said);
        QCOMPARE(w->txtAdresse->text(), shown);
        if (stored.isEmpty()) {
            QCOMPARE(db().scalar("SELECT count(*) FROM Kunde WHERE ID = 1").toInt(), 0);
            return;
        }
        const auto text = [&](const QString& column) {
            const QVariant v = cell(column, 1, table);
            return v.isNull() ? QString("NULL") : v.toString();
        };
        QCOMPARE((QStringList{text("Adresse"), text("Navn"), text("Merknad")}), stored);
        // Only the rows that mark the record deleted have "Slettet" in Kari's statement. They end
        // here, since what follows expects a completed save.
        if (kari.contains("Slettet")) {
            // Nothing written; the edits stay marked in the window.
            QVERIFY(cell("Endret", 1, table).isNull());
            QVERIFY(changed(w->txtAdresse) && changed(w->txtMerknad));
            return;
        }
        QCOMPARE(cell("Pris").toDouble(), 12.75);
        QCOMPARE(cell("Aktiv").toInt(), 1);
        QVERIFY(!cell("Endret").isNull());
        for (QWidget* c : w->kundeControls())
            QVERIFY(!changed(c));
        // Saved once, the window's next save knows what it wrote: no question about its own values.
        ts->messages->shown.clear();
        // The save must have replaced the values it compares with by those it wrote. If it still
        // held "Storgata 1" from the load, the stored "Olas gate 2" would look like another user's
        // change and bring up the question.
        w->txtPris->setText("13");
        w->txtAdresse->setText("Tredje vei 3");
        QVERIFY(SaveFormRecordOrStay(w.get(), 1, "Kunde", false));
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
        QCOMPARE(cell("Adresse").toString(), "Tredje vei 3");
    }

    // Kari changes the address again while Ola is asked: Ja asks once more about her new value;
    // Nei shows what she saved last, not what the question showed.
    void changedAgainWhileAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Ja") << int(MsgResult::Yes) << 2 << "Olas gate 2" << "Olas gate 2";
        QTest::newRow("Nei") << int(MsgResult::No) << 1 << "Karis vei 9" << "Karis vei 9";
    }
    // Covers the gap between asking and writing. The answer holds only for the value the question
    // showed, so the save has to look at the row once more before it acts on the answer.
    void changedAgainWhileAsked()
    {
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        auto kari = edb->connect();
        QVERIFY(!kari->exec("UPDATE Kunde SET Adresse = 'Karis vei 1' WHERE ID = 1"));
        w->txtAdresse->setText("Olas gate 2");
        int questions = 0;
        // Runs while the question is up and changes the row on the first one only. Ja then meets
        // "Karis vei 9" in a second question; with no further change the second Ja is final.
        ts->messages->onShow = [&](const MessageRequest&) {
            if (++questions == 1)
                QVERIFY(!kari->exec("UPDATE Kunde SET Adresse = 'Karis vei 9' WHERE ID = 1"));
        };
        // Two answers are queued because Ja needs both. Nei uses one and ends with what is stored
        // at that moment, "Karis vei 9".
        ts->messages->answers << MsgResult(answer) << MsgResult(answer);
        QVERIFY(SaveFormRecordOrStay(w.get(), 1, "Kunde", false));
        QCOMPARE(ts->messages->shown.size(), asked);
        QVERIFY(ts->messages->texts().at(0).contains("Adresse: Karis vei 1"));
        if (asked > 1)
            QVERIFY(ts->messages->texts().at(1).contains("Adresse: Karis vei 9"));
        QCOMPARE(cell("Adresse").toString(), stored);
        QCOMPARE(w->txtAdresse->text(), shown);
        QVERIFY(!changed(w->txtAdresse));
        // What the field shows is what the next save compares with: nothing asked, nothing written.
        ts->messages->shown.clear();
        // The marks are cleared, so this save returns false for having nothing to do. The point is
        // the missing question, and the result is therefore not checked.
        SaveFormRecord(w.get(), 1, "Kunde", false);
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
    }

    // The question names the fields as the window labels them: the label made for the control, the
    // label beside it on its row, a check box's caption; a field nothing names keeps its column.
    void questionNamesFieldsAsLabelled_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("kari");
        QTest::addColumn<QString>("line");
        // The label reads "&Gateadresse:", but the question leaves out the shortcut sign and the
        // colon and puts its own colon before the value.
        QTest::newRow("label beside") << "Adresse" << "'Karis vei 1'" << "Gateadresse: Karis vei 1";
        QTest::newRow("label made for it") << "Navn" << "'Kari AS'" << "Firmanavn: Kari AS";
        QTest::newRow("check box caption") << "Aktiv" << "0" << "Aktiv kunde: 0";
        QTest::newRow("nothing beside it") << "Antall" << "9" << "Antall: 9";
        QTest::newRow("second field beside one label, named by the window")
            << "Dato" << "'2011-02-28 08:30:00'" << "Kontrollert fra: 28.02.2011 08:30";
    }
    void questionNamesFieldsAsLabelled()
    {
        QFETCH(QString, column);
        QFETCH(QString, kari);
        QFETCH(QString, line);
        // A bare form with positions set by hand and no layout, because the search for a label
        // goes by where the widgets lie. Moving one of them can change which name is found.
        QWidget form;
        form.resize(400, 200);
        // The label covers heights 42 to 62 and the field 40 to 64, so they lie on one row though
        // their top edges differ by two pixels.
        auto* lblAdresse = new QLabel("&Gateadresse:", &form);
        lblAdresse->setGeometry(10, 42, 100, 20);
        auto* lblFjern = new QLabel("Langt unna:", &form);  // a row below
        lblFjern->setGeometry(10, 90, 100, 20);
        auto* adresse = new QLineEdit(&form);
        adresse->setGeometry(120, 40, 200, 24);
        BindControl(adresse, "Kunde", "Adresse");
        // The label lies at height 150 and its field at height 10. Nothing but the buddy link
        // connects them, so the name can't have been found by position.
        auto* lblNavn = new QLabel("Firmanavn:", &form);
        lblNavn->setGeometry(10, 150, 100, 20);
        auto* navn = new QLineEdit(&form);
        navn->setGeometry(120, 10, 200, 24);
        lblNavn->setBuddy(navn);
        BindControl(navn, "Kunde", "Navn");
        // Sits at 120 to 140, right beside the number field at 118 to 142, and would be its name
        // if it were not bound. The question must fall back to the column, "Antall".
        auto* verdi = new QLabel(&form);  // a bound label beside it shows a value, not a name
        verdi->setGeometry(10, 120, 100, 20);
        BindControl(verdi, "Kunde", "KundeNr");
        auto* antall = new QLineEdit(&form);
        antall->setGeometry(120, 118, 200, 24);
        BindControl(antall, "Kunde", "Antall");
        auto* aktiv = new QCheckBox("Aktiv kunde", &form);
        aktiv->setGeometry(120, 170, 200, 24);
        BindControl(aktiv, "Kunde", "Aktiv");
        // On the address's row, right of it: the label beside both names neither alone.
        auto* dato = new QLineEdit(&form);
        dato->setGeometry(330, 40, 60, 24);
        dato->setAccessibleName("Kontrollert fra:");
        BindControl(dato, "Kunde", "Dato");
        QVERIFY(!LoadFormRecord(&form, 1, "Kunde"));
        // The value comes from the data row as finished SQL, quotes included, so texts, numbers
        // and dates fit the same statement.
        QVERIFY(!edb->connect()->exec(QStringLiteral("UPDATE Kunde SET %1 = %2 WHERE ID = 1").arg(column, kari)));
        // Ola's value has to differ from both the loaded one and Kari's, or there would be no
        // dispute. For Antall the three are 7, 9 and 8; for Aktiv they are 2, 0 and 1.
        if (column == "Adresse")
            adresse->setText("Olas gate 2");
        else if (column == "Navn")
            navn->setText("Ola AS");
        else if (column == "Antall")
            antall->setText("8");
        else if (column == "Dato")
            dato->setText("01.03.2011");
        else
            aktiv->setCheckState(Qt::Checked);
        // The answer plays no part in the names; Nei just ends the save after one question. In the
        // question the check box shows its stored number, and the date is written in the regional
        // form.
        ts->messages->answers << MsgResult::No;
        QVERIFY(SaveFormRecordOrStay(&form, 1, "Kunde", false));
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Kunde er endret av en annen bruker siden du hentet den:\r\n" + line
                             + "\r\n\r\nVil du lagre dine verdier over disse? Svarer du Nei, får feltene de lagrede verdiene."});
    }

    // Fields the window chose together (the address and the name here): Ola's window changes the
    // address, Kari on another workstation changes fields since the load. A change of hers to the
    // other field of the pair is put to Ola with the address, each field once: Ja writes the
    // pair as Ola's window shows it, Nei gives the window what Kari stored. What lies outside the
    // pair, or a pair the window does not write, is no question and keeps Kari's change. Once
    // answered, the window's next save asks nothing more.
    void fieldsChosenTogether_data()
    {
        QTest::addColumn<QString>("kari");       // what the other workstation did after the load
        QTest::addColumn<bool>("olaAdresse");    // Ola changes the address (else the remark only)
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");      // the question's lines, empty: not asked
        QTest::addColumn<QStringList>("stored");  // Adresse, Navn, Merknad afterwards ("NULL" for Null)
        QTest::addColumn<QString>("shownName");  // what the window's name field shows afterwards
        const int ja = int(MsgResult::Yes), nei = int(MsgResult::No);
        const QString navn = "UPDATE Kunde SET Navn = 'Kari AS' WHERE ID = 1";
        QTest::newRow("other field of the pair, Ja keeps the window's")
            << navn << true << ja << "Navn: Kari AS" << QStringList{"Olas gate 2", "Åse's Alarm AS", "linje 1"}
            << "Åse's Alarm AS";
        QTest::newRow("other field of the pair, Nei takes hers")
            << navn << true << nei << "Navn: Kari AS" << QStringList{"Olas gate 2", "Kari AS", "linje 1"} << "Kari AS";
        QTest::newRow("both fields of the pair, Ja")
            << "UPDATE Kunde SET Navn = 'Kari AS', Adresse = 'Karis vei 1' WHERE ID = 1" << true << ja
            << "Navn: Kari AS\r\nAdresse: Karis vei 1" << QStringList{"Olas gate 2", "Åse's Alarm AS", "linje 1"}
            << "Åse's Alarm AS";
        QTest::newRow("both fields of the pair, Nei")
            << "UPDATE Kunde SET Navn = 'Kari AS', Adresse = 'Karis vei 1' WHERE ID = 1" << true << nei
            << "Navn: Kari AS\r\nAdresse: Karis vei 1" << QStringList{"Karis vei 1", "Kari AS", "linje 1"} << "Kari AS";
        QTest::newRow("other field of the pair emptied, Ja")
            << "UPDATE Kunde SET Navn = NULL WHERE ID = 1" << true << ja << "Navn: (tom)"
            << QStringList{"Olas gate 2", "Åse's Alarm AS", "linje 1"} << "Åse's Alarm AS";
        // Her statement sets the name to what Ola's window already shows and changes only the
        // remark. The pair is therefore not in dispute, and her remark, outside the pair, stays.
        QTest::newRow("other field of the pair set to what the window shows")
            << "UPDATE Kunde SET Navn = 'Åse''s Alarm AS', Merknad = 'kari' WHERE ID = 1" << true << ja << ""
            << QStringList{"Olas gate 2", "Åse's Alarm AS", "kari"} << "Åse's Alarm AS";
        QTest::newRow("outside the pair") << "UPDATE Kunde SET Merknad = 'kari' WHERE ID = 1" << true << ja << ""
                                          << QStringList{"Olas gate 2", "Åse's Alarm AS", "kari"} << "Åse's Alarm AS";
        // Ola writes only the remark, so the pair is not compared. The database then has "Kari AS"
        // while the window goes on showing the name it loaded.
        QTest::newRow("pair not written") << navn << false << ja << ""
                                          << QStringList{"Storgata 1", "Kari AS", "ola"} << "Åse's Alarm AS";
        QTest::newRow("nobody else") << "" << true << ja << ""
                                     << QStringList{"Olas gate 2", "Åse's Alarm AS", "linje 1"} << "Åse's Alarm AS";
    }
    void fieldsChosenTogether()
    {
        QFETCH(QString, kari);
        QFETCH(bool, olaAdresse);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(QStringList, stored);
        QFETCH(QString, shownName);
        QVERIFY(!LoadFormRecord(w.get(), 1, "Kunde"));
        if (!kari.isEmpty())
            QVERIFY(!edb->connect()->exec(kari));
        if (olaAdresse)
            w->txtAdresse->setText("Olas gate 2");
        else
            w->txtMerknad->setPlainText("ola");
        // The guard names the columns that belong together. When the save writes one of them, a
        // change by another user to any in the group is put to the user, also for a field that has
        // no edit in this window.
        RecordGuard guard;
        guard.together = {{"Navn", "Adresse"}};
        ts->messages->answers.enqueue(MsgResult(answer));
        QVERIFY(SaveFormRecordOrStay(w.get(), 1, "Kunde", false, &guard));
        QCOMPARE(ts->messages->texts(),
                 asked.isEmpty() ? QStringList{}
                                 : QStringList{"Kunde er endret av en annen bruker siden du hentet den:\r\n" + asked
                                               + "\r\n\r\nVil du lagre dine verdier over disse? Svarer du Nei, får feltene "
                                                 "de lagrede verdiene."});
        const auto text = [&](const QString& column) {
            const QVariant v = cell(column);
            return v.isNull() ? QString("NULL") : v.toString();
        };
        QCOMPARE((QStringList{text("Adresse"), text("Navn"), text("Merknad")}), stored);
        // The name field was not edited by Ola, yet it may change here: Nei fills it with Kari's
        // value together with the address, so that the window does not show a mix of the two.
        QCOMPARE(w->txtNavn->text(), shownName);
        // In the row where the pair was not written, the window's name is behind the database. A
        // change of address would now rightly bring up the question, so the check for a silent
        // second save doesn't apply.
        if (!olaAdresse)
            return;
        // What the window shows is what its next save compares with: nothing asked again.
        ts->messages->shown.clear();
        w->txtAdresse->setText("Tredje vei 3");
        QVERIFY(SaveFormRecordOrStay(w.get(), 1, "Kunde", false, &guard));
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join('\n')));
        // The second save changes the address alone. The name must stay as the first answer left
        // it, "Kari AS" after Nei and the window's own after Ja.
        QCOMPARE(text("Navn"), stored.at(1));
    }

    // Aktiv is Null in row 2 and the load leaves the box as it was. Greying it is an edit like any
    // other and stores 2; the box does not save as Null.
    void greyedCheckBoxSavesTwo()
    {
        QVERIFY(!LoadFormRecord(w.get(), 2, "Kunde"));
        w->chkAktiv->setCheckState(Qt::PartiallyChecked);
        QVERIFY(SaveFormRecord(w.get(), 2, "Kunde", false));
        QCOMPARE(cell("Aktiv", 2).toInt(), 2);
    }

    // The folder gets exactly one slash at its end, so a file name can be appended directly. An
    // emptied field is no exception and becomes "/".
    void invoiceFolderEndsInOneSlash_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("without") << "/srv/Fakturaer" << "/srv/Fakturaer/";
        QTest::newRow("with one") << "/srv/f/" << "/srv/f/";
        QTest::newRow("with several") << "/srv/f//" << "/srv/f/";
        QTest::newRow("emptied") << "" << "/";
    }
    void invoiceFolderEndsInOneSlash()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // Only the Firma field is filled here; the Kunde controls stay as the window made them.
        // The name typed below is therefore an edit outside the saved table and has to keep its
        // mark.
        QVERIFY(!LoadFormRecord(w.get(), 1, "Firma"));
        QCOMPARE(w->txtFakturaMappe->text(), "/srv/faktura/");
        w->txtFakturaMappe->setText(typed);
        w->txtNavn->setText("ikke Firma");
        QVERIFY(SaveFormRecord(w.get(), 1, "Firma", false));
        // Firma has no Endret: no stamp and no message about it.
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(db().scalar("SELECT FakturaMappe FROM Firma WHERE ID = 1").toString(), saved);
        // The corrected folder is also put back into the field and into the application state.
        // Field, database and state must agree after the save, or the window would show another
        // folder than the one in use.
        QCOMPARE(w->txtFakturaMappe->text(), saved);
        QCOMPARE(app().FakturaMappe, saved);
        QCOMPARE(cell("Navn").toString(), "Åse's Alarm AS");
        QVERIFY(changed(w->txtNavn));
    }

    // The same routines on the program's own customer and firm tables.
    void programTablesRoundTrip()
    {
        // Replaces the small tables from init with the program's own schema, for this test only.
        // take() hands the open connection over to the application state, so from there on db()
        // means this database.
        pdb = std::make_unique<ProgramDatabase>();
        QVERIFY2(pdb->ok() && pdb->schemaError().isEmpty(), qPrintable(pdb->error() + pdb->schemaError()));
        ts->state.DbConnection = pdb->take();
        QVERIFY(!db().execBatch("INSERT INTO Kunde (Navn, Merknader, Slettet) VALUES ('Østby Vakt', 'merk', 0);"
                                "INSERT INTO Firma (Navn, FakturaMappe, Yoffset) VALUES ('Firma', '/f/', 3)"));
        // The rows are inserted without IDs, so the ones the database gave them have to be read
        // back.
        const qint64 kunde = db().scalar("SELECT ID FROM Kunde").toLongLong();
        const qint64 firma = db().scalar("SELECT ID FROM Firma").toLongLong();
        QWidget window;
        auto* navn = new QLineEdit(&window);
        auto* merknader = new QTextEdit(&window);
        auto* slettet = new QCheckBox(&window);
        auto* mappe = new QLineEdit(&window);
        auto* yoffset = new QLineEdit(&window);
        BindControl(navn, "Kunde", "Navn");
        BindControl(merknader, "Kunde", "Merknader");
        BindControl(slettet, "Kunde", "Slettet");
        BindControl(mappe, "Firma", "FakturaMappe");
        BindControl(yoffset, "Firma", "Yoffset");
        // One window, two tables: each load fills and unmarks only the controls bound to its own
        // table, so the second does not undo the first.
        QVERIFY(!LoadFormRecord(&window, kunde, "Kunde"));
        QVERIFY(!LoadFormRecord(&window, firma, "Firma"));
        QCOMPARE(navn->text(), "Østby Vakt");
        QCOMPARE(yoffset->text(), "3");

        // An emptied customer name is the empty text, emptied remarks Null, an emptied number 0.
        navn->clear();
        merknader->clear();
        slettet->setChecked(true);
        mappe->setText("/srv/fakturaer");
        yoffset->clear();
        // A single answer is enough, since only the save of Kunde asks. The save of Firma is told
        // not to.
        ts->messages->answers << MsgResult::Yes;
        QVERIFY(SaveFormRecord(&window, kunde, "Kunde", true));
        QVERIFY(SaveFormRecord(&window, firma, "Firma", false));
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Kunde\r\nØnsker du å lagre?"});
        {
            // The query lives in a block of its own, so it is finished before the next statements
            // run on the same connection.
            QSqlQuery q = db().query("SELECT Navn, Merknader, Slettet, Endret FROM Kunde WHERE ID = ?", {kunde});
            QVERIFY(q.next());
            // A null check is needed beside the text comparison, since a Null would also read as
            // "". The emptied name must be a real empty text, while the emptied remark on the line
            // after next must be Null.
            QVERIFY(!q.value(0).isNull());
            QCOMPARE(q.value(0).toString(), "");
            QVERIFY(q.value(1).isNull());
            QCOMPARE(q.value(2).toInt(), 1);
            QVERIFY(!q.value(3).isNull());
        }
        QCOMPARE(db().scalar("SELECT FakturaMappe FROM Firma").toString(), "/srv/fakturaer/");
        QCOMPARE(db().scalar("SELECT Yoffset FROM Firma").toInt(), 0);
        QCOMPARE(app().FakturaMappe, "/srv/fakturaer/");
    }

    // The table name is checked before the question is put: asking is on, yet no message comes.
    // The reason is handed to the caller through the error argument, and the false result alone
    // would look like a declined save.
    void saveOfUnknownTableIsReturned()
    {
        w->txtNavn->setText("x");
        DbError e;
        QVERIFY(!SaveFormRecord(w.get(), 1, "Kunde where 1=1 --", true, &e));
        QVERIFY(e.failed());
        QVERIFY(ts->messages->shown.isEmpty());
    }
};

// Makes the main function with a QApplication, which the widgets need. The class has Q_OBJECT in a
// .cpp file, so the code moc generates for it must be included after the class.
QTEST_MAIN(TstBoundRecord)
#include "tst_boundrecord.moc"
