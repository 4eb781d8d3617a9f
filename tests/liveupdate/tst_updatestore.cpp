// The update store: files in chunks of 1024 bytes read back byte for byte, replaced by name and
// type in one transaction, and the question whether a newer program version is stored.

#include "LiveUpdateTestSupport.h"
#include "core/Digests.h"
#include "liveupdate/UpdateStore.h"

using namespace vyra;
using namespace vyra::test;

// Drives the update store through a real database: rows go in by ReplaceUpdateFiles or by plain
// INSERT and come out by StoredUpdateContent, ProgUpdateExist or SQL. LiveUpdate holds a row for a
// file and LiveUpdateData its chunks, tied together by LiveUpdateID. Qt Test runs init and cleanup
// around every test function and data row, so the counts over whole tables start from a new
// database. A DbError tests false when nothing went wrong, which is why success reads as
// !ReplaceUpdateFiles(...). The tests of version numbers and names need no rows.
class TstUpdateStore : public QObject, public ProgramFixture {
    Q_OBJECT


    QList<int> chunkSizes(qint64 id)
    {
        QList<int> r;
        // Sorted by ID because the expected lists name the chunk sizes in file order; without the
        // sort the database may give the rows in any order.
        QSqlQuery q = db().query("SELECT Data FROM LiveUpdateData WHERE LiveUpdateID = ? ORDER BY ID", {id});
        while (q.next())
            r << int(q.value(0).toByteArray().size());
        return r;
    }
    qint64 idOf(const QString& name, const QString& type)
    {
        // Name and type are bound, not pasted into the SQL, so the apostrophe in O'Brien.dat needs
        // no escaping.
        return db().scalar("SELECT ID FROM LiveUpdate WHERE FileName = ? AND Type = ?", {name, type}).toLongLong();
    }
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

private slots:
    void init()
    {
        // startProgramDb answers with an error text, empty when it went well. A failed check here
        // makes Qt Test skip the test function, so no test runs on a half-made database.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
    }
    void cleanup() { endProgramDb(); }

