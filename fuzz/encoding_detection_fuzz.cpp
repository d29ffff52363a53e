// libFuzzer target for encoding detection: outside bytes through the first bytes' guess, the
// window's readings and the detected readings of the whole file (readUntilClean). The first
// input byte picks the block size; the rest is the file. Besides crashes it checks that a
// reading taken yields valid UTF-8, that it is the file's strict reading in the encoding
// taken, and that the outcome does not depend on how the file is cut into blocks (a file
// shorter than the window is decided at its end either way).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec.h"
#include "detect.h"
#include "detecting_decoder.h"
#include "window_detect.h"

namespace {

using namespace tabulon::text;

struct Outcome {
    std::optional<std::string> text;  // nothing when refused
    std::string encoding;
};

Outcome read(std::string_view bytes, std::size_t blockSize) {
    Outcome outcome;
    std::string text;
    std::optional<std::vector<std::string>> tried = readUntilClean(
        bytes.substr(0, kDetectionBytes), std::nullopt, [&](const ReadingPlan& plan) {
            text.clear();
            DetectingDecoder decoder(plan);
            for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
                decoder.decode(bytes.substr(at, blockSize), text);
            }
            decoder.finish(text);
            outcome.encoding = decoder.encodingName();
        });
    if (!tried) outcome.text = std::move(text);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t blockSize = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::optional<std::string> guess = detectEncoding(bytes.substr(0, kDetectionBytes));
    if (guess && !isKnownEncoding(*guess)) std::abort();
    WindowPlace place{true, true, guess.value_or("")};
    for (const std::string& name : plausibleReadings(bytes, place, windowCandidates())) {
        decodeToUtf8(bytes, name);  // a plausible reading of the whole file decodes it
    }

    Outcome whole = read(bytes, bytes.size() + 1);
    Outcome cut = read(bytes, blockSize);
    if (whole.text != cut.text) std::abort();
    if (whole.text) {
        // Valid UTF-8, and the strict reading in the encoding taken (ASCII read the same in
        // every candidate).
        encodeFromUtf8(*whole.text, "utf-8");
        if (!whole.encoding.empty() && decodeToUtf8(bytes, whole.encoding) != *whole.text) {
            std::abort();
        }
    }
    return 0;
}
