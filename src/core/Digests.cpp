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

QImage PictureFromBytes(const QByteArray& bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

}  // namespace vyra
