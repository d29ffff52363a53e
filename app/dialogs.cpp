/*
 * Forwards each request to Qt's modal boxes and folder chooser, which return only once the user
 * has answered. Callers reach them through dialogs(), which follows a pointer that setDialogs()
 * swaps.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

Dialogs::~Dialogs() = default;

void Dialogs::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

bool Dialogs::askOkCancel(QWidget* parent, const QString& title, const QString& text) {
    // Escape counts as Cancel here, so dismissing the box is a refusal.
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

bool Dialogs::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

QString Dialogs::chooseDirectory(QWidget* parent, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder);
}

namespace {
Dialogs realDialogs;
Dialogs* current = &realDialogs;
}  // namespace

Dialogs& dialogs() { return *current; }

// Only the address is stored: a replacement must outlive its time in place.
void setDialogs(Dialogs* replacement) { current = replacement ? replacement : &realDialogs; }
