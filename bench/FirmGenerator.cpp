/*
 * Builds, keeps and opens the firm the benchmarks run on, and offers the timing and memory
 * measures they share. openFirm tries the kept SQLite file or PostgreSQL database first; one that
 * is absent or lacks its completion mark is started again from empty, filled by generate and
 * opened anew. generate draws its values from Gen and sends the rows through Bulk, parent tables
 * first, because later rows name earlier ones by the ID they are expected to have. runOnEngines
 * calls a benchmark once per engine, and the benchmark takes the firm as the program's connection
 * through useFirm.
 */
#include "FirmGenerator.h"

#include "core/AppState.h"

#include "core/db/Db.h"
#include "startup/NewDatabase.h"
#include "schema/SchemaUpgrade.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <malloc.h>

#include <cstdio>

namespace vyra::bench {

namespace {

// Goes unquoted into CREATE and DROP DATABASE, where PostgreSQL folds it to lower case, but is
// used as written when connecting. It must therefore stay a plain lower-case identifier; with the
// size added it becomes, for example, vyra_bench_firm_100000.
const QString kPgDatabase = QStringLiteral("vyra_bench_firm");

// Inserts rows in multi-row statements, many rows per statement, inside the caller's transaction.
class Bulk {
public:
    // Keeps a statement within 500 rows and 30000 placeholders: 15 columns allow 2000 rows by the
    // second limit, so 500 rows and 7500 placeholders are used, and only tables of more than 60
    // columns get smaller batches. The Db is held by reference and must outlive the object.
    Bulk(Db& db, const QString& table, const QStringList& columns)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
        , m_batch(qMax(1, qMin(500, 30000 / int(columns.size()))))
    {
    }
    // Writes the last, incomplete batch. The callers put each Bulk in a block of its own so that
    // this happens before the next table and before the commit.
    ~Bulk() { flush(); }

    // A row needs one value per column, in the order of the column list; the count is not checked
    // here.
    void add(const QVariantList& row)
    {
        for (const QVariant& v : row)
            m_values << m_db.toDbValue(v);
        if (++m_rows == m_batch)
            flush();
    }

