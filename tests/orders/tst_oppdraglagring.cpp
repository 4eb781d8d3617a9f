// An order's own fields are saved by every window under the one rule its material lines follow:
// never on an invoiced order, on an approved one only where the window may change it. The rule is
// the save's own, so an order approved or invoiced on another workstation after the window loaded
// it is not overwritten: the user is told, and the window stays with the edits.

#include "core/db/Db.h"
#include "support/OrderSeed.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/NorwegianLocale.h"
#include "customers/ServiceMateriell.h"
#include "orders/frmOppdrag.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/XKeys.h"
#include "technician/frmTeknikker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstOppdragLagring : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;

    QVariant felt(const QString& kolonne)
    {
        return db().scalar(QStringLiteral("select %1 from Oppdrag where ID = ?").arg(kolonne), {s.oppdrag});
    }

    // The order's state as another workstation writes it after the window loaded the order.
    void settTilstand(const QString& tilstand)
    {
        if (tilstand == QLatin1String("slettet")) {
            std::unique_ptr<Db> annen = pdb->connect();
            QVERIFY(!annen->exec(QStringLiteral("delete from ServiceMateriell where OppdragsID = ?"), {s.oppdrag}));
            QVERIFY(!annen->exec(QStringLiteral("delete from Oppdrag where ID = ?"), {s.oppdrag}));
            return;
        }
        const QString set = tilstand == QLatin1String("fakturert i ERP")
                                ? QStringLiteral("UtførtOK = 1, Godkjent = 1, AxaptaFakNr = 'F-1001'")
                            : tilstand == QLatin1String("fakturert")
                                ? QStringLiteral("UtførtOK = 1, Godkjent = 1, Fakturert = 1, Merknad = 'Kontoret: fakturert 2 t'")
                                : QStringLiteral("UtførtOK = 1, Godkjent = 1");
        QVERIFY(!pdb->connect()->exec(QStringLiteral("update Oppdrag set %1 where ID = ?").arg(set), {s.oppdrag}));
    }

    // The technician's window as he opens it, the order chosen with a click in his list; null
    // when any of that fails.
    frmTeknikker* teknikerkortet()
    {
        app().login.AktivBrukerID = s.tekniker;
        auto* w = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
        if (!w || !QTest::qWaitForWindowExposed(w))
            return nullptr;
        const int rad = int(kolonne(w->SGrid, 0).indexOf(QString::number(s.oppdrag)));
        if (rad < 0)
            return nullptr;
        QTest::mouseClick(w->SGrid->viewport(), Qt::LeftButton, {},
                          w->SGrid->visualRect(w->SGrid->model()->index(rad, 2)).center());
        return w->AktivtOppdragID == s.oppdrag ? w : nullptr;
    }

