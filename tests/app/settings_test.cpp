#include <gtest/gtest.h>

#include "../test_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "globals.h"
#include "settings.h"
#include "startup_error.h"

namespace {

struct LookupCase {
    const char* what;
    QByteArray gbkContent;
    QString src, save;
};

class SettingsLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(SettingsLookup, FindsTheFirstOccurrenceAndReadsToTheLineEnd) {
    QString content = decodeSettingsText(GetParam().gbkContent);
    EXPECT_EQ(lookupSettingsValue(content, QStringLiteral("srcpath")), GetParam().src)
        << GetParam().what;
    EXPECT_EQ(lookupSettingsValue(content, QStringLiteral("savepath")), GetParam().save)
        << GetParam().what;
}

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

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The installation folder as the program's own path gives it: in the native form.
        g_CurFolderPath = QDir::toNativeSeparators(dir_.path());
    }
    void write(const QByteArray& bytes) {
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
    EXPECT_EQ(g_tvqFileContent, QStringLiteral("other=1\nsrcpath=/in\nsavepath=/out\n"));
    EXPECT_EQ(g_srcPath, QStringLiteral("/in"));
    EXPECT_EQ(g_savePath, QStringLiteral("/out"));
    EXPECT_EQ(get_tvq_value(QStringLiteral("other")), QStringLiteral("1"));
}

TEST_F(SettingsFile, AMissingOrUndecodableFileStopsStartUpNamingIt) {
    try {
        init_fun();
        FAIL() << "a missing settings file was accepted";
    } catch (const StartupError& e) {
        EXPECT_TRUE(e.message().contains(g_tvqFilePath)) << e.what();
    }
    write("srcpath=\xff\xff\n");  // no GBK character
    EXPECT_THROW(init_fun(), StartupError);
}

}  // namespace
