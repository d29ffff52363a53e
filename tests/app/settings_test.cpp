#include <gtest/gtest.h>

#include "../test_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "atomic_file.h"
#include "globals.h"
#include "paths.h"
#include "settings.h"
#include "shared_library.h"
#include "startup_error.h"
#include "user_config_folder.h"

namespace {

// One settings text and what both keys must give. An absent key and an empty value are both
// written as QString(), which Qt compares equal to an empty string, so the table does not tell
// them apart.
struct LookupCase {
    const char* what;
    QByteArray gbkContent;
    QString src, save;
};

class SettingsLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SettingsLookup, FindsTheFirstOccurrenceAndReadsToTheLineEnd) {
    // Decoding comes before the search, so a key can only match whole characters. In
    // "k=\xD3srcpath=X" the bytes D3 73 become one character, "rcpath=X" is left, and srcpath is
    // not found.
    QString content = decodeSettingsText(GetParam().gbkContent);
    EXPECT_EQ(lookupSettingsValue(content, QStringLiteral("srcpath")), GetParam().src)
        << GetParam().what;
    EXPECT_EQ(lookupSettingsValue(content, QStringLiteral("savepath")), GetParam().save)
        << GetParam().what;
}

// A key matches wherever "key=" first stands, even inside a longer key: "xsrcpath=A" gives A for
// srcpath. The value runs to the line end or to the next "key=" on that line, so
// "srcpath=asrcpath=b" gives "a", while a plain "=" stays in the value.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, SettingsLookup,
    testing::Values(LookupCase{"LF", "srcpath=D:\\data\nsavepath=E:\\out\n",
                               QStringLiteral("D:\\data"), QStringLiteral("E:\\out")},
                    LookupCase{"CR LF", "srcpath=D:\\data\r\nsavepath=E:\\out\r\n",
                               QStringLiteral("D:\\data"), QStringLiteral("E:\\out")},
                    LookupCase{"lone CR", "srcpath=D:\\data\rsavepath=E:\\out\r",
                               QStringLiteral("D:\\data"), QStringLiteral("E:\\out")},
                    LookupCase{"twice", "srcpath=A\nsrcpath=B\n", QStringLiteral("A"), QString()},
                    LookupCase{"inside a longer key", "xsrcpath=A\nsrcpath=B\n",
                               QStringLiteral("A"), QString()},
                    LookupCase{"equals in the value", "srcpath=D:\\a=b\n",
                               QStringLiteral("D:\\a=b"), QString()},
                    LookupCase{"empty value", "srcpath=\nsavepath=\r\n", QString(), QString()},
                    LookupCase{"empty file", "", QString(), QString()},
                    LookupCase{"no line end at the end", "savepath=E:\\out", QString(),
                               QStringLiteral("E:\\out")},
                    LookupCase{"white space kept", "srcpath= D:\\a b \n",
                               QStringLiteral(" D:\\a b "), QString()},
                    LookupCase{"case counts", "SRCPATH=A\n", QString(), QString()},
                    LookupCase{"cut at the next separator", "srcpath=asrcpath=b\n",
                               QStringLiteral("a"), QString()},
                    LookupCase{"GBK text", "srcpath=D:\\\xca\xfd\xbe\xdd\n",
                               QStringLiteral("D:\\数据"), QString()},
                    LookupCase{"a GBK trail byte 's' starts no key", "k=\xD3srcpath=X\n", QString(),
                               QString()},
                    // 0x80 is the euro sign in Windows' GBK.
                    LookupCase{"euro", "savepath=\x80\n", QString(), QStringLiteral("€")}),
    NamedByWhat());

