// Builds the newest program schema once for a ctest run, on the engine VYRA_TEST_ENGINE names, into
// the folder given as the argument; the test programs of the run copy it for every fresh database.

#include "support/SharedTemplate.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vyra-test-template FOLDER\n");
        return 2;
    }
    const QString error = vyra::test::buildSharedTemplate(QString::fromLocal8Bit(argv[1]));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
