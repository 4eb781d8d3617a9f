// A work order's material lines follow one rule in every window that adds, changes or deletes
// them: an invoiced order's lines never change, an approved order's only in the work-order window
// of a user who may take the approval away, and a refused change tells the user why. Each window
// is opened as a user opens it, and the order is closed before loading or by another workstation
// after it.

#include "core/db/Db.h"
#include "support/OrderSeed.h"

#include "app/ProgramWindows.h"
#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/NorwegianLocale.h"
#include "customers/OppdragSletting.h"
#include "customers/ServiceMateriell.h"
#include "customers/frmKunde.h"
#include "orders/frmOppdrag.h"
#include "sites/frmAnlegg.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/StatementSeam.h"
#include "support/TestDb.h"
#include "support/KostnaderValg.h"
#include "support/XKeys.h"
#include "technician/frmKostnader.h"
#include "technician/frmTeknikker.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>
#include <utility>

using namespace vyra;
using namespace vyra::test;

namespace {

// The first row whose cells in the columns hold the texts.
int radMed(const QTableWidget* g, const QList<std::pair<int, QString>>& celler)
{
    for (int r = 0; r < g->rowCount(); ++r) {
        bool treff = true;
        for (const auto& [c, tekst] : celler)
            treff = treff && g->item(r, c) && g->item(r, c)->text() == tekst;
        if (treff)
            return r;
    }
    return -1;
}

// A user reaches a grid only while it is enabled.
void dobbeltklikk(QTableWidget* g, int row, int col)
{
    QVERIFY(row >= 0);
    if (!g->isEnabled())
        return;
    const QPoint p = g->visualItemRect(g->item(row, col)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
}

// Delete on the row, answering the question with Yes.
void slett(QTableWidget* g, int row, ScriptedMessages* m)
{
    QVERIFY(row >= 0);
    if (!g->isEnabled())
        return;
    g->setCurrentCell(row, 2);
    m->answers.enqueue(MsgResult::Yes);
    xKeyClick(g, Qt::Key_Delete);
}

}  // namespace

class TstServiceMateriell : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;

    QVariant linje(const QString& kolonne, int id)
    {
        return db().scalar(QStringLiteral("select %1 from ServiceMateriell where ID = ?").arg(kolonne), {id});
    }

    // The order's state as another workstation writes it.
    void settTilstand(const QString& tilstand)
    {
        // A supervisor typed the ERP number and closed without saving the ticks.
        const QString set = tilstand.startsWith(QLatin1String("ERP-nummer")) ? QStringLiteral("AxaptaFakNr = 'F-1001'")
                            : tilstand.contains(QLatin1String("fakturert i ERP"))
                                ? QStringLiteral("UtførtOK = 1, Godkjent = 1, AxaptaFakNr = 'F-1001'")
                            : tilstand.contains(QLatin1String("fakturert"))
                                ? QStringLiteral("UtførtOK = 1, Godkjent = 1, Fakturert = 1")
                                : QStringLiteral("UtførtOK = 1, Godkjent = 1");
        QVERIFY(!pdb->connect()->exec(QStringLiteral("update Oppdrag set %1 where ID = ?").arg(set), {s.oppdrag}));
    }

    // Each window's own way to the lines; the order is closed by another workstation once loaded
    // when `siden`.
    void arbeidsordre(const QString& tilstand, bool siden)
    {
        frmOppdrag* w = openOrder(s.oppdrag);
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        // Its user takes the approval away to correct the lines; the order stays approved until saved.
        if (w->ChkGodkjenne->isChecked() && w->ChkGodkjenne->isEnabled())
            QTest::mouseClick(w->ChkGodkjenne, Qt::LeftButton);
        if (siden)
            settTilstand(tilstand);
        ts->messages->inputs.enqueue(QStringLiteral("1200"));
        dobbeltklikk(w->Mgrid, radMed(w->Mgrid, {{0, QString::number(s.linjeBatteri)}}), 7);
        slett(w->Mgrid, radMed(w->Mgrid, {{0, QString::number(s.linjeArbeid)}}), ts->messages);
    }

    void kostnader(const QString& tilstand, bool siden)
    {
        frmOppdrag* w = openOrder(s.oppdrag);
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        if (w->ChkGodkjenne->isChecked() && w->ChkGodkjenne->isEnabled())
            QTest::mouseClick(w->ChkGodkjenne, Qt::LeftButton);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        auto* kost = qobject_cast<frmKostnader*>(app().windows.find(WindowNames::frmKostnader));
        if (!kost)
            return;
        if (siden)
            settTilstand(tilstand);
        velgTjeneste(kost, QStringLiteral("TJ-300"), QStringLiteral("2"), ts->messages);
    }

