#pragma once
// Small helpers the customer window's files share; nothing outside the window uses them.

#include "core/AppState.h"
#include "core/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace vyra::detail {

inline int tw(int twips) { return twipsToPixels(twips); }
inline int toTwips(int px) { return pixelsToTwips(px); }

inline QRect twr(int left, int top, int width, int height)
{
    return twipRect(left, top, width, height);
}

inline bool right(const char* name) { return app().login.right(QString::fromUtf8(name)); }
inline bool right(const QString& name) { return app().login.right(name); }

inline SettingsStore& settings() { return *app().settings; }

inline int settingInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int v = settings().get(section, key, QString::number(def)).toInt(&ok);
    return ok ? v : def;
}

inline QLabel* caption(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

}  // namespace vyra::detail
