// One workstation saving new orders: waits until the start file exists, so that every helper of a
// test starts at once, saves the given number of orders and prints the number each one got.
// Arguments: connection text, start file, number of orders, customer ID, site ID.

#include "core/db/Db.h"
#include "support/BookingSeed.h"

#include "booking/OppdragLagring.h"
#include "core/AppState.h"
#include "support/Doubles.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

using namespace vyra;
using namespace vyra::test;

namespace {

int saveOrders(const QStringList& args)
{
    if (args.size() != 6) {
        std::fprintf(stderr, "nummer_hjelper: connection startfile count customer site\n");
        return 2;
    }
    TestState ts;
    QString why;
    app().DbConnection = Db::open(paramsFromText(args.at(1)), &why);
    if (!app().DbConnection) {
        std::fprintf(stderr, "nummer_hjelper: %s\n", qPrintable(why));
        return 2;
    }
    app().login.AktivBrukerNavn = QStringLiteral("Arbeidsstasjon %1").arg(QCoreApplication::applicationPid());
    for (int i = 0; i < 3000 && !QFile::exists(args.at(2)); ++i)
        QThread::msleep(10);

    NyttOppdragVerdier v;
    v.kundeId = args.at(4).toInt();
    v.anleggsId = args.at(5).toInt();
    v.oppdragsType = QStringLiteral("Service");
    v.beskrivelse = QStringLiteral("Samtidig lagring");
    const int antall = args.at(3).toInt();
    for (int i = 0; i < antall; ++i) {
        const int id = LagreNyttOppdrag(v);
        if (id <= 0 || !ts.messages->shown.isEmpty()) {
            std::fprintf(stderr, "nummer_hjelper: %s\n", qPrintable(ts.messages->texts().join(QLatin1String(" | "))));
            return 1;
        }
        const int nummer = app().db().scalar(QStringLiteral("SELECT Nummer FROM Oppdrag WHERE ID = ?"), {id}).toInt();
        std::printf("%d\n", nummer);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const int r = saveOrders(qapp.arguments());
    releaseAppState();
    return r;
}
