// Opening every registered window on the generated firm, each as its opener opens it and with the
// fullest record it can have there (the customer with the most sites, the site with the most
// equipment, the work order with the most lines, the technician with the most open orders, ...),
// on SQLite and (when VYRA_TEST_PG names a server) PostgreSQL. One line per window: the time from
// asking for the window to its first paint, and the ratio to its reads alone, that is, the very
// statements the window ran while it opened, run again bare with every value read and dropped.
// The work order gets 100 lines and its site 200 equipment rows inside a transaction that is
// rolled back, so the firm stays as generated. "--only NAME" opens that window alone; "--rounds N"
// opens each window N times; "--trace" lists the statements of each opening, and each read's time
// when run alone, on stderr.

#include "FirmGenerator.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "core/db/StatementWatch.h"
#include "customers/frmKunde.h"
#include "orders/frmOppdrag.h"
#include "people/FrmMelding.h"
#include "sites/FrmLeveranse.h"
#include "sites/frmAdgangsKort.h"
#include "sites/frmAlarmOverforing.h"
#include "sites/frmAnlegg.h"
#include "support/Doubles.h"
#include "technician/frmKostnader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <cstdio>
#include <functional>

using namespace vyra;
using bench::drain;
using bench::median;
using bench::ms;

namespace {

int rounds = 9;
constexpr int kLinjer = 100;
constexpr int kUtstyr = 200;
QString only;
bool trace = false;

struct Statement {
    QString sql;
    QVariantList params;
};

bool isRead(const QString& sql)
{
    const QString s = sql.trimmed().left(6).toLower();
    return s == QLatin1String("select") || s.startsWith(QLatin1String("with"));
}

// The records the windows are opened on.
struct Records {
    int kunde = 0;       // the customer with the most sites
    int anlegg = 0;      // the site with the most deliveries
    int oppdrag = 0;     // an order on that site, given 100 lines
    int person = 0;      // a contact of the customer with the most contacts
    int tekniker = 0;    // the technician with the most open orders
    int adgangskort = 0; // an access-card batch on the site
    int alarm = 0;       // an alarm line on the site
    int melding = 0;     // the message with the longest text, 0 when there is none
};

int intOf(Db& db, const char* sql, const QVariantList& params = {})
{
    return db.scalar(QString::fromUtf8(sql), params).toInt();
}

Records findRecords(Db& db)
{
    Records r;
    r.kunde = intOf(db, "select KundeID from Anlegg where Slettet = 0 group by KundeID order by count(*) desc, KundeID limit 1");
    r.anlegg = intOf(db, "select AnleggsID from Leveranse group by AnleggsID order by count(*) desc, AnleggsID limit 1");
    r.oppdrag = intOf(db, "select Oppdrag.ID from Oppdrag left join ServiceMateriell on ServiceMateriell.OppdragsID = Oppdrag.ID "
                          "where Oppdrag.AnleggsID = ? and Oppdrag.Slettet = 0 group by Oppdrag.ID "
                          "order by count(ServiceMateriell.ID) desc, Oppdrag.ID limit 1",
                      {r.anlegg});
    r.person = intOf(db, "select min(ID) from Person where KundeID = (select KundeID from Person where KundeID <> 0 "
                         "group by KundeID order by count(*) desc, KundeID limit 1)");
    r.tekniker = intOf(db, "select AvtaltTeknikerID from Oppdrag where Slettet = 0 and UtførtOK = 0 "
                           "group by AvtaltTeknikerID order by count(*) desc, AvtaltTeknikerID limit 1");
    if (db.tableExists(QStringLiteral("Melding")))
        r.melding = intOf(db, "select ID from Melding order by length(Melding) desc, ID limit 1");
    return r;
}

// The 100 lines of the order and the 200 equipment rows of its site, in the proportions a large
// site has them, inside the caller's transaction.
bool fill(Db& db, Records& r)
{
    const int linjer = intOf(db, "select count(*) from ServiceMateriell where OppdragsID = ?", {r.oppdrag});
    for (int i = linjer; i < kLinjer; ++i)
        if (DbError e = db.exec(QStringLiteral("insert into ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, "
                                               "Antall, Pris, Faktureres) values (?, 'V', ?, ?, ?, ?, 1)"),
                                {r.oppdrag, QStringLiteral("VARE-%1").arg(i), QStringLiteral("Vare nummer %1").arg(i),
                                 1 + i % 3, 99.5 + i})) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(e.text));
            return false;
        }
    const int rader = intOf(db, "select count(*) from Leveranse where AnleggsID = ? and Slettet = 0", {r.anlegg})
                    + intOf(db, "select count(*) from AdgangsKort where AnleggsID = ?", {r.anlegg})
                    + intOf(db, "select count(*) from AlarmOverføring where AnleggsID = ?", {r.anlegg});
    for (int i = 0; i < kUtstyr - rader; ++i) {
        DbError e;
        if (i % 10 < 7)
            e = db.exec(QStringLiteral("insert into Leveranse (AnleggsID, ProduktID, AxaptaVareID, VareNr, Beskrivelse, "
                                       "Antall, InstallertDato, SerieNummer, Merknader, Slettet) "
                                       "values (?, 0, 1, ?, 'Detektor', 1, getdate(), ?, 'Montert i gang', 0)"),
                        {r.anlegg, QStringLiteral("D-%1").arg(i), QStringLiteral("SN%1").arg(i)});
        else if (i % 10 < 9)
            e = db.exec(QStringLiteral("insert into AdgangsKort (AnleggsID, Kortype, Antall, TagNrFra, TagNrTil, "
                                       "Merknader) values (?, 'Prox', 10, ?, ?, 'Levert resepsjonen')"),
                        {r.anlegg, i * 10, i * 10 + 9});
        else
            e = db.exec(QStringLiteral("insert into AlarmOverføring (AnleggsID, OverføringsNummer, OverførtTil) "
                                       "values (?, ?, 'Alarmsentralen')"),
                        {r.anlegg, QString::number(i)});
        if (e) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(e.text));
            return false;
        }
    }
    r.adgangskort = intOf(db, "select max(ID) from AdgangsKort where AnleggsID = ?", {r.anlegg});
    r.alarm = intOf(db, "select max(ID) from AlarmOverføring where AnleggsID = ?", {r.anlegg});
    return true;
}

