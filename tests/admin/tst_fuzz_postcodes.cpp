// Damaged post-code files: whatever the file holds, the import stores every code of a good file
// and nothing of a bad one, on both engines.

#include "support/FuzzInput.h"
#include "admin/AdminData.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Runs a few hundred rounds against one database: each builds a valid post-code file, usually
// damages it, hands it to ImporterPostnummer and compares the table before and after. A refused
// file must leave the table as it was and give a message. An accepted one must leave just its own
// codes, worked out here a second time from the raw bytes. The table is not emptied between
// rounds, so codes from an earlier accepted file are there to be kept or replaced.
class TstFuzzPostcodes : public QObject, public ProgramFixture {
    Q_OBJECT

    QStringList stored()
    {
        QStringList r;
        for (QSqlQuery q = app().db().query("SELECT PostNummer, PostSted FROM PostSted ORDER BY PostNummer"); q.next();)
            r << q.value(0).toString() + "|" + q.value(1).toString();
        return r;
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
    }
    void cleanup()
    {
        endProgramDb();
    }

    void allOrNothing()
    {
        const QString path = ts->dir.filePath("POSTNRSS.TXT");
        for (int round = 0; round < fuzzRounds(400); ++round) {
            // The round number is the seed, so the number printed by a failing check is enough to
            // make the same file again.
            FuzzInput in{quint32(round)};
            QByteArray valid;
            const int n = 1 + in.below(30);
            // A line reads "1234";"STED 0 æøå"; with the last three letters as single Latin-1
            // bytes. The codes are drawn at random, so one file can hold the same code twice.
            for (int i = 0; i < n; ++i)
                valid += "\"" + QByteArray::number(1000 + in.below(9000)) + "\";\"STED " + QByteArray::number(i)
                         + " \xe6\xf8\xe5\";\r\n";
            const QByteArray content = in.chance(20) ? valid : in.mutate(valid);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();

            // Must be read before the import, since it is the only record of what a refused file
            // has to leave behind.
            const QStringList before = stored();
            const PostnummerResultat r = ImporterPostnummer(path);
            const QStringList after = stored();
            if (!r.ok) {
                QVERIFY2(after == before, qPrintable(QString::number(round)));
                QVERIFY2(!r.melding.isEmpty(), qPrintable(QString::number(round)));
                continue;
            }
            // A good file: each code once, as the file's first line of it gives it, and nothing else.
            QMap<QString, QString> expected;
            QStringList lines = postnummerTekst(content).split(QLatin1Char('\n'));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            for (QString l : lines) {
                if (l.endsWith(QLatin1Char('\r')))
                    l.chop(1);
                // The positions are fixed: quote at 0, code at 1 to 4, name from 8. In
                // "1000";"STED 0 æøå"; the semicolon after the name is at 19, and 19 - 9 gives the
                // name's 10 characters without its closing quote.
                const QString code = l.mid(1, 4);
                // The database layer leaves NUL out of every stored text.
                if (!expected.contains(code))
                    expected.insert(code, l.mid(8, l.indexOf(QLatin1Char(';'), 8) - 9).remove(QChar(0)));
            }
            // QMap runs through its keys in rising order, which is the order stored() asks the
            // database for, so the two lists can be compared as they are.
            QStringList want;
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                want << it.key() + "|" + it.value();
            QCOMPARE(r.antall, int(expected.size()));
            QVERIFY2(after == want, qPrintable(QString::number(round)));
        }
    }
};

QTEST_MAIN(TstFuzzPostcodes)
#include "tst_fuzz_postcodes.moc"