    void tekniker(const QString& tilstand, bool siden)
    {
        app().login.AktivBrukerID = s.tekniker;
        auto* w = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        // A finished order is no longer on the technician's list.
        const int rad = int(kolonne(w->SGrid, 0).indexOf(QString::number(s.oppdrag)));
        if (rad < 0)
            return;
        QTest::mouseClick(w->SGrid->viewport(), Qt::LeftButton, {},
                          w->SGrid->visualRect(w->SGrid->model()->index(rad, 2)).center());
        QCOMPARE(w->AktivtOppdragID, s.oppdrag);
        if (siden)
            settTilstand(tilstand);
        ts->messages->inputs.enqueue(QStringLiteral("3"));
        dobbeltklikk(w->Mgrid, radMed(w->Mgrid, {{0, QString::number(s.linjeBatteri)}}), 6);
        slett(w->Mgrid, radMed(w->Mgrid, {{0, QString::number(s.linjeArbeid)}}), ts->messages);
    }

    void kunde(const QString& tilstand, bool siden)
    {
        auto* w = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        w->SSTab1->setCurrentIndex(1);
        QCOMPARE(w->AktivtAnleggID(), s.anlegg);
        if (siden)
            settTilstand(tilstand);
        slett(w->LeveranseGrid, radMed(w->LeveranseGrid, {{0, "0"}, {1, QString::number(s.linjeBatteri)}}),
              ts->messages);
    }

    void anleggskort(const QString& tilstand, bool siden)
    {
        auto* w = qobject_cast<frmAnlegg*>(app().windows.open(WindowNames::frmAnlegg, QStringLiteral("Kunde")));
        QVERIFY(w);
        w->HentAnlegg(s.anlegg);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (siden)
            settTilstand(tilstand);
        slett(w->ProduktGrid, radMed(w->ProduktGrid, {{0, "0"}, {1, QString::number(s.linjeBatteri)}}),
              ts->messages);
    }

private slots:
    void initTestCase()
    {
        useNorwegianLocale();
    }

    void init()
    {
        const QString feil = startOrderTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        registerProgramWindows(app().windows);
        app().AxaptaSalgOk = true;
    }

    void cleanup()
    {
        releaseWindows();
        endProgramDb();
    }

    // utfall: "lagret" (changed and deleted, or added), "nektet" (refused with the reason, for
    // each change tried), "stengt" (the window offers no change at all).
    void enRegelIAlleVinduer_data()
    {
        QTest::addColumn<QString>("vindu");
        QTest::addColumn<QString>("tilstand");
        QTest::addColumn<bool>("kanGodkjenne");
        QTest::addColumn<QString>("utfall");
        struct Rad {
            const char* tilstand;
            bool kanGodkjenne;
            const char* arbeidsordre;  // also the costs window opened from it
            const char* tekniker;
            const char* kundeOgKort;
        };
        const QList<Rad> rader{
            {"åpen", false, "lagret", "lagret", "lagret"},
            {"godkjent", true, "lagret", "stengt", "nektet"},
            {"godkjent", false, "stengt", "stengt", "nektet"},
            {"fakturert", true, "stengt", "stengt", "nektet"},
            {"fakturert i ERP", true, "stengt", "stengt", "nektet"},
            {"godkjent siden", true, "nektet", "nektet", "nektet"},
            {"fakturert siden", true, "nektet", "nektet", "nektet"},
            {"ERP-nummer uten flagg", true, "stengt", "stengt", "nektet"},
            {"ERP-nummer siden", true, "nektet", "nektet", "nektet"},
        };
        for (const Rad& r : rader) {
            const QString tilstand = QString::fromUtf8(r.tilstand);
            const char* rett = r.kanGodkjenne ? "med rett" : "uten rett";
            QTest::addRow("arbeidsordre, %s, %s", r.tilstand, rett)
                << "arbeidsordre" << tilstand << r.kanGodkjenne << r.arbeidsordre;
            QTest::addRow("kostnader, %s, %s", r.tilstand, rett)
                << "kostnader" << tilstand << r.kanGodkjenne << r.arbeidsordre;
            QTest::addRow("tekniker, %s, %s", r.tilstand, rett) << "tekniker" << tilstand << r.kanGodkjenne << r.tekniker;
            QTest::addRow("kunde, %s, %s", r.tilstand, rett) << "kunde" << tilstand << r.kanGodkjenne << r.kundeOgKort;
            QTest::addRow("anleggskort, %s, %s", r.tilstand, rett)
                << "anleggskort" << tilstand << r.kanGodkjenne << r.kundeOgKort;
        }
        // Approval taken away in the window, then invoiced on another workstation: closed again.
        QTest::newRow("arbeidsordre, godkjent og fakturert siden, med rett")
            << "arbeidsordre" << "godkjent, fakturert siden" << true << "nektet";
        QTest::newRow("kostnader, godkjent og fakturert siden, med rett")
            << "kostnader" << "godkjent, fakturert siden" << true << "nektet";
    }

