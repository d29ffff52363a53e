/*
 * Extends the elided label with activation, a width counted in characters and a "not saved" mark.
 * The mark is tied to a text, not a flag: setSaved(false) stores the current text and suffix()
 * compares against it, so another folder drops the mark without a reset. Set the folder first,
 * then call setSaved().
 */
#include "folder_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "label_activation.h"

FolderLabel::FolderLabel(QWidget* parent, StringVar* var, int characters,
                         std::function<void(QMouseEvent*)> onActivate)
    : ElidedLabel(parent, var), characters_(characters), onActivate_(std::move(onActivate)) {
    makeActivatable(*this);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMargin(2);  // room for the focus frame
    // A long folder path must not widen the window: the label asks for its own width only.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FolderLabel::sizeHint() const {
    // With 26 characters averaging 7 pixels, a frame of 1 and the margin of 2, this gives 26 * 7 +
    // 2 * (1 + 2) = 188 pixels.
    int width = characters_ * fontMetrics().averageCharWidth() + 2 * (frameWidth() + margin());
    return {width, QLabel::sizeHint().height()};
}

// Replaces the base's zero minimum width, so a layout keeps room for the requested characters.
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
    // Called without a test, unlike in BoundLabel: onActivate must hold a function.
    if (event->button() == Qt::LeftButton) onActivate_(event);
}

void FolderLabel::keyPressEvent(QKeyEvent* event) {
    if (isActivationKey(*event))
        onActivate_(nullptr);
    else
        QLabel::keyPressEvent(event);
}

void FolderLabel::paintEvent(QPaintEvent* event) {
    ElidedLabel::paintEvent(event);
    paintFocusFrame(*this);
}
