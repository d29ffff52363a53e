#include "csv_to_xlsx.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "byte_file.h"
#include "codec.h"
#include "csv_errors.h"
#include "detect.h"
#include "detecting_decoder.h"
#include "messages.h"
#include "path_text.h"
#include "read_ahead_reader.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_outputs.h"
#include "run_pool.h"
#include "sheet_title.h"
#include "text_sheet_writer.h"
#include "unicode_text.h"
#include "usable_cores.h"
#include "window_detect.h"
#include "write_cause.h"

namespace tabulon {

namespace {

namespace fs = std::filesystem;
using workbook::SheetLimitError;
using workbook::TextSheetWriter;

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    if (a.lexically_normal() == b.lexically_normal()) return true;
    std::error_code ignored;
    return fs::equivalent(a, b, ignored);
}

// The workbook's path for an input: the mirrored folder and the name with every ".csv"
// replaced by ".xlsx". An input is never overwritten: when that path is the input itself (a
// name without ".csv" while the save folder is the source folder), ".xlsx" is appended.
fs::path outputPathFor(const fs::path& input, const RunFolders& folders) {
    fs::path mirrored = mirroredPath(input, folders);
    std::string name = files::utf8FromPath(input.filename());
    fs::path output =
        mirrored.parent_path() / files::pathFromUtf8(replacedAll(name, ".csv", ".xlsx"));
    if (isSameFile(input, output))
        output = mirrored.parent_path() / files::pathFromUtf8(name + ".xlsx");
    return output;
}

std::string readHead(const fs::path& path) {
    csv::ByteFile file(path, csv::ByteFile::Mode::Read);
    std::string head(text::kDetectionBytes, '\0');
    std::size_t size = 0;
    while (size < head.size()) {
        std::size_t count = file.read(head.data() + size, head.size() - size);
        if (count == 0) break;
        size += count;
    }
    head.resize(size);
    return head;
}

// The refusal of a file that no reading decodes cleanly, naming it and what was tried.
std::string unreadableMessage(const std::string& file, const std::vector<std::string>& tried) {
    std::vector<std::string> shown;
    std::string names;
    for (const std::string& name : tried) {
        std::string one = text::shownEncodingName(name);
        if (one.empty() || std::find(shown.begin(), shown.end(), one) != shown.end()) continue;
        names += (shown.empty() ? "" : ", ") + one;
        shown.push_back(one);
    }
    return encodingUnreadableText(file, names);
}

std::string limitMessage(const SheetLimitError& error, const std::string& file) {
    switch (error.limit) {
        case SheetLimitError::Limit::Rows:
            return rowLimitText(file);
        case SheetLimitError::Limit::Columns:
            return columnLimitText(error.row, file);
        case SheetLimitError::Limit::CellCharacters:
            break;
    }
    return cellTextLimitText(error.row, error.column, file);
}

class FileConversion {
  public:
    FileConversion(const fs::path& input, fs::path output, const CsvToXlsxOptions& options,
                   const std::string& delimiter, const std::string& encodingChoice, FileWork& work,
                   RowCounter& rows)
        : inputText_(files::utf8FromPath(input)),
          input_(input),
          output_(std::move(output)),
          encodingChoice_(encodingChoice),
          title_(options.fixedSheetNameWanted ? options.fixedSheetName : std::string()),
          work_(work),
          rows_(rows) {
        parser_.delimiter = delimiter;
        // Memory guards: past these sizes the sheet's limits are exceeded for certain (a
        // UTF-16 unit takes at most three bytes of UTF-8).
        parser_.maxFieldBytes = kMaxCellCharacters * 3;
        parser_.maxFields = kMaxColumns;
        // The reader stops at the first record past the sheet's last row, so that a flood of
        // line ends costs no more than the rows a sheet can hold.
        parser_.maxRecords = kMaxRows;
    }

    // Converts the file and saves it whole under its temporary name; throws RunFailure.
    output::FinishedOutput run() {
        try {
            return convert();
        } catch (const csv::FileError& e) {
            throw RunFailure(fileUnreadableText(inputText_, e.cause));
        } catch (const workbook::WorkbookSaveError& e) {
            throw RunFailure(withWriteCause(kCsvToXlsxSaveFailed, e.fault, e.cause), e.cause);
        }
    }

  private:
    // The file does not fit one sheet in the reading of this encoding; message names the
    // file and the limit.
    struct SheetOverflow {
        std::string message;
        std::string encoding;
    };

