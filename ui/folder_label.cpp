#include "folder_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

FolderLabel::FolderLabel(QWidget* parent, StringVar* var, int characters,
                         std::function<void(QMouseEvent*)> onActivate)
    : ElidedLabel(parent, var), characters_(characters), onActivate_(std::move(onActivate)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMargin(2);  // room for the focus frame
    // A long folder path must not widen the window: the label asks for its own width only.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FolderLabel::sizeHint() const {
    int width = characters_ * fontMetrics().averageCharWidth() + 2 * (frameWidth() + margin());
    return {width, QLabel::sizeHint().height()};
}

QSize FolderLabel::minimumSizeHint() const { return sizeHint(); }

void FolderLabel::setSaved(bool saved) {
    notSaved_ = saved ? std::nullopt : std::optional<QString>(text());
    refresh();
}

QString FolderLabel::suffix() const {
    return notSaved_ == text() ? QStringLiteral("（未保存）") : QString();
}

void FolderLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) onActivate_(event);
}

void FolderLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            onActivate_(nullptr);
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void FolderLabel::paintEvent(QPaintEvent* event) {
    ElidedLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
