// An order's own fields are saved by every window under the one rule its material lines follow:
// never on an invoiced order, on an approved one only where the window may change it. The rule is
// the save's own, so an order approved or invoiced on another workstation after the window loaded
// it is not overwritten: the user is told, and the window stays with the edits.

#include "core/db/Db.h"
#include "support/BoundFields.h"
#include "support/StatementSeam.h"
#include "support/OrderSeed.h"
#include "support/ErpFixture.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/NorwegianLocale.h"
#include "customers/OppdragSletting.h"
#include "customers/ServiceMateriell.h"
#include "orders/frmOppdrag.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/PgServers.h"
#include "support/TestDb.h"
#include "support/XKeys.h"
#include "technician/frmTeknikker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <optional>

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
        const QString set = tilstand == QLatin1String("ERP-nummer satt")
                                ? QStringLiteral("AxaptaFakNr = 'F-1002'")
                            : tilstand == QLatin1String("merket slettet")
                                ? QStringLiteral("Slettet = 1")
                            : tilstand == QLatin1String("godkjenning trukket")
                                ? QStringLiteral("Godkjent = 0, GodkjentAv = 0, GodkjentDato = NULL")
                            : tilstand == QLatin1String("gitt til Berit")
                                ? QStringLiteral("AvtaltTeknikerID = %1").arg(s.alternativ)
                            : tilstand == QLatin1String("tatt fra teknikeren")
                                ? QStringLiteral("AvtaltTeknikerID = 0")
                            : tilstand == QLatin1String("fakturert i ERP")
                                ? QStringLiteral("UtførtOK = 1, Godkjent = 1, AxaptaFakNr = 'F-1001'")
                            : tilstand == QLatin1String("fakturert")
                                ? QStringLiteral("UtførtOK = 1, Godkjent = 1, Fakturert = 1, Merknad = 'Kontoret: fakturert 2 t'")
                                : QStringLiteral("UtførtOK = 1, Godkjent = 1");
        QVERIFY(!pdb->connect()->exec(QStringLiteral("update Oppdrag set %1 where ID = ?").arg(set), {s.oppdrag}));
    }

    // What a refused save says for the state another workstation set: an ERP invoice number is
    // named, with or without the marks; otherwise the approval or invoice.
    static QString låstTekst(const QString& tilstand)
    {
        if (tilstand == QLatin1String("fakturert i ERP"))
            return QString::fromUtf8(kOppdragErpFakturert).arg(QStringLiteral("F-1001"));
        if (tilstand == QLatin1String("ERP-nummer satt"))
            return QString::fromUtf8(kOppdragErpFakturert).arg(QStringLiteral("F-1002"));
        return QString::fromUtf8(kMateriellLåst);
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

    // The report typed over the comment the card shows.
    void skrivRapport(frmTeknikker* w, const QString& rapport)
    {
        w->Text2->setFocus();
        xKeyClick(w->Text2, Qt::Key_A, Qt::ControlModifier);
        xKeyClicks(w->Text2, rapport);
        QCOMPARE(w->Text2->toPlainText(), rapport);
    }

    // The technician's list read again: a click on the heading "Utføres", a change notice as
    // another window of this workstation tells of the order it wrote, or "Velg Tekniker" on him.
    void lesListenIgjen(frmTeknikker* w, const QString& årsak)
    {
        if (årsak == "overskrift") {
            QHeaderView* h = w->SGrid->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2));
        } else if (årsak == "varsel") {
            changeNotice().notify(ChangedTable::Oppdrag, {s.oppdrag});
            QCoreApplication::processEvents();
        } else if (årsak == "Velg Tekniker") {
            for (QAction* a : w->mnuTek)
                if (a->data().toInt() == s.tekniker)
                    a->trigger();
        }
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
            // The ERP invoice number alone, neither approved nor marked invoiced.
            QTest::addRow("arbeidsordre, ERP-nummer satt siden, %s", r)
                << "arbeidsordre" << "ERP-nummer satt" << rett << false;
        }
        // The contact person, chosen in the work order, is the order's own field too.
        QTest::newRow("kontaktperson, åpen") << "kontaktperson" << "ingen" << false << true;
        QTest::newRow("kontaktperson, fakturert siden") << "kontaktperson" << "fakturert" << false << false;
        QTest::newRow("tekniker, åpen") << "tekniker" << "ingen" << false << true;
        QTest::newRow("tekniker, godkjent siden") << "tekniker" << "godkjent" << false << false;
        QTest::newRow("tekniker, fakturert siden") << "tekniker" << "fakturert" << false << false;
        QTest::newRow("tekniker, fakturert i ERP siden") << "tekniker" << "fakturert i ERP" << false << false;
        QTest::newRow("tekniker, ERP-nummer satt siden") << "tekniker" << "ERP-nummer satt" << false << false;
    }

    void hvemKanLagre()
    {
        QFETCH(QString, vindu);
        QFETCH(QString, siden);
        QFETCH(bool, kanGodkjenne);
        QFETCH(bool, lagret);
        grantRights({QStringLiteral("KanEndreService"), QStringLiteral("kanfakturere")});
        app().login.setRight(Right::KanGodkjenne, kanGodkjenne);
        const QString låst = låstTekst(siden);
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
            // The window stays on the order, shown as it now stands: closed to this window, the
            // office's remark in place of the one that could not be saved.
            QVERIFY(w && w->isVisible());
            QCOMPARE(merknad->toPlainText(), ventet);
            QVERIFY(!merknad->isEnabled() || w->ErLåst);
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
        QCOMPARE(ts->messages->texts(),
                 (QStringList{spørsmål, låst + "\r\n\r\nDette ble ikke lagret:\r\nByttet batteri i sentralen"}));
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
        const QString låst = låstTekst(siden);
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
            QCOMPARE(ts->messages->texts(),
                     lagret ? spørsmål : spørsmål + QStringList{låst + "\r\n\r\nDette ble ikke lagret:\r\nMangler en detektor"});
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
    // What a window does with the order when another workstation changed its state after the
    // window loaded it: what is stored, what the user is told, and what the window then shows.
    void tilstandEtterNekt_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("siden");
        QTest::addColumn<QString>("nekt");  // the refusal's text; empty when the write is made
        const QString låst = QString::fromUtf8(kMateriellLåst);
        const QString slettet = RecordDeletedText("Oppdrag");
        const QString gitt = "Oppdraget er gitt til Berit Vikar av en annen bruker siden du hentet det, og endringene kan ikke lagres.";
        const QString trukket = QString::fromUtf8(kOppdragIkkeGodkjent);
        const QString tatt = "Oppdraget er tatt fra teknikeren av en annen bruker siden du hentet det, og endringene kan ikke "
                             "lagres.";
        // Followed by the engine's reason.
        const QString ulest = QString::fromUtf8(kOppdragTilstandUlest) + "\r\n";
        const QString samtidig = QString::fromUtf8(kOppdragEndretSamtidig);
        // An ERP invoice number is named as the window shows it again, marks or none.
        const QString erp = QString::fromUtf8(kOppdragErpFakturert).arg("F-1002");
        const auto rad = [](const char* handling, const char* siden, const QString& nekt) {
            QTest::addRow("%s, %s", handling, siden) << QString(handling) << QString(siden) << nekt;
        };
        // Each action with no change (the control row) and with the order marked deleted.
        for (const char* h : {"merknad", "fullført", "godkjenn", "trekk godkjenning", "fakturer", "trekk fakturering", "start",
                              "lukk"}) {
            rad(h, "ingen", {});
            rad(h, "merket slettet", slettet);
        }
        rad("merknad", "godkjent", låst);
        rad("merknad", "fjernet", slettet);
        rad("fullført", "godkjent", låst);
        rad("godkjenn", "fakturert", låst);
        rad("trekk godkjenning", "fakturert", låst);
        rad("fakturer", "godkjenning trukket", trukket);
        rad("trekk fakturering", "ERP-nummer satt", erp);
        rad("merknad", "ERP-nummer satt", erp);
        rad("fullført", "ERP-nummer satt", erp);
        rad("godkjenn", "ERP-nummer satt", erp);
        rad("start", "ERP-nummer satt", erp);
        rad("lukk", "ERP-nummer satt", erp);
        rad("start", "godkjent", låst);
        rad("start", "gitt til Berit", gitt);
        rad("lukk", "godkjent", låst);
        rad("lukk", "fjernet", slettet);
        rad("lukk", "gitt til Berit", gitt);
        rad("start", "tatt fra teknikeren", tatt);
        rad("lukk", "tatt fra teknikeren", tatt);
        // Approved, and then, as the refusal reads the order, the second workstation renames its
        // table away, or takes the approval back.
        rad("merknad", "godkjent, tilstanden ulesbar", ulest);
        rad("start", "godkjent, tilstanden ulesbar", ulest);
        rad("merknad", "godkjent, så åpnet igjen", samtidig);
    }

    void tilstandEtterNekt()
    {
        QFETCH(QString, handling);
        QFETCH(QString, siden);
        QFETCH(QString, nekt);
        grantRights({QStringLiteral("KanEndreService"), QStringLiteral("KanGodkjenne"), QStringLiteral("kanfakturere")});
        const bool lagret = nekt.isEmpty();
        const bool borte = siden == "merket slettet" || siden == "fjernet";
        const auto klikk = [](QCheckBox* boks) { QTest::mouseClick(boks, Qt::LeftButton, {}, QPoint(6, boks->height() / 2)); };
        // The second workstation's change as the refusal reads the order, a table renamed away put
        // back before the next statement.
        std::optional<TableRenamedAway> borteTabell;
        std::unique_ptr<Db> annen;
        std::optional<ChangeBetweenStatements> vedLesingen;
        const auto endre = [&] {
            if (siden == "fjernet") {
                settTilstand("slettet");
            } else if (siden.startsWith("godkjent, ")) {
                settTilstand("godkjent");
                annen = pdb->connect();
                vedLesingen.emplace(
                    ChangeBetweenStatements::at("select COALESCE(Oppdrag.Slettet, 0)"),
                    [&] {
                        if (siden.endsWith("ulesbar")) {
                            borteTabell.emplace(pdb->connect(), "Oppdrag");
                            QVERIFY(borteTabell->isAway());
                        } else {
                            QVERIFY(!annen->exec("update Oppdrag set Godkjent = 0, GodkjentAv = 0 where ID = ?",
                                                 {s.oppdrag}));
                        }
                    },
                    [&] {
                        if (borteTabell)
                            QVERIFY(borteTabell->putBack());
                        borteTabell.reset();
                    });
            } else if (siden != "ingen") {
                settTilstand(siden);
            }
        };
        // The texts shown, the reason of a failed read checked and cut off: the engines word it
        // each in their own way.
        const auto sagt = [&] {
            QStringList t = ts->messages->texts();
            if (siden.endsWith("ulesbar") && !t.isEmpty() && t.last().startsWith(nekt)) {
                const QString grunn = t.last().mid(nekt.size());
                if (grunn.contains(db().engine() == Engine::Sqlite ? "no such table: Oppdrag"
                                                                    : "relation \"oppdrag\" does not exist"))
                    t.last() = nekt;
            }
            return t;
        };
        // What the order holds before the window loads it, for the action to be offered.
        const QDateTime dag(QDate(2024, 3, 21), QTime(0, 0));
        const bool godkjentFør = handling.startsWith("trekk") || handling == "fakturer";
        if (handling == "godkjenn" || godkjentFør)
            QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Utført = ?, AxaptaKunde = ?, Selger = 'AK' where ID = ?",
                               {dag, erp::CustAasen, s.oppdrag}));
        if (godkjentFør)
            QVERIFY(!db().exec("update Oppdrag set Godkjent = 1, GodkjentAv = 77, GodkjentDato = ? where ID = ?", {dag, s.oppdrag}));
        if (handling == "trekk fakturering")
            QVERIFY(!db().exec("update Oppdrag set Fakturert = 1, FakturertAv = 77, FakturertDato = ? where ID = ?",
                               {dag, s.oppdrag}));
        const int rader = db().scalar("select count(*) from Oppdrag where ID = ?", {s.oppdrag}).toInt();
        QCOMPARE(rader, 1);

        if (handling == "start" || handling == "lukk") {
            QPointer<frmTeknikker> w = teknikerkortet();
            QVERIFY(w);
            QVERIFY(w->kortKanEndres());
            endre();
            QStringList spurt;
            if (handling == "start") {
                klikk(w->Check[1]);
            } else {
                w->Text2->setPlainText("Byttet batteri i sentralen");
                ts->messages->answers.enqueue(MsgResult::Yes);
                klikk(w->Check[3]);
                spurt << "Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?";
            }
            // A refused close shows the comment it could not save, to be copied from the message.
            const QString ulagret = handling == "lukk" ? "\r\n\r\nDette ble ikke lagret:\r\nByttet batteri i sentralen" : "";
            QCOMPARE(sagt(), lagret ? spurt : spurt + QStringList{nekt + ulagret});
            QCOMPARE(vedLesingen && vedLesingen->done(), siden.startsWith("godkjent, "));
            QVERIFY(db().scalar("SELECT 1").toInt() == 1 && !borteTabell);  // put back at the next statement
            if (siden == "fjernet") {
                QCOMPARE(db().scalar("select count(*) from Oppdrag where ID = ?", {s.oppdrag}).toInt(), 0);
            } else if (handling == "start") {
                QCOMPARE(felt("Startet").isNull(), !lagret);
            } else {
                QCOMPARE(felt("UtførtOK").toInt(), lagret || siden == "godkjent" ? 1 : 0);
                QCOMPARE(felt("TeknikerKommentar").toString(), lagret ? "Byttet batteri i sentralen" : "Byttet to");
            }
            // Refused, the card shows the order as stored; a refused close leaves a card that
            // takes no more edits. Closing it asks nothing and refuses nothing again.
            if (!lagret) {
                QCOMPARE(w->Check[1]->isChecked(), false);
                if (handling == "lukk") {
                    QVERIFY(!w->kortKanEndres());
                    QVERIFY(!w->Frame1->isEnabled());
                    QCOMPARE(w->Check[3]->isChecked(), siden == "godkjent");
                }
                ts->messages->shown.clear();
                w->close();
                QVERIFY(ts->messages->shown.isEmpty());
            }
            return;
        }

        QPointer<frmOppdrag> w = openOrder(s.oppdrag);
        QVERIFY(w && QTest::qWaitForWindowExposed(w));
        auto* merknad = qobject_cast<QPlainTextEdit*>(w->txtFields[7]);
        QVERIFY(merknad);
        if (handling == "merknad") {
            QVERIFY(merknad->isEnabled());
            merknad->setFocus();
            xKeyClick(merknad, Qt::Key_End, Qt::ControlModifier);
            xKeyClicks(merknad, " Ring vakta først");
        } else {
            QCheckBox* boks = handling == "fullført"                                    ? w->Check3
                              : handling == "godkjenn" || handling == "trekk godkjenning" ? w->ChkGodkjenne
                                                                                          : w->chkFakturert;
            QVERIFY2(boks->isEnabled() && boks->isVisibleTo(w), qPrintable(handling));
            klikk(boks);
            QCOMPARE(boks->isChecked(), !handling.startsWith("trekk"));
        }
        QVERIFY(ts->messages->shown.isEmpty());
        endre();
        closeOrder(w, ts->messages, {MsgResult::Yes});
        const QString spørsmål = "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
        QCOMPARE(sagt(), (lagret ? QStringList{spørsmål} : QStringList{spørsmål, nekt}));
        QCOMPARE(vedLesingen && vedLesingen->done(), siden.startsWith("godkjent, "));
        QVERIFY(db().scalar("SELECT 1").toInt() == 1 && !borteTabell);  // put back at the next statement

        // What is stored.
        if (siden == "fjernet") {
            QCOMPARE(db().scalar("select count(*) from Oppdrag where ID = ?", {s.oppdrag}).toInt(), 0);
        } else if (handling == "merknad") {
            QCOMPARE(felt("Merknad").toString(), lagret ? "Nøkkel i resepsjonen Ring vakta først" : "Nøkkel i resepsjonen");
        } else if (handling == "fullført") {
            QCOMPARE(felt("UtførtOK").toInt(), lagret || siden == "godkjent" ? 1 : 0);
        } else if (handling == "godkjenn" || handling == "trekk godkjenning") {
            const bool godkjent = handling == "godkjenn" ? lagret || siden == "fakturert" : !lagret;
            QCOMPARE(felt("Godkjent").toInt(), godkjent ? 1 : 0);
        } else {
            const bool fakturert = handling == "fakturer" ? lagret : !lagret;
            QCOMPARE(felt("Fakturert").toInt(), fakturert ? 1 : 0);
            // Never invoiced without its approval.
            QCOMPARE(felt("Godkjent").toInt(), siden == "godkjenning trukket" ? 0 : 1);
        }

        // What the window shows afterwards: closed once saved, and closed too for an order that is
        // gone; otherwise the order as it now stands, which closing no longer asks to save.
        if (lagret || borte) {
            QVERIFY(!w || !w->isVisible());
            return;
        }
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->Label13->text(), felt("COALESCE(AxaptaFakNr, '')").toString());
        QCOMPARE(w->ChkGodkjenne->isChecked(), felt("Godkjent").toInt() == 1);
        QCOMPARE(w->chkFakturert->isChecked(), felt("Fakturert").toInt() == 1);
        QCOMPARE(w->Check3->isChecked(), felt("UtførtOK").toInt() == 1);
        // Open again by now: the window keeps the edit, and the next save makes it.
        if (siden == "godkjent, så åpnet igjen") {
            QCOMPARE(merknad->toPlainText(), "Nøkkel i resepsjonen Ring vakta først");
            ts->messages->shown.clear();
            closeOrder(w, ts->messages, {MsgResult::Yes});
            QCOMPARE(ts->messages->texts(), QStringList{spørsmål});
            QCOMPARE(felt("Merknad").toString(), "Nøkkel i resepsjonen Ring vakta først");
            return;
        }
        QCOMPARE(merknad->toPlainText(), felt("Merknad").toString());
        ts->messages->shown.clear();
        closeOrder(w, ts->messages);
        QVERIFY(ts->messages->shown.isEmpty());
        QVERIFY(!w || !w->isVisible());
    }

    // The technician's typed report while the office changes his order on another workstation and
    // the card is about to be replaced: his list read again (a click on the heading "Utføres", a
    // change notice, "Velg Tekniker") or another order chosen (the card's own save), with his only
    // order listed or one of several. Saved, or asked about, before the card moves on; refused, it
    // is said with what was typed, the card keeps the text, and the list follows the order's state.
    void teknikerkortetsRapportVedNyListe_data()
    {
        QTest::addColumn<QString>("siden");
        QTest::addColumn<QString>("årsak");
        QTest::addColumn<bool>("flere");
        for (const char* siden : {"ingen", "merket slettet", "slettet", "godkjent", "gitt til Berit", "tatt fra teknikeren"}) {
            for (const char* årsak : {"overskrift", "varsel", "Velg Tekniker"})
                for (const bool flere : {false, true})
                    QTest::addRow("%s, %s, %s", siden, årsak, flere ? "flere oppdrag" : "eneste oppdrag")
                        << QString(siden) << QString(årsak) << flere;
            QTest::addRow("%s, annet oppdrag valgt", siden) << QString(siden) << QString("annet oppdrag") << true;
        }
    }

    void teknikerkortetsRapportVedNyListe()
    {
        QFETCH(QString, siden);
        QFETCH(QString, årsak);
        QFETCH(bool, flere);
        // "Velg Tekniker" is a supervisor's menu: he has the technician's orders open.
        grantRights(årsak == "Velg Tekniker" ? QStringList{QStringLiteral("KanEndreService"), QStringLiteral("Supervisor")}
                                             : QStringList{QStringLiteral("KanEndreService")});
        const int annet = flere ? addOrder(db(), s, {{"Utføres", QDateTime(QDate(2024, 3, 22), QTime(0, 0))}}) : 0;
        QPointer<frmTeknikker> w = teknikerkortet();
        QVERIFY(w);
        const QString rapport = QStringLiteral("Batteri byttet, testet OK");
        skrivRapport(w, rapport);
        QVERIFY(ts->messages->shown.isEmpty());
        if (siden != "ingen")
            settTilstand(siden);

        ts->messages->answers.enqueue(MsgResult::Yes);  // "Data er endret på: Oppdrag"
        if (årsak != "annet oppdrag") {
            lesListenIgjen(w, årsak);
        } else {
            const int rad = int(kolonne(w->SGrid, 0).indexOf(QString::number(annet)));
            QVERIFY(rad >= 0);
            QTest::mouseClick(w->SGrid->viewport(), Qt::LeftButton, {},
                              w->SGrid->visualRect(w->SGrid->model()->index(rad, 2)).center());
        }

        const bool hans = siden == "ingen";  // still in his open list
        const bool lagres = siden == "ingen";
        // A notice leaves a card whose order is still listed as it is: nothing to ask yet.
        const bool spurt = årsak != "varsel" || !hans;
        const QString nekt = siden == "godkjent"         ? QString::fromUtf8(kMateriellLåst)
                             : siden == "gitt til Berit" ? QStringLiteral("Oppdraget er gitt til Berit Vikar av en annen bruker siden du "
                                                                          "hentet det, og endringene kan ikke lagres.")
                             : siden == "tatt fra teknikeren"
                                 ? QStringLiteral("Oppdraget er tatt fra teknikeren av en annen bruker siden du hentet det, og "
                                                  "endringene kan ikke lagres.")
                                 : RecordDeletedText("Oppdrag");
        QStringList sagt;
        if (spurt)
            sagt << "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
        if (spurt && !lagres)
            sagt << nekt + "\r\n\r\nDette ble ikke lagret:\r\n" + rapport;
        QCOMPARE(ts->messages->texts(), sagt);
        QCOMPARE(felt("TeknikerKommentar").toString() == rapport, spurt && lagres);
        if (!(spurt && lagres)) {
            // The text where it can be copied: on the card, on its order, until another is chosen.
            QCOMPARE(w->AktivtOppdragID, s.oppdrag);
            QCOMPARE(w->Text2->toPlainText(), rapport);
            QCOMPARE(w->kortKanEndres(), !spurt);
        }
        QCOMPARE(kolonne(w->SGrid, 0).contains(QString::number(s.oppdrag)), hans);
        if (flere)
            QVERIFY(kolonne(w->SGrid, 0).contains(QString::number(annet)));
        // Once answered, closing asks nothing more and refuses nothing again.
        if (spurt) {
            ts->messages->shown.clear();
            w->close();
            QCOMPARE(ts->messages->texts(), QStringList());
        }
    }

    // The technician's typed report when the save cannot be written: the server stopped (the
    // session gone and none taken; on SQLite the file held by another workstation's write) or the
    // connection ended in the middle of the save (on SQLite a write the database refuses). Whatever
    // refills the card (the heading "Utføres", a change notice, "Velg Tekniker"; after a notice the
    // window's close is the save), the card keeps the text, still to be saved, with nothing
    // replaced; once the server is back the same action, or the close, saves it. The refusals by
    // the order's state name the text instead (teknikerkortetsRapportVedNyListe).
    void teknikerkortetsRapportVedFeil_data()
    {
        QTest::addColumn<QString>("feil");
        QTest::addColumn<QString>("årsak");
        for (const char* feil : {"server stoppet", "forbindelsen brutt"})
            for (const char* årsak : {"overskrift", "varsel", "Velg Tekniker", "annet oppdrag"})
                QTest::addRow("%s, %s", feil, årsak) << QString(feil) << QString(årsak);
    }

    void teknikerkortetsRapportVedFeil()
    {
        QFETCH(QString, feil);
        QFETCH(QString, årsak);
        grantRights(årsak == "Velg Tekniker" ? QStringList{QStringLiteral("KanEndreService"), QStringLiteral("Supervisor")}
                                             : QStringList{QStringLiteral("KanEndreService")});
        // A click on another order of his list: its press tries the save, and its release must not
        // try it once more.
        const int annet = årsak == "annet oppdrag" ? addOrder(db(), s, {{"Utføres", QDateTime(QDate(2024, 3, 22), QTime(0, 0))}})
                                                   : 0;
        QPointer<frmTeknikker> w = teknikerkortet();
        QVERIFY(w);
        const QString rapport = QStringLiteral("Batteri byttet, testet OK");
        skrivRapport(w, rapport);
        QVERIFY(ts->messages->shown.isEmpty());

        const bool pg = testEngine() == Engine::Postgres;
        const bool stoppet = feil == "server stoppet";
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        std::optional<SessionsRefused> økter;
        std::optional<ChangeBetweenStatements> brudd;
        if (pg && stoppet) {
            økter.emplace(db().params().database);
            QCOMPARE(økter->refuse(true), QString());
            QCOMPARE(endServerSession(db(), *annen), QString());
        } else if (pg) {
            const QVariant pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
            brudd.emplace([](const QString& sql) { return sql.contains(QStringLiteral("UPDATE Oppdrag SET"), Qt::CaseInsensitive); },
                          [&annen, pid] { annen->scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}); });
        } else if (stoppet) {
            DbBounds kort;
            kort.lockWaitMs = 300;
            db().setBounds(kort);
            QVERIFY(annen->transaction());
            QVERIFY(!annen->exec(QStringLiteral("update Oppdrag set Merknad = Merknad where ID = ?"), {s.oppdrag}));
        } else {
            QCOMPARE(failStatementsOn(db(), QStringLiteral("UPDATE"), QStringLiteral("Oppdrag")), QString());
        }

        const auto gjør = [&] {
            if (annet != 0) {
                const int rad = int(kolonne(w->SGrid, 0).indexOf(QString::number(annet)));
                QVERIFY(rad >= 0);
                QTest::mouseClick(w->SGrid->viewport(), Qt::LeftButton, {},
                                  w->SGrid->visualRect(w->SGrid->model()->index(rad, 2)).center());
                return;
            }
            lesListenIgjen(w, årsak);
            // A notice leaves a card whose order is still listed: its close is the save.
            if (årsak == "varsel")
                w->close();
        };
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        gjør();
        const QString spørsmål = QStringLiteral("Data er endret på: Oppdrag\r\nØnsker du å lagre?");
        const QString ikkeLagret = QStringLiteral("Greide ikke lagre endringene i Oppdrag:\r\n");
        QStringList sagt;
        if (pg && stoppet) {
            // The list is not read, and the save then finds no server either.
            if (årsak != "Velg Tekniker" && årsak != "annet oppdrag")
                sagt << lostReadText();
            // The save's first read finds no server: said as the save it was, which wrote nothing.
            if (årsak != "overskrift")
                sagt << ikkeLagret + lostConnectionText();
        } else {
            sagt << spørsmål
                 << (pg        ? ikkeLagret + lostConnectionText()
                     : stoppet ? QStringLiteral("Oppdrag holdes av en annen bruker; prøv igjen om litt.")
                               : QStringLiteral("Greide ikke oppdatere feltet: TeknikerKommentar\r\nstoppet"));
        }
        QCOMPARE(ts->messages->texts(), sagt);
        // The card as it was: on its order, the text on it, still to be saved and open to edits.
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->AktivtOppdragID, s.oppdrag);
        QCOMPARE(w->Text2->toPlainText(), rapport);
        QVERIFY(w->Text2->property(kDataChanged).toBool());
        QVERIFY(w->kortKanEndres());
        QVERIFY(w->Frame1->isEnabled());
        QVERIFY(w->SSTab1->isEnabled());
        QCOMPARE(kolonne(w->SGrid, 0).contains(QString::number(s.oppdrag)), true);
        QVERIFY(annen->scalar(QStringLiteral("select TeknikerKommentar from Oppdrag where ID = ?"), {s.oppdrag}).toString()
                != rapport);

        // The server back: the next try saves, with the one question, and the window closes.
        if (økter)
            QCOMPARE(økter->refuse(false), QString());
        brudd.reset();
        if (!pg && stoppet)
            QVERIFY(annen->rollback());
        if (!pg && !stoppet)
            QCOMPARE(allowStatementsOn(db(), QStringLiteral("UPDATE"), QStringLiteral("Oppdrag")), QString());
        ts->messages->shown.clear();
        ts->messages->answers.clear();
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        gjør();
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ts->messages->texts(), QStringList{spørsmål});
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(annen->scalar(QStringLiteral("select TeknikerKommentar from Oppdrag where ID = ?"), {s.oppdrag}).toString(),
                 rapport);
    }

    // An order deleted from the main window's list leaves the open list of the technician who
    // has it open, through the delete routine's change notice.
    void slettetOppdragForlaterTeknikerlisten()
    {
        grantRights({QStringLiteral("KanEndreService")});
        const int annet = addOrder(db(), s, {{"Utføres", QDateTime(QDate(2024, 3, 22), QTime(0, 0))}});
        QPointer<frmTeknikker> w = teknikerkortet();
        QVERIFY(w);
        QCOMPARE(kolonne(w->SGrid, 0), (QStringList{QString::number(s.oppdrag), QString::number(annet)}));
        OppdragSletting hvordan;
        hvordan.modul = QStringLiteral("FrmKunde");
        hvordan.prosedyre = QStringLiteral("ServiceGrid_KeyUp");
        hvordan.spør = [](bool) { return true; };
        QCOMPARE(int(slettOppdrag(db(), s.oppdrag, hvordan)), int(SlettUtfall::Slettet));
        QTRY_COMPARE(kolonne(w->SGrid, 0), QStringList{QString::number(annet)});
        QCOMPARE(w->AktivtOppdragID, annet);
        QVERIFY(ts->messages->shown.isEmpty());
        // Deleted once more from a list that still shows it: said, and nothing else happens.
        QCOMPARE(int(slettOppdrag(db(), s.oppdrag, hvordan)), int(SlettUtfall::Merket));
        QCOMPARE(ts->messages->texts(), QStringList{RecordDeletedText("Oppdrag")});
    }
};

QTEST_MAIN(TstOppdragLagring)
#include "tst_oppdraglagring.moc"
