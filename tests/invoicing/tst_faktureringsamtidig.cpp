// Eight workstations invoicing the same firm at once, half of them as if the lock had been released
// by hand: every batch number is used once, every order stands in exactly one file, once. A
// workstation that dies between putting its file in place and its commit leaves a batch the next
// run finishes rather than writes again.

#include "core/db/Db.h"
#include "support/FakturaSeed.h"
#include "support/ProgramFixture.h"

#include "core/AppState.h"
#include "invoicing/Fakturering.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstFaktureringSamtidig : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;

private slots:
    void init()
    {
        const QString feil = startFakturaTest(ts, pdb, s, 0, 0);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
    }

    void cleanup()
    {
        endProgramDb();
    }

    QProcess* workstation(int n, const QString& mode)
    {
        const DbParams p = pdb->params();
        auto* pr = new QProcess(this);
        pr->start(QStringLiteral(FAKTURER_PROSESS),
                  {p.engine == Engine::Postgres ? "postgres" : "sqlite", p.file, p.host, QString::number(p.port),
                   p.database, p.user, p.password, app().FakturaMappe, QString::number(n), mode});
        return pr;
    }

    void crashBetweenRenameAndCommit()
    {
        Db& db = app().db();
        QList<int> ider;
        for (int i = 0; i < 5; ++i) {
            ider << godkjentOppdrag(db, s);
            varelinje(db, ider.last(), "V", "Vare", 1, 10);
        }
        QProcess* pr = workstation(0, "krasj");
        QVERIFY(pr->waitForFinished(60000));
        QCOMPARE(pr->exitStatus(), QProcess::CrashExit);
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK1.txt"});
        QCOMPARE(fakturerte(db), QList<int>{});
        QCOMPARE(tellere(db), (QList<int>{0, 0, 1}));
        // The dead workstation's lock does not block the next one.
        QTRY_VERIFY(!faktureringsLåsTatt());
        QVERIFY(taFaktureringsLås());
        slippFaktureringsLås();

        // The next run marks what the file holds and writes none of it again.
        QList<FakturaRad> rader;
        for (int id : ider)
            rader << FakturaRad{id, 1, QStringLiteral("10021")};
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, rader, 7);
        QVERIFY2(r.ok, qPrintable(r.feil));
        QCOMPARE(r.skrevet, QList<int>{});
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK1.txt"});
        QCOMPARE(fakturerte(db), ider);
        QCOMPARE(tellere(db).mid(0, 2), (QList<int>{1, 5}));

        // A further order takes the numbers after the finished batch.
        const int ny = godkjentOppdrag(db, s);
        varelinje(db, ny, "V", "Vare", 1, 10);
        const FakturaResultat neste = fakturerBatch(app().FakturaMappe, {{ny, 1, QStringLiteral("10021")}}, 7);
        QVERIFY2(neste.ok, qPrintable(neste.feil));
        QCOMPARE(filerIMappe(), (QStringList{"VYRAFAK1.txt", "VYRAFAK2.txt"}));
        QVERIFY(lesFil("VYRAFAK2.txt").startsWith(QByteArray("H;6;1;10021;")));
        QCOMPARE(tellere(db).mid(0, 2), (QList<int>{2, 6}));
    }

    void eightWorkstationsAtOnce()
    {
        Db& db = app().db();
        QSet<int> medLinjer;
        for (int i = 0; i < 60; ++i) {
            const int id = godkjentOppdrag(db, s);
            // Every fifth order has no lines: marked, never written.
            if (i % 5 != 0) {
                medLinjer.insert(id);
                for (int l = 0; l <= i % 3; ++l)
                    varelinje(db, id, QStringLiteral("V%1").arg(l), QStringLiteral("Vare"), 1, 10 + l);
            }
        }
        QList<QProcess*> prosesser;
        for (int n = 0; n < 8; ++n)
            prosesser << workstation(n, n % 2 ? "forbi" : "lås");
        QList<int> brukt;
        for (QProcess* pr : prosesser) {
            QVERIFY(pr->waitForFinished(120000));
            QVERIFY2(pr->exitCode() == 0, pr->readAllStandardError().constData());
            const int nr = pr->readAllStandardOutput().trimmed().toInt();
            if (nr > 0)
                brukt << nr;
        }
        std::sort(brukt.begin(), brukt.end());
        // The shares overlap and no workstation holds every order: more than one batch is written.
        QVERIFY2(brukt.size() > 1, qPrintable(QString::number(brukt.size())));
        QCOMPARE(QSet<int>(brukt.cbegin(), brukt.cend()).size(), brukt.size());

        QStringList forventet;
        for (int nr : brukt)
            forventet << QStringLiteral("VYRAFAK%1.txt").arg(nr);
        QStringList filer = filerIMappe();
        std::sort(forventet.begin(), forventet.end());
        QCOMPARE(filer, forventet);

        QList<int> iFil;
        QList<int> linjeNr;
        for (const QString& f : filer)
            for (const QByteArray& l : lesFil(f).split('\n'))
                if (l.startsWith('H')) {
                    iFil << l.split(';').value(28).toInt();
                    linjeNr << l.split(';').value(1).toInt();
                }
        QCOMPARE(iFil.size(), medLinjer.size());
        QCOMPARE(QSet<int>(iFil.cbegin(), iFil.cend()), medLinjer);
        QCOMPARE(QSet<int>(linjeNr.cbegin(), linjeNr.cend()).size(), linjeNr.size());
        QCOMPARE(db.scalar("SELECT count(*) FROM Oppdrag WHERE Godkjent = 1 AND Fakturert = 0").toInt(), 0);
        // Each order was marked by exactly one of the workstations.
        QCOMPARE(db.scalar("SELECT count(*) FROM Oppdrag WHERE Godkjent = 1 AND FakturertAv BETWEEN 100 AND 107").toInt(),
                 60);
        const QList<int> t = tellere(db);
        QCOMPARE(t.value(0), brukt.last());
        QCOMPARE(t.value(1), medLinjer.size());
        QCOMPARE(t.value(2), 0);
    }
};

QTEST_MAIN(TstFaktureringSamtidig)
#include "tst_faktureringsamtidig.moc"