    void enRegelIAlleVinduer()
    {
        QFETCH(QString, vindu);
        QFETCH(QString, tilstand);
        QFETCH(bool, kanGodkjenne);
        QFETCH(QString, utfall);
        grantRights({QStringLiteral("KanEndreService"), QStringLiteral("KanEndreLeveranse"), QStringLiteral("KanseLeveranse"),
                     QStringLiteral("KanEndreAnlegg"), QStringLiteral("kanfakturere")});
        app().login.setRight(Right::KanGodkjenne, kanGodkjenne);
        const bool siden = tilstand.endsWith(QLatin1String("siden"));
        if (tilstand.startsWith(QLatin1String("godkjent, ")))
            QVERIFY(!db().exec(QStringLiteral("update Oppdrag set UtførtOK = 1, Godkjent = 1 where ID = ?"), {s.oppdrag}));
        else if (!siden && tilstand != QStringLiteral("åpen"))
            settTilstand(tilstand);
        const int linjerFør = db().scalar("select count(*) from ServiceMateriell").toInt();

        if (vindu == "arbeidsordre")
            arbeidsordre(tilstand, siden);
        else if (vindu == "kostnader")
            kostnader(tilstand, siden);
        else if (vindu == "tekniker")
            tekniker(tilstand, siden);
        else if (vindu == "kunde")
            kunde(tilstand, siden);
        else
            anleggskort(tilstand, siden);
        if (QTest::currentTestFailed())
            return;

        // An ERP invoice number is named as such: the order may show neither approval nor invoice.
        const QString låst = tilstand.contains(QLatin1String("ERP"))
                                 ? QString::fromUtf8(kOppdragErpFakturert).arg(QStringLiteral("F-1001"))
                                 : QString::fromUtf8(kMateriellLåst);
        const bool lagret = utfall == "lagret";
        const int forsøk = utfall != "nektet" ? 0 : vindu == "kunde" || vindu == "anleggskort" || vindu == "kostnader" ? 1 : 2;
        if (vindu == "kunde" || vindu == "anleggskort") {
            // The lists of delivered products refuse before they ask, naming the order's state.
            // An ERP invoice number is an invoice all the same.
            const bool fakturert = tilstand.contains(QLatin1String("fakturert")) || tilstand.startsWith(QLatin1String("ERP-nummer"));
            const char* grunn = fakturert ? kMateriellFakturert : kMateriellGodkjent;
            if (utfall == "nektet") {
                QCOMPARE(ts->messages->texts().count(QString::fromUtf8(grunn)), 1);
                QCOMPARE(ts->messages->texts().filter(QStringLiteral("Er det sikkert")), QStringList());
                QCOMPARE(ts->messages->texts().count(låst), 0);
            }
        } else if (vindu == "arbeidsordre") {
            // The work order names the state it sees before it asks; a state it has not seen yet is
            // refused by the statement that writes.
            const QStringList t = ts->messages->texts();
            QCOMPARE(t.count(låst) + t.count(QString::fromUtf8(kMateriellFakturert)) + t.count(QString::fromUtf8(kMateriellGodkjent)),
                     forsøk);
        } else {
            QCOMPARE(ts->messages->texts().count(låst), forsøk);
        }
        if (vindu == "kostnader") {
            QCOMPARE(db().scalar("select count(*) from ServiceMateriell").toInt(), lagret ? linjerFør + 1 : linjerFør);
        } else {
            // The customer window and the site card list goods only: they delete the battery.
            const int slettet = vindu == "kunde" || vindu == "anleggskort" ? s.linjeBatteri : s.linjeArbeid;
            QCOMPARE(linje("count(*)", slettet).toInt(), lagret ? 0 : 1);
            QCOMPARE(db().scalar("select count(*) from ServiceMateriell").toInt(), lagret ? linjerFør - 1 : linjerFør);
        }
        if (vindu == "arbeidsordre")
            QCOMPARE(linje("Pris", s.linjeBatteri).toDouble(), lagret ? 1200.0 : 349.75);
        if (vindu == "tekniker")
            QCOMPARE(linje("Antall", s.linjeBatteri).toDouble(), lagret ? 3.0 : 2.0);
    }

