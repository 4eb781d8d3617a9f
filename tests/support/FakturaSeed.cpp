/*
 * Builds the invoicing tests' data on top of the work-order seed and reads back rows and files
 * afterwards. startFakturaTest has to succeed first: it adds the Firma row for tellere and sets
 * the folder that filerIMappe and lesFil read. The preview helpers stand apart from the data:
 * vedVisning starts a polling timer and keeps it in one shared list, which fjernVisningskroker
 * empties.
 */
#include "core/db/Db.h"
#include "support/FakturaSeed.h"

#include "core/AppState.h"
#include "output/PageModel.h"
#include "output/frmVisSide.h"
#include "orders/FakturaBatchFelt.h"

#include <QDir>
#include <QSqlQuery>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QApplication>

#include <utility>

namespace vyra::test {

QString startFakturaTest(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb, OrderSeed& s,
                         int batchnr, int linje)
{
    const QString feil = startOrderTest(ts, pdb, s);
    if (!feil.isEmpty())
        return feil;
    if (DbError e = app().db().exec(
            QStringLiteral("INSERT INTO Firma (FakturaBatchnr, SisteFakturaLinje, Faktureres) VALUES (?, ?, 0)"),
            {batchnr, linje}))
        return e.text;
    const QString mappe = QDir(ts->dir.path()).filePath(QStringLiteral("faktura"));
    QDir().mkpath(mappe);
    // The slash at the end is needed, because lesFil joins folder and file name by plain
    // concatenation.
    app().FakturaMappe = mappe + QLatin1Char('/');
    app().login.setRight(Right::KanFakturere, true);
    return {};
}

int godkjentOppdrag(Db& db, const OrderSeed& s, const QVariantMap& columns)
{
    QVariantMap c{{"Godkjent", 1},
                  {"GodkjentAv", s.tekniker},
                  {"GodkjentDato", QDateTime(QDate(2024, 3, 22), QTime(8, 0))},
                  {"Utført", QDateTime(QDate(2024, 3, 21), QTime(9, 0))},
                  {"AxaptaKunde", 5002}};
    // insert replaces the value of a key already present, so {"Godkjent", 0} gives an unapproved
    // order, while a new key adds a column.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        c.insert(it.key(), it.value());
    return addOrder(db, s, c);
}

int varelinje(Db& db, int oppdrag, const QString& vareNr, const QString& beskrivelse, double antall, double pris,
              int faktureres, const QVariant& lagerNr, const QVariant& serie)
{
    DbError e;
    const qint64 id = db.insertAndGetId(
        QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, Faktureres, "
                       "LagerNr, SerieNummer) VALUES (?, 'V', ?, ?, ?, ?, ?, ?, ?)"),
        {oppdrag, vareNr, beskrivelse, antall, pris, faktureres, lagerNr, serie}, &e);
    // qFatal ends the test program, so no caller goes on with the ID of a line that was not
    // stored.
    if (e)
        qFatal("varelinje: %s", qPrintable(e.text));
    return int(id);
}

QStringList filerIMappe()
{
    return QDir(app().FakturaMappe).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QByteArray lesFil(const QString& navn)
{
    QFile f(app().FakturaMappe + navn);
    // A file that cannot be opened gives the same empty array as an empty file; filerIMappe tells
    // the two apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<BatchHode> batchHoder(const QByteArray& innhold)
{
    QList<BatchHode> hoder;
    for (const QByteArray& l : innhold.split('\n')) {
        const QList<QByteArray> felt = l.split(';');
        // value() gives an empty array past the last field, so short lines and the empty piece
        // after a final line break are passed over.
        if (felt.value(batchfelt::kType) == "H")
            hoder << BatchHode{felt.value(batchfelt::kOppdrag).trimmed().toInt(), felt.value(batchfelt::kRekke).toInt()};
    }
    return hoder;
}

QList<int> batchOppdrag(const QByteArray& innhold)
{
    QList<int> ider;
    for (const BatchHode& h : batchHoder(innhold))
        ider << h.oppdrag;
    return ider;
}

QList<int> tellere(Db& db)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT FakturaBatchnr, SisteFakturaLinje, Faktureres FROM Firma"));
    // Without a firm row the list is empty, not three zeros.
    if (!q.next())
        return {};
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
}

QList<int> fakturerte(Db& db)
{
    QList<int> r;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID FROM Oppdrag WHERE Fakturert = 1 ORDER BY ID"));
    while (q.next())
        r << q.value(0).toInt();
    return r;
}

QStringList sideTekster(const PageDocument& doc)
{
    QStringList r;
    for (const Page& p : doc.pages())
        for (const PageOp& op : p.ops)
            if (op.kind == PageOp::Kind::Text)
                r << op.text;
    return r;
}

namespace {

QList<QPointer<QTimer>>& visningskroker()
{
    // A QPointer turns null when its timer is deleted, so a hook that has run leaves a null entry,
    // on which delete does nothing.
    static QList<QPointer<QTimer>> kroker;
    return kroker;
}

}  // namespace

void vedVisning(const std::function<void(frmVisSide*)>& fn, bool etterAktivering)
{
    auto* t = new QTimer;
    visningskroker() << t;
    t->setInterval(10);
    // Polling works while a modal preview blocks the test's own code, since the preview's event
    // loop still delivers timeouts. The hook must therefore be set before the preview is opened.
    QObject::connect(t, &QTimer::timeout, t, [t, fn, etterAktivering] {
        frmVisSide* v = frmVisSide::loaded();
        if (!v || !v->isVisible())
            return;
        // Stopped before the wait and fn: both may run the event loop, and another timeout would
        // enter this lambda again.
        t->stop();
        t->deleteLater();
        // Activation clears the printed flags: the user prints once the window is in front.
        if (etterAktivering && !QTest::qWaitFor([v] { return QApplication::activeWindow() == v; }))
            qWarning("The preview never came in front");
        fn(v);
        v->close();
    });
    t->start();
}

void vedForhåndsvisning(const std::function<void(PageDocument&)>& fn)
{
    vedVisning([fn](frmVisSide* v) { fn(*v->VSPrinter1); }, false);
}

void fjernVisningskroker()
{
    for (const QPointer<QTimer>& t : std::exchange(visningskroker(), {}))
        delete t.data();
}

}  // namespace vyra::test
