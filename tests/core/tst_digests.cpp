// MD5 digests of files and byte arrays, and pictures from image bytes.

#include "core/Digests.h"
#include "support/Doubles.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Checks the MD5 helpers and the image decoding against known answers. Each data-driven test takes
// its rows from the function of the same name ending in _data. The digest tests put their bytes in
// a temporary directory shared by the whole class, so the file and the in-memory digest can be
// compared for the same content. The picture test encodes a small drawn image in memory and needs
// no file.
class TstDigests : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    static QByteArray content(int size)
    {
        QByteArray b(size, Qt::Uninitialized);
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte
        // 256 is 1. Without it all 32768-byte blocks would be alike, and a swapped or repeated
        // block could go unnoticed.
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 131 + i / 251) & 0xff);
        return b;
    }

    // Returns an empty path if the file can't be opened or is written short, so callers check it
    // first. The file closes on return, which flushes the bytes before they are read back.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void knownVectors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("md5");
        QTest::newRow("no data") << QByteArray() << "D41D8CD98F00B204E9800998ECF8427E";
        // The second digest byte is 01, so a conversion that drops leading zeros fails here.
        QTest::newRow("abc: a byte below 16") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog")
                             << "9E107D9D372BB6826BD81D3542A419D6";
    }
    void knownVectors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, md5);
        QCOMPARE(HashBytes(bytes), md5);
        const QString path = write(QStringLiteral("vector"), bytes);
        QVERIFY(!path.isEmpty());
        // Starts at -1 so that the 0 expected below must come from HashFile.
        int error = -1;
        QCOMPARE(HashFile(path, QCryptographicHash::Md5, &error), md5);
        QCOMPARE(error, 0);
    }

    void blockEdges_data()
    {
        QTest::addColumn<int>("size");
        // Sizes just below, at and above one and two blocks of 32768; 100000 is three blocks and
        // 1696 bytes.
        for (int size : {0, 1, 32767, 32768, 32769, 65535, 65536, 65537, 100000})
            QTest::addRow("%d bytes", size) << size;
    }
    void blockEdges()
    {
        QFETCH(int, size);
        const QByteArray bytes = content(size);
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
        const QString path = write(QStringLiteral("file%1.bin").arg(size), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(HashFile(path), expected);
        QCOMPARE(HashBytes(bytes), expected);
        QCOMPARE(HashFile(path).size(), 32);
    }

    void missingFileIsAnError()
    {
        int error = 0;
        QCOMPARE(HashFile(dir.filePath(QStringLiteral("finnes-ikke.pdf")), QCryptographicHash::Md5, &error), QString());
        QCOMPARE(error, FileNotFoundError);
        // Reset, so the directory case can't pass on the code left by the missing file.
        error = 0;
        QCOMPARE(HashFile(dir.path(), QCryptographicHash::Md5, &error), QString());
        QCOMPARE(error, FileNotFoundError);
    }

    void pictureFromBytes_data()
    {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is encoded.
            QPainter p(&logo);
            p.fillRect(5, 5, 10, 10, Qt::red);
        }
        auto encode = [&logo](const char* format) {
            QByteArray b;
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            logo.save(&buf, format);
            return b;
        };
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << encode("PNG") << QSize(40, 20);
        QTest::newRow("bmp") << encode("BMP") << QSize(40, 20);
        QTest::newRow("jpeg") << encode("JPEG") << QSize(40, 20);
        QTest::newRow("empty") << QByteArray() << QSize();
        QTest::newRow("one byte") << QByteArray(1, 'B') << QSize();
        QTest::newRow("no picture") << QByteArray("%PDF-1.4 not an image at all") << QSize();
        // A PNG's signature and header chunk take 33 bytes, so 30 end inside the header.
        QTest::newRow("cut short") << encode("PNG").left(30) << QSize();
    }
    void pictureFromBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        TestState ts;
        const QImage image = PictureFromBytes(bytes);
        // An invalid size in the row means that a null image is expected.
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid()) {
            QCOMPARE(image.size(), size);
            // Pixel (10, 10) lies inside the red square, which covers 5 to 14 both ways; the
            // margins allow for JPEG's loss.
            QCOMPARE(QColor(image.pixel(10, 10)).red() > 200 && QColor(image.pixel(10, 10)).green() < 60, true);
        }
        // Bytes that hold no picture must not bring up a message either.
        QVERIFY(ts.messages->shown.isEmpty());
    }
};

QTEST_MAIN(TstDigests)
#include "tst_digests.moc"