    void flush()
    {
        if (m_rows == 0)
            return;
        // A full batch always has the same text, so it is prepared once in m_full and then only
        // bound and run again. A remainder has its own number of rows and is prepared for that
        // count in m_partial. 2000 rows at 500 a batch make four runs of one prepared statement
        // and no remainder.
        QSqlQuery& q = m_rows == m_batch ? m_full : m_partial;
        if (m_rows != m_batch || !m_fullReady) {
            const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                              + QLatin1Char(')');
            const QString sql = QStringLiteral("insert into %1 (%2) values ").arg(m_table, m_columns.join(QLatin1Char(',')))
                              + QStringList(m_rows, one).join(QLatin1Char(','));
            q = QSqlQuery(m_db.qdb());
            // qFatal ends the process, with the transaction uncommitted and no BenchFirm table
            // made, so the next openFirm starts over.
            if (!q.prepare(m_db.translate(sql)))
                qFatal("prepare %s: %s", qPrintable(m_table), qPrintable(q.lastError().text()));
            if (m_rows == m_batch)
                m_fullReady = true;
        }
        for (int i = 0; i < m_values.size(); ++i)
            q.bindValue(i, m_values[i]);
        if (!q.exec())
            qFatal("insert %s: %s", qPrintable(m_table), qPrintable(q.lastError().text()));
        m_values.clear();
        m_rows = 0;
    }

private:
    Db& m_db;
    QString m_table;
    QStringList m_columns;
    int m_batch;
    int m_rows = 0;
    // The waiting rows laid end to end, matching the placeholders by position: with 3 columns the
    // second row starts at index 3.
    QVariantList m_values;
    QSqlQuery m_full;
    QSqlQuery m_partial;
    bool m_fullReady = false;
};

// The lists here are drawn from by position, so adding, removing or moving an entry changes the
// firm that is generated next. A firm already kept does not change.
const QStringList kEtternavn{
    "Hansen", "Johansen", "Olsen", "Larsen", "Andersen", "Pedersen", "Nilsen", "Kristiansen", "Jensen",
    "Karlsen", "Johnsen", "Pettersen", "Eriksen", "Berg", "Haugen", "Hagen", "Johannessen", "Andreassen",
    "Jacobsen", "Dahl", "Jørgensen", "Halvorsen", "Henriksen", "Lund", "Sørensen", "Jakobsen", "Moen",
    "Gundersen", "Iversen", "Strand", "Solberg", "Svendsen", "Eide", "Knutsen", "Martinsen", "Paulsen",
    "Bakken", "Kristoffersen", "Mathisen", "Lie", "Amundsen", "Nguyen", "Rasmussen", "Ali", "Lunde",
    "Solheim", "Berntsen", "Nygård", "Bakke", "Kristensen", "Moe", "Aas", "Ødegård", "Ås", "Øien", "Ære"};
const QStringList kFornavn{"Ole", "Kari", "Per", "Anne", "Lars", "Ingrid", "Jan", "Liv", "Knut", "Berit",
                           "Arne", "Marit", "Bjørn", "Hilde", "Tor", "Åse", "Øystein", "Eva", "Geir", "Sigrid",
                           "Espen", "Nina", "Trond", "Randi", "Morten", "Elin", "Rune", "Tone", "Svein", "Grete"};
const QStringList kSuffiks{"AS", "Eiendom AS", "Sameie", "Borettslag", "Bygg AS", "Elektro AS", "Holding AS",
                           "og Sønn AS", "Regnskap", "Transport AS", "Butikk", "Kiosk", "Barnehage", "Skole"};
const QStringList kGater{"Storgata", "Kirkeveien", "Skolegata", "Parkveien", "Industriveien", "Fjordgata",
                         "Bakkeveien", "Strandveien", "Løkkeveien", "Ålesundgata", "Øvre gate", "Sjøgata"};
const QStringList kKategori{"Privat", "Bedrift", "Borettslag", "Offentlig", "Ikke Spesifisert"};
const QStringList kBransje{"Handel", "Industri", "Bolig", "Kontor", "Helse", "Skole"};
const QStringList kBetegnelse{"Hovedanlegg", "Lager", "Kontor", "Butikk", "Garasje", "Hytte", "Verksted"};
const QStringList kOppdragsType{"Service", "Feilretting", "Installasjon", "Garanti", "Kontroll"};
const QStringList kMottaker{"Securitas", "Alarmsentralen", "Nokas", "G4S", "Vakt og Sikring"};
const QStringList kVarer{"Røykdetektor", "Bevegelsesdetektor", "Sirene", "Batteri 12V", "Sentral",
                         "Kodetastatur", "Magnetkontakt", "Glassbruddsdetektor", "Kamera", "Kabel 10 m"};

// Random values from a seeded generator: the same seed and the same sequence of calls give the
// same values on each run and on both engines.
class Gen {
public:
    explicit Gen(quint32 seed)
        : m_rng(seed)
    {
    }
    // Gives 0 to n - 1, and n must be above zero. Database IDs are therefore drawn as 1 +
    // upto(count).
    int upto(int n) { return int(m_rng.bounded(n)); }
    bool chance(int percent) { return upto(100) < percent; }
    const QString& pick(const QStringList& l) { return l.at(upto(int(l.size()))); }
    // Counts 365 days a year and leaves out leap days, so the range ends a little early:
    // date(2005, 20) reaches from 1 January 2005 to 26 December 2024. About three in ten dates get
    // a time, in quarters from 08:00 to 16:45; the others are at midnight.
    QDateTime date(int fromYear, int years)
    {
        const QDate d = QDate(fromYear, 1, 1).addDays(upto(years * 365));
        return QDateTime(d, chance(30) ? QTime(8 + upto(9), 15 * upto(4)) : QTime(0, 0));
    }
    QString words(int count)
    {
        static const QStringList w{"sjekk", "av", "anlegg", "skift", "batteri", "detektor", "gir", "feil",
                                   "kunde", "ringer", "alarm", "går", "om", "natten", "sone", "3", "dør"};
        QStringList r;
        for (int i = 0; i < count; ++i)
            r << pick(w);
        return r.join(QLatin1Char(' '));
    }

private:
    QRandomGenerator m_rng;
};

// Goes to stderr, which keeps stdout for the benchmark figures. The seconds count from the start
// of the generation, not of the table.
void progress(const char* what, int n, const QElapsedTimer& t)
{
    std::fprintf(stderr, "  %-18s %9d rows  %6.1f s\n", what, n, t.elapsed() / 1000.0);
}

// Expects an empty database. The schema is made first, outside the transaction; then all rows go
// in under one commit, and the completion mark comes last. On false the database may be partly
// filled, and openFirm discards it the next time.
bool generate(Db& db, const FirmSize& s, QString* error)
{
    QElapsedTimer t;
    t.start();
    if (DbError e = createProgramDatabaseTables(db)) {
        *error = e.text;
        return false;
    }
    if (!UpdateSchema(db, 0, error))
        return false;
    progress("schema", 0, t);
    // The fixed seed makes the firm repeatable. An extra or missing draw anywhere below shifts all
    // the values drawn after it.
    Gen g(20240115);
    db.transaction();
    // Emptied first so that the rows inserted below are the only ones in these two tables.
    for (const char* sql : {"delete from Bool", "delete from PostSted"})
        db.exec(QString::fromUtf8(sql));
    db.exec(QStringLiteral("insert into Bool (Verdi, Tekst) values (0, 'Nei')"));
    db.exec(QStringLiteral("insert into Bool (Verdi, Tekst) values (1, 'Ja')"));
    QStringList postnr;
    {
        Bulk b(db, QStringLiteral("PostSted"), {"PostNummer", "PostSted"});
        for (int i = 0; i < 2000; ++i) {
            // Four digits with leading zeros, in steps of four so that none repeats: 0001, 0005
            // and so on to 7997. They are kept in postnr so that customers get only postal codes
            // that exist.
            postnr << QStringLiteral("%1").arg(i * 4 + 1, 4, 10, QLatin1Char('0'));
            b.add({postnr.last(), QStringLiteral("Sted %1").arg(i)});
        }
    }
    {
        // No ID is given here or in the tables below. The later blocks count on the database
        // numbering the rows of an empty table from 1 without gaps, so that 1 + upto(s.kunder)
        // names an existing customer.
        Bulk b(db, QStringLiteral("Kunde"),
               {"Navn", "Adresse", "PostNummer", "Telefon", "Email", "Kategori", "Forsikring", "KundeAnsvarlig",
                "Bransje", "HMS", "Merknader", "Slettet", "Opprettet", "Opprettet_AV"});
        for (int i = 0; i < s.kunder; ++i) {
            const QString navn = g.chance(60) ? g.pick(kFornavn) + QLatin1Char(' ') + g.pick(kEtternavn)
                                              : g.pick(kEtternavn) + QLatin1Char(' ') + g.pick(kSuffiks);
            b.add({navn, g.pick(kGater) + QLatin1Char(' ') + QString::number(1 + g.upto(120)), g.pick(postnr),
                   QString::number(20000000 + g.upto(79999999)), QStringLiteral("post%1@kunde.no").arg(i),
                   g.pick(kKategori), g.chance(20) ? QStringLiteral("Gjensidige") : QString(), g.pick(kFornavn),
                   g.pick(kBransje), g.chance(10) ? g.words(6) : QString(), g.chance(30) ? g.words(12) : QString(),
                   g.chance(2) ? 1 : 0, g.date(2000, 20), QStringLiteral("generator")});
        }
    }
    progress("Kunde", s.kunder, t);
    {
        // The technicians must go in before the contacts: they then hold the IDs from 1 to
        // s.teknikere, which the orders and deliveries draw from.
        Bulk b(db, QStringLiteral("Person"), {"KundeID", "Navn", "PersonType", "Initsialer", "MobilTlf", "Slettet"});
        for (int i = 0; i < s.teknikere; ++i)
            b.add({0, g.pick(kFornavn) + QLatin1Char(' ') + g.pick(kEtternavn), QStringLiteral("S"),
                   QStringLiteral("T%1").arg(i), QString::number(90000000 + i), 0});
        // Each customer gets one contact before any gets a second at random: of 150,000 contacts
        // the first 100,000 go to customers 1 to 100,000 and the other 50,000 are spread. The
        // sites below are dealt out the same way.
        for (int i = 0; i < s.kontakter; ++i)
            b.add({1 + (i < s.kunder ? i : g.upto(s.kunder)), g.pick(kFornavn) + QLatin1Char(' ') + g.pick(kEtternavn),
                   QString(), QString(), QString::number(40000000 + g.upto(9999999)), g.chance(3) ? 1 : 0});
    }
    progress("Person", s.teknikere + s.kontakter, t);
    const int forsteKontakt = s.teknikere + 1;
    Q_UNUSED(forsteKontakt);
    {
        Bulk b(db, QStringLiteral("Anlegg"),
               {"KundeID", "Betegnelse", "NesteBesøk", "Opprettet", "Opprettet_AV", "Slettet", "ÅrligSK",
                "TelefonSupportDag", "Responstid"});
        for (int i = 0; i < s.anlegg; ++i)
            b.add({1 + (i < s.kunder ? i : g.upto(s.kunder)), g.pick(kBetegnelse),
                   g.chance(70) ? QVariant(g.date(2024, 2)) : QVariant(), g.date(2000, 24),
                   QStringLiteral("generator"), g.chance(1) ? 1 : 0, g.chance(40) ? 1 : 0, g.chance(20) ? 1 : 0,
                   g.chance(30) ? QStringLiteral("4 timer") : QString()});
    }
    progress("Anlegg", s.anlegg, t);
    {
        Bulk b(db, QStringLiteral("AlarmOverføring"), {"AnleggsID", "OverførtTil", "OverføringsNummer"});
        // The site is drawn at random, so one may have several transmissions and another none.
        for (int i = 0; i < s.anlegg * 2 / 3; ++i)
            b.add({1 + g.upto(s.anlegg), g.pick(kMottaker), QString::number(1000 + i)});
    }
    progress("AlarmOverføring", s.anlegg * 2 / 3, t);
    {
        Bulk b(db, QStringLiteral("Oppdrag"),
               {"AnleggsID", "OppdragsType", "Utføres", "UtføresTil", "AvtaltTeknikerID", "OppdragBeskrivelse",
                "Merknad", "TeknikerKommentar", "Utført", "UtførtOK", "Godkjent", "Fakturert", "Slettet", "Opprettet",
                "Opprettet_AV"});
        for (int i = 0; i < s.oppdrag; ++i) {
            const QDateTime utfores = g.date(2005, 20);
            // Orders from 1 June 2024 on are never finished, and about one in ten of the earlier
            // ones stays open too. This leaves the firm with both a long history and work ahead.
            const bool ferdig = utfores.date() < QDate(2024, 6, 1) && g.chance(90);
            // Approved and invoiced are drawn separately, and only for finished orders. Of 100
            // finished orders about 90 are approved, and 15 in 100 of those are not invoiced, so
            // some 13 or 14 are left of the kind the invoicing benchmark looks for. The end time
            // equals the start.
            b.add({1 + g.upto(s.anlegg), g.pick(kOppdragsType), utfores, utfores, 1 + g.upto(s.teknikere), g.words(8),
                   g.chance(40) ? g.words(5) : QString(), ferdig ? g.words(10) : QString(),
                   ferdig ? QVariant(utfores.addDays(g.upto(5))) : QVariant(), ferdig ? 1 : 0,
                   ferdig && g.chance(90) ? 1 : 0, ferdig && g.chance(85) ? 1 : 0, g.chance(1) ? 1 : 0,
                   utfores.addDays(-g.upto(60)), QStringLiteral("generator")});
        }
    }
    progress("Oppdrag", s.oppdrag, t);
    {
        Bulk b(db, QStringLiteral("Produkt"), {"ProduktType", "Beskrivelse", "VersjonsNummer"});
        // The 200 products and 50 installers are tied to the ranges the deliveries draw from;
        // change the numbers in both places together.
        for (int i = 0; i < 200; ++i)
            b.add({i % 3 == 0 ? QStringLiteral("detektor") : i % 3 == 1 ? QStringLiteral("sentral")
                                                                         : QStringLiteral("telefon sender"),
                   g.pick(kVarer) + QStringLiteral(" %1").arg(i), QStringLiteral("v%1.%2").arg(1 + i % 4).arg(i % 10)});
        Bulk inst(db, QStringLiteral("Installatør"), {"Navn"});
        for (int i = 0; i < 50; ++i)
            inst.add({g.pick(kEtternavn) + QStringLiteral(" Alarm AS")});
    }
    {
        Bulk b(db, QStringLiteral("Leveranse"),
               {"AnleggsID", "ProduktID", "Antall", "AxaptaVareID", "VareNr", "Beskrivelse", "InstallatørID",
                "InstallertAvID", "InstallertDato", "SerieNummer", "Merknader", "Slettet"});
        for (int i = 0; i < s.leveranser; ++i) {
            // Decides the three ERP fields together, so a delivery has an article ID, number and
            // description or none of them. The quantity is drawn from 0 to 3, so zero occurs.
            const bool erp = g.chance(50);
            b.add({1 + g.upto(s.anlegg), 1 + g.upto(200), g.upto(4), erp ? 5000 + g.upto(3000) : 0,
                   erp ? QStringLiteral("V-%1").arg(g.upto(3000)) : QString(), erp ? g.pick(kVarer) : QString(),
                   1 + g.upto(50), 1 + g.upto(s.teknikere), g.date(2000, 24), QStringLiteral("SN%1").arg(i),
                   g.chance(20) ? g.words(8) : QString(), g.chance(2) ? 1 : 0});
        }
    }
    progress("Leveranse", s.leveranser, t);
    {
        Bulk b(db, QStringLiteral("ServiceMateriell"),
               {"OppdragsID", "Type", "Dato", "VareNr", "Beskrivelse", "Antall", "Pris"});
        // Lines are dealt to orders at random, so many orders have none and others several.
        for (int i = 0; i < s.materiell; ++i)
            b.add({1 + g.upto(s.oppdrag), g.chance(60) ? QStringLiteral("V") : QStringLiteral("T"), g.date(2005, 20),
                   QStringLiteral("V-%1").arg(g.upto(3000)), g.pick(kVarer), 1 + g.upto(5), 100 + g.upto(5000)});
    }
    progress("ServiceMateriell", s.materiell, t);
    {
        Bulk b(db, QStringLiteral("Fil"), {"FileName", "KundeID", "Eier", "FileSize", "Filedate", "Hash"});
        for (int i = 0; i < s.dokumenter; ++i)
            b.add({QStringLiteral("dokument%1.pdf").arg(i), 1 + g.upto(s.kunder), QStringLiteral("generator"),
                   1000 + g.upto(5000000), g.date(2010, 14), QStringLiteral("00000000000000000000000000000000")});
    }
    progress("Fil", s.dokumenter, t);
    // The invoicing benchmark reads its counters from this record and stops when there is none.
    db.exec(QStringLiteral("insert into Firma (Navn, FakturaMappe) values ('Korvane Sikkerhet AS', '/tmp/')"));
    if (!db.commit()) {
        *error = QStringLiteral("commit failed");
        return false;
    }
    // Has to follow the commit, since PostgreSQL refuses VACUUM inside a transaction. CHECKPOINT
    // needs a user with the right to run it; a refusal makes the whole generation fail.
    if (db.engine() == Engine::Postgres) {
        // A firm's server has long vacuumed its tables and written its buffers out. Left to the
        // server, the vacuum of a million fresh rows and the checkpoint after it run in the
        // background of the first benchmarks and slow them.
        for (const char* sql : {"VACUUM (ANALYZE)", "CHECKPOINT"})
            if (DbError e = db.exec(QString::fromLatin1(sql))) {
                *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), e.text);
                return false;
            }
    } else {
        // Gathers the statistics SQLite's planner chooses its indexes by.
        db.exec(QStringLiteral("ANALYZE"));
    }
    // The completion mark, made only after everything else has succeeded. Moving it earlier would
    // let a generation that was cut short pass for a finished firm.
    db.exec(QStringLiteral("create table BenchFirm (Kunder int)"));
    db.exec(QStringLiteral("insert into BenchFirm (Kunder) values (?)"), {s.kunder});
    progress("ready", 0, t);
    return true;
}

