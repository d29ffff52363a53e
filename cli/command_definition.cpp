#include "command_definition.h"

#include <algorithm>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "codec.h"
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
bool prepareSaveFolder(const Folders& typed, const Folders& folders,
                       std::vector<fs::path>& created) {
    std::error_code ec;
    if (folders.save.empty() || !fs::exists(fsPath(folders.source), ec)) return true;
    const fs::path save = fsPath(folders.save);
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
    if (error != std::errc() || stop != end || number < 1 || number > kMostJobs)
        return std::nullopt;
    return number;
}

SourceInputs sourceInputs(const std::string& source) {
    std::error_code ec;
    const fs::path file = fsPath(source);
    if (!fs::is_regular_file(file, ec)) return {source, {}, {}};
    // Listed as the converters list a folder's files: under the absolute, normalised folder.
    const fs::path folder = normalFolder(fs::absolute(file, ec).parent_path());
    return {utf8Text(folder), {utf8Text(folder / file.filename())}, {}};
}

}  // namespace

std::string bilingual(const std::string& english, const std::string& chinese) {
    return english + "\n" + chinese;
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
                "files converted at once (default: up to one per usable core, at most 2\n"
                "on Windows; 1 converts one file after the other)",
                "同时转换的文件数（默认：至多每个可用核心一个，Windows上至多2个；1为逐个转换）"))
        ->type_name("N")
        ->check(valueCheck([](const std::string& text) {
            const std::string most = std::to_string(kMostJobs);
            return jobsNumber(text) ? std::string()
                                    : problemText("同时转换的文件数应为1到" + most + "之间的整数",
                                                  "not a whole number from 1 to " + most + ": " +
                                                      quotedValue(text));
        }));
}

int runInTerminal(const Folders& typed, const Reporting& reporting, const TerminalRun& run,
                  const std::function<bool(const SourceInputs&, RunHost&)>& convert) {
    checkRunPlaces({typed.source, typed.save, reporting.logPath, run.outputExtension});
    const Folders folders{absoluteFolderText(typed.source), absoluteFolderText(typed.save)};
    std::vector<fs::path> created;
    if (!prepareSaveFolder(typed, folders, created)) return 1;
    // Opened once SAVE exists, so that the log may go into a SAVE that this run creates.
    std::optional<RunLog> log;
    if (!reporting.logPath.empty()) {
        try {
            log.emplace(reporting.logPath);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "tabulon-convert: 日志文件无法写入：%s : %s\n",
                         reporting.logPath.c_str(), e.what());
            removeFolders(created);
            return 1;
        }
    }
    TerminalHost host({run.answerYes, reporting.quiet, stderrIsTerminal(), log ? &*log : nullptr});
    SourceInputs inputs = sourceInputs(folders.source);
    inputs.saveFolder = folders.save;
    const bool complete = convert(inputs, host);
    host.finish(complete);
    if (log && !log->failure().empty()) {
        std::fprintf(stderr, "tabulon-convert: 日志文件写入失败：%s : %s\n",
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
        return problemText("未知的字符编码", "unknown encoding " + quotedValue(value));
    });
}

}  // namespace tabulon::cli
