// Files in the database: chunks of 16384 bytes, read back byte for byte, with the progress texts.

#include "DocTestSupport.h"
#include "core/Digests.h"
#include "core/db/PgBinary.h"
#include "documents/DocumentProgress.h"
#include "documents/FileStore.h"
#include "support/Doubles.h"
#include "support/RecordingProgress.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QTest>

#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace vyra;
using namespace vyra::test;

// Stores files with LagreFilIBasen, reads them back with HentFilFraBasen or copies them out with
// frmLastNed, and compares bytes, chunk rows, progress texts and messages. Each file becomes one
// Fil row and a run of FilData rows whose ID order is the order of the bytes. init starts a
// database and registers a new progress recorder as a raw pointer, so a test that swaps the
// display must keep the registered object alive until another is set. The later tests damage the
// chunks, the connection or the target, and require that a failed copy leaves the old file as it
// was.
class TstFileStore : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<RecordingProgress> progress;
    // Ends in a slash, so a bare file name can be appended directly.
    QString dir() { return ts->dir.path() + QLatin1Char('/'); }

    // Measures each chunk row in ID order, the order the bytes are joined in. A file without
    // chunks gives an empty list, and 16385 bytes give {16384, 1}.
    QList<int> chunkSizes(int filId)
    {
        QList<int> r;
        QSqlQuery q = db().query("SELECT Data FROM FilData WHERE FilID = ? ORDER BY ID", {filId});
        while (q.next())
            r << int(q.value(0).toByteArray().size());
        return r;
    }