    // An invoicing run on another workstation has marked the order and read its lines, and has not
    // yet committed: a line changed meanwhile would differ from the batch. The change waits for
    // the run and is then refused; when the run gives up, the change goes through.
    void lineWaitsForTheRunThatReadIt_data()
    {
        QTest::addColumn<QString>("endring");
        QTest::addColumn<bool>("kjøringLagres");
        for (const char* e : {"endre", "slette", "legge til"}) {
            QTest::addRow("%s, the run commits", e) << e << true;
            QTest::addRow("%s, the run gives up", e) << e << false;
        }
    }

    void lineWaitsForTheRunThatReadIt()
    {
        QFETCH(QString, endring);
        QFETCH(bool, kjøringLagres);
        QVERIFY(!db().exec(QStringLiteral("update Oppdrag set Godkjent = 1 where ID = ?"), {s.oppdrag}));
        const DbParams params = pdb->params();
        const int oppdrag = s.oppdrag;
        std::promise<QString> lest;
        std::future<QString> lestFerdig = lest.get_future();
        std::thread kjøring([&] {
            QString feil;
            std::unique_ptr<Db> annen = Db::open(params, &feil);
            QStringList linjer;
            if (annen && annen->transaction()) {
                feil = annen->exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 1 WHERE ID = ?"), {oppdrag}).text;
                DbRows q = annen->query(
                    QStringLiteral("SELECT Pris FROM ServiceMateriell WHERE OppdragsID = ? ORDER BY ID"), {oppdrag});
                while (q.next())
                    linjer << q.value(0).toString();
                if (q.failed() || linjer.size() != 2)
                    feil = QStringLiteral("the run read %1 lines: %2").arg(linjer.size()).arg(q.error().text);
            } else if (annen) {
                feil = annen->lastError().text;
            }
            lest.set_value(feil);
            if (!annen)
                return;
            // Long enough for the change to reach the server while the run still holds the order.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (kjøringLagres)
                annen->commit();
            else
                annen->rollback();
        });
        const QString feil = lestFerdig.get();
        QVERIFY2(feil.isEmpty(), qPrintable(feil));

        const MateriellEndring hvem{true, QStringLiteral("Servicemateriell"), QStringLiteral("Test")};
        int svar = 0;
        if (endring == "endre")
            svar = endreMateriellLinje(QStringLiteral("Pris = ?"), {1200.0}, s.linjeBatteri, hvem);
        else if (endring == "slette")
            svar = slettMateriellLinje(s.linjeBatteri, hvem);
        else
            svar = leggTilMateriellLinje(s.oppdrag, {QStringLiteral("VareNr"), QStringLiteral("Antall")},
                                         {QStringLiteral("KAB"), 1}, hvem);
        kjøring.join();

        const bool gjort = endring == "legge til" ? svar > 0 : svar == 0;
        QCOMPARE(gjort, !kjøringLagres);
        QCOMPARE(ts->messages->texts(),
                 kjøringLagres ? QStringList{QString::fromUtf8(kMateriellLåst)} : QStringList());
        QStringList lagret;
        DbRows q = db().query(QStringLiteral("select ID, Pris from ServiceMateriell where OppdragsID = ? order by ID"),
                              {s.oppdrag});
        while (q.next())
            lagret << q.value(0).toString() + QLatin1Char('|') + QString::number(q.value(1).toDouble());
        QStringList før{QString::number(s.linjeBatteri) + "|349.75", QString::number(s.linjeArbeid) + "|1770"};
        if (!kjøringLagres && endring == "endre")
            før[0] = QString::number(s.linjeBatteri) + "|1200";
        if (!kjøringLagres && endring == "slette")
            før.removeFirst();
        if (!kjøringLagres && endring == "legge til")
            QCOMPARE(lagret.size(), 3);
        else
            QCOMPARE(lagret, før);
    }