private slots:
    void initTestCase() { useNorwegianLocale(); }

    void init()
    {
        const QString feil = startOrderTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        registerProgramWindows(app().windows);
    }

    void cleanup()
    {
        releaseWindows();
        endProgramDb();
    }

    // "siden": what another workstation did after the window loaded the order ("ingen": nothing).
    void hvemKanLagre_data()
    {
        QTest::addColumn<QString>("vindu");
        QTest::addColumn<QString>("siden");
        QTest::addColumn<bool>("kanGodkjenne");
        QTest::addColumn<bool>("lagret");
        for (const bool rett : {false, true}) {
            const char* r = rett ? "med rett til å godkjenne" : "uten rett til å godkjenne";
            QTest::addRow("arbeidsordre, åpen, %s", r) << "arbeidsordre" << "ingen" << rett << true;
            QTest::addRow("arbeidsordre, godkjent siden, %s", r) << "arbeidsordre" << "godkjent" << rett << false;
            QTest::addRow("arbeidsordre, fakturert siden, %s", r) << "arbeidsordre" << "fakturert" << rett << false;
            QTest::addRow("arbeidsordre, fakturert i ERP siden, %s", r)
                << "arbeidsordre" << "fakturert i ERP" << rett << false;
        }
        // The contact person, chosen in the work order, is the order's own field too.
        QTest::newRow("kontaktperson, åpen") << "kontaktperson" << "ingen" << false << true;
        QTest::newRow("kontaktperson, fakturert siden") << "kontaktperson" << "fakturert" << false << false;
        QTest::newRow("tekniker, åpen") << "tekniker" << "ingen" << false << true;
        QTest::newRow("tekniker, godkjent siden") << "tekniker" << "godkjent" << false << false;
        QTest::newRow("tekniker, fakturert siden") << "tekniker" << "fakturert" << false << false;
        QTest::newRow("tekniker, fakturert i ERP siden") << "tekniker" << "fakturert i ERP" << false << false;
    }

    void hvemKanLagre()
    {
        QFETCH(QString, vindu);
        QFETCH(QString, siden);
        QFETCH(bool, kanGodkjenne);
        QFETCH(bool, lagret);
        grantRights({QStringLiteral("KanEndreService"), QStringLiteral("kanfakturere")});
        app().login.setRight(Right::KanGodkjenne, kanGodkjenne);
        const QString låst = QString::fromUtf8(kMateriellLåst);
        const QString merknadFør = felt("Merknad").toString();
        const QString kommentarFør = felt("TeknikerKommentar").toString();

        if (vindu == "kontaktperson") {
            QPointer<frmOppdrag> w = openOrder(s.oppdrag);
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            w->Tab1->setCurrentIndex(1);
            QVERIFY(w->Combo1->isEnabled());
            w->Combo1->setEditText(QStringLiteral("Per Vaktmester"));
            if (siden != "ingen")
                settTilstand(siden);
            closeOrder(w, ts->messages, {MsgResult::Yes});
            const QString spørsmål = "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
            QCOMPARE(ts->messages->texts(), (lagret ? QStringList{spørsmål} : QStringList{spørsmål, låst}));
            QCOMPARE(felt("Fatt").toString(), lagret ? QString("Per Vaktmester") : QString("Lise Regnskap"));
            QCOMPARE(bool(w && w->isVisible()), !lagret);
            return;
        }
        if (vindu == "arbeidsordre") {
            QPointer<frmOppdrag> w = openOrder(s.oppdrag);
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            auto* merknad = qobject_cast<QPlainTextEdit*>(w->txtFields[7]);
            QVERIFY(merknad && merknad->isEnabled());
            merknad->setFocus();
            xKeyClick(merknad, Qt::Key_End, Qt::ControlModifier);
            xKeyClicks(merknad, " Ring vakta først");
            if (siden != "ingen")
                settTilstand(siden);
            const QString ventet = (siden == "fakturert" ? QString("Kontoret: fakturert 2 t") : merknadFør);
            closeOrder(w, ts->messages, {MsgResult::Yes});
            const QString spørsmål = "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
            if (lagret) {
                QCOMPARE(ts->messages->texts(), QStringList{spørsmål});
                QVERIFY(!w || !w->isVisible());
                QCOMPARE(felt("Merknad").toString(), merknadFør + " Ring vakta først");
                return;
            }
            QCOMPARE(ts->messages->texts(), (QStringList{spørsmål, låst}));
            // The window stays on the order with what was typed; the office's remark stands.
            QVERIFY(w && w->isVisible());
            QCOMPARE(merknad->toPlainText(), merknadFør + " Ring vakta først");
            QCOMPARE(felt("Merknad").toString(), ventet);
            closeOrder(w, ts->messages, {MsgResult::No});
            QVERIFY(!w || !w->isVisible());
            return;
        }

        // The technician has the card open, types the report and ticks "Arbeid Fullført".
        QPointer<frmTeknikker> w = teknikerkortet();
        QVERIFY(w);
        if (siden != "ingen")
            settTilstand(siden);
        w->Text2->setPlainText("Byttet batteri i sentralen");
        ts->messages->answers.enqueue(MsgResult::Yes);
        QTest::mouseClick(w->Check[3], Qt::LeftButton, {}, QPoint(6, w->Check[3]->height() / 2));
        const QString spørsmål = "Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?";
        if (lagret) {
            QCOMPARE(ts->messages->texts(), QStringList{spørsmål});
            QCOMPARE(felt("UtførtOK").toInt(), 1);
            QCOMPARE(felt("TeknikerKommentar").toString(), "Byttet batteri i sentralen");
            QCOMPARE(dbDateTime(felt("Utført")), QDateTime(QDate(2024, 3, 27), QTime(10, 15)));
            return;
        }
        QCOMPARE(ts->messages->texts(), (QStringList{spørsmål, låst}));
        QVERIFY(felt("Utført").isNull());
        QCOMPARE(felt("TeknikerKommentar").toString(), kommentarFør);
        QCOMPARE(felt("Merknad").toString(), siden == "fakturert" ? QString("Kontoret: fakturert 2 t") : merknadFør);
        // The card stays on the order with the report typed.
        QCOMPARE(w->AktivtOppdragID, s.oppdrag);
        QCOMPARE(w->Text2->toPlainText(), "Byttet batteri i sentralen");
    }

    // The writes the technician's card makes at once, and its closing, with the order's state
    // changed on another workstation after the card loaded it: a refused write is told at once,
    // once, stores nothing, and the box shows what the row holds.
    void teknikerkortetsSkriving_data()
    {
        QTest::addColumn<QString>("skriver");
        QTest::addColumn<QString>("siden");
        for (const char* skriver : {"Arbeid Startet", "Arbeid Startet av", "skriving", "Garanti", "Arbeid Gjenstår"})
            for (const char* siden : {"ingen", "godkjent", "fakturert", "fakturert i ERP"})
                QTest::addRow("%s, %s siden", skriver, siden) << QString(skriver) << QString(siden);
        // Deleted in the booking window while the card showed it: said as the card's save says it.
        QTest::newRow("Arbeid Startet, slettet siden") << QString("Arbeid Startet") << QString("slettet");
    }

    void teknikerkortetsSkriving()
    {
        QFETCH(QString, skriver);
        QFETCH(QString, siden);
        grantRights({QStringLiteral("KanEndreService")});
        const QString låst = QString::fromUtf8(kMateriellLåst);
        const bool lagret = siden == "ingen";
        // Untick: the order was started the day before.
        const QDateTime startetFør(QDate(2024, 3, 26), QTime(8, 0));
        const bool startet = skriver == "Arbeid Startet av";
        if (startet)
            QVERIFY(!db().exec("update Oppdrag set Startet = ? where ID = ?", {startetFør, s.oppdrag}));

        QPointer<frmTeknikker> w = teknikerkortet();
        QVERIFY(w);
        QVERIFY(w->kortKanEndres());
        QCOMPARE(w->Check[1]->isChecked(), startet);
        if (siden != "ingen")
            settTilstand(siden);

        const auto klikk = [](QCheckBox* boks) { QTest::mouseClick(boks, Qt::LeftButton, {}, QPoint(6, boks->height() / 2)); };
        auto* merknad = qobject_cast<QPlainTextEdit*>(w->txtFields[7]);
        QVERIFY(merknad);
        const QString merknadFør = merknad->toPlainText();
        if (skriver == "Arbeid Gjenstår") {
            w->Text2->setPlainText("Mangler en detektor");
            ts->messages->answers.enqueue(MsgResult::Yes);
            ts->messages->answers.enqueue(MsgResult::Yes);
            klikk(w->Check[2]);
            const QStringList spørsmål{"Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?",
                                       "Skal det lages nytt Oppdrag?"};
            QCOMPARE(ts->messages->texts(), lagret ? spørsmål : spørsmål + QStringList{låst});
            QCOMPARE(felt("Gjennstår").toInt(), lagret ? 1 : 0);
            QCOMPARE(felt("Utført").isNull(), !lagret);
            // The follow-up for the alternative comes only with the close.
            QCOMPARE(db().scalar("select count(*) from Oppdrag where OrgOppdrag = ?", {s.oppdrag}).toInt(), lagret ? 1 : 0);
            if (!lagret) {
                QCOMPARE(w->AktivtOppdragID, s.oppdrag);
                QCOMPARE(w->Text2->toPlainText(), "Mangler en detektor");
            }
            return;
        }
        if (skriver == "skriving") {
            // Each key would start the work: the refusal is told once.
            merknad->setFocus();
            xKeyClick(merknad, Qt::Key_End, Qt::ControlModifier);
            xKeyClicks(merknad, " Nøkkel");
            QCOMPARE(merknad->toPlainText(), merknadFør + " Nøkkel");
        } else {
            klikk(skriver == "Garanti" ? w->Check[8] : w->Check[1]);
        }
        const QString nekt = siden == "slettet"
                                 ? QString("Oppdrag er slettet av en annen bruker siden du hentet den, og endringene kan ikke lagres.")
                                 : låst;
        QCOMPARE(ts->messages->texts(), lagret ? QStringList{} : QStringList{nekt});
        const bool startetNå = lagret ? !startet : startet;
        QCOMPARE(felt("Startet").isNull(), !startetNå);
        if (startet && startetNå)
            QCOMPARE(dbDateTime(felt("Startet")), startetFør);
        // The box and the hidden start label show what the row holds.
        QCOMPARE(w->Check[1]->isChecked(), startetNå);
        QCOMPARE(w->lblStartet->text().isEmpty(), !startetNå);
        QCOMPARE(w->AktivtOppdragID, s.oppdrag);
    }
};

QTEST_MAIN(TstOppdragLagring)
#include "tst_oppdraglagring.moc"
