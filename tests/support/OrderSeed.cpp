/*
 * Prepares and tears down the world of a work-order test. startOrderTest brings up the program
 * database, the ERP connection, the user, the clock and the windows, then seeds the rows whose
 * keys land in OrderSeed. Tests hand those keys to the other helpers, which add orders, open and
 * close the order window, and read back grids and the booking week. Most of it works on the global
 * app() state, so the start has to succeed first.
 */
#include "core/db/Db.h"
#include "support/OrderSeed.h"

#include "booking/BookeBok.h"
#include "core/AppState.h"
#include "support/ErpFixture.h"
#include "orders/frmOppdrag.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>

#include <QTest>

namespace vyra::test {

// Needs only the site and technician keys of the seed, so it can run while the rest of it is still
// zero.
int addOrder(Db& db, const OrderSeed& s, const QVariantMap& columns)
{
    QVariantMap c{{"AnleggsID", s.anlegg},
                  {"AvtaltTeknikerID", s.tekniker},
                  {"OppdragsType", "Service"},
                  {"OppdragBeskrivelse", "Bytte detektor"},
                  {"TeknikerKommentar", "Byttet to"},
                  {"Merknad", "Nøkkel i resepsjonen"},
                  {"Utføres", QDateTime(QDate(2024, 3, 20), QTime(0, 0))},
                  {"UtføresTil", QDateTime(QDate(2024, 3, 21), QTime(0, 0))},
                  {"Opprettet_AV", "Kari Kontor"},
                  {"FNavn", "Per Vaktmester"}};
    // A key spelt exactly like a default replaces it; any other becomes a further column. The
    // placeholders are therefore counted after the merge: ten defaults plus Fatt make eleven.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        c.insert(it.key(), it.value());
    QStringList marks;
    for (int i = 0; i < c.size(); ++i)
        marks << "?";
    // QVariantMap sorts by key, and keys() and values() share that order, so each value meets its
    // own column.
    return seedInsert(db, "insert into Oppdrag (" + c.keys().join(", ") + ") values (" + marks.join(", ") + ")", c.values());
}

OrderSeed seedOrders(Db& db)
{
    OrderSeed s;
    // Each table's keys from a number of their own: a customer's key handed over where an order's
    // is meant finds nothing.
    for (const auto& [table, next] : {std::pair{"Kunde", 110}, std::pair{"Anlegg", 220}, std::pair{"Person", 330},
                                      std::pair{"Oppdrag", 440}, std::pair{"ServiceMateriell", 550}})
        startKeysAt(db, QString::fromLatin1(table), next);
    db.exec("insert into PostSted (PostNummer, PostSted) values ('0155', 'OSLO')");
    db.exec("insert into PostSted (PostNummer, PostSted) values ('7030', 'TRONDHEIM')");
    db.exec("insert into OppdragsType (Tekst, Faktureres) values ('Service', 1)");
    db.exec("insert into OppdragsType (Tekst, Faktureres) values ('Intern', 0)");
    s.kunde = seedInsert(db, "insert into Kunde (Navn, Adresse, PostNummer) values ('Bjørnstad Gård', 'Storgata 5', '155')");
    s.anlegg = seedInsert(db, "insert into Anlegg (KundeID, Betegnelse, ÅrligSK, Responstid) values (?, 'Hovedbygg', 1, '4 timer')",
                   {s.kunde});
    // Inserted before Ola, whose row stores this key as his alternative.
    s.alternativ = seedInsert(db, "insert into Person (Navn, PersonType, Alternativ) values ('Berit Vikar', 'S', 0)");
    s.tekniker = seedInsert(db, "insert into Person (Navn, PersonType, Alternativ) values ('Ola Tekniker', 'S', ?)", {s.alternativ});
    // The same name as the FNavn default in addOrder; Lise, below, is the one named in the seeded
    // order's Fatt.
    s.kontakt = seedInsert(db, "insert into Person (KundeID, Navn) values (?, 'Per Vaktmester')", {s.kunde});
    seedInsert(db, "insert into Person (KundeID, Navn) values (?, 'Lise Regnskap')", {s.kunde});
    s.oppdrag = addOrder(db, s, {{"Fatt", "Lise Regnskap"}});
    const QString line = "insert into ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Antall, Pris, Faktureres) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?)";
    // 2 x 349.75 = 699.50, flagged for invoicing; the labour line adds 1770.00 with the flag off,
    // which makes 2469.50 in all.
    s.linjeBatteri = seedInsert(db, line, {s.oppdrag, "V", QDateTime(QDate(2024, 3, 20), QTime(10, 0)), "BAT-12V7", "Batteri", 2.0,
                                    349.75, 1});
    s.linjeArbeid = seedInsert(db, line, {s.oppdrag, "T", QDateTime(QDate(2024, 3, 20), QTime(11, 0)), "ARB", "Arbeid", 1.0,
                                   1770.0, 0});
    // The two receivers differ in date, 5 January and 5 February, so the second is the latest.
    db.exec("insert into SisteFakturaSted (AnleggsID, AxaptaID, Opprettet, Navn) values (?, ?, ?, 'Åsen & Sønn ANS')",
            {s.kunde, erp::CustAasen, QDateTime(QDate(2024, 1, 5), QTime(8, 0))});
    db.exec("insert into SisteFakturaSted (AnleggsID, AxaptaID, Opprettet, Navn) values (?, ?, ?, 'Bjørnstad Eiendom AS')",
            {s.kunde, erp::CustBjornstad, QDateTime(QDate(2024, 2, 5), QTime(8, 0))});
    return s;
}

// Each step leans on the one before: the ERP file lies in the directory of ts, and seeding uses
// the database just started. On failure s is left untouched.
QString startOrderTest(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb, OrderSeed& s)
{
    QString error = startProgramDb(ts, pdb);
    if (!error.isEmpty())
        return error;
    app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &error);
    if (!app().ErpConnection)
        return error;
    logIn(77, QStringLiteral("Ola Kontor"));
    ts->clock->current = QDateTime(QDate(2024, 3, 27), QTime(10, 15));
    registerOrderWindows(app().windows);
    s = seedOrders(app().db());
    return {};
}

