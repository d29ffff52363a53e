#include "xlsx_to_csv.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "cell_range.h"
#include "output_names.h"
#include "pellkit.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_outputs.h"
#include "sheet_to_csv.h"
#include "unicode_text.h"
#include "workbook.h"
#include "xlsx_failure.h"

namespace tabulon {

namespace {

// What the run reads once, at its start, and the outputs it has written.
struct RunSettings {
    const XlsxToCsvOptions& options;
    RunFolders folders;
    std::vector<std::string> areaTexts;
    std::string encoding;
    RunOutputs& outputs;
};

std::vector<std::string> listWorkbooks(const XlsxToCsvOptions& options, const RunFolders& folders) {
    if (!options.inputs.empty()) return options.inputs;
    try {
        return listInputs(folders, {"xlsx"});
    } catch (const pellkit::ListError& e) {
        throw RunFailure(kErrTitle,
                         failureText("源文件夹中的文件夹无法读取：" + e.folder(), {}, e.cause()));
    }
}

std::vector<SheetListing> sheetListings(const xlsx::Workbook& book) {
    std::vector<SheetListing> listings;
    for (const auto& sheet : book.sheets())
        listings.push_back({sheet.title, sheet.kind == xlsx::SheetKind::worksheet});
    return listings;
}

// The sheets to convert, from the panel as it stands now.
std::vector<std::size_t> chosenSheets(const xlsx::Workbook& book, const RunSettings& run,
                                      const FailurePlace& place) {
    const SheetChoice choice = run.options.sheetChoice();
    std::int64_t number = 1;
    if (choice.mode == SheetMode::ByNumber) {
        const auto typed = sheetNumber(choice.numberText);
        if (!typed || *typed < 1)
            throw RunFailure(
                kErrTitle,
                failureText("指定的Sheet序号不是大于0的整数：" + choice.numberText, place));
        number = *typed;
    }
    return chooseSheets(sheetListings(book), choice.mode, number, run.options.sheetName);
}

void createFolder(const std::filesystem::path& folder, const FailurePlace& place) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw RunFailure(
            kErrTitle, failureText("保存文件夹无法创建：" + utf8Text(folder), place, ec.message()));
}

// Converts one workbook into `end`'s outputs, counting its rows; true when at least one sheet
// was chosen.
bool convertWorkbook(const std::string& workbookPath, const RunSettings& run, RowCounter& rows,
                     FileEnd& end) {
    const FailurePlace place{workbookPath, {}, {}, {}};
    std::optional<xlsx::Workbook> book;
    try {
        book.emplace(fsPath(workbookPath));
    } catch (const xlsx::XlsxError& e) {
        throw RunFailure(kErrTitle, workbookFailureText(e, place));
    }
    const std::string fileName = utf8Text(fsPath(workbookPath).filename());
    const std::filesystem::path saveFileDir =
        mirroredPath(fsPath(workbookPath), run.folders).parent_path();
    const std::string stem = workbookStem(fileName);
    createFolder(saveFileDir, place);

    const std::vector<std::size_t> sheets = chosenSheets(*book, run, place);
    const DateSystem dates = book->date_system() == xlsx::DateSystem::from_1904
                                 ? DateSystem::Excel1904
                                 : DateSystem::Excel1900;
    const bool areas = run.options.cellSelection == CellSelection::Areas;
    for (std::size_t sheet : sheets) {
        const std::filesystem::path output =
            run.outputs.claim(saveFileDir / fsPath(csvFileName(stem, book->sheets()[sheet].title,
                                                               run.options.withSheetTitle)));
        writeSheetCsv({*book, sheet, workbookPath, output, run.encoding,
                       areas ? &run.areaTexts : nullptr, dates, &rows});
        end.outputs.push_back(utf8Text(output));
    }
    return !sheets.empty();
}

XlsxToCsvOutcome convertAll(const XlsxToCsvOptions& options, RunHost& host) {
    XlsxToCsvOutcome outcome;
    if (!checkFolders(options.sourceFolder, options.saveFolder, host)) return outcome;
    const RunFolders folders = absoluteFolders(options.sourceFolder, options.saveFolder);
    const std::vector<std::string> workbooks = listWorkbooks(options, folders);
    if (options.sheetChoice().mode == SheetMode::ByName &&
        pellkit::include_excel_illegal_character(options.sheetName))
        throw RunFailure(kErrTitle, kSheetNameIllegal);
    RunOutputs outputs;
    const RunSettings run{options, folders, splitCellRangeText(options.cellRangeText),
                          outputEncodingName(options.encoding), outputs};

    const auto start = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < workbooks.size(); ++index) {
        host.setStatus(workbooks[index]);
        host.fileStarted(index, workbooks.size(), workbooks[index]);
        RowCounter rows(host, index);
        FileEnd end;
        try {
            if (convertWorkbook(workbooks[index], run, rows, end)) {
                ++outcome.converted;
            } else {
                end.status = FileStatus::Skipped;
                end.cause = "no sheet chosen";
            }
        } catch (const RunFailure& failure) {
            end.status = FileStatus::Failed;
            end.cause = withSystemCause(failure.text(), failure.cause());
            end.rows = rows.rows();
            host.fileFinished(index, end);
            throw;
        }
        end.rows = rows.rows();
        host.fileFinished(index, end);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    host.setStatus(endMessage(outcome.converted, elapsed.count()));
    outcome.complete = true;
    return outcome;
}

}  // namespace

std::string outputEncodingName(std::string_view typed) {
    std::string name = trimWhiteSpace(typed);
    return name == kEncodingPlaceholder ? "gbk" : name;
}

XlsxToCsvOutcome runXlsxToCsv(const XlsxToCsvOptions& options, RunHost& host) {
    try {
        return convertAll(options, host);
    } catch (const RunFailure& failure) {
        host.showFailure(failure.title(), failure.text(), failure.cause());
    } catch (const std::exception& e) {
        host.showMessage(kErrTitle, failureText("转换意外中断", {}, e.what()));
    }
    return {};
}

}  // namespace tabulon
