#pragma once
// A progress display that records what the transfers showed, in order.

#include "documents/DocumentProgress.h"

#include <QStringList>

namespace vyra::test {

class RecordingProgress : public DocumentProgress {
public:
    QStringList texts;      // every progress line that was not empty
    QStringList statuses;   // every state text, "" included, with "(rot)" after a busy one
    QList<int> values;      // every bar value
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    QString status;
    QString text;
    bool busy = false;

    void setBarRange(int min, int max) override
    {
        minimum = min;
        maximum = max;
    }
    void setBarValue(int v) override
    {
        value = v;
        values << v;
    }
    void setStatus(const QString& s, bool b) override
    {
        status = s;
        busy = b;
        statuses << (b ? s + QStringLiteral(" (rot)") : s);
    }
    void setProgressText(const QString& t) override
    {
        text = t;
        if (!t.isEmpty())
            texts << t;
    }
};

}  // namespace vyra::test