// Gives each test an empty installation folder of its own, removed with the fixture; a test that
// never calls write() therefore starts without a settings file.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The installation folder as the program's own path gives it: in the native form.
        g_CurFolderPath = QDir::toNativeSeparators(dir_.path());
    }
    void write(const QByteArray& bytes) {
        // The file closes when f goes out of scope, so the bytes are on disk before the test calls
        // init_fun.
        QFile f(QDir(dir_.path()).filePath(QStringLiteral("Tabulon.tvq")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

TEST_F(SettingsFile, ReadsBothFoldersFromTheInstallationFolder) {
    write("other=1\r\nsrcpath=/in\r\nsavepath=/out\r\n");
    init_fun();
    EXPECT_EQ(g_tvqFilePath,
              QDir::toNativeSeparators(QDir(dir_.path()).filePath(QStringLiteral("Tabulon.tvq"))));
    // The content is kept with CR LF turned into LF, so this text differs from the bytes written
    // above.
    EXPECT_EQ(g_tvqFileContent, QStringLiteral("other=1\nsrcpath=/in\nsavepath=/out\n"));
    EXPECT_EQ(g_srcPath, QStringLiteral("/in"));
    EXPECT_EQ(g_savePath, QStringLiteral("/out"));
    // A key that has no global of its own can still be asked for after init_fun.
    EXPECT_EQ(get_tvq_value(QStringLiteral("other")), QStringLiteral("1"));
}

TEST_F(SettingsFile, AMissingOrUndecodableFileStopsStartUpNamingIt) {
    try {
        init_fun();
        FAIL() << "a missing settings file was accepted";
    } catch (const StartupError& e) {
        // The path is read after the throw: init_fun stores it before it tries the file, and the
        // message has to carry the same native form.
        EXPECT_TRUE(e.message().contains(g_tvqFilePath)) << e.what();
    }
    write("srcpath=\xff\xff\n");  // no GBK character
    EXPECT_THROW(init_fun(), StartupError);
}

// What is no regular file in place of the settings file is unreadable settings, refused at
// once: a FIFO would otherwise hold start-up before any window exists.
TEST_F(SettingsFile, ANonRegularFileInItsPlaceStopsStartUpAtOnce) {
    const std::string path =
        QDir(dir_.path()).filePath(QStringLiteral("Tabulon.tvq")).toStdString();
    // A folder is the first case because it can be made on every platform; the FIFO below needs
    // POSIX.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Tabulon.tvq")));
    EXPECT_THROW(init_fun(), StartupError);
#ifndef _WIN32
    // mkfifo fails on a name that exists, so the folder has to go first.
    ASSERT_TRUE(QDir(dir_.path()).rmdir(QStringLiteral("Tabulon.tvq")));
    // Opening a FIFO for reading waits for a writer, and none ever comes here: if init_fun opened
    // it the plain way, this test would hang instead of failing.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    try {
        init_fun();
        FAIL() << "a FIFO was read as the settings file";
    } catch (const StartupError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a regular file"))) << e.what();
    }
#endif
}

// Runs `check` as a user without the right to write a read-only file: in a child process
// that drops to "nobody" when the test runs as root (whom no file mode stops), in this process
// otherwise. Returns what `check` returns.
int asUnprivilegedUser(const std::function<int()>& check) {
#ifndef _WIN32
    if (::geteuid() == 0) {
        // The child has its own copy of memory. Globals that `check` sets and test failures it
        // records there never reach the parent, so the exit status is the only answer.
        pid_t child = ::fork();
        if (child < 0) return -1;
        if (child == 0) {
            // The group is dropped first, since a process that has given up root may no longer
            // change it. _exit skips exit handlers and destructors, so the child cannot remove the
            // temporary folders the parent still uses.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::_exit(check());
        }
        int status = 0;
        // A child ended by a signal has no exit status and counts as -1, which no check returns.
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        // Only eight bits of the status survive, so `check` has to return a number from 0 to 255.
        return WEXITSTATUS(status);
    }
#endif
    return check();
}

// Reads the bytes without line end translation. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string fileBytes(const QString& path) {
    std::ifstream in(std::filesystem::path(path.toStdU16String()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An installed copy whose settings file this user may not write keeps the user's choices in
// the user's own file, made from the installation's file at the first choice.
TEST(InstalledSettings, ChoicesGoToTheUsersOwnFileStartingFromTheInstallationsFile) {
    QTemporaryDir install, config;
    ASSERT_TRUE(install.isValid() && config.isValid());
    const QString installed = QDir(install.path()).filePath(QStringLiteral("Tabulon.tvq"));
    std::ofstream(std::filesystem::path(installed.toStdU16String()), std::ios::binary)
        << "srcpath=/a\nsavepath=/b\n";
    // Without write permission for anyone, the installed file cannot take the choices, which is
    // what sends start-up to the user's own file.
    ASSERT_TRUE(QFile::setPermissions(
        installed, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
#ifdef _WIN32
    // The user's configuration folder is the system's; a real one is never touched.
    if (QFileInfo::exists(userSettingsPath())) GTEST_SKIP() << "this user has own settings";
#else
    // QTemporaryDir makes a folder for its owner alone. The child is neither owner nor group, so
    // the rights for others decide, and it has to create files here.
    ASSERT_TRUE(
        QFile::setPermissions(config.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther));
    // Others may enter and read the installation folder but create nothing in it.
    ASSERT_TRUE(QFile::setPermissions(
        install.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
    ::setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
#endif
    g_CurFolderPath = install.path();
    // Each step that can fail returns its own number, 10 to 16, so the value compared at the end
    // tells which one stopped the check.
    const int result = asUnprivilegedUser([&] {
        try {
            init_fun();
            const QString own = userSettingsPath();
            if (g_tvqFilePath != own || !own.contains(QStringLiteral("Tabulon"))) return 10;
            if (g_srcPath != QStringLiteral("/a")) return 11;
            if (QFileInfo::exists(own)) return 12;  // nothing is made before a choice
            if (!prepareSettingsFile() || fileBytes(own) != "srcpath=/a\nsavepath=/b\n") return 13;
            if (!tabulon::settings::replaceFileAtomically(
                    std::filesystem::path(own.toStdU16String()), "srcpath=/new\nsavepath=/b\n"))
                return 14;
            // A second start must now prefer the user's file: srcpath is /new there and still /a
            // in the installation.
            init_fun();
            if (g_srcPath != QStringLiteral("/new") || g_tvqFilePath != own) return 15;
        } catch (const std::exception&) {
            // An exception must not leave the child, where it would run on into the test
            // framework's copy.
            return 16;
        }
        return 0;
    });
#ifdef _WIN32
    QFile::remove(userSettingsPath());
    QDir().rmdir(folderPart(userSettingsPath()));
#else
    ::unsetenv("XDG_CONFIG_HOME");
#endif
    EXPECT_EQ(result, 0);
    // The choice was stored without touching the installation's file.
    EXPECT_EQ(fileBytes(installed), "srcpath=/a\nsavepath=/b\n");
}

// The real settings writer, as the program binds it.
class SettingsChoices : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.loaded()) << library_.error();
        pellDLL = library_.function<IniSetValueToFile>("Pell_IniSetValueToFile");
        ASSERT_NE(pellDLL, nullptr);
    }
    void TearDown() override { pellDLL = nullptr; }
    // An installation folder named `name` with its settings file (writable), and the marker
    // of an installed copy when `installed`.
    QString installation(const QString& name, bool installed) {
        const QString folder = QDir(dir_.path()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        writeFile(QDir(folder).filePath(QStringLiteral("Tabulon.tvq")), "srcpath=/a\nsavepath=\n");
        if (installed) writeFile(QDir(folder).filePath(QStringLiteral("Tabulon.installed")), "");
        return QDir::toNativeSeparators(folder);
    }
    static void writeFile(const QString& path, const std::string& bytes) {
        std::ofstream(std::filesystem::path(path.toStdU16String()), std::ios::binary) << bytes;
    }

    QTemporaryDir dir_;
    tabulon::testdoubles::SharedLibrary library_{TABULON_SETTINGS_LIBRARY};
};

// Where the choices go: beside a copied program folder when its file can hold them; in the
// user's own file for an installed copy (whoever runs it, root too) and for a folder whose
// path GBK cannot encode.
struct PlaceCase {
    const char* what;
    const char* folder;
    bool installed;
    bool inUsersFile;
};

class SettingsPlace : public SettingsChoices, public testing::WithParamInterface<PlaceCase> {};

TEST_P(SettingsPlace, ChoicesAreRememberedForTheNextStart) {
    const PlaceCase& c = GetParam();
    UserConfigFolder config;
    g_CurFolderPath = installation(QString::fromUtf8(c.folder), c.installed);
    const QString installed = joinPath(g_CurFolderPath, QStringLiteral("Tabulon.tvq"));
    init_fun();
    EXPECT_EQ(g_tvqFilePath, c.inUsersFile ? userSettingsPath() : installed) << c.what;
    EXPECT_EQ(g_srcPath, QStringLiteral("/a"));  // the installation's file until a choice
    ASSERT_TRUE(saveFolderChoice("savepath", QStringLiteral("/data/数据"))) << c.what;
    init_fun();
    EXPECT_EQ(g_savePath, QStringLiteral("/data/数据")) << c.what;
    EXPECT_EQ(g_srcPath, QStringLiteral("/a")) << c.what;
    if (c.inUsersFile) {
        EXPECT_EQ(fileBytes(installed), "srcpath=/a\nsavepath=\n") << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(settingsCompanionPath())) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPlace,
                         testing::Values(PlaceCase{"copied folder", "Tabulon", false, false},
                                         PlaceCase{"installed copy", "lib/tabulon", true, true},
                                         PlaceCase{"folder outside GBK", "한국 폴더", false, true}),
                         NamedByWhat());

#ifndef _WIN32
// A user's settings folder whose path GBK cannot encode, or a folder outside GBK: the choice is
// kept in the UTF-8 companion and wins at the next start, until a later choice that the GBK
// file holds replaces it.
TEST_F(SettingsChoices, WhatGbkCannotHoldIsKeptInTheUtf8Companion) {
    for (const char* home : {"jörg", "peña", "straße", "한"}) {
        UserConfigFolder config(QString::fromUtf8(home) + QStringLiteral("/.config"));
        g_CurFolderPath = installation(QStringLiteral("installed"), true);
        init_fun();
        ASSERT_TRUE(saveFolderChoice("srcpath", QStringLiteral("/data/in"))) << home;
        ASSERT_TRUE(saveFolderChoice("savepath", QStringLiteral("/data/\U0001F600"))) << home;
        EXPECT_EQ(fileBytes(settingsCompanionPath()), "srcpath=/data/in\nsavepath=/data/😀\n")
            << home;
        init_fun();
        EXPECT_EQ(g_srcPath, QStringLiteral("/data/in")) << home;
        EXPECT_EQ(g_savePath, QStringLiteral("/data/\U0001F600")) << home;
    }
    UserConfigFolder config;
    g_CurFolderPath = installation(QStringLiteral("copied"), false);
    init_fun();
    ASSERT_TRUE(saveFolderChoice("savepath", QStringLiteral("/data/\U0001F600")));
    init_fun();
    EXPECT_EQ(g_savePath, QStringLiteral("/data/\U0001F600"));
    ASSERT_TRUE(saveFolderChoice("savepath", QStringLiteral("/data/out")));
    init_fun();
    EXPECT_EQ(g_savePath, QStringLiteral("/data/out"));
    EXPECT_EQ(fileBytes(settingsCompanionPath()), "srcpath=\nsavepath=\n");
}
#endif

// Neither file can hold it: the choice is not remembered, and the call says so.
TEST_F(SettingsChoices, AChoiceNoFileHoldsIsReportedAsNotSaved) {
    UserConfigFolder config;
    g_CurFolderPath = installation(QStringLiteral("copied"), false);
    init_fun();
    // A folder in the companion's place: no file can be written there.
    ASSERT_TRUE(QDir().mkpath(settingsCompanionPath()));
    EXPECT_FALSE(saveFolderChoice("srcpath", QStringLiteral("/data/\U0001F600")));
    // A line end would end the value early at the next start.
    ASSERT_TRUE(QDir().rmdir(settingsCompanionPath()));
    EXPECT_FALSE(saveFolderChoice("srcpath", QStringLiteral("/data/a\nb")));
    // The other key's separator would be found in this value at the next start.
    EXPECT_FALSE(saveFolderChoice("srcpath", QStringLiteral("/data/savepath=\U0001F600")));
    init_fun();
    EXPECT_EQ(g_srcPath, QStringLiteral("/a"));
}

}  // namespace
