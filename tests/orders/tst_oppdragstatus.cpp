// A work order's stages and the office's transitions, written to an Oppdrag row and read back
// through the stage expression that the lists use.

#include "core/AppState.h"
#include "orders/OppdragStatus.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QtTest>

using namespace vyra;
using namespace vyra::test;

Q_DECLARE_METATYPE(vyra::Overgang)
Q_DECLARE_METATYPE(vyra::Hindring)

namespace {

const QDate kIdag(2024, 3, 27);
const QDateTime kTidligere(QDate(2024, 3, 20), QTime(0, 0));

// The order as it stands before the transition.
OppdragStatus start(const QString& navn)
{
    OppdragStatus s;
    s.OppdragsType = QStringLiteral("Service");
    s.OppdragBeskrivelse = QStringLiteral("Bytte detektor");
    s.TeknikerKommentar = QStringLiteral(" ");  // blanks count as filled
    s.AxaptaKunde = 5001;
    s.Selger = QStringLiteral("AB");
    if (navn == QLatin1String("ny"))
        return s;
    s.Startet = kTidligere;
    if (navn == QLatin1String("startet"))
        return s;
    s.Utført = kTidligere;
    s.UtførtOK = navn != QStringLiteral("utført uten OK");
    if (navn.startsWith(QStringLiteral("utført")))
        return s;
    s.Godkjent = true;
    s.GodkjentDato = kTidligere;
    s.GodkjentAv = 7;
    if (navn == QLatin1String("godkjent"))
        return s;
    s.Fakturert = true;
    s.FakturertDato = kTidligere;
    s.FakturertAv = 7;
    return s;
}

}  // namespace

