/*
 * Opens a workbook through libzip and hands out its entries as decompressed, checked byte streams.
 * The constructor turns away compound files, reads the entries' extents, opens the archive,
 * refuses entries that overlap and then indexes the names. A caller goes from a part name to an
 * index with find() and from there to a stream with open(). Streams read through the archive's
 * libzip handle, so they must be finished with before the archive is destroyed.
 */
#include "package/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/byte_buffer.h"
#include "base/xlsx_error.h"
#include "package/compound_file.h"
#include "package/raw_inflate.h"
#include "package/zip_extents.h"
#include "regular_file.h"

namespace tabulon::xlsx {
namespace {

constexpr std::size_t input_chunk = 256 * 1024;

std::string zipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

std::string methodName(std::uint16_t method) {
    switch (method) {
        case ZIP_CM_DEFLATE64:
            return "Deflate64";
        case ZIP_CM_BZIP2:
            return "bzip2";
        case ZIP_CM_LZMA:
            return "LZMA";
        case ZIP_CM_XZ:
            return "xz";
        case 93:
            return "Zstandard";
        default:
            return "method " + std::to_string(method);
    }
}

// Decompressed bytes of one entry, from its raw (still compressed) bytes as libzip gives them.
class EntryStream final : public ByteSource {
  public:
    EntryStream(zip* archive, std::uint64_t index, const zip_stat_t& stat)
        : expected_size_(stat.size),
          expected_crc_(stat.crc),
          stored_(stat.comp_method == ZIP_CM_STORE) {
        if (!stored_) inflater_ = makeRawInflater();
        // Asks libzip for the bytes as stored, since inflating and the CRC are done here. If this
        // fails the constructor throws and the destructor does not run, so zip_fclose() does not
        // meet a null file.
        file_ = zip_fopen_index(archive, index, ZIP_FL_COMPRESSED);
        if (!file_)
            throw XlsxError(ErrorKind::corrupt_archive,
                            "cannot read entry: " + zipErrorText(zip_get_error(archive)));
    }
    ~EntryStream() override { zip_fclose(file_); }
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    std::size_t read(char* out, std::size_t capacity) override {
        if (done_ || capacity == 0) return 0;
        auto* dest = reinterpret_cast<std::uint8_t*>(out);
        std::size_t produced = 0;
        // Returning 0 tells the caller that the entry has ended, so a step that took input but
        // gave no output must be followed by another.
        while (produced == 0 && !done_) {
            // Refills once the last piece is wholly used. After the input has ended the inflater
            // is still called with nothing, to let out what it holds back.
            if (in_pos_ == in_end_ && !input_ended_) fillInput();
            if (stored_) {
                // A stored entry of 10 bytes comes out whole in a first large enough read; the
                // second finds the input at its end, copies 0 bytes, verifies and returns 0.
                const std::size_t n = std::min(capacity, in_end_ - in_pos_);
                std::memcpy(dest, input_.data() + in_pos_, n);
                in_pos_ += n;
                crc_ = crc32Update(crc_, dest, n);
                produced = n;
                if (in_pos_ == in_end_ && input_ended_) done_ = true;
            } else {
                const auto step =
                    inflater_->inflate(input() + in_pos_, in_end_ - in_pos_, dest, capacity);
                in_pos_ += step.consumed;
                produced = step.produced;
                // The deflate data marks its own end, so this does not wait for the input to run
                // out.
                if (step.finished) {
                    done_ = true;
                } else if (produced == 0 && step.consumed == 0 && in_pos_ == in_end_ &&
                           input_ended_) {
                    // All input is used and the step moved nothing, so further calls could not
                    // make progress either.
                    throw XlsxError(ErrorKind::corrupt_archive, "compressed data ends too soon");
                }
            }
            total_ += produced;
            // Tested after each step, so an entry that unpacks to more than it declares stops at
            // the first excess piece, before that piece is returned.
            if (total_ > expected_size_)
                throw XlsxError(ErrorKind::crc_mismatch,
                                "entry is larger than its recorded size of " +
                                    std::to_string(expected_size_) + " bytes");
        }
        // Earlier pieces have been handed out by now, so the caller can count on the data once it
        // has read to the end without an exception.
        if (done_) verify();
        return produced;
    }

