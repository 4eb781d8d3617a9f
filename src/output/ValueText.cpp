/*
 * Picks a text form by the type the QVariant holds; real date-times and strings that look like
 * stored ones end in the same helper, so both kinds of value print alike.
 */
#include "output/ValueText.h"

#include "core/db/Db.h"

#include <QRegularExpression>

namespace vyra {

namespace {

QString dateTimeText(const QDateTime& dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}  // namespace

QString defaultValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 comes out as "0,3".
        return QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        // Bytes have no readable form here and give the same empty text as Null.
        return {};
    case QMetaType::QString: {
        // SQLite hands stored datetimes back as their text; show them as PostgreSQL's are shown.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?$"));
        const QString s = value.toString();
        if (stamp.match(s).hasMatch()) {
            const QDateTime dt = dbDateTime(value);
            // Digits can fit the pattern without being a real date, such as month 13; a text that
            // gives no valid date-time is returned unchanged.
            if (dt.isValid())
                return dateTimeText(dt);
        }
        return s;
    }
    default:
        return value.toString();
    }
}

}  // namespace vyra
