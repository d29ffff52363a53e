/*
 * Builds the whole command-line definition from one table of commands. For each entry
 * makeCommandSet adds a CLI11 sub-command, lets the entry's function add the options, and stores
 * the runner it returns under the same name. The usage lines come from that table too, so a new
 * entry reaches the parser and the help together. Settings on the program come first, because
 * CLI11 copies several of them into a sub-command when it is added.
 */
#include "command_set.h"

#include "help_formatter.h"
#include "tabulon_version.h"

namespace tabulon::cli {

namespace {

constexpr const char* kVersion =
    "tabulon-convert " TABULON_VERSION " (Morvane " TABULON_VERSION ")";

struct CommandEntry {
    const char* name;
    const char* summary;
    const char* chineseSummary;
    CommandRun (*define)(CLI::App&);
    std::vector<std::string> moreUsage;  // usage lines beside "[OPTIONS] SOURCE SAVE"
};

// Built on first use and then shared; its order is the order in which the sub-commands are added.
const std::vector<CommandEntry>& commands() {
    static const std::vector<CommandEntry> all = {
        {"xlsx2csv",
         "every sheet of every XLSX workbook to CSV files",
         "把每个XLSX工作簿的每个工作表转换为CSV文件",
         defineXlsx2csv,
         {"--list-sheets WORKBOOK"}},
        {"csv2xlsx",
         "every CSV file to an XLSX workbook",
         "把每个CSV文件转换为XLSX工作簿",
         defineCsv2xlsx,
         {}},
        {"xls2xlsx",
         "every .xls/.xlsx re-saved as .xlsx by the spreadsheet application",
         "用电子表格软件把每个.xls/.xlsx工作簿另存为.xlsx",
         defineXls2xlsx,
         {}},
    };
    return all;
}

// Applied to the program and to every command, so both flags work before and after a command's
// name.
void addHelpAndVersion(CLI::App& app) {
    app.set_help_flag("-h,--help", bilingual("print this help and exit", "显示本帮助并退出"));
    app.set_version_flag("-V,--version", kVersion,
                         bilingual("print the version and exit", "显示版本并退出"));
}

}  // namespace

// The extern declaration in the header gives these constants external linkage; a const pointer at
// namespace scope would otherwise be local to this source.
const char* const kDoubleDashNote =
    "--  ends the options: every argument after it is SOURCE or SAVE, even one that starts\n"
    "    with \"-\" (-- 之后的参数都是路径，以\"-\"开头的也是)";
const char* const kExitStatusNote =
    "Progress and the window's messages go to stderr. Exit status: 0 for a complete run, 1 when\n"
    "the run ended early, 2 for wrong arguments.\n"
    "进度和消息输出到stderr。退出状态：0为全部完成，1为提前结束，2为参数有误。";

std::unique_ptr<CommandSet> makeCommandSet() {
    auto set = std::make_unique<CommandSet>();
    CLI::App& app = set->app;
    app.name("tabulon-convert");
    app.description(
        "Converts every spreadsheet file of one folder tree into another folder tree,\n"
        "keeping the sub-folders.\n"
        "把一个文件夹树中的每个电子表格文件转换到另一个文件夹树，保留子文件夹。");
    app.formatter(std::make_shared<HelpFormatter>());
    addHelpAndVersion(app);
    // Options are written "--name" on every system: CLI11 would otherwise read "/data/in" on
    // Windows (a folder at the root of the current drive) as the option "/data".
    app.allow_windows_style_options(false);
    // Exactly one command: runCommandLine relies on it when it takes the first parsed sub-command.
    app.require_subcommand(1);
    app.footer(std::string(kDoubleDashNote) + "\n\n" + kExitStatusNote);
    for (const CommandEntry& entry : commands()) {
        CLI::App* command =
            app.add_subcommand(entry.name, bilingual(entry.summary, entry.chineseSummary));
        addHelpAndVersion(*command);
        set->runs[entry.name] = entry.define(*command);
        // get_footer returns the text set by the command's own definition, so entry.define must
        // run before this.
        command->footer(command->get_footer() + "\n\n" + kDoubleDashNote + "\n\n" +
                        kExitStatusNote);
    }
    return set;
}

// For csv2xlsx "gb2312" goes in at index 3, which gives gbk, utf-8, utf-8-sig, gb2312, gb18030,
// big5.
std::vector<std::string> namedValues(const std::string& command, const std::string& option) {
    if (command == "csv2xlsx" && option == "--delimiter") return delimiterNames();
    if (option != "--encoding") return {};
    std::vector<std::string> names = {"gbk", "utf-8", "utf-8-sig", "gb18030", "big5"};
    if (command == "csv2xlsx") names.insert(names.begin() + 3, "gb2312");
    return names;
}

// "xlsx2csv" gives two lines, the common one and "tabulon-convert xlsx2csv --list-sheets
// WORKBOOK". A name that is not in the table still gets the common line.
std::vector<std::string> usageLines(const std::string& command) {
    if (command.empty())
        return {"tabulon-convert COMMAND [OPTIONS] SOURCE SAVE", "tabulon-convert help [COMMAND]",
                "tabulon-convert --version"};
    std::vector<std::string> lines = {"tabulon-convert " + command + " [OPTIONS] SOURCE SAVE"};
    for (const CommandEntry& entry : commands())
        if (entry.name == command)
            for (const std::string& more : entry.moreUsage)
                lines.push_back("tabulon-convert " + command + " " + more);
    return lines;
}

}  // namespace tabulon::cli
