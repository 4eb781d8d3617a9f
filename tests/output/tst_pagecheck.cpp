// Every printout of the program as a reader reads it: each is drawn through the routine its window
// calls, from a firm's data that fills every column to the width its field allows, with page head
// and foot as the window stamps them, and read with the generic page check (support/PageCheck.h):
// no two texts overlap, no rule or picture crosses a text, no text leaves the printable area.
// Pictures of the pages go to the test output folder.
// CTest runs the program twice: at the program font, and with it in Liberation Sans.

#include "admin/AdminData.h"
#include "admin/VaktListe.h"
#include "booking/Arbeidsordre.h"
#include "booking/BookeBok.h"
#include "core/AppState.h"
#include "core/Penger.h"
#include "core/db/Db.h"
#include "customers/CustomerReports.h"
#include "documents/FileStore.h"
#include "support/ErpFixture.h"
#include "invoicing/FakturaRapport.h"
#include "invoicing/StatusService.h"
#include "output/Arbeidsseddel.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"
#include "people/Meldinger.h"
#include "sites/SiteCodes.h"
#include "support/Doubles.h"
#include "support/PageCheck.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QTableWidget>
#include <QTest>
#include <functional>

using namespace vyra;
using namespace vyra::test;

namespace {

// A text of exactly n characters of wide letters, as a field full to its size holds.
QString full(const QString& start, int n, const QString& wide = QStringLiteral("WMØÅ mwæ "))
{
    // The filler is picked by the text's present length, not from its own start. full("5003", 10)
    // begins as "5003 " with five characters, so the first one added is wide.at(5), and the result
    // is "5003 mwæ W". As the same arguments give the same text, a call elsewhere can repeat a
    // seeded value.
    QString t = start + QLatin1Char(' ');
    // The modulo needs a wide that is not empty as soon as the start is shorter than n.
    while (t.size() < n)
        t += wide.at(t.size() % wide.size());
    // This cuts only when start and its blank are already longer than n; otherwise the loop
    // stopped at exactly n.
    return t.left(n);
}

// The firm's logos the printouts are checked with: a common one, a wide banner, a tall emblem and
// a logo twenty times as tall as it is wide.
QImage lagLogo(int bredde, int hoyde)
{
    QImage img(bredde, hoyde, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels, so it must be filled before it is saved
    // or drawn.
    img.fill(QColor(20, 60, 140));
    return img;
}
// The names become part of the test row's tag, and so of each finding. The list is built once, on
// the first call, and handed out by reference.
const QList<QPair<const char*, QImage>>& logoer()
{
    static const QList<QPair<const char*, QImage>> l{{"common logo", lagLogo(240, 120)},
                                                      {"wide logo", lagLogo(2000, 200)},
                                                      {"tall logo", lagLogo(300, 400)},
                                                      {"very tall logo", lagLogo(150, 3000)}};
    return l;
}
// The logo of the case that runs.
QImage gjeldendeLogo = lagLogo(240, 120);

// Read at the moment a printout is drawn, so gjeldendeLogo has to be set before draw() is called.
// The caller gets its own QImage and cannot change the current logo through it.
QImage logo()
{
    return gjeldendeLogo;
}

// Puts each finding on a warning line of its own and returns only the count for the failure
// message, so a page with many findings stays readable. The bytes belong to the returned array:
// use constData() within the same expression.
QByteArray report(const QStringList& findings)
{
    for (const QString& f : findings)
        qWarning().noquote() << f;
    return QStringLiteral("%1 finding(s), listed above").arg(findings.size()).toUtf8();
}

// The reference points into the preview window and holds only as long as that window does.
// closePreview() ends it after each row.
const PageDocument& preview()
{
    return *frmVisSide::get()->VSPrinter1;
}

}  // namespace

// One database is seeded in initTestCase() and shared by all rows; only the stored logo is
// replaced from row to row. A printout added here must therefore leave the seeded data as it found
// it, or the rows after it read something else.
class TstPageCheck : public QObject, public ProgramFixture {
    Q_OBJECT

    qint64 kundeId = 0;
    // Set while seeding and read later by the printouts, which get the test object as their
    // argument. Zero until seed() has run.
    int teknikerId = 0;
    qint64 oppdragId = 0;  // a work order with every field of its paper and its sheet full

    // Builds the INSERT from the column list: two columns give "(PostNummer, PostSted) VALUES (?,
    // ?)". Values are bound, but table and column names go into the SQL as they stand, so pass
    // only constants there. The result serves the callers as the new row's ID.
    qint64 add(const QString& table, const QList<QPair<QString, QVariant>>& cols)
    {
        QStringList names, marks;
        QVariantList values;
        for (const auto& c : cols) {
            names << c.first;
            marks << QStringLiteral("?");
            values << c.second;
        }
        // One arg() call with three strings replaces the markers in a single pass, so a percent
        // sign in an inserted name is not taken for a marker.
        return seedInsert(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          values);
    }

