/*
 * Runs start-up against a private copy of the staged installation folder, whole or with one piece
 * broken. Most tests call startUp inside this process, which needs the running QApplication, and
 * look at the window and the globals it leaves or at the StartupError it throws. The launcher test
 * starts the copied program as a process of its own and judges its exit code and error output. A
 * started window is held in the global root, which is deleted after each test so that the next one
 * begins without it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <filesystem>

#include "globals.h"
#include "my_ui.h"
#include "startup.h"
#include "startup_error.h"
#include "support_library.h"
#include "window_geometry.h"

namespace {

const QString kStage = QStringLiteral(TABULON_STAGE_DIR);

// A copy of the staged installation folder that a test may break.
class Installation : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The whole folder: on Windows the Qt plugins' folders belong to the installation.
        std::error_code error;
        // The overload with an error code does not throw, so a failed copy is reported by the
        // check below.
        std::filesystem::copy(std::filesystem::path(kStage.toStdU16String()),
                              std::filesystem::path(dir_.path().toStdU16String()),
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        // Copying keeps the file's mode, and the staged file may be read-only; the copy is made
        // writable before it is replaced.
        QFile::setPermissions(path(QStringLiteral("Tabulon.tvq")),
                              QFile::ReadOwner | QFile::WriteOwner);
        // Each test begins with no remembered folder unless it writes its own settings.
        writeFile(QStringLiteral("Tabulon.tvq"), "srcpath=\nsavepath=\n");
        // Counted before start-up, because widgets from elsewhere may exist; expectFailure
        // compares with this number and not with zero.
        topLevelBefore_ = QApplication::topLevelWidgets().size();
    }
    void TearDown() override {
        // startUp leaves its window in root. After a failed start root is null, and deleting null
        // does nothing.
        delete root;
        root = nullptr;
    }
    // A file of the copy as start-up names it: in the platform's own separators.
    QString path(const QString& name) const {
        return QDir::toNativeSeparators(dir_.path() + u'/' + name);
    }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile::remove(path(name));  // a new file: the old one may be mapped by the loader
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Expects start-up to fail with a cause naming `named`, leaving no window behind.
    void expectFailure(const QString& named) {
        try {
            startUp(path(QStringLiteral("Tabulon")));
            ADD_FAILURE() << "start-up did not fail";
        } catch (const StartupError& e) {
            EXPECT_TRUE(e.message().contains(named)) << e.what();
        }
        // Objects given to deleteLater go only when their event is delivered, and no event loop
        // runs here. Without this call, a window already on its way out would still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevelBefore_);
    }
    // What is left of a finished launcher: its exit code and what it wrote to standard error.
    struct Run {
        int exitCode;
        QString errors;
    };
    Run launch(const QProcessEnvironment& environment) {
        QProcess process;
        process.setProcessEnvironment(environment);
        // The working directory is not the installation folder, so the program has to find its
        // files from its own path.
        process.setWorkingDirectory(QDir::tempPath());
        process.start(path(QStringLiteral("Tabulon")), QStringList());
        // Also false when the program could not be started at all or is still running after 20
        // seconds.
        EXPECT_TRUE(process.waitForFinished(20000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir dir_;
    qsizetype topLevelBefore_ = 0;
};

TEST_F(Installation, DressesTheWindowAndRestoresTheFolders) {
    writeFile(QStringLiteral("Tabulon.tvq"), "srcpath=/data/in\r\nsavepath=\r\n");
    // The spaces and the line end around the program path must be stripped, or the folder checked
    // below would begin with two spaces.
    MyUi* window =
        startUp(QStringLiteral("  ") + path(QStringLiteral("Tabulon")) + QStringLiteral(" \n"));
    EXPECT_EQ(window, root);
    EXPECT_EQ(g_CurFolderPath, QDir::toNativeSeparators(dir_.path()));
    EXPECT_EQ(g_tvqFilePath, path(QStringLiteral("Tabulon.tvq")));
    ASSERT_NE(pellDLL, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Morvane2.1"));
    EXPECT_FALSE(window->windowIcon().isNull());
    QSize screen = QGuiApplication::primaryScreen()->size();
    // The place depends on the screen of the machine running the test, so it is worked out by the
    // same function; the size is fixed.
    WindowGeometry expected = windowGeometry(screen.width(), screen.height());
    EXPECT_EQ(window->size(), QSize(960, 344));
    EXPECT_EQ(window->pos(), QPoint(expected.x, expected.y));
    // startUp only prepares the window; showing it is left to its caller.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->sVarLblSrcFolder->get(), QStringLiteral("/data/in"));
    // The empty savepath counts as no remembered folder and gets the prompt, while srcpath shows
    // its stored value.
    EXPECT_EQ(window->sVarLblSaveFolder->get(), QStringLiteral("点击选择转换后保存路径"));
    EXPECT_EQ(g_working, 0);
    // Qt's standard buttons in Chinese for every box from here on.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
}

TEST_F(Installation, BothPlaceholdersWithoutRememberedFolders) {
    writeFile(QStringLiteral("Tabulon.tvq"), "");
    MyUi* window = startUp(path(QStringLiteral("Tabulon")));
    EXPECT_EQ(window->sVarLblSrcFolder->get(), QStringLiteral("点击选择文件所在文件夹"));
    EXPECT_EQ(window->sVarLblSaveFolder->get(), QStringLiteral("点击选择转换后保存路径"));
}

TEST_F(Installation, AProgramPathWithoutAFolderUsesTheWorkingDirectory) {
    QString before = QDir::currentPath();
    // A bare program name gives an empty folder, so all files are looked up relative to the
    // working directory.
    QDir::setCurrent(dir_.path());
    startUp(QStringLiteral("Tabulon"));
    // Put back before the checks, since the working directory belongs to the whole process.
    QDir::setCurrent(before);
    EXPECT_TRUE(g_CurFolderPath.isEmpty());
    EXPECT_EQ(g_tvqFilePath, QStringLiteral("Tabulon.tvq"));
}

TEST_F(Installation, TheSupportLibraryIsLoadedBeforeTheSettingsAreRead) {
    QFile::remove(path(supportLibraryName()));
    QFile::remove(path(QStringLiteral("Tabulon.tvq")));
    // Both files are missing, so the one named in the error shows which was needed first. Reading
    // the settings would also store their path, so the marker must survive.
    g_tvqFilePath = QStringLiteral("untouched");
    expectFailure(path(supportLibraryName()));
    EXPECT_EQ(g_tvqFilePath, QStringLiteral("untouched"));
}

TEST_F(Installation, EachMissingOrBrokenPieceStopsStartUpNamingIt) {
    QFile::remove(path(QStringLiteral("Tabulon.tvq")));
    expectFailure(path(QStringLiteral("Tabulon.tvq")));
    // Start-up stops at the first cause it meets, so each piece is restored before the next one is
    // broken.
    writeFile(QStringLiteral("Tabulon.tvq"), "srcpath=\n");
    QFile::remove(path(QStringLiteral("images/tvq.ico")));
    expectFailure(path(QStringLiteral("images/tvq.ico")));
    // The icon file now exists but holds no image; that has to stop start-up just as its absence
    // does.
    writeFile(QStringLiteral("images/tvq.ico"), "not an icon at all");
    expectFailure(path(QStringLiteral("images/tvq.ico")));
}

TEST_F(Installation, ASupportLibraryThatIsNoLibraryStopsStartUp) {
    writeFile(supportLibraryName(), "not a library");
    expectFailure(path(supportLibraryName()));
}

TEST_F(Installation, TheLauncherReportsAFailedStartAndExitsNonZero) {
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program get as far as its start-up on a machine without a
    // display.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QFile::remove(path(QStringLiteral("Tabulon.tvq")));
    Run run = launch(offscreen);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(path(QStringLiteral("Tabulon.tvq"))))
        << run.errors.toStdString();

    // The settings file is still missing, yet the report must name the module: it is needed before
    // any settings are read.
    QFile::remove(path(QStringLiteral(TABULON_MODULE_FILE_NAME)));
    run = launch(offscreen);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(path(QStringLiteral(TABULON_MODULE_FILE_NAME))))
        << run.errors.toStdString();

#ifndef _WIN32  // a Windows program always has a desktop to open its window on
    // The module is still missing as well, so a report about the display shows that this is
    // checked before the module is loaded.
    QProcessEnvironment headless = offscreen;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        headless.remove(QString::fromLatin1(name));
    run = launch(headless);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("no display"))) << run.errors.toStdString();
#endif
}

}  // namespace
