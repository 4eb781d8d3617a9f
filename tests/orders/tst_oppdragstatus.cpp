// Who may make each transition of a work order in the office, and what it needs.

#include "orders/OppdragStatus.h"

#include <QTest>

using namespace vyra;

// QTest::addColumn and QFETCH carry these types through Qt's meta-type system. The macro has to
// stand outside any namespace, so the names are written in full.
Q_DECLARE_METATYPE(vyra::Overgang)
Q_DECLARE_METATYPE(vyra::Hindring)

namespace {

// The order as it stands before the transition.
OppdragStatus start(const QString& navn)
{
    // The states build on each other: each early return stops at the state asked for. "utført",
    // for instance, leaves with UtførtOK true and before Godkjent is set.
    OppdragStatus s;
    s.OppdragsType = QStringLiteral("Service");
    s.OppdragBeskrivelse = QStringLiteral("Bytte detektor");
    s.TeknikerKommentar = QStringLiteral(" ");  // blanks count as filled
    s.AxaptaKunde = 5001;
    s.Selger = QStringLiteral("AB");
    // Both names give the same order, so they differ only in what the data row says.
    if (navn == QLatin1String("ny") || navn == QLatin1String("startet"))
        return s;
    // False for one name alone. The prefix test below then catches both "utført" and "utført uten
    // OK".
    s.UtførtOK = navn != QStringLiteral("utført uten OK");
    if (navn.startsWith(QStringLiteral("utført")))
        return s;
    s.Godkjent = true;
    if (navn == QLatin1String("godkjent"))
        return s;
    // Reached by whatever name matched nothing above, so a misspelled state in a data row counts
    // as invoiced.
    s.Fakturert = true;
    return s;
}

}  // namespace

class TstOppdragStatus : public QObject {
    Q_OBJECT

private slots:
    void transitions_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<Overgang>("overgang");
        QTest::addColumn<QString>("rettigheter");  // G approve, F invoice, S supervisor
        QTest::addColumn<QString>("endring");       // a change of the order before the transition
        QTest::addColumn<Hindring>("hindring");

        QTest::newRow("new order done") << "ny" << Overgang::UtfortKontor << "G" << "" << Hindring::Ingen;
        QTest::newRow("done needs a right") << "startet" << Overgang::UtfortKontor << "" << "" << Hindring::Rettighet;
        // "F" alone gets past the check of rights here and in the next row, so the cleared comment
        // is what stops this one.
        QTest::newRow("done without comment") << "startet" << Overgang::UtfortKontor << "F" << "ingen kommentar" << Hindring::Tekster;
        QTest::newRow("done again") << "utført" << Overgang::UtfortKontor << "F" << "" << Hindring::Ingen;
        QTest::newRow("remaining") << "startet" << Overgang::GjenstarKontor << "G" << "" << Hindring::Ingen;
        QTest::newRow("done on approved order") << "godkjent" << Overgang::UtfortKontor << "G" << "" << Hindring::Tilstand;
        QTest::newRow("approve") << "utført" << Overgang::Godkjenn << "G" << "" << Hindring::Ingen;
        QTest::newRow("approve without invoice right only") << "utført" << Overgang::Godkjenn << "F" << "" << Hindring::Rettighet;
        QTest::newRow("approve not reported done") << "utført uten OK" << Overgang::Godkjenn << "G" << "" << Hindring::Tilstand;
        // The added "S" lets an order through for which start() sets no UtførtOK; the row above,
        // with "G" only, ends in Tilstand.
        QTest::newRow("supervisor approves a started order") << "startet" << Overgang::Godkjenn << "GS" << "" << Hindring::Ingen;
        // With both missing, the receiver is the one reported; the next row shows the seller on
        // its own.
        QTest::newRow("approve without receiver nor seller") << "utført" << Overgang::Godkjenn << "G" << "ingen mottaker, ingen selger" << Hindring::FakturaMottaker;
        QTest::newRow("approve without seller") << "utført" << Overgang::Godkjenn << "G" << "ingen selger" << Hindring::Selger;
        QTest::newRow("withdraw approval") << "godkjent" << Overgang::TrekkGodkjenning << "G" << "" << Hindring::Ingen;
        // Both rights are given so that only the state can be the hindrance.
        QTest::newRow("withdraw approval of invoiced") << "fakturert" << Overgang::TrekkGodkjenning << "GF" << "" << Hindring::Tilstand;
        QTest::newRow("invoice approved") << "godkjent" << Overgang::Fakturer << "F" << "" << Hindring::Ingen;
        QTest::newRow("invoice unapproved") << "utført" << Overgang::Fakturer << "GF" << "" << Hindring::Tilstand;
        QTest::newRow("withdraw invoiced needs both rights") << "fakturert" << Overgang::TrekkFakturering << "F" << "" << Hindring::Rettighet;
        QTest::newRow("withdraw invoiced") << "fakturert" << Overgang::TrekkFakturering << "GF" << "" << Hindring::Ingen;
        QTest::newRow("reset invoiced") << "fakturert" << Overgang::NullstillFakturert << "" << "" << Hindring::Ingen;
    }

    void transitions()
    {
        QFETCH(QString, fra);
        QFETCH(Overgang, overgang);
        QFETCH(QString, rettigheter);
        QFETCH(QString, endring);
        QFETCH(Hindring, hindring);

        OppdragStatus s = start(fra);
        // A search within the text lets one cell name several changes: "ingen mottaker, ingen
        // selger" triggers the last two, an empty cell none.
        if (endring.contains(QLatin1String("ingen kommentar")))
            s.TeknikerKommentar.clear();
        if (endring.contains(QLatin1String("ingen mottaker")))
            s.AxaptaKunde = 0;
        if (endring.contains(QLatin1String("ingen selger")))
            s.Selger.clear();
        // Positional: approve, invoice, supervisor. "GS" becomes {true, false, true}.
        const OppdragRettigheter r{rettigheter.contains('G'), rettigheter.contains('F'), rettigheter.contains('S')};
        QCOMPARE(hindringFor(overgang, s, r), hindring);
    }
};

QTEST_GUILESS_MAIN(TstOppdragStatus)
#include "tst_oppdragstatus.moc"
