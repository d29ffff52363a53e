/*
 * Checks the text codec against tables of byte strings and their UTF-8 text, then against streams
 * cut at awkward places. The tables cover the whole-buffer functions, and each decoding case also
 * runs through a Decoder one byte at a time, which must give the same text or the same error
 * offset. The single tests after them cover what a table cannot show: byte order marks in an
 * Encoder, characters split between calls, and positions that count input from earlier calls.
 * Streams end with finish, which deals with whatever is still pending.
 */
#include "codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tabulon::text {
namespace {

// A case expects either text or, with nullopt, a DecodeError at errorOffset. The bytes are a
// std::string because UTF-16 input contains zero bytes; such cases pass an explicit length, as a
// bare literal would end at the first zero.
struct DecodeCase {
    const char* label;
    const char* encoding;
    std::string bytes;
    std::optional<std::string> text;  // expected UTF-8, or
    std::uint64_t errorOffset = 0;    // the offset of the DecodeError
};

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Both routes must agree because feeding single bytes puts a chunk boundary inside every multibyte
// character.
TEST_P(DecodeTable, WholeBufferAndByteByByteAgree) {
    const DecodeCase& c = GetParam();
    if (c.text) {
        EXPECT_EQ(decodeToUtf8(c.bytes, c.encoding), *c.text);
        Decoder decoder(c.encoding);
        std::string text;
        for (char b : c.bytes) decoder.decode(std::string_view(&b, 1), text);
        // Input that stops inside a character can only be recognized here: "ab" followed by two
        // bytes of a three-byte character must fail at offset 2.
        decoder.finish(text);
        EXPECT_EQ(text, *c.text);
        return;
    }
    try {
        decodeToUtf8(c.bytes, c.encoding);
        // FAIL returns from the test, so the byte-by-byte half runs only after the expected error
        // was caught.
        FAIL() << "no error";
    } catch (const DecodeError& e) {
        EXPECT_EQ(e.byteOffset, c.errorOffset) << e.what();
        // The message has to state the offset too, not just the exception's field.
        EXPECT_NE(std::string(e.what()).find("offset " + std::to_string(c.errorOffset)),
                  std::string::npos)
            << e.what();
    }
    // A fresh decoder repeats the case. The offset must count from the start of the stream,
    // although each call sees a single byte.
    try {
        Decoder decoder(c.encoding);
        std::string text;
        for (char b : c.bytes) decoder.decode(std::string_view(&b, 1), text);
        decoder.finish(text);
        FAIL() << "no error when fed byte by byte";
    } catch (const DecodeError& e) {
        EXPECT_EQ(e.byteOffset, c.errorOffset) << e.what();
    }
}

// Offsets point at the first byte of the faulty sequence: "ab" before a refused four-byte code
// gives 2. Labels become test names, so they must be unique and use only letters, digits and
// underscores. Some literals are split after a hex escape because a following letter such as "a"
// would be read as another hex digit. Of two leading marks, utf-8-sig drops the first and keeps
// the second as U+FEFF.
INSTANTIATE_TEST_SUITE_P(
    Names, DecodeTable,
    ::testing::Values(
        DecodeCase{"gbk", "gbk", "\xC4\xE3\xBA\xC3", "你好"},
        DecodeCase{"gbk_upper_case", "GBK", "a\xC4\xE3", "a你"},
        DecodeCase{"gbk_lone_80_is_euro", "cp936", "1\x80", "1€"},
        DecodeCase{"gbk_only_two_byte", "gbk", "\x81\x40", "丂"},
        DecodeCase{"gbk_refuses_four_byte", "gbk", "ab\x81\x30\x81\x30", std::nullopt, 2},
        DecodeCase{"gbk_refuses_ff", "gbk", "ab\xFF", std::nullopt, 2},
        DecodeCase{"gb18030_four_byte", "gb18030", "\x81\x30\x81\x30", "\u0080"},
        DecodeCase{"gb18030_refuses_lone_80", "GB18030", "a\x80", std::nullopt, 1},
        DecodeCase{"gb18030_cp936_lone_80_is_euro", "gb18030-cp936", "\xC4\xE3\x80\x81\x30\x81\x30",
                   "你€\u0080"},
        DecodeCase{"gb18030_cp936_stays_strict", "GB18030_CP936", "a\xFF", std::nullopt, 1},
        DecodeCase{"gb18030_bad_trail_after_ascii", "gb18030", "ab\x81\x20z", std::nullopt, 2},
        // ICU reads the bytes after the bad lead again: only the lead is at the offset.
        DecodeCase{"gb18030_bad_four_byte_code", "gb18030", "a\xD7\x32\n", std::nullopt, 1},
        DecodeCase{"gb2312", "gb2312", "\xC4\xE3", "你"},
        DecodeCase{"gb2312_refuses_gbk_only", "gb2312", "a\x81\x40", std::nullopt, 1},
        DecodeCase{"gb2312_refuses_80", "euc-cn", "a\x80", std::nullopt, 1},
        DecodeCase{"utf8_keeps_bom", "utf-8",
                   "\xEF\xBB\xBF"
                   "a",
                   "\uFEFFa"},
        DecodeCase{"utf8sig_drops_bom", "utf-8-sig",
                   "\xEF\xBB\xBF"
                   "a",
                   "a"},
        DecodeCase{"utf8sig_names_like_python", "UTF_8_SIG", "\xEF\xBB\xBF\xEF\xBB\xBF", "\uFEFF"},
        DecodeCase{"utf8sig_without_bom", "utf-8-sig", "ab", "ab"},
        DecodeCase{"utf8_invalid", "utf8", "a\xC3\x28", std::nullopt, 1},
        DecodeCase{"utf8_surrogate", "utf-8", "ab\xED\xA0\x80", std::nullopt, 2},
        DecodeCase{"utf8_cut_at_end", "utf-8", "ab\xE4\xBD", std::nullopt, 2},
        DecodeCase{"utf8_four_byte", "utf-8", "\xF0\x9F\x98\x80", "\U0001F600"},
        DecodeCase{"big5", "big5", "\xA4\xA4", "中"},
        DecodeCase{"shift_jis", "shift_jis", "\x82\xA0", "あ"},
        // Every byte below 0x80 keeps its ASCII meaning in the East Asian code pages, as
        // Windows and Python read them (ICU's own tables exchange three controls, and its
        // cp949 reads the backslash as a won sign).
        DecodeCase{"shift_jis_controls_are_ascii", "shift_jis", "\x1A\x1C\x7F\\", "\x1A\x1C\x7F\\"},
        DecodeCase{"cp932_controls_are_ascii", "cp932", "\x7F\x82\xA0\x1A", "\x7Fあ\x1A"},
        DecodeCase{"cp949_backslash", "cp949", "C:\\\xC7\xD1", "C:\\한"},
        DecodeCase{"uhc_extension_and_controls", "uhc", "\x81\x41\x1A\x7F", "갂\x1A\x7F"},
        DecodeCase{"utf16_bom", "utf-16",
                   std::string("\xFF\xFE"
                               "a\0",
                               4),
                   "a"},
        DecodeCase{"utf16le_pair", "utf-16le", std::string("\x3D\xD8\x00\xDE", 4), "\U0001F600"},
        DecodeCase{"utf16_cut", "utf-16le", std::string("a\0b", 3), std::nullopt, 2},
        DecodeCase{"utf16_unpaired_lead", "utf-16be", std::string("\0a\xDB\xDB\xDB\xDB", 6),
                   std::nullopt, 2},
        DecodeCase{"ascii_strict", "ascii", "a\x80", std::nullopt, 1},
        DecodeCase{"latin1", "latin1", "\xE9", "é"}),
    [](const auto& param) { return std::string(param.param.label); });

// The counterpart for encoding: either bytes or the character that cannot be encoded. badIndex
// counts characters, not UTF-8 bytes, so an emoji after one Chinese character is at 1, although it
// starts at byte 3.
struct EncodeCase {
    const char* label;
    const char* encoding;
    std::string text;
    std::optional<std::string> bytes;  // expected bytes, or
    char32_t badCharacter = 0;         // the character of the EncodeError
    std::uint64_t badIndex = 0;
};

class EncodeTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTable, StrictEncoding) {
    const EncodeCase& c = GetParam();
    if (c.bytes) {
        EXPECT_EQ(encodeFromUtf8(c.text, c.encoding), *c.bytes);
        return;
    }
    try {
        encodeFromUtf8(c.text, c.encoding);
        FAIL() << "no error";
    } catch (const EncodeError& e) {
        EXPECT_EQ(e.character, c.badCharacter) << e.what();
        EXPECT_EQ(e.charIndex, c.badIndex) << e.what();
        // The message must name the character in the same form as codePointName.
        EXPECT_NE(std::string(e.what()).find(codePointName(c.badCharacter)), std::string::npos);
    }
}