    // The first customer's response times as typed, as long as the contract column is wide and a
    // little longer, the others' full.
    static QString responstid(int kunde, int anlegg)
    {
        // Three cases come out of this: the first customer's sites 0 and 1 get texts of 31 and 41
        // characters, and its site 2 and the other customers' sites get 50.
        if (kunde > 0 || anlegg > 1)
            return full("4 timer", 50);
        return anlegg == 0 ? QStringLiteral("4 timer hverdager, 8 timer helg")
                           : QStringLiteral("4 timer hverdager, 8 timer helg og høytid");
    }

    // Customers, sites, contacts, products, orders and technicians with every text field full.
    void seed()
    {
        // All dates are counted from the program's clock, which initTestCase() has set to 18
        // September 2024 09:00. The pages thus have the same dates on whatever day the test runs.
        const QDateTime now = app().clock->now();
        add(QStringLiteral("PostSted"), {{"PostNummer", "5003"}, {"PostSted", full("BERGEN", 30)}});
        add(QStringLiteral("Firma"), {{"Navn", full("Alarmservice", 50)}});
        // The technician comes before the orders and the duty list, since both store this ID.
        teknikerId = int(add(QStringLiteral("Person"),
                             {{"Navn", full("Tekniker Kristine", 50)}, {"PersonType", "S"},
                              {"ArbeidsSted", full("Bergen", 50)}, {"Initsialer", "WMWM"}, {"Telefon", full("22", 20)},
                              {"AlternativTlf", full("23", 20)}, {"MobilTlf", full("900", 20)}, {"Slettet", 0}}));
        const qint64 sentral = add(QStringLiteral("Produkt"),
                                   {{"ProduktType", "Sentral"}, {"Beskrivelse", full("Sentral WM-9000", 50)}});
        const qint64 sender = add(QStringLiteral("Produkt"),
                                  {{"ProduktType", "Telefon Sender"}, {"Beskrivelse", full("Sender", 50)}});
        const qint64 detektor = add(QStringLiteral("Produkt"),
                                    {{"ProduktType", "Detektor"}, {"Beskrivelse", full("Detektor", 50)}});
        // Three customers with three sites each make 9 sites. With two orders a site that is 18
        // orders, before seedWorkOrder() adds one more.
        for (int k = 0; k < 3; ++k) {
            const qint64 kunde = add(QStringLiteral("Kunde"),
                                     {{"Navn", full(QStringLiteral("Kunde %1").arg(k), 50)},
                                      {"Kategori", full("PR1", 50)}, {"Adresse", full("Storgata 100", 50)},
                                      {"PostBoks", full("Postboks", 30)}, {"PostNummer", "5003"},
                                      {"Telefon", full("55", 20)}, {"KundeNummer", full("10", 50)}, {"Slettet", 0}});
            // Only the first customer's ID is kept: seedWorkOrder() looks up its site by it, and
            // the service history is printed for it.
            if (k == 0)
                kundeId = kunde;
            for (int p = 0; p < 2; ++p)
                add(QStringLiteral("Person"), {{"KundeID", kunde}, {"Navn", full("Kontakt Person", 50)},
                                               {"Telefon", full("22", 20)}, {"MobilTlf", full("900", 20)},
                                               {"Endret", now.addDays(-p)}, {"Slettet", 0}});
            for (int a = 0; a < 3; ++a) {
                // The third has no service contract.
                const int kontrakt = a < 2 ? 1 : 0;
                // The next visit is a date at midnight, 28 September 2024 here. The codes are
                // numbers of five nines or nearly so, to take up their columns' width.
                const qint64 anlegg = add(
                    QStringLiteral("Anlegg"),
                    {{"KundeID", kunde}, {"Betegnelse", full("Alarm anlegg", 50)}, {"ÅrligSK", kontrakt},
                     {"FGKontroll", kontrakt},
                     {"NesteBesøk", QDateTime(now.date().addDays(10), QTime(0, 0))}, {"Slettet", 0},
                     {"Responstid", responstid(k, a)},
                     {"LandKode", 47999}, {"InstKode", 99999}, {"KundeKode", 99999}});
                // The detector is listed twice on purpose, so a site has two deliveries of the
                // same product and four in all.
                for (qint64 produkt : {sentral, sender, detektor, detektor})
                    add(QStringLiteral("Leveranse"), {{"AnleggsID", anlegg}, {"ProduktID", produkt}});
                // Planned for 15 and 14 September and done on the 16th, with UtførtOK still 0.
                for (int o = 0; o < 2; ++o)
                    add(QStringLiteral("Oppdrag"),
                        {{"AnleggsID", anlegg}, {"Utføres", now.addDays(-3 - o)}, {"Utført", now.addDays(-2)},
                         {"AvtaltTeknikerID", teknikerId}, {"UtførtOK", 0}, {"OppdragsType", full("Service", 50)},
                         {"OppdragBeskrivelse", full("Bytte batteri og teste alle soner", 400)},
                         {"TeknikerKommentar", full("Utført uten anmerkning", 400)},
                         {"Tidsrom", full("08-16", 20)}, {"Slettet", 0}});
            }
        }
        // Logins from 07:00:00 to 07:00:02 and logouts from 09:00:00 back to 08:59:58, so no two
        // rows are alike. OK goes 0, 1, 0, which puts both values in the log.
        for (int i = 0; i < 3; ++i)
            add(QStringLiteral("UserLog"),
                {{"Opprettet", now.addSecs(-7200 + i)}, {"LogOut", now.addSecs(-i)},
                 {"Username", full("administrator", 30)}, {"OK", i % 2}});
        // Has to follow the customer loop, because it searches for the first site through kundeId.
        seedWorkOrder(now);
        for (int w = 1; w <= 25; ++w)
            add(QStringLiteral("vaktListe"), {{"År", 2024}, {"Uke", w}, {"Vakt", teknikerId}, {"Reserve", teknikerId}});
    }

