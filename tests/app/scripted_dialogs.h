#pragma once
// Dialogs answered by the test: every box is recorded as "title|text", questions get the
// answer set beforehand, the chooser returns the path set beforehand.

#include <QStringList>

#include "dialogs.h"

class ScriptedDialogs : public Dialogs {
  public:
    ScriptedDialogs() { setDialogs(this); }
    ~ScriptedDialogs() override { setDialogs(nullptr); }

    void information(QWidget*, const QString& title, const QString& text) override {
        shown << title + u'|' + text;
    }
    bool askOkCancel(QWidget*, const QString& title, const QString& text) override {
        shown << title + u'|' + text;
        return answer;
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text) override {
        shown << title + u'|' + text;
        return answer;
    }
    QString chooseDirectory(QWidget*, const QString& startFolder) override {
        startFolders << startFolder;
        return chosen;
    }

    QStringList shown;
    bool answer = false;
    QString chosen;
    QStringList startFolders;  // what each chooser was opened with
};
