/*
 * Fills an open program database with a small firm and logs its office user in. The connection
 * settings, the ERP fixture and the invoice folder come first, then the rows, parents before the
 * rows that carry their IDs, and last the login, which has to find the person row. All steps work
 * on the global app() state, which keeps what was set before a failure. The first error ends the
 * work and its text is returned; an empty string means success. The IDs a test needs are left in
 * the UsedFirm it passes in.
 */
#include "core/db/Db.h"
#include "support/UsedFirm.h"

#include "core/AppState.h"
#include "core/Login.h"
#include "core/NorwegianLocale.h"
#include "support/ErpFixture.h"
#include "startup/Connections.h"
#include "startup/LoginUser.h"
#include "support/TestDb.h"

#include <QDialog>
#include <QDir>
#include <QLocale>

namespace vyra::test {

// The two variables serve code that reads the environment, the default QLocale serves Qt.
// "nb_NO.UTF-8" loses its encoding part and becomes QLocale("nb_NO"); a name without a dot is used
// whole.
void useMachineLocale(const QByteArray& name)
{
    qputenv("LANG", name);
    qputenv("LC_ALL", name);
    QLocale::setDefault(QLocale(QString::fromLatin1(name.split('.').constFirst())));
}

QString makeUsedFirm(const DbParams& params, const QString& folder, UsedFirm* firm, const QByteArray& locale)
{
    // This sets the default QLocale, so it has to run before the program chooses its own, or it
    // would overwrite that choice.
    useMachineLocale(locale);
    // As the program does at start-up, whatever the machine's locale.
    useNorwegianLocale();
    AppState& a = app();
    Db& db = a.db();
    *firm = UsedFirm();

    // The connection as the wizard stored it.
    ConnectionSettings c;
    c.engine = params.engine;
    c.Database = params.database;
    if (params.engine == Engine::Sqlite) {
        c.File = params.file;
    } else {
        // Host and port share one field: "localhost" and 5432 become "localhost:5432".
        c.Server = params.host + QLatin1Char(':') + QString::number(params.port);
        c.IntegratedLogin = false;
        c.UserName = params.user;
        c.Password = params.password;
    }
    appendStoredConnection(c, QString(), true);
    a.connection = c;

    QString error;
    a.ErpConnection = openErpFixture(QDir(folder).filePath(QStringLiteral("erp.db")), &error);
    if (!a.ErpConnection)
        return error;
    a.AxaptaSalgOk = true;

    firm->invoiceFolder = QDir(folder).filePath(QStringLiteral("faktura")) + QLatin1Char('/');
    QDir().mkpath(firm->invoiceFolder);
    a.FakturaMappe = firm->invoiceFolder;

    const QDateTime now = a.clock->now();
    // Midnight that many days before the date of the app's clock: day(80) lies 80 days back,
    // day(-60) lies 60 days ahead.
    const auto day = [&](int daysAgo) { return QDateTime(now.date().addDays(-daysAgo), QTime(0, 0)); };
    {
        // The first failure stops the rest.
        const auto insert = [&](const QString& sql, const QVariantList& values = {}) {
            // After a failure each further call returns 0 without touching the database. The lists
            // below still get an entry per call, so reading them with at() stays in range.
            if (!error.isEmpty())
                return 0;
            DbError e;
            const qint64 id = db.insertAndGetId(sql, values, &e);
            if (e)
                error = e.text + QStringLiteral(" (") + sql + QLatin1Char(')');
            return int(id);
        };
        insert(QStringLiteral("INSERT INTO Firma (Navn, Adresse, Post, Telefon, FakturaBatchnr, SisteFakturaLinje, "
                              "Faktureres, FakturaMappe, StartNummer) "
                              "VALUES ('Korvane Sikkerhet AS', 'Industriveien 4', '7030 TRONDHEIM', '73 00 00 00', "
                              "4, 100, 0, ?, 1000)"),
               {firm->invoiceFolder});
        for (const auto& [nr, sted] : {std::pair{"0155", "OSLO"}, std::pair{"7030", "TRONDHEIM"},
                                       std::pair{"5003", "BERGEN"}})
            insert(QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES (?, ?)"),
                   {QString::fromLatin1(nr), QString::fromLatin1(sted)});
        insert(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)"));
        insert(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Intern', 0)"));

        // The office user who logs in below: the connection's own login where it has one.
        const QString login = databaseLoginName(c).isEmpty() ? systemUserName() : databaseLoginName(c);
        QStringList rights = firstUserRights();
        rights << QStringLiteral("KanGodkjenne") << QStringLiteral("kanfakturere");
        // Each name in rights goes into the statement as a column of Person, so ones needs exactly
        // one "1" per name: three names give "1, 1, 1". With unequal numbers of columns and values
        // the insert would fail.
        QStringList ones;
        for (int i = 0; i < rights.size(); ++i)
            ones << QStringLiteral("1");
        // The login at the end must arrive at this row: its ID is compared with the active user
        // there.
        firm->user = insert(QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, Initsialer, Slettet, "
                                           "BrukPassord, %1) VALUES ('B', 'Kari Nordmann', ?, 'KN', 0, 0, %2)")
                                .arg(rights.join(QStringLiteral(", ")), ones.join(QStringLiteral(", "))),
                            {login});
        const QStringList names{QStringLiteral("Arne Berg"), QStringLiteral("Anne Kvam"), QStringLiteral("Bjørn Hauge")};
        const QStringList initials{QStringLiteral("AB"), QStringLiteral("AK"), QStringLiteral("BH")};
        // IDs are appended in the order of names, so technicians.at(i) belongs to names.at(i) and
        // initials.at(i). The first two get a workplace, the third has none.
        for (int i = 0; i < names.size(); ++i)
            firm->technicians << insert(QStringLiteral("INSERT INTO Person (PersonType, Navn, Initsialer, ArbeidsSted, "
                                                       "Slettet, KanBrukebegge) VALUES ('S', ?, ?, ?, 0, 1)"),
                                        {names.at(i), initials.at(i),
                                         i < 2 ? QVariant(QStringLiteral("Trondheim")) : QVariant()});

        firm->customer = insert(QStringLiteral("INSERT INTO Kunde (Navn, Adresse, PostNummer, Telefon, Kategori, "
                                               "Slettet, Opprettet_Av) VALUES ('Bjørnstad Gård', 'Storgata 5', "
                                               "'0155', '22 00 00 00', 'PR1', 0, 'Kari Nordmann')"));
        firm->site = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, ÅrligSK, FGKontroll, Responstid, "
                                           "NesteBesøk, Slettet) VALUES (?, 'Hovedbygg', 1, 0, '4 timer', ?, 0)"),
                            {firm->customer, day(-60)});
        // Kept in a local variable only, for the internal order below; UsedFirm hands out just the
        // first site.
        const int second = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, ÅrligSK, FGKontroll, "
                                                 "Slettet) VALUES (?, 'Låve', 0, 0, 0)"),
                                  {firm->customer});
        insert(QStringLiteral("INSERT INTO Person (KundeID, Navn, Telefon, Slettet) VALUES (?, 'Per Vaktmester', "
                              "'900 00 000', 0)"),
               {firm->customer});
        insert(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Opprettet, Navn) "
                              "VALUES (?, ?, ?, 'Åsen & Sønn ANS')"),
               {firm->customer, erp::CustAasen, day(90)});
        const int other = insert(QStringLiteral("INSERT INTO Kunde (Navn, Adresse, PostNummer, Slettet) "
                                                "VALUES ('Åsen & Sønn ANS', 'Fjordgata 1', '7030', 0)"));
        insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, Slettet) VALUES (?, 'Butikk', 0)"), {other});

        // Orders of the past months: invoiced; internal, done and approved with a line; deleted; and one
        // neither dated nor given a technician.
        const QString order = QStringLiteral(
            "INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, OppdragBeskrivelse, Utføres, "
            "UtføresTil, UtførtOK, Utført, Godkjent, GodkjentAv, GodkjentDato, Fakturert, FakturertDato, "
            "AxaptaKunde, Selger, Slettet, Opprettet_AV) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "'Kari Nordmann')");
        // Qt's SQL classes write an invalid QVariant as NULL; here it stands for a date, an
        // invoice customer or a seller that is not set.
        const QVariant none;
        // The dates follow the order's course: done 80 days ago, approved 79 and invoiced 70 days
        // ago. The approver is the user inserted above, so that row has to exist first.
        firm->orders << insert(order, {firm->site, firm->technicians.at(0), "Service", "Årlig kontroll", day(80),
                                       day(80), 1, day(80), 1, firm->user, day(79), 1, day(70), erp::CustAasen, "AB",
                                       0});
        // Done 40 days ago and approved the day after, but with no invoice date, customer or
        // seller.
        firm->orders << insert(order, {second, firm->technicians.at(1), "Intern", "Befaring", day(40), day(40), 1,
                                       day(40), 1, firm->user, day(39), 0, none, 0, none, 0});
        firm->orders << insert(order, {firm->site, firm->technicians.at(2), "Service", "Feilmelding sone 3", day(20),
                                       day(20), 0, none, 0, 0, none, 0, none, 0, none, 1});
        // The missing technician is written as 0, while the missing dates are NULL.
        firm->orders << insert(order, {firm->site, 0, "Service", "Bytte batterier", none, none, 0, none, 0, 0,
                                       none, 0, none, 0, none, 0});
        insert(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Antall, "
                              "Pris, Faktureres) VALUES (?, 'V', ?, '1200', 'Kabel', 10, 12.5, 1)"),
               {firm->orders.at(0), day(80)});
        // This line carries Faktureres 0, as its order's type "Intern" does; the cable on the
        // "Service" order carries 1.
        insert(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Antall, "
                              "Pris, Faktureres) VALUES (?, 'V', ?, '1250', 'Sirene', 1, 450, 0)"),
               {firm->orders.at(1), day(40)});
    }
    if (!error.isEmpty())
        return error;

    // The login at start, as the program does it: the person found by the connection's login.
    const bool in = LoginUser(systemUserName(), [](QDialog&) { return int(QDialog::Rejected); });
    // A dialog passed to the callback is answered with Rejected, so none waits for a user.
    // Comparing the ID also catches a login that ended on another person than the one inserted
    // here.
    if (!in || a.login.AktivBrukerID != firm->user)
        return QStringLiteral("The login at start failed");
    return {};
}

}  // namespace vyra::test
