/*
 * Installs Qt's Chinese catalogue from the first candidate path that loads, looking beside the
 * application before Qt's own folder.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace tabulon::translations {

bool installQtChinese(const QString& installationFolder) {
    const QString name = QStringLiteral("qtbase_zh_CN.qm");
    const QString base = installationFolder.isEmpty() ? QDir::currentPath() : installationFolder;
    const QStringList candidates = {
        QDir(base).filePath(QStringLiteral("translations/") + name),
        QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(name),
    };
    // installTranslator does not take ownership, so the application object is made the parent and
    // keeps the translator alive; one that loaded nothing is deleted below.
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& path : candidates)
        if (translator->load(path)) return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}

}  // namespace tabulon::translations
