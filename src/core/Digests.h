#pragma once
// Digests of files and byte arrays (the document store and the live update compare MD5s), and
// pictures made from image bytes kept in the database.

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

namespace vyra {

// Error number of a file that does not exist.
constexpr int FileNotFoundError = 53;

// The digest of a file's whole content as upper-case hexadecimal text, two digits per byte (MD5:
// 32). Empty text when the file is missing (*error = FileNotFoundError) or cannot be read
// (*error = the file error's number).
QString HashFile(const QString& path, QCryptographicHash::Algorithm algorithm = QCryptographicHash::Md5,
                 int* error = nullptr);

// The same digest text of a byte array.
QString HashBytes(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm = QCryptographicHash::Md5);

// The picture held in the bytes of an image file; a null image when they hold none, or only its
// first part (a file cut short, which the decoders fill with grey).
QImage PictureFromBytes(const QByteArray& bytes);
// The same read from a file; a null image also when the file cannot be read.
QImage PictureFromFile(const QString& path);

}  // namespace vyra
