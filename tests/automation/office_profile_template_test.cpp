// The user's office profile template: made once by an office that opens no file, copied into
// the private profile of every later office, never shared, replaced only whole, dropped when
// the office finds it stale; and with the real LibreOffice, settled so that later offices
// start on it without setting it up again.

#include "office_profile_template.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file_contents.h"
#include "installed_office.h"
#include "libreoffice_backend.h"
#include "tiny_workbook.h"
#include "zip_entry.h"

namespace tabulon::automation {
namespace {

namespace fs = std::filesystem;
using testdoubles::contents;
using ::testing::HasSubstr;

const fs::path kMark = fs::path("user") / "registrymodifications.xcu";

class ProfileTemplateTest : public ::testing::Test {
  public:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("profile-template-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        cache = root / "cache" / "tabulon";
    }
    void TearDown() override { fs::remove_all(root); }

    // A profile made in a staging folder of `profiles`, holding `text` as its mark.
    fs::path stagedProfile(const OfficeProfileTemplate& profiles, const std::string& text) {
        std::optional<fs::path> staging = profiles.newStagingFolder();
        EXPECT_TRUE(staging);
        fs::create_directories(*staging / "user");
        std::ofstream(*staging / kMark) << text;
        return *staging;
    }

    fs::path root;
    fs::path cache;
};

TEST_F(ProfileTemplateTest, NoCopyUntilATemplateIsAdoptedThenEveryProfileGetsItsOwnCopy) {
    OfficeProfileTemplate profiles(cache);
    EXPECT_FALSE(profiles.copyTo(root / "first"));
    EXPECT_FALSE(fs::exists(root / "first"));
    fs::path staged = stagedProfile(profiles, "settled");
    profiles.adopt(staged);
    EXPECT_FALSE(fs::exists(staged));
    ASSERT_TRUE(profiles.copyTo(root / "first"));
    ASSERT_TRUE(profiles.copyTo(root / "second"));
    std::ofstream(root / "first" / kMark) << "changed by its office";
    EXPECT_EQ(contents(root / "second" / kMark), "settled");
    struct stat folder {};
    ASSERT_EQ(stat(cache.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(ProfileTemplateTest, ATemplateMadeAtTheSameTimeAsAnotherIsDroppedWhole) {
    OfficeProfileTemplate profiles(cache);
    fs::path first = stagedProfile(profiles, "first");
    fs::path second = stagedProfile(profiles, "second");
    profiles.adopt(first);
    profiles.adopt(second);
    EXPECT_FALSE(fs::exists(second));
    ASSERT_TRUE(profiles.copyTo(root / "copy"));
    EXPECT_EQ(contents(root / "copy" / kMark), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
}

TEST_F(ProfileTemplateTest, AFolderNoOfficeStartedOnIsNoTemplate) {
    OfficeProfileTemplate profiles(cache);
    std::optional<fs::path> staging = profiles.newStagingFolder();
    ASSERT_TRUE(staging);
    profiles.adopt(*staging);
    EXPECT_FALSE(profiles.copyTo(root / "copy"));
}

TEST_F(ProfileTemplateTest, ADiscardedTemplateLeavesNothingBehind) {
    OfficeProfileTemplate profiles(cache);
    profiles.adopt(stagedProfile(profiles, "stale"));
    profiles.discard();
    EXPECT_FALSE(profiles.copyTo(root / "copy"));
    EXPECT_TRUE(fs::is_empty(cache));
}

// Whoever may write into the folder could put a profile of their own in our offices.
TEST_F(ProfileTemplateTest, ACacheFolderOthersMayWriteIntoIsNotUsed) {
    OfficeProfileTemplate profiles(cache);
    profiles.adopt(stagedProfile(profiles, "planted"));
    fs::permissions(cache, fs::perms::all);
    EXPECT_FALSE(profiles.copyTo(root / "copy"));
    EXPECT_FALSE(profiles.newStagingFolder());
}

// A helper standing in for the office: it writes "fresh" or "copy" per start, as the profile it
// is given held an office's mark or not; an office on a fresh profile marks it and says it
// settled it, as the real one does. `alwaysSettles` stands for an office of another version,
// for which every profile is new.
fs::path writeHelper(const fs::path& root, bool alwaysSettles) {
    fs::path helper = root / "office";
    std::ofstream(helper)
        << "#!/bin/sh\n"
           "profile=${1#file://}\n"
           "if [ -e \"$profile/user/registrymodifications.xcu\" ]; then\n"
           "  echo copy >> \"$0.starts\"\n"
        << (alwaysSettles ? "  printf 'ready\\tsettled\\n'\n" : "  echo ready\n")
        << "else\n"
           "  echo fresh >> \"$0.starts\"\n"
           "  mkdir -p \"$profile/user\"\n"
           "  : > \"$profile/user/registrymodifications.xcu\"\n"
           "  printf 'ready\\tsettled\\n'\n"
           "fi\n"
           "while read -r verb; do echo ok; [ \"$verb\" = quit ] && exit 0; done\n";
    fs::permissions(helper, fs::perms::owner_all);
    return helper;
}

LibreOfficeOptions withCache(const fs::path& helper, const fs::path& cache) {
    LibreOfficeOptions options{helper.string()};
    options.startTimeout = std::chrono::seconds(30);
    options.profileCache = cache;
    return options;
}

TEST_F(ProfileTemplateTest, TheFirstOfficeHasTheTemplateMadeAndEveryLaterOneStartsOnACopy) {
    fs::path helper = writeHelper(root, false);
    {
        auto backend = makeLibreOfficeBackend(withCache(helper, cache));
        auto first = backend->createApplication("Excel.Application");
        auto second = backend->createApplication("Excel.Application");
        first->quit();
        second->quit();
    }
    auto nextRun = makeLibreOfficeBackend(withCache(helper, cache));
    nextRun->createApplication("Excel.Application")->quit();
    EXPECT_EQ(contents(root / "office.starts"), "fresh\ncopy\ncopy\ncopy\n");
    EXPECT_TRUE(OfficeProfileTemplate(cache).copyTo(root / "copy"));
}

TEST_F(ProfileTemplateTest, ATemplateTheOfficeFindsNewIsDroppedForTheNextRunToMakeAgain) {
    OfficeProfileTemplate profiles(cache);
    profiles.adopt(stagedProfile(profiles, "of another version"));
    auto backend = makeLibreOfficeBackend(withCache(writeHelper(root, true), cache));
    backend->createApplication("Excel.Application")->quit();
    EXPECT_EQ(contents(root / "office.starts"), "copy\n");
    EXPECT_FALSE(profiles.copyTo(root / "copy"));
    EXPECT_TRUE(fs::is_empty(cache));
}

TEST_F(ProfileTemplateTest, AnOfficeThatCannotStartLeavesNoTemplateAndNamesItsCause) {
    fs::path helper = root / "office";
    std::ofstream(helper) << "#!/bin/sh\nprintf 'missing\\tLibreOffice Calc is not installed\\n'\n";
    fs::permissions(helper, fs::perms::owner_all);
    auto backend = makeLibreOfficeBackend(withCache(helper, cache));
    try {
        backend->createApplication("Excel.Application");
        FAIL() << "an office started";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.failure(), Failure::NotInstalled);
        EXPECT_THAT(e.what(), HasSubstr("LibreOffice Calc is not installed"));
    }
    EXPECT_TRUE(fs::is_empty(cache));
}

// The real office: the template it makes is settled, so the office on a copy of it does not
// find it new (the template would be dropped), and converts.
TEST_F(ProfileTemplateTest, TheRealOfficeMakesASettledTemplateThatLaterOfficesConvertOn) {
    if (!testdoubles::officeInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
    std::ofstream(root / "in.xls", std::ios::binary)
        << testdoubles::excel21Worksheet("from a copy", 3);
    for (const char* output : {"first.xlsx", "second.xlsx"}) {
        auto backend = makeLibreOfficeBackend(withCache(TABULON_OFFICE_HELPER, cache));
        auto app = backend->createApplication("Excel.Application");
        auto workbook = app->openWorkbook(root / "in.xls");
        workbook->saveAs(root / output, kOpenXmlWorkbook);
        workbook->close();
        app->quit();
        EXPECT_THAT(contents(cache / "office-profile" / kMark), HasSubstr("ooSetupLastVersion"));
        EXPECT_THAT(testdoubles::readZipEntry((root / output).string(), "xl/sharedStrings.xml")
                        .value_or(""),
                    HasSubstr(">from a copy<"));
    }
}

}  // namespace
}  // namespace tabulon::automation
