// The customer search's statement on the engines: which names each term finds and in which order,
// case-insensitively with the Norwegian letters, now that indexes serve it; and that the engines
// do use those indexes for it.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/KundeData.h"
#include "support/Doubles.h"
#include "support/ProgramFixture.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

const QString kNull = QStringLiteral("NULL");

// Names in the order of their IDs, which is not the order of the names; the last is deleted.
const QStringList kNavn{"Bergersen",   "berg bygg",      "Åse Berg",   "BERGEN Sameie", "Berg Elektro AS",
                        "ås camping",  "Aas Regnskap",   "Ås Hytter",  "Øien",          "øystein Lie",
                        "Ødegård AS",  "Æra AS",         "ærlig Dahl", "Olsen AS",      kNull,
                        "",            "Back\\slash",    "Zeta Zoe",   "100% Sikker AS", "Berg Slettet"};

// Every name that is not deleted, in Norwegian order: æ, ø, å after z, and "aa" read as å.
const QStringList kAlle{"",           "100% Sikker AS", "Back\\slash", "berg bygg",  "Berg Elektro AS",
                        "BERGEN Sameie", "Bergersen",   "Olsen AS",    "Zeta Zoe",   "Æra AS",
                        "ærlig Dahl", "Ødegård AS",     "Øien",        "øystein Lie", "ås camping",
                        "Ås Hytter",  "Aas Regnskap",   "Åse Berg"};

}  // namespace

class TstKundeSok : public QObject, public ProgramFixture {
    Q_OBJECT

    // The search as the search window runs it on the name column.
    QStringList sok(const QString& term, bool slettede)
    {
        QVariantList params;
        if (!term.isEmpty())
            params << sokeMonster(term);
        params << (slettede ? 1 : 0);
        DbError e;
        QSqlQuery q = db().query(finnKundeSql(QStringLiteral("Navn"), !term.isEmpty()), params, &e);
        if (e)
            qWarning() << e.text;
        QStringList r;
        while (q.next())
            r << (q.value(1).isNull() ? kNull : q.value(1).toString());
        return r;
    }

    // How the engine runs the search for that term.
    QString plan(const QString& term)
    {
        QString sql = finnKundeSql(QStringLiteral("Navn"), true);
        QVariantList params{sokeMonster(term), 0};
        // PostgreSQL explains no prepared statement: the values go in as literals.
        if (db().engine() == Engine::Postgres) {
            sql.replace(sql.indexOf(QLatin1Char('?')), 1,
                        QLatin1Char('\'') + sokeMonster(term).replace(QLatin1Char('\''), QStringLiteral("''"))
                            + QLatin1Char('\''));
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("0"));
            params.clear();
        }
        const QString explain = db().engine() == Engine::Sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                                : QStringLiteral("EXPLAIN ");
        DbError e;
        QSqlQuery q = db().query(explain + sql, params, &e);
        if (e)
            qWarning() << e.text;
        QStringList r;
        while (q.next())
            r << q.value(q.record().count() - 1).toString();
        return r.join(QLatin1Char('\n'));
    }

    // PostgreSQL: a few rows are read whole, unless the plans that read a table or an index whole
    // are taken away; what is left is an index searched by the statement's conditions.
    void indexOnly(bool on)
    {
        for (const char* setting : {"enable_seqscan", "enable_indexscan"})
            QVERIFY(!db().exec(QStringLiteral("SET %1 = %2").arg(QString::fromLatin1(setting), on ? "off" : "on")));
    }

