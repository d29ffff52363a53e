#include "command_definition.h"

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
#include "terminal.h"
#include "terminal_host.h"
#include "unicode_text.h"

namespace tabulon::cli {

namespace {

namespace fs = std::filesystem;

bool prepareSaveFolder(const Folders& folders) {
    std::error_code ec;
    if (folders.save.empty() || !fs::exists(fsPath(folders.source), ec)) return true;
    const fs::path save = fsPath(folders.save);
    if (fs::is_directory(save, ec)) return true;
    fs::create_directories(save, ec);
    if (!ec) return true;
    std::fprintf(stderr, "%s %s\n", kErrTitle,
                 folderFailureText(kSaveFolderNotCreated, folders.save, ec.message()).c_str());
    return false;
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
    if (!fs::is_regular_file(file, ec)) return {source, {}};
    // Listed as the converters list a folder's files: under the absolute, normalised folder.
    const fs::path folder = normalFolder(fs::absolute(file, ec).parent_path());
    return {utf8Text(folder), {utf8Text(folder / file.filename())}};
}

}  // namespace

void addFolders(CLI::App& command, Folders& folders) {
    command
        .add_option("SOURCE", folders.source,
                    "the folder whose tree is converted, or one file to convert")
        ->type_name("SOURCE")
        ->required();
    command
        .add_option("SAVE", folders.save,
                    "the folder that receives the outputs (created when missing)")
        ->type_name("FOLDER")
        ->required();
}

void addReporting(CLI::App& command, Reporting& reporting) {
    command.add_flag("-q,--quiet", reporting.quiet, "print only the failures, no progress");
    command
        .add_option("--log", reporting.logPath,
                    "write one JSON line per input file: input, outputs, status (ok, skipped,\n"
                    "failed), cause, rows, seconds")
        ->type_name("FILE");
}

void addJobs(CLI::App& command, std::size_t& jobs) {
    command
        .add_option_function<std::string>(
            "--jobs", [&jobs](const std::string& text) { jobs = *jobsNumber(text); },
            "files converted at once (default: one per usable core; 1 converts one file\n"
            "after the other)")
        ->type_name("N")
        ->check(valueCheck([](const std::string& text) {
            return jobsNumber(text) ? std::string()
                                    : "同时转换的文件数应为1到" + std::to_string(kMostJobs) +
                                          "之间的整数：'" + text + "'";
        }));
}

int runInTerminal(const Folders& folders, const Reporting& reporting, bool answerYes,
                  const std::function<bool(const SourceInputs&, RunHost&)>& convert) {
    std::optional<RunLog> log;
    if (!reporting.logPath.empty()) {
        try {
            log.emplace(reporting.logPath);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "tabulon-convert: 日志文件无法写入：%s : %s\n",
                         reporting.logPath.c_str(), e.what());
            return 1;
        }
    }
    if (!prepareSaveFolder(folders)) return 1;
    TerminalHost host({answerYes, reporting.quiet, stderrIsTerminal(), log ? &*log : nullptr});
    const bool complete = convert(sourceInputs(folders.source), host);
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

CLI::Validator encodingCheck(std::string extra) {
    return valueCheck([extra](const std::string& value) {
        const std::string name = trimWhiteSpace(value);
        if ((!extra.empty() && name == extra) || text::isKnownEncoding(name)) return std::string();
        return "unknown encoding '" + value + "'";
    });
}

}  // namespace tabulon::cli
