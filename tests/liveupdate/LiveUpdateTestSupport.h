#pragma once
// What the live update's tests share: the program fixture, and program files with version notes.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "documents/DocTestSupport.h"
#include "support/Doubles.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QTreeWidget>
#include <QTest>
#include <memory>

namespace vyra::test {

// The texts of one line of a download list, column by column.
inline QStringList lineTexts(QTreeWidget* list, int row)
{
    QStringList r;
    for (int c = 0; c < list->columnCount(); ++c)
        r << list->topLevelItem(row)->text(c);
    return r;
}

#ifdef VYRA_VERSIONED_PROGRAM_DIR
// The bytes of a program file built with a version note: "older" (one major version below the
// running program), "same", "newer" (the next patch version) or "newest" (the one after).
inline QByteArray versionedProgram(const QString& which)
{
    QFile f(QStringLiteral(VYRA_VERSIONED_PROGRAM_DIR "/versioned_") + which);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
#endif

}  // namespace vyra::test
