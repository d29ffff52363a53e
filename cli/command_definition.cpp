#include "command_definition.h"

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "codec.h"
#include "messages.h"
#include "path_text.h"
#include "progress_line.h"
#include "run_common.h"
#include "run_failure.h"
#include "run_folders.h"
#include "run_log.h"
#include "run_places.h"
#include "terminal.h"
#include "terminal_host.h"
#include "unicode_text.h"
#include "usage_error.h"

namespace tabulon::cli {

namespace {

namespace fs = std::filesystem;

// The folders missing on the way to `save`, the outermost first.
std::vector<fs::path> missingFolders(const fs::path& save) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path folder = save; !folder.empty() && !fs::exists(folder, ec);
         folder = folder.parent_path()) {
        missing.insert(missing.begin(), folder);
        if (folder == folder.parent_path()) break;
    }
    return missing;
}

// Creates SAVE when it is missing and SOURCE exists; false, with the cause on stderr, when it
// cannot be created. `created` receives the folders made.
bool prepareSaveFolder(const Folders& typed, const fs::path& source, const fs::path& save,
                       std::vector<fs::path>& created) {
    std::error_code ec;
    if (save.empty() || !fs::exists(source, ec)) return true;
    if (fs::is_directory(save, ec)) return true;
    created = missingFolders(save);
    fs::create_directories(save, ec);
    if (!ec) return true;
    std::fprintf(stderr, "%s %s\n", kErrTitle,
                 folderFailureText(kSaveFolderNotCreated, typed.save, ec.message()).c_str());
    return false;
}

// Removes the folders that prepareSaveFolder made, where they are still empty.
void removeFolders(const std::vector<fs::path>& created) {
    std::error_code ec;
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
        fs::remove(*folder, ec);
}

// The number a --jobs text gives, if it is a whole number from 1 to kMostJobs.
std::optional<std::size_t> jobsNumber(const std::string& text) {
    std::size_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that is not a digit, so "8x" leaves stop short of
    // end. Empty text, "+4" and "-1" give an error, and "0" and "257" fall outside the range.
    if (error != std::errc() || stop != end || number < 1 || number > kMostJobs)
        return std::nullopt;
    return number;
}

SourceInputs sourceInputs(const fs::path& source) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return {source, {}, {}};
    // Listed as the converters list a folder's files: under the absolute, normalised folder.
    const fs::path folder = normalFolder(fs::absolute(source, ec).parent_path());
    return {folder, {folder / source.filename()}, {}};
}

// The columns of --help that an option's description may take beside the option's name.
constexpr std::size_t kDescriptionColumns = 64;

bool isAsciiWordCharacter(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_' || c == '.';
}

bool endsAPhrase(char32_t c) {
    return std::u32string_view(U"，、；：）。").find(c) != std::u32string_view::npos;
}

// The text in lines of at most `columns` terminal columns: each broken after its last
// punctuation mark in the second half of the line, else before the character that does not
// fit, never inside a run of ASCII letters and digits (an option's value, "utf-8-sig").
std::string wrappedToColumns(const std::string& text, std::size_t columns) {
    const std::u32string characters = decodeUtf8(text);
    std::u32string wrapped;
    std::size_t start = 0;
    while (start < characters.size()) {
        std::size_t end = start, used = 0, afterPhrase = start;
        while (end < characters.size() && used + terminalColumns(characters[end]) <= columns) {
            used += terminalColumns(characters[end]);
            if (endsAPhrase(characters[end])) afterPhrase = end + 1;
            ++end;
        }
        if (end < characters.size()) {
            if (afterPhrase > start + (end - start) / 2) {
                end = afterPhrase;
            } else {
                // Nor does a line begin with a closing mark or end with an opening one.
                while (end > start + 1 &&
                       ((isAsciiWordCharacter(characters[end - 1]) &&
                         isAsciiWordCharacter(characters[end])) ||
                        endsAPhrase(characters[end]) || characters[end - 1] == U'（'))
                    --end;
            }
        }
        if (!wrapped.empty()) wrapped += U'\n';
        wrapped.append(characters, start, end - start);
        start = end;
    }
    return encodeUtf8(wrapped);
}

}  // namespace

