/*
 * Converts a list of workbooks to CSV files in two stages on a pool. A worker's convert step
 * writes the chosen sheets to temporaries and keeps them, with any RunFailure, in the slot at the
 * workbook's list index. The finish step then claims the output names, puts the files in place and
 * reports the result to the host. The sheet choice goes into a parallel slot in the take step,
 * which must come before convert for the same index. A RunFailure ends the run, and other standard
 * exceptions are turned into one at the entry point.
 */
#include "xlsx_to_csv.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "cell_range.h"
#include "messages.h"
#include "output_names.h"
#include "path_text.h"
#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_outputs.h"
#include "run_pool.h"
#include "sheet_to_csv.h"
#include "unicode_text.h"
#include "usable_cores.h"
#include "workbook.h"
#include "xlsx_failure.h"

namespace tabulon {

namespace {

// What the run reads once, at its start.
struct RunSettings {
    // Held by reference, so the caller's options must outlive the run; the other members are the
    // run's own values.
    const XlsxToCsvOptions& options;
    RunFolders folders;
    std::vector<std::string> areaTexts;
    std::string encoding;
};

std::vector<SheetListing> sheetListings(const xlsx::Workbook& book) {
    std::vector<SheetListing> listings;
    // Sheets that are not worksheets are listed too, which keeps each position equal to the
    // sheet's index in book.sheets(), where the chosen numbers are looked up.
    for (const auto& sheet : book.sheets())
        listings.push_back({sheet.title, sheet.kind == xlsx::SheetKind::worksheet});
    return listings;
}

// The sheets to convert, from the panel as it stood when the workbook was taken.
std::vector<std::size_t> chosenSheets(const xlsx::Workbook& book, const RunSettings& run,
                                      const SheetChoice& choice, const FailurePlace& place) {
    // Stays 1 in the other modes, where the typed number is not looked at and so cannot fail the
    // run.
    std::int64_t number = 1;
    if (choice.mode == SheetMode::ByNumber) {
        const auto typed = sheetNumber(choice.numberText);
        // Text that gives no number, and numbers below 1 such as "0", end the run here; no upper
        // limit is checked at this point.
        if (!typed || *typed < 1)
            throw RunFailure(failureText(sheetNumberWrongText(choice.numberText), place));
        number = *typed;
    }
    return chooseSheets(sheetListings(book), choice.mode, number, run.options.sheetName);
}

void createFolder(const std::filesystem::path& folder, FileWork& work) {
    std::error_code ec;
    work.createFolders(folder, ec);
    if (ec)
        throw RunFailure(
            folderFailureText(kSaveFolderNotCreated, files::utf8FromPath(folder), ec.message()));
}

// A sheet's CSV file written whole, waiting for its workbook's turn to take its name.
struct FinishedCsv {
    std::filesystem::path wanted;  // the name it is written for; a collision adds "_2", ...
    output::FinishedOutput file;
};

// A workbook converted on a worker: its finished sheets in order and how it ended.
struct ConvertedWorkbook {
    std::vector<FinishedCsv> sheets;
    // Stays false when the choice yields no sheet, which is how finish tells a skipped workbook
    // from a converted one.
    bool sheetChosen = false;
    std::optional<RunFailure> failure;  // the failure that ends the run at this workbook
    std::int64_t rows = 0;
};

// Converts one workbook into temporaries, counting its rows, up to its first failure.
void convertWorkbook(const std::filesystem::path& workbook, const RunSettings& run,
                     const SheetChoice& choice, FileWork& work, RowCounter& rows,
                     ConvertedWorkbook& converted) {
    const std::string workbookPath = files::utf8FromPath(workbook);  // for messages
    const FailurePlace place{workbookPath, {}, {}, {}};
    // Optional so that only the opening sits inside the try block while the book stays usable
    // after it.
    std::optional<xlsx::Workbook> book;
    try {
        book.emplace(workbook);
    } catch (const xlsx::XlsxError& e) {
        throw RunFailure(workbookFailureText(e, place));
    }
    const std::string fileName = files::utf8FromPath(workbook.filename());
    const std::filesystem::path saveFileDir = mirroredPath(workbook, run.folders).parent_path();
    const std::string stem = workbookStem(fileName);
    // Made before the sheets are chosen, so the folder exists even for a workbook that ends up
    // skipped.
    createFolder(saveFileDir, work);

    const std::vector<std::size_t> sheets = chosenSheets(*book, run, choice, place);
    const DateSystem dates = book->dateSystem();
    const bool areas = run.options.cellSelection == CellSelection::Areas;
    converted.sheetChosen = !sheets.empty();
    for (std::size_t sheet : sheets) {
        std::filesystem::path wanted =
            saveFileDir / files::pathFromUtf8(csvFileName(stem, book->sheets()[sheet].title,
                                                          run.options.withSheetTitle));
        output::FinishedOutput file =
            writeSheetCsv({*book, sheet, workbookPath, wanted, run.encoding,
                           areas ? &run.areaTexts : nullptr, dates, &rows, work.threads()});
        // Added only once the sheet is fully written: if the third sheet throws, the first two
        // stay in `converted` and are still put in place.
        converted.sheets.push_back({std::move(wanted), std::move(file)});
    }
}

// Puts the workbook's finished sheets in place in order, under the names this run gives them,
// into `end`; throws the failure that ends the run at this workbook.
void commitWorkbook(ConvertedWorkbook& converted, RunOutputs& outputs, FileEnd& end) {
    for (FinishedCsv& sheet : converted.sheets) {
        // Names are claimed here and not on the workers, so collision suffixes follow the order of
        // the finish calls, not which worker was faster.
        const std::filesystem::path output = outputs.claim(sheet.wanted);
        commitSheetCsv(sheet.file, output);
        // Recorded after the commit, so on a failure `end` lists just the files already in place.
        end.outputs.push_back(files::utf8FromPath(output));
    }
    // Thrown after the loop so that the sheets finished before the failure are kept.
    if (converted.failure) throw *converted.failure;
}

bool convertAll(const XlsxToCsvOptions& options, RunHost& host, RunOutcome& outcome) {
    checkFolders(options.sourceFolder, options.saveFolder);
    const RunFolders folders = absoluteFolders(options.sourceFolder, options.saveFolder);
    const std::vector<std::filesystem::path> workbooks =
        runInputs(options.inputs, folders, {"xlsx"}, host);
    if (options.sheetChoice().mode == SheetMode::ByName &&
        pellkit::include_excel_illegal_character(options.sheetName))
        throw RunFailure(kSheetNameIllegal);
    const RunSettings run{options, folders, splitCellRangeText(options.cellRangeText),
                          outputEncodingName(options.encoding)};
    RunOutputs outputs;
    // Sized once and not resized afterwards, so each worker can fill its own slot while others
    // fill theirs, and references into the slots stay valid.
    std::vector<std::optional<ConvertedWorkbook>> converted(workbooks.size());
    std::vector<SheetChoice> choices(workbooks.size());

    PoolSteps steps;
    steps.host = &host;
    steps.begin = [&](std::size_t index) { announceFileInWork(host, workbooks, index); };
    // Read again before every workbook: a change on the panel applies from the next one taken.
    steps.take = [&](std::size_t index) { choices[index] = options.sheetChoice(); };
    steps.convert = [&](std::size_t index, FileWork& work) {
        const ConversionSpan span(host, index);
        // The slot is filled before the work starts, so a failure and the sheets finished before
        // it have somewhere to stay.
        ConvertedWorkbook& book = converted[index].emplace();
        RowCounter rows(host, index, &work.stopFlag());
        try {
            convertWorkbook(workbooks[index], run, choices[index], work, rows, book);
        } catch (const RunFailure& failure) {
            // Stored, not thrown, so that the failure comes out in this workbook's finish step.
            book.failure = failure;
        }
        // Reached after a stored failure as well, so the rows counted up to it are still reported.
        book.rows = rows.rows();
    };
    steps.finish = [&](std::size_t index) {
        ConvertedWorkbook& book = *converted[index];
        FileEnd end;
        end.rows = book.rows;
        try {
            commitWorkbook(book, outputs, end);
        } catch (const RunFailure& failure) {
            end.status = FileStatus::Failed;
            end.cause = failure.textWithCause();
            // The host is told before the rethrow, because the call further down is not reached
            // then.
            host.fileFinished(index, end);
            throw;
        }
        if (book.sheetChosen) {
            // Counts workbooks, not sheets: three chosen sheets add 1. With none chosen the count
            // stays as it is and the run goes on.
            ++outcome.converted;
        } else {
            end.status = FileStatus::Skipped;
            end.cause = "no sheet chosen";
        }
        host.fileFinished(index, end);
        // Frees the workbook's results as soon as they are reported; `book` must not be used after
        // this.
        converted[index].reset();
        return true;
    };
    // Empties the slot without a commit, so none of its sheets claims a name.
    steps.drop = [&](std::size_t index) { converted[index].reset(); };

    const auto start = std::chrono::steady_clock::now();
    runPool(workbooks.size(), {filesAtOnce(options.jobs), usableCores()}, steps);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    host.setStatus(endMessage(outcome.converted, elapsed.count()));
    return true;
}

}  // namespace

std::string outputEncodingName(std::string_view typed) {
    // Trimmed before the comparison, so a placeholder with spaces around it still means "gbk"; any
    // other name, even an empty one, is returned without a check.
    std::string name = trimWhiteSpace(typed);
    return name == kEncodingPlaceholder ? "gbk" : name;
}

RunOutcome runXlsxToCsv(const XlsxToCsvOptions& options, RunHost& host) {
    return runUntilFailure(host, [&](RunOutcome& outcome) {
        try {
            return convertAll(options, host, outcome);
        } catch (const RunFailure&) {
            // Passed on unchanged, so its own text is shown and not the interrupted message.
            throw;
        } catch (const std::exception& e) {
            // The place is left empty because no particular workbook is known here.
            throw RunFailure(failureText(kConversionInterrupted, {}, e.what()));
        }
    });
}

}  // namespace tabulon
