/*
 * Splits, joins and normalises path text without touching the disk.
 */
#include "paths.h"

#include <QDir>

namespace {

bool isSeparator(QChar c) {
#ifdef _WIN32
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

}  // namespace

QString folderPart(const QString& path) {
    // The separator itself is dropped, so "/app" gives an empty text, just as a bare name does.
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i])) return path.left(i);
    return QString();
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (isSeparator(folder.back())) return folder + name;
    return folder + QDir::separator() + name;
}

QString nativePath(const QString& path) {
    // MyUi::chooseFolder takes "." as the sign of a cancelled chooser.
    if (path.isEmpty()) return QStringLiteral(".");
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}
