/*
 * Decides which settings file to use, reads it at start-up and answers key lookups from the text
 * kept in memory. init_fun() picks the path, decodes the bytes and stores the result in
 * g_tvqFileContent, which get_tvq_value() then searches. prepareSettingsFile() comes later, before
 * a choice is written, and does not refresh that text.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>

#include "codec.h"
#include "globals.h"
#include "paths.h"
#include "regular_file.h"
#include "startup_error.h"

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

QString installedSettingsPath() {
    return joinPath(g_CurFolderPath, SOFTWARENAME + QStringLiteral(".tvq"));
}

}  // namespace

QString userSettingsPath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return joinPath(joinPath(config, SOFTWARENAME), SOFTWARENAME + QStringLiteral(".tvq"));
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

void init_fun() {
    const QString installed = installedSettingsPath();
    // A missing file counts as portable, so the error raised below names the installation's path.
    const bool portable = !QFileInfo::exists(installed) || QFileInfo(installed).isWritable();
    g_tvqFilePath = portable ? installed : userSettingsPath();
    // Until the user's copy exists, the installation's file is read although g_tvqFilePath already
    // names the copy.
    const QString readPath = QFileInfo::exists(g_tvqFilePath) ? g_tvqFilePath : installed;
    // A FIFO or device in place of the file is refused at once: a plain open would wait on it
    // before any window exists.
    std::string cause;
    std::FILE* handle = tabulon::files::openRegularFileForReading(
        std::filesystem::path(readPath.toStdU16String()), cause);
    if (!handle)
        throw StartupError(QStringLiteral("cannot open the settings file %1: %2")
                               .arg(readPath, QString::fromStdString(cause)));
    QFile file;
    // QFile takes over the handle only when open succeeds, so the failure branch closes it itself.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        throw StartupError(QStringLiteral("cannot open the settings file %1: %2")
                               .arg(readPath, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StartupError(QStringLiteral("cannot read the settings file %1: %2")
                               .arg(readPath, file.errorString()));
    try {
        g_tvqFileContent = decodeSettingsText(bytes);
    } catch (const std::exception& e) {
        throw StartupError(QStringLiteral("the settings file %1 is not GBK text: %2")
                               .arg(readPath, QString::fromUtf8(e.what())));
    }
    g_srcPath = get_tvq_value(QStringLiteral("srcpath"));
    g_savePath = get_tvq_value(QStringLiteral("savepath"));
}
