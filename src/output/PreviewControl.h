#pragma once
// The print-preview control: a page document that shows its pages, one under the other, at a zoom,
// in a scrolling view. Ctrl + mouse wheel and Ctrl + plus/minus change the zoom.

#include "output/PageModel.h"

#include <QAbstractScrollArea>

namespace vyra {

class PreviewControl : public QAbstractScrollArea, public PageDocument {
    Q_OBJECT
public:
    explicit PreviewControl(QWidget* parent = nullptr);
    // Drawing code means the document's font; the widget's own stays reachable through QWidget.
    using PageDocument::font;
    using PageDocument::setFont;

    double zoom() const { return m_zoom; }  // percent
    void setZoom(double percent);
    // Scroll positions of the view, in twips of the document.
    int scrollLeft() const;
    int scrollTop() const;
    void setScrollLeft(int twips);
    void setScrollTop(int twips);
    // Screen pixels per twip at the current zoom.
    double scale() const;

protected:
    void documentChanged() override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void updateScrollBars();
    double m_zoom = 100;
    // Positions asked for before the pages were there; applied once they are.
    int m_wantLeft = -1;
    int m_wantTop = -1;
};

}  // namespace vyra
