// Writes the sample ERP database the tests use into a new SQLite file, for trying the program
// without the firm's ERP server (scripts/trial.sh).
// Usage: vyra-erp-fixture FILE

#include "support/ErpFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "Usage: vyra-erp-fixture FILE\n";
        return 2;
    }
    const QString file = args.at(1);
    // A file that is there already may be anybody's: it is never added to.
    if (QFileInfo::exists(file)) {
        err << "The file is there already: " << file << "\n";
        return 1;
    }
    QString error;
    if (!vyra::test::openErpFixture(file, &error)) {
        err << "The ERP database could not be made: " << error << "\n";
        return 1;
    }
    return 0;
}
