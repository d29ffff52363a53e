#include "detecting_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codec.h"
#include "window_detect.h"

namespace tabulon::text {
namespace {

// The whole of bytes through a decoder of the plan, in blocks of blockSize.
std::string decodedInBlocks(const ReadingPlan& plan, const std::string& bytes,
                            std::size_t blockSize, std::string* encoding = nullptr) {
    DetectingDecoder decoder(plan);
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        decoder.decode(std::string_view(bytes).substr(at, blockSize), text);
    }
    decoder.finish(text);
    if (encoding != nullptr) *encoding = decoder.encodingName();
    return text;
}

// The plan of a file whose first bytes leave the question open.
ReadingPlan everyCandidate() {
    ReadingPlan plan;
    plan.allowed = windowCandidates();
    plan.watchPrivateUse = true;
    return plan;
}

std::string englishRows(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "1,Smith,London,Sales,pending,100.5\n";
    return text;
}

std::string rows(const std::string& utf8, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(i) + "," + utf8 + "\n";
    return text;
}

TEST(DetectingDecoder, AsciiPassesThroughInAnyBlocks) {
    std::string bytes = englishRows(5000);
    std::string encoding = "unset";
    EXPECT_EQ(decodedInBlocks(everyCandidate(), bytes, 7, &encoding), bytes);
    EXPECT_EQ(encoding, "");  // nothing had to be chosen
}

struct LateCase {
    const char* label;
    const char* encoding;
    std::string utf8;
};

class LateText : public ::testing::TestWithParam<LateCase> {};

// 100 KB of ASCII, then text in an encoding: the window at the first non-ASCII byte chooses
// it, whatever the blocks.
TEST_P(LateText, WindowAtTheFirstNonAsciiByteChooses) {
    const LateCase& c = GetParam();
    std::string utf8 = englishRows(100'000) + rows(c.utf8, 400);
    std::string bytes = encodeFromUtf8(utf8, c.encoding);
    for (std::size_t block : {std::size_t{1} << 20, std::size_t{4093}}) {
        std::string encoding;
        EXPECT_EQ(decodedInBlocks(everyCandidate(), bytes, block, &encoding), utf8) << block;
        EXPECT_EQ(encoding, c.encoding) << block;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LateText,
    ::testing::Values(LateCase{"big5", "big5", "臺北市信義區,業務部經理張偉"},
                      LateCase{"shift_jis", "shift_jis", "東京都新宿区,営業部の佐藤です"},
                      LateCase{"euc_jp", "euc-jp", "東京都新宿区,営業部の佐藤です"},
                      LateCase{"cp949", "cp949", "서울시 강남구,영업부 김철수"},
                      LateCase{"gbk", kGb18030Cp936, "北京市海淀区,销售部经理张伟"},
                      LateCase{"cp1252", "windows-1252", "José Müller,Größe,12 €"},
                      LateCase{"utf8", "utf-8", "北京市海淀区,José"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(DetectingDecoder, PrivateUseBeyondTheWindowRefusesTheReading) {
    // GBK text decides the window; the pair AA A1 after it is GB18030's U+E000.
    std::string bytes = englishRows(100) + encodeFromUtf8(rows("北京市海淀区,销售部", 4000), "gbk");
    ASSERT_GT(bytes.size(), kWideWindowBytes + 1000);
    bytes += "\xAA\xA1\n";
    EXPECT_THROW(decodedInBlocks(everyCandidate(), bytes, 4096), ImplausibleReading);
}

TEST(DetectingDecoder, AsciiWithAControlCharacterStaysAscii) {
    std::string bytes = englishRows(200) + "\x1A";  // an old end-of-file mark
    EXPECT_EQ(decodedInBlocks(everyCandidate(), bytes, 64), bytes);
}

TEST(DetectingDecoder, NoCleanReadingNamesTheEncodingsTried) {
    try {
        decodedInBlocks(everyCandidate(), "id,name\n1,\xFF\xFE\xFF\x80\x81\n", 64);
        FAIL() << "read";
    } catch (const NoPlausibleReading& e) {
        EXPECT_EQ(e.tried, windowCandidates());
    }
}

TEST(DetectingDecoder, Utf16WithoutNulBytesIsReadByItsScript) {
    std::string utf8 = "감사합니다감사합니다";
    std::string encoding;
    EXPECT_EQ(decodedInBlocks(everyCandidate(), encodeFromUtf8(utf8, "utf-16le"), 3, &encoding),
              utf8);
    EXPECT_EQ(encoding, "utf-16le");
}

// The readings of one file until one is clean.
std::optional<std::vector<std::string>> readings(const std::string& bytes,
                                                 const std::optional<std::string>& chosen,
                                                 std::string& text) {
    return readUntilClean(std::string_view(bytes).substr(0, 32), chosen,
                          [&](const ReadingPlan& plan) {
                              text = decodedInBlocks(plan, bytes, std::size_t{1} << 20);
                          });
}

TEST(ReadUntilClean, AChosenEncodingIsUsedExactly) {
    // Big5 that GB18030 reads as Private Use characters: read so when chosen.
    std::string bytes = encodeFromUtf8("姓名,年齡\n張三,28\n", "big5");
    std::string text;
    EXPECT_FALSE(readings(bytes, std::string("gb18030"), text));
    EXPECT_EQ(text, decodeToUtf8(bytes, "gb18030"));
}

TEST(ReadUntilClean, AChosenEncodingThatFailsIsReadOnceMoreAsGb18030) {
    std::string bytes = encodeFromUtf8("张三,北京\n", "gbk");
    std::string text;
    EXPECT_FALSE(readings(bytes, std::string("utf-8"), text));
    EXPECT_EQ(text, "张三,北京\n");
    EXPECT_EQ(readings("ok\n\xFF\xFF\n", std::string("utf-8"), text),
              (std::vector<std::string>{"utf-8", kGb18030Cp936}));
}

TEST(ReadUntilClean, AFirstBytesGuessThatFailsLaterIsFollowedByTheWindow) {
    // Valid UTF-8 in the first 32 bytes, GBK after them.
    std::string utf8 = "名,José\n" + rows("北京市海淀区,销售部经理", 50);
    std::string bytes =
        "\xE5\x90\x8D,Jos\xC3\xA9\n" + encodeFromUtf8(rows("北京市海淀区,销售部经理", 50), "gbk");
    std::string text;
    std::optional<std::vector<std::string>> tried = readings(bytes, std::nullopt, text);
    // No single reading is right for a file of two encodings: refused, never garbled.
    ASSERT_TRUE(tried);
    EXPECT_EQ(tried->front(), "utf-8");
}

}  // namespace
}  // namespace tabulon::text