QString bookingDager(Db& db, const OrderSeed& s, const QDate& mandag)
{
    // The order runs from 20 to 21 March 2024, so with Monday 18 March the cells 2 and 3 match and
    // the result is "00110". Without a row for the technician it is empty, not "00000".
    const BookeUke uke = LesBookeUke(db, mandag, QStringLiteral("Alle"), LesTeknikere(db), [](const QString& t) { return t; });
    QString r;
    for (const BookeRad& rad : uke.rader)
        if (rad.personId == s.tekniker)
            for (int c = 0; c < 5; ++c)
                r += rad.celler[c].filter(QStringLiteral("Bjørnstad")).isEmpty() ? '0' : '1';
    return r;
}

frmOppdrag* openOrder(int id, const QString& tag)
{
    // The cast gives null when no window of this type came back; then nothing is loaded and the
    // caller gets the null.
    auto* w = qobject_cast<frmOppdrag*>(app().windows.open(WindowNames::frmOppdrag, tag));
    if (w)
        w->HentOppdraget(id);
    return w;
}

QStringList kolonne(const QTableView* grid, int column)
{
    const QAbstractItemModel* m = grid->model();
    QStringList r;
    for (int row = 0; row < m->rowCount(); ++row)
        r << m->index(row, column).data().toString();
    return r;
}

void closeOrder(QPointer<frmOppdrag>& w, ScriptedMessages* messages, const QList<MsgResult>& answers)
{
    // Queued before close(), since the questions come up while it runs.
    for (MsgResult r : answers)
        messages->answers.enqueue(r);
    if (w)
        w->close();
    // Deletions put off with deleteLater would otherwise wait for an event loop; once the window
    // is gone, the caller's QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void releaseWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window may own another: each goes once.
    QList<QPointer<QWidget>> vinduer;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        w->hide();
        vinduer << w;
    }
    // Deleting an owner clears the pointers to its children, and deleting null does nothing. Every
    // remaining top-level widget is deleted, so none may live on the stack or be held by an owning
    // pointer.
    for (const QPointer<QWidget>& w : vinduer)
        delete w.data();
}

}  // namespace vyra::test
