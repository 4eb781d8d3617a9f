#pragma once
// Reads a report's recorded pages back as the person at the preview sees them: the body rows with
// each text at its column, the bold headings, and the rules.

#include "output/PageModel.h"

#include <QStringList>

namespace vyra::test {

class ReportPages {
public:
    explicit ReportPages(const PageDocument& doc)
        : m_doc(doc)
    {
    }

    // The rows of the body (Arial, not bold) of all pages, in order: "text@x | text@x ...".
    QStringList rows(int bodySize = 9) const
    {
        QStringList out;
        for (int p = 1; p <= m_doc.pageCount(); ++p) {
            QList<const PageOp*> ops;
            for (const PageOp& op : m_doc.page(p).ops)
                if (op.kind == PageOp::Kind::Text && op.font->name == QLatin1String("Arial") && !op.font->bold
                    && op.font->size == bodySize)
                    ops << &op;
            std::stable_sort(ops.begin(), ops.end(), [](const PageOp* a, const PageOp* b) {
                return qRound(a->y) != qRound(b->y) ? a->y < b->y : a->x < b->x;
            });
            QStringList line;
            double y = -1;
            for (const PageOp* op : ops) {
                if (!line.isEmpty() && qRound(op->y) != qRound(y)) {
                    out << line.join(QStringLiteral(" | "));
                    line.clear();
                }
                y = op->y;
                line << QStringLiteral("%1@%2").arg(op->text).arg(qRound(op->x));
            }
            if (!line.isEmpty())
                out << line.join(QStringLiteral(" | "));
        }
        return out;
    }

    QStringList boldTexts(int page) const
    {
        QStringList out;
        for (const PageOp& op : m_doc.page(page).ops)
            if (op.kind == PageOp::Kind::Text && op.font->bold && op.font->name == QLatin1String("Arial"))
                out << op.text;
        return out;
    }

    // The y of each rule of the given pen width on a page.
    QList<int> rules(int page, double pen) const
    {
        QList<int> out;
        for (const PageOp& op : m_doc.page(page).ops)
            if (op.kind == PageOp::Kind::Line && op.penWidth == pen && op.y == op.y2)
                out << qRound(op.y);
        return out;
    }

    // The text ops of a page whose text is t.
    QList<PageOp> find(int page, const QString& t) const
    {
        QList<PageOp> out;
        for (const PageOp& op : m_doc.page(page).ops)
            if (op.kind == PageOp::Kind::Text && op.text == t)
                out << op;
        return out;
    }

private:
    const PageDocument& m_doc;
};

}  // namespace vyra::test
