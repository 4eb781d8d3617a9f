// Eight workstations invoicing the same firm at once, half of them as if the lock had been released
// by hand: every batch number is used once, every order stands in exactly one file, once. A
// workstation that dies in the middle of its batch, with the ERP taking away every file it finds,
// never gets an order billed twice nor lost.

#include "core/db/Db.h"
#include "support/FakturaSeed.h"
#include "support/ProgramFixture.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "invoicing/Fakturering.h"
#include "invoicing/frmFakturering.h"
#include "output/PageModel.h"

#include <QDir>
#include <QPointer>
#include <QTableWidget>
#include <QPushButton>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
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
        fjernVisningskroker();
        if (QWidget* w = app().windows.find(WindowNames::frmFakturering))
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        endProgramDb();
    }

private:
    // n approved orders with a line each, and a workstation that invoices them and dies at the
    // mode's step.
    void krasjetKjøring(const QString& mode, int n, QList<int>* ider)
    {
        Db& db = app().db();
        for (int i = 0; i < n; ++i) {
            *ider << godkjentOppdrag(db, s);
            varelinje(db, ider->last(), "V", "Vare", 1, 10);
        }
        QProcess* pr = workstation(0, mode);
        QVERIFY(pr->waitForFinished(60000));
        QCOMPARE(pr->exitStatus(), QProcess::CrashExit);
    }

    frmFakturering* åpneFakturering()
    {
        registerProgramWindows(app().windows);
        return qobject_cast<frmFakturering*>(app().windows.open(WindowNames::frmFakturering, "Kunde"));
    }

    QStringList listen(frmFakturering* w)
    {
        QStringList r;
        for (int i = 0; i < w->FakGrid->rowCount(); ++i)
            r << w->FakGrid->item(i, 0)->text();
        return r;
    }

    QStringList tekster(const QList<int>& ider)
    {
        QStringList r;
        for (int id : ider)
            r << QString::number(id);
        return r;
    }

