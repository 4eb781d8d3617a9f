// Turning texts, numbers, dates and paths into SQL text and file names.

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "support/Doubles.h"

#include <QTest>

#include <stdexcept>
#include <time.h>
#include <sys/stat.h>

using namespace vyra;
using namespace vyra::test;

// Feeds tables of texts, numbers, dates and paths to the conversion routines and compares the
// results; no database is opened. The date rows depend on the process's time zone, which
// initTestCase() sets to Oslo and localTimeZoneReadOnce() changes and puts back before they run.
// Stored dates go through two readers, plainDateTime and dbDateTime, each with its own expected
// column. The last two tests make real temporary files and look at the folder that holds them, so
// each builds a TestState of its own.
class TstSqlText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with summer time, so the hour skipped in spring exists to be tested.
        qputenv("TZ", "Europe/Oslo");
        // Changing the variable alone does not make the C library drop a zone it has already
        // loaded; tzset() does.
        tzset();
    }

    // The system's zone file is named once for the C library; a zone the user set stays.
    void localTimeZoneReadOnce()
    {
        qputenv("TZ", "America/New_York");
        readLocalTimeZoneOnce();
        QCOMPARE(qgetenv("TZ"), QByteArray("America/New_York"));

        qunsetenv("TZ");
        tzset();
        // With TZ unset these follow the system's own zone. One date in summer and one in winter
        // catch a zone that agrees for only half the year.
        const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0)), winter(QDate(2024, 1, 1), QTime(12, 0));
        const int summerOffset = summer.offsetFromUtc(), winterOffset = winter.offsetFromUtc();
        // The earlier call found TZ set and left it alone. That must not use up the one time,
        // since this call still has to name the file.
        readLocalTimeZoneOnce();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        // New QDateTime objects are made, so the offsets are worked out under the zone now in
        // force.
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), summerOffset);
        QCOMPARE(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).offsetFromUtc(), winterOffset);

        // The date tests that follow need Oslo's clock changes, so the zone is put back.
        qputenv("TZ", "Europe/Oslo");
        tzset();
    }

    // Stored dates are read without Qt's general parser; whatever that reader takes must come out
    // as the general parser gives it, and what it leaves (invalid) still reads as before.
    void storedDateTimes_data()
    {
        QTest::addColumn<QString>("in");
        // "plain" is the expected answer of plainDateTime and "read" that of dbDateTime. An
        // invalid plain beside a valid read marks a text the first leaves to the general parser.
        QTest::addColumn<QDateTime>("plain");
        QTest::addColumn<QDateTime>("read");
        const QDateTime none;
        const QDateTime morning(QDate(2024, 12, 16), QTime(8, 30, 15));
        QTest::newRow("stored form") << "2024-12-16 08:30:15" << morning << morning;
        QTest::newRow("ISO T") << "2024-12-16T08:30:15" << morning << morning;
        QTest::newRow("date only") << "2024-12-16" << QDateTime(QDate(2024, 12, 16), QTime(0, 0))
                                   << QDateTime(QDate(2024, 12, 16), QTime(0, 0));
        QTest::newRow("no seconds") << "2024-12-16 08:30" << QDateTime(QDate(2024, 12, 16), QTime(8, 30))
                                    << QDateTime(QDate(2024, 12, 16), QTime(8, 30));
        QTest::newRow("leap day") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))
                                  << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        QTest::newRow("milliseconds") << "2024-12-16T08:30:15.250" << none
                                      << QDateTime(QDate(2024, 12, 16), QTime(8, 30, 15, 250));
        QTest::newRow("no leap day") << "2023-02-29 00:00:00" << none << none;
        // Qt's ISO reading takes these two, as it did before.
        QTest::newRow("hour 24") << "2024-12-16 24:00:00" << none << QDateTime(QDate(2024, 12, 17), QTime(0, 0));
        QTest::newRow("month 13") << "2024-13-01 00:00:00" << none << none;
        QTest::newRow("letter") << "2024-12-1x 08:30:15" << none << none;
        QTest::newRow("other separator") << "2024/12/16 08:30:15" << none << morning;
        QTest::newRow("empty") << "" << none << none;
        // In Oslo the clock goes from 02:00 to 03:00 that night, so 02:30 does not exist. The
        // expected value is taken from Qt's own parser, so the row asks for the same answer and
        // not for a fixed hour.
        const QDateTime skipped = QDateTime::fromString(QStringLiteral("2024-03-31 02:30:00"),
                                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QTest::newRow("hour skipped in spring") << "2024-03-31 02:30:00" << none << skipped;
        // 02:30 comes twice that night, an hour apart. The reader must pick the same one as the
        // QDateTime constructor; the other would be 3,600,000 ms off.
        const QDateTime twice(QDate(2024, 10, 27), QTime(2, 30));
        QTest::newRow("hour twice in autumn") << "2024-10-27 02:30:00" << twice << twice;
    }
    void storedDateTimes()
    {
        QFETCH(QString, in);
        QFETCH(QDateTime, plain);
        QFETCH(QDateTime, read);
        const QDateTime p = plainDateTime(in);
        QCOMPARE(p.isValid(), plain.isValid());
        // Invalid values have no moment to compare, so for them the agreement on validity is the
        // whole test.
        if (p.isValid()) {
            QCOMPARE(p, plain);
            QCOMPARE(p.toMSecsSinceEpoch(), plain.toMSecsSinceEpoch());
        }
        const QDateTime r = dbDateTime(in);
        QCOMPARE(r.isValid(), read.isValid());
        if (r.isValid())
            QCOMPARE(r.toMSecsSinceEpoch(), read.toMSecsSinceEpoch());
    }

    void escapeSql_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // The apostrophe is doubled for the SQL literal, but the bar is replaced by a hyphen, so
        // the stored text differs from the typed one.
        QTest::newRow("apostrophe and bar") << "O'Brien|AS" << "O''Brien-AS";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two apostrophes") << "''" << "''''";
        QTest::newRow("plain") << "Åse Ødegård" << "Åse Ødegård";
    }
    void escapeSql()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(EscapeSql(in), out);
    }

    // A text cut to a column's length in characters: a character of two UTF-16 units is one.
    void leftChars_data()
    {
        // Four UTF-8 bytes for a single character, which QString holds as two units.
        const QString smil = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::addColumn<QString>("in");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("out");
        QTest::newRow("shorter") << "Åse" << 5 << "Åse";
        QTest::newRow("exactly the length") << "Ødegård" << 7 << "Ødegård";
        QTest::newRow("one too many") << "Ødegårds" << 7 << "Ødegård";
        // The three characters kept take four units; cutting after three units would leave half a
        // pair.
        QTest::newRow("pair as the last character") << "ab" + smil + "c" << 3 << "ab" + smil;
        QTest::newRow("pair just past the end") << "abc" + smil << 3 << "abc";
        // Two characters are four of the six units here.
        QTest::newRow("pairs only") << smil + smil + smil << 2 << smil + smil;
        QTest::newRow("nothing") << "abc" << 0 << "";
        // The high surrogate has no partner. It counts as one character and must not take the "b"
        // after it along.
        QTest::newRow("lone high surrogate counts once") << QString("a") + QChar(0xD800) + "bc" << 2 << QString("a") + QChar(0xD800);
    }
    void leftChars()
    {
        QFETCH(QString, in);
        QFETCH(int, n);
        QFETCH(QString, out);
        QCOMPARE(LeftChars(in, n), out);
    }

    void sqlTimestamp_data()
    {
        QTest::addColumn<QDateTime>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("afternoon") << QDateTime(QDate(2010, 1, 27), QTime(13, 5, 9)) << "'2010-01-27 13:05:09'";
        QTest::newRow("late evening") << QDateTime(QDate(2010, 12, 3), QTime(23, 59, 59)) << "'2010-12-03 23:59:59'";
        // A valid date with a null time becomes midnight in QDateTime.
        QTest::newRow("date without time") << QDateTime(QDate(2025, 4, 22), QTime()) << "'2025-04-22 00:00:00'";
        QTest::newRow("start of day") << QDate(2008, 1, 2).startOfDay() << "'2008-01-02 00:00:00'";
        // The fraction is cut off, not rounded: 1.999 seconds stays 01.
        QTest::newRow("milliseconds dropped") << QDateTime(QDate(2024, 2, 29), QTime(7, 0, 1, 999)) << "'2024-02-29 07:00:01'";
    }
    void sqlTimestamp()
    {
        QFETCH(QDateTime, in);
        QFETCH(QString, out);
        QCOMPARE(SqlTimestamp(in), out);
    }

    void makeVersionNumber_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("out");
        QTest::newRow("1.0") << 1 << 0 << 10000;
        QTest::newRow("0.5") << 0 << 5 << 5;
        // The result is major times 10000 plus minor: 10000 + 47.
        QTest::newRow("1.47") << 1 << 47 << 10047;
        // 2147480000 + 3647 is exactly the largest 32-bit int.
        QTest::newRow("largest") << 214748 << 3647 << 2147483647;
        QTest::newRow("negative") << -1 << 0 << -10000;
    }
    void makeVersionNumber()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, out);
        QCOMPARE(MakeVersionNumber(major, minor), out);
    }

    void makeVersionNumberOverflowIsAnError()
    {
        // The product 2147480000 still fits, but adding 3648 passes the limit by one. In the next
        // two calls the product alone is out of range, above it at 3000000000 and below it at
        // -2147490000.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, MakeVersionNumber(214748, 3648));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, MakeVersionNumber(300000, 0));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, MakeVersionNumber(-214749, 0));
    }

    void numberToSql_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("decimal comma") << "12,5" << "12.5";
        QTest::newRow("whole") << "3" << "3";
        // A minus sign is refused, so negative numbers come out as an empty text.
        QTest::newRow("negative") << "-3" << "";
        QTest::newRow("point alone") << "." << "";
        QTest::newRow("comma alone") << "," << "";
        // Only the characters are checked, not the form: a text with several points passes through
        // unchanged.
        QTest::newRow("several points") << "1.2.3" << "1.2.3";
        // Blanks are not trimmed here, unlike in IsDecimalText.
        QTest::newRow("leading blank") << " 12" << "";
        QTest::newRow("thousands blank") << "1 000" << "";
        QTest::newRow("letter") << "12a" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("sql in it") << "1;DROP TABLE Oppdrag" << "";
    }
    void numberToSql()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NumberToSql(in), out);
    }

    void isDecimalText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after");
        QTest::newRow("blanks around point") << "  12.5 " << true << "12,5";
        QTest::newRow("comma") << "12,5" << true << "12,5";
        // Every point becomes a comma, and as in NumberToSql the number of separators is not
        // checked.
        QTest::newRow("several commas") << "1,2.3" << true << "1,2,3";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("all blank") << "    " << false << "";
        QTest::newRow("inner blank") << "1 000" << false << "1 000";
        QTest::newRow("minus") << "-1" << false << "-1";
        // The text is trimmed even when the answer is false.
        QTest::newRow("letter") << " x " << false << "x";
    }
    void isDecimalText()
    {
        QFETCH(QString, in);
        QFETCH(bool, result);
        QFETCH(QString, after);
        QCOMPARE(IsDecimalText(in), result);
        // IsDecimalText changes the text it is given, so the caller's string has to be checked
        // after the call too.
        QCOMPARE(in, after);
    }

    void fileNameFromPath_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("windows path") << "C:\\docs\\a.pdf" << "a.pdf";
        // Both kinds of separator count, and the last of either decides.
        QTest::newRow("mixed") << "dir/x\\y/z.pdf" << "z.pdf";
        QTest::newRow("ends in backslash") << "C:\\docs\\" << "";
        QTest::newRow("ends in slash") << "/home/ola/" << "";
        QTest::newRow("no separator") << "rapport.pdf" << "rapport.pdf";
        QTest::newRow("unix path") << "/tmp/vyra/Tegning.dwg" << "Tegning.dwg";
    }
    void fileNameFromPath()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(FileNameFromPath(in), out);
    }

    void makeTempFileNameCreatesPrivateEmptyFiles()
    {
        // The folder for temporary files comes from this state, so it must exist before the first
        // call.
        TestState ts;
        const QString a = MakeTempFileName(QStringLiteral("SQL"));
        const QString b = MakeTempFileName(QStringLiteral("SQL"));
        QVERIFY(!a.isEmpty());
        // The same prefix twice must give two names, each with its file already created.
        QVERIFY(a != b);
        for (const QString& f : {a, b}) {
            const QFileInfo fi(f);
            QVERIFY(fi.exists());
            QCOMPARE(fi.size(), 0);
            QVERIFY(fi.fileName().startsWith(QLatin1String("SQL")));
            // The added slash makes sure the folder lies below TempMappe and is not merely a
            // neighbour whose name begins the same way.
            QVERIFY(fi.absolutePath().startsWith(QDir(ts.state.TempMappe).absolutePath() + QLatin1Char('/')));
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(fi.absolutePath()).constData(), &st), 0);
            // The mask leaves the permission bits: the owner may do everything, group and others
            // nothing.
            QCOMPARE(st.st_mode & 0777, 0700u);
        }
    }

    void makeTempFileNameRefusesAFolderOthersMayEnter()
    {
        TestState ts;
        // The first call makes the folder; its name is taken from the result so that the folder
        // can be altered below.
        const QString first = MakeTempFileName(QStringLiteral("SQL"));
        QVERIFY(!first.isEmpty());
        const QString folder = QFileInfo(first).absolutePath();
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                  | QFileDevice::ExeOther));
        // The refusal shows as an empty name, so callers have to check for it before they open
        // anything.
        QCOMPARE(MakeTempFileName(QStringLiteral("SQL")), QString());

        // A link planted under the folder's name is not followed.
        QVERIFY(QDir(folder).removeRecursively());
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), folder));
        QCOMPARE(MakeTempFileName(QStringLiteral("SQL")), QString());
        // Besides returning no name, the call must not have left a file behind in the folder the
        // link points to.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }
};

QTEST_MAIN(TstSqlText)
#include "tst_sqltext.moc"
