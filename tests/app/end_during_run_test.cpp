// Closing the window during a run ends the program at once, with exit status 1; the outputs in
// work and the offices' private folders go with it.
#include "end_during_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../test_names.h"
#include "output_file.h"
#include "tiny_workbook.h"

namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / (name + "-" + std::to_string(std::random_device{}()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(EndDuringRun, RemovesTheOutputInWorkAndEndsWithStatusOne) {
    const fs::path folder = freshFolder("tabulon-end-during-run");
    EXPECT_EXIT(
        {
            // Nothing is destroyed on the way out: only the end itself can remove the file.
            tabulon::output::OutputFile inWork(folder / "book_Sheet1.csv");
            inWork.write("half a sheet");
            endDuringRun();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

// Eight CSV files big enough that the window's run (one file per core at once) has several
// outputs in work when the window is closed.
void writeBigCsvFiles(const fs::path& source) {
    for (int file = 0; file < 8; ++file) {
        std::ofstream out(source / ("table" + std::to_string(file) + ".csv"), std::ios::binary);
        for (int r = 1; r <= 300'000; ++r) out << file << ',' << r << ",some text,0.125\n";
    }
}

#ifdef TABULON_OFFICE_PROGRAM_DIR
void writeSmallXlsFiles(const fs::path& source) {
    for (int file = 0; file < 4; ++file)
        std::ofstream(source / ("tiny" + std::to_string(file) + ".xls"), std::ios::binary)
            << tabulon::testdoubles::excel21Worksheet("alpha", 42.5);
}
#endif

struct ClosedRun {
    const char* what;
    const char* button;
    const char* inWork;  // what the child waits for before it closes the window
    void (*writeInputs)(const fs::path& source);
};

class ClosedDuringRun : public ::testing::TestWithParam<ClosedRun> {};

// The whole program closed as a user closes it (the child program: the window, the question
// answered 确定, the module's own end), while its run converts several files at once.
TEST_P(ClosedDuringRun, EndsWithStatusOneAndLeavesNothingInWork) {
    const ClosedRun& c = GetParam();
#ifdef TABULON_OFFICE_PROGRAM_DIR
    if (std::string(c.inWork) == "office" &&
        (!fs::exists(TABULON_STAGE_DIR "/tabulon-office") ||
         !fs::exists(TABULON_OFFICE_PROGRAM_DIR "/soffice.bin")))
        GTEST_SKIP() << "LibreOffice is not installed";
#endif
    const fs::path root = freshFolder("tabulon-closed-during-run");
    const fs::path source = root / "src", save = root / "save", temporaries = root / "tmp";
    for (const fs::path& folder : {source, save, temporaries}) fs::create_directories(folder);
    c.writeInputs(source);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString temporaryFolder = QString::fromStdWString(temporaries.wstring());
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        environment.insert(QString::fromLatin1(name), temporaryFolder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" CLOSED_DURING_RUN_CHILD),
        {QString::fromLatin1(c.button), QString::fromLatin1(c.inWork),
         QString::fromStdWString(source.wstring()), QString::fromStdWString(save.wstring())});
    ASSERT_TRUE(child.waitForStarted(30000)) << child.errorString().toStdString();
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(30000);
        FAIL() << "the program closed during its run did not end within 4 minutes";
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1) << "97: never in work; 98: the run ended before the close";
    for (const auto& entry : fs::recursive_directory_iterator(save)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".~") && name.ends_with(".tabulon-part")) << entry.path();
    }
    for (const auto& entry : fs::directory_iterator(temporaries))
        EXPECT_FALSE(entry.path().filename().string().starts_with("tabulon-office-"))
            << "an office's private folder is left: " << entry.path();
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedDuringRun,
    ::testing::Values(ClosedRun{"csv_to_xlsx", "btnCsvToXlsx", "temporaries", writeBigCsvFiles}
#ifdef TABULON_OFFICE_PROGRAM_DIR
                      ,
                      ClosedRun{"xls_to_xlsx", "btnXlsToXlsx", "office", writeSmallXlsFiles}
#endif
                      ),
    NamedByWhat());

}  // namespace
