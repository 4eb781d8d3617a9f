#include <QtTest>
class TstFrmAnlegg : public QObject { Q_OBJECT };
QTEST_MAIN(TstFrmAnlegg)
#include "tst_frmanlegg.moc"
