// The labelled set of labelled_csv.h read as the CSV-to-XLSX converter reads a file whose
// encoding is detected (readUntilClean over the whole file, in the reader's 1 MiB blocks):
// each file ends right (the text as written), refused (the file named, nothing written) or
// silently wrong (other text, the one outcome a user cannot see). The table holds, per
// encoding, position of the first non-ASCII byte and size: right at least as measured, and
// silently wrong never for a file of 32 bytes or more.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "labelled_csv.h"

namespace tabulon::text {
namespace {

using labelled::LabelledFile;

enum class Outcome { Right, Refused, SilentlyWrong };

Outcome outcomeOf(const LabelledFile& file) {
    std::optional<std::string> text = labelled::readAsDetected(file.bytes);
    if (!text) return Outcome::Refused;
    return *text == file.utf8 ? Outcome::Right : Outcome::SilentlyWrong;
}

struct Counts {
    int right = 0;
    int refused = 0;
    int wrong = 0;
};

using Key = std::tuple<std::string, labelled::Position, labelled::SizeClass>;

// The rows of the table where not every file reads right, as measured: right at least, silently
// wrong at most (the residue, all in files under 32 bytes, which the first look sees whole
// and decides as it always did: EUC-JP and Shift_JIS kanji and EUC-KR Hangul whose bytes are
// common GBK Hanzi too). Every other row reads right whole.
struct Exception {
    const char* label;
    labelled::SizeClass size;
    int right;
    int wrong;
};

constexpr Exception kExceptions[] = {
    {"euc-jp", labelled::SizeClass::Tiny, 4, 8},      // kanji
    {"euc-kr", labelled::SizeClass::Tiny, 4, 8},      // Hangul
    {"shift_jis", labelled::SizeClass::Tiny, 11, 1},  // kanji
    {"utf-16be", labelled::SizeClass::Tiny, 11, 0},   // refused
};

TEST(LabelledTable, RightAsMeasuredAndNeverSilentlyWrongFrom32Bytes) {
    std::vector<LabelledFile> files = labelled::labelledFiles();
    ASSERT_GE(files.size(), 1000u);
    std::map<Key, Counts> table;
    Counts total;
    std::string wrongFiles;
    for (const LabelledFile& file : files) {
        Counts& counts = table[{file.label, file.position, file.size}];
        switch (outcomeOf(file)) {
            case Outcome::Right:
                ++counts.right;
                ++total.right;
                break;
            case Outcome::Refused:
                ++counts.refused;
                ++total.refused;
                break;
            case Outcome::SilentlyWrong:
                ++counts.wrong;
                ++total.wrong;
                if (file.bytes.size() >= 32) {
                    ADD_FAILURE() << "silently wrong: " << file.label << " "
                                  << labelled::positionName(file.position) << ", "
                                  << file.bytes.size() << " bytes";
                }
                break;
        }
    }
    std::printf(
        "| encoding | first non-ASCII byte | size | files | right | refused | silently wrong |\n"
        "|---|---|---|---:|---:|---:|---:|\n");
    for (const auto& [key, counts] : table) {
        std::printf("| %s | %s | %s | %d | %d | %d | %d |\n", std::get<0>(key).c_str(),
                    labelled::positionName(std::get<1>(key)), labelled::sizeName(std::get<2>(key)),
                    counts.right + counts.refused + counts.wrong, counts.right, counts.refused,
                    counts.wrong);
    }
    std::printf("| all | | | %zu | %d | %d | %d |\n", files.size(), total.right, total.refused,
                total.wrong);
    for (const auto& [key, counts] : table) {
        const auto& [label, position, size] = key;
        const Exception* exception = std::find_if(
            std::begin(kExceptions), std::end(kExceptions),
            [&l = label, &z = size, before32 = position == labelled::Position::Before32](
                const Exception& e) { return l == e.label && z == e.size && before32; });
        bool listed = exception != std::end(kExceptions);
        int inRow = counts.right + counts.refused + counts.wrong;
        EXPECT_GE(counts.right, listed ? exception->right : inRow)
            << label << " " << labelled::positionName(position) << " " << labelled::sizeName(size);
        EXPECT_LE(counts.wrong, listed ? exception->wrong : 0)
            << label << " " << labelled::positionName(position) << " " << labelled::sizeName(size);
    }
}

}  // namespace
}  // namespace tabulon::text