struct Window {
    QString name;
    // Opens the window loaded with its record as its opener does; null when it did not open.
    std::function<QWidget*()> open;
};

QWidget* registered(WindowName name, const QString& mode = {})
{
    return app().windows.open(name, mode);
}

template <class W>
W* as(QWidget* w)
{
    return qobject_cast<W*>(w);
}

void closeWindow(QWidget* w)
{
    if (auto* k = as<frmKunde>(w))
        k->onProgramEnd = [] {};
    QPointer<QWidget> p = w;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window that keeps itself open (a site card whose next visit is missing) goes all the same.
    delete p;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens and closes the window `rounds` times and prints its line; false when it did not open.
bool measure(Db& db, const QString& engine, const Window& window)
{
    if (!only.isEmpty() && window.name.compare(only, Qt::CaseInsensitive) != 0)
        return true;
    QElapsedTimer t;
    QList<double> openMs;
    QList<Statement> reads;
    for (int i = 0; i < rounds; ++i) {
        const bool last = i == rounds - 1;
        if (last)
            watchStatements([&reads](const QString& sql, const QVariantList& params) {
                if (trace)
                    std::fprintf(stderr, "    %s\n", qPrintable(sql.simplified().left(200)));
                if (isRead(sql))
                    reads.append({sql, params});
            });
        t.start();
        QWidget* w = window.open();
        if (w) {
            w->show();
            QCoreApplication::processEvents();
        }
        openMs << ms(t);
        watchStatements({});
        if (!w) {
            std::fprintf(stderr, "%s %s: the window did not open\n", qPrintable(window.name), qPrintable(engine));
            return false;
        }
        closeWindow(w);
    }
    QList<double> readMs;
    QList<QList<double>> statementMs(reads.size());
    QElapsedTimer one;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        for (qsizetype k = 0; k < reads.size(); ++k) {
            one.start();
            drain(db, reads[k].sql, reads[k].params);
            statementMs[k] << ms(one);
        }
        readMs << ms(t);
    }
    if (trace)
        for (qsizetype k = 0; k < reads.size(); ++k)
            std::fprintf(stderr, "  %7.2f ms  %s\n", median(statementMs[k]), qPrintable(reads[k].sql.simplified().left(160)));
    const double open = median(openMs), bare = median(readMs);
    std::printf("window_%s %s %.1f ms reads %.1f ms ratio %.2f\n", qPrintable(window.name), qPrintable(engine), open,
                bare, open / qMax(bare, 1e-3));
    std::fprintf(stderr, "  %lld statements read\n", qlonglong(reads.size()));
    std::fflush(stdout);
    return true;
}

