#include "output_file.h"

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "live_temporaries.h"
#include "process_end.h"

namespace tabulon::output {

namespace {

constexpr int kNameAttempts = 16;
// Leaves room for the prefix, the random part and the suffix within a file name's 255 bytes.
constexpr std::size_t kMaxNameBytesKept = 200;

std::string utf8Of(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path fromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The final name, cut on a character boundary where it is long.
std::string keptName(const std::filesystem::path& target) {
    std::string name = utf8Of(target.filename());
    if (name.size() <= kMaxNameBytesKept) return name;
    std::size_t cut = kMaxNameBytesKept;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::string randomPart() {
    static thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string text(16, '0');
    for (char& c : text) {
        c = kHex[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target)
    : target_(std::move(target)), handle_(noHandle()) {
    const std::string name = keptName(target_);
    for (int attempt = 0;; ++attempt) {
        temporary_ = target_.parent_path() /
                     fromUtf8(".~" + name + "." + randomPart() + std::string(kTemporarySuffix));
        std::optional<SystemFailure> failure;
        {
            // Recorded before it exists, so that an interruption at any moment after its
            // creation removes it.
            const WorkInCreation creating;
            liveEntry_ = registerLiveTemporary(temporary_);
            failure = createNewFile(temporary_, handle_);
        }
        if (!failure) break;
        forgetLiveTemporary(liveEntry_);
        liveEntry_ = -1;
        if (!failure->alreadyExists || attempt + 1 == kNameAttempts) {
            done_ = true;
            throw OutputError(utf8Of(target_), OutputStep::Create, std::move(*failure));
        }
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(std::string_view bytes) {
    if (std::optional<SystemFailure> failure = writeAll(handle_, bytes))
        fail(OutputStep::Write, std::move(*failure));
}

std::filesystem::path OutputFile::pathForWriter() { return writerPath(handle_, temporary_); }

void OutputFile::commit() { finish().commit(target_); }

FinishedOutput OutputFile::finish() {
    closeHandle();
    FinishedOutput finished(temporary_, liveEntry_);
    liveEntry_ = -1;
    done_ = true;
    return finished;
}

void OutputFile::discard() noexcept {
    if (done_) return;
    done_ = true;
    if (handle_ != noHandle()) closeFile(handle_);
    handle_ = noHandle();
    removeFile(temporary_.c_str());
    forgetLiveTemporary(liveEntry_);
    liveEntry_ = -1;
}

void OutputFile::fail(OutputStep step, SystemFailure failure) {
    discard();
    throw OutputError(utf8Of(target_), step, std::move(failure));
}

void OutputFile::closeHandle() {
    if (handle_ == noHandle()) return;
    NativeHandle handle = handle_;
    handle_ = noHandle();
    if (std::optional<SystemFailure> failure = closeFile(handle))
        fail(OutputStep::Write, std::move(*failure));
}

FinishedOutput::FinishedOutput(std::filesystem::path temporary, int liveEntry)
    : temporary_(std::move(temporary)), liveEntry_(liveEntry), pending_(true) {}

FinishedOutput::~FinishedOutput() { discard(); }

FinishedOutput::FinishedOutput(FinishedOutput&& other) noexcept
    : temporary_(std::move(other.temporary_)),
      liveEntry_(std::exchange(other.liveEntry_, -1)),
      pending_(std::exchange(other.pending_, false)) {}

FinishedOutput& FinishedOutput::operator=(FinishedOutput&& other) noexcept {
    if (this != &other) {
        discard();
        temporary_ = std::move(other.temporary_);
        liveEntry_ = std::exchange(other.liveEntry_, -1);
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

void FinishedOutput::commit(const std::filesystem::path& target) {
    if (!pending_) throw std::logic_error("an output put in place twice");
    if (std::optional<SystemFailure> failure = replaceFile(temporary_, target)) {
        discard();
        throw OutputError(utf8Of(target), OutputStep::PutInPlace, std::move(*failure));
    }
    forgetLiveTemporary(liveEntry_);
    liveEntry_ = -1;
    pending_ = false;
}

void FinishedOutput::discard() noexcept {
    if (!pending_) return;
    pending_ = false;
    removeFile(temporary_.c_str());
    forgetLiveTemporary(liveEntry_);
    liveEntry_ = -1;
}

}  // namespace tabulon::output
