#pragma once
// A progress display that records what the transfers showed, in order.

#include "documents/DocumentProgress.h"

#include <QStringList>

#include <functional>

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

// A display that lets a test act between two steps of a transfer: at a bar value, at a state text.
class ActingProgress : public RecordingProgress {
public:
    std::function<void(int)> onValue;
    std::function<void(const QString&)> onStatus;
    void setBarValue(int v) override
    {
        RecordingProgress::setBarValue(v);
        if (onValue)
            onValue(v);
    }
    void setStatus(const QString& s, bool b) override
    {
        RecordingProgress::setStatus(s, b);
        if (onStatus)
            onStatus(s);
    }
};

}  // namespace vyra::test
