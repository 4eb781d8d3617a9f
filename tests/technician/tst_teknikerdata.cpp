// The technician window's sort requests, and the remark a follow-up order carries.

#include "technician/TeknikerData.h"

#include <QTest>

using namespace vyra;

// Two pure string functions run through data tables: each _data slot fills rows, and QtTest calls
// the slot of the same name once per row. sorteringEtter gets a request and the current direction,
// oppfølgerMerknad a remark and a comment.
class TstTeknikerData : public QObject {
    Q_OBJECT

private slots:
    void sortRequests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("result");
        QTest::newRow("Change from Asc") << "Change" << "Asc" << "Desc";
        QTest::newRow("Change from Desc") << "Change" << "Desc" << "Asc";
        QTest::newRow("Change before the first list") << "Change" << "" << "Asc";
        // Only the exact spelling "Asc" flips to "Desc"; any other current value tested here,
        // lower-case "asc" included, gives "Asc".
        QTest::newRow("Change is case-sensitive on the direction") << "Change" << "asc" << "Asc";
        QTest::newRow("empty keeps Desc") << "" << "Desc" << "Desc";
        // An empty request hands back the current direction unchanged, even when none is set yet.
        QTest::newRow("empty keeps nothing") << "" << "" << "";
        QTest::newRow("a direction replaces") << "Asc" << "Desc" << "Asc";
    }

    void sortRequests()
    {
        QFETCH(QString, request);
        QFETCH(QString, current);
        QFETCH(QString, result);
        QCOMPARE(sorteringEtter(request, current), result);
    }

    void followUpRemark_data()
    {
        QTest::addColumn<QString>("merknad");
        QTest::addColumn<QString>("kommentar");
        QTest::addColumn<QString>("result");
        QTest::newRow("both") << "Nøkkel i resepsjonen" << "Kabel mangler" << "Nøkkel i resepsjonen\r\n----------\r\nKabel mangler";
        // The separator stays when the remark is empty, so the result then begins with a line
        // break.
        QTest::newRow("no remark") << "" << "Kabel mangler" << "\r\n----------\r\nKabel mangler";
        QTest::newRow("apostrophe and bar kept") << "O'Hara | 2" << "" << "O'Hara | 2\r\n----------\r\n";
    }

    void followUpRemark()
    {
        QFETCH(QString, merknad);
        QFETCH(QString, kommentar);
        QFETCH(QString, result);
        QCOMPARE(oppfølgerMerknad(merknad, kommentar), result);
    }
};

QTEST_APPLESS_MAIN(TstTeknikerData)
#include "tst_teknikerdata.moc"
