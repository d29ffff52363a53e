#include "detecting_decoder.h"

#include <algorithm>
#include <cstring>

#include "detect.h"
#include "detect_signs.h"
#include "window_detect.h"

namespace tabulon::text {

namespace {

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// True for a byte that ends the stretch read the same in every candidate: one of 0x80 and
// above, or a control character other than tab, line feed and carriage return (the low byte
// of a UTF-16 character, such as 0x10 of U+AC10).
bool opensWindow(unsigned char b) {
    return b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r');
}

// Where the first byte that opens the window lies (bytes.size() when none), looked for eight
// bytes at a time: a word without a byte below 0x20 or from 0x80 holds none.
std::size_t firstWindowByte(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((((word - kSpaces) | word) & kHighBits) == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k) {
            if (opensWindow(static_cast<unsigned char>(bytes[k]))) return k;
        }
    }
    while (i < bytes.size() && !opensWindow(static_cast<unsigned char>(bytes[i]))) ++i;
    return i;
}

std::size_t highBytesIn(std::string_view bytes) {
    return static_cast<std::size_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

// True when the whole file decodes in the encoding without Private Use, NUL or C1 control
// characters.
bool readsCleanly(std::string_view file, const std::string& encoding) {
    try {
        std::string text = decodeToUtf8(file, encoding);
        return !holdsPrivateUse(text) && !holdsControl(text, false);
    } catch (const DecodeError&) {
        return false;
    }
}

}  // namespace

ReadingPlan ReadingPlan::exactly(std::string encoding) {
    ReadingPlan plan;
    plan.encoding = std::move(encoding);
    return plan;
}

ReadingPlan detectedPlan(std::string_view firstBytes, const std::vector<std::string>& failed) {
    FirstBytesGuess guess = guessFromFirstBytes(firstBytes);
    const std::vector<std::string>& candidates = windowCandidates();
    if (guess.encoding && !contains(failed, *guess.encoding)) {
        // A byte-order mark, UTF-16 by its NUL bytes, UTF-8: read as the first look said.
        if (guess.decisive) return ReadingPlan::exactly(*guess.encoding);
        // A file shorter than the first look holds nothing more to see: its guess stands
        // when it reads the file cleanly.
        if (firstBytes.size() < kDetectionBytes && readsCleanly(firstBytes, *guess.encoding)) {
            return ReadingPlan::exactly(*guess.encoding);
        }
    }
    ReadingPlan plan;
    for (const std::string& name : candidates) {
        if (!contains(failed, name)) plan.allowed.push_back(name);
    }
    if (guess.encoding && !guess.decisive && !contains(failed, *guess.encoding)) {
        plan.preferred = *guess.encoding;
        // A charset that uchardet names and the window does not weigh (Cyrillic, Greek, ...)
        // stays the last resort, as the first look took it.
        if (!contains(candidates, *guess.encoding)) plan.allowed.push_back(*guess.encoding);
    }
    plan.watchPrivateUse = true;
    return plan;
}

ReadingPlan gb18030FallbackPlan() {
    ReadingPlan plan;
    plan.allowed = {kGb18030Cp936};
    plan.watchPrivateUse = true;
    return plan;
}

std::optional<std::vector<std::string>> readUntilClean(
    std::string_view firstBytes, const std::optional<std::string>& chosen,
    const std::function<void(const ReadingPlan&)>& read) {
    std::vector<std::string> failed;
    ReadingPlan plan = chosen ? ReadingPlan::exactly(*chosen) : detectedPlan(firstBytes, failed);
    // Every failure leaves one more encoding out, so the candidates run out; the bound only
    // guards against a reading that fails under a name the plans do not know.
    const std::size_t mostReadings = windowCandidates().size() + 2;
    while (failed.size() < mostReadings) {
        try {
            read(plan);
            return std::nullopt;
        } catch (const NoPlausibleReading& e) {
            failed.insert(failed.end(), e.tried.begin(), e.tried.end());
            return failed;
        } catch (const DecodeError& e) {
            failed.push_back(e.encoding);
        } catch (const ReadingFailed& e) {
            if (e.encoding.empty()) return failed;
            failed.push_back(e.encoding);
        }
        if (chosen && failed.size() > 1) return failed;
        plan = chosen ? gb18030FallbackPlan() : detectedPlan(firstBytes, failed);
    }
    return failed;
}

NoPlausibleReading::NoPlausibleReading(std::vector<std::string> triedEncodings)
    : std::runtime_error("no encoding reads the file cleanly"), tried(std::move(triedEncodings)) {}

ImplausibleReading::ImplausibleReading(std::string encodingName, std::uint64_t offset)
    : DecodeError(std::move(encodingName), offset, "", "Private Use character") {}

DetectingDecoder::DetectingDecoder(ReadingPlan plan) : plan_(std::move(plan)) {
    if (!plan_.encoding.empty()) decoder_.emplace(plan_.encoding);
}

std::string DetectingDecoder::encodingName() const {
    return decoder_ ? decoder_->encodingName() : std::string();
}

void DetectingDecoder::feed(std::string_view bytes, std::string& out) {
    std::size_t before = out.size();
    decoder_->decode(bytes, out);
    if (watching_ && holdsPrivateUse(std::string_view(out).substr(before))) {
        throw ImplausibleReading(decoder_->encodingName(), fed_);
    }
    fed_ += bytes.size();
}

void DetectingDecoder::decode(std::string_view bytes, std::string& out) {
    if (decoder_) {
        feed(bytes, out);
        return;
    }
    std::string start;
    if (!collecting_ && fed_ == 0) {
        // The file's first two bytes wait for each other: when either opens the window, it
        // opens at the file's start, where a UTF-16 reading begins ("J" and NUL).
        start = std::move(held_) + std::string(bytes);
        held_.clear();
        if (start.size() < 2) {
            held_ = std::move(start);
            return;
        }
        bytes = start;
    }
    if (!collecting_) {
        std::size_t ascii = firstWindowByte(bytes);
        if (fed_ == 0 && ascii < 2) ascii = 0;
        out.append(bytes.substr(0, ascii));
        fed_ += ascii;
        if (ascii == bytes.size()) return;
        bytes.remove_prefix(ascii);
        collecting_ = true;
    }
    window_.append(bytes);
    windowHighBytes_ += highBytesIn(bytes);
    if (window_.size() >= kWideWindowMaxBytes ||
        (window_.size() >= kWideWindowBytes && windowHighBytes_ >= kWideWindowHighBytes)) {
        decide(false, out);
    }
}

void DetectingDecoder::finish(std::string& out) {
    if (!held_.empty()) {  // a file of one byte
        collecting_ = true;
        window_ = std::move(held_);
        held_.clear();
    }
    if (!decoder_ && collecting_) decide(true, out);
    if (!decoder_) return;  // ASCII only, or nothing: read the same in every candidate
    std::size_t before = out.size();
    decoder_->finish(out);
    if (watching_ && holdsPrivateUse(std::string_view(out).substr(before))) {
        throw ImplausibleReading(decoder_->encodingName(), fed_);
    }
}

void DetectingDecoder::decide(bool endsWithFile, std::string& out) {
    WindowPlace place{fed_ == 0, endsWithFile, plan_.preferred};
    std::vector<std::string> readings = plausibleReadings(window_, place, plan_.allowed);
    if (readings.empty()) throw NoPlausibleReading(plan_.allowed);
    decoder_.emplace(readings.front());
    watching_ = plan_.watchPrivateUse && watchesPrivateUse(readings.front());
    std::string window = std::move(window_);
    window_.clear();
    collecting_ = false;
    feed(window, out);
}

}  // namespace tabulon::text
