// Value-list boxes and work-order types: filling, adding, deleting, and the right that guards them.

#include "core/AppState.h"
#include "core/ValueLists.h"
#include "core/db/Db.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Runs the value-list and order-type routines on a real list box or combo box, against a program
// database set up anew for each test. The tests queue the user's answers in ts->messages before
// they call a routine, because the routine asks for them during the call. Afterwards they compare
// three things: the messages shown, the rows in the table and the entries in the box. TestBox
// hides which kind of control is in use, so one test body serves both. The seeded rows are the
// shared starting point, and the row counts in the tests follow from them.
const QString kNoRight = QStringLiteral("Du har ikke rettighet til å endre Verdilisten!\r\nKontakt Systemansvarlige");

// One value-list box of either kind, as a window holds it.
struct TestBox {
    // Exactly one of the two pointers is set here, and the other stays null. The other members
    // tell the kind of box by testing comboBox alone. The control is a child of window and is
    // deleted with it.
    explicit TestBox(bool combo)
    {
        if (combo)
            comboBox = new QComboBox(&window);
        else
            listBox = new QListWidget(&window);
        // The tag picks the rows the box shows: those whose Type is KKA. The seeded AS row must
        // therefore never turn up in it.
        widget()->setProperty(kTag, "KKA");
        // A child widget counts as visible only while its window is shown, and the delete tests
        // read isVisible() to see whether the box was hidden.
        window.show();
    }
    // The two pointer types have no common type for the conditional operator, so one side is cast
    // to QWidget* and the other converts by itself.
    QWidget* widget() const { return comboBox ? static_cast<QWidget*>(comboBox) : listBox; }
    QStringList entries() const
    {
        QStringList r;
        for (int i = 0; i < count(); ++i)
            r << (comboBox ? comboBox->itemText(i) : listBox->item(i)->text());
        return r;
    }
    int count() const { return comboBox ? comboBox->count() : listBox->count(); }
    // No selection is told as an empty string for both kinds, so a test can compare with "".
    QString selected() const
    {
        if (comboBox)
            return comboBox->currentIndex() < 0 ? QString() : comboBox->currentText();
        return listBox->currentItem() ? listBox->currentItem()->text() : QString();
    }
    void select(const QString& text)
    {
        // The first equal text wins: of the two O'Brien entries the upper one is selected. A text
        // that is not there gives -1, which clears the selection in both kinds.
        const int i = int(entries().indexOf(text));
        if (comboBox)
            comboBox->setCurrentIndex(i);
        else
            listBox->setCurrentRow(i);
    }
    // itemData() reads Qt::UserRole by default, so both kinds are asked for the same role.
    QVariant data(int i) const { return comboBox ? comboBox->itemData(i) : listBox->item(i)->data(Qt::UserRole); }
    DbError fill() { return comboBox ? HentVerdiliste(comboBox) : HentVerdiliste(listBox); }
    void add() { comboBox ? NyVerdi(comboBox) : NyVerdi(listBox); }
    void remove() { comboBox ? SlettVerdi(comboBox) : SlettVerdi(listBox); }
    void newType() { comboBox ? LagNyOppdragsType(comboBox) : LagNyOppdragsType(listBox); }

    QWidget window;
    QListWidget* listBox = nullptr;
    QComboBox* comboBox = nullptr;
};

}  // namespace

class TstValueLists : public QObject, public ProgramFixture {
    Q_OBJECT