    output::FinishedOutput convert() {
        fs::path folder = output_.parent_path();
        std::error_code error;
        work_.createFolders(folder, error);
        if (error)
            throw RunFailure(folderFailureText(kSaveFolderNotCreated, files::utf8FromPath(folder),
                                               error.message()));

        // Each reading covers the whole file. A detected file is read in the first bytes'
        // guess when it settles the question, else in what a window from the first non-ASCII
        // byte chooses; a reading that fails (bad bytes, Private Use characters, or a sheet
        // limit: two GBK bytes read as two Latin characters widen a row) is followed by the
        // next plausible one. A chosen encoding is read exactly, then once more as GB18030
        // where that reads cleanly. A limit reached is the cause when no reading succeeds.
        std::string limitFailure;
        std::optional<std::string> chosen;
        if (!isDetectChoice(encodingChoice_)) chosen = encodingChoice_;
        std::optional<std::vector<std::string>> tried =
            text::readUntilClean(readHead(input_), chosen, [&](const text::ReadingPlan& plan) {
                try {
                    readPass(plan);
                } catch (const SheetOverflow& e) {
                    limitFailure = e.message;
                    throw text::ReadingFailed{e.encoding};
                }
            });
        if (tried) {
            throw RunFailure(limitFailure.empty() ? unreadableMessage(inputText_, *tried)
                                                  : limitFailure);
        }
        output::FinishedOutput saved = writer_->finish();
        writer_.reset();
        return saved;
    }

    // Reads the whole file into a new workbook (a previous pass's rows are discarded).
    void readPass(const text::ReadingPlan& plan) {
        writer_.reset();
        writer_.emplace(output_, title_, work_.threads());
        // Decoding and parsing run ahead on their own thread while this one writes the sheet.
        std::optional<csv::ReadAheadReader> reader;
        try {
            reader.emplace(input_, plan, parser_);
        } catch (const text::UnknownEncoding&) {
            throw RunFailure(kEncodingWrong);
        } catch (const csv::FileError& e) {
            throw RunFailure(kEncodingWrong, e.cause);
        }
        rows_.restartFrom(0);
        try {
            appendRows(*reader);
        } catch (const SheetLimitError& e) {
            throw SheetOverflow{limitMessage(e, inputText_), reader->stopAndNameEncoding()};
        }
    }

    void appendRows(csv::ReadAheadReader& reader) {
        std::vector<std::string_view> fields;
        try {
            while (reader.next(fields)) {
                writer_->appendRow(fields);
                rows_.add();
            }
        } catch (const csv::FieldTooLong& e) {
            throw SheetLimitError(SheetLimitError::Limit::CellCharacters, e.record, e.field);
        } catch (const csv::TooManyRecords& e) {
            throw SheetLimitError(SheetLimitError::Limit::Rows, e.record, 0);
        } catch (const csv::TooManyFields& e) {
            throw SheetLimitError(SheetLimitError::Limit::Columns, e.record, 0);
        }
    }

    std::string inputText_;  // for messages
    fs::path input_;
    fs::path output_;
    std::string encodingChoice_;
    std::string title_;
    csv::ParserOptions parser_;
    std::optional<TextSheetWriter> writer_;
    FileWork& work_;
    RowCounter& rows_;
};

// A file converted on a worker, waiting for its turn: its workbook whole under a temporary
// name, or what ended the run at it.
struct ConvertedFile {
    fs::path wanted;  // the name it is written for; a collision adds "_2", ...
    std::optional<output::FinishedOutput> workbook;
    std::optional<RunFailure> failure;
    std::int64_t rows = 0;
};

// Converts one file into `converted`, catching what ends the run at it.
void convertFile(const fs::path& file, const CsvToXlsxOptions& options, const RunFolders& folders,
                 const std::string& delimiter, const std::string& encodingChoice, FileWork& work,
                 RowCounter& rows, ConvertedFile& converted) {
    try {
        converted.wanted = outputPathFor(file, folders);
        converted.workbook =
            FileConversion(file, converted.wanted, options, delimiter, encodingChoice, work, rows)
                .run();
    } catch (const RunFailure& failure) {
        converted.failure = failure;
    } catch (const std::exception& e) {
        // Out of memory, or no thread to read ahead with: still named, and the run ends.
        converted.failure = RunFailure(fileNotConvertedText(files::utf8FromPath(file), e.what()));
    }
    converted.rows = rows.rows();
}

// Gives a converted workbook its name in this run; throws the failure that ends the run at it,
// or the rename's.
fs::path commitFile(ConvertedFile& converted, RunOutputs& outputs) {
    if (converted.failure) throw *converted.failure;
    fs::path output = outputs.claim(converted.wanted);
    try {
        converted.workbook->commit(output);
    } catch (const output::OutputError& e) {
        throw RunFailure(withWriteCause(kCsvToXlsxSaveFailed, e.fault(), e.systemMessage()),
                         e.systemMessage());
    }
    return output;
}

}  // namespace