    void storesInChunksAndReadsBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("chunks");
        // The sizes lie on and just past the chunk border: 2048 must give two full chunks with no
        // empty third, 2049 a third chunk of one byte.
        QTest::newRow("1 byte") << 1 << QList<int>{1};
        QTest::newRow("one chunk") << 1024 << QList<int>{1024};
        QTest::newRow("the byte after a chunk") << 1025 << QList<int>{1024, 1};
        QTest::newRow("two chunks") << 2048 << QList<int>{1024, 1024};
        QTest::newRow("the byte after two chunks") << 2049 << QList<int>{1024, 1024, 1};
    }
    void storesInChunksAndReadsBack()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, chunks);
        const QByteArray content = bytesOf(size, size);
        // The fields are name, type, hash, size, version and content, in that order; the columns
        // read back below are held against these same values.
        const UpdateFile f{"O'Brien.dat", "HEN", HashBytes(content), size, 7, content};
        const DbError e = ReplaceUpdateFiles(db(), {f});
        QVERIFY2(!e, qPrintable(e.text));
        const qint64 id = idOf("O'Brien.dat", "HEN");
        QVERIFY(id > 0);
        QCOMPARE(chunkSizes(id), chunks);
        QCOMPARE(StoredUpdateContent(db(), id), content);
        QSqlQuery q = db().query("SELECT Hash, FileSize, FileVersion, Obsolete FROM LiveUpdate WHERE ID = ?", {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), f.hash);
        QCOMPARE(q.value(1).toInt(), size);
        QCOMPARE(q.value(2).toInt(), 7);
        // NULL in Obsolete marks a file still in use. A date there takes the row out of the search
        // for a newer program, as newerProgramVersion shows.
        QVERIFY(q.value(3).isNull());
    }

    // The two MAINPROG rows differ in letter case only, and the replacement is spelt a third way:
    // it has to remove both, while the HEN row of the same name stays.
    void replacesEveryRowOfNameAndTypeOnly()
    {
        for (const auto& [name, type] : QList<QPair<QString, QString>>{
                 {"VYRA.EXE", "MAINPROG"}, {"vyra.exe", "MAINPROG"}, {"VYRA.EXE", "HEN"}}) {
            const qint64 id = db().insertAndGetId("INSERT INTO LiveUpdate (FileName, Type, FileVersion) VALUES (?, ?, 1)",
                                                  {name, type});
            QVERIFY(id > 0);
            // A chunk for each seeded row, so that the count at the end also shows whether the
            // chunks of the removed rows went with them.
            QVERIFY(!db().exec("INSERT INTO LiveUpdateData (LiveUpdateID, Data) VALUES (?, ?)", {id, QByteArray("x")}));
        }
        const QByteArray content = bytesOf(1500);
        QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"Vyra.Exe", "MAINPROG", HashBytes(content), 1500, 10002, content}}));
        QCOMPARE(count("SELECT count(*) FROM LiveUpdate WHERE Type = 'MAINPROG'"), 1);
        QCOMPARE(count("SELECT count(*) FROM LiveUpdate WHERE Type = 'HEN'"), 1);  // another type stays
        // One chunk belongs to the HEN row that stayed; the 1500 new bytes make two, 1024 and 476.
        QCOMPARE(count("SELECT count(*) FROM LiveUpdateData"), 1 + 2);
        QCOMPARE(StoredUpdateContent(db(), idOf("Vyra.Exe", "MAINPROG")), content);
    }

    void failedStoreLeavesEarlierFiles()
    {
        const QByteArray old = bytesOf(10);
        QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"a.dat", "HEN", HashBytes(old), 10, 0, old}}));
        const qint64 oldId = idOf("a.dat", "HEN");
        // The chunk table gone, the replacement fails half way: nothing of it stays.
        QVERIFY(!db().exec("DROP TABLE LiveUpdateData"));
        // b.dat would be a new row and a.dat a replacement. One row left, with its old ID, shows
        // that neither the insert nor the removal outlived the failure.
        const DbError e = ReplaceUpdateFiles(db(), {UpdateFile{"b.dat", "HEN", "", 1, 0, "b"},
                                                    UpdateFile{"a.dat", "HEN", HashBytes("new"), 3, 0, "new"}});
        QVERIFY(e);
        QCOMPARE(count("SELECT count(*) FROM LiveUpdate"), 1);
        QCOMPARE(idOf("a.dat", "HEN"), oldId);
    }

    void newerProgramVersion_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedVersion");
        QTest::addColumn<bool>("obsolete");
        QTest::addColumn<bool>("exists");
        // The asking program is 1.2.0, that is 1002000. The nearest numbers on either side are
        // 1.2.1 as 1002001, which counts as newer, and 1.1.999 as 1001999, which does not.
        QTest::newRow("one patch newer") << "VYRA.EXE" << ProgramVersionNumber(1, 2, 1) << false << true;
        QTest::newRow("one minor newer") << "VYRA.EXE" << ProgramVersionNumber(1, 3) << false << true;
        QTest::newRow("the same version") << "VYRA.EXE" << ProgramVersionNumber(1, 2) << false << false;
        QTest::newRow("older") << "VYRA.EXE" << ProgramVersionNumber(1, 1, 999) << false << false;
        QTest::newRow("newer but obsolete") << "VYRA.EXE" << ProgramVersionNumber(2, 0) << true << false;
        QTest::newRow("lower case name") << "vyra.exe" << ProgramVersionNumber(1, 2, 1) << false << true;
        QTest::newRow("another file") << "VYRAHELP.CHM" << ProgramVersionNumber(9, 0) << false << false;
    }
    void newerProgramVersion()
    {
        QFETCH(QString, storedName);
        QFETCH(int, storedVersion);
        QFETCH(bool, obsolete);
        QFETCH(bool, exists);
        QVERIFY(db().insertAndGetId("INSERT INTO LiveUpdate (FileName, Type, FileVersion, Obsolete) VALUES (?, 'MAINPROG', ?, ?)",
                                    {storedName, storedVersion,
                                     obsolete ? QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))) : QVariant()})
                > 0);
        // A false answer could also come from a failed query; the separate error tells the two
        // apart.
        DbError e;
        QCOMPARE(ProgUpdateExist("vyra.exe", ProgramVersionNumber(1, 2), db(), &e), exists);
        QVERIFY(!e);
    }

    // The number is major * 1000000 + minor * 1000 + patch, so 1.48.1 gives 1048001. Minor and
    // patch must stay below 1000, or they would run into the part above. Major ends at 2146:
    // 2146999999 fits an int, whose largest value is 2147483647, while 2147.999.999 would not. A
    // part out of range gives -1, and VersionText goes the other way.
    void versionNumbers()
    {
        // Every part counts: a release that changes only the patch is newer.
        QCOMPARE(ProgramVersionNumber(3, 17), 3017000);
        QCOMPARE(ProgramVersionNumber(1, 48, 1), 1048001);
        QVERIFY(ProgramVersionNumber(1, 48, 1) > ProgramVersionNumber(1, 48, 0));
        QVERIFY(ProgramVersionNumber(1, 49, 0) > ProgramVersionNumber(1, 48, 999));
        QVERIFY(ProgramVersionNumber(2, 0, 0) > ProgramVersionNumber(1, 999, 999));
        QCOMPARE(ProgramVersionNumber(2146, 999, 999), 2146999999);
        QCOMPARE(ProgramVersionNumber(1, 1000, 0), -1);
        QCOMPARE(ProgramVersionNumber(1, 0, 1000), -1);
        QCOMPARE(ProgramVersionNumber(2147, 0, 0), -1);
        QCOMPARE(VersionText(3017000), QString("3.17.0"));
        QCOMPARE(VersionText(1048001), QString("1.48.1"));
        QCOMPARE(VersionText(1000000), QString("1.0.0"));
    }

    // A name is taken whole or refused with an empty text, never trimmed into something usable:
    // "../x" gives "", not "x". The backslash is refused as well as the slash, though it separates
    // folders on Windows only.
    void updateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "VYRAHELP.CHM" << "VYRAHELP.CHM";
        QTest::newRow("quote and blank") << "O'Brien liste.txt" << "O'Brien liste.txt";
        QTest::newRow("up a folder") << "../x" << "";
        QTest::newRow("only dots") << ".." << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("backslash") << "..\\x" << "";
        QTest::newRow("sub folder") << "a/b" << "";
        QTest::newRow("empty") << "" << "";
    }
    void updateNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(SafeUpdateName(name), safe);
    }
};

// QTEST_MAIN writes the main function that runs the test class; the moc file has to be included
// after it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstUpdateStore)
#include "tst_updatestore.moc"