class TstOppdragStatus : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDatabase> m_db;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<ProgramDatabase>();
        QVERIFY2(m_db->schemaError().isEmpty(), qPrintable(m_db->schemaError()));
    }

    void transitions_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<Overgang>("overgang");
        QTest::addColumn<QString>("rettigheter");  // G approve, F invoice, S supervisor
        QTest::addColumn<QString>("endring");       // a change of the order before the transition
        QTest::addColumn<Hindring>("hindring");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QDate>("utført");

        const QDate tidl = kTidligere.date();
        QTest::newRow("new order stays not started") << "ny" << Overgang::UtfortKontor << "G" << "" << Hindring::Ingen
                                                     << "Utført, Ikke Godkjent" << kIdag;
        QTest::newRow("done needs a right") << "startet" << Overgang::UtfortKontor << "" << "" << Hindring::Rettighet
                                            << "Startet, Ikke Utført" << QDate();
        QTest::newRow("done without comment") << "startet" << Overgang::UtfortKontor << "F" << "ingen kommentar"
                                              << Hindring::Tekster << "Startet, Ikke Utført" << QDate();
        QTest::newRow("done again replaces the date") << "utført" << Overgang::UtfortKontor << "F" << ""
                                                      << Hindring::Ingen << "Utført, Ikke Godkjent" << kIdag;
        QTest::newRow("remaining") << "startet" << Overgang::GjenstarKontor << "G" << "" << Hindring::Ingen
                                   << "Utført, Ikke Godkjent" << kIdag;
        QTest::newRow("done on approved order") << "godkjent" << Overgang::UtfortKontor << "G" << ""
                                                << Hindring::Tilstand << "Godkjent, ikke Fakturert" << tidl;
        QTest::newRow("approve keeps the done date") << "utført" << Overgang::Godkjenn << "G" << "" << Hindring::Ingen
                                                     << "Godkjent, ikke Fakturert" << tidl;
        QTest::newRow("approve without invoice right only") << "utført" << Overgang::Godkjenn << "F" << ""
                                                            << Hindring::Rettighet << "Utført, Ikke Godkjent" << tidl;
        QTest::newRow("approve not reported done") << "utført uten OK" << Overgang::Godkjenn << "G" << ""
                                                   << Hindring::Tilstand << "Utført, Ikke Godkjent" << tidl;
        QTest::newRow("supervisor approves a started order") << "startet" << Overgang::Godkjenn << "GS" << ""
                                                             << Hindring::Ingen << "Godkjent, ikke Fakturert" << kIdag;
        QTest::newRow("approve without receiver nor seller") << "utført" << Overgang::Godkjenn << "G"
                                                             << "ingen mottaker, ingen selger"
                                                             << Hindring::FakturaMottaker << "Utført, Ikke Godkjent" << tidl;
        QTest::newRow("approve without seller") << "utført" << Overgang::Godkjenn << "G" << "ingen selger"
                                                << Hindring::Selger << "Utført, Ikke Godkjent" << tidl;
        QTest::newRow("withdraw approval keeps done") << "godkjent" << Overgang::TrekkGodkjenning << "G" << ""
                                                      << Hindring::Ingen << "Utført, Ikke Godkjent" << tidl;
        QTest::newRow("withdraw approval of invoiced") << "fakturert" << Overgang::TrekkGodkjenning << "GF" << ""
                                                       << Hindring::Tilstand << "Fakturert" << tidl;
        QTest::newRow("invoice approved") << "godkjent" << Overgang::Fakturer << "F" << "" << Hindring::Ingen
                                          << "Fakturert" << tidl;
        QTest::newRow("invoice unapproved") << "utført" << Overgang::Fakturer << "GF" << "" << Hindring::Tilstand
                                            << "Utført, Ikke Godkjent" << tidl;
        QTest::newRow("withdraw invoiced needs both rights") << "fakturert" << Overgang::TrekkFakturering << "F" << ""
                                                             << Hindring::Rettighet << "Fakturert" << tidl;
        QTest::newRow("withdraw invoiced") << "fakturert" << Overgang::TrekkFakturering << "GF" << ""
                                           << Hindring::Ingen << "Godkjent, ikke Fakturert" << tidl;
        QTest::newRow("reset invoiced") << "fakturert" << Overgang::NullstillFakturert << "" << "" << Hindring::Ingen
                                        << "Godkjent, ikke Fakturert" << tidl;
    }

    void transitions()
    {
        QFETCH(QString, fra);
        QFETCH(Overgang, overgang);
        QFETCH(QString, rettigheter);
        QFETCH(QString, endring);
        QFETCH(Hindring, hindring);
        QFETCH(QString, stage);
        QFETCH(QDate, utført);

        Db& db = m_db->db();
        const int id = int(db.insertAndGetId(QStringLiteral("insert into Oppdrag (AnleggsID) values (1)")));
        QVERIFY(id > 0);
        OppdragStatus s = start(fra);
        if (endring.contains(QLatin1String("ingen kommentar")))
            s.TeknikerKommentar.clear();
        if (endring.contains(QLatin1String("ingen mottaker")))
            s.AxaptaKunde = 0;
        if (endring.contains(QLatin1String("ingen selger")))
            s.Selger.clear();
        QVERIFY(!skrivStatus(db, id, s));

        const OppdragRettigheter r{rettigheter.contains('G'), rettigheter.contains('F'), rettigheter.contains('S')};
        QCOMPARE(hindringFor(overgang, s, r), hindring);
        if (hindring == Hindring::Ingen) {
            utfør(overgang, s, kIdag, 42);
            QVERIFY(!skrivStatus(db, id, s));
        }

        QCOMPARE(db.scalar(QStringLiteral("select ") + stageSql() + QStringLiteral(" from Oppdrag where ID = ?"), {id})
                     .toString(),
                 stage);
        OppdragStatus lest;
        QVERIFY(!lesStatus(db, id, &lest));
        QCOMPARE(stageCaption(stageOf(lest)), stage);
        QCOMPARE(lest.Utført.date(), utført);
        if (hindring == Hindring::Ingen) {
            const bool godkjent = stage.startsWith(QLatin1String("Godkjent")) || stage == QLatin1String("Fakturert");
            QCOMPARE(lest.Godkjent, godkjent);
            QCOMPARE(lest.GodkjentAv, godkjent ? (overgang == Overgang::Godkjenn ? 42 : 7) : 0);
            QCOMPARE(lest.GodkjentDato.isValid(), godkjent);
            QCOMPARE(lest.FakturertAv, lest.Fakturert ? (overgang == Overgang::Fakturer ? 42 : 7) : 0);
            QCOMPARE(lest.FakturertDato.isValid(), lest.Fakturert);
            QCOMPARE(lest.Gjennstår, overgang == Overgang::GjenstarKontor);
            if (overgang == Overgang::Godkjenn || overgang == Overgang::UtfortKontor || overgang == Overgang::GjenstarKontor)
                QVERIFY(lest.UtførtOK);
        }
    }
};

QTEST_GUILESS_MAIN(TstOppdragStatus)
#include "tst_oppdragstatus.moc"
