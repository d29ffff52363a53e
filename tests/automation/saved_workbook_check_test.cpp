/*
 * Tests checkSavedWorkbook on files written straight to disk, with no application involved. A
 * helper turns the check's outcome into text, empty for acceptance and the error's message for
 * refusal, so that a test can compare causes in one line. The cases are a whole workbook, a
 * missing, empty or broken file, and a workbook that landed under another name.
 */
#include "saved_workbook_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "automation.h"
#include "xlsx_fixture.h"

namespace tabulon::automation {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

void writeGoodWorkbook(const fs::path& path) {
    testdoubles::FixtureSheet sheet;
    sheet.title = "Sheet1";
    sheet.sheetData = testdoubles::row(1, testdoubles::inlineText("A1", "x"));
    testdoubles::FixtureWorkbook book;
    book.sheets.push_back(sheet);
    testdoubles::writeWorkbook(path, book);
}

// The cause of the check's refusal, or "" when it accepts the file.
std::string refusal(const fs::path& path) {
    try {
        checkSavedWorkbook(path);
        return "";
    } catch (const AutomationError& e) {
        // These expectations do not end the helper, so the message is still returned and every
        // refusal has its kind checked.
        EXPECT_EQ(e.failure(), Failure::Save);
        EXPECT_FALSE(e.applicationStopped());
        return e.what();
    }
}

class SavedWorkbookCheck : public ::testing::Test {
  protected:
    testdoubles::Folders folders;
    fs::path saved = folders.root / ".~a.xlsx.0123abcd.xlsx";
};

TEST_F(SavedWorkbookCheck, AcceptsAWholeWorkbook) {
    writeGoodWorkbook(saved);
    EXPECT_EQ(refusal(saved), "");
}

TEST_F(SavedWorkbookCheck, RefusesNothingWrittenAndWhatIsNoWholeWorkbook) {
    EXPECT_THAT(refusal(saved), HasSubstr("wrote nothing"));
    // Opening the stream creates an empty file, which must be refused with the same cause as the
    // missing one above.
    std::ofstream(saved).flush();
    EXPECT_THAT(refusal(saved), HasSubstr("wrote nothing"));
    // Starts with a zip entry's signature, so looking at the first bytes alone would accept it.
    std::ofstream(saved) << "PK\x03\x04 cut off";
    EXPECT_THAT(refusal(saved), HasSubstr("no whole workbook"));
}

TEST_F(SavedWorkbookCheck, RemovesTheFileAnApplicationWroteUnderAnAppendedName) {
    // The expected name holds an empty file while the whole workbook lies under the appended one.
    std::ofstream(saved).flush();
    writeGoodWorkbook(appendedName(saved));
    EXPECT_THAT(refusal(saved), HasSubstr("now removed"));
    EXPECT_FALSE(fs::exists(appendedName(saved)));
    EXPECT_TRUE(fs::exists(saved)) << "the temporary is its owner's to remove";
}

}  // namespace
}  // namespace tabulon::automation
