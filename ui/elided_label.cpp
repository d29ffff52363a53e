/*
 * Shortens the text while painting instead of storing a cut copy. A new value passes through
 * showText() and refresh(), which schedule a repaint, and paintEvent() fits the text to the
 * current width, so a resize needs no extra work.
 */
#include "elided_label.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

QString elideKeepingName(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    // Both separators: a path is shown as the user chose it, in either form.
    qsizetype cut = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    // A separator at index 0, or none (-1), leaves no folders to cut. With 10-pixel characters,
    // "C:/data/a.csv" in 100 pixels gives "/a.csv" its 60 and cuts "C:/data" to the other 40.
    if (cut > 0) {
        const QString name = text.mid(cut);  // with its separator
        int headWidth = width - metrics.horizontalAdvance(name);
        QString head = metrics.elidedText(text.left(cut), Qt::ElideMiddle, headWidth);
        if (headWidth > 0 && !head.isEmpty()) return head + name;
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

ElidedLabel::ElidedLabel(QWidget* parent, StringVar* var) : QLabel(parent) {
    // During construction this runs ElidedLabel's own suffix(), not an override, whose class is
    // not built yet.
    showText(var->get());
    connect(var, &StringVar::changed, this, &ElidedLabel::showText);
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString ElidedLabel::suffix() const { return QString(); }

void ElidedLabel::showText(const QString& text) {
    setText(text);
    refresh();
}

void ElidedLabel::refresh() {
    setToolTip(text() + suffix());
    update();
}

QString ElidedLabel::displayedText() const {
    int available = contentsRect().width() - 2 * std::max(margin(), 0);
    return elideKeepingName(text() + suffix(), fontMetrics(), available);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          displayedText(), foregroundRole());
}
