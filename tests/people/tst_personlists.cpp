// Technician and installer pick lists: which rows, in which order, with their IDs.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "people/PersonLists.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// (text, ID) of every item, from either kind of list.
QList<QPair<QString, int>> items(QListWidget* l)
{
    // An item with nothing under Qt::UserRole reads as ID 0, so a fill that leaves out the IDs
    // fails the comparison.
    QList<QPair<QString, int>> r;
    for (int i = 0; i < l->count(); ++i)
        r.append({l->item(i)->text(), l->item(i)->data(Qt::UserRole).toInt()});
    return r;
}

// itemData() reads Qt::UserRole by default, the same role as in the list widget version.
QList<QPair<QString, int>> items(QComboBox* c)
{
    QList<QPair<QString, int>> r;
    for (int i = 0; i < c->count(); ++i)
        r.append({c->itemText(i), c->itemData(i).toInt()});
    return r;
}

}  // namespace

// Fills real list widgets and combo boxes through the pick list functions and compares text, ID
// and order with rows inserted by the test itself. Both widget kinds go through items(), so one
// expected list serves for both.
class TstPersonLists : public QObject, public ProgramFixture {
    Q_OBJECT

    int person(const QVariant& name, const QString& type, int deleted = 0)
    {
        // A null type is stored as SQL NULL, not as an empty string, which gives a person who is
        // neither "S" nor "B".
        return int(db().insertAndGetId("INSERT INTO Person (Navn, PersonType, Slettet) VALUES (?, ?, ?)",
                                       {name, type.isNull() ? QVariant() : QVariant(type), deleted}));
    }
    int installer(const QString& name, int deleted = 0)
    {
        return int(db().insertAndGetId("INSERT INTO Installatør (Navn, Slettet) VALUES (?, ?)", {name, deleted}));
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
    }

    void cleanup() { endProgramDb(); }

    void techniciansOnlyByNameWithIds()
    {
        // Inserted out of order on purpose: Åse comes first here and last in the expected list, so
        // neither insertion order nor ID order can pass.
        const int aase = person("Åse", "S");
        const int zoe = person("Zoe", "S");
        const int anders1 = person("anders", "S");
        const int anders2 = person("anders", "S");
        // A typed null QVariant stores NULL as the name. The row must still be listed, with empty
        // text.
        const int noName = person(QVariant(QMetaType(QMetaType::QString)), "S");
        const int oyvind = person("Øyvind", "S");
        const int aera = person("Æra", "S");
        // These three must stay out: another type, no type, and a technician marked deleted.
        person("Berit bruker", "B");
        person("Kari kontakt", QString());
        person("Slettet tekniker", "S", 1);
        // The order is Norwegian and ignores case. By character code Zoe would come before anders,
        // and Åse before Æra. The two equal names come in ID order.
        const QList<QPair<QString, int>> expected{{"", noName},      {"anders", anders1}, {"anders", anders2},
                                                  {"Zoe", zoe},      {"Æra", aera},       {"Øyvind", oyvind},
                                                  {"Åse", aase}};
        QListWidget list;
        list.addItem("old");
        HentTeknikerListe(&list);
        QCOMPARE(items(&list), expected);
        HentTeknikerListe(&list);  // a second fill replaces, never appends
        QCOMPARE(items(&list), expected);
        QComboBox combo;
        HentTeknikerListe(&combo);
        QCOMPARE(items(&combo), expected);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void installersNotDeleted()
    {
        // Borg gets the lower ID but must be listed second, so the order comes from the name.
        const int b = installer("Borg Sikring");
        const int a = installer("Alarmsenteret");
        installer("Nedlagt AS", 1);
        QListWidget list;
        HentInstallatørListe(&list);
        QCOMPARE(items(&list), (QList<QPair<QString, int>>{{"Alarmsenteret", a}, {"Borg Sikring", b}}));
        // With all installers deleted the query succeeds with no rows, and the fill must still
        // remove "old".
        QVERIFY(!db().exec("UPDATE Installatør SET Slettet = 1").failed());
        QComboBox combo;
        combo.addItem("old");
        HentInstallatørListe(&combo);
        QCOMPARE(combo.count(), 0);
    }

    // QtTest runs the slots in the order they are declared, so new tests that need Person belong
    // above this one.
    void failingStatementShowsTheErrorBoxAndLeavesTheListEmpty()
    {
        // The last case: the table stays gone for this program's run.
        QVERIFY(!db().execBatch("ALTER TABLE Person RENAME TO PersonBorte"));
        QListWidget list;
        list.addItem("old");
        HentTeknikerListe(&list);
        // "old" must be gone even though the statement failed: a failed fill may not leave earlier
        // rows to be picked.
        QCOMPARE(list.count(), 0);
        QCOMPARE(ts->messages->shown.size(), 1);
        QVERIFY(ts->messages->shown.first().text.contains("HentTeknikerListe"));
    }
};

QTEST_MAIN(TstPersonLists)
#include "tst_personlists.moc"