// Looks for the table first, so a half-made firm is not asked for a row it lacks. Only the
// customer count is compared, and it alone tells the files and databases apart, so two sizes with
// the same count mean the same firm.
bool complete(Db& db, const FirmSize& s)
{
    return db.tableExists(QStringLiteral("BenchFirm"))
        && db.scalar(QStringLiteral("select Kunder from BenchFirm")).toInt() == s.kunder;
}

// A statement on the PostgreSQL server's maintenance database (CREATE/DROP DATABASE).
bool onServer(const DbParams& p, const QString& sql, QString* error)
{
    const QString name = QStringLiteral("vyra-bench-admin");
    bool ok = false;
    {
        // The inner block matters: the connection and query objects must be gone before
        // removeDatabase, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        // A database cannot be dropped over a connection to itself, nor connected to before it is
        // created, so the statement runs from the one servers normally have.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
        } else {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Figures taken on a server that does not wait for its disk would promise a firm what its own
// server cannot give.
bool durable(Db& db, QString* error)
{
    QStringList off;
    // Only the value "off" is turned down; synchronous_commit has further values, such as "local",
    // and these pass. All settings are read before answering, so the message names each one that
    // is off.
    for (const char* setting : {"fsync", "synchronous_commit", "full_page_writes"})
        if (db.scalar(QStringLiteral("SELECT current_setting('%1')").arg(QString::fromLatin1(setting))).toString()
            == QLatin1String("off"))
            off << QString::fromLatin1(setting);
    if (off.isEmpty())
        return true;
    *error = QStringLiteral("the PostgreSQL server runs with %1 off; benchmarks need a server as PostgreSQL ships "
                            "(bench/run.sh starts one)")
                 .arg(off.join(QStringLiteral(", ")));
    return false;
}

}  // namespace

FirmSize firmSize()
{
    FirmSize s;
    // Gives 0 when the variable is unset or not a number; that and negative values leave the full
    // size.
    const int kunder = qEnvironmentVariableIntValue("VYRA_BENCH_KUNDER");
    if (kunder > 0) {
        // Taken before s.kunder is overwritten, as the other figures scale by it. With 2000
        // customers f is 0.02, which gives 3000 sites and 20,000 orders; fractions are cut off.
        // The technicians are not scaled and stay at 60.
        const double f = double(kunder) / s.kunder;
        s.kunder = kunder;
        s.anlegg = int(s.anlegg * f);
        s.oppdrag = int(s.oppdrag * f);
        s.kontakter = int(s.kontakter * f);
        s.leveranser = int(s.leveranser * f);
        s.materiell = int(s.materiell * f);
        s.dokumenter = int(s.dokumenter * f);
    }
    return s;
}

QString engineName(Engine engine)
{
    return engine == Engine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

std::unique_ptr<Db> openFirm(Engine engine, QString* error, const FirmSize& size)
{
    DbParams p;
    if (engine == Engine::Sqlite) {
        QDir().mkpath(QStringLiteral(VYRA_BENCH_DATA));
        p.engine = Engine::Sqlite;
        p.file = QStringLiteral(VYRA_BENCH_DATA "/firm-%1.sqlite").arg(size.kunder);
        p.createIfMissing = true;
    } else {
        const QString text = qEnvironmentVariable("VYRA_TEST_PG");
        if (text.isEmpty()) {
            *error = QStringLiteral("VYRA_TEST_PG is not set");
            return nullptr;
        }
        p = DbParams::postgresFromText(text);
        // Replaces any database named in VYRA_TEST_PG, so the DROP below reaches only the
        // benchmark's own.
        p.database = QStringLiteral("%1_%2").arg(kPgDatabase).arg(size.kunder);
    }
    // On a first run the first pass generates the firm and lets its connection go, and the second
    // opens it again, finds it complete and returns it. A kept firm is returned in the first pass.
    // *error may hold text from a failed step although a firm is returned, so callers must test
    // the pointer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Db> db = Db::open(p, error);
        if (db && engine == Engine::Postgres && !durable(*db, error))
            return nullptr;
        // A firm generated by an older build takes the newer schema steps, as at a program start.
        if (db && complete(*db, size))
            return UpdateSchema(*db, 0, error) ? std::move(db) : nullptr;
        // Closes the connection before the file is removed or the database dropped; PostgreSQL
        // will not drop a database that is in use.
        db.reset();
        // Missing or half-made: start from an empty database.
        if (engine == Engine::Sqlite) {
            QFile::remove(p.file);
        } else {
            // The result is passed over: if the old database is still there, CREATE fails and
            // reports it.
            onServer(p, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(p.database), error);
            if (!onServer(p, QStringLiteral("CREATE DATABASE %1").arg(p.database), error))
                return nullptr;
        }
        std::fprintf(stderr, "Generating the benchmark firm on %s\n", qPrintable(engineName(engine)));
        db = Db::open(p, error);
        // When the database did not exist above, this is the first connection to it, so the
        // settings are tested here before the long generation starts.
        if (db && engine == Engine::Postgres && !durable(*db, error))
            return nullptr;
        if (!db || !generate(*db, size, error))
            return nullptr;
    }
    return Db::open(p, error);
}

bool useFirm(Engine engine, const FirmSize& size)
{
    QString error;
    // The benchmarks and the windows they open reach the firm through app(). On failure the
    // connection is left null.
    app().DbConnection = openFirm(engine, &error, size);
    if (!app().DbConnection)
        std::fprintf(stderr, "%s: %s\n", qPrintable(engineName(engine)), qPrintable(error));
    return app().DbConnection != nullptr;
}

// Takes a copy, so sorting leaves the caller's order alone. The values 4, 1, 3, 2 give 2.5, the
// mean of the middle two; an empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void drain(Db& db, const QString& sql, const QVariantList& params, QVariant* first)
{
    QSqlQuery q = db.query(sql, params);
    bool firstRow = true;
    // The column count once: the PostgreSQL driver builds the whole record on every call.
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c).toString();
        // Keeps the value as the driver gave it, not its text. With no rows *first is left
        // untouched, so the caller must set it beforehand.
        if (firstRow && first)
            *first = q.value(0);
        firstRow = false;
    }
}

