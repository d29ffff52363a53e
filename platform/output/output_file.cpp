/*
 * Writes an output under a temporary name beside its target, so that the target changes only by a
 * final rename within one folder. OutputFile creates and fills the temporary; finish closes it and
 * hands its name and its live-table entry to a FinishedOutput, whose commit does the rename. The
 * duty to delete the file passes along with it, and whichever object still holds that duty when
 * destroyed removes the file. The Part form of the name also records the owning process, which
 * temporaryOwnerHere reads back in a later run.
 */
#include "output_file.h"

#include <charconv>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "live_temporaries.h"
#include "owner_process.h"
#include "path_text.h"
#include "process_end.h"

namespace tabulon::output {

namespace {

constexpr int kNameAttempts = 16;
// Leaves room for the prefix, the random part and the suffix within a file name's 255 bytes.
constexpr std::size_t kMaxNameBytesKept = 200;

// The final name, cut on a character boundary where it is long.
std::string keptName(const std::filesystem::path& target) {
    std::string name = files::utf8FromPath(target.filename());
    if (name.size() <= kMaxNameBytesKept) return name;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character fills bytes
    // 199 and 200, name[200] is its second byte, so the cut moves to 199 and the whole character
    // is dropped.
    std::size_t cut = kMaxNameBytesKept;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kMachineDigits = 4;
constexpr std::size_t kRandomDigits = 8;

// Writes the lowest digit first and drops what lies above `count` digits: 0x1a2b with 4 gives
// "b2a1". The texts are only compared, not turned back into numbers.
std::string hexDigits(std::uint64_t value, std::size_t count) {
    std::string text(count, '0');
    for (char& c : text) {
        c = kHexDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

// This machine's name as four hexadecimal digits (FNV-1a, cut to 16 bits): a folder shared
// with another machine holds temporaries whose owner this machine cannot ask about.
const std::string& machineTag() {
    static const std::string tag = [] {
        std::uint32_t hash = 2166136261u;
        for (char c : machineName()) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        // Only the low 16 bits are written, so the upper half is folded into them first:
        // 0x12345678 leaves 0x444c there.
        return hexDigits(hash ^ (hash >> 16), kMachineDigits);
    }();
    return tag;
}

std::string randomDigits() {
    // One generator per thread, so that threads creating outputs at once share no state and need
    // no lock.
    static thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }()};
    return hexDigits(generator(), kRandomDigits);
}

// "<process id>-<machine tag><random>": the owner, so that a later run can tell a temporary
// whose run was killed (kill -9, a power cut) from one still in work; the random digits keep
// the names of one process apart.
std::string uniquePart() {
    return std::to_string(currentProcessId()) + "-" + machineTag() + randomDigits();
}

constexpr std::string_view kXlsxExtension = ".xlsx";

std::string temporaryName(const std::string& name, TemporaryForm form) {
    if (form == TemporaryForm::Part)
        return ".~" + name + "." + uniquePart() + std::string(kTemporarySuffix);
    // This form records no process id, so no owner can be read back from it.
    return ".~" + name + "." + randomDigits() + std::string(kXlsxExtension);
}

bool isHexText(std::string_view text) {
    return text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

// The owner's process id and machine tag of a Part form's unique part, "<id>-<tag><random>".
struct PartOwner {
    std::uint32_t process = 0;
    std::string_view machine;
};

// Reads the name from its end, since the target's own name may hold dots and dashes:
// ".~a.b.412-9f3c01234567" plus the suffix gives process 412 and machine "9f3c". The machine is a
// view into `fileName`, which must outlive the result.
std::optional<PartOwner> partOwner(std::string_view fileName) {
    if (!fileName.starts_with(".~") || !fileName.ends_with(kTemporarySuffix)) return std::nullopt;
    const std::string_view rest = fileName.substr(0, fileName.size() - kTemporarySuffix.size());
    const std::size_t dot = rest.rfind('.');
    // A dot before position 2 is the one of the ".~" prefix, not a separator.
    if (dot == std::string_view::npos || dot < 2) return std::nullopt;
    const std::string_view unique = rest.substr(dot + 1);
    const std::size_t dash = unique.find('-');
    if (dash == std::string_view::npos || dash == 0 ||
        unique.size() - dash - 1 != kMachineDigits + kRandomDigits)
        return std::nullopt;
    PartOwner owner;
    const auto [end, error] = std::from_chars(unique.data(), unique.data() + dash, owner.process);
    // Refuses an id with other characters in it, or one too large for 32 bits.
    if (error != std::errc() || end != unique.data() + dash) return std::nullopt;
    const std::string_view digits = unique.substr(dash + 1);
    if (!isHexText(digits)) return std::nullopt;
    owner.machine = digits.substr(0, kMachineDigits);
    return owner;
}

// `text` ends in "." followed by `digits` lower-case hexadecimal digits.
bool endsInHexPart(std::string_view text, std::size_t digits) {
    // The length is tested first, as the index would otherwise wrap below zero.
    if (text.size() < digits + 1 || text[text.size() - digits - 1] != '.') return false;
    for (char c : text.substr(text.size() - digits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool isTemporaryName(std::string_view fileName) {
    if (!fileName.starts_with(".~")) return false;
    if (fileName.ends_with(kTemporarySuffix)) return partOwner(fileName).has_value();
    if (fileName.ends_with(kXlsxExtension))
        return endsInHexPart(fileName.substr(0, fileName.size() - kXlsxExtension.size()),
                             kRandomDigits);
    return false;
}

OutputFile::OutputFile(std::filesystem::path target, TemporaryForm form)
    : target_(std::move(target)), handle_(noHandle()) {
    const std::string name = keptName(target_);
    for (int attempt = 0;; ++attempt) {
        temporary_ = target_.parent_path() / files::pathFromUtf8(temporaryName(name, form));
        std::optional<SystemFailure> failure;
        {
            // Recorded before it exists, so that an interruption at any moment after its
            // creation removes it.
            const WorkInCreation creating;
            liveEntry_ = registerLiveTemporary(temporary_);
            failure = createNewFile(temporary_, handle_);
        }
        if (!failure) break;
        // An entry left behind would let an interruption delete a file that someone else has under
        // this name. The destructor does not run when the constructor throws, so it is released
        // here.
        forgetLiveTemporary(liveEntry_);
        liveEntry_ = -1;
        // Only a taken name is worth another try with new random digits; any other failure, or the
        // 16th taken name, ends the attempt.
        if (!failure->alreadyExists || attempt + 1 == kNameAttempts) {
            done_ = true;
            throw OutputError(files::utf8FromPath(target_), OutputStep::Create,
                              std::move(*failure));
        }
    }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::write(std::string_view bytes) {
    // A failed write also deletes the temporary, so the object cannot be written to afterwards.
    if (std::optional<SystemFailure> failure = writeAll(handle_, bytes))
        fail(OutputStep::Write, std::move(*failure));
}

std::filesystem::path OutputFile::pathForWriter() { return writerPath(handle_, temporary_); }

void OutputFile::commit() { finish().commit(target_); }

FinishedOutput OutputFile::finish() {
    // Comes first because closing can still report a write failure; that throws with the temporary
    // already removed and nothing handed over.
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
    // Forgotten after the removal, so that an interruption in between still finds the entry.
    forgetLiveTemporary(liveEntry_);
    liveEntry_ = -1;
}

void OutputFile::fail(OutputStep step, SystemFailure failure) {
    discard();
    throw OutputError(files::utf8FromPath(target_), step, std::move(failure));
}

void OutputFile::closeHandle() {
    // pathForWriter may have closed the handle already.
    if (handle_ == noHandle()) return;
    NativeHandle handle = handle_;
    // Cleared before closing: on a failure, fail calls discard, which would otherwise close the
    // same handle again.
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
        // An output still pending here is deleted before the other one takes its place.
        discard();
        temporary_ = std::move(other.temporary_);
        liveEntry_ = std::exchange(other.liveEntry_, -1);
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

void FinishedOutput::commit(const std::filesystem::path& target) {
    // pending_ is also false after a move, a discard or a failed commit.
    if (!pending_) throw std::logic_error("an output put in place twice");
    if (std::optional<SystemFailure> failure = replaceFile(temporary_, target)) {
        discard();
        throw OutputError(files::utf8FromPath(target), OutputStep::PutInPlace, std::move(*failure));
    }
    // Forgotten only after the rename: an interruption in between looks for the temporary's old
    // name and does not touch the target.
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

std::optional<std::uint32_t> temporaryOwnerHere(const std::filesystem::path& fileName) {
    const std::string name = files::utf8FromPath(fileName);
    const std::optional<PartOwner> owner = partOwner(name);
    // A process id means something only on the machine that gave it, so another tag yields no
    // owner.
    if (!owner || owner->machine != machineTag()) return std::nullopt;
    return owner->process;
}

}  // namespace tabulon::output