// The same character can pass in one encoding and fail in a related one: the euro sign is 0x80 in
// gbk but an error in gb2312, and the zero-width space fails in gbk but has a four-byte code in
// gb18030. The last case fixes that encodeFromUtf8 adds no mark for utf-8-sig, unlike the Encoder
// in the tests below.
INSTANTIATE_TEST_SUITE_P(
    Names, EncodeTable,
    ::testing::Values(
        EncodeCase{"gbk", "gbk", "a你", "a\xC4\xE3"},
        EncodeCase{"gbk_euro_as_80", "GBK", "€", "\x80"},
        EncodeCase{"gbk_zero_width_space_is_error", "gbk", "ab\u200B", std::nullopt, 0x200B, 2},
        EncodeCase{"gbk_emoji_is_error", "gbk", "你\U0001F600", std::nullopt, 0x1F600, 1},
        EncodeCase{"gb2312", "gb2312", "你", "\xC4\xE3"},
        EncodeCase{"gb2312_refuses_gbk_only", "gb2312", "a丂", std::nullopt, 0x4E02, 1},
        EncodeCase{"gb2312_refuses_euro", "gb2312", "€", std::nullopt, 0x20AC, 0},
        EncodeCase{"gb2312_refuses_c1", "gb2312", "\u0080", std::nullopt, 0x80, 0},
        EncodeCase{"gb18030_everything", "gb18030", "\u200B", "\x81\x36\xA4\x37"},
        EncodeCase{"gb18030_four_byte", "gb18030", "\u0080", "\x81\x30\x81\x30"},
        EncodeCase{"shift_jis_controls_are_ascii", "shift_jis", "\x1A\x1C\x7Fあ",
                   "\x1A\x1C\x7F\x82\xA0"},
        EncodeCase{"cp949_backslash", "cp949", "\\한", "\\\xC7\xD1"},
        EncodeCase{"shift_jis_zero_width_space", "shift_jis", "\u200B", std::nullopt, 0x200B, 0},
        EncodeCase{"latin1", "latin1", "é", "\xE9"},
        EncodeCase{"ascii_strict", "us-ascii", "aé", std::nullopt, 0xE9, 1},
        EncodeCase{"utf8_no_bom", "utf-8", "a", "a"},
        EncodeCase{"utf8sig_whole_buffer_no_bom", "utf-8-sig", "a", "a"}),
    [](const auto& param) { return std::string(param.param.label); });

