// The offices' locale in their profile: written into a fresh profile, added to a profile the
// office has already written (its other settings kept), and added once only.
#include "office_profile_locale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installed_office.h"

namespace tabulon::automation {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so the callers' expectations fail on it instead of an
// exception.
std::string settingsIn(const fs::path& profile) {
    std::ifstream in(profile / "user" / "registrymodifications.xcu", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(OfficeProfileLocale, AFreshProfileGetsTheChineseLocale) {
    // The test does not create the profile folder itself, so setChineseOfficeLocale starts without
    // a settings file.
    const fs::path profile = testdoubles::freshTestFolder("tabulon-locale") / "profile";
    setChineseOfficeLocale(profile);
    const std::string settings = settingsIn(profile);
    EXPECT_EQ(countOf(settings, "<value>zh-CN</value>"), 2u) << settings;
    EXPECT_NE(settings.find("ooSetupSystemLocale"), std::string::npos);
    // The closing tag and its newline are 13 characters, so the last match must begin 13 before
    // the end: nothing may follow it.
    EXPECT_EQ(settings.rfind("</oor:items>\n"), settings.size() - 13);
}

TEST(OfficeProfileLocale, AProfileTheOfficeWroteKeepsItsSettingsAndGetsTheLocaleOnce) {
    const fs::path profile = testdoubles::freshTestFolder("tabulon-locale") / "profile";
    fs::create_directories(profile / "user");
    // Kept in a variable so that the whole item can be searched for unchanged after the calls.
    const std::string recorded =
        "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
        "oor:op=\"fuse\"><value>false</value></prop></item>\n";
    std::ofstream(profile / "user" / "registrymodifications.xcu", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items "
           "xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
        << recorded << "</oor:items>\n";
    setChineseOfficeLocale(profile);
    // The second call finds the locale already there; adding it again would bring the count below
    // from 2 to 4.
    setChineseOfficeLocale(profile);
    const std::string settings = settingsIn(profile);
    EXPECT_NE(settings.find(recorded), std::string::npos) << settings;
    EXPECT_EQ(countOf(settings, "<value>zh-CN</value>"), 2u) << settings;
    // The locale goes in behind the items already recorded, not before them.
    EXPECT_LT(settings.find(recorded), settings.find("zh-CN"));
}

}  // namespace
}  // namespace tabulon::automation
