// The CSV export of rows a report hands to the preview: the exact bytes on both engines, from a
// query on the main connection and from a grid's model, also after the report read all rows.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "output/CsvExport.h"
#include "output/PreviewState.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"
#include "support/ProgramFixture.h"

#include <QSqlQueryModel>
#include <QToolButton>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

const char* const Select = "SELECT ID AS \"Id\", Navn AS \"Navn\", Beløp AS \"Beløp\", Dato AS \"Dato\" "
                           "FROM Eksport ORDER BY ID";

QByteArray expectedBytes()
{
    // Windows-1252: ø F8, Ø D8, en dash 96, euro 80.
    return QByteArray("DataID;Navn;Bel\xF8p;Dato\r\n"
                      "1;;12,5;15.01.2024\r\n"
                      "2;Linje 1Linje 2Linje 3;1250;05.03.2024 14:07:00\r\n"
                      "3;\"Bj\xF8rn; \"\"Sjefen\"\"\";;\r\n"
                      "4;\xD8st \x96 \x80;0,1;\r\n"
                      "5;\"Nord;S\xF8r\";;\r\n");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TstCsvExport : public QObject, public ProgramFixture {
    Q_OBJECT

private slots:
    void init()
    {
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        QVERIFY(!db().execBatch(QStringLiteral("CREATE TABLE Eksport (%1, Navn %2, Beløp %3, Dato %4)")
                                    .arg(db().dialect().identityKeyColumn("ID", "PrimaryKey_Eksport"),
                                         db().dialect().typeName(ColumnKind::VarChar, 50),
                                         db().dialect().typeName(ColumnKind::Real),
                                         db().dialect().typeName(ColumnKind::DateTime))));
        const QList<QVariantList> rows{
            {QVariant(), 12.5, QDateTime(QDate(2024, 1, 15), QTime(0, 0))},
            // Line breaks go (CR LF and a lone LF): one line per row.
            {QStringLiteral("Linje 1\r\nLinje 2\nLinje 3"), 1250.0, QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
            {QStringLiteral("Bjørn; \"Sjefen\""), QVariant(), QVariant()},
            {QStringLiteral("Øst – €"), 0.1, QVariant()},
            {QStringLiteral("Nord;Sør"), QVariant(), QVariant()},
        };
        for (const QVariantList& r : rows)
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Eksport (Navn, Beløp, Dato) VALUES (?, ?, ?)"), r));
    }
    void cleanup()
    {
        delete frmVisSide::loaded();
        endProgramDb();
    }

    void exportFromTheMainConnection()
    {
        previewState().ExportRecordset = app().db().query(QString::fromUtf8(Select));
        // The report has read every row before the preview exports them.
        int n = 0;
        while (previewState().ExportRecordset->next())
            ++n;
        QCOMPARE(n, 5);
        frmVisSide* v = frmVisSide::get();
        v->ShowExcel(false);
        const QString path = QDir(ts->dir.path()).filePath(QStringLiteral("liste.csv"));
        ts->files->answers.enqueue(path);
        v->Command2->click();
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(readFile(path), expectedBytes());
        // Exported twice, the same bytes (an existing file is replaced).
        ts->files->answers.enqueue(path);
        v->Command2->click();
        QCOMPARE(readFile(path), expectedBytes());
    }

    void exportFromAGridModel()
    {
        // A grid's rows can be gone through again: a scrollable query.
        QSqlQuery rows(app().db().qdb());
        QVERIFY(rows.exec(app().db().translate(QString::fromUtf8(Select))));
        QSqlQueryModel model;
        model.setQuery(std::move(rows));
        previewState().ExportDaoRecordset = &model;
        frmVisSide* v = frmVisSide::get();
        v->ShowExcel(true);
        const QString path = QDir(ts->dir.path()).filePath(QStringLiteral("status.csv"));
        QVERIFY(v->LagreExcel(path));
        QCOMPARE(readFile(path), expectedBytes());
    }

    void rowsNoLongerThereAreReported()
    {
        previewState().ExportRecordset = app().db().query(QString::fromUtf8(Select));
        previewState().ExportRecordset->finish();
        QVERIFY(!app().db().exec(QStringLiteral("DROP TABLE Eksport")));
        frmVisSide* v = frmVisSide::get();
        v->ShowExcel(false);
        const QString path = QDir(ts->dir.path()).filePath(QStringLiteral("borte.csv"));
        QVERIFY(!v->LagreExcel(path));
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Lagring av borte.csv feilet!")});
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TstCsvExport)
#include "tst_csvexport.moc"
