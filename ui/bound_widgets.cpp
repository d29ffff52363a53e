/*
 * Ties widgets to window variables: a variable's changed() signal updates its widget, and the
 * buttons and the combo box write the user's input back with set(). The buttons listen to clicked,
 * which Qt does not emit for setChecked(), so setting a variable from code moves the widget
 * without running its command.
 */
#include "bound_widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "label_activation.h"

BoundLabel::BoundLabel(QWidget* parent, StringVar* var, std::function<void(QMouseEvent*)> onPress)
    : QLabel(var->get(), parent), onPress_(std::move(onPress)) {
    connect(var, &StringVar::changed, this, &QLabel::setText);
    // Tests the member, since the parameter has been moved from. A label without a handler stays
    // out of the Tab order.
    if (onPress_) makeActivatable(*this);
}

void BoundLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (onPress_ && event->button() == Qt::LeftButton) onPress_(event);
}

void BoundLabel::keyPressEvent(QKeyEvent* event) {
    if (onPress_ && isActivationKey(*event))
        onPress_(nullptr);
    else
        QLabel::keyPressEvent(event);
}

void BoundLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    paintFocusFrame(*this);
}

QRadioButton* makeRadioButton(QWidget* parent, const QString& caption, StringVar* var,
                              std::function<void()> command) {
    auto* button = new QRadioButton(caption, parent);
    // The variable decides which button of the group is checked, as in the window's other
    // bindings; Qt's own exclusivity would fight it across frames.
    button->setAutoExclusive(false);
    auto sync = [button, caption](const QString& value) { button->setChecked(value == caption); };
    sync(var->get());
    QObject::connect(var, &StringVar::changed, button, sync);
    QObject::connect(button, &QRadioButton::clicked, button, [=] {
        var->set(caption);
        // With auto-exclusivity off, clicking the checked button unchecks it, and set() with a
        // caption already held need not bring a changed(). This call checks it again.
        sync(var->get());
        if (command) command();
    });
    return button;
}

QCheckBox* makeCheckButton(QWidget* parent, const QString& caption, BoolVar* var,
                           std::function<void()> command) {
    auto* button = new QCheckBox(caption, parent);
    button->setChecked(var->get());
    QObject::connect(var, &BoolVar::changed, button, &QCheckBox::setChecked);
    QObject::connect(button, &QCheckBox::clicked, button, [=](bool checked) {
        var->set(checked);
        if (command) command();
    });
    return button;
}

QComboBox* makeEditableComboBox(QWidget* parent, const QStringList& choices, StringVar* var) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The typed name is used as typed: no completion turns "gb" into "gbk".
    box->setCompleter(nullptr);
    box->addItems(choices);
    // addItems() has put the first choice into the edit field. The variable's text replaces it
    // before the connections exist, so that choice is not written to the variable.
    box->setEditText(var->get());
    QObject::connect(box, &QComboBox::editTextChanged, var, &StringVar::set);
    QObject::connect(var, &StringVar::changed, box, [box](const QString& value) {
        // Typing comes back here through set() and changed(). The test skips it, because
        // setEditText() would move the cursor to the end while the user edits mid-word.
        if (box->currentText() != value) box->setEditText(value);
    });
    return box;
}
