#pragma once
// The progress display over a window's own controls: the bar `Bar`, the state label `Label6` and
// the progress label `Label7`. The state label's resting colour is the progress label's back colour
// as the window was built (NormalLabelColor).

#include "documents/DocumentProgress.h"

#include <QColor>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace vyra {

class StatusAreaProgress : public DocumentProgress {
public:
    StatusAreaProgress(QProgressBar* Bar, QLabel* Label6, QLabel* Label7);
    void setBarRange(int minimum, int maximum) override;
    void setBarValue(int value) override;
    void setStatus(const QString& text, bool busy) override;
    void setProgressText(const QString& text) override;
    void refresh() override;
    QColor NormalLabelColor;

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_status;
    QPointer<QLabel> m_text;
};

}  // namespace vyra