    QStringList stored(const QString& type = "KKA")
    {
        QStringList r;
        // Ordered by ID, so that the lists compare in the order the rows were added and last() is
        // the newest row.
        QSqlQuery q = db().query("SELECT Verdi FROM Verdiliste WHERE Type = ? ORDER BY ID", {type});
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // Shared by the _data slots of tests that run once for each kind. It stands outside the
    // private slots, so QTest does not take it for a test.
    void boxKinds()
    {
        QTest::addColumn<bool>("combo");
        QTest::newRow("list box") << false;
        QTest::newRow("combo box") << true;
    }

private slots:
    void init()
    {
        // The database comes first, since the inserts below need it. The call returns an error
        // text, empty when all went well.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // The user's ID is what a new value is expected to carry in Opprettet_AV. The right is
        // given here, and the test of its absence takes it away again.
        ts->state.login.AktivBrukerID = 7;
        ts->state.login.setRight(Right::KanEndreVerdiliste, true);
        // Four KKA rows, one AS row and three order types. O'Brien is there twice on purpose:
        // equal texts must be listed separately but deleted together.
        QVERIFY(!db().execBatch("INSERT INTO Verdiliste (Type, Verdi) VALUES ('KKA', 'Service');"
                                "INSERT INTO Verdiliste (Type, Verdi) VALUES ('AS', 'Lager');"
                                "INSERT INTO Verdiliste (Type, Verdi) VALUES ('KKA', 'O''Brien');"
                                "INSERT INTO Verdiliste (Type, Verdi) VALUES ('KKA', 'Ærlig & Å');"
                                "INSERT INTO Verdiliste (Type, Verdi) VALUES ('KKA', 'O''Brien');"
                                "INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1);"
                                "INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Kunde''s ønske', 1);"
                                "INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Alarm', 0)"));
    }

    // QTest calls this after each test, also after a failed one, so no test leaves its database to
    // the next.
    void cleanup() { endProgramDb(); }

    void fillStartsWithIkkeSpesifisertAndReselects_data() { boxKinds(); }
    void fillStartsWithIkkeSpesifisertAndReselects()
    {
        QFETCH(bool, combo);
        TestBox box(combo);
        QVERIFY(!box.fill());
        // Five entries from four rows: the first is put in by the fill itself, and the rest follow
        // in ID order with the duplicate kept.
        QCOMPARE(box.entries(), (QStringList{"Ikke Spesifisert", "Service", "O'Brien", "Ærlig & Å", "O'Brien"}));
        QCOMPARE(box.selected(), "");
        box.select("Service");
        // Filling again replaces the entries, yet the selected text is found again afterwards.
        QVERIFY(!box.fill());
        QCOMPARE(box.selected(), "Service");
        // Gone from the list (another workstation deleted it): nothing is selected.
        db().exec("DELETE FROM Verdiliste WHERE Verdi = 'Service'");
        QVERIFY(!box.fill());
        QCOMPARE(box.entries(), (QStringList{"Ikke Spesifisert", "O'Brien", "Ærlig & Å", "O'Brien"}));
        QCOMPARE(box.selected(), "");
    }

    void newValueIsStoredAsTyped_data() { boxKinds(); }
    void newValueIsStoredAsTyped()
    {
        QFETCH(bool, combo);
        TestBox box(combo);
        box.fill();
        box.select("Ærlig & Å");
        ts->messages->inputs << "O'Brien|Co";
        box.add();
        QCOMPARE(ts->messages->prompts, QStringList{"Skriv inn ny verdi:"});
        QVERIFY(ts->messages->shown.isEmpty());
        // An apostrophe is kept, "|" becomes "-".
        QCOMPARE(stored(), (QStringList{"Service", "O'Brien", "Ærlig & Å", "O'Brien", "O'Brien-Co"}));
        QCOMPARE(db().scalar("SELECT Opprettet_AV FROM Verdiliste WHERE Verdi = 'O''Brien-Co'").toString(), "7");
        // The box was filled again by the routine itself, and the old selection was kept instead
        // of moving to the new value.
        QCOMPARE(box.entries().last(), "O'Brien-Co");
        QCOMPARE(box.selected(), "Ærlig & Å");
        // The same text again: a second row.
        ts->messages->inputs << "O'Brien-Co";
        box.add();
        QCOMPARE(stored().count("O'Brien-Co"), 2);
        QCOMPARE(box.entries().count("O'Brien-Co"), 2);
    }

    void newValueNotGiven_data()
    {
        QTest::addColumn<QStringList>("answer");
        // An empty list queues no input at all, which stands for a cancelled prompt. The other row
        // queues one empty text.
        QTest::newRow("cancelled") << QStringList();
        QTest::newRow("empty") << QStringList{""};
    }
    void newValueNotGiven()
    {
        QFETCH(QStringList, answer);
        TestBox box(false);
        // A marker that is no row in the table. Filling the box would wipe it out, so its survival
        // shows that the box was left alone.
        box.listBox->addItem("før");
        ts->messages->inputs << answer;
        box.add();
        QCOMPARE(stored().size(), 4);
        QCOMPARE(box.entries(), QStringList{"før"});
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void newValueLongerThanItsColumnIsRefused()
    {
        TestBox box(false);
        box.fill();
        // 51 characters, one more than fits. The letter takes two bytes in UTF-8, so the 50 that
        // are accepted below also show that the length is counted in characters, not bytes.
        const QString tooLong = QString(50, QChar(0x00F8)) + "x";
        // Two inputs for two calls: the first add() takes the text that is too long, the second
        // the one that fits.
        ts->messages->inputs << tooLong << QString(50, QChar(0x00F8));
        box.add();
        QCOMPARE(ts->messages->shown.size(), 1);
        const QString text = ts->messages->lastText();
        QVERIFY2(text.startsWith("Det oppstod feil nr: "), qPrintable(text));
        QVERIFY2(text.contains("\r\nFeil Oppstod i Modulen/Prosedyren: Ny Verdilisteoppføring: " + tooLong + " / \r\n"),
                 qPrintable(text));
        QCOMPARE(stored().size(), 4);
        // The four rows and the fixed first entry: the refused value did not reach the box either.
        QCOMPARE(box.count(), 5);
        // Fifty letters fit.
        box.add();
        QCOMPARE(stored().last(), QString(50, QChar(0x00F8)));
        // Still the one message from the refused text, so the second call showed none.
        QCOMPARE(ts->messages->shown.size(), 1);
    }

    void deleteAsksAndRemovesEveryEqualText_data() { boxKinds(); }
    void deleteAsksAndRemovesEveryEqualText()
    {
        QFETCH(bool, combo);
        TestBox box(combo);
        box.fill();
        box.select("O'Brien");
        ts->messages->answers << MsgResult::No;
        box.remove();
        QCOMPARE(ts->messages->shown.size(), 1);
        const MessageRequest q = ts->messages->shown.first();
        QCOMPARE(q.text, "Sikkert du vil slette O'Brien fra Verdilisten?");
        QCOMPARE(q.buttons, MsgButtons::YesNo);
        QCOMPARE(q.icon, MsgIcon::Question);
        // No is the default, so a careless Return deletes nothing.
        QCOMPARE(q.defaultButton, std::optional<MsgResult>(MsgResult::No));
        QCOMPARE(stored().count("O'Brien"), 2);
        QVERIFY(box.widget()->isVisible());

        ts->messages->answers << MsgResult::Yes;
        box.remove();
        // One entry was selected, but both rows with that text are gone: the delete goes by text,
        // not by row.
        QCOMPARE(stored(), (QStringList{"Service", "Ærlig & Å"}));
        QCOMPARE(stored("AS"), QStringList{"Lager"});
        QCOMPARE(box.entries(), (QStringList{"Ikke Spesifisert", "Service", "Ærlig & Å"}));
        // A completed delete hides the box, while the No above left it visible. Its entries were
        // still filled anew.
        QVERIFY(!box.widget()->isVisible());
        QCOMPARE(ts->messages->shown.size(), 2);
    }

    void ikkeSpesifisertCannotGo_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("as shown") << "Ikke Spesifisert";
        QTest::newRow("other case") << "IKKE spesifisert";
    }
    void ikkeSpesifisertCannotGo()
    {
        QFETCH(QString, entry);
        // A stored row with the protected text, so that there is something a delete could remove.
        // It makes five KKA rows.
        db().exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('KKA', ?)", {entry});
        TestBox box(false);
        box.fill();
        // With "Ikke Spesifisert" the text is in the box twice, as the fixed entry at 0 and as the
        // stored row at the end. The last one is taken, to test the row that exists in the table.
        box.listBox->setCurrentRow(int(box.entries().lastIndexOf(entry)));
        box.remove();
        QCOMPARE(ts->messages->texts(), QStringList{"Denne Verdi kan IKKE slettes!"});
        QCOMPARE(ts->messages->shown.first().icon, MsgIcon::Warning);
        QCOMPARE(stored().size(), 5);
        QVERIFY(box.widget()->isVisible());
    }

    void withoutTheRightNothingHappens_data()
    {
        QTest::addColumn<int>("routine");
        QTest::newRow("NyVerdi") << 0;
        QTest::newRow("SlettVerdi") << 1;
        QTest::newRow("LagNyOppdragsType") << 2;
    }
    void withoutTheRightNothingHappens()
    {
        QFETCH(int, routine);
        ts->state.login.setRight(Right::KanEndreVerdiliste, false);
        TestBox box(false);
        box.fill();
        box.select("Service");
        // Input and answers enough to carry any of the three routines through, so that one which
        // went on past the missing right would leave a trace in the counts or the prompts.
        ts->messages->inputs << "Ny";
        ts->messages->answers << MsgResult::Ok << MsgResult::Yes << MsgResult::Yes;
        routine == 0 ? box.add() : routine == 1 ? box.remove() : box.newType();
        QCOMPARE(ts->messages->texts(), QStringList{kNoRight});
        QVERIFY(ts->messages->prompts.isEmpty());
        QCOMPARE(stored().size(), 4);
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType").toInt(), 3);
    }

    void newOrderType_data()
    {
        QTest::addColumn<MsgResult>("invoiced");
        QTest::newRow("invoiced") << MsgResult::Yes;
        QTest::newRow("not invoiced") << MsgResult::No;
    }
    void newOrderType()
    {
        QFETCH(MsgResult, invoiced);
        TestBox box(true);
        // Replaces the KKA tag that TestBox has set.
        box.widget()->setProperty(kTag, "Oty");
        ts->messages->inputs << "Ettersyn|Årlig";
        ts->messages->answers << invoiced;
        box.newType();
        QCOMPARE(ts->messages->prompts, QStringList{"Angi Tekst"});
        QCOMPARE(ts->messages->texts(), QStringList{"Faktureres?"});
        const MessageRequest q = ts->messages->shown.first();
        QCOMPARE(q.icon, MsgIcon::Question);
        // Here Yes is the default, unlike the question before a delete.
        QCOMPARE(q.defaultButton, std::optional<MsgResult>(MsgResult::Yes));
        // The answer is stored as 1 or 0, and "|" in the text has become "-" as it does for a
        // value.
        QCOMPARE(db().scalar("SELECT Faktureres FROM OppdragsType WHERE Tekst = 'Ettersyn-Årlig'").toInt(),
                 invoiced == MsgResult::Yes ? 1 : 0);
        // Every type, by text, each with its ID; none selected.
        QCOMPARE(box.entries(), (QStringList{"Alarm", "Ettersyn-Årlig", "Kunde's ønske", "Service"}));
        for (int i = 0; i < box.count(); ++i)
            QCOMPARE(box.data(i).toInt(),
                     db().scalar("SELECT ID FROM OppdragsType WHERE Tekst = ?", {box.entries().at(i)}).toInt());
        QCOMPARE(box.selected(), "");
    }

    void newOrderTypeRefused_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QStringList() << "Kan ikke lage OppdragsType uten Tekst!";
        QTest::newRow("empty") << QStringList{""} << "Kan ikke lage OppdragsType uten Tekst!";
        // The comparison ignores case: SERVICE meets the seeded Service. The message repeats the
        // text as typed.
        QTest::newRow("exists in other case") << QStringList{"SERVICE"} << "Oppdragstypen: 'SERVICE' eksisterer allerede!";
        // The message shows the apostrophe doubled, although it was typed once.
        QTest::newRow("exists with apostrophe") << QStringList{"Kunde's ønske"}
                                                << "Oppdragstypen: 'Kunde''s ønske' eksisterer allerede!";
    }
    void newOrderTypeRefused()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, message);
        TestBox box(false);
        box.listBox->addItem("før");
        // No answer is queued for "Faktureres?", since each of these refusals comes before that
        // question.
        ts->messages->inputs << answer;
        box.newType();
        QCOMPARE(ts->messages->texts(), QStringList{message});
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType").toInt(), 3);
        QCOMPARE(box.entries(), QStringList{"før"});
    }

    void newOrderTypeAtTheColumnLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<MsgResult>("invoiced");
        QTest::addColumn<QStringList>("after");  // the boxes after "Faktureres?"
        QTest::newRow("full column") << 200 << MsgResult::Yes << QStringList();
        // The two refusals differ in one letter, "Oppdragstype" after Yes and "OppdragsType" after
        // No, so each answer has its own expected text.
        QTest::newRow("one over, invoiced")
            << 201 << MsgResult::Yes
            << QStringList{"Det oppstod feil -1 Teksten er for lang for feltet Tekst.\r\nVed opprettelse av ny Oppdragstype",
                           "Greide ikke lage ny OppdragsType!"};
        QTest::newRow("one over, not invoiced")
            << 201 << MsgResult::No
            << QStringList{"Det oppstod feil -1 Teksten er for lang for feltet Tekst.\r\nVed opprettelse av ny OppdragsType",
                           "Greide ikke lage ny OppdragsType!"};
    }
    void newOrderTypeAtTheColumnLength()
    {
        QFETCH(int, length);
        QFETCH(MsgResult, invoiced);
        QFETCH(QStringList, after);
        TestBox box(false);
        box.listBox->addItem("før");
        ts->messages->inputs << QString(length, 'x');
        ts->messages->answers << invoiced;
        box.newType();
        // The question comes first even for a text that is too long; the refusal follows the
        // answer.
        QCOMPARE(ts->messages->texts(), QStringList{"Faktureres?"} + after);
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType").toInt(), after.isEmpty() ? 4 : 3);
        // The marker goes only when the type was created and the box filled anew. After a refusal
        // it is still there.
        QCOMPARE(box.entries().contains("før"), !after.isEmpty());
    }
};

// Widgets need a QApplication, which this main function creates.
QTEST_MAIN(TstValueLists)
#include "tst_valuelists.moc"
