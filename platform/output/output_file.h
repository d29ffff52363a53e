#pragma once
// One output file, written whole or not at all. It is built under a unique temporary name in
// the final file's folder, ".~<name>.<process id>-<machine><random>.tabulon-part" (a name that
// no conversion lists as an input, and that names its owner), and takes the final name in one
// rename once it is complete; a failure, or the end of the object without commit(), removes it. A
// symbolic link at the final name is replaced itself, never the file it points to. While it is in
// work the temporary is recorded for removal on an interruption (interrupt_cleanup.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "native_file.h"
#include "output_error.h"

namespace tabulon::output {

// The suffix of every temporary's name but those a spreadsheet application saves into.
inline constexpr std::string_view kTemporarySuffix = ".tabulon-part";

// The id of the process that made a temporary of this file name on this machine; nothing for
// any other name (another machine's temporary included).
std::optional<std::uint32_t> temporaryOwnerHere(const std::filesystem::path& fileName);

// How a temporary is named. Part: ".~<name>.<process id>-<machine><random>.tabulon-part" (the
// owner named, see above). Xlsx, for a file that a spreadsheet application saves into by name and
// that must keep to the application's path limits: ".~<name>.<8 hex digits>.xlsx"
// (".~a.xlsx.0123abcd.xlsx" for a.xlsx), 16 characters longer than the final name and ending in
// ".xlsx", an extension every application of the family knows (one may append it to a name that
// lacks it); it has no room for its owner, so a killed run's one is not recognised as abandoned.
enum class TemporaryForm { Part, Xlsx };

// True for a file name that one of the forms above gives.
bool isTemporaryName(std::string_view fileName);

// A temporary written whole and closed, waiting to be put in place: a run that converts several
// files at once puts their outputs in place in list order, under names it decides then. Until
// commit() it stays recorded for removal on an interruption; its end without commit() removes it.
class FinishedOutput {
  public:
    FinishedOutput() = default;
    ~FinishedOutput();
    FinishedOutput(FinishedOutput&& other) noexcept;
    FinishedOutput& operator=(FinishedOutput&& other) noexcept;

    // Renames the temporary onto `target`, which lies in the temporary's folder, replacing
    // what has that name. Throws OutputError (target, OutputStep::PutInPlace); the temporary is
    // gone either way.
    void commit(const std::filesystem::path& target);

    // Removes the temporary; never throws.
    void discard() noexcept;

    const std::filesystem::path& temporary() const { return temporary_; }

  private:
    friend class OutputFile;
    FinishedOutput(std::filesystem::path temporary, int liveEntry);

    std::filesystem::path temporary_;
    int liveEntry_ = -1;
    bool pending_ = false;
};

class OutputFile {
  public:
    // Creates the temporary. Throws OutputError (the final path, OutputStep::Create).
    explicit OutputFile(std::filesystem::path target, TemporaryForm form = TemporaryForm::Part);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes. Throws OutputError; the temporary stays until commit or discard.
    void write(std::string_view bytes);

    // The path for a writer that opens the temporary by name (native_file.h, writerPath); the
    // object's own write() is not used afterwards.
    std::filesystem::path pathForWriter();

    // Closes the temporary and renames it onto the final name. Throws OutputError; the
    // temporary is gone either way.
    void commit();

    // Closes the temporary and hands it on whole, to be put in place later. Throws OutputError
    // (OutputStep::Write); the temporary is gone then.
    FinishedOutput finish();

    // Removes the temporary (after a failure); never throws.
    void discard() noexcept;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

  private:
    [[noreturn]] void fail(OutputStep step, SystemFailure failure);
    void closeHandle();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    NativeHandle handle_;
    int liveEntry_ = -1;
    bool done_ = false;
};

}  // namespace tabulon::output