    // A change to a line refused by its order's state, whose order then cannot be read: the user
    // hears that the change was not stored and why the state is unknown, never that the order is
    // deleted. The line stays as it was. The first row reads the order and names its state.
    void aRefusedLineWhoseOrderCannotBeRead_data()
    {
        QTest::addColumn<QString>("endring");
        QTest::addColumn<QString>("feil");
        for (const char* endring : {"endre", "slette"}) {
            QTest::addRow("%s, ingen feil", endring) << endring << QString();
            for (const QString& feil : readFailureKinds())
                QTest::addRow("%s, %s", endring, qPrintable(feil)) << endring << feil;
        }
    }

    void aRefusedLineWhoseOrderCannotBeRead()
    {
        QFETCH(QString, endring);
        QFETCH(QString, feil);
        if (!feil.isEmpty() && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        QVERIFY(!db().exec(QStringLiteral("update Oppdrag set Godkjent = 1 where ID = ?"), {s.oppdrag}));
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        std::optional<ReadFailure> lesefeil;
        std::optional<ChangeBetweenStatements> underveis;
        if (!feil.isEmpty())
            underveis.emplace(ChangeBetweenStatements::at(QStringLiteral("select OppdragsID from ServiceMateriell")),
                              [&] { lesefeil.emplace(db(), *annen, feil, QStringLiteral("ServiceMateriell")); });
        const MateriellEndring hvem{false, QStringLiteral("Servicemateriell"), QStringLiteral("Test")};
        const int svar = endring == "endre" ? endreMateriellLinje(QStringLiteral("Pris = ?"), {1200.0}, s.linjeBatteri, hvem)
                                            : slettMateriellLinje(s.linjeBatteri, hvem);
        underveis.reset();
        QCOMPARE(svar, -1);
        if (lesefeil) {
            QCOMPARE(lesefeil->error(), QString());
            const QString melding = lesefeil->message();
            QCOMPARE(lesefeil->release(), QString());
            QCOMPARE(ts->messages->texts(), QStringList{QString::fromUtf8(kOppdragTilstandUlest) + "\r\n" + melding});
        } else {
            QVERIFY(feil.isEmpty());
            QCOMPARE(ts->messages->texts(), QStringList{QString::fromUtf8(kMateriellLåst)});
        }
        QCOMPARE(annen->scalar(QStringLiteral("select Pris from ServiceMateriell where ID = ?"), {s.linjeBatteri}).toDouble(),
                 349.75);
    }

    // An order is deleted by one rule from every window that deletes one: the main window's order
    // list marks it deleted, the booking window removes it with its lines. An invoiced order (or
    // one with an ERP invoice number) never goes, an approved one only for a user who may approve,
    // after the window's questions; a refusal says why. The state is changed by another
    // workstation after the window loaded, or while its question is on the screen.
    void sletting_data()
    {
        QTest::addColumn<QString>("vindu");
        QTest::addColumn<QString>("tilstand");
        QTest::addColumn<QString>("når");  // "lastet": after the window loaded; "spørsmål": while it asks
        QTest::addColumn<bool>("kanGodkjenne");
        QTest::addColumn<QString>("nei");  // the refusal the user reads; empty when the order goes
        const QString godkjent = QString::fromUtf8(kOppdragGodkjentSlettes);
        const QString fakturert = QString::fromUtf8(kOppdragFakturertSlettes);
        struct Rad {
            const char* tilstand;
            const char* når;
            bool kanGodkjenne;
            QString nei;
        };
        const QList<Rad> rader{
            {"åpen", "lastet", false, {}},
            {"utført", "lastet", false, {}},
            {"godkjent", "lastet", false, godkjent},
            {"godkjent", "lastet", true, {}},
            {"fakturert", "lastet", true, fakturert},
            {"ERP-nummer", "lastet", true, fakturert},
            {"godkjent", "spørsmål", false, godkjent},
            {"fakturert", "spørsmål", true, fakturert},
            {"ERP-nummer", "spørsmål", true, fakturert},
        };
        for (const char* vindu : {"kunde", "bok"})
            for (const Rad& r : rader)
                QTest::addRow("%s, %s %s, %s", vindu, r.tilstand, r.når, r.kanGodkjenne ? "med rett" : "uten rett")
                    << vindu << QString::fromUtf8(r.tilstand) << r.når << r.kanGodkjenne << r.nei;
    }

    void sletting()
    {
        QFETCH(QString, vindu);
        QFETCH(QString, tilstand);
        QFETCH(QString, når);
        QFETCH(bool, kanGodkjenne);
        QFETCH(QString, nei);
        grantRights({QStringLiteral("KanEndreService"), QStringLiteral("KanseService"), QStringLiteral("KanseAnlegg")});
        app().login.setRight(Right::KanGodkjenne, kanGodkjenne);
        const QDateTime idag(QDate(2024, 3, 27), QTime(0, 0));
        QVERIFY(!db().exec(QStringLiteral("update Oppdrag set Utføres = ?, UtføresTil = ? where ID = ?"), {idag, idag, s.oppdrag}));
        std::unique_ptr<Db> annen = pdb->connect();
        const auto settTilstand = [&] {
            const QString set = tilstand == "ERP-nummer" ? QStringLiteral("UtførtOK = 1, Utført = ?, AxaptaFakNr = 'F-1001'")
                                : tilstand == "fakturert" ? QStringLiteral("UtførtOK = 1, Utført = ?, Godkjent = 1, Fakturert = 1")
                                : tilstand == "godkjent"  ? QStringLiteral("UtførtOK = 1, Utført = ?, Godkjent = 1")
                                                          : QStringLiteral("UtførtOK = 1, Utført = ?");
            if (tilstand != "åpen")
                QVERIFY(!annen->exec(QStringLiteral("update Oppdrag set %1 where ID = ?").arg(set), {idag, s.oppdrag}));
        };

        QTableWidget* liste = nullptr;
        if (vindu == "kunde") {
            auto* w = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            w->SSTab1->setCurrentIndex(1);
            liste = w->ServiceGrid;
        } else {
            auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("BOK")));
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            int rad = -1;
            for (int r = 0; r < w->BookeGrid->rowCount(); ++r)
                if (w->BookeGrid->item(r, 0)->data(Qt::UserRole).toInt() == s.tekniker)
                    rad = r;
            QVERIFY(rad >= 0);
            for (int c = 1; c <= 5 && kolonne(w->MSFlexGrid1, 0).indexOf(QString::number(s.oppdrag)) < 0; ++c)
                w->BookeGrid->setCurrentCell(rad, c);
            liste = w->MSFlexGrid1;
        }
        const int rad = int(kolonne(liste, 0).indexOf(QString::number(s.oppdrag)));
        QVERIFY(rad >= 0);
        liste->setCurrentCell(rad, 1);
        ts->messages->shown.clear();  // what the windows said on opening
        if (når == "lastet")
            settTilstand();
        else
            ts->messages->onShow = [&, første = true](const MessageRequest&) mutable {
                if (std::exchange(første, false))
                    settTilstand();
            };
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        xKeyClick(liste, Qt::Key_Delete);
        ts->messages->onShow = nullptr;

