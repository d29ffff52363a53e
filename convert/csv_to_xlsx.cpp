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

constexpr const char* kIllegalSheetName = "指定工作表名称包含非法字符(:\\/?[])";
constexpr const char* kSheetNameTooLong = "指定工作表名称不能超过31个字符!";
constexpr const char* kSheetNameApostrophe = "指定工作表名称不能以单引号开头或结尾!";
constexpr const char* kSheetNameNotUtf8 = "指定工作表名称不是有效的UTF-8文本!";
constexpr const char* kSheetNameControlCharacter =
    "指定工作表名称不能包含控制字符或U+FFFE、U+FFFF!";
constexpr const char* kEncodingWrong = "csv字符编码有误!";
constexpr const char* kEncodingUnreadable = "无法解析csv文件字符编码!";
constexpr const char* kSaveFailed = "保存失败,请检查文件是否被占用,或该xlsx文件是临时文件!";

// Ends the run at the file in work with this message.
struct RunEnd {
    std::string message;
    std::string cause = {};  // the system's words, where the message leaves them out
};

std::string withCause(const std::string& what, const std::string& subject,
                      const std::string& cause) {
    return what + subject + "\n" + cause;
}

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
fs::path outputPathFor(const std::string& input, const RunFolders& folders) {
    fs::path mirrored = mirroredPath(fsPath(input), folders);
    std::string name = utf8Text(fsPath(input).filename());
    fs::path output = mirrored.parent_path() / fsPath(replacedAll(name, ".csv", ".xlsx"));
    if (isSameFile(fsPath(input), output)) output = mirrored.parent_path() / fsPath(name + ".xlsx");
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
    return std::string(kEncodingUnreadable) + "\n" + file + "\n尝试过的编码: " + names;
}

std::string limitMessage(const SheetLimitError& error, const std::string& file) {
    switch (error.limit) {
        case SheetLimitError::Limit::Rows:
            return "文件超出xlsx工作表的行数上限(1048576行):\n" + file;
        case SheetLimitError::Limit::Columns:
            return "文件超出xlsx工作表的列数上限(16384列),第" + std::to_string(error.row) +
                   "行:\n" + file;
        case SheetLimitError::Limit::CellCharacters:
            break;
    }
    return "单元格文本超出xlsx的字符数上限(32767个字符),第" + std::to_string(error.row) + "行第" +
           std::to_string(error.column) + "列:\n" + file;
}

class FileConversion {
  public:
    FileConversion(const std::string& input, fs::path output, const CsvToXlsxOptions& options,
                   const std::string& delimiter, const std::string& encodingChoice, FileWork& work,
                   RowCounter& rows)
        : inputText_(input),
          input_(fsPath(input)),
          output_(std::move(output)),
          encodingChoice_(encodingChoice),
          title_(options.fixedSheetNameWanted ? options.fixedSheetName : std::string()),
          work_(work),
          rows_(rows) {
        parser_.delimiter = delimiter;
        // Memory guards: past these sizes the sheet's limits are exceeded for certain (a
        // UTF-16 unit takes at most three bytes of UTF-8).
        parser_.maxFieldBytes = workbook::kMaxCellCharacters * 3;
        parser_.maxFields = workbook::kMaxColumns;
        // The reader stops at the first record past the sheet's last row, so that a flood of
        // line ends costs no more than the rows a sheet can hold.
        parser_.maxRecords = workbook::kMaxRows;
    }