private slots:
    // The cases only read: one database with the names serves them all.
    void initTestCase()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        for (qsizetype i = 0; i < kNavn.size(); ++i)
            QVERIFY(!db().exec(QStringLiteral("insert into Kunde (Navn, Slettet) values (?, ?)"),
                               {kNavn[i] == kNull ? QVariant(QMetaType(QMetaType::QString)) : QVariant(kNavn[i]),
                                i + 1 == kNavn.size() ? 1 : 0}));
        if (db().engine() == Engine::Postgres)
            QVERIFY(!db().exec(QStringLiteral("ANALYZE Kunde")));
    }
    void cleanupTestCase() { endProgramDb(); }

    void namesFound_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("slettede");
        QTest::addColumn<QStringList>("navn");
        QTest::newRow("start, any case") << "Berg" << false
                                         << QStringList{"berg bygg", "Berg Elektro AS", "BERGEN Sameie", "Bergersen"};
        QTest::newRow("whole name") << "Berg Elektro AS" << false << QStringList{"Berg Elektro AS"};
        QTest::newRow("deleted only") << "Berg" << true << QStringList{"Berg Slettet"};
        QTest::newRow("part") << "*sen" << false << QStringList{"Bergersen", "Olsen AS"};
        QTest::newRow("part over a space") << "*g E" << false << QStringList{"Berg Elektro AS"};
        QTest::newRow("å, not aa") << "ås" << false << QStringList{"ås camping", "Ås Hytter", "Åse Berg"};
        QTest::newRow("aa, not å") << "aa" << false << QStringList{"Aas Regnskap"};
        QTest::newRow("part with Ø") << "*Ø" << false << QStringList{"Ødegård AS", "Øien", "øystein Lie"};
        QTest::newRow("start with æ") << "æ" << false << QStringList{"Æra AS", "ærlig Dahl"};
        QTest::newRow("backslash is a letter") << "Back\\" << false << QStringList{"Back\\slash"};
        QTest::newRow("% typed") << "100%S" << false << QStringList{"100% Sikker AS"};
        QTest::newRow("nothing") << "Qx" << false << QStringList{};
        QTest::newRow("_ needs a letter") << "_" << false << kAlle.mid(1);
        QTest::newRow("* takes the empty name") << "*" << false << kAlle;
        QTest::newRow("no term takes NULL first") << "" << false << (QStringList{kNull} + kAlle);
    }
    void namesFound()
    {
        QFETCH(QString, term);
        QFETCH(bool, slettede);
        QFETCH(QStringList, navn);
        QCOMPARE(sok(term, slettede), navn);
        if (db().engine() == Engine::Postgres) {
            // The same through the trigram index wherever the planner can take it.
            indexOnly(true);
            const QStringList viaIndex = sok(term, slettede);
            indexOnly(false);
            QCOMPARE(viaIndex, navn);
        }
    }

    void searchUsesTheIndexes()
    {
        if (db().engine() == Engine::Sqlite) {
            // The names are read in the order of an index by name (all customers', or those not
            // deleted), and tested there: no sort, no table scan.
            static const QRegularExpression navneIndeks(QStringLiteral("INDEX Kunde_Idx_(Aktiv_)?Navn_nb"),
                                                        QRegularExpression::CaseInsensitiveOption);
            for (const char* term : {"Berg", "*sen A", "Ole Hansen"}) {
                const QString p = plan(QString::fromUtf8(term));
                QVERIFY2(p.contains(navneIndeks), qPrintable(p));
                QVERIFY2(!p.contains(QLatin1String("TEMP B-TREE")), qPrintable(p));
            }
            return;
        }
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from pg_extension where extname = 'pg_trgm'")).toInt(), 1);
        // Over a test's twenty customers the index of those not deleted, there for the main
        // window's list by name, finds them all as cheaply as any: it is left out of this plan.
        QVERIFY(db().transaction());
        QVERIFY(!db().exec(QStringLiteral("DROP INDEX kunde_idx_aktiv_navn_nb")));
        indexOnly(true);
        for (const char* term : {"Berg", "*sen A", "Ole Hansen"}) {
            const QString p = plan(QString::fromUtf8(term));
            QVERIFY2(p.contains(QLatin1String("Bitmap Index Scan on kunde_idx_navn_trgm")), qPrintable(p));
        }
        indexOnly(false);
        db().rollback();
    }
};

QTEST_MAIN(TstKundeSok)
#include "tst_kundesok.moc"
