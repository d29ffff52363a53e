#include "support_library.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "paths.h"
#include "startup_error.h"

QString supportLibraryName() {
#ifdef _WIN32
    return SOFTWARENAME + QStringLiteral(".dll");
#else
    return SOFTWARENAME + QStringLiteral(".so");
#endif
}

IniSetValueToFile loadSupportLibrary(const QString& folder) {
    // A full path: a library found through the working directory or the loader's search path
    // could be any file placed there.
    QString base = folder.isEmpty() ? QDir::currentPath() : folder;
    // Named in the platform's own separators, as the other files of the installation are.
    QString path = QDir::toNativeSeparators(QDir(base).absoluteFilePath(supportLibraryName()));
    if (!QFileInfo::exists(path))
        throw StartupError(
            QStringLiteral("cannot load the support library %1: no such file").arg(path));
    auto* library = new QLibrary(path);  // stays loaded for the whole run
    library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library->load()) {
        QString cause = library->errorString();
        delete library;
        throw StartupError(
            QStringLiteral("cannot load the support library %1: %2").arg(path, cause));
    }
    auto writer = reinterpret_cast<IniSetValueToFile>(library->resolve("Pell_IniSetValueToFile"));
    if (writer == nullptr)
        throw StartupError(
            QStringLiteral("the support library %1 has no Pell_IniSetValueToFile: %2")
                .arg(path, library->errorString()));
    return writer;
}