private slots:
    // A run killed after its commit leaves its file waiting, its orders marked: the ERP gets the file
    // as soon as the invoicing window opens, though the list then has nothing to bill. One killed
    // before its commit leaves a file that never counted: it goes, and its orders are listed again.
    void waitingFilePutInPlaceWhenTheWindowOpens_data() { crashWhileTheErpTakesTheFiles_data(); }

    void waitingFilePutInPlaceWhenTheWindowOpens()
    {
        QFETCH(QString, mode);
        QFETCH(bool, committed);
        Db& db = app().db();
        QList<int> ider;
        krasjetKjøring(mode, 3, &ider);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(filerIMappe(), QStringList{"~VYRAFAK1.txt.tmp"});
        QTRY_VERIFY(!faktureringsLåsTatt());

        QPointer<frmFakturering> w = åpneFakturering();
        QVERIFY(w);
        const QString fil = QDir::toNativeSeparators(app().FakturaMappe + "VYRAFAK1.txt");
        QCOMPARE(ts->messages->texts(),
                 committed ? QStringList{"Fakturafilen " + fil
                                         + " lå igjen etter en fakturering som ble avbrutt, og er nå lagt på plass for Axapta."}
                           : QStringList{});
        QCOMPARE(filerIMappe(), committed ? QStringList{"VYRAFAK1.txt"} : QStringList{});
        if (committed)
            QCOMPARE(batchOppdrag(lesFil("VYRAFAK1.txt")), ider);
        QCOMPARE(listen(w), committed ? QStringList{} : tekster(ider));
        QCOMPARE(fakturerte(db), committed ? ider : QList<int>{});
        QCOMPARE(tellere(db), (QList<int>{committed ? 1 : 0, committed ? 3 : 0, 0}));
        QVERIFY(!faktureringsLåsTatt());
    }

    // A database restored from an older backup finds the batches it wrote later in the folder, above
    // its counter: the run names the files and their orders and asks (No by default). Yes takes them
    // over, keeping their line numbers; No stops and says to move them.
    void batchesAboveTheCounter_data()
    {
        QTest::addColumn<MsgResult>("svar");
        QTest::newRow("yes: the files went to the ERP") << MsgResult::Yes;
        QTest::newRow("no: another database's folder") << MsgResult::No;
    }

    void batchesAboveTheCounter()
    {
        QFETCH(MsgResult, svar);
        Db& db = app().db();
        const int gammel = godkjentOppdrag(db, s);
        varelinje(db, gammel, "V", "Vare", 1, 10);
        const int ny = godkjentOppdrag(db, s);
        varelinje(db, ny, "V", "Vare", 1, 20);
        // Written by the database before it was restored: its order, and one the backup never had.
        QFile f(app().FakturaMappe + "VYRAFAK1.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("H;70;1;10021;21032024;Storgata 5" + QByteArray(23, ';') + QByteArray::number(gammel) + ";;\r\n"
                "L;70;1;V;Vare;;1;;10,00" + QByteArray(22, ';') + "\r\n"
                "H;69;1;10021;21032024;Storgata 5" + QByteArray(23, ';') + "99999;;\r\n");
        f.close();

        QPointer<frmFakturering> w = åpneFakturering();
        QVERIFY(w);
        QCOMPARE(listen(w), tekster({gammel, ny}));
        ts->messages->answers.enqueue(MsgResult::Yes);
        ts->messages->answers.enqueue(svar);
        if (svar == MsgResult::Yes)
            vedForhåndsvisning([](PageDocument&) {});
        w->Command2->click();
        const QString mappe = QDir::toNativeSeparators(app().FakturaMappe);
        QStringList forventet{"Er det sikkert at det skal faktureres? ",
                              "Fakturamappen " + mappe + " har fakturafiler med høyere nummer enn databasens siste "
                              "fakturabatch (0):\r\nVYRAFAK1.txt:\r\n  " + QString::number(gammel) + " Bjørnstad Gård\r\n"
                              "  99999 (finnes ikke her)\r\n\r\nEr databasen hentet tilbake fra en sikkerhetskopi, og er "
                              "disse filene alt sendt til Axapta? Svarer du Ja, blir oppdragene i filene merket fakturert "
                              "og filene regnet som fakturert. Hører filene til en annen database, svar Nei."};
        if (svar == MsgResult::No)
            forventet << "Faktureringen er stoppet. Flytt filene VYRAFAK1.txt ut av fakturamappen " + mappe
                             + " før du fakturerer.";
        QCOMPARE(ts->messages->texts(), forventet);
        QCOMPARE(ts->messages->shown.value(1).defaultButton, std::optional<MsgResult>(MsgResult::No));
        QVERIFY(!faktureringsLåsTatt());
        if (svar == MsgResult::No) {
            QCOMPARE(filerIMappe(), QStringList{"VYRAFAK1.txt"});
            QCOMPARE(fakturerte(db), QList<int>{});
            QCOMPARE(tellere(db), (QList<int>{0, 0, 0}));
            QCOMPARE(listen(w), tekster({gammel, ny}));
            return;
        }
        // The order of the file it took over is marked and not written again; the new one follows
        // the file's line numbers.
        QCOMPARE(filerIMappe(), (QStringList{"VYRAFAK1.txt", "VYRAFAK2.txt"}));
        const QList<BatchHode> hoder = batchHoder(lesFil("VYRAFAK2.txt"));
        QCOMPARE(hoder.size(), 1);
        QCOMPARE(hoder.first().oppdrag, ny);
        QCOMPARE(hoder.first().rekke, 71);
        QCOMPARE(fakturerte(db), (QList<int>{gammel, ny}));
        QCOMPARE(tellere(db), (QList<int>{2, 71, 0}));
        QCOMPARE(listen(w), QStringList{});
    }

    QProcess* workstation(int n, const QString& mode)
    {
        const DbParams p = pdb->params();
        auto* pr = new QProcess(this);
        pr->start(QStringLiteral(FAKTURER_PROSESS),
                  {p.engine == Engine::Postgres ? "postgres" : "sqlite", p.file, p.host, QString::number(p.port),
                   p.database, p.user, p.password, app().FakturaMappe, QString::number(n), mode,
                   app().ErpConnection->params().file});
        return pr;
    }

    void crashWhileTheErpTakesTheFiles_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("committed");
        QTest::newRow("killed before the commit") << "krasj-commit" << false;
        QTest::newRow("killed between the commit and the rename") << "krasj-flytting" << true;
    }

    // The ERP's import moves each file it has read out of the folder; a file that goes before the
    // next run must not get its orders written into a second batch.
    void crashWhileTheErpTakesTheFiles()
    {
        QFETCH(QString, mode);
        QFETCH(bool, committed);
        Db& db = app().db();
        QList<int> ider;
        krasjetKjøring(mode, 5, &ider);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fakturerte(db), committed ? ider : QList<int>{});
        // The dead workstation's lock does not block the next one.
        QTRY_VERIFY(!faktureringsLåsTatt());

        QTemporaryDir erp;
        QVERIFY(erp.isValid());
        int tatt = 0;
        const auto erpTar = [&] {
            for (const QString& f : QDir(app().FakturaMappe).entryList({"VYRAFAK*.txt"}, QDir::Files))
                if (!QFile::rename(app().FakturaMappe + f, erp.filePath(QString::number(++tatt) + "-" + f)))
                    return false;
            return true;
        };
        QList<FakturaRad> rader;
        for (int id : ider)
            rader << FakturaRad{id, 1, QStringLiteral("10021")};
        QVERIFY(erpTar());
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, rader, 7);
        QVERIFY2(r.ok, qPrintable(r.feil));
        QCOMPARE(r.skrevet, committed ? QList<int>{} : ider);
        QVERIFY(erpTar());
        // A further order takes the numbers after the batch the crashed run left.
        const int ny = godkjentOppdrag(db, s);
        varelinje(db, ny, "V", "Vare", 1, 10);
        rader << FakturaRad{ny, 1, QStringLiteral("10021")};
        const FakturaResultat neste = fakturerBatch(app().FakturaMappe, rader, 7);
        QVERIFY2(neste.ok, qPrintable(neste.feil));
        QCOMPARE(neste.skrevet, QList<int>{ny});
        QVERIFY(erpTar());
        QCOMPARE(filerIMappe(), QStringList{});

        // Every order stands in exactly one batch the ERP took, under numbers used once.
        QList<int> iFil;
        QStringList batcher;
        QSet<int> rekker;
        for (const QString& f : QDir(erp.path()).entryList(QDir::Files, QDir::Name)) {
            batcher << f.section('-', 1);
            QFile fil(erp.filePath(f));
            QVERIFY(fil.open(QIODevice::ReadOnly));
            for (const BatchHode& h : batchHoder(fil.readAll())) {
                iFil << h.oppdrag;
                QVERIFY2(!rekker.contains(h.rekke), qPrintable(QString::number(h.rekke)));
                rekker.insert(h.rekke);
            }
        }
        std::sort(iFil.begin(), iFil.end());
        QCOMPARE(iFil, fakturerte(db));
        QCOMPARE(fakturerte(db), ider + QList<int>{ny});
        QCOMPARE(batcher, (QStringList{"VYRAFAK1.txt", "VYRAFAK2.txt"}));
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
            for (const BatchHode& h : batchHoder(lesFil(f))) {
                iFil << h.oppdrag;
                linjeNr << h.rekke;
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
