#pragma once
// Side-packing placement for the layout, on top of Qt's box layouts: widgets placed one after
// another along the parent (top to bottom or left to right), each with outer padding, optional
// filling and a share of the spare space, and inner padding for frames. Also the small
// widget-making helpers that the layout uses everywhere.

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "variables.h"

struct Pack {
    bool fill = false;    // stretch across the parent (vertical packing) or over the allotted width
    bool expand = false;  // take a share of the parent's spare space along the packing direction
    int padx = 0;         // empty pixels left and right, outside the widget
    int pad = 0;          // empty pixels above and below, outside the widget
    int ipadx = 0;        // pixels added inside a frame, left and right
    int ipady = 0;        // pixels added inside a frame, above and below
};

class PackLayout {
  public:
    enum Direction { Vertical, Horizontal };

    // Lays out `parent`'s children; the parent's inner padding (from its own Pack) is kept.
    PackLayout(QWidget* parent, Direction direction);

    void add(QWidget* widget, const Pack& pack);
    // Places `widget` at the far end of the row, after whatever space is left.
    void addRight(QWidget* widget, const Pack& pack);
    void addStretch();

  private:
    class SharingLayout;
    SharingLayout* layout_;
    Direction direction_;
    bool hasExpandingChild_ = false;
};

// The two named styles of the window.
enum class Style {
    HeadFrame,    // "HeadF.TFrame": black on light gray
    StatusLabel,  // "BW.TLabel": red, Helvetica 11 (or the nearest font)
};
void applyStyle(QWidget* widget, Style style);

template <typename W>
W* namedWidget(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Widths counted in average characters of the widget's font.
void setCharWidth(QWidget* widget, int characters);

QFrame* groovedFrame(QWidget* parent, const char* name);
QLabel* textLabel(QWidget* parent, const char* name, const QString& text);
QLabel* spacer(QWidget* parent, const char* name);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int characters);
QRadioButton* radio(QWidget* parent, const char* name, const QString& caption, StringVar* var,
                    std::function<void()> command = {});

// Placement of the two conversion panels' label frames and of their option rows.
Pack panelPack();
Pack optionRowPack();
