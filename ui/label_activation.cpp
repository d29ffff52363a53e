/*
 * Gives labels a button's keyboard behaviour; the functions keep no state and rely on the label's
 * own event handlers to call them.
 */
#include "label_activation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

void makeActivatable(QLabel& label) {
    label.setFocusPolicy(Qt::StrongFocus);
    label.setCursor(Qt::PointingHandCursor);
}

bool isActivationKey(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return false;
    }
}

void paintFocusFrame(QLabel& label) {
    if (!label.hasFocus()) return;
    // A widget takes one active painter at a time, inside its paintEvent(), so the caller's must
    // have ended before this one begins.
    QPainter painter(&label);
    QStyleOptionFocusRect option;
    option.initFrom(&label);
    option.rect = label.contentsRect().adjusted(1, 1, -1, -1);
    label.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &label);
}
