// A labelled table of short CSV files in ten encodings, made at test time from UTF-8 texts,
// read as the CSV-to-XLSX converter reads a file whose encoding is detected (labelled_csv.h:
// the guess from the first bytes, the window from the first non-ASCII byte where that leaves
// the question open, and the next plausible reading when one fails). Each file ends correct (the
// text as written), in the error that ends the run, or silently wrong (other text): the counts may
// only get better.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec.h"
#include "detect.h"
#include "labelled_csv.h"

namespace tabulon::text {
namespace {

enum class Reading { Correct, Error, SilentlyWrong };

Reading readingOf(const std::string& utf8, const std::string& bytes) {
    std::optional<std::string> text = labelled::readAsDetected(bytes);
    if (!text) return Reading::Error;
    return *text == utf8 ? Reading::Correct : Reading::SilentlyWrong;
}

const std::vector<std::string> kSimplified = {
    "姓名,年龄\n张三,28\n",
    "中文,测试\n",
    "产品,数量,单价\n螺丝,100,0.5\n",
    "城市,人口\n北京,2189万\n上海,2487万\n",
    "日期,收入,支出\n2023-01-05,1200,300\n",
    "备注\n请于周五前提交报告\n",
    "部门,经理\n销售部,李四\n",
    "编号,名称\n1,苹果\n2,香蕉\n",
    "学校,班级,学生\n第一中学,三年二班,王五\n",
    "地址\n广东省深圳市南山区\n",
    "状态,说明\n完成,已经发货\n",
    "订单号,客户\nA001,赵六\n",
};

const std::vector<std::string> kBeyondGbk = {
    "姓名,表情\n张三,😀\n",
    "产品㐀编号,数量\n螺丝,12\n",
    "名字,𠀀\n",
    "词语,Größe\n大小,尺寸\n",
    "韩文,한국\n",
    "符号,™\n商标,注册\n",
    "备注\n价格100欧元€\n",
    "代码,𪚥\n",
    "音乐,🎵\n歌曲,一首\n",
    "名称,ĀĒ\n",
    "天气,☀\n晴,好\n",
};

const std::vector<std::string> kTraditional = {
    "中文,測試\n",
    "姓名,年齡\n張三,28\n",
    "產品,數量\n螺絲,100\n",
    "城市,人口\n台北,260萬\n",
    "備註\n請於週五前提交報告\n",
    "部門,經理\n業務部,李四\n",
    "地址\n台北市信義區\n",
    "學校,班級\n第一中學,三年二班\n",
    "狀態,說明\n完成,已經出貨\n",
    "日期,收入\n2023-01-05,1200\n",
    "客戶,電話\n陳先生,02-1234\n",
    "項目,預算\n廣告,5000\n",
};

const std::vector<std::string> kJapanese = {
    "テスト,日本語\n",
    "氏名,年齢\n山田太郎,28\n",
    "商品名,数量\nりんご,3\n",
    "都市,人口\n東京,1400万\n",
    "備考\n金曜日までに提出してください\n",
    "部署,担当者\n営業部,佐藤\n",
    "住所\n東京都新宿区\n",
    "状態,説明\n完了,発送済み\n",
    "日付,売上\n2023-01-05,1200\n",
    "ありがとう,ございます\n",
    "カタカナ,ひらがな\n",
    "会社名,電話\n株式会社テスト,03-1234\n",
};

const std::vector<std::string> kKorean = {
    "이름,나이\n홍길동,28\n",        "한국어,테스트\n",
    "상품,수량\n사과,3\n",           "도시,인구\n서울,970만\n",
    "비고\n금요일까지 제출하세요\n", "부서,담당자\n영업부,김철수\n",
    "주소\n서울시 강남구\n",         "상태,설명\n완료,발송됨\n",
    "날짜,매출\n2023-01-05,1200\n",  "감사합니다\n",
    "회사,전화\n삼성,02-1234\n",     "학교,학년\n서울고등학교,3\n",
};

const std::vector<std::string> kWestern = {
    "Größe,Gewicht\n",
    "Prénom,Âge\nJosé,28\n",
    "Straße,Stadt\nHauptstraße 5,München\n",
    "Café,Crème\n",
    "Año,Niño\n2023,Señor\n",
    "Größe\n",
    "Übersicht,Änderung\n",
    "Français,Déjà vu\n",
    "Ça va,très bien\n",
    "Preis\n12 €\n",
    "Søren,Ærø\n",
    "naïve,façade\n",
};

struct Labelled {
    std::string encoding;
    std::string utf8;
};

std::vector<Labelled> table() {
    const std::vector<std::pair<const char*, const std::vector<std::string>*>> sets = {
        {"utf-8", &kSimplified},    {"gbk", &kSimplified},       {"gb18030", &kBeyondGbk},
        {"big5", &kTraditional},    {"shift_jis", &kJapanese},   {"euc-jp", &kJapanese},
        {"euc-kr", &kKorean},       {"windows-1252", &kWestern}, {"utf-16le", &kSimplified},
        {"utf-16be", &kSimplified},
    };
    std::vector<Labelled> files;
    for (const auto& [encoding, texts] : sets) {
        for (const std::string& text : *texts) files.push_back({encoding, text});
    }
    return files;
}

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = '|';
    return text;
}

struct Counts {
    int correct = 0;
    int error = 0;
    int silentlyWrong = 0;
};

// Measured on this table: 78 correct, 3 errors, 38 silently wrong with uchardet and the
// GB18030 test alone; 114 correct, 0 errors, 5 silently wrong (EUC-JP kanji and EUC-KR
// Hangul that are common Hanzi in GB 2312 too) with the guards of detect_signs.h.
constexpr int kAtLeastCorrect = 114;
constexpr int kAtMostSilentlyWrong = 5;

TEST(DetectionTable, CountsStayAtLeastAsGoodAsMeasured) {
    std::vector<Labelled> files = table();
    ASSERT_GE(files.size(), 100u);
    Counts counts;
    std::string listed;
    for (const Labelled& file : files) {
        std::string bytes = encodeFromUtf8(file.utf8, file.encoding);
        switch (readingOf(file.utf8, bytes)) {
            case Reading::Correct:
                ++counts.correct;
                break;
            case Reading::Error:
                ++counts.error;
                listed += "  error " + file.encoding + ": " + oneLine(file.utf8) + "\n";
                break;
            case Reading::SilentlyWrong:
                ++counts.silentlyWrong;
                listed += "  wrong " + file.encoding + " (guessed " +
                          detectEncoding(bytes.substr(0, kDetectionBytes)).value_or("nothing") +
                          "): " + oneLine(file.utf8) + "\n";
                break;
        }
    }
    RecordProperty("correct", counts.correct);
    RecordProperty("error", counts.error);
    RecordProperty("silently_wrong", counts.silentlyWrong);
    std::printf("detection table: %zu files, %d correct, %d error, %d silently wrong\n%s",
                files.size(), counts.correct, counts.error, counts.silentlyWrong, listed.c_str());
    EXPECT_GE(counts.correct, kAtLeastCorrect);
    EXPECT_LE(counts.silentlyWrong, kAtMostSilentlyWrong);
}

// Generated short CSV files: one to three lines of one to four fields, each field a number or
// one to six characters drawn from one pool of its encoding; a fixed seed gives the same
// files every run.
using Pool = std::vector<std::string>;  // characters, in UTF-8

std::string utf8Of(char32_t c) {
    std::string text;
    if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (c & 0x3F));
    return text;
}

