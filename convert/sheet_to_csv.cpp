#include "sheet_to_csv.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>

#include "cell_range.h"
#include "csv_errors.h"
#include "csv_writer.h"
#include "messages.h"
#include "row_fields.h"
#include "row_pipeline.h"
#include "run_common.h"
#include "run_failure.h"
#include "write_cause.h"
#include "xlsx_failure.h"
#include "xlsx_to_csv.h"

namespace tabulon {

namespace {

// The output file, which may have to start over while the sheet's first area is read.
class CsvOutput {
  public:
    CsvOutput(const std::filesystem::path& path, const std::string& encoding)
        : path_(path), encoding_(encoding) {
        open();
    }

    csv::CsvWriter& writer() { return *writer_; }

    // Empties the file again.
    void reopen() {
        writer_.reset();
        open();
    }

    output::FinishedOutput finish() { return writer_->finish(); }

    // Removes what was written (after a failure).
    void discard() noexcept {
        if (writer_) writer_->discard();
    }

  private:
    void open() {
        try {
            writer_.emplace(path_, encoding_);
        } catch (const text::UnknownEncoding& e) {
            throw RunFailure(kXlsxToCsvSaveFailed, e.what());
        } catch (const output::OutputError& e) {
            throw RunFailure(withWriteCause(kXlsxToCsvSaveFailed, e.fault(), e.systemMessage()),
                             e.systemMessage());
        }
    }

    std::filesystem::path path_;
    std::string encoding_;
    std::optional<csv::CsvWriter> writer_;
};

// The row being written, for messages.
struct RowInWork {
    std::uint32_t number = 0;
    std::uint32_t firstColumn = 0;

    // The cell of a field (from 1) of the row.
    std::string cellOfField(std::size_t field) const {
        if (field == 0 || number == 0) return {};
        return cellName(number, firstColumn + static_cast<std::uint32_t>(field - 1));
    }
};

// Forms a row's record: its value forms, quoted and joined, in UTF-8.
class RecordFormer : public RowPipeline::Former {
  public:
    explicit RecordFormer(DateSystem dates) : fields_(dates) {}
    void form(const xlsx::Row& row, std::string& out) override {
        csv::CsvWriter::appendRecord(out, fields_.of(row));
    }

  private:
    RowFields fields_;
};

// Writes each row's record; runs on the pipeline's writing thread.
class CsvRecords : public RowPipeline::Consumer {
  public:
    CsvRecords(CsvOutput& output, DateSystem dates, RowInWork& inWork, RowCounter* rows)
        : output_(output),
          dates_(dates),
          fields_(dates),
          inWork_(inWork),
          rows_(rows),
          mark_(rows ? rows->rows() : 0) {}

    std::unique_ptr<RowPipeline::Former> former() const override {
        return std::make_unique<RecordFormer>(dates_);
    }

    void restart() override {
        output_.reopen();
        if (rows_) rows_->restartFrom(mark_);
    }

    void row(const xlsx::Row& row, std::string_view record) override {
        inWork_ = {row.number, row.first_col};
        output_.writer().writeFormedRecord(record, [&] { return fields_.of(row); });
        if (rows_) rows_->add();
    }

  private:
    CsvOutput& output_;
    DateSystem dates_;
    RowFields fields_;  // the fields of a record that cannot be encoded
    RowInWork& inWork_;
    RowCounter* rows_;
    std::int64_t mark_;  // the count before this sheet
};

// Hands each delivered row to the pipeline.
class RecordSink : public xlsx::RowSink {
  public:
    RecordSink(RowPipeline& pipeline, bool firstRead)
        : pipeline_(pipeline), firstRead_(firstRead) {}

    void start(Span) override {
        if (started_) {
            // The reader starts over only on the first read of a sheet, before it knows the
            // sheet's rows; the rows delivered before are void.
            if (!firstRead_) throw std::logic_error("a sheet's rows started over on a later read");
            pipeline_.restart();
        }
        started_ = true;
    }

    void row(const xlsx::Row& row) override { pipeline_.push(row); }