private slots:
    void init()
    {
        // The start returns an error text, and an empty one means the database is ready.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // A new recorder for each data row, so texts from the row before are not counted in this
        // one.
        progress = std::make_unique<RecordingProgress>();
        setDocumentProgress(progress.get());
    }
    void cleanup()
    {
        endProgramDb();
        progress.reset();
    }

    void storesInChunksAndReadsBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QStringList>("storeTexts");
        QTest::addColumn<QStringList>("fetchTexts");
        // QString::arg replaces the %1 and leaves the percent sign after it, so arg(40) ends in
        // "40% overført". The two blanks after the comma are part of the expected text.
        const QString s = QStringLiteral("data.bin legges i Basen,  %1% overført");
        const QString f = QStringLiteral("Kopi overføres fra Base til Lokal mappe. %1%");
        // With no bytes there is no chunk row, and neither direction shows a percentage.
        QTest::newRow("empty") << 0 << QList<int>{} << QStringList{} << QStringList{};
        QTest::newRow("one short of a chunk") << 16383 << QList<int>{16383} << QStringList{s.arg(100)}
                                              << QStringList{f.arg(100)};
        QTest::newRow("one chunk") << 16384 << QList<int>{16384} << QStringList{s.arg(100)} << QStringList{f.arg(100)};
        // 16384 of 16385 bytes is 99.99%, shown as 100 once.
        QTest::newRow("one byte more") << 16385 << QList<int>{16384, 1} << QStringList{s.arg(100)}
                                       << QStringList{f.arg(50), f.arg(100)};
        // Storing counts bytes and fetching counts chunks, so the percentages differ: 16384 of
        // 40960 bytes is 40%, while one of three chunks is 33% and two are 67%.
        QTest::newRow("two and a half") << 40960 << QList<int>{16384, 16384, 8192}
                                        << QStringList{s.arg(40), s.arg(80), s.arg(100)}
                                        << QStringList{f.arg(33), f.arg(67), f.arg(100)};
    }
    void storesInChunksAndReadsBack()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, chunks);
        QFETCH(QStringList, storeTexts);
        QFETCH(QStringList, fetchTexts);
        const QByteArray content = bytesOf(size);
        const QString path = writeFile(dir() + "data.bin", content);
        const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7));
        {
            // setFileTime needs an open file, and the scope closes it again before the store reads
            // it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }

        DbError e;
        // The fifth argument turns the progress display on. The sixth is the ID of a Fil row to
        // add to, and 0 asks for a new row, whose ID is returned.
        const int id = LagreFilIBasen(path, "data.bin", "Logo1", db(), true, 0, &e);
        QVERIFY2(!e, qPrintable(e.text));
        QVERIFY(id > 0);
        QCOMPARE(chunkSizes(id), chunks);
        QSqlQuery q = db().query("SELECT FileName, FeltNavn, FileSize, Filedate, KundeID FROM Fil WHERE ID = ?", {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), "data.bin");
        QCOMPARE(q.value(1).toString(), "Logo1");
        QCOMPARE(q.value(2).toInt(), size);
        // Filedate is the modification time of the source file, not the time it was stored. A
        // fixed date in the past keeps the two apart.
        QCOMPARE(dbDateTime(q.value(3)), modified);
        // toInt gives 0 for Null as well, so this check accepts either.
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(progress->texts, storeTexts);
        // The status is set once and cleared with an empty text, and the value and text checked
        // below must also be back at their start.
        QCOMPARE(progress->statuses, (QStringList{"Lagrer fil i Basen (rot)", ""}));
        QCOMPARE(progress->value, 0);
        QCOMPARE(progress->text, QString());

        // Nothing stored reads as one 0 byte, as the logo readers expect.
        const QByteArray expected = size == 0 ? QByteArray(1, '\0') : content;
        // The same file is looked up by ID, by file name and by field name, with the unused keys
        // left empty or 0. All three ways must give the same bytes.
        QCOMPARE(HentFilFraBasen({}, {}, id), expected);
        QCOMPARE(HentFilFraBasen("data.bin", {}, 0), expected);
        QCOMPARE(HentFilFraBasen({}, "Logo1", 0), expected);
        // A field name that matches nothing gives the same single 0 byte as an empty file, so a
        // caller cannot tell the two apart from the result.
        QCOMPARE(HentFilFraBasen({}, "Logo2", 0), QByteArray(1, '\0'));

        // Replacing the recorder destroys the one that is registered, so the new one must be set
        // before the transfer reports to it. It also starts the fetch texts from an empty list.
        progress = std::make_unique<RecordingProgress>();
        setDocumentProgress(progress.get());
        frmLastNed transfer;
        const QString copy = dir() + "kopi.bin";
        transfer.LagreFilFraBasen(copy, id, "Kopi", "Fil");
        // The number of chunks is known before exec copies anything.
        QCOMPARE(transfer.chunkCount(), chunks.size());
        QVERIFY(transfer.exec());
        // An empty file is copied out as an empty file here, unlike the single 0 byte that
        // HentFilFraBasen returns for it.
        QCOMPARE(readFile(copy), content);
        // The copy may not be executable for anyone, nor readable or writable for users outside
        // the owner and group.
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(progress->texts, fetchTexts);
        QCOMPARE(progress->statuses, (QStringList{"Laster fil til lokal mappe (rot)", ""}));
        // The maximum counts chunks, not bytes, and keeps its last setting, while the value
        // returns to 0.
        QCOMPARE(progress->maximum, chunks.isEmpty() ? 0 : int(chunks.size()));
        QCOMPARE(progress->value, 0);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void pagesOfChunksReadBackWhole_data()
    {
        // Chunks are fetched 64 at a time: a whole page, the chunk after it, and a third page.
        QTest::addColumn<int>("size");
        // This also sets the number of progress texts expected. With 64 chunks each step is about
        // 1.6%, so every chunk shows a new percentage and there are 64 texts. With 129 chunks some
        // steps round to the same percentage, and there are 100.
        QTest::addColumn<int>("chunks");
        QTest::newRow("one page") << 64 * 16384 << 64;
        QTest::newRow("one chunk after a page") << 64 * 16384 + 1 << 65;
        // 2097153 bytes: two full pages of 64 chunks, then chunk 129 with a single byte.
        QTest::newRow("one byte into the third page") << 128 * 16384 + 1 << 129;
    }
    void pagesOfChunksReadBackWhole()
    {
        QFETCH(int, size);
        QFETCH(int, chunks);
        const QByteArray content = bytesOf(size, 5);
        DbError e;
        // Stored without progress, so the recorder holds nothing but the fetch texts when they are
        // counted below.
        const int id = LagreFilIBasen(writeFile(dir() + "stor.bin", content), "stor.bin", "Logo2", db(), false, 0, &e);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(chunkSizes(id).size(), chunks);
        QVERIFY(HentFilFraBasen({}, {}, id) == content);
        QVERIFY(HentFilFraBasen({}, "Logo2", 0) == content);
        frmLastNed transfer;
        const QString copy = dir() + "kopi.bin";
        transfer.LagreFilFraBasen(copy, id, "Kopi", "Fil");
        QCOMPARE(transfer.chunkCount(), chunks);
        QVERIFY(transfer.exec());
        QVERIFY(readFile(copy) == content);
        QCOMPARE(progress->texts.last(), "Kopi overføres fra Base til Lokal mappe. 100%");
        // The display changes once per whole percent, not once per chunk.
        QCOMPARE(progress->texts.size(), qMin(chunks, 100));
        // removeDuplicates returns how many entries it removed, so 0 means that no text was shown
        // twice. It changes the list, which is why the size is checked first.
        QCOMPARE(progress->texts.removeDuplicates(), 0);
    }

    // On PostgreSQL the store and the fetch move chunks in binary, while other writers and readers
    // (the update store, the tests' own queries) go through the Qt driver as text: each must read
    // what the other wrote, every byte value and the chunk boundaries alike.
    void binaryAndTextPathsAgree_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("every byte value") << 256 << QList<int>{256};
        // A length that divides evenly must not leave an empty chunk at the end.
        QTest::newRow("exact multiple of a chunk") << 2 * kFilChunkSize << QList<int>{kFilChunkSize, kFilChunkSize};
        QTest::newRow("one byte more") << 2 * kFilChunkSize + 1 << QList<int>{kFilChunkSize, kFilChunkSize, 1};
    }
    void binaryAndTextPathsAgree()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("only PostgreSQL moves chunks in binary");
        // If the binary path were not available, both directions could go through the driver as
        // text and the comparison would prove nothing.
        QVERIFY(pgBinaryAvailable(db()));
        QFETCH(int, size);
        QFETCH(QList<int>, chunks);
        // 0x00, 0x01, ... 0xFF over and over: NUL, backslash, quote and high bytes in every chunk.
        QByteArray content(size, Qt::Uninitialized);
        // A chunk of 16384 bytes is 64 rounds of 0x00 to 0xFF, so each chunk starts with NUL. In
        // the row with one byte more, the last chunk is a single NUL.
        for (int i = 0; i < size; ++i)
            content[i] = char(i % 256);

        // Stored in binary, read through the Qt driver.
        DbError e;
        const int binaryId = LagreFilIBasen(writeFile(dir() + "alle.bin", content), "alle.bin", {}, db(), false, 0, &e);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(chunkSizes(binaryId), chunks);
        QByteArray asText;
        for (QSqlQuery q = db().query("SELECT Data FROM FilData WHERE FilID = ? ORDER BY ID", {binaryId}); q.next();)
            asText += q.value(0).toByteArray();
        QVERIFY(asText == content);
        // The stored digest covers the whole content, not the separate chunks.
        QCOMPARE(db().scalar("SELECT Hash FROM Fil WHERE ID = ?", {binaryId}).toString(), HashBytes(content));

        // Stored through the Qt driver, fetched in binary, whole by length and digest.
        const qint64 textId = db().insertAndGetId("INSERT INTO Fil (FileName, FileSize, Hash) VALUES (?, ?, ?)",
                                                  {"tekst.bin", size, HashBytes(content)});
        QVERIFY(textId > 0);
        // mid stops at the end of the content, so 32769 bytes are inserted as 16384, 16384 and 1,
        // the same cut that the store makes.
        for (int at = 0; at < size; at += kFilChunkSize)
            QVERIFY(!db().exec("INSERT INTO FilData (FilID, Data) VALUES (?, ?)", {textId, content.mid(at, kFilChunkSize)}));
        QVERIFY(HentFilFraBasen({}, {}, int(textId)) == content);
        frmLastNed transfer;
        transfer.LagreFilFraBasen(dir() + "kopi.bin", int(textId), "Kopi", "Fil");
        QVERIFY(transfer.exec());
        QVERIFY(readFile(dir() + "kopi.bin") == content);
    }

    // With the ID of an existing row, LagreFilIBasen adds chunks to that row and creates no new
    // one. It returns 0 even though the bytes were stored, so a caller that appends cannot take 0
    // as a failure.
    void storeUnderAnExistingIdAppends()
    {
        const QString a = writeFile(dir() + "a.bin", bytesOf(20000, 1));
        const QString b = writeFile(dir() + "b.bin", bytesOf(100, 2));
        const int id = LagreFilIBasen(a, "a.bin", {}, db(), false);
        QCOMPARE(LagreFilIBasen(b, "ignored", "ignored", db(), false, id), 0);
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil").toInt(), 1);
        // 20000 bytes are 16384 + 3616. The appended file starts a chunk of its own and does not
        // fill up the short one, so a reader must not expect every chunk before the last to be
        // full.
        QCOMPARE(chunkSizes(id), (QList<int>{16384, 3616, 100}));
        QCOMPARE(HentFilFraBasen({}, {}, id), bytesOf(20000, 1) + bytesOf(100, 2));
        // Without progress the display is left alone.
        QVERIFY(progress->statuses.isEmpty());
    }

    void missingFileStoresNothing()
    {
        // The return value is 0 and the user gets a message with the full path. No Fil row may be
        // left behind, and the status must not stay on the display.
        QCOMPARE(LagreFilIBasen(dir() + "finnes-ikke.txt", "x", {}, db(), true), 0);
        QCOMPARE(ts->messages->texts(), QStringList{"Kunne ikke finne filen: " + dir() + "finnes-ikke.txt"});
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil").toInt(), 0);
        QCOMPARE(progress->status, QString());
        QCOMPARE(progress->value, 0);
        // A folder is no file either.
        QCOMPARE(LagreFilIBasen(ts->dir.path(), "x", {}, db(), false), 0);
    }

    void failureInTheMiddleLeavesNothing()
    {
        const QString path = writeFile(dir() + "stor.bin", bytesOf(40000));
        // 40000 bytes need three chunks (16384, 16384 and 7232), so the store already has rows to
        // undo when a later insert fails. The Fil row and its chunks must go together, or a file
        // cut short would remain.
        QVERIFY(!failChunkInsertsAfter(db(), 1));
        DbError e;
        QCOMPARE(LagreFilIBasen(path, "stor.bin", {}, db(), true, 0, &e), 0);
        QVERIFY(e.failed());
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil").toInt(), 0);
        QCOMPARE(db().scalar("SELECT count(*) FROM FilData").toInt(), 0);
        // The status is cleared on the failure path too.
        QCOMPARE(progress->status, QString());
    }

    void namesWithApostrophes()
    {
        const QString path = writeFile(dir() + "O'Brien's.txt", "hei");
        const int id = LagreFilIBasen(path, "O'Brien's.txt", {}, db(), true);
        QVERIFY(id > 0);
        // The name is used both as a stored value and as a search key. An apostrophe that ended an
        // SQL string early would break one or the other.
        QCOMPARE(HentFilFraBasen("O'Brien's.txt", {}, 0), QByteArray("hei"));
        QCOMPARE(progress->texts, QStringList{"O'Brien's.txt legges i Basen,  100% overført"});
    }

    void transferChoosesTheTables_data()
    {
        QTest::addColumn<QString>("tabell");
        QTest::addColumn<QByteArray>("expected");
        // The three spellings of Fil must all lead to the same table, so the name is matched
        // without regard to case.
        QTest::newRow("fil") << "fil" << QByteArray("dokument");
        QTest::newRow("Fil") << "Fil" << QByteArray("dokument");
        QTest::newRow("FIL") << "FIL" << QByteArray("dokument");
        QTest::newRow("LiveUpdate") << "LiveUpdate" << bytesOf(2500, 9);
    }
    void transferChoosesTheTables()
    {
        QFETCH(QString, tabell);
        QFETCH(QByteArray, expected);
        // Both tables have a row 1, with different content.
        const int filId = LagreFilIBasen(writeFile(dir() + "d.txt", "dokument"), "d.txt", {}, db(), false);
        // The transfer below asks for ID 1 whatever the table. Both inserts must therefore have
        // got that ID, so that a wrong choice of table shows up as the wrong content.
        QCOMPARE(filId, 1);
        const QByteArray help = bytesOf(2500, 9);
        // The digest is stored in lower case here, and the fetch must accept it in that form.
        const qint64 lu = db().insertAndGetId("INSERT INTO LiveUpdate (FileName, Type, Hash) VALUES (?, ?, ?)",
                                               {"VYRAHELP.CHM", "HELP", HashBytes(help).toLower()});
        QCOMPARE(lu, 1);
        // 2500 bytes in steps of 1024 give chunks of 1024, 1024 and 452, hence the 33, 67 and 100%
        // below. These chunks are smaller than those of Fil, so the transfer cannot assume 16384.
        for (int at = 0; at < help.size(); at += 1024)
            QVERIFY(!db().exec("INSERT INTO LiveUpdateData (LiveUpdateID, Data) VALUES (?, ?)", {lu, help.mid(at, 1024)}));

        frmLastNed transfer;
        transfer.LagreFilFraBasen(dir() + "ut", 1, "VYRAHELP", tabell);
        QVERIFY(transfer.exec());
        QCOMPARE(readFile(dir() + "ut"), expected);
        if (tabell == "LiveUpdate")
            QCOMPARE(progress->texts, (QStringList{"VYRAHELP overføres fra Base til Lokal mappe. 33%",
                                                   "VYRAHELP overføres fra Base til Lokal mappe. 67%",
                                                   "VYRAHELP overføres fra Base til Lokal mappe. 100%"}));
    }

    void cutOffFetchIsNoCopy_data()
    {
        // 100 chunks: a page of 64 and a second page; the damage is in chunk 70, on the second page.
        QTest::addColumn<QString>("damage");
        QTest::newRow("chunk content changed") << "changed";
        QTest::newRow("chunk missing") << "missing";
        QTest::newRow("last chunk missing") << "last missing";
        QTest::newRow("chunk added") << "added";
        // The Fil row still has its length, so having no chunks here must count as damage and not
        // as an empty file.
        QTest::newRow("row lost its chunks") << "all missing";
        // The last case depends on the engine: a broken page in the database file for SQLite, an
        // ended server process for PostgreSQL.
        if (testEngine() == Engine::Sqlite)
            QTest::newRow("damaged page") << "page";
        else
            QTest::newRow("server lost mid-fetch") << "server";
    }
    void cutOffFetchIsNoCopy()
    {
        QFETCH(QString, damage);
        const QByteArray content = bytesOf(100 * 16384, 7);
        DbError e;
        const int id = LagreFilIBasen(writeFile(dir() + "stor.bin", content), "stor.bin", {}, db(), false, 0, &e);
        QVERIFY2(!e, qPrintable(e.text));
        // The stored length and digest are what the damaged chunks are measured against, so both
        // must be right before anything is changed.
        QCOMPARE(db().scalar("SELECT FileSize FROM Fil WHERE ID = ?", {id}).toInt(), content.size());
        QCOMPARE(db().scalar("SELECT Hash FROM Fil WHERE ID = ?", {id}).toString(), HashBytes(content));
        // The list is indexed from 0 in reading order: 0 to 63 are the first page and 64 to 99 the
        // second.
        QList<qint64> chunkIds;
        for (QSqlQuery q = db().query("SELECT ID FROM FilData WHERE FilID = ? ORDER BY ID", {id}); q.next();)
            chunkIds << q.value(0).toLongLong();
        QCOMPARE(chunkIds.size(), 100);

        auto progressNow = std::make_unique<ActingProgress>();
        // Declared outside the branch because the callback holds a reference to it and runs later,
        // inside exec.
        std::unique_ptr<Db> other;
        if (damage == "changed") {
            // The replacement has the same length, so the length still adds up and the digest has
            // to give it away.
            QVERIFY(!db().exec("UPDATE FilData SET Data = ? WHERE ID = ?", {bytesOf(16384, 99), chunkIds[70]}));
        } else if (damage == "missing") {
            QVERIFY(!db().exec("DELETE FROM FilData WHERE ID = ?", {chunkIds[70]}));
        } else if (damage == "last missing") {
            // Nothing is missing between the remaining chunks. The read simply ends 16384 bytes
            // early, which shows against the stored length.
            QVERIFY(!db().exec("DELETE FROM FilData WHERE ID = ?", {chunkIds[99]}));
        } else if (damage == "added") {
            // Three bytes too many: a copy longer than the stored length is refused as well.
            QVERIFY(!db().exec("INSERT INTO FilData (FilID, Data) VALUES (?, ?)", {id, QByteArray("mer")}));
        } else if (damage == "all missing") {
            QVERIFY(!db().exec("DELETE FROM FilData WHERE FilID = ?", {id}));
        } else if (damage == "page") {
            // Break the table page that holds the start of chunk 70, in the file itself: the page's
            // kind is its first byte, whatever the page size.
            const int pageSize = db().scalar("PRAGMA page_size").toInt();
            // Moves everything in the write-ahead log into the main file and empties the log.
            // Otherwise the newest pages might be read from the log, and the damage to the main
            // file would go unseen.
            QVERIFY(!db().scalar("PRAGMA wal_checkpoint(TRUNCATE)").failed());
            const QString file = pdb->params().file;
            // The connection is closed before the file is edited, so no page held in its cache can
            // hide the damage.
            ts->state.DbConnection.reset();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray all = f.readAll();
            const qsizetype at = all.indexOf(content.mid(70 * 16384, 64));
            QVERIFY(at > 0);
            // Integer division rounds down to the start of the page: with pages of 4096 bytes,
            // offset 10000 becomes 8192.
            QVERIFY(f.seek(at / pageSize * pageSize));
            // 0xff is not a page kind that SQLite knows, so reading this page fails.
            QCOMPARE(f.write(QByteArray(4, '\xff')), 4);
            f.close();
            ts->state.DbConnection = pdb->connect();
            QVERIFY(ts->state.DbConnection);
        } else if (damage == "server") {
            // Another session ends this connection's server process while the chunks come in.
            const qint64 pid = db().scalar("SELECT pg_backend_pid()").toLongLong();
            other = pdb->connect();
            QVERIFY(other);
            // Gone before the fetch asks for its next page, however slow the machine.
            progressNow->onValue = [&other, pid](int v) {
                // Acts once, at value 3, well inside the first page of 64 chunks.
                if (v != 3)
                    return;
                (void)other->scalar("SELECT pg_terminate_backend(?)", {pid});
                // pg_terminate_backend sends the signal without waiting for the process to end, so
                // the other session polls until the process is gone from the list.
                QVERIFY(QTest::qWaitFor([&] {
                    return other->scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = ?", {pid}).toInt() == 0;
                }));
            };
        }
        setDocumentProgress(progressNow.get());

        // The target exists beforehand, so a failed fetch can be seen to leave its content alone.
        const QString target = writeFile(dir() + "kopi.bin", "den gamle kopien");
        frmLastNed transfer;
        transfer.LagreFilFraBasen(target, id, "Kopi", "Fil");
        const bool written = transfer.exec();
        // The acting display is destroyed when this function returns, so the recorder is
        // registered again before any check can leave early.
        setDocumentProgress(progress.get());
        if (damage == "server" && written) {
            // A session seen ended before the next page is asked for is opened again, as for any
            // read outside a transaction: then the copy must be the whole file, checked against its
            // length and digest, and nothing is said.
            QCOMPARE(ts->messages->texts(), QStringList{});
            QVERIFY(readFile(target) == content);
            return;
        }
        QVERIFY(!written);
        // The read failed, not the write, and the user hears why in Norwegian.
        const QStringList said = ts->messages->texts();
        QCOMPARE(said.size(), 1);
        // The text between the fixed start and end is the reason, which differs with the damage.
        QVERIFY2(said.first().startsWith("Kunne ikke lese filen fra databasen:\n  ") && said.first().endsWith("\n\nNedlastning feilet!"),
                 qPrintable(said.first()));
        // These are words from the English error texts of the database, which must not reach the
        // user.
        QVERIFY2(!said.first().contains("server") && !said.first().contains("database disk"), qPrintable(said.first()));
        QCOMPARE(readFile(target), QByteArray("den gamle kopien"));
        // The pattern also finds hidden files and names with something added after kopi.bin, so a
        // temporary file left behind would fail the test.
        QCOMPARE(QDir(dir()).entryList({"kopi.bin*"}, QDir::Files | QDir::Hidden), QStringList{"kopi.bin"});
    }

    void storedLengthAndDigestFollowWhatWasStored()
    {
        // Chunks added to a row later leave its length summed and no digest to compare with.
        const int id = LagreFilIBasen(writeFile(dir() + "a.bin", bytesOf(20000, 1)), "a.bin", {}, db(), false);
        QCOMPARE(LagreFilIBasen(writeFile(dir() + "b.bin", bytesOf(100, 2)), "b", {}, db(), false, id), 0);
        QCOMPARE(db().scalar("SELECT FileSize FROM Fil WHERE ID = ?", {id}).toInt(), 20100);
        // A digest of the first 20000 bytes would not fit the 20100 now stored, so the column is
        // emptied. The transfer below must then succeed without one.
        QVERIFY(db().scalar("SELECT Hash FROM Fil WHERE ID = ?", {id}).isNull());
        frmLastNed transfer;
        transfer.LagreFilFraBasen(dir() + "ut.bin", id, "ut", "Fil");
        QVERIFY(transfer.exec());
        QCOMPARE(readFile(dir() + "ut.bin"), bytesOf(20000, 1) + bytesOf(100, 2));
    }

    void aLinkedTargetIsWrittenThroughTheLink()
    {
        const int id = LagreFilIBasen(writeFile(dir() + "ny.txt", "nytt innhold"), "ny.txt", {}, db(), false);
        const QString real = writeFile(dir() + "ekte.txt", "gammelt");
        QVERIFY(QFile::link(real, dir() + "lenke.txt"));
        frmLastNed transfer;
        transfer.LagreFilFraBasen(dir() + "lenke.txt", id, "ny.txt", "Fil");
        QVERIFY(transfer.exec());
        // Putting a new file in place of the link would give the right content under this name but
        // leave ekte.txt old, so both the link and the file behind it are checked.
        QVERIFY(QFileInfo(dir() + "lenke.txt").isSymLink());
        QCOMPARE(readFile(real), QByteArray("nytt innhold"));
        QCOMPARE(QDir(dir()).entryList({"ekte.txt*", "lenke.txt*"}, QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"ekte.txt", "lenke.txt"}));
    }

    void unwritableTargetIsReportedAndLeavesTheOldFile()
    {
        const int id = LagreFilIBasen(writeFile(dir() + "d.txt", "ny"), "d.txt", {}, db(), false);
        // The folder is never created, so the target cannot be opened for writing, and the fetch
        // must not create the folder itself.
        const QString missingFolder = dir() + "mangler/d.txt";
        frmLastNed transfer;
        transfer.LagreFilFraBasen(missingFolder, id, "d.txt", "Fil");
        QVERIFY(!transfer.exec());
        QCOMPARE(ts->messages->lastText(), "Kunne ikke skrive til filen: \n  " + missingFolder + "\n\nNedlastning feilet!");
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Warning);
        QCOMPARE(progress->status, QString());
        QVERIFY(!QFile::exists(missingFolder));
    }

    // The copy is written on a thread of its own: a write that fails half-way (a full disk, here
    // the largest file this process may write) still fails the fetch, and the old file stays.
    void copyThatCannotBeWrittenWholeIsNoCopy()
    {
        const QByteArray content = bytesOf(100 * 16384, 3);
        // Stored before the limit is lowered, since the limit applies to every file this process
        // writes.
        const int id = LagreFilIBasen(writeFile(dir() + "stor.bin", content), "stor.bin", {}, db(), false);
        QVERIFY(id > 0);
        const QString target = writeFile(dir() + "kopi.bin", "den gamle kopien");
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
        // returns an error, which is the case to be tested.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // 20 of the 100 chunks fit, 327680 of 1638400 bytes. Only the soft limit is lowered,
        // because an ordinary process may raise that again up to the hard one.
        small.rlim_cur = 20 * 16384;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        frmLastNed transfer;
        transfer.LagreFilFraBasen(target, id, "Kopi", "Fil");
        const bool written = transfer.exec();
        // Limit and handler are restored before the checks, since a failing QVERIFY returns at
        // once and would leave them in force for the rest of the process.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QCOMPARE(ts->messages->lastText(), "Kunne ikke skrive til filen: \n  " + target + "\n\nNedlastning feilet!");
        QCOMPARE(readFile(target), QByteArray("den gamle kopien"));
        QCOMPARE(QDir(dir()).entryList({"kopi.bin*"}, QDir::Files | QDir::Hidden), QStringList{"kopi.bin"});
    }
};

QTEST_MAIN(TstFileStore)
#include "tst_filestore.moc"
