#pragma once
// The user's configuration folder made a fresh one for one test, so that the user's own
// settings files a test makes never touch the real ones: XDG_CONFIG_HOME set to a temporary
// folder on Linux (the path given, made here), Qt's test locations on Windows (emptied at the end).

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

class UserConfigFolder {
  public:
    // `name`: the folder's own name under a temporary folder (Linux only).
    explicit UserConfigFolder(const QString& name = QStringLiteral("config")) {
#ifdef _WIN32
        (void)name;
        QStandardPaths::setTestModeEnabled(true);
        path_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir(path_ + QStringLiteral("/Tabulon")).removeRecursively();
#else
        path_ = QDir(base_.path()).filePath(name);
        QDir().mkpath(path_);
        ::setenv("XDG_CONFIG_HOME", path_.toUtf8().constData(), 1);
#endif
    }
    ~UserConfigFolder() {
#ifdef _WIN32
        QDir(path_ + QStringLiteral("/Tabulon")).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
#else
        ::unsetenv("XDG_CONFIG_HOME");
#endif
    }
    UserConfigFolder(const UserConfigFolder&) = delete;
    UserConfigFolder& operator=(const UserConfigFolder&) = delete;

    const QString& path() const { return path_; }

  private:
    QTemporaryDir base_;
    QString path_;
};
