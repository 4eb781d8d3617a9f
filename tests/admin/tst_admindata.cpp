// The System window's work on the database without the window: profiles, the post-code import,
// order types, customer groups, the login log and the supervisor's unlock and data fixes.

#include "admin/AdminData.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "core/db/StatementWatch.h"
#include "output/PageModel.h"
#include "AdminTestSupport.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <optional>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Runs the administration functions against a real database and judges them by what they return,
// the rows they leave and the messages they show. QtTest calls init and cleanup around each test
// and each data row, and the tests compare whole tables, so they count on starting without earlier
// rows. A statement run through exec gives back an error that is true on failure, so
// "!db().exec(...)" means it succeeded. The private rows helper returns a statement's rows as
// joined cells, in which NULL and empty text look alike. Message texts are gathered in
// ts->messages, where an empty list proves that a call stayed silent.
class TstAdminData : public QObject, public ProgramFixture {
    Q_OBJECT

    QStringList rows(const QString& sql, const QVariantList& params = {}) { return test::rows(db(), sql, params); }

    // Gives back an empty path if the file cannot be opened. The file is closed when f goes out of
    // scope, so its content is on disk before the caller hands the path to the importer.
    QString skrivFil(const QString& name, const QByteArray& content)
    {
        const QString path = ts->dir.filePath(name);
        QFile f(path);
        // Opened without text mode, so that line breaks, Windows-1252 letters and the end-of-file
        // mark reach the importer byte for byte.
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(content);
        return path;
    }

private slots:
    void init()
    {
        // An empty text means that the database started; otherwise it holds the reason, which the
        // check prints.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // The unlock and the data corrections refuse without this right. The test of the refusal
        // takes it away itself.
        app().login.setRight(Right::Supervisor, true);
    }

    // QtTest calls this also after a test that failed, and a failed check returns from its test at
    // once, so the ending belongs here and not last in each test.
    void cleanup() { endProgramDb(); }