std::optional<std::string> fixedSheetNameRefusal(const std::string& name) {
    const std::optional<workbook::SheetTitleProblem> problem = workbook::sheetTitleProblem(name);
    if (!problem) return std::nullopt;
    switch (*problem) {
        case workbook::SheetTitleProblem::NotUtf8:
            return kSheetNameNotUtf8;
        case workbook::SheetTitleProblem::IllegalCharacter:
            return kSheetNameIllegal;
        case workbook::SheetTitleProblem::TooLong:
            return kSheetNameTooLong;
        case workbook::SheetTitleProblem::Apostrophe:
            return kSheetNameApostrophe;
        case workbook::SheetTitleProblem::ControlCharacter:
            break;
    }
    return kSheetNameControlCharacter;
}

bool isDetectChoice(const std::string& encodingChoice) {
    return encodingChoice == kDetectEncoding || encodingChoice == kDetectEncodingAuto;
}

std::string delimiterFor(const std::string& choice, const std::string& otherText) {
    std::string value = trimWhiteSpace(choice);
    if (value == kDelimiterComma) return ",";
    if (value == kDelimiterSemicolon) return ";";
    if (value == kDelimiterTab) return "\t";
    if (value == kDelimiterSpace) return " ";
    if (value == kDelimiterOther) return otherText;
    throw std::invalid_argument("unknown delimiter choice: " + choice);
}

namespace {

bool convertAll(const CsvToXlsxOptions& options, RunHost& host, RunOutcome& outcome) {
    checkFolders(options.sourceFolder, options.saveFolder);
    if (options.fixedSheetNameWanted) {
        if (auto problem = fixedSheetNameRefusal(options.fixedSheetName))
            throw RunFailure(*problem);
    }
    std::string delimiter = delimiterFor(options.delimiterChoice, options.otherDelimiter);
    if (delimiter.empty()) throw RunFailure(kEmptyDelimiter);
    const RunFolders folders = absoluteFolders(options.sourceFolder, options.saveFolder);
    const std::vector<fs::path> files = runInputs(options.inputs, folders, {"csv"}, host);
    std::string encodingChoice = trimWhiteSpace(options.encoding);
    RunOutputs outputs;
    std::vector<std::optional<ConvertedFile>> converted(files.size());

    PoolSteps steps;
    steps.host = &host;
    steps.begin = [&](std::size_t index) { announceFileInWork(host, files, index); };
    steps.convert = [&](std::size_t index, FileWork& work) {
        const ConversionSpan span(host, index);
        RowCounter rows(host, index, &work.stopFlag());
        convertFile(files[index], options, folders, delimiter, encodingChoice, work, rows,
                    converted[index].emplace());
    };
    steps.finish = [&](std::size_t index) {
        ConvertedFile& file = *converted[index];
        FileEnd fileEnd;
        fileEnd.rows = file.rows;
        try {
            fileEnd.outputs.push_back(files::utf8FromPath(commitFile(file, outputs)));
        } catch (const RunFailure& failure) {
            // Shown once the files after it are gone: the box may wait for the user.
            fileEnd.status = FileStatus::Failed;
            fileEnd.cause = failure.textWithCause();
            host.fileFinished(index, fileEnd);
            throw;
        }
        host.fileFinished(index, fileEnd);
        ++outcome.converted;
        converted[index].reset();
        return true;
    };
    steps.drop = [&](std::size_t index) { converted[index].reset(); };

    auto start = std::chrono::steady_clock::now();
    runPool(files.size(), {filesAtOnce(options.jobs, files.size()), usableCores()}, steps);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    host.setStatus(endMessage(outcome.converted, elapsed.count()));
    return true;
}

}  // namespace

RunOutcome runCsvToXlsx(const CsvToXlsxOptions& options, RunHost& host) {
    return runUntilFailure(host,
                           [&](RunOutcome& outcome) { return convertAll(options, host, outcome); });
}

}  // namespace tabulon