  private:
    void fillInput() {
        const zip_int64_t n = zip_fread(file_, input_.data(), input_.size());
        if (n < 0) {
            // libzip checks the CRC of stored entries itself, even when asked for raw bytes.
            zip_error_t* error = zip_file_get_error(file_);
            if (zip_error_code_zip(error) == ZIP_ER_CRC)
                throw XlsxError(ErrorKind::crc_mismatch, "CRC-32 mismatch");
            throw XlsxError(ErrorKind::corrupt_archive,
                            "cannot read entry: " + zipErrorText(error));
        }
        in_pos_ = 0;
        in_end_ = static_cast<std::size_t>(n);
        // Both positions are 0 by now, so the input counts as empty from here on.
        if (n == 0) input_ended_ = true;
    }

    const std::uint8_t* input() const {
        return reinterpret_cast<const std::uint8_t*>(input_.data());
    }

    void verify() const {
        if (total_ != expected_size_)
            throw XlsxError(ErrorKind::crc_mismatch, "entry holds " + std::to_string(total_) +
                                                         " bytes, recorded size is " +
                                                         std::to_string(expected_size_));
        // The inflater keeps the CRC of its own output; for stored entries read() has added it up
        // in crc_.
        const std::uint32_t crc = stored_ ? crc_ : inflater_->crc32();
        if (crc != expected_crc_) throw XlsxError(ErrorKind::crc_mismatch, "CRC-32 mismatch");
    }

    zip_file_t* file_ = nullptr;
    std::unique_ptr<RawInflater> inflater_;
    ByteBuffer input_{input_chunk};
    // The unread input is input_[in_pos_, in_end_).
    std::size_t in_pos_ = 0;
    std::size_t in_end_ = 0;
    bool input_ended_ = false;
    bool done_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t expected_size_;
    std::uint32_t expected_crc_;
    std::uint32_t crc_ = 0;
    bool stored_;
};

}  // namespace

// Applied both to the names put into the index and to those looked up, so that the two meet:
// "\XL\Workbook.xml" and "xl/workbook.xml" give the same key. Just ASCII letters are lowered; a
// name of slashes alone becomes empty.
std::string ZipArchive::normalizedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    const auto first = out.find_first_not_of('/');
    out.erase(0, first == std::string::npos ? out.size() : first);
    return out;
}

ZipArchive::ZipArchive(const std::filesystem::path& path) {
    std::string cause;
    std::FILE* fp = files::openRegularFileForReading(path, cause);
    if (!fp) throw XlsxError(ErrorKind::cannot_open, "cannot open the file: " + cause);
    std::array<unsigned char, 8> head{};
    const std::size_t got = std::fread(head.data(), 1, head.size(), fp);
    // A file of fewer than 8 bytes skips this test and is left for libzip to refuse.
    if (got == head.size() && isCompoundFileSignature(head.data())) {
        const bool encrypted = compoundFileHoldsEncryptedPackage(fp);
        std::fclose(fp);
        if (encrypted)
            throw XlsxError(ErrorKind::password_protected,
                            "the workbook is password protected (encrypted)");
        throw XlsxError(ErrorKind::not_a_workbook,
                        "an OLE compound file (such as an old-format XLS workbook), not an XLSX "
                        "workbook");
    }
    // Read while the file is still in this function's hands. The rewind afterwards undoes the
    // moves made by the signature test and this call.
    const std::optional<std::vector<ZipExtent>> extents = readZipExtents(fp);
    std::rewind(fp);

    zip_error_t error;
    zip_error_init(&error);
    // From success on, the source owns fp and closes it when freed; on failure fp is still ours to
    // close.
    zip_source_t* source = zip_source_filep_create(fp, 0, -1, &error);
    if (!source) {
        std::fclose(fp);
        const std::string text = zipErrorText(&error);
        zip_error_fini(&error);
        throw XlsxError(ErrorKind::cannot_open, "cannot read the file: " + text);
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        const int code = zip_error_code_zip(&error);
        // Code and text are copied out before zip_error_fini(), which releases what the error
        // holds.
        const std::string text = zipErrorText(&error);
        // A failed open leaves the source with the caller; freeing it closes the file as well.
        // After a successful open the archive owns it.
        zip_source_free(source);
        zip_error_fini(&error);
        throw XlsxError(
            code == ZIP_ER_NOZIP ? ErrorKind::not_a_workbook : ErrorKind::corrupt_archive,
            code == ZIP_ER_NOZIP ? "not a zip archive, so not an XLSX workbook"
                                 : "damaged zip archive: " + text);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // Done after opening, because the test compares the number of extents with libzip's entry
    // count and takes the names for its message from the archive.
    if (const std::optional<std::string> damage = overlapDamage(extents)) {
        // A constructor that throws runs no destructor, so the archive has to be released here.
        zip_discard(archive_);
        archive_ = nullptr;
        throw XlsxError(ErrorKind::corrupt_archive, "damaged zip archive: " + *damage);
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        // Raw names are the bytes as stored, without libzip converting their encoding.
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name) index_by_name_.emplace(normalizedName(name), static_cast<std::uint64_t>(i));
    }
}

