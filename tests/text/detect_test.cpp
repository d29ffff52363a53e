/*
 * Checks the encoding guesser against short samples that are encoded at run time from UTF-8
 * literals. A helper encodes a text, puts an optional byte order mark in front and cuts the result
 * to the detection window, and a parameterised test compares the guess for each sample with the
 * exact name its row expects. A separate test feeds raw bytes and asks only that the guess be a
 * name the codec knows, since a guess is of use only if it can be handed on for decoding.
 */
#include "detect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "codec.h"

namespace tabulon::text {
namespace {

struct Sample {
    // Becomes the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* label;
    std::string bytes;  // at most kDetectionBytes, as a file's head is read
    // Optional only to compare directly with what detectEncoding returns; each row here expects a
    // name.
    std::optional<std::string> expected;
};

// The first kDetectionBytes bytes of a text written in an encoding.
std::string head(std::string_view utf8, std::string_view encoding, std::string_view mark = {}) {
    // The mark is added before the cut, so its bytes count towards kDetectionBytes.
    std::string bytes = std::string(mark) + encodeFromUtf8(utf8, encoding);
    // The cut counts bytes, not characters, so a sample can end inside a multibyte character.
    return bytes.substr(0, kDetectionBytes);
}

class DetectTable : public ::testing::TestWithParam<Sample> {};

TEST_P(DetectTable, GuessesTheLabel) {
    const Sample& s = GetParam();
    ASSERT_LE(s.bytes.size(), kDetectionBytes);
    EXPECT_EQ(detectEncoding(s.bytes), s.expected);
}

const std::string kChinese = "姓名,年龄,城市,备注\n张三,28,北京,销售部经理\n";

INSTANTIATE_TEST_SUITE_P(
    Samples, DetectTable,
    ::testing::Values(
        Sample{"gbk", head(kChinese, "gbk"), "gb18030-cp936"},
        Sample{"gb18030_four_byte", head("产品㐀编号,名称,数量\n螺丝㐁钉,12,三号仓库\n", "gb18030"),
               "gb18030-cp936"},
        Sample{"utf8_cut_character", head(kChinese, "utf-8"), "utf-8"},
        Sample{"utf8_bom", head(kChinese, "utf-8", "\xEF\xBB\xBF"), "utf-8-sig"},
        Sample{"utf16le_bom", head(kChinese, "utf-16le", "\xFF\xFE"), "utf-16"},
        Sample{"utf16be_bom", head(kChinese, "utf-16be", "\xFE\xFF"), "utf-16"},
        Sample{"big5", head("姓名,年齡,城市,備註\n張三,28,台北,業務部經理\n", "big5"), "big5"},
        Sample{"shift_jis", head("氏名,年齢,都市,備考\n山田太郎,28,東京,営業部\n", "shift_jis"),
               "shift_jis"},
        Sample{"euc_kr", head("이름,나이,도시,비고\n홍길동,28,서울,영업부\n", "euc-kr"), "cp949"},
        Sample{"ascii_then_gbk", head("id,name,city,remark\n1,zhang,北京,销售部经理\n", "gbk"),
               "gb18030-cp936"},
        Sample{"ascii_only", head("id,name,city,remark\n1,zhang,beijing\n", "gbk"), "utf-8"},
        Sample{"latin1", head("Prénom,Âge,Ville,Remarque\nJosé,28,Montréal\n", "latin1"),
               "windows-1252"},
        Sample{"empty", "", "utf-8"},
        // Guards against silent misreadings of short samples.
        Sample{"big5_short", head("中文,測試", "big5"), "big5"},
        Sample{"big5_read_as_gb18030_gives_private_use", head("姓名,年齡\n張三,28\n", "big5"),
               "big5"},
        Sample{"big5_that_uchardet_takes_for_latin", head("產品,數量\n螺絲,100\n", "big5"), "big5"},
        Sample{"shift_jis_short", head("テスト,日本語\n", "shift_jis"), "shift_jis"},
        Sample{"shift_jis_kanji_only", head("住所\n東京都新宿区\n", "shift_jis"), "shift_jis"},
        Sample{"cp1252_german", head("Größe", "windows-1252"), "windows-1252"},
        Sample{"cp1252_spanish", head("Año,Niño\n", "windows-1252"), "windows-1252"},
        Sample{"utf16le_without_bom", head(kChinese, "utf-16le"), "utf-16le"},
        Sample{"utf16be_without_bom", head(kChinese, "utf-16be"), "utf-16be"},
        Sample{"utf16le_ascii_without_bom", head("id,name\n1,a\n", "utf-16le"), "utf-16le"},
        Sample{"utf16le_with_u4e00", head("学校,班级,学生\n第一中学,三年", "utf-16le"), "utf-16le"},
        Sample{"gbk_euro_in_the_head", head("金额€,城市\n", "gbk"), "gb18030-cp936"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(Detect, EveryGuessIsANameTheCodecKnows) {
    // Each literal becomes a std::string up to its first zero byte, so none may contain one. In
    // the last, z is not a hex digit and so ends the escape.
    for (const char* bytes :
         {"\xC4\xE3\xBA\xC3", "\xA4\xA4\xA4\xE5", "\x82\xA0\x82\xA2", "a\xE9z"}) {
        std::optional<std::string> guess = detectEncoding(bytes);
        ASSERT_TRUE(guess.has_value()) << bytes;
        EXPECT_TRUE(isKnownEncoding(*guess)) << *guess;
    }
}

}  // namespace
}  // namespace tabulon::text