// The mark waits for the first real output: an empty call leaves the string empty, and the second
// letter brings no further mark.
TEST(Encoder, Utf8SigWritesOneBomBeforeTheFirstByte) {
    Encoder encoder("utf-8-sig");
    std::string bytes;
    encoder.encode("", bytes);
    EXPECT_EQ(bytes, "");
    encoder.encode("a", bytes);
    encoder.encode("b", bytes);
    encoder.finish(bytes);
    EXPECT_EQ(bytes,
              "\xEF\xBB\xBF"
              "ab");
}

TEST(Encoder, Utf8SigWritesItsBomIntoAnEmptyOutput) {
    Encoder encoder("utf-8-sig");
    std::string bytes;
    encoder.encode("", bytes);
    // With no text written before it, finish has to supply the mark itself, unless the encoder was
    // told to omit it.
    encoder.finish(bytes);
    EXPECT_EQ(bytes, "\xEF\xBB\xBF");
    Encoder omitting("utf-8-sig", ByteOrderMark::Omit);
    std::string none;
    omitting.finish(none);
    EXPECT_EQ(none, "");
}

TEST(Encoder, Utf8WritesNoBom) {
    Encoder encoder("utf-8");
    std::string bytes;
    encoder.encode("a", bytes);
    encoder.finish(bytes);
    EXPECT_EQ(bytes, "a");
}

