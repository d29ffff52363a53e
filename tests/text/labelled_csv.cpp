/*
 * Generates labelled CSV files whose text and encoding are known, and reads bytes back through
 * encoding detection. For labelledFiles, languages supplies word lists and byte-order marks,
 * targetSize draws a size, and a Builder joins random words into rows, adding them to the expected
 * UTF-8 text and the encoded bytes together. One random generator, started from the seed, runs
 * through the whole generation, so an added language, share or draw changes the files made after
 * it. The other half, readAsDetected, takes bytes alone and returns the decoded text, or nothing
 * when no reading is accepted.
 */
#include "labelled_csv.h"

#include <cmath>
#include <random>
#include <utility>

#include "codec.h"
#include "detect.h"
#include "detecting_decoder.h"

namespace tabulon::text::labelled {

namespace {

using Words = std::vector<std::string>;

// Written as GBK, GB18030 and the Unicode encodings, so a new word must have a GBK code.
const Words kSimplified = {
    "张伟",   "王芳",     "李娜",     "刘洋",          "陈静",         "北京",   "上海",
    "广州",   "深圳",     "成都",     "销售部",        "财务部",       "人事部", "技术部",
    "已完成", "待审核",   "按时付款", "需要开具发票",  "产品质量良好", "螺丝",   "办公用品",
    "打印纸", "合同编号", "客户名称", "每月五日前对账"};
// Characters beyond GBK, which only GB18030's four-byte codes hold.
const Words kBeyondGbk = {"😀", "𠮷", "㐀", "䶮", "𪚥", "🎵", "☀", "₿"};
const Words kTraditional = {"張偉",         "王芳",    "李娜",     "陳靜",     "臺北",
                            "高雄",         "臺中",    "業務部",   "財務部",   "人事部",
                            "技術部",       "已完成",  "待審核",   "按時付款", "需要開立發票",
                            "產品品質良好", "螺絲",    "辦公用品", "影印紙",   "合約編號",
                            "客戶名稱",     "備註說明"};
// Written both as Shift_JIS and as EUC-JP, so a new word must exist in both.
const Words kJapanese = {"山田太郎",   "佐藤花子",       "鈴木",         "東京",     "大阪",
                         "名古屋",     "営業部",         "経理部",       "人事部",   "完了",
                         "確認中",     "発送済み",       "請求書を送付", "品質良好", "ボールペン",
                         "コピー用紙", "株式会社テスト", "お客様",       "備考",     "ありがとう"};
const Words kKorean = {"홍길동",   "김철수",   "이영희",          "서울",      "부산",
                       "대구",     "영업부",   "재무부",          "인사부",    "완료",
                       "검토중",   "발송됨",   "세금계산서 발행", "품질 양호", "볼펜",
                       "복사용지", "주식회사", "고객명",          "비고",      "감사합니다"};
const Words kLatin1 = {"José",         "François",  "Müller", "Søren", "Zürich",
                       "München",      "São Paulo", "Málaga", "Größe", "Straße",
                       "Crème brûlée", "déjà vu",   "Señor",  "Ærø",   "naïve",
                       "café",         "Ångström",  "Bjørn",  "Åsa",   "Peña"};
// The euro sign, Œ, curly quotes and en dash have codes in windows-1252 but none in ISO-8859-1, so
// they stay out of kLatin1, which is written in both.
const Words kCp1252Extra = {"12 €", "Œuvre", "“Quote”", "Zoë – Paris"};
// These must stay pure ASCII: they fill the rows ahead of the native text in After64K files, where
// one accented letter would move the first non-ASCII byte forward.
const Words kEnglish = {"Smith",        "Johnson",      "London",   "Paris",  "Sales",
                        "Finance",      "done",         "pending",  "paper",  "pens",
                        "invoice sent", "quality good", "Acme Ltd", "Berlin", "HR"};

struct Language {
    const char* label;
    const char* encoding;
    std::string mark;  // byte-order mark written before the text
    Words words;
    Words required;  // one of these in every native row, when not empty
};

Words joined(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Language> languages() {
    Words unicode = joined(joined(kSimplified, {"José", "Größe"}), kBeyondGbk);
    return {
        {"gbk", "gbk", "", kSimplified, {}},
        {"gb18030", "gb18030", "", kSimplified, kBeyondGbk},
        {"big5", "big5", "", kTraditional, {}},
        {"shift_jis", "shift_jis", "", kJapanese, {}},
        {"euc-jp", "euc-jp", "", kJapanese, {}},
        {"euc-kr", "euc-kr", "", kKorean, {}},
        {"utf-8", "utf-8", "", unicode, {}},
        {"utf-8-bom", "utf-8", "\xEF\xBB\xBF", unicode, {}},
        {"utf-16le", "utf-16le", "", unicode, {}},
        {"utf-16be", "utf-16be", "", unicode, {}},
        {"utf-16le-bom", "utf-16le", "\xFF\xFE", unicode, {}},
        {"utf-16be-bom", "utf-16be", "\xFE\xFF", unicode, {}},
        {"windows-1252", "windows-1252", "", joined(kLatin1, kCp1252Extra), {}},
        {"iso-8859-1", "iso-8859-1", "", kLatin1, {}},
    };
}

// Keeps references, so the language and the generator must outlive it. One builder makes all files
// of a language and id_ is not reset between them, so row ids run on from one file to the next.
class Builder {
  public:
    Builder(const Language& language, std::mt19937& random)
        : language_(language), random_(random) {}

    // n must not be zero, as it is a divisor; a list given to pick therefore needs at least one
    // word.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    const std::string& pick(const Words& words) { return words[below(words.size())]; }

    // One office row: an id, four text fields and an amount.
    std::string row(bool native) {
        const Words& words = native ? language_.words : kEnglish;
        std::string text = std::to_string(++id_);
        // Index 4 matches no field, so it means that nothing is required. For GB18030 one of the
        // four fields comes from the required list: characters that GBK holds have the same bytes
        // in both encodings, and a row of those alone would be plain GBK.
        std::size_t required = native && !language_.required.empty() ? below(4) : 4;
        for (std::size_t field = 0; field < 4; ++field) {
            text += ",";
            text += field == required ? pick(language_.required) : pick(words);
        }
        // Drawn one after the other (the order of two calls in one expression is the
        // compiler's choice), so that every compiler generates the same files.
        const std::size_t cents = below(100);
        const std::size_t whole = below(100000);
        // Cents are not padded: 5 is written as ".5" and 50 as ".50".
        text += "," + std::to_string(whole) + "." + std::to_string(cents) + "\n";
        return text;
    }

    // Adds text to the file, encoded (the encodings written are stateless, so line by line is
    // the encoding of the whole).
    void append(LabelledFile& file, const std::string& utf8) const {
        file.utf8 += utf8;
        file.bytes += encodeFromUtf8(utf8, language_.encoding);
    }

    // Measured in the target encoding with the mark included: "张伟" and a newline take 5 bytes in
    // GBK, 7 in UTF-8 and 8 in UTF-16 with a mark.
    std::size_t encodedSize(const std::string& utf8) const {
        return language_.mark.size() + encodeFromUtf8(utf8, language_.encoding).size();
    }

    LabelledFile file(Position position, SizeClass size, std::size_t target) {
        // The byte-order mark goes into the bytes but not into the expected text, and it counts
        // towards the size.
        LabelledFile file{language_.label, language_.encoding, position, size, "", language_.mark};
        // Tiny files ignore the position and have no header, id or amount; they also draw from
        // words alone, not from required.
        if (size == SizeClass::Tiny) {
            // A few native fields, as long as they stay under 32 bytes.
            std::string text;
            // In GBK with a target of 12, "张伟" makes 5 bytes with its newline and ",北京" brings
            // that to 10; another two-character field would make 15, so the loop stops at two
            // fields.
            for (std::string field = pick(language_.words);; field = pick(language_.words)) {
                std::string longer = text + (text.empty() ? "" : ",") + field;
                if (encodedSize(longer + "\n") >= 32 || encodedSize(longer + "\n") > target) break;
                text = longer;
            }
            // Reached when the very first field was already too long. Three bytes are one whole
            // character such as 张, or the letters "Jos", so the cut does not split a character.
            if (text.empty()) text = language_.words.front().substr(0, 3);
            append(file, text + "\n");
            return file;
        }
        // The header is 38 bytes even in a single-byte encoding, which puts the first native
        // character beyond byte 32.
        if (position == Position::After32 || position == Position::After64K) {
            append(file, "id,name,city,department,remark,amount\n");
        }
        // English rows continue to 66 KB of encoded bytes, a little past 64 KB, before the first
        // native row.
        if (position == Position::After64K) {
            while (file.bytes.size() < (std::size_t{66} << 10)) append(file, row(false));
        }
        // The body runs at least once, so a file gets a native row even if the header or the
        // English rows have already reached the target.
        do {
            append(file, row(position != Position::AsciiOnly));
        } while (file.bytes.size() < target);
        return file;
    }

  private:
    const Language& language_;
    std::mt19937& random_;
    int id_ = 0;
};

struct Share {
    Position position;
    SizeClass size;
    int files;
};

// Files per encoding of each shape.
constexpr Share kShares[] = {
    {Position::Before32, SizeClass::Tiny, 12},  {Position::Before32, SizeClass::Small, 18},
    {Position::Before32, SizeClass::Medium, 8}, {Position::Before32, SizeClass::Large, 2},
    {Position::After32, SizeClass::Small, 18},  {Position::After32, SizeClass::Medium, 8},
    {Position::After32, SizeClass::Large, 2},   {Position::After64K, SizeClass::Large, 3},
};

// Draws evenly on a logarithmic scale, so small sizes are as well represented as large ones: half
// the Small targets fall below about 190 bytes, the square root of 40 times 900. The upper limits
// stay below those of the class because the last row can run past the target.
std::size_t targetSize(std::mt19937& random, SizeClass size) {
    std::pair<double, double> range = size == SizeClass::Tiny     ? std::pair{10.0, 31.0}
                                      : size == SizeClass::Small  ? std::pair{40.0, 900.0}
                                      : size == SizeClass::Medium ? std::pair{1200.0, 60000.0}
                                                                  : std::pair{90000.0, 1000000.0};
    std::uniform_real_distribution<double> logSize(std::log(range.first), std::log(range.second));
    return static_cast<std::size_t>(std::exp(logSize(random)));
}

}  // namespace

const char* positionName(Position position) {
    switch (position) {
        case Position::Before32:
            return "before 32";
        case Position::After32:
            return "after 32";
        case Position::After64K:
            return "after 64 KB";
        case Position::AsciiOnly:
            break;
    }
    // AsciiOnly ends here. With no default label, a compiler can warn about an enumerator that the
    // switch leaves out.
    return "none";
}

const char* sizeName(SizeClass size) {
    switch (size) {
        case SizeClass::Tiny:
            return "10-31 B";
        case SizeClass::Small:
            return "32 B-1 KB";
        case SizeClass::Medium:
            return "1-64 KB";
        case SizeClass::Large:
            break;
    }
    return "64 KB-1 MB";
}

std::optional<std::string> readAsDetected(const std::string& bytes) {
    constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    std::string text;
    std::optional<std::vector<std::string>> tried = readUntilClean(
        std::string_view(bytes).substr(0, kDetectionBytes), std::nullopt,
        [&](const ReadingPlan& plan) {
            // The callback can run once per attempted plan, and an attempt that throws midway
            // leaves its partial text behind, which would otherwise precede the next reading.
            text.clear();
            DetectingDecoder decoder(plan);
            for (std::size_t at = 0; at < bytes.size(); at += kBlockBytes) {
                decoder.decode(std::string_view(bytes).substr(at, kBlockBytes), text);
            }
            // Needed after the last block, since the decoder may still hold bytes back; it runs
            // for empty input too.
            decoder.finish(text);
        });
    // A value here is the list of encodings tried without success, so text holds no accepted
    // reading.
    if (tried) return std::nullopt;
    return text;
}

// The shares add up to 71 files for each of the 14 languages, 994 in all, and the ASCII files
// below add 30.
std::vector<LabelledFile> labelledFiles(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<LabelledFile> files;
    for (const Language& language : languages()) {
        Builder builder(language, random);
        for (const Share& share : kShares) {
            for (int i = 0; i < share.files; ++i) {
                files.push_back(
                    builder.file(share.position, share.size, targetSize(random, share.size)));
            }
        }
    }
    // Labelled utf-8 because ASCII text has the same bytes in UTF-8.
    Language ascii{"ascii", "utf-8", "", kEnglish, {}};
    Builder builder(ascii, random);
    for (SizeClass size : {SizeClass::Small, SizeClass::Medium, SizeClass::Large}) {
        for (int i = 0; i < 10; ++i) {
            files.push_back(builder.file(Position::AsciiOnly, size, targetSize(random, size)));
        }
    }
    return files;
}

}  // namespace tabulon::text::labelled