// The characters of [first, last] (from U+0800, below U+10000) that the encoding holds in
// two bytes whose lead byte lies in [lowLead, highLead] and trail byte at or above lowTrail.
Pool poolOf(char32_t first, char32_t last, const char* encoding, unsigned lowLead,
            unsigned highLead, unsigned lowTrail = 0) {
    Pool pool;
    for (char32_t c = first; c <= last; ++c) {
        std::string text = utf8Of(c);
        try {
            std::string bytes = encodeFromUtf8(text, encoding);
            auto lead = static_cast<unsigned char>(bytes[0]);
            auto trail = static_cast<unsigned char>(bytes.back());
            if (bytes.size() == 2 && lead >= lowLead && lead <= highLead && trail >= lowTrail)
                pool.push_back(text);
        } catch (const EncodeError&) {
        }
    }
    return pool;
}

struct GeneratedSet {
    const char* encoding;
    Pool often;   // four fields in five
    Pool seldom;  // the fifth
};

std::vector<GeneratedSet> generatedSets() {
    Pool kana;
    for (char32_t c = U'\u3042'; c <= U'\u3093'; ++c) kana.push_back(utf8Of(c));
    for (char32_t c = U'\u30A2'; c <= U'\u30F3'; ++c) kana.push_back(utf8Of(c));
    const Pool kanji = poolOf(U'\u4E00', U'\u9FFF', "euc-jp", 0xB0, 0xCF);
    const Pool hangul = poolOf(U'\uAC00', U'\uD7A3', "euc-kr", 0xB0, 0xC8);
    return {
        // GB 2312's first level, and GBK's rarer Hanzi (lead bytes 81-A0)
        {"gbk", poolOf(U'\u4E00', U'\u9FFF', "gbk", 0xB0, 0xD7, 0xA1),
         poolOf(U'\u4E00', U'\u9FFF', "gbk", 0x81, 0xA0)},
        // Big5's frequent Hanzi, and its less frequent ones
        {"big5", poolOf(U'\u4E00', U'\u9FFF', "big5", 0xA4, 0xC6),
         poolOf(U'\u4E00', U'\u9FFF', "big5", 0xC9, 0xF9)},
        {"shift_jis", kana, kanji},
        {"euc-jp", kana, kanji},
        {"euc-kr", hangul, hangul},
    };
}

