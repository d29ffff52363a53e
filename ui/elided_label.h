#pragma once
// A label showing a string variable in the width it is given: a text too long for it is cut
// in the middle, keeping the last path component (the file or folder name) whole where it
// fits; the tooltip holds the whole text. text() stays the whole text.

#include <QFontMetrics>
#include <QLabel>

#include "tabulonui_global.h"
#include "variables.h"

class TABULONUI_EXPORT ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    ElidedLabel(QWidget* parent, StringVar* var);

    // What the label shows now: its text, with `suffix()` after it, elided to its width.
    QString displayedText() const;
    // Any width will do: the text is elided to it.
    QSize minimumSizeHint() const override;

  protected:
    // Text shown after the variable's text (nothing here).
    virtual QString suffix() const;
    // Call when what suffix() gives has changed.
    void refresh();
    void paintEvent(QPaintEvent* event) override;

  private:
    void showText(const QString& text);
};

// `text` elided to `width` pixels of `metrics`: cut in the middle of the folders, keeping the
// last path component whole when that fits, otherwise cut in the middle of the whole text.
TABULONUI_EXPORT QString elideKeepingName(const QString& text, const QFontMetrics& metrics,
                                          int width);