  private:
    RowPipeline& pipeline_;
    bool firstRead_;
    bool started_ = false;
};

// The sheet's used range in the terms of the cell-range expressions; none for a sheet
// without values.
std::optional<CellRect> usedRect(xlsx::Workbook& book, std::size_t sheet) {
    const CellRect used = book.usedRange(sheet);
    if (used.empty()) return std::nullopt;
    return used;
}

// The areas to write, each text classified in entry order; the first rejected text ends the
// run before any record is written.
std::vector<CellArea> sheetAreas(const std::vector<std::string>& areaTexts,
                                 const FailurePlace& place) {
    std::vector<CellArea> areas;
    for (const std::string& text : areaTexts) {
        try {
            areas.push_back(parseCellArea(text));
        } catch (const CellRangeError& e) {
            switch (e.fault()) {
                case CellRangeFault::BadReference:
                    throw RunFailure(kCellReferenceWrong);
                case CellRangeFault::UnknownForm:
                    throw RunFailure(kCellRangeWrong);
                case CellRangeFault::BadColumnLetters:
                    break;
            }
            throw RunFailure(
                failureText(columnLettersWrongText(e.detail()), place, kColumnLettersRule));
        }
    }
    return areas;
}

// Reads the sheet's areas in order into the pipeline: the used range when there is no area
// list.
void readAreas(const SheetToCsv& job, const std::vector<CellArea>& areas, RowPipeline& pipeline) {
    if (job.areaTexts == nullptr) {
        // The used range in one pass where the sheet's recorded dimension proves exact.
        RecordSink sink(pipeline, true);
        job.book.read(job.sheet, xlsx::Area::usedRange(), sink);
        return;
    }
    // Whole columns and rows take their other bounds from the used range, measured once before
    // the first record.
    std::optional<CellRect> used;
    if (std::any_of(areas.begin(), areas.end(), needsUsedRange))
        used = usedRect(job.book, job.sheet);
    bool firstRead = true;
    for (const CellArea& area : areas) {
        const std::optional<CellRect> rect = areaRect(area, used);
        if (!rect) continue;  // whole columns or rows of a sheet without values
        RecordSink sink(pipeline, firstRead);
        firstRead = false;
        job.book.read(job.sheet, xlsx::Area::of(*rect), sink);
    }
}

RunFailure saveFailure(const output::OutputError& e) {
    return RunFailure(withWriteCause(kXlsxToCsvSaveFailed, e.fault(), e.systemMessage()));
}

}  // namespace

void commitSheetCsv(output::FinishedOutput& file, const std::filesystem::path& target) {
    try {
        file.commit(target);
    } catch (const output::OutputError& e) {
        throw saveFailure(e);
    }
}

output::FinishedOutput writeSheetCsv(const SheetToCsv& job) {
    const std::size_t threads = std::clamp<std::size_t>(job.threads, 1, kMostSheetThreads);
    job.book.setThreads(threads);
    const std::string& title = job.book.sheets()[job.sheet].title;
    FailurePlace place{job.workbookPath, title, {}, {}};
    CsvOutput output(job.outputPath, job.encoding);
    std::vector<CellArea> areas;
    if (job.areaTexts != nullptr) {
        try {
            areas = sheetAreas(*job.areaTexts, place);
        } catch (const RunFailure&) {
            output.discard();
            throw;
        }
    }
    RowInWork inWork;
    CsvRecords records(output, job.dates, inWork, job.rows);
    try {
        {
            RowPipeline pipeline(records, threads);
            std::exception_ptr readFailure;
            try {
                readAreas(job, areas, pipeline);
            } catch (const RowPipeline::Stopped&) {
                // The writing thread failed; finish() gives its failure.
            } catch (...) {
                readFailure = std::current_exception();
            }
            // The rows read before a failure are written first. A failure of the writing
            // thread lies in an earlier row than any failure of the reader, which runs ahead.
            pipeline.finish();
            if (readFailure) std::rethrow_exception(readFailure);
        }
        return output.finish();
    } catch (const RunFailure&) {
        throw;
    } catch (const csv::FieldEncodeError& e) {
        place.cell = inWork.cellOfField(e.field);
        place.character = e.character;
        output.discard();
        throw RunFailure(failureText(unrepresentableCharacterText(job.encoding), place,
                                     kChooseRepresentingEncoding));
    } catch (const xlsx::XlsxError& e) {
        output.discard();
        throw RunFailure(workbookFailureText(e, place));
    } catch (const output::OutputError& e) {
        output.discard();
        // A name that the file system refuses is the save failure of an output that cannot be
        // opened; running out of room or failing while writing names the sheet in work.
        if (e.step() != output::OutputStep::Write) throw saveFailure(e);
        throw RunFailure(
            failureText(kCsvWriteFailed, place, writeCauseText(e.fault(), e.systemMessage())));
    } catch (const std::exception& e) {
        output.discard();
        throw RunFailure(failureText(kSheetConversionFailed, place, e.what()));
    }
}

}  // namespace tabulon
