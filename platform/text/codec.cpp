#include "codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "utf8_stream.h"

namespace tabulon::text {

namespace {

// The bytes 81 30 give "0x81 0x30". The loop variable is unsigned so that bytes from 0x80 up are
// not sign-extended when passed to snprintf; the longest piece, " 0xFF", takes six bytes with its
// terminator.
std::string hexBytes(std::string_view bytes) {
    std::string text;
    for (unsigned char b : bytes) {
        char piece[8];
        std::snprintf(piece, sizeof piece, "%s0x%02X", text.empty() ? "" : " ", b);
        text += piece;
    }
    return text;
}

}  // namespace

UnknownEncoding::UnknownEncoding(std::string encodingName)
    : std::runtime_error("unknown encoding \"" + encodingName + "\""),
      name(std::move(encodingName)) {}

// The base class is initialized before the members, so the message is built while `encodingName`
// still holds its text; the move into `encoding` comes after.
DecodeError::DecodeError(std::string encodingName, std::uint64_t offset, std::string_view badBytes,
                         std::string_view cause)
    : std::runtime_error(std::string(cause) + " in " + encodingName + " at byte offset " +
                         std::to_string(offset) + " (" + hexBytes(badBytes) + ")"),
      encoding(std::move(encodingName)),
      byteOffset(offset),
      bytes(badBytes) {}

EncodeError::EncodeError(std::string encodingName, char32_t badCharacter, std::uint64_t index)
    : std::runtime_error("character " + codePointName(badCharacter) + " (character " +
                         std::to_string(index) + " of the text) cannot be encoded in " +
                         encodingName),
      encoding(std::move(encodingName)),
      character(badCharacter),
      charIndex(index) {}

// Pads to at least four digits and grows beyond that: 0x41 gives "U+0041", 0x1F600 gives
// "U+1F600".
std::string codePointName(char32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

namespace {

enum class Kind { Utf8, Utf8Sig, Gbk, Gb2312, Gb18030, Gb18030Cp936, Cp949, Icu };

struct Resolved {
    Kind kind;
    std::string icuName;  // empty for the UTF-8 kinds, which we handle ourselves
};

// The name as ICU and Python compare names: lower case, without '-', '_' and ' '.
std::string normalizedName(std::string_view name) {
    // "UTF-8-SIG" becomes "utf8sig". Letters are lowered by hand for ASCII alone, so the result
    // does not depend on the locale.
    std::string key;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

struct NameEntry {
    std::string_view key;
    Kind kind;
};

constexpr std::array kOwnNames{
    NameEntry{"utf8sig", Kind::Utf8Sig},
    NameEntry{"utf8", Kind::Utf8},
    NameEntry{"u8", Kind::Utf8},
    NameEntry{"cp65001", Kind::Utf8},
    NameEntry{"gbk", Kind::Gbk},
    NameEntry{"cp936", Kind::Gbk},
    NameEntry{"ms936", Kind::Gbk},
    NameEntry{"936", Kind::Gbk},
    NameEntry{"windows936", Kind::Gbk},
    NameEntry{"gb2312", Kind::Gb2312},
    NameEntry{"euccn", Kind::Gb2312},
    NameEntry{"gb231280", Kind::Gb2312},
    NameEntry{"gb23121980", Kind::Gb2312},
    NameEntry{"chinese", Kind::Gb2312},
    NameEntry{"csiso58gb231280", Kind::Gb2312},
    NameEntry{"isoir58", Kind::Gb2312},
    NameEntry{"csgb2312", Kind::Gb2312},
    NameEntry{"gb18030", Kind::Gb18030},
    NameEntry{"gb180302000", Kind::Gb18030},
    NameEntry{"gb18030cp936", Kind::Gb18030Cp936},
    // Windows' Korean code page, as Python names it; ICU's "cp949" is IBM's, which reads
    // 0x5C as U+20A9 WON SIGN instead of the backslash.
    NameEntry{"cp949", Kind::Cp949},
    NameEntry{"949", Kind::Cp949},
    NameEntry{"ms949", Kind::Cp949},
    NameEntry{"uhc", Kind::Cp949},
};

// Opening a converter is the test itself. U_SUCCESS also accepts ICU's warnings, which do not
// prevent the converter from being used.
bool icuKnows(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (converter != nullptr) ucnv_close(converter);
    return U_SUCCESS(status) && converter != nullptr;
}

std::optional<Resolved> resolve(std::string_view name) {
    std::string key = normalizedName(name);
    if (key.empty()) return std::nullopt;  // ICU would open its default converter for ""
    for (const NameEntry& entry : kOwnNames) {
        if (entry.key != key) continue;
        switch (entry.kind) {
            case Kind::Utf8:
            case Kind::Utf8Sig:
                return Resolved{entry.kind, ""};
            case Kind::Gb18030:
            case Kind::Gb18030Cp936:
                return Resolved{entry.kind, "gb18030"};
            case Kind::Cp949:
                return Resolved{entry.kind, "windows-949-2000"};
            default:
                return Resolved{entry.kind, ""};
        }
    }
    std::string icuName(name);
    if (!icuKnows(icuName)) return std::nullopt;
    return Resolved{Kind::Icu, icuName};
}

// GBK and GB 2312 decode through GB18030 and encode through Windows' code page 936; the ICU
// converters named gbk and gb2312 misread bytes 0x80-0xA0 and are not used.
const char* decoderIcuName(const Resolved& r) {
    // GB18030 accepts more than these two encodings do; checkGbRange() refuses the surplus. The
    // pointer returned below belongs to `r` and is valid only while `r` lives unchanged.
    if (r.kind == Kind::Gbk || r.kind == Kind::Gb2312) return "gb18030";
    return r.icuName.c_str();
}

const char* encoderIcuName(const Resolved& r) {
    if (r.kind == Kind::Gbk || r.kind == Kind::Gb2312) return "windows-936-2000";
    return r.icuName.c_str();
}

// The control characters that IBM's PC code pages exchange: they read 0x1A as U+001C, 0x1C as
// U+007F and 0x7F as U+001A. ICU's Shift_JIS (and every alias of Windows' code page 932) is
// such a table, while Windows and Python read these bytes as ASCII; a converter that
// exchanges them is put right around ICU, so that text keeps every byte's ASCII meaning.
constexpr std::array<UChar, 3> kPcControlBytes{0x1A, 0x1C, 0x7F};
constexpr std::array<UChar, 3> kPcControlSwapped{0x1C, 0x7F, 0x1A};

bool exchangesPcControls(const char* icuName) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* probe = ucnv_open(icuName, &status);
    if (U_FAILURE(status) || probe == nullptr) return false;
    std::array<UChar, 8> units{};
    const char bytes[] = {0x1A, 0x1C, 0x7F};
    std::int32_t count = ucnv_toUChars(probe, units.data(), static_cast<std::int32_t>(units.size()),
                                       bytes, 3, &status);
    ucnv_close(probe);
    return U_SUCCESS(status) && count == 3 &&
           std::equal(kPcControlSwapped.begin(), kPcControlSwapped.end(), units.begin());
}

// Maps each unit found in `from` to the unit at the same place in `to`.
void exchangeUnits(UChar* units, std::size_t count, const std::array<UChar, 3>& from,
                   const std::array<UChar, 3>& to) {
    for (std::size_t i = 0; i < count; ++i) {
        if (units[i] > 0x7F) continue;
        for (std::size_t k = 0; k < from.size(); ++k) {
            if (units[i] == from[k]) {
                units[i] = to[k];
                break;
            }
        }
    }
}

// The lead ranges leave a gap at AA-AF: B0 A1 passes, AA A1 fails on its lead and B0 40 on its
// trail. Decoding and encoding both use this test, so they accept the same pairs.
bool isGb2312Pair(std::uint8_t lead, std::uint8_t trail) {
    bool leadOk = (lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7);
    return leadOk && trail >= 0xA1 && trail <= 0xFE;
}

// What our callbacks saw of the last failure.
struct CallbackRecord {
    bool euroForLone80 = false;  // GBK: the lone byte 0x80 stands for U+20AC
    std::string badBytes;
    UConverterCallbackReason reason = UCNV_ILLEGAL;
    UChar32 badCodePoint = 0;
};

// Strict to-Unicode callback: every invalid or unmapped sequence stays an error, except the
// lone 0x80 of GBK.
void U_CALLCONV strictToUnicode(const void* context, UConverterToUnicodeArgs* args,
                                const char* codeUnits, int32_t length,
                                UConverterCallbackReason reason, UErrorCode* status) {
    // The reasons up to UCNV_IRREGULAR are conversion failures; the larger values are notices
    // about the converter's life and carry no bad bytes to record.
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to do
    auto* record = static_cast<CallbackRecord*>(const_cast<void*>(context));
    if (record->euroForLone80 && length == 1 && static_cast<std::uint8_t>(codeUnits[0]) == 0x80) {
        *status = U_ZERO_ERROR;
        // The status had to be cleared first: ICU's write function does nothing when it is handed
        // a failure. With the status left at success, conversion goes on after the byte.
        const UChar euro = 0x20AC;
        ucnv_cbToUWriteUChars(args, &euro, 1, 0, status);
        return;
    }
    // `status` is left as ICU set it, which makes ucnv_toUnicode stop and return the failure. The
    // bytes are copied because `codeUnits` is ICU's own buffer.
    record->badBytes.assign(codeUnits, static_cast<std::size_t>(length));
    record->reason = reason;
}

// Strict from-Unicode callback. ICU's own STOP callback clears the error for unassigned
// default-ignorable characters (U+200B, U+FEFF, ...), silently dropping them; ours keeps
// every failure an error.
void U_CALLCONV strictFromUnicode(const void* context, UConverterFromUnicodeArgs*, const UChar*,
                                  int32_t, UChar32 codePoint, UConverterCallbackReason reason,
                                  UErrorCode*) {
    if (reason > UCNV_IRREGULAR) return;
    auto* record = static_cast<CallbackRecord*>(const_cast<void*>(context));
    // As in the other direction, the untouched status stops the conversion; encodeIcu() then reads
    // the code point from the record.
    record->badCodePoint = codePoint;
    record->reason = reason;
}

// Reserves three bytes per unit, the most a single unit needs (a surrogate pair takes four for its
// two units), and trims the rest at the end. The unsafe macros check neither bounds nor pairing,
// so `text` must not end in a lead surrogate; appendUnits() holds such a unit back.
void appendUtf8(const UChar* text, std::size_t length, std::string& out) {
    std::size_t start = out.size();
    out.resize(start + length * 3);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
    std::size_t written = 0;
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT_UNSAFE(text, i, c);
        U8_APPEND_UNSAFE(target, written, c);
    }
    out.resize(start + written);
}

constexpr std::size_t kUnitsPerRound = 1 << 16;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

// The state of one conversion direction: our UTF-8 path, or an ICU converter with our
// callbacks and, for GBK and GB 2312, the byte-range restriction that GB18030 lacks.
class Codec {
  public:
    Codec(std::string_view name, bool encoding, ByteOrderMark mark)
        : name_(name), writeBom_(mark == ByteOrderMark::Write) {
        std::optional<Resolved> resolved = resolve(name);
        if (!resolved) throw UnknownEncoding(std::string(name));
        kind_ = resolved->kind;
        if (kind_ == Kind::Utf8 || kind_ == Kind::Utf8Sig) return;
        UErrorCode status = U_ZERO_ERROR;
        converter_ =
            ucnv_open(encoding ? encoderIcuName(*resolved) : decoderIcuName(*resolved), &status);
        if (U_FAILURE(status) || converter_ == nullptr) throw UnknownEncoding(std::string(name));
        record_.euroForLone80 = kind_ == Kind::Gbk || kind_ == Kind::Gb18030Cp936;
        pcControlsExchanged_ =
            exchangesPcControls(encoding ? encoderIcuName(*resolved) : decoderIcuName(*resolved));
        if (encoding) {
            ucnv_setFromUCallBack(converter_, strictFromUnicode, &record_, nullptr, nullptr,
                                  &status);
        } else {
            ucnv_setToUCallBack(converter_, strictToUnicode, &record_, nullptr, nullptr, &status);
        }
    }

    ~Codec() {
        // Closing makes ICU call the callbacks once more with a close notice. `record_` still
        // exists then, as members are destroyed after this body.
        if (converter_ != nullptr) ucnv_close(converter_);
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    const std::string& name() const { return name_; }

    void decode(std::string_view bytes, bool last, std::string& out) {
        if (converter_ == nullptr) {
            std::size_t before = out.size();
            utf8_.feed(bytes, last, [&out](std::string_view piece) { out += piece; });
            // The mark is looked for where this call's output begins, so text already in `out` is
            // not touched. A chunk that yields no output leaves `atStart_` set, and the test waits
            // for the next one. Only one mark is removed; a second one is text.
            if (kind_ == Kind::Utf8Sig && atStart_ && out.size() > before) {
                if (std::string_view(out).substr(before, 3) == kUtf8Bom) out.erase(before, 3);
                atStart_ = false;
            }
            return;
        }
        // The range check runs over the whole chunk before ICU sees it. If it finds something, ICU
        // gets just the bytes before that point, without the end flag, so that it does not report
        // them as cut off. An ICU error among them is thrown from decodeIcu() and wins, being the
        // earlier one.
        std::optional<DecodeError> restriction = checkGbRange(bytes);
        std::size_t usable = restriction ? restrictionLimit_ : bytes.size();
        decodeIcu(bytes.substr(0, usable), last && !restriction, out);
        if (restriction) throw *restriction;
    }

    void encode(std::string_view utf8, bool last, std::string& out) {
        if (converter_ == nullptr) {
            // The mark goes out just before the first text, or at the closing call if there was
            // none; `atStart_` keeps it from being written twice.
            utf8_.feed(utf8, last, [this, &out](std::string_view piece) {
                writeBomOnce(out);
                out += piece;
            });
            // Every "utf-8-sig" output holds the mark, an empty one included.
            if (last) writeBomOnce(out);
            return;
        }
        // Units are gathered for one call at a time, and starting from zero also drops what a call
        // that threw left behind. `feed` may deliver several pieces, which line up behind one
        // another.
        unitCount_ = 0;
        utf8_.feed(utf8, last, [this](std::string_view piece) {
            // UTF-16 never needs more units than UTF-8 has bytes.
            units_.resize(static_cast<std::size_t>(unitCount_) + piece.size());
            // Fetched again for each piece, since the resize may have moved the storage. The
            // unsafe macros below rely on each piece being valid UTF-8 made of whole characters.
            UChar* units = units_.data();
            const auto* s = reinterpret_cast<const std::uint8_t*>(piece.data());
            auto n = static_cast<std::int32_t>(piece.size());
            for (std::int32_t i = 0; i < n;) {
                UChar32 c;
                U8_NEXT_UNSAFE(s, i, c);
                U16_APPEND_UNSAFE(units, unitCount_, c);
            }
        });
        encodeIcu(last, out);
    }

  private:
    void writeBomOnce(std::string& out) {
        if (kind_ == Kind::Utf8Sig && writeBom_ && atStart_) out += kUtf8Bom;
        atStart_ = false;
    }

    // For GBK and GB 2312, finds the first byte sequence that is valid GB18030 but outside
    // the named encoding; sets restrictionLimit_ to the bytes of this chunk that come before
    // it (ICU reports errors that lie before it first).
    std::optional<DecodeError> checkGbRange(std::string_view bytes) {
        if (kind_ != Kind::Gbk && kind_ != Kind::Gb2312) return std::nullopt;
        // Walks the bytes as single bytes and pairs. `pendingLead_` is -1 at a character's start
        // and otherwise holds a lead byte awaiting its trail, possibly from the chunk before.
        // Example, GBK bytes 41 81 30 in a first chunk: 41 stands alone, 81 becomes the lead at
        // offset 1, and the digit 30 marks a four-byte code. The limit is then 2 - 1 = 1, so ICU
        // gets the 41 and the error names offset 1.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            auto b = static_cast<std::uint8_t>(bytes[i]);
            std::uint64_t offset = bytesIn_ + i;
            if (pendingLead_ < 0) {
                if (b == 0x80 && kind_ == Kind::Gb2312) {
                    restrictionLimit_ = i;
                    return DecodeError(name_, offset, bytes.substr(i, 1), "byte not in GB 2312");
                }
                if (b >= 0x81 && b <= 0xFE) {
                    pendingLead_ = b;
                    leadOffset_ = offset;
                }
                continue;
            }
            auto lead = static_cast<std::uint8_t>(pendingLead_);
            pendingLead_ = -1;
            std::string pair{static_cast<char>(lead), static_cast<char>(b)};
            // A lead from this chunk sits directly before `i`. One from an earlier chunk has
            // already gone to ICU, so nothing of this chunk may follow it.
            std::size_t limit = leadOffset_ >= bytesIn_ ? i - 1 : 0;
            if (b >= 0x30 && b <= 0x39) {
                restrictionLimit_ = limit;
                return DecodeError(name_, leadOffset_, pair,
                                   "four-byte GB18030 code, not in " + displayFamily());
            }
            if (kind_ == Kind::Gb2312 && !isGb2312Pair(lead, b)) {
                restrictionLimit_ = limit;
                return DecodeError(name_, leadOffset_, pair, "two-byte code not in GB 2312");
            }
        }
        // Added only after the loop, because the offsets above are this chunk's start plus the
        // index within it.
        bytesIn_ += bytes.size();
        return std::nullopt;
    }

    std::string displayFamily() const { return kind_ == Kind::Gbk ? "GBK" : "GB 2312"; }

    // Feeds ICU until it has taken the whole chunk; an overflow merely means that the buffer is
    // full and another round is due. Text converted before a failure is already in `out` when the
    // error is thrown.
    void decodeIcu(std::string_view bytes, bool last, std::string& out) {
        const char* source = bytes.data();
        const char* sourceEnd = source + bytes.size();
        // The extra 16 units give ICU room even when the closing call passes no bytes but the
        // converter still has output to deliver.
        std::vector<UChar> buffer(std::min<std::size_t>(kUnitsPerRound, bytes.size() * 2 + 16));
        for (;;) {
            UChar* target = buffer.data();
            UErrorCode status = U_ZERO_ERROR;
            const char* before = source;
            ucnv_toUnicode(converter_, &target, buffer.data() + buffer.size(), &source, sourceEnd,
                           nullptr, last, &status);
            icuBytesIn_ += static_cast<std::uint64_t>(source - before);
            appendUnits(buffer.data(), static_cast<std::size_t>(target - buffer.data()), out);
            if (status == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_FAILURE(status)) {
                // Bytes after the bad sequence that ICU took from an earlier chunk wait in
                // the converter to be read again; they are not part of the offset.
                UErrorCode pendingStatus = U_ZERO_ERROR;
                auto pending = static_cast<std::uint64_t>(
                    std::max(0, ucnv_toUCountPending(converter_, &pendingStatus)));
                // ICU's source pointer stands behind the bad sequence, so its length is taken off
                // again: with 41 42 FF consumed, nothing pending and FF recorded, the offset is 3
                // - 0 - 1 = 2.
                std::uint64_t offset = icuBytesIn_ - pending - record_.badBytes.size();
                // After an unpaired surrogate cut between chunks ICU keeps one more byte aside,
                // uncounted; a UTF-16 or UTF-32 sequence always begins at a whole code unit.
                offset -= offset % codeUnitBytes();
                // The status is tested before the recorded reason, since none of ICU's callback
                // reasons stands for truncation.
                const char* cause = status == U_TRUNCATED_CHAR_FOUND
                                        ? "input ends inside a character"
                                    : record_.reason == UCNV_UNASSIGNED ? "unmapped byte sequence"
                                                                        : "invalid byte sequence";
                throw DecodeError(name_, offset, record_.badBytes, cause);
            }
            break;
        }
        // A lead surrogate held back by appendUnits() can no longer get its pair once the input
        // has ended.
        if (last && pendingSurrogate_ != 0) {
            throw DecodeError(name_, icuBytesIn_, "", "input ends inside a character");
        }
    }

    // For the encodings under `default` the result 1 makes the caller's rounding a no-op; for
    // UTF-16 an offset of 5 becomes 4, and for UTF-32 an offset of 10 becomes 8.
    std::uint64_t codeUnitBytes() const {
        switch (ucnv_getType(converter_)) {
            case UCNV_UTF16:
            case UCNV_UTF16_BigEndian:
            case UCNV_UTF16_LittleEndian:
                return 2;
            case UCNV_UTF32:
            case UCNV_UTF32_BigEndian:
            case UCNV_UTF32_LittleEndian:
                return 4;
            default:
                return 1;
        }
    }

    // UTF-16 from ICU to UTF-8; a lead surrogate at the end of one round waits for its pair.
    void appendUnits(UChar* units, std::size_t count, std::string& out) {
        if (count == 0) return;
        if (pcControlsExchanged_) exchangeUnits(units, count, kPcControlSwapped, kPcControlBytes);
        if (pendingSurrogate_ != 0) {
            UChar pair[2] = {pendingSurrogate_, units[0]};
            pendingSurrogate_ = 0;
            appendUtf8(pair, 2, out);
            ++units;
            --count;
        }
        if (count > 0 && U16_IS_LEAD(units[count - 1])) {
            pendingSurrogate_ = units[count - 1];
            --count;
        }
        appendUtf8(units, count, out);
    }

    void encodeIcu(bool last, std::string& out) {
        if (pcControlsExchanged_) {
            exchangeUnits(units_.data(), static_cast<std::size_t>(unitCount_), kPcControlBytes,
                          kPcControlSwapped);
        }
        const UChar* source = units_.data();
        const UChar* sourceEnd = source + unitCount_;
        // Room for the whole round (at most four bytes per unit, plus a byte-order mark), so
        // that a two-byte code is never split between rounds.
        std::vector<char> buffer(static_cast<std::size_t>(unitCount_) * 4 + 32);
        std::vector<int32_t> offsets(kind_ == Kind::Gb2312 ? buffer.size() : 0);
        for (;;) {
            char* target = buffer.data();
            UErrorCode status = U_ZERO_ERROR;
            const UChar* roundStart = source;
            ucnv_fromUnicode(converter_, &target, buffer.data() + buffer.size(), &source, sourceEnd,
                             offsets.empty() ? nullptr : offsets.data(), last, &status);
            std::size_t written = static_cast<std::size_t>(target - buffer.data());
            if (kind_ == Kind::Gb2312)
                checkGb2312Output(buffer.data(), written, offsets, roundStart);
            out.append(buffer.data(), written);
            if (status == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_FAILURE(status)) {
                auto consumed = static_cast<std::int32_t>(source - units_.data());
                std::int32_t badLength = U16_LENGTH(record_.badCodePoint);
                std::int32_t badStart = std::max(0, consumed - badLength);
                throw EncodeError(name_, static_cast<char32_t>(record_.badCodePoint),
                                  charsOut_ + codePointsBefore(badStart));
            }
            break;
        }
        charsOut_ += codePointsBefore(unitCount_);
        unitCount_ = 0;
    }

    std::uint64_t codePointsBefore(std::int32_t unitIndex) const {
        // Counts a surrogate pair as one character, so positions are in code points, not UTF-16
        // units.
        return static_cast<std::uint64_t>(u_countChar32(units_.data(), unitIndex));
    }

    // GB 2312 output is Windows 936 output restricted to ASCII and the EUC-CN ranges.
    void checkGb2312Output(const char* bytes, std::size_t count,
                           const std::vector<int32_t>& offsets, const UChar* roundStart) {
        for (std::size_t i = 0; i < count; ++i) {
            auto b = static_cast<std::uint8_t>(bytes[i]);
            if (b < 0x80) continue;
            // The euro sign is a case in point: code page 936 writes it as the single byte 80,
            // which GB 2312 lacks. A pair such as 81 40 fails too, as its lead lies outside the
            // ranges.
            bool ok = b != 0x80 && i + 1 < count &&
                      isGb2312Pair(b, static_cast<std::uint8_t>(bytes[i + 1]));
            if (!ok) {
                // ICU counts offsets from where the source stood at the start of the round, so
                // that start is added to get an index into `units_`.
                auto unit = static_cast<std::int32_t>(roundStart - units_.data()) + offsets[i];
                UChar32 c;
                U16_GET_UNSAFE(units_.data(), unit, c);
                throw EncodeError(name_, static_cast<char32_t>(c),
                                  charsOut_ + codePointsBefore(unit));
            }
            // Steps over the trail byte, which would otherwise be taken for the lead of another
            // pair.
            ++i;
        }
    }

    std::string name_;
    bool writeBom_;
    Kind kind_ = Kind::Icu;
    UConverter* converter_ = nullptr;
    CallbackRecord record_;
    bool pcControlsExchanged_ = false;
    Utf8Stream utf8_;
    bool atStart_ = true;
    // GBK / GB 2312 range check
    int pendingLead_ = -1;
    // Position of the pending lead byte in the whole input, not in the chunk; it is meaningful
    // only while or just after a lead is pending.
    std::uint64_t leadOffset_ = 0;
    std::uint64_t bytesIn_ = 0;
    // Holds a usable value only when checkGbRange() has just returned an error.
    std::size_t restrictionLimit_ = 0;
    // ICU decoding
    std::uint64_t icuBytesIn_ = 0;
    UChar pendingSurrogate_ = 0;
    // ICU encoding
    std::vector<UChar> units_;
    std::int32_t unitCount_ = 0;
    // Characters encoded by earlier, completed calls.
    std::uint64_t charsOut_ = 0;
};

}  // namespace tabulon::text

namespace tabulon::text {

// For a name outside the table this opens and closes an ICU converter, so it is not a mere lookup.
bool isKnownEncoding(std::string_view encodingName) { return resolve(encodingName).has_value(); }

Decoder::Decoder(std::string_view encodingName)
    : codec_(std::make_unique<Codec>(encodingName, false, ByteOrderMark::Omit)) {}
// Defaulted here, below the definition of Codec, because destroying one needs the complete type.
Decoder::~Decoder() = default;
void Decoder::decode(std::string_view bytes, std::string& out) {
    codec_->decode(bytes, false, out);
}
// Without this call an input that ends inside a character goes unreported.
void Decoder::finish(std::string& out) { codec_->decode({}, true, out); }
const std::string& Decoder::encodingName() const { return codec_->name(); }

Encoder::Encoder(std::string_view encodingName, ByteOrderMark mark)
    : codec_(std::make_unique<Codec>(encodingName, true, mark)) {}
Encoder::~Encoder() = default;
void Encoder::encode(std::string_view utf8, std::string& out) { codec_->encode(utf8, false, out); }
// Also lets ICU write what it still holds back, and gives an empty "utf-8-sig" text its mark if
// one was asked for.
void Encoder::finish(std::string& out) { codec_->encode({}, true, out); }
const std::string& Encoder::encodingName() const { return codec_->name(); }

std::string decodeToUtf8(std::string_view bytes, std::string_view encodingName) {
    Decoder decoder(encodingName);
    std::string text;
    // A first guess, not a bound: a two-byte GBK character usually takes three bytes in UTF-8, and
    // the string then grows.
    text.reserve(bytes.size());
    decoder.decode(bytes, text);
    decoder.finish(text);
    return text;
}

std::string encodeFromUtf8(std::string_view utf8, std::string_view encodingName) {
    // Even "utf-8-sig" yields no mark through this function; a caller that wants one uses Encoder
    // directly.
    Encoder encoder(encodingName, ByteOrderMark::Omit);
    std::string bytes;
    bytes.reserve(utf8.size());
    encoder.encode(utf8, bytes);
    encoder.finish(bytes);
    return bytes;
}

}  // namespace tabulon::text
