#include "core/Digests.h"

#include <QFile>
#include <QFileInfo>

namespace vyra {

namespace {

constexpr qint64 blockSize = 32768;

QString digestText(const QCryptographicHash& hash)
{
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}

}  // namespace

QString HashFile(const QString& path, QCryptographicHash::Algorithm algorithm, int* error)
{
    auto fail = [error](int number) {
        if (error)
            *error = number;
        return QString();
    };
    if (error)
        *error = 0;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return fail(FileNotFoundError);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.error());
    QCryptographicHash hash(algorithm);
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), blockSize);
        if (n < 0)
            return fail(file.error());
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
    }
    return digestText(hash);
}

QString HashBytes(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm)
{
    QCryptographicHash hash(algorithm);
    for (qint64 at = 0; at < bytes.size(); at += blockSize)
        hash.addData(QByteArrayView(bytes).sliced(at, qMin(blockSize, bytes.size() - at)));
    return digestText(hash);
}

namespace {

quint32 littleEndian(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = v << 8 | quint8(b.at(at + i));
    return v;
}

// A JPEG ends its picture with the end marker after the scans; one cut short has none there. The
// segments before the first scan are stepped over by their lengths: a thumbnail inside them has
// an end marker of its own.
bool wholeJpeg(const QByteArray& b)
{
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b.at(at)) != 0xFF)
            return false;
        const quint8 marker = quint8(b.at(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const qsizetype length = qsizetype(quint8(b.at(at + 2))) << 8 | quint8(b.at(at + 3));
        if (marker == 0xDA)
            return b.indexOf(QByteArrayView("\xFF\xD9", 2), at + 2 + length) >= 0;
        at += 2 + length;
    }
    return false;
}

// A BMP's rows take a size its header gives; a file shorter than its pixels is cut.
bool wholeBmp(const QByteArray& b)
{
    if (b.size() < 26)
        return false;
    const quint32 pixels = littleEndian(b, 10, 4);
    const quint32 header = littleEndian(b, 14, 4);
    qint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (header == 12) {
        width = littleEndian(b, 18, 2);
        height = littleEndian(b, 20, 2);
        bits = littleEndian(b, 24, 2);
    } else if (header >= 40 && b.size() >= 38) {
        width = qint32(littleEndian(b, 18, 4));
        height = qAbs(qint64(qint32(littleEndian(b, 22, 4))));
        bits = littleEndian(b, 28, 2);
        compression = littleEndian(b, 30, 4);
        imageSize = littleEndian(b, 34, 4);
    } else {
        return false;
    }
    // Run-length and embedded pictures give their size; plain rows are padded to four bytes.
    const qint64 needed = compression == 0 || compression == 3 ? ((width * bits + 31) / 32) * 4 * height : imageSize;
    return qint64(pixels) + needed <= b.size();
}

}  // namespace

QImage PictureFromBytes(const QByteArray& bytes)
{
    QImage image;
    if (bytes.isEmpty())
        return image;
    if (bytes.startsWith("\xFF\xD8") && !wholeJpeg(bytes))
        return image;
    if (bytes.startsWith("BM") && !wholeBmp(bytes))
        return image;
    image.loadFromData(bytes);
    return image;
}

QImage PictureFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return PictureFromBytes(f.readAll());
}

}  // namespace vyra
