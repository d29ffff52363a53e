#pragma once
// Strict text encoders and decoders by encoding name. A byte sequence that is invalid in the
// encoding, or a character that the encoding cannot represent, is an error, never replaced
// or dropped.
//
// Names are matched as ICU and Python match them: case-insensitive, with '-', '_' and ' '
// ignored. Our own table comes first:
//   utf-8-sig                  UTF-8; a leading byte-order mark is dropped on decode and
//                              written on encode (by the streaming Encoder)
//   utf-8 (utf8, u8, cp65001)  UTF-8; a leading byte-order mark is kept as U+FEFF
//   gbk (cp936, ms936, 936, windows-936)
//                              decoded as GB18030 restricted to GBK: one- and two-byte codes
//                              only (a four-byte GB18030 code is an error), and a lone 0x80
//                              read as U+20AC as Windows does; encoded through Windows' code
//                              page 936 (U+20AC becomes 0x80)
//   gb2312 (euc-cn, gb2312-80, gb2312-1980, chinese, csiso58gb231280, iso-ir-58)
//                              as gbk, further restricted to the EUC-CN byte ranges of
//                              GB 2312: ASCII, or a lead byte A1-A9 or B0-F7 and a trail byte
//                              A1-FE, in both directions
//   gb18030 (gb18030-2000)     ICU's GB18030
//   gb18030-cp936              GB18030 that also reads a lone 0x80 as U+20AC, so that it
//                              accepts every file that Windows' code page 936 reads (the
//                              reading that detection and the second pass of a CSV use)
// Every other name goes to ICU's alias table (big5, shift_jis, utf-16, latin1, ...).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tabulon::text {

// GB18030 as Windows' code page 936 reads GBK (a lone 0x80 is U+20AC): the Chinese reading
// that encoding detection names and the CSV reader's second pass uses.
inline constexpr const char* kGb18030Cp936 = "gb18030-cp936";

// The name is not an encoding that we or ICU know.
struct UnknownEncoding : std::runtime_error {
    explicit UnknownEncoding(std::string encodingName);
    std::string name;
};

// A byte sequence at byteOffset (counted from the start of the input) is not valid text in
// the encoding, or the input ends inside a character.
struct DecodeError : std::runtime_error {
    DecodeError(std::string encodingName, std::uint64_t offset, std::string_view badBytes,
                std::string_view cause);
    std::string encoding;
    std::uint64_t byteOffset;
    std::string bytes;  // the offending bytes, raw
};

// A character (the charIndex-th code point of the input, from 0) has no representation in the
// encoding.
struct EncodeError : std::runtime_error {
    EncodeError(std::string encodingName, char32_t badCharacter, std::uint64_t index);
    std::string encoding;
    char32_t character;
    std::uint64_t charIndex;
};

// "U+200B" (at least four hex digits, upper case).
std::string codePointName(char32_t character);

// Decodes a whole buffer to UTF-8, strictly.
std::string decodeToUtf8(std::string_view bytes, std::string_view encodingName);

// Encodes a whole UTF-8 buffer, strictly; writes no "utf-8-sig" byte-order mark.
std::string encodeFromUtf8(std::string_view utf8, std::string_view encodingName);

// True when the name is one that we or ICU know.
bool isKnownEncoding(std::string_view encodingName);

class Codec;  // the converter state behind Decoder and Encoder

// Streaming strict decoder: feed the input in chunks of any size (a character may be cut
// between two chunks), then finish.
class Decoder {
  public:
    explicit Decoder(std::string_view encodingName);  // throws UnknownEncoding
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Appends the UTF-8 text of the complete characters of bytes to out.
    void decode(std::string_view bytes, std::string& out);
    // Ends the input; a character still cut is a DecodeError.
    void finish(std::string& out);

    const std::string& encodingName() const;

  private:
    std::unique_ptr<Codec> codec_;
};

enum class ByteOrderMark { Write, Omit };

// Streaming strict encoder from UTF-8. With ByteOrderMark::Write, "utf-8-sig" output begins
// with EF BB BF as soon as the first byte is written, and an output that ends empty is the
// mark alone (finish writes it), so every file in that encoding starts with one. Encodings
// whose ICU converter writes a mark of its own (utf-16, utf-32) do so before their first
// character.
class Encoder {
  public:
    explicit Encoder(std::string_view encodingName, ByteOrderMark mark = ByteOrderMark::Write);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Appends the encoded bytes of utf8 to out; a UTF-8 character may be cut between calls.
    // Invalid UTF-8 input is a DecodeError (encoding "utf-8"); an unrepresentable character
    // is an EncodeError.
    void encode(std::string_view utf8, std::string& out);
    // Ends the input.
    void finish(std::string& out);

    const std::string& encodingName() const;

  private:
    std::unique_ptr<Codec> codec_;
};

}  // namespace tabulon::text