std::string bilingual(const std::string& english, const std::string& chinese) {
    return english + "\n" + wrappedToColumns(chinese, kDescriptionColumns);
}

void addFolders(CLI::App& command, Folders& folders, bool saveOptional) {
    command
        .add_option("SOURCE", folders.source,
                    bilingual("the folder whose tree is converted, or one file to convert",
                              "要转换的文件夹（连同子文件夹），或要转换的一个文件"))
        ->type_name("SOURCE")
        ->required();
    command
        .add_option("SAVE", folders.save,
                    bilingual("the folder that receives the outputs (created when missing)",
                              "保存转换结果的文件夹（不存在时创建）"))
        ->type_name("FOLDER")
        ->required(!saveOptional);
}

void addReporting(CLI::App& command, Reporting& reporting) {
    command.add_flag("-q,--quiet", reporting.quiet,
                     bilingual("print only the failures, no progress", "只显示失败，不显示进度"));
    command
        .add_option("--log", reporting.logPath,
                    bilingual("write one JSON line per input file: input, outputs, status (ok,\n"
                              "skipped, failed), cause, rows, seconds",
                              "每个输入文件写一行JSON：输入、输出、状态、原因、行数、秒数"))
        ->type_name("FILE");
}

void addJobs(CLI::App& command, std::size_t& jobs) {
    command
        .add_option_function<std::string>(
            "--jobs", [&jobs](const std::string& text) { jobs = *jobsNumber(text); },
            bilingual(
                "files converted at once (default: up to one per usable core, at\n"
                "most 2 on Windows; 1 converts one file after the other)",
                "同时转换的文件数（默认：至多每个可用核心一个，Windows上至多2个；1为逐个转换）"))
        ->type_name("N")
        ->check(valueCheck([](const std::string& text) {
            const std::string most = std::to_string(kMostJobs);
            return jobsNumber(text)
                       ? std::string()
                       : problemText(jobsWrongText(most), "not a whole number from 1 to " + most +
                                                              ": " + quotedValue(text));
        }));
}

int runInTerminal(const Folders& typed, const Reporting& reporting, const TerminalRun& run,
                  const std::function<bool(const SourceInputs&, RunHost&)>& convert) {
    checkRunPlaces({typed.source, typed.save, reporting.logPath, run.outputExtension});
    const fs::path source = absoluteFolder(typed.source), save = absoluteFolder(typed.save);
    std::vector<fs::path> created;
    if (!prepareSaveFolder(typed, source, save, created)) return 1;
    // Opened once SAVE exists, so that the log may go into a SAVE that this run creates.
    std::optional<RunLog> log;
    if (!reporting.logPath.empty()) {
        try {
            log.emplace(reporting.logPath);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "tabulon-convert: %s%s : %s\n", kLogNotOpened,
                         reporting.logPath.c_str(), e.what());
            removeFolders(created);
            return 1;
        }
    }
    TerminalHost host({run.answerYes, reporting.quiet, stderrIsTerminal(), log ? &*log : nullptr});
    SourceInputs inputs = sourceInputs(source);
    inputs.saveFolder = save;
    const bool complete = convert(inputs, host);
    host.finish(complete);
    if (log && !log->failure().empty()) {
        std::fprintf(stderr, "tabulon-convert: %s%s : %s\n", kLogWriteFailed,
                     reporting.logPath.c_str(), log->failure().c_str());
        return 1;
    }
    // A sub-folder left out leaves files unconverted: the run is not whole.
    return complete && host.foldersLeftOut() == 0 ? 0 : 1;
}

CLI::Validator valueCheck(std::function<std::string(const std::string&)> problem) {
    return CLI::Validator([problem](std::string& value) { return problem(value); }, "");
}

CLI::Validator encodingCheck(std::vector<std::string> extras) {
    return valueCheck([extras](const std::string& value) {
        const std::string name = trimWhiteSpace(value);
        bool extra = std::find(extras.begin(), extras.end(), name) != extras.end();
        if (extra || text::isKnownEncoding(name)) return std::string();
        return problemText(kEncodingUnknown, "unknown encoding " + quotedValue(value));
    });
}

}  // namespace tabulon::cli
