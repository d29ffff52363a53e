#pragma once
// One of the two folder labels: an elided label that is clicked, or reached with Tab and
// activated with Space or Enter, to choose its folder. It asks for its width in characters
// (the rest of the row's width is shared) and can mark its folder as not remembered.

#include <functional>
#include <optional>

#include "elided_label.h"

class QMouseEvent;

class TABULONUI_EXPORT FolderLabel : public ElidedLabel {
    Q_OBJECT
  public:
    // `onActivate` gets the mouse press, or nullptr for the keyboard.
    FolderLabel(QWidget* parent, StringVar* var, int characters,
                std::function<void(QMouseEvent*)> onActivate);

    // Whether the settings file holds the folder the label shows now. When it does not, the
    // label shows "（未保存）" after it until its text changes.
    void setSaved(bool saved);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    QString suffix() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int characters_;
    std::function<void(QMouseEvent*)> onActivate_;
    std::optional<QString> notSaved_;  // the text that was not remembered
};
