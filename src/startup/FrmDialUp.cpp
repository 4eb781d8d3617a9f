/*
 * Runs nmcli to list, raise and drop connections; both listings go through names(), and a failed
 * dial leaves its code in the object and in the application's shared DialError.
 */
#include "startup/FrmDialUp.h"

#include "core/AppState.h"

namespace vyra {

DialError& dialError()
{
    return app().subsystemState<DialError>();
}

namespace {

const QString nmcli = QStringLiteral("nmcli");

// nmcli's terse output escapes ':' and '\' with a backslash.
QString unescapeTerse(const QString& field)
{
    QString out;
    out.reserve(field.size());
    // A backslash is dropped and the character after it copied as it is: `a\:b` gives `a:b`. A
    // lone backslash at the end stays.
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 1 < field.size())
            ++i;
        out += field[i];
    }
    return out;
}

}  // namespace

QStringList FrmDialUp::names(const QStringList& args)
{
    const ProcessResult r = app().processes->run(nmcli, args, 15000);
    QStringList out;
    // A failed run looks like an empty list, so isConnected() then answers false.
    if (!r.started || r.exitCode != 0)
        return out;
    // Only NAME is asked for, so a whole line is one field and needs no split at ':'.
    for (const QString& line : r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << unescapeTerse(line.trimmed());
    return out;
}

QStringList FrmDialUp::entries()
{
    return names({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME"), QStringLiteral("connection"),
                  QStringLiteral("show")});
}

QStringList FrmDialUp::activeEntries()
{
    return names({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME"), QStringLiteral("connection"),
                  QStringLiteral("show"), QStringLiteral("--active")});
}

bool FrmDialUp::dial(const QString& entry)
{
    // The `id` keyword makes nmcli take the entry as a connection name, not as a UUID or path.
    const ProcessResult r =
        app().processes->run(nmcli, {QStringLiteral("connection"), QStringLiteral("up"), QStringLiteral("id"), entry}, 120000);
    m_errorCode = !r.started ? -1 : r.exitCode;
    if (m_errorCode == 0)
        return true;
    // Reached on failure only: a later success resets errorCode() to 0 but leaves the last failure
    // here.
    dialError().number = m_errorCode;
    dialError().text = r.started ? r.output.trimmed() : QStringLiteral("nmcli kunne ikke startes");
    return false;
}

// The result is dropped, so errorCode() and dialError() stay as the last dial left them.
void FrmDialUp::hangUp(const QString& entry)
{
    app().processes->run(nmcli, {QStringLiteral("connection"), QStringLiteral("down"), QStringLiteral("id"), entry}, 30000);
}

}  // namespace vyra