std::optional<std::string> ZipArchive::overlapDamage(
    const std::optional<std::vector<ZipExtent>>& extents) const {
    // The counts must agree because positions in `extents` are used as libzip indexes for the
    // names below.
    if (!extents || extents->size() != entryCount()) return "its central directory cannot be read";
    const auto overlap = overlappingEntries(*extents);
    if (!overlap) return std::nullopt;
    return "the entries \"" + entryName(overlap->first) + "\" and \"" + entryName(overlap->second) +
           "\" share bytes of the file";
}

ZipArchive::~ZipArchive() {
    if (archive_) zip_discard(archive_);
}

std::optional<std::uint64_t> ZipArchive::find(std::string_view part_name) const {
    const auto it = index_by_name_.find(normalizedName(part_name));
    if (it == index_by_name_.end()) return std::nullopt;
    return it->second;
}

std::uint64_t ZipArchive::entryCount() const {
    return static_cast<std::uint64_t>(zip_get_num_entries(archive_, 0));
}

std::string ZipArchive::entryName(std::uint64_t index) const {
    const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
    return name ? name : "";
}

std::uint64_t ZipArchive::recordedSize(std::uint64_t index) const {
    zip_stat_t stat;
    // A failed lookup gives 0, the same as an empty entry.
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) return 0;
    return stat.size;
}

std::uint64_t ZipArchive::sizeBound(std::uint64_t index) const {
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) return 0;
    // Deflate cannot expand data by more than about 1032 to 1. An entry of 100 compressed bytes
    // that claims 1 GB is therefore bounded at 103200 bytes, which keeps a false size from being
    // taken at its word.
    constexpr std::uint64_t deflate_ratio = 1032;
    // Here the product would overflow, so the recorded size is the bound.
    if (stat.comp_size > UINT64_MAX / deflate_ratio) return stat.size;
    return std::min(stat.size, stat.comp_size * deflate_ratio);
}

std::unique_ptr<ByteSource> ZipArchive::open(std::uint64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0)
        throw XlsxError(ErrorKind::corrupt_archive,
                        "cannot read entry: " + zipErrorText(zip_get_error(archive_)));
    constexpr zip_uint64_t needed =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    // libzip marks which fields it filled in; the tests below and the stream's own checks need
    // these four.
    if ((stat.valid & needed) != needed)
        throw XlsxError(ErrorKind::corrupt_archive, "entry lacks its size, method or CRC");
    // Comes before the method test, so that an encrypted entry is reported as password protected
    // whatever its compression.
    if (stat.encryption_method != ZIP_EM_NONE)
        throw XlsxError(ErrorKind::password_protected,
                        "the workbook is password protected (encrypted zip entries)");
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
        throw XlsxError(ErrorKind::unsupported_compression,
                        "unsupported compression: " + methodName(stat.comp_method));
    return std::make_unique<EntryStream>(archive_, index, stat);
}

}  // namespace tabulon::xlsx
