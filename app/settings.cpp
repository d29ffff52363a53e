#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <iterator>

#include "atomic_file.h"
#include "codec.h"
#include "globals.h"
#include "path_text.h"
#include "paths.h"
#include "regular_file.h"
#include "startup_error.h"
#include "tabulon_version.h"

QString decodeSettingsText(const QByteArray& bytes) {
    std::string utf8 =
        tabulon::text::decodeToUtf8(std::string_view(bytes.data(), bytes.size()), "gbk");
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Pairs go first: replacing lone CR before them would turn each CR LF into two line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString lookupSettingsValue(const QString& content, const QString& name) {
    const QString separator = name + u'=';
    qsizetype start = content.indexOf(separator);
    if (start < 0) return QString();
    start += separator.size();
    // A second occurrence also ends the value, even on the same line: in "a=1a=2" the name "a"
    // gives "1".
    qsizetype next = content.indexOf(separator, start);
    QString piece = content.mid(start, next < 0 ? -1 : next - start);
    qsizetype lineEnd = piece.indexOf(u'\n');
    return lineEnd < 0 ? piece : piece.left(lineEnd);
}

QString get_tvq_value(const QString& name) { return lookupSettingsValue(g_tvqFileContent, name); }

namespace {

const QString kFolderKeys[] = {QStringLiteral("srcpath"), QStringLiteral("savepath")};

QString installedSettingsPath() {
    return joinPath(g_CurFolderPath, SOFTWARENAME + QStringLiteral(".tvq"));
}

QString userSettingsFolder() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return joinPath(config, SOFTWARENAME);
}

// The GBK bytes of `text`, or false when GBK cannot represent it.
bool toGbk(const QString& text, std::string& gbk) {
    try {
        gbk = tabulon::text::encodeFromUtf8(text.toStdString(), "gbk");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool gbkCanName(const QString& path) {
    std::string ignored;
    return toGbk(path, ignored);
}

// The whole content of a settings file. Throws StartupError naming the file and the cause.
QByteArray readSettingsBytes(const QString& path) {
    // A FIFO or device in place of the file is refused at once: a plain open would wait on it
    // before any window exists.
    std::string cause;
    std::FILE* handle = tabulon::files::openRegularFileForReading(
        tabulon::files::pathFromUtf16(path.toStdU16String()), cause);
    if (!handle)
        throw StartupError(QStringLiteral("cannot open the settings file %1: %2")
                               .arg(path, QString::fromStdString(cause)));
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        throw StartupError(
            QStringLiteral("cannot open the settings file %1: %2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StartupError(
            QStringLiteral("cannot read the settings file %1: %2").arg(path, file.errorString()));
    return bytes;
}

// The companion's content as read now: the empty text when it is missing or unreadable.
QString companionContent() {
    QFile file(settingsCompanionPath());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// Writes the companion with `key` set to `value` and the other folder key kept. False when
// the folder or the file cannot be written, or when a key would not read back as written (a
// line end or a key's separator in the value).
bool setCompanionValue(const QString& key, const QString& value) {
    const QString old = companionContent();
    QString values[std::size(kFolderKeys)], content;
    for (size_t i = 0; i < std::size(kFolderKeys); ++i) {
        values[i] = kFolderKeys[i] == key ? value : lookupSettingsValue(old, kFolderKeys[i]);
        content += kFolderKeys[i] + u'=' + values[i] + u'\n';
    }
    for (size_t i = 0; i < std::size(kFolderKeys); ++i)
        if (lookupSettingsValue(content, kFolderKeys[i]) != values[i]) return false;
    const QString folder = folderPart(settingsCompanionPath());
    const QByteArray bytes = content.toUtf8();
    return QDir().mkpath(folder) &&
           tabulon::settings::replaceFileAtomically(
               tabulon::files::pathFromUtf16(settingsCompanionPath().toStdU16String()),
               bytes.toStdString());
}

}  // namespace

QString userSettingsPath() {
    return joinPath(userSettingsFolder(), SOFTWARENAME + QStringLiteral(".tvq"));
}

QString settingsCompanionPath() {
    return joinPath(userSettingsFolder(), QStringLiteral(TABULON_COMPANION_NAME));
}

bool prepareSettingsFile() {
    // Only the user's own file is created here, and an existing one is never overwritten.
    if (g_tvqFilePath != userSettingsPath() || QFileInfo::exists(g_tvqFilePath)) return true;
    const QString folder = folderPart(g_tvqFilePath);
    // QFile::copy carries over the source's permissions, so without the last step a read-only
    // installation file would give a copy that cannot be written.
    return !folder.isEmpty() && QDir().mkpath(folder) &&
           QFile::copy(installedSettingsPath(), g_tvqFilePath) &&
           QFile::setPermissions(g_tvqFilePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool saveFolderChoice(const char* key, const QString& folder) {
    const QString name = QString::fromLatin1(key);
    std::string gbkFolder, gbkSettingsPath;
    const bool inGbkFile = toGbk(folder, gbkFolder) && pellDLL != nullptr &&
                           prepareSettingsFile() && toGbk(g_tvqFilePath, gbkSettingsPath) &&
                           pellDLL(gbkSettingsPath.c_str(), key, gbkFolder.c_str()) != 0;
    // The companion, read after the GBK file, must not bring back an older choice.
    if (inGbkFile)
        return lookupSettingsValue(companionContent(), name).isEmpty() ||
               setCompanionValue(name, QString());
    return setCompanionValue(name, folder);
}

void init_fun() {
    const QString installed = installedSettingsPath();
    // An installed copy keeps every user's choices in the user's own folder; a copy of the
    // program folder keeps them beside the program, when that file can hold them.
    const bool installedCopy =
        QFileInfo::exists(joinPath(g_CurFolderPath, QStringLiteral(TABULON_INSTALLED_MARKER)));
    const bool portable =
        !installedCopy && (!QFileInfo::exists(installed) ||
                           (QFileInfo(installed).isWritable() && gbkCanName(installed)));
    g_tvqFilePath = portable ? installed : userSettingsPath();
    const QString readPath = QFileInfo::exists(g_tvqFilePath) ? g_tvqFilePath : installed;
    QByteArray bytes = readSettingsBytes(readPath);
    try {
        g_tvqFileContent = decodeSettingsText(bytes);
    } catch (const std::exception& e) {
        throw StartupError(QStringLiteral("the settings file %1 is not GBK text: %2")
                               .arg(readPath, QString::fromUtf8(e.what())));
    }
    g_srcPath = get_tvq_value(QStringLiteral("srcpath"));
    g_savePath = get_tvq_value(QStringLiteral("savepath"));
    // The choices that the GBK file could not hold.
    const QString companion = settingsCompanionPath();
    if (!QFileInfo::exists(companion)) return;
    const QString text = QString::fromUtf8(readSettingsBytes(companion));
    const QString src = lookupSettingsValue(text, QStringLiteral("srcpath"));
    const QString save = lookupSettingsValue(text, QStringLiteral("savepath"));
    if (!src.isEmpty()) g_srcPath = src;
    if (!save.isEmpty()) g_savePath = save;
}