// The first character takes three UTF-8 bytes and the cut falls after two, so the encoder must
// hold them until the next call. The split character still counts once: the two Chinese characters
// are 0 and 1, "x" is 2, and the refused one is 3.
TEST(Encoder, CharacterCutBetweenCallsAndIndexCountsEarlierCalls) {
    Encoder encoder("gbk");
    std::string bytes;
    std::string text = "你好";
    encoder.encode(text.substr(0, 2), bytes);
    encoder.encode(text.substr(2), bytes);
    EXPECT_EQ(bytes, "\xC4\xE3\xBA\xC3");
    try {
        encoder.encode("x\u200B", bytes);
        FAIL() << "no error";
    } catch (const EncodeError& e) {
        EXPECT_EQ(e.charIndex, 3u);
    }
}

// Malformed input is told apart from a character the target lacks. The second line shows that
// UTF-8 to UTF-8 is validated as well, not just copied.
TEST(Encoder, InvalidUtf8InputIsADecodeError) {
    EXPECT_THROW(encodeFromUtf8("a\xFF", "gbk"), DecodeError);
    EXPECT_THROW(encodeFromUtf8("a\xFF", "utf-8"), DecodeError);
}

// The lead byte arrives in the first chunk and the error appears in the second, yet the offset
// must be 3, where the code began. The reported bytes join the held byte with the first of the new
// chunk.
TEST(Decoder, GbkFourByteCodeSpanningChunks) {
    Decoder decoder("gbk");
    std::string text;
    decoder.decode("abc\x81", text);
    try {
        decoder.decode("\x30\x81\x30", text);
        FAIL() << "no error";
    } catch (const DecodeError& e) {
        EXPECT_EQ(e.byteOffset, 3u);
        EXPECT_EQ(e.bytes, "\x81\x30");
    }
}

TEST(Decoder, ErrorOffsetCountsEarlierChunks) {
    Decoder decoder("utf-8");
    std::string text;
    decoder.decode(std::string(1000, 'a'), text);
    try {
        decoder.decode("bb\xFF", text);
        FAIL() << "no error";
    } catch (const DecodeError& e) {
        // 1000 bytes from the first call plus the two letters before the bad byte.
        EXPECT_EQ(e.byteOffset, 1002u);
        EXPECT_NE(std::string(e.what()).find("0xFF"), std::string::npos) << e.what();
    }
}

// Each repetition is 8 bytes: a two-byte code, a comma, a four-byte code and a line end. The chunk
// size 4093 is odd, so successive cuts move through all eight positions; the first falls after 5
// bytes, in the middle of the four-byte code. The 400000 bytes take 98 chunks, the last one
// shorter.
TEST(Decoder, LargeGb18030InputMatchesWhole) {
    std::string bytes;
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        bytes += "\xC4\xE3,\x81\x30\x81\x30\n";
        expected += "你,\u0080\n";
    }
    Decoder decoder("gb18030");
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 4093) {
        decoder.decode(std::string_view(bytes).substr(i, 4093), text);
    }
    decoder.finish(text);
    EXPECT_EQ(text, expected);
}

// Decoder, Encoder and isKnownEncoding must agree on what is unknown, and the exception must carry
// the name exactly as it was given. The second list checks that accepted names may vary in letter
// case.
TEST(Names, UnknownNamesAreRefusedWithTheName) {
    for (const char* name : {"", "no-such-encoding", "字符编码", "  "}) {
        try {
            Decoder decoder(name);
            FAIL() << name;
        } catch (const UnknownEncoding& e) {
            EXPECT_EQ(e.name, name);
        }
        EXPECT_THROW(Encoder encoder(name), UnknownEncoding) << name;
        EXPECT_FALSE(isKnownEncoding(name)) << name;
    }
    for (const char* name : {"gbk", "GB2312", "utf-8-sig", "Utf8", "big5", "windows-1252"}) {
        EXPECT_TRUE(isKnownEncoding(name)) << name;
    }
}

}  // namespace
}  // namespace tabulon::text
