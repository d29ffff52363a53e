#pragma once
// Widgets bound to window variables, in the manner of the layout: a label that shows a string
// variable and reports left-button presses (and Space or Enter once Tab has reached it), radio
// buttons that store their caption, a check button and an editable combo box that write their
// variable.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <functional>

#include "variables.h"

// A label showing `var`. With `onPress`, a left-button press calls it with the press, and Space
// or Enter with nullptr: Tab reaches such a label as it does a button.
class BoundLabel : public QLabel {
    Q_OBJECT
  public:
    BoundLabel(QWidget* parent, StringVar* var, std::function<void(QMouseEvent*)> onPress = {});

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<void(QMouseEvent*)> onPress_;
};

// A radio button of the group held by `var`: selecting it stores its caption in `var`, then
// calls `command` (when given). It is checked exactly while `var` holds its caption.
QRadioButton* makeRadioButton(QWidget* parent, const QString& caption, StringVar* var,
                              std::function<void()> command = {});

// A check button bound to `var`; toggling it stores the new state, then calls `command`.
QCheckBox* makeCheckButton(QWidget* parent, const QString& caption, BoolVar* var,
                           std::function<void()> command = {});

// An editable combo box whose edit text is `var`.
QComboBox* makeEditableComboBox(QWidget* parent, const QStringList& choices, StringVar* var);
