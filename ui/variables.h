#pragma once
// Observable window variables: a value and a change signal. Widgets bound to a variable show
// it and, where they are editable, write it; code reads and writes it at any time (on the GUI
// thread; workers reach it through the window's GUI-thread call).

#include <QObject>
#include <QString>

#include "tabulonui_global.h"

class TABULONUI_EXPORT StringVar : public QObject {
    Q_OBJECT
  public:
    explicit StringVar(QObject* parent = nullptr) : QObject(parent) {}
    QString get() const { return value_; }
    void set(const QString& value);

  signals:
    void changed(const QString& value);

  private:
    QString value_;
};

class TABULONUI_EXPORT BoolVar : public QObject {
    Q_OBJECT
  public:
    explicit BoolVar(QObject* parent = nullptr) : QObject(parent) {}
    bool get() const { return value_; }
    void set(bool value);

  signals:
    void changed(bool value);

  private:
    bool value_ = false;
};
