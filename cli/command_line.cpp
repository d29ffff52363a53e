#include "command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <string>

#include "command_definition.h"
#include "tabulon_version.h"

namespace tabulon::cli {

namespace {

constexpr const char* kExitStatus =
    "Progress and the window's messages go to stderr. Exit status: 0 for a complete run, 1 when\n"
    "the run ended early, 2 for wrong arguments.";

struct CommandEntry {
    const char* name;
    const char* summary;
    CommandRun (*define)(CLI::App&);
};

constexpr CommandEntry kCommands[] = {
    {"xlsx2csv", "every sheet of every XLSX workbook to CSV files", defineXlsx2csv},
    {"csv2xlsx", "every CSV file to an XLSX workbook", defineCsv2xlsx},
    {"xls2xlsx", "every .xls/.xlsx workbook re-saved as .xlsx by the spreadsheet application",
     defineXls2xlsx},
};

// "tabulon-convert" or "tabulon-convert COMMAND": where a problem was found.
std::string commandPath(const CLI::App& app) {
    std::string path = "tabulon-convert";
    for (const CLI::App* command : app.get_subcommands()) path += " " + command->get_name();
    return path;
}

}  // namespace

int runCommandLine(int argc, const char* const* argv) {
    CLI::App app(
        "Converts every spreadsheet file of one folder tree into another folder tree,\n"
        "keeping the sub-folders.",
        "tabulon-convert");
    app.set_version_flag("-V,--version",
                         "tabulon-convert " TABULON_VERSION " (Morvane " TABULON_VERSION ")");
    // Options are written "--name" on every system: CLI11 would otherwise read "/data/in" on
    // Windows (a folder at the root of the current drive) as the option "/data".
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    app.footer(kExitStatus);
    std::map<std::string, CommandRun> runs;
    for (const CommandEntry& entry : kCommands) {
        CLI::App* command = app.add_subcommand(entry.name, entry.summary);
        runs[entry.name] = entry.define(*command);
        command->footer(command->get_footer() + "\n\n" + kExitStatus);
    }
    if (argc >= 2 && argv[1][0] != '-' && runs.find(argv[1]) == runs.end()) {
        std::fprintf(stderr,
                     "tabulon-convert: unknown command '%s' (try 'tabulon-convert --help')\n",
                     argv[1]);
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::string where = commandPath(app);
        std::fprintf(stderr, "%s: %s (try '%s --help')\n", where.c_str(), e.what(), where.c_str());
        return 2;
    }
    return runs.at(app.get_subcommands().front()->get_name())();
}

}  // namespace tabulon::cli