    // Converts the file and saves it whole under its temporary name; throws RunEnd.
    output::FinishedOutput run() {
        try {
            return convert();
        } catch (const csv::FileError& e) {
            throw RunEnd{withCause("无法读取文件:", inputText_, e.cause)};
        } catch (const workbook::WorkbookSaveError& e) {
            throw RunEnd{withWriteCause(kSaveFailed, e.fault, e.cause), e.cause};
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
            throw RunEnd{
                folderFailureText(kSaveFolderNotCreated, utf8Text(folder), error.message())};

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
            throw RunEnd{limitFailure.empty() ? unreadableMessage(inputText_, *tried)
                                              : limitFailure};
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
            throw RunEnd{kEncodingWrong};
        } catch (const csv::FileError& e) {
            throw RunEnd{kEncodingWrong, e.cause};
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

    std::string inputText_;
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
    std::optional<RunEnd> failure;
    std::int64_t rows = 0;
};

// Converts one file into `converted`, catching what ends the run at it.
void convertFile(const std::string& file, const CsvToXlsxOptions& options,
                 const RunFolders& folders, const std::string& delimiter,
                 const std::string& encodingChoice, FileWork& work, RowCounter& rows,
                 ConvertedFile& converted) {
    try {
        converted.wanted = outputPathFor(file, folders);
        converted.workbook =
            FileConversion(file, converted.wanted, options, delimiter, encodingChoice, work, rows)
                .run();
    } catch (const RunFailure& failure) {
        converted.failure = RunEnd{failure.text(), failure.cause()};
    } catch (const RunEnd& end) {
        converted.failure = end;
    } catch (const std::exception& e) {
        // Out of memory, or no thread to read ahead with: still named, and the run ends.
        converted.failure = RunEnd{withCause("无法转换文件:", file, e.what())};
    }
    converted.rows = rows.rows();
}

// Gives a converted workbook its name in this run; throws RunEnd when the rename fails.
fs::path commitFile(ConvertedFile& converted, RunOutputs& outputs) {
    if (converted.failure) throw *converted.failure;
    fs::path output = outputs.claim(converted.wanted);
    try {
        converted.workbook->commit(output);
    } catch (const output::OutputError& e) {
        throw RunEnd{withWriteCause(kSaveFailed, e.fault(), e.systemMessage()), e.systemMessage()};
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
            return kIllegalSheetName;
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

RunOutcome runCsvToXlsx(const CsvToXlsxOptions& options, RunHost& host) {
    RunOutcome outcome;
    if (!checkFolders(options.sourceFolder, options.saveFolder, host)) return outcome;
    if (options.fixedSheetNameWanted) {
        if (auto problem = fixedSheetNameRefusal(options.fixedSheetName)) {
            host.showMessage(kErrTitle, *problem);
            return outcome;
        }
    }
    std::string delimiter = delimiterFor(options.delimiterChoice, options.otherDelimiter);
    if (delimiter.empty()) {
        host.showMessage(kErrTitle, kEmptyDelimiter);
        return outcome;
    }
    const RunFolders folders = absoluteFolders(options.sourceFolder, options.saveFolder);
    std::vector<std::string> files;
    try {
        files = runInputs(options.inputs, folders, {"csv"}, host);
    } catch (const RunFailure& failure) {
        host.showMessage(failure.title(), failure.text());
        return outcome;
    }
    std::string encodingChoice = trimWhiteSpace(options.encoding);
    RunOutputs outputs;
    std::vector<std::optional<ConvertedFile>> converted(files.size());

    std::optional<RunEnd> ending;  // what ended the run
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
            fileEnd.outputs.push_back(utf8Text(commitFile(file, outputs)));
        } catch (const RunEnd& end) {
            fileEnd.status = FileStatus::Failed;
            fileEnd.cause = withSystemCause(end.message, end.cause);
            host.fileFinished(index, fileEnd);
            ending = end;
            return false;
        }
        host.fileFinished(index, fileEnd);
        ++outcome.converted;
        converted[index].reset();
        return true;
    };
    steps.drop = [&](std::size_t index) { converted[index].reset(); };

    auto start = std::chrono::steady_clock::now();
    if (!runPool(files.size(), {filesAtOnce(options.jobs, files.size()), usableCores()}, steps)) {
        // Shown once the files after it are gone: the box may wait for the user.
        host.showFailure(kErrTitle, ending->message, ending->cause);
        return outcome;
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    host.setStatus(endMessage(outcome.converted, elapsed.count()));
    outcome.completed = true;
    return outcome;
}

}  // namespace tabulon
