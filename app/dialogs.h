#pragma once
// The one seam through which the window opens message boxes and the directory chooser, so
// that tests can answer them without a modal loop.

#include <QString>

#include "tabulon_global.h"

class QWidget;

class TABULON_EXPORT Dialogs {
  public:
    virtual ~Dialogs();
    virtual void information(QWidget* parent, const QString& title, const QString& text);
    virtual bool askOkCancel(QWidget* parent, const QString& title, const QString& text);
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text);
    // The chosen folder, or the empty text when the chooser was cancelled. The chooser opens
    // at `startFolder` (empty: the chooser's own default).
    virtual QString chooseDirectory(QWidget* parent, const QString& startFolder);
};

// The dialogs in use: the real ones unless a test has put its own in place.
TABULON_EXPORT Dialogs& dialogs();

// Puts `replacement` in place (nullptr restores the real dialogs); the caller keeps ownership.
TABULON_EXPORT void setDialogs(Dialogs* replacement);
