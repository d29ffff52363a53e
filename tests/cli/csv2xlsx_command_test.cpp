// tabulon-convert csv2xlsx: the delimiter as users of other tools type it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../test_names.h"
#include "in_process_run.h"
#include "path_text.h"
#include "run_common.h"
#include "xlsx_cells.h"
#include "xlsx_fixture.h"

namespace tabulon::cli {
namespace {

using tabulon::testdoubles::Folders;

// One spelling of --delimiter and the fields it must yield. The input line holds each separator
// once, so a split at the wrong one shows.
struct DelimiterCase {
    const char* what;
    const char* delimiter;
    std::vector<std::string> fields;  // of the one line "p,q;r|s<TAB>t u"
};

class DelimiterNames : public testing::TestWithParam<DelimiterCase> {};

TEST_P(DelimiterNames, SplitTheLineAsNamed) {
    Folders folders;
    // The unnamed stream closes at the end of this statement, so the line is on disk before the
    // conversion reads it.
    std::ofstream(folders.source / "a.csv") << "p,q;r|s\tt u\n";
    const CommandOutcome run =
        runInProcess({"csv2xlsx", "-q", files::utf8FromPath(folders.source),
                      files::utf8FromPath(folders.save), "--delimiter", GetParam().delimiter});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto book = testdoubles::readWorkbook(folders.save / "a.xlsx");
    // Exactly one row is expected, so an extra row fails too.
    EXPECT_EQ(book.rows, testdoubles::Rows{GetParam().fields});
}

// Names are tried in upper and title case, bar and tab also as escapes. Other text is one whole
// separator: "r|" cuts the line into "p,q;" and "s<TAB>t u", while "\s" does not occur in it and
// leaves a single field.
INSTANTIATE_TEST_SUITE_P(
    AnyCase, DelimiterNames,
    testing::Values(DelimiterCase{"upper tab", "TAB", {"p,q;r|s", "t u"}},
                    DelimiterCase{"title tab", "Tab", {"p,q;r|s", "t u"}},
                    DelimiterCase{"escaped tab", "\\t", {"p,q;r|s", "t u"}},
                    DelimiterCase{"title semicolon", "Semicolon", {"p,q", "r|s\tt u"}},
                    DelimiterCase{"title comma", "Comma", {"p", "q;r|s\tt u"}},
                    DelimiterCase{"upper space", "SPACE", {"p,q;r|s\tt", "u"}},
                    DelimiterCase{"escaped bar", "\\|", {"p,q;r", "s\tt u"}},
                    DelimiterCase{"plain bar", "|", {"p,q;r", "s\tt u"}},
                    DelimiterCase{"other text literally", "r|", {"p,q;", "s\tt u"}},
                    DelimiterCase{"unknown escape literally", "\\s", {"p,q;r|s\tt u"}}),
    NamedByWhat());

TEST(Csv2xlsxCommand, HelpSaysOtherTextIsLiteral) {
    const CommandOutcome run = runInProcess({"csv2xlsx", "--help"});
    EXPECT_EQ(run.status, 0);
    // Only this phrase is checked, so the rest of the help can be reworded.
    EXPECT_NE(run.out.find("taken literally"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tabulon::cli
