#pragma once
// The page routines that printouts share: fitting a text to a column width, and the common page
// head (logo, title, rule) and foot (rule, date and user, program version, "Side n av N").

#include "output/PageModel.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QFont;
class QPrinter;
class QWidget;

namespace vyra {

// Cuts a text to a width (twips): a text wider than 98 % of the width is shortened one character
// at a time until it fits with ".." after it. A negative width or an empty text gives the empty
// text; when not even ".." fits, the result is the empty text.
// The document measures in its current font: set the font before fitting.
QString FitTextToWidth(const PageDocument& doc, const QString& text, int maxWidth);
// As FitTextToWidth, with every line feed and every carriage return made one space first.
QString FitLineToWidth(const PageDocument& doc, const QString& text, int maxWidth);
// Fits lines to their widths as FitLineToWidth does, in the document's current font, ahead of
// printing them and spread over the machine's cores; the FitLineToWidth calls that follow take
// the results, in the order given, while the font stays. For lists whose cells are many and
// mostly distinct: text measuring is most of their drawing. The pool's threads live as long as
// the pool, and keep their fonts and the widths they measured from one batch to the next.
class LineFitPool {
public:
    LineFitPool();
    ~LineFitPool();
    LineFitPool(const LineFitPool&) = delete;
    LineFitPool& operator=(const LineFitPool&) = delete;
    void prefit(PageDocument& doc, const QList<QPair<QString, int>>& lines);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
// Measured on a printer in the given font (the printer's current font), in single precision.
QString FitTextToPrinter(QPrinter& printer, const QFont& font, const QString& text, int maxWidth);
// Measured in a window's own current font, in single precision.
QString FitTextToForm(const QString& text, int maxWidth, const QWidget* form);

// The fitting rule itself, with any measure of a text's width in twips.
QString fitText(const QString& text, int maxWidth, bool singlePrecision,
                const std::function<double(const QString&)>& measure);

// The paper's edge a desk printer cannot print on, in twips (a sixth of an inch).
inline constexpr double kUtskriftKant = 240;

// A picture's size on the page within a room (twips): its own size when it fits, else scaled down
// to the room keeping its shape; empty when there is no room.
QSizeF bildeInnenfor(const QImage& picture, double maxWidth, double maxHeight);

// Stamps head and foot on pages first..last of a finished document. logoHolder is the preview's
// logo: when it holds no picture, the stored "Logo2" is read into it (and read again next time
// while there is none).
void PrintHeadAndFoot(PageDocument& doc, QImage& logoHolder, const QString& title, int firstPage, int lastPage);
// The same on the document of the print preview window (loading the window when needed).
void PrintHeadAndFoot(const QString& title, int firstPage, int lastPage);

// "ola NORDMANN" -> "Ola Nordmann": each word's first letter upper case, the rest lower case.
QString properCase(const QString& text);

// A work-order offset as its box and the settings hold it: the number at the start of the text
// ("." as decimal point), rounded to whole millimetres with a half to the even neighbour (2.5 -> 2,
// 3.5 -> 4); 0 when the text starts with no number. Held within the range of an int.
int offsetMillimetres(const QString& text);
// The same offset as the settings keep it: the number at the start of the text as decimal text with
// "." as decimal point, not rounded ("2.5" stays "2.5"); offsetMillimetres reads it back.
QString offsetSettingText(const QString& text);

}  // namespace vyra
