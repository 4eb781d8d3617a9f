// The reader of Jet files on a real Jet 4 file (kept with the tests): every table, field type and
// row, a file that is no Jet database, and the import window choosing such a file.

#include "core/AppState.h"
#include "legacy/MdbLegacyDatabase.h"
#include "legacy/frmImport.h"
#include "support/Doubles.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Runs MdbLegacyDatabase and the import window against one Jet file whose path comes from the
// environment. initTestCase stores that path in m_file and the tests only read it; the window test
// works on a copy in its own folder. The refusal test builds its files row by row in a temporary
// folder and expects no database, an error number and an error text.
class TstMdbReader : public QObject {
    Q_OBJECT

    QString m_file;

private slots:
    // An unset variable gives an empty path, which fails the check as well. A failure here makes
    // QTest leave out the test functions.
    void initTestCase()
    {
        m_file = qEnvironmentVariable("VYRA_LEGACY_MDB");
        QVERIFY2(QFile::exists(m_file), "the Jet file is missing");
    }

    void readsEveryRowAndType()
    {
        int number = 0;
        QString text;
        auto db = MdbLegacyDatabase::open(m_file, &number, &text);
        // A failed check returns from the function, so the null db is not dereferenced below.
        QVERIFY2(db, qPrintable(text));
        QCOMPARE(db->tableNames(), QStringList{QStringLiteral("Users")});
        QVERIFY(!db->readTable(QStringLiteral("Kunde")));

        // Jet names tables without regard to case.
        const auto users = db->readTable(QStringLiteral("users"));
        QVERIFY(users);
        QCOMPARE(users->name, QStringLiteral("Users"));
        QStringList names;
        QList<int> types;
        for (const LegacyField& f : users->fields) {
            names << f.name;
            types << f.type;
            QVERIFY(!f.isSystem());
        }
        QCOMPARE(names, (QStringList{QStringLiteral("UserId"), QStringLiteral("UserName"), QStringLiteral("UserSex"),
                                     QStringLiteral("UserBirthday"), QStringLiteral("UserMarried")}));
        QCOMPARE(types, (QList<int>{JetType::Long, JetType::Text, JetType::Text, JetType::DateTime, JetType::Boolean}));

        // A yes/no field holds -1 for true and 0 for false, and a date without a time comes as
        // midnight.
        const QList<QVariantList> expected{
            {1, QStringLiteral("Nuintun"), QStringLiteral("Male"), QDateTime(QDate(1989, 1, 25), QTime(0, 0)), -1},
            {2, QStringLiteral("Angela"), QStringLiteral("Female"), QDateTime(QDate(1988, 12, 18), QTime(0, 0)), 0},
            {3, QStringLiteral("张三"), QStringLiteral("男"), QDateTime(QDate(1986, 12, 18), QTime(0, 0)), -1},
        };
        // Stops here on a wrong row count, before the loop could index past the end of rows.
        QCOMPARE(users->rows.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            QCOMPARE(users->rows[r][0].toLongLong(), expected[r][0].toLongLong());
            QCOMPARE(users->rows[r][1].toString(), expected[r][1].toString());
            QCOMPARE(users->rows[r][2].toString(), expected[r][2].toString());
            QCOMPARE(users->rows[r][3].toDateTime(), expected[r][3].toDateTime());
            QCOMPARE(users->rows[r][4].toInt(), expected[r][4].toInt());
        }
        // Rows count from 0, so row 1 is Angela, and the field name is matched without regard to
        // case.
        QCOMPARE(users->value(1, QStringLiteral("username")).toString(), QStringLiteral("Angela"));
    }

    void refusesWhatIsNoJetFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("empty file") << QByteArray() << true;
        // 31 bytes repeated 200 times give 6200, more than one 4096-byte Jet 4 page, and the text
        // even begins with the words of the Jet signature.
        QTest::newRow("text file") << QByteArray("Standard Jet DB? no, just text\n").repeated(200) << true;
    }

    void refusesWhatIsNoJetFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("JOX.mdb"));
        if (exists) {
            // Declared in this block so that the file is flushed and closed before the reader
            // opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        int number = 0;
        QString text;
        QVERIFY(!MdbLegacyDatabase::open(path, &number, &text));
        QVERIFY(number != 0);
        QVERIFY(!text.isEmpty());
    }

    // The window on the real file: no customers, products or orders in it.
    void windowAnalysesTheFile()
    {
        TestState ts;
        const QString path = ts.dir.filePath(QStringLiteral("jox.MDB"));
        QVERIFY(QFile::copy(m_file, path));
        // The answer has to be queued before the click that uses it up.
        ts.files->answers.enqueue(path);
        app().login.setRight(Right::Supervisor, true);
        auto* w = new frmImport;
        QVERIFY(w->load());
        w->show();
        w->on_Command1_clicked();
        QCOMPARE(ts.messages->texts(), QStringList());
        QCOMPARE(w->Label2->text(), path);
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << w->Grid->item(1, c)->text();
        QCOMPARE(row, (QStringList{QStringLiteral("0"), QStringLiteral("?"), QStringLiteral("0"), QStringLiteral("?"),
                                   QStringLiteral("0"), QStringLiteral("?")}));
        // isVisible is true only while the window itself is shown, hence show() above.
        QVERIFY(w->Command3->isVisible());
        w->close();
    }
};

QTEST_MAIN(TstMdbReader)
#include "tst_mdbreader.moc"