    // The firm's every field and logo, and one more order on the first customer's first site, whose
    // two orders before it are its history: every field the work order and the work sheet print,
    // full, with material lines and an invoicing customer of the ERP system.
    void seedWorkOrder(const QDateTime& now)
    {
        // lagreLogo() stores the picture under the name logo.png, the same name the UPDATE below
        // writes to Logo2. Later rows replace the stored picture but keep the name, so the Firma
        // row needs no change.
        lagreLogo(logo());
        // The work order's paper sets the firm's lines 4 mm apart in 11 points, where the ring of an
        // Å under a descender touches it: the firm's fields are filled with wide letters that have no
        // accents.
        const QString plain = QStringLiteral("WMWM mwm ");
        // There is no WHERE, so this fills the Firma row that seed() inserted. That row must exist
        // by now, as an UPDATE that meets no row is no error.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Firma SET Logo2 = 'logo.png', Navn = ?, Adresse = ?, Post = ?, "
                                          "Telefon = ?, Fax = ?, Email = ?, BankGiro = ?, MVAno = ?"),
                           {full("Alarmservice", 50, plain), full("Storgata 1", 50, plain),
                            full("5003 BERGEN", 50, plain), full("55", 20, plain), full("56", 20, plain),
                            full("post@alarm.no", 50, plain), full("1234", 20, plain), full("NO 987", 20, plain)}));
        // The lowest ID is the site inserted first, the one with a = 0, which has a service
        // contract.
        const QVariant anlegg = db().scalar(QStringLiteral("SELECT MIN(ID) FROM Anlegg WHERE KundeID = ?"), {kundeId});
        QVERIFY(!db().exec(QStringLiteral("UPDATE Anlegg SET Dokumentasjon = ?, NesteAkkskift = ? WHERE ID = ?"),
                           {full("Perm", 50), QDateTime(now.date().addMonths(6), QTime(0, 0)), anlegg}));
        add(QStringLiteral("AlarmOverføring"), {{"AnleggsID", anlegg}, {"OverførtTil", full("Alarmstasjon", 50)}});
        // A note as an office writes it: a few lines, the last long.
        const QString merknad = full("Ring", 60) + QStringLiteral("\r\n") + full("Nøkkel", 60) + QStringLiteral("\r\n")
                                + full("Hund", 280);
        // Planned for the next day and without a done date, unlike the two earlier orders on the
        // site. AxaptaKunde 5900 must stay equal to the recid that the "Arbeidsseddel" printout
        // inserts in custtable, or the sheet has no invoicing customer to find.
        oppdragId = add(QStringLiteral("Oppdrag"),
                        {{"AnleggsID", anlegg}, {"Opprettet", now.addDays(-1)}, {"Opprettet_AV", full("Kontor", 50)},
                         {"Utføres", QDateTime(now.date().addDays(1), QTime(0, 0))}, {"AvtaltTeknikerID", teknikerId},
                         {"OppdragsType", full("Service", 50)}, {"Tidsrom", full("08-16", 20)},
                         {"Merknad", merknad},
                         {"OppdragBeskrivelse", full("Bytte batteri", 200) + QStringLiteral("\r\n")
                                                    + full("Teste alle soner", 200)},
                         {"TeknikerKommentar", full("Utført", 400)}, {"FAtt", full("Vaktmester", 30)},
                         {"FattTlf", full("22", 30)}, {"FNavn", full("Regnskap", 30)}, {"AxaptaKunde", 5900},
                         {"UtførtOK", 0}, {"Slettet", 0}});
        // Types V and T take turns, six lines of each, starting with V. The price is negative so
        // that the minus sign takes its room as well.
        for (int l = 0; l < 12; ++l)
            add(QStringLiteral("ServiceMateriell"),
                {{"OppdragsID", oppdragId}, {"Type", l % 2 ? "T" : "V"}, {"Dato", now}, {"VareNr", full("WM", 50)},
                 {"Beskrivelse", full("Batteri", 100)}, {"Serienummer", full("SN", 100)}, {"Antall", 99999.5},
                 {"Pris", -99999999.99}, {"Merknad", full("Byttet", 400)}});
    }

    // Shared by "Tvilsomme oppdrag" and "Faktura Batch", so both lists are tried with the same
    // wide rows.
    static QList<RapportRad> rapportRader()
    {
        QList<RapportRad> rader;
        // The numbers run from 9999990 to 10000049: the first ten rows have seven digits and the
        // remaining fifty have eight.
        for (int i = 0; i < 60; ++i)
            rader << RapportRad{QString::number(9999990 + i), full("Kunde", 50), full("Service", 50),
                                beløpTekst(-9999999999)};
        return rader;
    }

    // Every printout of the program, by the name its findings carry; each draws and returns its
    // pages as the window that prints it leaves them.
    struct Printout {
        // The name is also the key in forventetTittel(). Change it in both places, since a name
        // not found there just means that no title is checked.
        const char* name;
        // Returns null when the printout could not be prepared, which pagesReadWhole() takes as a
        // failure. Otherwise the pages belong to the preview window or to the static document in
        // printouts(), not to the caller.
        std::function<const PageDocument*(TstPageCheck&)> draw;
    };
    // The list is made anew at each call but in the same order, which matters because a test row
    // carries only the index. Some entries print to the preview window and return its pages; the
    // others draw through own() on a document kept here.
    static QList<Printout> printouts()
    {
        // Both are static because the returned pointer is read after the lambda has ended. There
        // is one document for all the own() printouts, so the next draw replaces the pages of the
        // one before.
        static QImage holder;
        static PageDocument doc;
        const auto own = [](const QString& title, const std::function<void(PageDocument&)>& draw) {
            // Starts from an empty document, otherwise the pages of the former printout would
            // still be there.
            doc = PageDocument();
            draw(doc);
            holder = logo();
            // Null and empty differ here: QString() leaves the pages as the routine drew them,
            // while an empty literal would still stamp a head and foot. Stamping comes after
            // drawing because the page count is not known earlier.
            if (!title.isNull())
                PrintHeadAndFoot(doc, holder, title, 1, doc.pageCount());
            return &doc;
        };
        return {
            {"Kunde Liste",
             [](TstPageCheck& t) {
                 // The answers are queued before the call, as the routine asks its questions while
                 // it runs and takes them from the test double.
                 t.answer({"*", "*"});
                 SkrivKundeliste();
                 return &preview();
             }},
            {"Servicekontrakt 0",
             [](TstPageCheck& t) {
                 t.answer({"*", "*"});
                 SkrivKunderMedServicekontrakt(QStringLiteral("0"));
                 return &preview();
             }},
            {"Servicekontrakt 1",
             [](TstPageCheck& t) {
                 t.answer({"*", "*"});
                 SkrivKunderMedServicekontrakt(QStringLiteral("1"));
                 return &preview();
             }},
            {"Servicekontrakt 2",
             [](TstPageCheck& t) {
                 t.answer({"*", "*"});
                 // This variant has no entry in forventetTittel(), so it is held to the page check
                 // but not to a title.
                 SkrivKunderMedServicekontrakt(QStringLiteral("2"));
                 return &preview();
             }},
            {"Neste SK besok",
             [](TstPageCheck& t) {
                 t.answer({"*", "*"});
                 SkrivNesteSKBesøk();
                 return &preview();
             }},
            {"Anlegg",
             [](TstPageCheck& t) {
                 t.answer({"*"});
                 SkrivAnlegg();
                 return &preview();
             }},
            {"Service historie",
             [](TstPageCheck& t) {
                 // Name, address and box are built with the same arguments as in seed(), so they
                 // equal the stored fields of the first customer.
                 SkrivServiceHistorie(ServiceHistoryCustomer{int(t.kundeId), full("Kunde 0", 50),
                                                             full("Storgata 100", 50), full("Postboks", 30), "5003"});
                 return &preview();
             }},
            {"Ikke leverte arbeidssedler",
             [](TstPageCheck&) {
                 SkrivIkkeLeverteArbeidssedler();
                 return &preview();
             }},
            {"Login Log",
             [own](TstPageCheck&) {
                 // The drawing lambdas return void because QVERIFY leaves its function with a
                 // plain return. A failure here is recorded, but it ends only the lambda, and
                 // own() goes on to stamp the pages.
                 return own(QStringLiteral("Login Log"), [](PageDocument& d) { QVERIFY(SkrivLoginLog(d)); });
             }},
            {"Vaktliste",
             [own](TstPageCheck& t) {
                 return own(QString(), [&t](PageDocument& d) {
                     QVERIFY(SkrivVaktliste(d, 2024, 1, nullptr, t.ts->clock->current.date()) > 0);
                 });
             }},
            {"Oversikt Anleggs Koder",
             [](TstPageCheck&) {
                 QTableWidget grid;
                 // A result that counts as true means the list could not be filled. The cast gives
                 // both returns the same type, which a lambda without a stated return type needs.
                 if (fyllKodeListe(&grid))
                     return static_cast<const PageDocument*>(nullptr);
                 SkrivKodeListe(&grid);
                 return &preview();
             }},
            {"Booke Bok",
             [own](TstPageCheck&) {
                 return own(QString(), [](PageDocument& d) {
                     QString hode[6];
                     // Index 0 stays empty as it stands over the technician's name; the five days
                     // use 1 to 5, giving "Onsdag 21 sep." to "Onsdag 25 sep.".
                     for (int c = 1; c < 6; ++c)
                         hode[c] = QStringLiteral("Onsdag %1 sep.").arg(20 + c);
                     QList<BookeUtskriftRad> rader;
                     for (int r = 0; r < 12; ++r) {
                         BookeUtskriftRad rad;
                         rad.celler[0] = full("Tekniker", 50);
                         for (int c = 1; c < 6; ++c)
                             rad.celler[c] = full("08-16-Kunde", 60) + QStringLiteral("\r\n") + full("17-Kveld", 60);
                         // Must agree with the cells above, each of which is two texts of 60
                         // characters with one line break between them.
                         rad.linjer = 2;
                         rader << rad;
                     }
                     SkrivBookebok(d, hode, rader);
                 });
             }},
            {"Meldingsstatistikk",
             [own](TstPageCheck&) {
                 return own(full("Tekniker", 50), [](PageDocument& d) {
                     QList<MeldingStatAar> aarene;
                     for (int aar = 2020; aar <= 2024; ++aar) {
                         MeldingStatAar a{aar, {}};
                         for (const char* type : {"Ferie", "Sykdom", "Kurs"}) {
                             // The round brackets matter: QVector<int>(12, 31) is twelve elements
                             // of 31, whereas braces would make a list of the two numbers 12 and
                             // 31.
                             MeldingStatRad rad{full(QString::fromLatin1(type), 30), 365, QVector<int>(12, 31)};
                             a.rader << rad;
                         }
                         aarene << a;
                     }
                     TegnMeldingStatistikk(d, aarene);
                 });
             }},
            {"Tvilsomme oppdrag",
             [own](TstPageCheck&) {
                 return own(QString(), [](PageDocument& d) {
                     QImage l = logo();
                     tegnTvilsommeOppdrag(d, l, rapportRader());
                 });
             }},
            {"Faktura Batch",
             [own](TstPageCheck& t) {
                 return own(QString(), [&t](PageDocument& d) {
                     QImage l = logo();
                     // The path comes to 137 characters: 13 for the folder, 120 for the filled
                     // name and 4 for the ending.
                     tegnBatch(d, l, 99999, QStringLiteral("/srv/faktura/") + full("eksport", 120) + ".txt",
                               rapportRader(), full("Ola Kontor", 50), t.ts->clock->now());
                 });
             }},
            {"Arbeidsordre",
             [own](TstPageCheck& t) {
                 return own(QString(), [&t](PageDocument& d) {
                     ArbeidsordreFeil feil;
                     const std::optional<ArbeidsordreRad> ordre = LesArbeidsordre(t.db(), int(t.oppdragId), &feil);
                     // Ends the lambda when the order could not be read, before *ordre is used
                     // below. The same feil object carries the error text of both reading and
                     // drawing.
                     QVERIFY2(ordre, qPrintable(feil.error.text));
                     QString navn;
                     // The form counts from the corner of the printable area.
                     QVERIFY2(SkrivOppdrag(d, *ordre, QPointF(kUnprintableEdge, kUnprintableEdge), &navn, &feil),
                              qPrintable(feil.error.text));
                 });
             }},
            {"Arbeidsseddel",
             [](TstPageCheck& t) {
                 QString error;
                 // A fixture of its own each time the sheet is drawn (once for each logo).
                 static int utgave = 0;
                 // The ERP connection exists only for this printout. The counter gives each
                 // drawing a new file, erp-1.db, erp-2.db and so on, so the fixed recid 5900 is
                 // not inserted twice in the same database.
                 app().ErpConnection = openErpFixture(
                     QDir(t.ts->dir.path()).filePath(QStringLiteral("erp-%1.db").arg(++utgave)), &error);
                 if (!app().ErpConnection) {
                     qWarning() << error;
                     return static_cast<const PageDocument*>(nullptr);
                 }
                 // The address is one field with two line breaks, giving three lines of 80
                 // characters each.
                 const DbError e = app().ErpConnection->exec(
                     QStringLiteral("INSERT INTO custtable (recid, accountnum, name, address, zipcode, custgroup, "
                                    "dataareaid) VALUES (5900, ?, ?, ?, ?, '10', 'JWF')"),
                     {full("100", 20), full("Regnskap Faktura", 60),
                      full("Postboks", 80) + QStringLiteral("\n") + full("Storgata", 80) + QStringLiteral("\n")
                          + full("Bygg", 80),
                      full("5003", 10)});
                 // A failed insert is only logged, and the sheet is drawn all the same.
                 if (e)
                     qWarning() << e.text;
                 SkrivArbeidsseddel(int(t.oppdragId));
                 // Closed before the next row, so the other printouts run without an ERP
                 // connection. The pages are already in the preview window by then.
                 app().ErpConnection.reset();
                 return &preview();
             }},
            {"Status",
             [own](TstPageCheck&) {
                 return own(QString(), [](PageDocument& d) {
                     QImage l = logo();
                     StatusUtskrift liste;
                     // Headings, cells and widths go together by position. There are ten of each,
                     // and a column added to one has to be added to all three.
                     liste.hoder = {"ID", "Kunde", "Anlegg", "Beskrivelse", "Utføres", "Tekniker", "Type", "Utført",
                                    "Kommentar", "OK"};
                     for (int i = 0; i < 40; ++i)
                         liste.rader << QStringList{"9999999",          full("Kunde", 50), full("Anlegg", 50),
                                                    full("Beskrivelse", 400), "31.12.2024 23:59", full("Tekniker", 50),
                                                    full("Service", 50), "31.12.2024 23:59", full("Kommentar", 400),
                                                    "Nei"};
                     liste.bredder = {60, 150, 150, 300, 100, 120, 100, 100, 300, 40};
                     tegnStatusliste(d, l, liste);
                 });
             }},
        };
    }

    void answer(const QStringList& inputs)
    {
        // Answers that an earlier routine did not ask for are dropped first; left in the queue,
        // they would be given to this one's questions.
        ts->messages->inputs.clear();
        for (const QString& i : inputs)
            ts->messages->inputs.enqueue(i);
    }
    static void closePreview()
    {
        // Asks for a loaded window rather than get(), so that cleaning up does not bring one into
        // being.
        if (frmVisSide* w = frmVisSide::loaded())
            w->close();
        // Deletions put off with deleteLater() wait for the event loop. Sending them now lets the
        // old window go before the next row asks for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // The order counts: the database must be open and the clock set before seed(), which writes to
    // the one and reckons its dates from the other.
    void initTestCase()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        ts->clock->current = QDateTime(QDate(2024, 9, 18), QTime(9, 0));
        app().login.AktivBrukerNavn = full("kari nordmann", 50);
        seed();
    }
    // The preview goes first, while the database it may have been filled from is still open.
    void cleanupTestCase()
    {
        closePreview();
        endProgramDb();
    }
    // pagesReadWhole() requires that no message was shown, so what an earlier row left must not be
    // counted against this one.
    void init() { ts->messages->shown.clear(); }
    void cleanup() { closePreview(); }

    // The head's title of a printout whose title fits its line; empty for the others.
    QString forventetTittel(const char* printout) const
    {
        // The keys are the names in printouts(). The work sheet's title holds the order's ID,
        // which is known only after seeding, so the table is built at each call.
        const QHash<QString, QString> titler{
            {QStringLiteral("Kunde Liste"), QStringLiteral("Kunde Liste")},
            {QStringLiteral("Servicekontrakt 0"), QStringLiteral("Kunder Uten ServiceKontrakt")},
            {QStringLiteral("Servicekontrakt 1"), QStringLiteral("Kunder Med ServiceKontrakt")},
            {QStringLiteral("Tvilsomme oppdrag"), QStringLiteral("Oppdrag uten Oppdragstype 'Faktureres'")},
            {QStringLiteral("Faktura Batch"), QStringLiteral("Faktura Batch nr: 99999")},
            {QStringLiteral("Arbeidsseddel"), QStringLiteral("Oppdrag: %1").arg(oppdragId)},
            {QStringLiteral("Status"), QStringLiteral("Status")}};
        return titler.value(QString::fromLatin1(printout));
    }

    // The firm's stored logo, as the printouts that read it find it.
    void lagreLogo(const QImage& bilde)
    {
        // The contents go before the Fil rows: the subquery finds them through those rows, and in
        // the opposite order it would match nothing and leave the contents behind.
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM FilData WHERE FilID IN (SELECT ID FROM Fil WHERE FeltNavn = 'Logo2')")));
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM Fil WHERE FeltNavn = 'Logo2'")));
        const QString png = QDir(ts->dir.path()).filePath(QStringLiteral("logo.png"));
        QVERIFY(bilde.save(png));
        // The picture is read back from the file saved just above, and a result above zero counts
        // as stored.
        QVERIFY(LagreFilIBasen(png, QStringLiteral("logo.png"), QStringLiteral("Logo2"), db(), false) > 0);
    }

    // Crosses the printouts with the logos, 18 times 4, which makes 72 rows with tags such as
    // "Kunde Liste, wide logo". The row holds an index rather than the Printout itself, whose
    // std::function is no ready-made test data type.
    void pagesReadWhole_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QImage>("firmaLogo");
        const QList<Printout> all = printouts();
        for (const auto& [navn, bilde] : logoer())
            for (int i = 0; i < all.size(); ++i)
                QTest::addRow("%s, %s", all.at(i).name, navn) << i << bilde;
    }
    void pagesReadWhole()
    {
        QFETCH(int, which);
        QFETCH(QImage, firmaLogo);
        const Printout p = printouts().at(which);
        // The logo is set in three places, as printouts get it by different ways: this variable
        // for logo(), the database for those that read the firm's stored file, and Picture1 for
        // the preview window. All three must be in place before draw().
        gjeldendeLogo = firmaLogo;
        lagreLogo(firmaLogo);
        frmVisSide::get()->Picture1 = logo();
        const PageDocument* doc = p.draw(*this);
        QVERIFY(doc);
        QVERIFY(doc->pageCount() >= 1);
        // A message shown while drawing fails the row even when the pages look right, and its text
        // becomes the failure message.
        QVERIFY2(ts->messages->texts().isEmpty(), qPrintable(ts->messages->texts().join('|')));
        const QStringList findings = checkPages(*doc, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
        // The head's title shows whole beside any logo.
        const QString tittel = forventetTittel(p.name);
        // Goes through all the pages from 1, so a title that is missing or cut on a later page is
        // found too.
        if (!tittel.isEmpty())
            for (int n = 1; n <= doc->pageCount(); ++n)
                QVERIFY2(doc->pageTexts(n).contains(tittel), qPrintable(QStringLiteral("page %1 without \"%2\"").arg(n).arg(tittel)));
    }

    // The check itself: a text over another, a rule through a text, a text off the paper.
    void checkFindsFaults_data()
    {
        // Each row names one fault and the single finding it must give; "none" expects an empty
        // list. The fault's text is compared literally in checkFindsFaults(), where a misspelt one
        // would draw a page without that fault.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("finding");
        QTest::newRow("none") << "" << "";
        QTest::newRow("text over text") << "text" << "test page 1: \"Kunde\" overlaps \"Oppdrag nr:\"";
        QTest::newRow("text against text on its line") << "touch" << "test page 1: \"Kunde\" touches \"99999,5\"";
        QTest::newRow("picture off the paper") << "picture off" << "test page 1: a picture leaves the printable area";
        QTest::newRow("rule through text") << "rule" << "test page 1: a rule crosses \"Kunde\"";
        QTest::newRow("frame edge through text") << "frame" << "test page 1: a frame's edge crosses \"Kunde\"";
        QTest::newRow("picture over text") << "picture" << "test page 1: a picture crosses \"Kunde\"";
        QTest::newRow("text off the paper") << "off" << "test page 1: \"Kunde\" leaves the printable area";
        QTest::newRow("date cut short") << "cut date" << "test page 1: \"14.09.202..\" is a date or number cut short";
        QTest::newRow("time cut short") << "cut time" << "test page 1: \"14.09.2024 08:3..\" is a date or number cut short";
        QTest::newRow("amount cut short") << "cut amount" << "test page 1: \"-99 999,..\" is a date or number cut short";
        QTest::newRow("rotated text through a rule") << "rotated" << "test page 1: a rule crosses \"Kunde\"";
    }
    // Draws one page with texts, a rule, a frame and a picture, all clear of each other, and moves
    // just one thing for the named fault. The whole list of findings is compared, so a fault must
    // not bring about a second one by the way.
    void checkFindsFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, finding);
        PageDocument doc;
        doc.startDoc();
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontSize(10);
        const double line = doc.lineHeight();
        double x = 1440, y = 1440;
        if (fault == QLatin1String("off"))
            x = 100;
        doc.setCurrentX(x);
        doc.setCurrentY(y);
        // Turned text runs upwards from its starting point, so it begins 2000 lower, at 3440. The
        // rule for this case lies at 3240 and cuts through it.
        if (fault == QLatin1String("rotated")) {
            doc.setTextAngle(90);
            doc.setCurrentY(y + 2000);
        }
        doc.print(QStringLiteral("Kunde"));
        // The next column's text on the same line: a blank's width on, or almost against it (a text
        // printed on right where another ended is that text's second part).
        if (fault.isEmpty() || fault == QLatin1String("touch")) {
            // After print() the current position is where "Kunde" ended. A gap of 10 is to be
            // reported as touching, a blank's width is not.
            doc.setCurrentX(doc.currentX() + (fault.isEmpty() ? doc.textWidth(QStringLiteral(" ")) : 10));
            doc.print(QStringLiteral("99999,5"));
        }
        // A long text and a number of digits cut short are no finding; a date, time or amount is.
        const QHash<QString, QString> cut{{QStringLiteral("cut date"), QStringLiteral("14.09.202..")},
                                          {QStringLiteral("cut time"), QStringLiteral("14.09.2024 08:3..")},
                                          {QStringLiteral("cut amount"), QStringLiteral("-99 999,..")}};
        doc.setCurrentX(6500);
        doc.setCurrentY(y + 2600);
        // Without a cut fault the long address is printed instead, so the other rows show as well
        // that its two dots are accepted.
        doc.print(cut.value(fault, QStringLiteral("Storgata 100 WMØÅ..")));
        doc.setCurrentX(9200);
        doc.print(QStringLiteral("1010101010.."));
        // Back to level text for the lines below; up to here the "rotated" case prints everything
        // turned.
        doc.setTextAngle(0);
        // The next line's text, and a rule, a frame and a picture that keep clear of it.
        doc.setCurrentX(1440);
        // A third of a line down, the second text still covers the lower part of "Kunde". A whole
        // line down, it just clears it.
        doc.setCurrentY(y + (fault == QLatin1String("text") ? line / 3 : line));
        doc.print(QStringLiteral("Oppdrag nr:"));
        // The rule runs through the middle of the first line, through the turned text, or in the
        // other cases 100 above the first line. It ends at 6000, short of the cut texts that start
        // at 6500.
        const double ruleY = fault == QLatin1String("rule") ? y + line / 2
                             : fault == QLatin1String("rotated") ? y + 1800 : y - 100;
        doc.drawLine(1440, ruleY, 6000, ruleY);
        // A frame around the first line only, whose left edge runs through "Kunde" when faulty.
        const double frameX = fault == QLatin1String("frame") ? 1600 : 1300;
        // Left out when the second text is moved up, because the frame's bottom edge, 20 above the
        // next line, would then cross that text and add a second finding.
        if (fault != QLatin1String("text"))
            doc.drawRect(frameX, y - 200, frameX + 3000, y + line - 20);
        QImage small(20, 8, QImage::Format_RGB32);
        small.fill(Qt::gray);
        // On top of "Kunde", too near the paper's upper edge, or at 4440, which is below the cut
        // texts at 4040.
        const double pictureY = fault == QLatin1String("picture") ? y : fault == QLatin1String("picture off") ? 100 : y + 3000;
        doc.drawPicture(small, 1440, pictureY);
        doc.endDoc();
        const QStringList findings = checkPages(doc, QStringLiteral("test"));
        QCOMPARE(findings, finding.isEmpty() ? QStringList() : QStringList{finding});
    }
};

// Written out instead of QTEST_MAIN because the font can be changed only after the QApplication
// exists and must be in place before the first window is made.
int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    const QString family = qEnvironmentVariable("VYRA_WINDOW_FONT_FAMILY");
    // Unset and empty are treated alike and keep the program font. Only the family is replaced, so
    // size and weight stay as they were.
    if (!family.isEmpty()) {
        QFont f = QApplication::font();
        f.setFamily(family);
        QApplication::setFont(f);
    }
    TstPageCheck t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pagecheck.moc"
