// What a user types through the X server into the fields of real windows, saved and compared with what
// the database holds: dates in the forms a Norwegian office worker types them, in date line edits and
// in the delivery's date picker, a time with a dot, Norwegian letters and lines in multi-line fields, a
// digits field that refuses letters; and Tab pressed through the site card and the work-order window
// moving on from every field, never landing in a text.

#include "ProgramRun.h"
#include "support/ErpFixture.h"

using namespace vyra;
using namespace vyra::test;

namespace {

// The order search field of the main window.
const QColor kOrdresok(255, 224, 192);

// Tab stops from the control a window opens with (the site card's "Slettet", the work order's tab
// bar), in the order the windows read.
enum KortStopp { KortMerknader = 2, KortNesteBesok = 6, KortTilbudService = 8, KortFGAttest = 10 };
enum OrdreStopp { OrdreBeskrivelse = 9, OrdreUtfores = 11, OrdreUtfort = 15, OrdreMerknad = 19 };
// More than the stops of either window.
constexpr int kRundt = 40;

QDateTime dag(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A two-digit year as a user types it.
QString toSifre(int year)
{
    return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

class TstTypingThroughX : public QObject, public ProgramRun {
    Q_OBJECT

    qint64 anlegg = 0;
    qint64 ordre = 0;

    // A customer with a site and an open order, kept by a user who may change them; the main window
    // opens on the sites' tab, where she left it.
    bool brukt(const QStringList& flereRettigheter = {})
    {
        if (!seed(QStringList{"KanseKunde", "KanEndreKunde", "KanseAnlegg", "KanEndreAnlegg", "KanseService",
                              "KanEndreService", "KanServiceKontrakt", "KanGodkjenne"}
                      + flereRettigheter,
                  0))
            return false;
        Db& d = db->db();
        anlegg = d.insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse, Slettet) SELECT ID, 'Kontor', 0 FROM Kunde");
        ordre = d.insertAndGetId("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, Slettet, UtførtOK, "
                                 "Godkjent, Fakturert) SELECT ?, ID, 'Service', 0, 0, 0, 0 FROM Person",
                                 {anlegg});
        SettingsStore user;
        user.save("StartUp", "SisteTab", "1");
        user.sync();
        return anlegg > 0 && ordre > 0;
    }

    // The work order, found by its number in the main window's search field (which selects its row
    // below the site's) and opened with a double click on that row.
    xcb_window_t openOrder(QProcess* p, xcb_window_t main)
    {
        const QPoint search = waitForColour(main, kOrdresok);
        if (search.isNull() || !click(main, search.x(), search.y()) || !keys(main, {QString::number(ordre), "Return"}))
            return 0;
        const QList<QRect> rows = waitForColourBands(main, kValgtRad, 2);
        if (rows.size() < 2 || !doubleClick(main, rows.at(1).center()))
            return 0;
        return waitForWindow(p, QStringLiteral("Oppdrag nr: %1").arg(ordre));
    }

    // Moves with Tab from the control the window opened with to each stop in turn and types its text
    // there, key by key through the X server ("\n" is the Return key); then Tab goes once round the
    // window and on, past every multi-line field again.
    bool fill(xcb_window_t w, const QMap<int, QString>& stops)
    {
        if (!xdo({"windowactivate", "--sync", QString::number(w)}))
            return false;
        int at = 0;
        for (auto it = stops.begin(); it != stops.end(); ++it) {
            if (it.key() > at && !xdo(QStringList{"key", "--delay", "10"} + QStringList(it.key() - at, "Tab")))
                return false;
            at = it.key();
            const QStringList lines = it.value().split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0 && !xdo({"key", "Return"}))
                    return false;
                if (!lines.at(i).isEmpty() && !xdo({"type", "--delay", "10", "--", lines.at(i)}))
                    return false;
            }
        }
        return xdo(QStringList{"key", "--delay", "10"} + QStringList(kRundt, "Tab"));
    }

    // Closes the window with its close button and lets it save what changed.
    bool closeSaving(QProcess* p, xcb_window_t w)
    {
        x->close(w);
        const xcb_window_t question = waitForWindow(p, "VYRA");
        return question && keys(question, {"alt+j"}) && waitGone(p, w);
    }

