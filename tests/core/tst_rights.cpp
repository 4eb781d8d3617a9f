// The rights: every right is a flag column of Person on a database of the newest schema, every flag
// column of Person is a right, and the login reads each into its own flag.

#include "core/AppState.h"
#include "core/Login.h"
#include "core/Rights.h"
#include "core/db/Db.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QSqlRecord>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Holds three things against each other: the table of rights, the flag columns of Person in a
// newly made database, and the flags hasRight() answers from. Names are compared as sorted
// lower-case lists, so a column or a right added on one side only fails. The login is then tried
// with one person for each right, on a database init() starts anew for each row.
class TstRights : public QObject, public ProgramFixture {
    Q_OBJECT

    // The flag columns of Person: the rights and the password switch, by their lower-case names.
    QStringList personFlagColumns()
    {
        QStringList r;
        // The condition matches no row, but the result still carries the column names, so no
        // person is needed.
        const QSqlRecord rec = db().query(QStringLiteral("SELECT * FROM Person WHERE 1 = 0")).record();
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i).toLower();
            if (name.startsWith(QLatin1String("kan")) || name == QLatin1String("supervisor")
                || name == QLatin1String("brukpassord"))
                r << name;
        }
        r.sort();
        return r;
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
    }
    void cleanup() { endProgramDb(); }

    void everyFlagColumnOfPersonIsARight()
    {
        QStringList rights;
        for (const RightInfo& r : rightsTable())
            rights << QString::fromUtf8(r.column).toLower();
        rights.sort();
        // Comparing whole lists also catches a right listed twice.
        QCOMPARE(rights, personFlagColumns());
    }

    void theLoginReadsEachRightIntoItsOwnFlag_data()
    {
        QTest::addColumn<int>("right");
        for (const RightInfo& r : rightsTable())
            QTest::newRow(r.column) << static_cast<int>(r.right);
    }

    void theLoginReadsEachRightIntoItsOwnFlag()
    {
        QFETCH(int, right);
        const RightInfo& info = rightInfo(static_cast<Right>(right));
        // A column name cannot be bound as a value, so it is put into the text from the table of
        // rights. The other flags are left to the schema's defaults, which must read as not set.
        const qint64 id = db().insertAndGetId(
            QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, %1) VALUES ('B', 'Kari', 'kari', 1)")
                .arg(QString::fromUtf8(info.column)));
        QVERIFY(id > 0);
        // With every flag set beforehand, one that HentRettigheter leaves untouched shows up as a
        // right the person lacks.
        app().login.BrukerRettigheter.fill(true);
        HentRettigheter(static_cast<int>(id));
        for (const RightInfo& other : rightsTable())
            QVERIFY2(hasRight(other.right) == (other.right == info.right), other.column);
    }

    void aRightIsFoundByItsColumnInAnyCase_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("right");
        QTest::newRow("as the schema writes it") << "KanseKunde" << true << int(Right::KanSeKunde);
        QTest::newRow("other case") << "kanSEkunde" << true << int(Right::KanSeKunde);
        // Matching Ø in another case needs Unicode case rules; folding only A to Z would miss it.
        QTest::newRow("Norwegian letter") << "KANENDREINSTALLATØR" << true << int(Right::KanEndreInstallatoer);
        QTest::newRow("last") << "kanservicekontrakt" << true << int(Right::KanServiceKontrakt);
        QTest::newRow("misspelt") << "KanSeKunder" << false << -1;
        QTest::newRow("empty") << "" << false << -1;
    }

    void aRightIsFoundByItsColumnInAnyCase()
    {
        QFETCH(QString, column);
        QFETCH(bool, found);
        QFETCH(int, right);
        // The start value only keeps r defined. It is compared when a right was found, so the -1
        // in the failing rows is never looked at.
        Right r = Right::Supervisor;
        QCOMPARE(rightByColumn(column, &r), found);
        if (found)
            QCOMPARE(int(r), right);
    }
};

QTEST_MAIN(TstRights)
#include "tst_rights.moc"
