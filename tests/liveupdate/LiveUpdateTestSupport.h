#pragma once
// What the live update's tests share: a program database on the current engine in a fresh state,
// and content that shows a byte out of place.

#include "core/AppState.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QtTest>
#include <memory>

namespace vyra::test {

inline QByteArray bytesOf(int size, int seed = 1)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// A TestState with a program database as its main connection.
struct UpdateDbState {
    std::unique_ptr<TestState> ts = std::make_unique<TestState>();
    std::unique_ptr<ProgramDatabase> t = std::make_unique<ProgramDatabase>();
    QString setUp()
    {
        if (!t->ok())
            return t->error();
        if (!t->schemaError().isEmpty())
            return t->schemaError();
        ts->state.DbConnection = t->take();
        return {};
    }
    ~UpdateDbState()
    {
        ts.reset();
        t.reset();
    }
};

}  // namespace vyra::test
