#include "pack_layout.h"

#include <QFontMetrics>
#include <QPalette>
#include <algorithm>
#include <vector>

#include "bound_widgets.h"

namespace {

const char* const kIpadX = "packIpadX";
const char* const kIpadY = "packIpadY";

int charPixels(const QWidget* widget, int characters) {
    return characters * QFontMetrics(widget->font()).averageCharWidth();
}

}  // namespace

// A box layout that shares spare space as the packer does: each expanding item gets its own
// size plus an equal share of what is left (Qt alone would make them equally large, losing
// the difference between a 26- and a 31-character label). Stretch factors equal to those
// sizes make Qt's proportional share come out so.
class PackLayout::SharingLayout : public QBoxLayout {
  public:
    using QBoxLayout::QBoxLayout;
    void addExpanding(QLayout* line) {
        expanding_.push_back(count());
        addLayout(line, 1);
    }
    void setGeometry(const QRect& rect) override {
        if (expanding_.size() > 1) shareSpare(rect);
        QBoxLayout::setGeometry(rect);
    }

  private:
    int along(const QSize& size) const {
        return direction() == LeftToRight ? size.width() : size.height();
    }
    void shareSpare(const QRect& rect) {
        int spare = along(rect.size()) - along(sizeHint());
        if (spare < 0) return;
        int share = spare / static_cast<int>(expanding_.size());
        for (int index : expanding_) {
            int target = std::max(1, along(itemAt(index)->sizeHint()) + share);
            if (stretch(index) != target) setStretch(index, target);
        }
    }
    std::vector<int> expanding_;
};

PackLayout::PackLayout(QWidget* parent, Direction direction)
    : layout_(new SharingLayout(
          direction == Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, parent)),
      direction_(direction) {
    int ipadx = parent->property(kIpadX).toInt();
    int ipady = parent->property(kIpadY).toInt();
    layout_->setContentsMargins(ipadx, ipady, ipadx, ipady);
    layout_->setSpacing(0);
}

void PackLayout::add(QWidget* widget, const Pack& pack) {
    widget->setProperty(kIpadX, pack.ipadx);
    widget->setProperty(kIpadY, pack.ipady);
    if (pack.expand) hasExpandingChild_ = true;
    bool horizontal = direction_ == Horizontal;
    if (horizontal && pack.expand) {
        widget->setMaximumWidth(QWIDGETSIZE_MAX);
        widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    }
    // Padding along the packing direction is spacing in this layout; padding across it, and
    // the alignment of a widget that does not fill, live in a one-widget line around it.
    int along = horizontal ? pack.padx : pack.pad;
    int across = horizontal ? pack.pad : pack.padx;
    auto* line = new QBoxLayout(horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    line->setSpacing(0);
    line->addSpacing(across);
    // In a row every widget keeps its natural height; in a column `fill` decides the width.
    Qt::Alignment align = horizontal  ? Qt::Alignment(Qt::AlignVCenter)
                          : pack.fill ? Qt::Alignment()
                                      : Qt::Alignment(Qt::AlignHCenter);
    line->addWidget(widget, 1, align);
    line->addSpacing(across);
    layout_->addSpacing(along);
    if (pack.expand)
        layout_->addExpanding(line);
    else
        layout_->addLayout(line, 0);
    layout_->addSpacing(along);
}

void PackLayout::addRight(QWidget* widget, const Pack& pack) {
    if (!hasExpandingChild_) layout_->addStretch(1);
    layout_->addSpacing(pack.padx);
    layout_->addWidget(widget, 0, Qt::AlignVCenter);
    layout_->addSpacing(pack.padx);
}

void PackLayout::addStretch() { layout_->addStretch(1); }

void applyStyle(QWidget* widget, Style style) {
    QPalette palette = widget->palette();
    switch (style) {
        case Style::HeadFrame:
            widget->setProperty("styleName", QStringLiteral("HeadF.TFrame"));
            widget->setAutoFillBackground(true);
            palette.setColor(QPalette::Window, QColor(QStringLiteral("lightgray")));
            palette.setColor(QPalette::WindowText, QColor(QStringLiteral("black")));
            break;
        case Style::StatusLabel: {
            widget->setProperty("styleName", QStringLiteral("BW.TLabel"));
            palette.setColor(QPalette::WindowText, QColor(QStringLiteral("red")));
            QFont font(QStringLiteral("Helvetica"), 11);
            font.setStyleHint(QFont::SansSerif);  // the nearest font where Helvetica is missing
            widget->setFont(font);
            break;
        }
    }
    widget->setPalette(palette);
}

void setCharWidth(QWidget* widget, int characters) {
    // The frame and arrows of an entry, spin box or combo box come on top of its text width.
    int chrome = widget->inherits("QComboBox") ? 30 : widget->inherits("QAbstractSpinBox") ? 28 : 8;
    widget->setFixedWidth(charPixels(widget, characters) + chrome);
}

QFrame* groovedFrame(QWidget* parent, const char* name) {
    auto* frame = namedWidget<QFrame>(parent, name);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setLineWidth(1);
    return frame;
}

QLabel* textLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* spacer(QWidget* parent, const char* name) {
    QLabel* label = textLabel(parent, name, QString());
    label->setFixedWidth(0);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int characters) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(charPixels(b, characters) + 8);
    return b;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption, StringVar* var,
                    std::function<void()> command) {
    QRadioButton* b = makeRadioButton(parent, caption, var, std::move(command));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

Pack panelPack() {
    return Pack{.fill = true, .expand = true, .padx = 4, .pad = 4, .ipadx = 1, .ipady = 1};
}

Pack optionRowPack() { return Pack{.fill = true, .padx = 6, .pad = 4, .ipadx = 2, .ipady = 2}; }