        // The questions are worded by the order as read at the key.
        const bool utført = når == "lastet" && tilstand != "åpen";
        QStringList tekster;
        if (når == "spørsmål" || nei.isEmpty()) {
            if (vindu == "kunde")
                tekster << (utført ? "Servicen er UTFØRT! Vil du likevel SLETTE DEN ?" : "Sikkert du vil slette denne SERVICE ?");
            else
                tekster << "Sikkert du vil slette denne SERVICE ?";
            if (vindu == "bok" && utført)
                tekster << "SERVICEN er UTFØRT! Vil du LIKEVEL SLETTE DEN ?";
        }
        if (!nei.isEmpty())
            tekster << nei;
        QCOMPARE(ts->messages->texts(), tekster);
        const bool slettet = nei.isEmpty();
        const QString igjen = vindu == "kunde" ? QStringLiteral("select count(*) from Oppdrag where ID = ? and Slettet = 0")
                                               : QStringLiteral("select count(*) from Oppdrag where ID = ?");
        QCOMPARE(db().scalar(igjen, {s.oppdrag}).toInt(), slettet ? 0 : 1);
        QCOMPARE(db().scalar("select count(*) from ServiceMateriell where OppdragsID = ?", {s.oppdrag}).toInt(),
                 slettet && vindu == "bok" ? 0 : 2);
        QCOMPARE(writeLands(db(), *annen), QString());
    }
};

QTEST_MAIN(TstServiceMateriell)
#include "tst_servicemateriell.moc"