bool run(Engine engine)
{
    test::TestState ts;
    if (!bench::useFirm(engine))
        return false;
    AppState& a = app();
    for (const char* r : {"Supervisor", "KanEndreKunde", "Kanseperson", "KanseAnlegg", "KanEndreAnlegg", "KanseService",
                          "KanEndreService", "KanSedok", "KanseLeveranse", "KanEndreLeveranse", "KanGodkjenne",
                          "kanfakturere", "kanservicekontrakt", "KanSeAdgangskort", "KanSeAlarmoverføring",
                          "KanEndreAdgangskort", "KanEndreAlarmoverføring", "KanEndredok"})
        a.login.setRight(QString::fromUtf8(r), true);
    registerProgramWindows(a.windows);
    Db& db = a.db();
    const QString engineName = bench::engineName(engine);
    Records r = findRecords(db);
    std::fprintf(stderr, "customer %d, site %d, order %d, person %d, technician %d\n", r.kunde, r.anlegg, r.oppdrag,
                 r.person, r.tekniker);
    bool ok = true;

    // The main window first, on its fullest customer; it stays open behind the others, as it does
    // for a user.
    a.settings->save(QStringLiteral("StartUp"), QStringLiteral("SisteKunde"), QString::number(r.kunde));
    ok = measure(db, engineName, {QStringLiteral("frmKunde"), [] { return registered(WindowNames::frmKunde); }}) && ok;
    QPointer<frmKunde> main = as<frmKunde>(registered(WindowNames::frmKunde));
    if (!main)
        return false;
    main->onProgramEnd = [] {};

    const QList<Window> plain{
        {QStringLiteral("frmPerson"),
         [&] {
             QWidget* w = registered(WindowNames::frmPerson, QStringLiteral("FraKunde"));
             w->setProperty("Tag", QStringLiteral("FraKunde"));
             QMetaObject::invokeMethod(w, "visPerson", Q_ARG(int, r.person));
             return w;
         }},
        {QStringLiteral("frmInstallatør"), [] { return registered(WindowNames::frmInstallatør); }},
        {QStringLiteral("FrmMelding"),
         [&] {
             // The editor of a message, as the person window opens it.
             auto* w = new FrmMelding(r.melding);
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->load();
             return w;
         }},
        {QStringLiteral("Rettigheter"), [] { return registered(WindowNames::Rettigheter); }},
        {QStringLiteral("frmVaktListe"), [] { return registered(WindowNames::frmVaktListe); }},
        {QStringLiteral("NyttOppdrag"), [] { return registered(WindowNames::NyttOppdrag, QStringLiteral("Kunde")); }},
        {QStringLiteral("frmFakturering"), [] { return registered(WindowNames::frmFakturering, QStringLiteral("Kunde")); }},
        {QStringLiteral("frmStatusService"), [] { return registered(WindowNames::frmStatusService); }},
        {QStringLiteral("LiveUpdate"), [] { return registered(WindowNames::LiveUpdate); }},
        {QStringLiteral("frmImport"), [] { return registered(WindowNames::frmImport); }},
        {QStringLiteral("frmAxaptaCust"), [] { return registered(WindowNames::frmAxaptaCust, QStringLiteral("Oppdrag")); }},
    };
    for (const Window& w : plain)
        ok = measure(db, engineName, w) && ok;

    // The technician's window as the technician with the most open orders starts it.
    {
        const int bruker = a.login.AktivBrukerID;
        a.login.AktivBrukerID = r.tekniker;
        ok = measure(db, engineName, {QStringLiteral("frmTeknikker"), [] { return registered(WindowNames::frmTeknikker); }})
          && ok;
        a.login.AktivBrukerID = bruker;
    }

    // The windows of the full site and order, inside a transaction rolled back afterwards.
    if (!db.transaction() || !fill(db, r)) {
        db.rollback();
        return false;
    }
    const QList<Window> full{
        {QStringLiteral("frmOppdrag"),
         [&] {
             auto* w = as<frmOppdrag>(registered(WindowNames::frmOppdrag, QStringLiteral("Kunde")));
             w->HentOppdraget(r.oppdrag);
             return w;
         }},
        {QStringLiteral("frmAnlegg"),
         [&] {
             QWidget* w = registered(WindowNames::frmAnlegg, QStringLiteral("Kunde"));
             w->setProperty("Tag", QStringLiteral("Kunde"));
             QMetaObject::invokeMethod(w, "HentAnlegg", Q_ARG(int, r.anlegg));
             return w;
         }},
        {QStringLiteral("FrmLeveranse"),
         [&] {
             auto* w = as<FrmLeveranse>(registered(WindowNames::FrmLeveranse, QStringLiteral("Anlegg")));
             w->setProperty("Tag", QStringLiteral("Anlegg"));
             w->setProperty("lblAnleggID", r.anlegg);
             w->Hentleverte();
             return w;
         }},
        {QStringLiteral("frmAdgangsKort"),
         [&] {
             auto* w = as<frmAdgangsKort>(registered(WindowNames::frmAdgangsKort));
             w->visBatch(r.adgangskort);
             return w;
         }},
        {QStringLiteral("frmAlarmOverføring"),
         [&] {
             auto* w = as<frmAlarmOverforing>(registered(WindowNames::frmAlarmOverføring));
             w->Start(QString(), r.alarm, r.anlegg);
             return w;
         }},
        {QStringLiteral("frmKostnader"),
         [&] {
             auto* w = as<frmKostnader>(registered(WindowNames::frmKostnader, QStringLiteral("Oppdrag")));
             w->HentBilLagerNr(r.oppdrag);
             return w;
         }},
    };
    for (const Window& w : full)
        ok = measure(db, engineName, w) && ok;
    db.rollback();
    closeWindow(main);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = QString::fromUtf8(argv[i + 1]);
        // Every statement of the measured opening, and each read's time alone, on stderr.
        trace = trace || qstrcmp(argv[i], "--trace") == 0;
        // More openings, for a profiler to see them rather than the search for the records.
        if (qstrcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = qMax(1, QByteArray(argv[i + 1]).toInt());
    }
    return bench::runOnEngines(argc, argv, run);
}