    // A point of a window laid out in twips: the window's width in twips tells the scale it is drawn at.
    static QPoint twipPunkt(const QRect& client, int widthTwips, int tx, int ty)
    {
        const double s = double(client.width()) / widthTwips;
        return QPoint(int(tx * s), int(ty * s));
    }

    bool clickAt(xcb_window_t w, const QPoint& at) { return click(w, at.x(), at.y()); }

    QVariant stored(const QString& table, const QString& column, qint64 id)
    {
        return db->db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {id});
    }

    // Every text column of the row that holds a TAB.
    QStringList textsWithTab(const QString& table, const QStringList& columns, qint64 id)
    {
        QStringList found;
        for (const QString& c : columns)
            if (stored(table, c, id).toString().contains(QLatin1Char('\t')))
                found << table + QLatin1Char('.') + c;
        return found;
    }

private slots:
    void initTestCase()
    {
        if (const QString tool = missingXTool({"setxkbmap"}); !tool.isEmpty())
            QSKIP(qPrintable(tool + " is not installed (scripts/deps.sh --test installs it)"));
        startDisplay();
        // The keyboard of a Norwegian office: æ, ø and å have keys of their own.
        QProcess layout;
        layout.start("setxkbmap", {"-display", QString::fromLatin1(display), "-layout", "no"});
        QVERIFY(layout.waitForFinished(waitMs) && layout.exitCode() == 0);
    }

    void cleanupTestCase() { stopDisplay(); }

    void init() { startCase(); }

    void cleanup() { endCase(); }

    // The site card: two date line edits, a digits-only field and a multi-line field typed, Tab
    // pressed round the card, the card saved and read back.
    void typedIntoTheSiteCard_data()
    {
        QTest::addColumn<QString>("nesteBesok");
        QTest::addColumn<QString>("fgAttest");
        QTest::addColumn<QString>("tilbud");
        QTest::addColumn<QString>("merknader");
        QTest::addColumn<QDateTime>("nesteLagret");
        QTest::addColumn<QDateTime>("fgLagret");
        QTest::addColumn<QString>("tilbudLagret");
        const int y = QDate::currentDate().year();
        QTest::newRow("two-digit year, one-digit day and month, letters refused")
            << "17.12.26" << "1.2.2027" << "12x3" << "Nøkkel hos vaktmester på Ærøgata\nÅpent fra sju"
            << dag(2026, 12, 17) << dag(2027, 2, 1) << "123";
        QTest::newRow("day and month alone, digits alone")
            << "17.12" << "05112026" << "x45" << "å" << dag(y, 12, 17) << dag(2026, 11, 5) << "45";
        QTest::newRow("time with a dot, leap day, slashes")
            << "29.2.28 14.30" << "17/12/2026" << "" << "" << dag(2028, 2, 29, 14, 30) << dag(2026, 12, 17) << "";
        // A two-digit year is the one nearest today: twenty years ahead at most, else back.
        QTest::newRow("two-digit years at the edges, dashes, last day of a year")
            << "1.1." + toSifre(y + 20) << "31-12-" + toSifre(y + 21) << "" << "" << dag(y + 20, 1, 1)
            << dag(y + 21 - 100, 12, 31) << "";
    }

    void typedIntoTheSiteCard()
    {
        QFETCH(QString, nesteBesok);
        QFETCH(QString, fgAttest);
        QFETCH(QString, tilbud);
        QFETCH(QString, merknader);
        QFETCH(QDateTime, nesteLagret);
        QFETCH(QDateTime, fgLagret);
        QFETCH(QString, tilbudLagret);
        QVERIFY(brukt());
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        const xcb_window_t card = openSiteCard(p, main);
        QVERIFY(card);
        QVERIFY(fill(card, {{KortMerknader, merknader},
                            {KortNesteBesok, nesteBesok},
                            {KortTilbudService, tilbud},
                            {KortFGAttest, fgAttest}}));
        QVERIFY(closeSaving(p, card));
        QCOMPARE(dbDateTime(stored("Anlegg", "NesteBesøk", anlegg)), nesteLagret);
        QCOMPARE(dbDateTime(stored("Anlegg", "FGAttest", anlegg)), fgLagret);
        QCOMPARE(stored("Anlegg", "TilbudService", anlegg).toString(), tilbudLagret);
        QCOMPARE(stored("Anlegg", "Merknader", anlegg).toString(), merknader);
        QCOMPARE(textsWithTab("Anlegg", {"Betegnelse", "Merknader", "ServiceTekst", "Responstid", "AlarmKlasse",
                                         "Dokumentasjon", "TilbudService"},
                              anlegg),
                 QStringList());
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // The work-order window: the planned start (a date line edit), the done date (the field of its
    // date picker) and the two multi-line fields typed, Tab pressed round the window, the order saved
    // and read back.
    void typedIntoTheWorkOrder_data()
    {
        QTest::addColumn<QString>("utfores");
        QTest::addColumn<QString>("utfort");
        QTest::addColumn<QString>("beskrivelse");
        QTest::addColumn<QDateTime>("utforesLagret");
        QTest::addColumn<QDateTime>("utfortLagret");
        // The done date is one the picker offers: from the planned start (or, with a start ahead,
        // the year before today) up to today.
        const QDate idag = QDate::currentDate();
        QTest::newRow("two-digit year, day and month alone")
            << "1.2.27" << idag.toString("d.M") << "Bytt batteri i sentralen på lageret\nRing Åse først"
            << dag(2027, 2, 1) << dag(idag.year(), idag.month(), idag.day());
        QTest::newRow("digits alone with a time, slashes")
            << "05112026 08.15" << "10/11/2026" << "Søk etter feil i sone 3" << dag(2026, 11, 5, 8, 15)
            << dag(2026, 11, 10);
    }

    void typedIntoTheWorkOrder()
    {
        QFETCH(QString, utfores);
        QFETCH(QString, utfort);
        QFETCH(QString, beskrivelse);
        QFETCH(QDateTime, utforesLagret);
        QFETCH(QDateTime, utfortLagret);
        QVERIFY(brukt());
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        const xcb_window_t w = openOrder(p, main);
        QVERIFY(w);
        QVERIFY(fill(w, {{OrdreBeskrivelse, beskrivelse},
                         {OrdreUtfores, utfores},
                         {OrdreUtfort, utfort},
                         {OrdreMerknad, "Nøkkel i resepsjonen"}}));
        QVERIFY(closeSaving(p, w));
        QCOMPARE(stored("Oppdrag", "OppdragBeskrivelse", ordre).toString(), beskrivelse);
        QCOMPARE(dbDateTime(stored("Oppdrag", "Utføres", ordre)), utforesLagret);
        QCOMPARE(dbDateTime(stored("Oppdrag", "Utført", ordre)), utfortLagret);
        QCOMPARE(stored("Oppdrag", "Merknad", ordre).toString(), QStringLiteral("Nøkkel i resepsjonen"));
        QCOMPARE(textsWithTab("Oppdrag", {"OppdragBeskrivelse", "Merknad", "TeknikerKommentar", "Tidsrom",
                                          "Prosjektnummer", "Salgsordre", "Saksbehandler", "Fatt", "Fatttlf"},
                              ordre)
                     + textsWithTab("Anlegg", {"ServiceTekst", "Responstid"}, anlegg),
                 QStringList());
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // The delivery window, opened from the site card's product list with Insert: dates typed into
    // "Levert Dato" (its date picker), each saved as a delivered product picked in the costs window,
    // and read back. A text that is no date is refused with "Ikke gyldig dato!" and the date before
    // it stays.
    void typedIntoTheDeliveryDate()
    {
        const int y = QDate::currentDate().year();
        struct Rad {
            QString typed;
            bool refused;
            QDateTime lagret;
        };
        const QList<Rad> rader{{"17.12.26", false, dag(2026, 12, 17)},
                               {"32.12.2026", true, dag(2026, 12, 17)},
                               {"1.2.2027", false, dag(2027, 2, 1)},
                               {"17.12", false, dag(y, 12, 17)},
                               {"05112026", false, dag(2026, 11, 5)},
                               {"31/12/2026", false, dag(2026, 12, 31)}};
        QVERIFY(brukt({"KanSeLeveranse", "KanEndreLeveranse"}));
        Db& d = db->db();
        QVERIFY(d.insertAndGetId("INSERT INTO Installatør (Navn, Slettet) VALUES ('Lås & Alarm AS', 0)") > 0);
        QVERIFY(d.insertAndGetId("INSERT INTO Person (PersonType, Navn, Slettet) VALUES ('S', 'Ola Tekniker', 0)") > 0);
        {
            auto erpDb = Db::open(DbParams{Engine::Sqlite, home.filePath("erp.db"), {}, 0, {}, {}, {}, true});
            QVERIFY(erpDb);
            const DbError e = buildErpFixture(*erpDb);
            QVERIFY2(!e, qPrintable(e.text));
        }
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        const xcb_window_t card = openSiteCard(p, main);
        QVERIFY(card);
        QVERIFY(clickAt(card, twipPunkt(x->clientGeometry(card), 11100, 5535, 6570)));
        QVERIFY(keys(card, {"Insert"}));
        const xcb_window_t lev = waitForWindow(p, "Nye Leveranser");
        QVERIFY(lev);
        // The delivery window's controls, in twips of its frame "Leveranse" at (120, 60).
        const auto levPunkt = [&](int tx, int ty) {
            return twipPunkt(x->clientGeometry(lev), 10800, 120 + tx, 60 + ty);
        };
        // Installer and technician, each double-clicked in the list its button shows.
        QVERIFY(clickAt(lev, levPunkt(4270, 892)));
        QVERIFY(doubleClick(lev, levPunkt(1400, 750) + QPoint(20, 8)));
        QVERIFY(clickAt(lev, levPunkt(8620, 892)));
        QVERIFY(doubleClick(lev, levPunkt(5750, 750) + QPoint(20, 8)));
        for (const Rad& r : rader) {
            QVERIFY(clickAt(lev, levPunkt(2000, 450)));
            QVERIFY(xdo({"key", "ctrl+a"}));
            QVERIFY(xdo({"type", "--delay", "10", "--", r.typed}));
            QVERIFY(xdo({"key", "Tab"}));
            if (r.refused) {
                const xcb_window_t message = waitForWindow(p, "VYRA");
                QVERIFY(message);
                QVERIFY(keys(message, {"Return"}));
                QVERIFY(waitGone(p, message));
            }
            QVERIFY(clickAt(lev, levPunkt(9700, 900)));
            const xcb_window_t kost = waitForWindow(p, "Kostnader");
            QVERIFY(kost);
            // The services of the ERP system, found by number; the first row picked with one of each.
            QVERIFY(clickAt(kost, twipPunkt(x->clientGeometry(kost), 9120, 60 + 4980 + 1050, 60 + 360 + 157)));
            QVERIFY(xdo({"type", "--", "*"}));
            QVERIFY(xdo({"key", "Return"}));
            QVERIFY(clickAt(kost, twipPunkt(x->clientGeometry(kost), 9120, 60 + 120 + 4380, 60 + 1560 + 3600)));
            QVERIFY(xdo({"key", "Down"}));
            const QList<QRect> valgt = waitForColourBands(kost, kValgtRad, 1);
            QVERIFY(!valgt.isEmpty());
            QVERIFY(doubleClick(kost, valgt.first().center()));
            const xcb_window_t antall = waitForWindow(p, "Antall");
            QVERIFY(antall);
            QVERIFY(keys(antall, {"Return"}));
            QVERIFY(waitGone(p, antall));
            x->close(kost);
            QVERIFY(waitGone(p, kost));
        }
        QList<QDateTime> lagret;
        QSqlQuery q = d.query("SELECT InstallertDato FROM Leveranse ORDER BY ID");
        while (q.next())
            lagret << dbDateTime(q.value(0));
        QList<QDateTime> ventet;
        for (const Rad& r : rader)
            ventet << r.lagret;
        QCOMPARE(lagret, ventet);
    }
};

QTEST_MAIN(TstTypingThroughX)
#include "tst_typingthroughx.moc"