double ms(const QElapsedTimer& t)
{
    // Uses nanoseconds to keep the fraction, since elapsed() gives whole milliseconds only.
    return t.nsecsElapsed() / 1e6;
}

// Gives 0 when the file cannot be opened or has no such line.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Read in one go, because files under /proc report a size of 0 and a loop on atEnd() would
    // stop at once. From "VmHWM: 5120 kB" the first word after the label, 5120, is taken.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    // Must come before the reset: the new mark starts at the present resident size, so pages freed
    // but still held would count in it.
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Tells Linux to set the mark back. If the file cannot be opened the old mark stays, and the
    // next reading covers the time before as well.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The figure includes what was already resident when the call began; it is not the growth alone.
long peakKbOf(const std::function<void()>& call)
{
    resetPeak();
    call();
    return peakKb();
}

int runOnEngines(int argc, char** argv, const std::function<bool(Engine)>& run)
{
    // Qt picks its platform when the QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    readLocalTimeZoneOnce();  // as the program starts
    QApplication a(argc, argv);
    bool ok = run(Engine::Sqlite);
    // run stands before ok in the expression so that PostgreSQL is measured even when SQLite
    // failed; either failure makes the exit code 1.
    if (!qEnvironmentVariable("VYRA_TEST_PG").isEmpty())
        ok = run(Engine::Postgres) && ok;
    return ok ? 0 : 1;
}

}  // namespace vyra::bench