    // A profile row naming anything but a rights column is never written: the column comes from
    // the program's own list, with its own spelling.
    void profileWritesOnlyRightsColumns()
    {
        // The apostrophes here and in the profile name would end an SQL literal early if the
        // values were pasted into the statement.
        const int id = lagNyPerson(QStringLiteral("O'Brien"), QStringLiteral("B"));
        QVERIFY(id > 0);
        QVERIFY(lagreProfil(QStringLiteral("Kontor's"), {{QStringLiteral("KanSeKunde"), 1}, {QStringLiteral("KanSeInstallatør"), 1},
                                                         {QStringLiteral("Supervisor"), 0}}));
        // Written past lagreProfil: one field name would carry an extra assignment into an UPDATE,
        // the other is a real column of Person that is no right. Both have the value 1, so either
        // one taken as a column would mark the person as deleted.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Profil (Navn, FeltNavn, Verdi) VALUES (?, ?, 1), (?, ?, 1)"),
                           {QStringLiteral("Kontor's"), QStringLiteral("Navn = 'x', Slettet"), QStringLiteral("Kontor's"),
                            QStringLiteral("Slettet")}));
        QVERIFY(profilFinnes(QStringLiteral("Kontor's")));
        QVERIFY(giProfil(QStringLiteral("Kontor's"), id));
        // Name and Slettet are as they were, so neither planted row took effect, while the two
        // rights in the profile did.
        QCOMPARE(rows(QStringLiteral("SELECT Navn, Slettet, KanSeKunde, KanSeInstallatør, Supervisor FROM Person WHERE ID = ?"), {id}),
                 QStringList{"O'Brien|0|1|1|0"});
        QCOMPARE(profilNavn(), QStringList{"Kontor's"});
        // Not a count of removed rows: the profile had several, the planted ones among them, and
        // the result is 0 with all of them gone.
        QCOMPARE(slettProfil(QStringLiteral("Kontor's")), 0);
        QVERIFY(profilNavn().isEmpty());
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // The login name belongs to a person marked as deleted and is still taken. The second argument
    // is the person left out of the search, so that nobody is stopped by his own name.
    void loginNameTakenByAnyOtherPerson()
    {
        const int a = lagNyPerson(QStringLiteral("A"), QStringLiteral("B"));
        const int b = lagNyPerson(QStringLiteral("B"), QStringLiteral("S"));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET LoginNavn = 'Åse', Slettet = 1 WHERE ID = ?"), {b}));
        // Letter case is ignored for Å as well, which SQLite's own case folding does not cover: it
        // knows only the letters A to Z.
        QVERIFY(loginNavnOpptatt(QStringLiteral("åse"), a));
        QVERIFY(!loginNavnOpptatt(QStringLiteral("Åse"), b));
        // The whole name is compared: a longer name that begins with a taken one is free.
        QVERIFY(!loginNavnOpptatt(QStringLiteral("Åsen"), a));
    }

    // A guard that cannot read its count refuses, with the error shown: a failed read is no "free".
    void failedGuardReadRefuses_data()
    {
        QTest::addColumn<QString>("tabell");
        QTest::newRow("login name") << "Person";
        QTest::newRow("profile") << "Profil";
        QTest::newRow("order type") << "OppdragsType";
    }

    // Renaming the table makes the guard's own read fail while the connection still works, so the
    // error comes from the statement and not from a lost database.
    void failedGuardReadRefuses()
    {
        QFETCH(QString, tabell);
        QVERIFY(!db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO Borte").arg(tabell)));
        const bool opptatt = tabell == "Person"   ? loginNavnOpptatt(QStringLiteral("ola"), 0)
                             : tabell == "Profil" ? profilFinnes(QStringLiteral("Kontor"))
                                                  : oppdragsTypeFinnes(QStringLiteral("Service"), 0);
        // The table gets its name back before the guard's answer is checked, since a failed check
        // would leave the test with the table still renamed.
        QVERIFY(!db().exec(QStringLiteral("ALTER TABLE Borte RENAME TO %1").arg(tabell)));
        QVERIFY(opptatt);
        QCOMPARE(ts->messages->shown.size(), 1);
        QVERIFY2(ts->messages->lastText().startsWith(QStringLiteral("Det oppstod feil nr: ")), qPrintable(ts->messages->lastText()));
        // The message quotes the failed statement, which shows that the error is the guard's own
        // read and not some other one.
        QVERIFY2(ts->messages->lastText().contains(QStringLiteral("FROM %1 WHERE").arg(tabell)), qPrintable(ts->messages->lastText()));
    }

    // The bytes are given raw, since encoding and line ends are part of what is tested. A "%1" in
    // the expected message stands for the file's path, known only when the test has written it.
    void postCodeImport_data()
    {
        QTest::addColumn<QString>("fil");
        QTest::addColumn<QByteArray>("innhold");
        QTest::addColumn<QStringList>("etter");      // the table afterwards
        QTest::addColumn<QString>("melding");
        // The rows that the test puts in first, as code, place and Slettet. A refused import must
        // leave both: it replaces the whole table or nothing.
        const QStringList gamle{"0001|Gammel|0", "9999|Borte|0"};
        // 0150 comes twice and keeps OSLO from its first line, 0001 gets its new place, and 9999,
        // which the file lacks, disappears.
        QTest::newRow("duplicate code: first line wins, old rows go")
            << "POSTNRSS.TXT" << QByteArray("\"0150\";\"OSLO\";\"0301\"\r\n\"0001\";\"NY PLASS\";\"x\"\r\n\"0150\";\"ANNEN\";\"y\"\r\n")
            << QStringList{"0001|NY PLASS|0", "0150|OSLO|0"} << "Postnummer ferdig Importert!";
        // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
        // tells the two encodings apart.
        QTest::newRow("small letters, Windows-1252, no final line break")
            << "postnrss.txt" << QByteArray("\"9990\";\"B\xC5TSFJORD\";\r\n\"9170\";\"LONGYEARBYEN \x80\";")
            << QStringList{"9170|LONGYEARBYEN €|0", "9990|BÅTSFJORD|0"} << "Postnummer ferdig Importert!";
        QTest::newRow("other file name") << "POSTNR.TXT" << QByteArray("\"0150\";\"OSLO\";\r\n") << gamle
                                         << "Fant ikke, eller kunne ikke åpne: %1";
        QTest::newRow("first line without quotes") << "POSTNRSS.TXT" << QByteArray("0150;OSLO;\r\n") << gamle
                                                   << "%1 er ikke av riktig type!";
        QTest::newRow("empty file") << "POSTNRSS.TXT" << QByteArray() << gamle << "%1 er ikke av riktig type!";
        // The first line is good and is still not kept. The message ends after the colon because
        // the faulty line it quotes is empty.
        QTest::newRow("empty line in the middle")
            << "POSTNRSS.TXT" << QByteArray("\"0150\";\"OSLO\";\r\n\r\n\"0151\";\"OSLO\";\r\n") << gamle
            << "Greide ikke Oppdatere PostNummer\r\nFeil i linje 2: ";
        // Four characters but three digits: checking the length of the code alone would let it
        // through.
        QTest::newRow("code of three digits and a blank")
            << "POSTNRSS.TXT" << QByteArray("\"0150\";\"OSLO\";\r\n\"015 \";\"OSLO\";\r\n") << gamle
            << "Greide ikke Oppdatere PostNummer\r\nFeil i linje 2: \"015 \";\"OSLO\";";
        QTest::newRow("last line without semicolon after the place")
            << "POSTNRSS.TXT" << QByteArray("\"0150\";\"OSLO\";\r\n\"0151\";\"OSLO\"\r\n") << gamle
            << "Greide ikke Oppdatere PostNummer\r\nLinje 2 mangler \";\" etter stedet: \"0151\";\"OSLO\"";
        // The mark stands after the last line break and would otherwise be read as a faulty second
        // line.
        QTest::newRow("a DOS end-of-file mark ends the file")
            << "POSTNRSS.TXT" << QByteArray("\"0150\";\"OSLO\";\r\n\x1a") << QStringList{"0150|OSLO|0"}
            << "Postnummer ferdig Importert!";
        // 48 letters X and two Norwegian letters make 50 characters but 52 bytes, so the limit
        // must be counted after decoding.
        QTest::newRow("UTF-8 without byte-order mark, a place of 50 letters")
            << "POSTNRSS.TXT"
            << (QByteArray("\"9990\";\"B\xC3\x85TSFJORD\";\r\n\"9170\";\"") + QByteArray(48, 'X') + "\xC3\x98\xC3\x86\";\r\n")
            << QStringList{"9170|" + QString(48, 'X') + "ØÆ|0", "9990|BÅTSFJORD|0"} << "Postnummer ferdig Importert!";
        // The mark's three bytes stand before the first quote. If they were kept, the first line
        // would not begin with a quote and the file would be refused as the wrong type.
        QTest::newRow("UTF-8 with byte-order mark")
            << "POSTNRSS.TXT" << QByteArray("\xEF\xBB\xBF\"9990\";\"B\xC3\x85TSFJORD\";\r\n")
            << QStringList{"9990|BÅTSFJORD|0"} << "Postnummer ferdig Importert!";
        // The line has 61 characters: 7 for the code with its quotes and semicolon, 53 for the
        // quoted place and 1 for the last semicolon. The message quotes the first 60, so only that
        // semicolon is missing from it.
        const QByteArray lang = "\"0151\";\"" + QByteArray(51, 'X') + "\";";
        QTest::newRow("a place longer than its column")
            << "POSTNRSS.TXT" << QByteArray("\"0150\";\"OSLO\";\r\n" + lang + "\r\n") << gamle
            << "Greide ikke Oppdatere PostNummer\r\nStedet i linje 2 er lengre enn 50 tegn: " + QString::fromLatin1(lang.left(60));
    }

    void postCodeImport()
    {
        QFETCH(QString, fil);
        QFETCH(QByteArray, innhold);
        QFETCH(QStringList, etter);
        QFETCH(QString, melding);
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('9999', 'Borte'), ('0001', 'Gammel')")));
        const QString path = skrivFil(fil, innhold);
        const PostnummerResultat r = ImporterPostnummer(path);
        // For a message without "%1", arg returns the text unchanged and only logs a warning.
        QCOMPARE(r.melding, melding.arg(path));
        // Only the success message begins with this word, so the flag is checked against the
        // expected text without a column of its own.
        QCOMPARE(r.ok, melding.startsWith(QLatin1String("Postnummer")));
        QCOMPARE(rows(QStringLiteral("SELECT PostNummer, PostSted, Slettet FROM PostSted ORDER BY PostNummer")), etter);
        // The importer hands its message back and shows nothing itself, on failure too.
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // With 25 lines the progress call comes at 10 and 20 and not once more at the end; the total
    // is read from antall.
    void postCodeImportReportsEveryTenthLine()
    {
        QByteArray content;
        for (int i = 1; i <= 25; ++i)
            content += "\"" + QByteArray::number(1000 + i) + "\";\"STED\";\r\n";
        QList<int> seen;
        const PostnummerResultat r = ImporterPostnummer(skrivFil(QStringLiteral("POSTNRSS.TXT"), content),
                                                        [&](int n) { seen << n; });
        QVERIFY(r.ok);
        QCOMPARE(r.antall, 25);
        // The extra parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(seen, (QList<int>{10, 20}));
    }

    void orderTypes()
    {
        // rensTekst turns "|" into "-", so the type is stored as "Service-Årlig".
        const int id = lagOppdragsType(rensTekst(QStringLiteral("Service|Årlig")));
        QVERIFY(id > 0);
        QVERIFY(oppdragsTypeFinnes(QStringLiteral("service-årlig")));
        QCOMPARE(rows(oppdragsTypeSql()), QStringList{QStringLiteral("%1|Service-Årlig|Nei|Nei|Nei|Ja").arg(id)});
        // An order of the type, with blanks around its text, keeps the type from going.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Slettet) VALUES (' Service-Årlig ', 1)")));
        // Blanks around the text are ignored on both sides here, and an order marked as deleted
        // still counts as use. The rename below is stricter about blanks.
        QVERIFY(oppdragsTypeIBruk(QStringLiteral("Service-Årlig  ")));
        // A rename takes along the orders the old text names, letter case ignored as the invoicing
        // list does, that the list or the reconciliation can still select: waiting for invoicing,
        // or invoiced without the ERP's number (a deleted one too). An order the ERP has invoiced
        // and a deleted one never invoiced keep their text, and so does an order whose text only
        // differs by blanks.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType) VALUES ('SERVICE-årlig')")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Fakturert) VALUES ('Service-Årlig', 1)")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Slettet) VALUES ('Service-Årlig', 1)")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Fakturert, AxaptaFakNr) "
                                          "VALUES ('Service-Årlig', 1, 'F-17')")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Fakturert, Slettet) VALUES ('Service-Årlig', 1, 1)")));
        // An empty number is not a missing one: this order keeps its old text, while the invoiced
        // orders whose number is NULL are renamed.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Fakturert, AxaptaFakNr) "
                                          "VALUES ('Service-Årlig', 1, '')")));
        QVERIFY(endreOppdragsTypeTekst(id, QStringLiteral("Årskontroll")));
        // In the order of insertion: blanks around the text, other letter case, invoiced without
        // number, deleted only, invoiced with number, invoiced and deleted, invoiced with empty
        // number. The second, third and sixth get the new text.
        QCOMPARE(rows(QStringLiteral("SELECT OppdragsType, Fakturert, Slettet FROM Oppdrag ORDER BY ID")),
                 (QStringList{" Service-Årlig |0|1", "Årskontroll|0|0", "Årskontroll|1|0", "Service-Årlig|0|1",
                              "Service-Årlig|1|0", "Årskontroll|1|1", "Service-Årlig|1|0"}));
        QVERIFY(settOppdragsTypeFlagg(id, QStringLiteral("Faktureres"), false));
        QVERIFY(settOppdragsTypeFlagg(id, QStringLiteral("Garanti"), true));
        // The column name cannot be a bound value, so a name that is no flag must be refused.
        // Pasted in, this one would overwrite the type's text and set Ledig, and the row below
        // shows neither.
        QVERIFY(!settOppdragsTypeFlagg(id, QStringLiteral("Tekst = 'x', Ledig"), true));
        QCOMPARE(rows(QStringLiteral("SELECT Tekst, Garanti, Service, Ledig, Faktureres FROM OppdragsType")),
                 QStringList{"Årskontroll|1|0|0|0"});
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // Two workstations rename one type at once: the second workstation renames it, and carries
    // its orders, between this one's read of the old text and its rename. This rename then goes
    // on from the second one's text, and every order ends with the type's last text. (SQLite lets
    // one writer in at a time: the second workstation's rename comes before this transaction.)
    void renameOnTwoWorkstationsAtOnce()
    {
        const int id = lagOppdragsType(QStringLiteral("Service"));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType) VALUES ('Service')")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Fakturert) VALUES ('Service', 1)")));
        // A connection of its own to the same database, so that its commit is a real change from
        // outside this transaction.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        // On SQLite the second rename must come before BEGIN IMMEDIATE, which takes the write lock
        // and would shut the other connection out. On the other engine it comes right before this
        // side's own UPDATE.
        const QString vedSteg = db().engine() == Engine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("UPDATE OppdragsType SET Tekst");
        bool gjort = false;
        watchStatements([&](const QString& sql, const QVariantList&) {
            if (gjort || !sql.startsWith(vedSteg))
                return;
            // Set before the second connection's statements, one of which begins with a watched
            // text, so that neither they nor a repeated attempt can start this again.
            gjort = true;
            QVERIFY(annen->transaction());
            QVERIFY(!annen->exec(QStringLiteral("UPDATE OppdragsType SET Tekst = 'Årskontroll' WHERE ID = ?"), {id}));
            QVERIFY(!annen->exec(QStringLiteral("UPDATE Oppdrag SET OppdragsType = 'Årskontroll' WHERE OppdragsType = 'Service'")));
            QVERIFY(annen->commit());
        });
        const bool ok = endreOppdragsTypeTekst(id, QStringLiteral("Serviceavtale"));
        // The watch holds references to local variables, so it is removed before any check can
        // return from the test.
        watchStatements({});
        // Without this check the test would also pass if the watched statement never came and
        // nothing had happened in between.
        QVERIFY(gjort);
        QVERIFY(ok);
        QCOMPARE(rows(QStringLiteral("SELECT Tekst FROM OppdragsType")), QStringList{"Serviceavtale"});
        // Both orders went from Service to Årskontroll by the other connection and from there to
        // Serviceavtale. A rename that still looked for Service would have left them behind.
        QCOMPARE(rows(QStringLiteral("SELECT OppdragsType FROM Oppdrag ORDER BY ID")), (QStringList{"Serviceavtale", "Serviceavtale"}));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // Orders of a text that a second type also carries stay where they are.
    void renameLeavesOrdersOfASharedText()
    {
        // Orders name their type by its text alone, so with two types called Montasje nothing
        // tells which of them the order belongs to, and renaming one must not take it along.
        const int a = lagOppdragsType(QStringLiteral("Montasje"));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Montasje', 0)")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType) VALUES ('Montasje')")));
        QVERIFY(endreOppdragsTypeTekst(a, QStringLiteral("Montering")));
        QCOMPARE(rows(QStringLiteral("SELECT OppdragsType FROM Oppdrag")), QStringList{"Montasje"});
    }

    // A type's old text names orders as text: "_" and "%" in it stand for themselves.
    void renameMatchesTextNotPattern()
    {
        const int a = lagOppdragsType(QStringLiteral("Alarm_%"));
        // Read as a pattern, "Alarm_%" would also match AlarmX1, with "_" taking the X and "%" the
        // 1.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType) VALUES ('Alarm_%'), ('AlarmX1')")));
        QVERIFY(endreOppdragsTypeTekst(a, QStringLiteral("Alarm")));
        QCOMPARE(rows(QStringLiteral("SELECT OppdragsType FROM Oppdrag ORDER BY ID")), (QStringList{"Alarm", "AlarmX1"}));
        QVERIFY(!oppdragsTypeFinnes(QStringLiteral("Alar_"), 0));
        QVERIFY(oppdragsTypeFinnes(QStringLiteral("ALARM"), 0));
        // The type's own id is left out, so saving a type under its present text is no clash.
        QVERIFY(!oppdragsTypeFinnes(QStringLiteral("ALARM"), a));
    }

    void customerGroups()
    {
        // A "%" is added only where the text does not end with one already, and "|" becomes "-".
        // Empty input stays empty: a lone "%" would match any text as a LIKE pattern.
        QCOMPARE(kundeGruppeMonster(QStringLiteral("10")), QStringLiteral("10%"));
        QCOMPARE(kundeGruppeMonster(QStringLiteral("2|%")), QStringLiteral("2-%"));
        QCOMPARE(kundeGruppeMonster(QString()), QString());
        QVERIFY(lagreKundeGruppe(QStringLiteral("10%")));
        // The same group can be stored twice and is then listed twice; the delete below removes
        // both at once.
        QVERIFY(lagreKundeGruppe(QStringLiteral("10%")));
        QVERIFY(lagreKundeGruppe(QStringLiteral("02%")));
        QCOMPARE(kundeGrupper(), (QStringList{"02%", "10%", "10%"}));
        QVERIFY(slettKundeGruppe(QStringLiteral("10%")));
        QCOMPARE(kundeGrupper(), QStringList{"02%"});
    }

    // 7509 seconds are 2 × 3600 + 5 × 60 + 9. Hours run on past 24 instead of turning into days,
    // and 999:59:59 is the last value that fits three digits.
    void durationText_data()
    {
        QTest::addColumn<qint64>("sekunder");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("nothing") << qint64(0) << "000:00:00";
        QTest::newRow("2 h 5 min 9 s") << qint64(7509) << "002:05:09";
        QTest::newRow("120 hours") << qint64(432000) << "120:00:00";
        QTest::newRow("1000 hours less a second") << qint64(3600000 - 1) << "999:59:59";
    }

    void durationText()
    {
        QFETCH(qint64, sekunder);
        QFETCH(QString, tekst);
        QCOMPARE(varighetTekst(sekunder), tekst);
    }

    // Up to and including the day: the last second of it goes, the first of the next day stays.
    void deleteLoginLogUpToTheDay()
    {
        for (const char* t : {"2024-10-14 00:00:00", "2024-10-15 23:59:59", "2024-10-16 00:00:00"})
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO UserLog (Opprettet, Username, OK) VALUES (?, 'ola', 1)"),
                               {QDateTime::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm:ss"))}));
        // The two that go are midnight on the 14th and the last second of the 15th. A comparison
        // with the bare date would have kept the latter, since a date alone means its midnight.
        QCOMPARE(SlettLoginLog(QDate(2024, 10, 15)), 2);
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM UserLog")), QStringList{"1"});
    }

    void loginLogPrintout()
    {
        PageDocument doc;
        // An empty log gives false instead of a document with headings only.
        QVERIFY(!SkrivLoginLog(doc));
        const QDateTime start(QDate(2024, 1, 15), QTime(8, 0));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO UserLog (Opprettet, LogOut, Username, OK) VALUES (?, ?, 'ola', 1)"),
                           {start, start.addSecs(7509)}));
        // A failed login without a logout time: its printed row has three texts instead of five,
        // with neither logout nor duration.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO UserLog (Opprettet, Username, OK) VALUES (?, 'kari', 0)"),
                           {start.addSecs(60)}));
        // Enough rows to need a second page, dated a day later so that they come after the two
        // rows checked by position.
        for (int i = 0; i < 120; ++i)
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO UserLog (Opprettet, Username, OK) VALUES (?, 'per', 1)"),
                               {start.addDays(1).addSecs(i)}));
        QVERIFY(SkrivLoginLog(doc));
        QVERIFY(doc.pageCount() > 1);
        const QStringList first = doc.pageTexts(1);
        // 7509 seconds after 08:00:00 is 10:05:09, and the same span is printed as 002:05:09.
        QCOMPARE(first.mid(0, 5), (QStringList{"15.01.2024 08:00:00", "15.01.2024 10:05:09", "002:05:09", "ola", "Login OK"}));
        QCOMPARE(first.mid(5, 3), (QStringList{"15.01.2024 08:01:00", "kari", "Login Failed"}));
        for (int p = 1; p <= doc.pageCount(); ++p)
            QVERIFY(doc.pageTexts(p).contains(QStringLiteral("Log In Date")));

        // The longest login the log holds, of the widest letters, ends short of "Passord".
        const QString lang(30, QLatin1Char('W'));
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM UserLog")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO UserLog (Opprettet, Username, OK) VALUES (?, ?, 1)"), {start, lang}));
        PageDocument kort;
        QVERIFY(SkrivLoginLog(kort));
        // Both stay empty if the text is not on the page, and the check after the loop stops the
        // test before they are read.
        std::optional<PageOp> navn, passord;
        for (const PageOp& op : kort.page(1).ops) {
            if (op.kind == PageOp::Kind::Text && op.text.startsWith(QLatin1String("WWW")))
                navn = op;
            if (op.kind == PageOp::Kind::Text && op.text == QLatin1String("Passord"))
                passord = op;
        }
        QVERIFY(navn && passord);
        // The dots show that the name was cut to its column, so the comparison below measures the
        // shortened text.
        QVERIFY(navn->text.endsWith(QLatin1String("..")));
        QVERIFY2(navn->x2 < passord->x, qPrintable(QStringLiteral("%1 >= %2").arg(navn->x2).arg(passord->x)));
    }

    void unlockAndFixesNeedSupervisor()
    {
        // With Faktureres at 1 in Firma, invoicing counts as locked until apneFakturering
        // succeeds.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (Navn, Faktureres) VALUES ('F', 1)")));
        app().login.setRight(Right::Supervisor, false);
        QVERIFY(!apneFakturering());
        QVERIFY(!slettLikeForhandlerNavn());
        QVERIFY(!retteLagerNummer());
        QVERIFY(faktureringLast());
        // One message for each of the three refusals; asking faktureringLast shows none.
        QCOMPARE(ts->messages->shown.size(), 3);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Du har ikke rettighet til dette. Det krever SuperVisor!"));
        app().login.setRight(Right::Supervisor, true);
        QVERIFY(apneFakturering());
        QVERIFY(!faktureringLast());
    }

    void dealerNamesEqualToTheCustomerGo()
    {
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('F')")));
        // The first customer's two names differ only in letter case, Å included, and count as
        // equal. The other two rows, one with a different name and one with NULL, must stay as
        // they are.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn, FakturaNavn) VALUES ('Åsen AS', 'åSEN as'), "
                                          "('Berg', 'Forhandler X'), ('Dal', NULL)")));
        QVERIFY(!forhandlerRyddet());
        QVERIFY(slettLikeForhandlerNavn());
        QCOMPARE(rows(QStringLiteral("SELECT Navn, FakturaNavn FROM Kunde ORDER BY Navn")),
                 (QStringList{"Berg|Forhandler X", "Dal|", "Åsen AS|"}));
        QVERIFY(forhandlerRyddet());
        // Only the row that was NULL from the start is counted: the cleared name is stored as
        // empty text, a difference the joined cells above cannot show.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Kunde WHERE FakturaNavn IS NULL")), QStringList{"1"});
    }

    void stockFixTouchesOnlyOpenInvoiceableOrders()
    {
        // A type's text names its orders in any letter case, and never as a pattern.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('SERVICE ÅRLIG', 1), "
                                          "('Service', 1), ('Servic_', 1), ('Garanti', 0)")));
        // ok; invoiced; not approved; deleted; type not invoiced; no type of its text; invoiced in
        // the ERP system with neither flag set
        const QList<QVariantList> ordre{{0, 1, 0, "Service årlig", QVariant()}, {0, 1, 1, "Service", QVariant()},
                                        {0, 0, 0, "Service", QVariant()},       {1, 1, 0, "Service", QVariant()},
                                        {0, 1, 0, "Garanti", QVariant()},       {0, 1, 0, "Servicex", QVariant()},
                                        {0, 1, 0, "Service", "F-9"}};
        // Each order gets one line with stock number 282 and one with 283, so a change to the
        // wrong number shows as well as a change on the wrong order.
        for (const QVariantList& o : ordre) {
            const qint64 id = db().insertAndGetId(
                QStringLiteral("INSERT INTO Oppdrag (Slettet, Godkjent, Fakturert, OppdragsType, AxaptaFakNr) "
                               "VALUES (?, ?, ?, ?, ?)"),
                o);
            QVERIFY(id > 0);
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, LagerNr) VALUES (?, '282'), (?, '283')"),
                               {id, id}));
        }
        QVERIFY(retteLagerNummer());
        // Only the first order's 282 becomes 4. Leaving out 283 gives one row for each order, and
        // a 283 changed by mistake would appear as an extra row. The flags are printed as
        // Fakturert, Godkjent, Slettet, the reverse of the order in which they are listed above.
        QCOMPARE(rows(QStringLiteral("SELECT o.OppdragsType, o.Fakturert, o.Godkjent, o.Slettet, m.LagerNr FROM ServiceMateriell m "
                                     "INNER JOIN Oppdrag o ON o.ID = m.OppdragsID WHERE m.LagerNr <> '283' ORDER BY o.ID")),
                 (QStringList{"Service årlig|0|1|0|4", "Service|1|1|0|282", "Service|0|0|0|282", "Service|0|1|1|282",
                              "Garanti|0|1|0|282", "Servicex|0|1|0|282", "Service|0|1|0|282"}));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it,
// as the last line does.
QTEST_MAIN(TstAdminData)
#include "tst_admindata.moc"