std::string generatedCsv(std::mt19937& random, const GeneratedSet& set) {
    auto below = [&random](std::uint32_t n) { return static_cast<std::size_t>(random() % n); };
    std::string text;
    for (std::size_t line = 0, lines = 1 + below(3); line < lines; ++line) {
        for (std::size_t field = 0, fields = 1 + below(4); field < fields; ++field) {
            if (field > 0) text += ',';
            if (below(5) == 0) {
                text += std::to_string(1 + below(9999));
                continue;
            }
            const Pool& pool = below(5) == 0 ? set.seldom : set.often;
            for (std::size_t n = 0, length = 1 + below(6); n < length; ++n)
                text += pool[below(static_cast<std::uint32_t>(pool.size()))];
        }
        text += '\n';
    }
    return text;
}

struct GeneratedCase {
    const char* encoding;
    int atLeastCorrect;  // of kGeneratedFiles
};

constexpr int kGeneratedFiles = 300;

class GeneratedFiles : public ::testing::TestWithParam<GeneratedCase> {};

// Measured, correct of 300 with uchardet and the GB18030 test alone / with the guards: GBK
// 297 / 295 (two files whose every Hanzi is outside GB 2312 now read as Shift_JIS), Big5
// 6 / 243, Shift_JIS 219 / 300, EUC-JP 228 / 230, EUC-KR 10 / 10 (Hangul bytes are common
// GB 2312 Hanzi too); with the window over the whole file: GBK 295, Big5 257, Shift_JIS 300,
// EUC-JP 244, EUC-KR 179.
TEST_P(GeneratedFiles, ReadRightAtLeastAsOftenAsMeasured) {
    const GeneratedCase& c = GetParam();
    static const std::vector<GeneratedSet> sets = generatedSets();
    const GeneratedSet& set = *std::find_if(sets.begin(), sets.end(), [&](const GeneratedSet& s) {
        return std::string(s.encoding) == c.encoding;
    });
    std::mt19937 random(20261225);
    int correct = 0;
    for (int i = 0; i < kGeneratedFiles; ++i) {
        std::string utf8 = generatedCsv(random, set);
        if (readingOf(utf8, encodeFromUtf8(utf8, set.encoding)) == Reading::Correct) ++correct;
    }
    std::printf("%s: %d of %d read right\n", c.encoding, correct, kGeneratedFiles);
    EXPECT_GE(correct, c.atLeastCorrect);
}

INSTANTIATE_TEST_SUITE_P(Encodings, GeneratedFiles,
                         ::testing::Values(GeneratedCase{"gbk", 295}, GeneratedCase{"big5", 257},
                                           GeneratedCase{"shift_jis", 300},
                                           GeneratedCase{"euc-jp", 244},
                                           GeneratedCase{"euc-kr", 179}),
                         [](const ::testing::TestParamInfo<GeneratedCase>& param) {
                             std::string name = param.param.encoding;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// Ordinary Chinese office text in GBK, cut at every character while a whole sample is left:
// the guards must never turn a GBK file into another reading. (A shorter tail such as "十\n",
// CA AE 0A, is valid UTF-8 as well, and UTF-8 comes first.)
const std::string kChinesePassage =
    "客户名称,联系人,电话,地址,备注\n"
    "北京华信科技有限公司,王玥,010-6234,北京市海淀区中关村大街一号,按时付款\n"
    "上海东方贸易公司,李堃,021-5566,上海市浦东新区世纪大道,需要开具增值税发票\n"
    "广州南方物流,张喆,020-8899,广州市天河区体育西路,每月五日前对账\n"
    "深圳市创新电子厂,陈昇,0755-1234,深圳市南山区科技园,产品质量良好\n"
    "成都西部农业合作社,刘一,028-7788,四川省成都市武侯区,订单数量增加百分之二十\n";

TEST(DetectionTable, ChineseTextCutAnywhereStaysChinese) {
    std::vector<std::string> misread;
    std::size_t start = 0;
    while (start < kChinesePassage.size()) {
        std::string utf8 = kChinesePassage.substr(start);
        std::string bytes = encodeFromUtf8(utf8, "gbk");
        if (bytes.size() >= kDetectionBytes && readingOf(utf8, bytes) != Reading::Correct) {
            misread.push_back(oneLine(utf8));
        }
        auto lead = static_cast<unsigned char>(kChinesePassage[start]);
        start += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    EXPECT_TRUE(misread.empty()) << misread.size() << " misread, the first: "
                                 << (misread.empty() ? "" : misread.front());
}

}  // namespace
}  // namespace tabulon::text
