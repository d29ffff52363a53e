/*
 * Turns argv into an exit status in three stages: the arguments are rewritten and checked by hand,
 * CLI11 parses them, and the runner stored under the chosen command's name is called. The
 * hand-made checks come before the parse so that their more exact messages win over the parser's.
 * A refusal in any stage becomes one stderr line and status 2, while help and version requests
 * arrive as CLI11 exceptions and print on stdout.
 */
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_set.h"
#include "messages.h"
#include "tabulon_version.h"
#include "usage_error.h"
#include "visible_text.h"

namespace tabulon::cli {

namespace {

// "tabulon-convert" or "tabulon-convert COMMAND": where a problem was found.
std::string commandPath(const CLI::App& app) {
    std::string path = "tabulon-convert";
    // CLI11 lists here the sub-commands it has parsed, so the path names a command only once
    // app.parse has reached it.
    for (const CLI::App* command : app.get_subcommands()) path += " " + command->get_name();
    return path;
}

// The one form of every usage error.
int usageError(const std::string& where, const std::string& headline, const std::string& detail) {
    std::fprintf(stderr, "%s: %s: %s (try '%s --help')\n", where.c_str(), headline.c_str(),
                 detail.c_str(), where.c_str());
    return 2;
}

// The Chinese headline and the English detail of a parser's refusal.
Problem describe(const CLI::ParseError& error) {
    Problem problem;
    // A message that already carries its own headline is used as it stands; the exception's type
    // picks one only for the rest.
    if (splitProblem(error.what(), problem)) return problem;
    const char* headline = kArgumentsWrong;
    if (dynamic_cast<const CLI::RequiredError*>(&error)) headline = kArgumentMissing;
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) headline = kOptionValueMissing;
    if (dynamic_cast<const CLI::ExcludesError*>(&error)) headline = kOptionsExclusive;
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) headline = kArgumentsExtra;
    return {headline, visibleText(error.what())};
}

// Counts the insertions, deletions and replacements of single bytes that turn `a` into `b`,
// keeping one row of the table: after round i, row[j] is the distance between the first i bytes of
// `a` and the first j of `b`. "--shet-name" is 1 from "--sheet-name"; two swapped letters count as
// 2.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, because the next column needs the previous round's value
            // as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The option of `command` that an unknown "--name" most likely meant: the one it abbreviates,
// else the nearest by at most two typing mistakes.
std::optional<std::string> likelyOption(const CLI::App& command, const std::string& name) {
    std::vector<std::string> abbreviated;
    std::optional<std::string> nearest;
    // With the strict comparison below, 3 admits distances up to 2, and the first of equally near
    // names stays.
    std::size_t nearestDistance = 3;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& longName : option->get_lnames()) {
            const std::string known = "--" + longName;
            if (known.starts_with(name)) abbreviated.push_back(known);
            const std::size_t distance = editDistance(name, known);
            if (distance < nearestDistance) nearestDistance = distance, nearest = known;
        }
    }
    // "--enc" is 5 edits from "--encoding", so only the prefix test finds it. When several names
    // share the prefix none of them is preferred, and the edit distance decides, possibly for no
    // suggestion.
    if (abbreviated.size() == 1) return abbreviated.front();
    return nearest;
}

// Positionals are passed over, so SOURCE and SAVE cannot be matched as options; null means that no
// option has the name.
const CLI::Option* optionNamed(const CLI::App& command, const std::string& name) {
    for (const CLI::Option* option : command.get_options())
        if (!option->get_positional() && option->check_name(name)) return option;
    return nullptr;
}

// Refuses what CLI11 would report only vaguely: an unknown or abbreviated option ("--enc"),
// and a value given to a flag of one letter ("-q=1"). Values and everything after "--" are
// left alone.
void checkOptionNames(const CLI::App& command, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") return;
        if (arg.size() < 2 || arg[0] != '-') continue;
        const bool longForm = arg[1] == '-';
        const std::size_t equals = arg.find('=');
        // "--encoding=gbk" is looked up as "--encoding", and of "-qx" only "-q" is looked up.
        const std::string name = longForm ? arg.substr(0, equals) : arg.substr(0, 2);
        const CLI::Option* option = optionNamed(command, name);
        if (option == nullptr) {
            const auto likely = longForm ? likelyOption(command, name) : std::nullopt;
            const std::string shown = name.size() <= 40 ? visibleText(name) : quotedValue(name);
            throw UsageError(kOptionUnknown, "unknown option " + shown +
                                                 (likely ? ", did you mean " + *likely + "?" : ""));
        }
        const bool takesValue = option->get_expected_max() != 0;
        if (!longForm && arg.size() > 2 && arg[2] == '=' && !takesValue)
            throw UsageError(kOptionTakesNoValue, name + " takes no value: " + quotedValue(arg));
        // The next argument is this option's value and is skipped, so "--delimiter --" neither
        // ends the options nor counts as an unknown one. A value attached with "=" or directly to
        // the letter uses up no further argument.
        if (takesValue && equals == std::string::npos && (longForm || arg.size() == 2)) ++i;
    }
}

// The command line with "help [COMMAND]" read as "[COMMAND] --help".
std::vector<std::string> withHelpCommand(std::vector<std::string> args) {
    // args[0] is the program, so "help" counts only directly after it: "help csv2xlsx" becomes
    // "csv2xlsx --help", and "help" alone becomes "--help".
    if (args.size() < 2 || args[1] != "help") return args;
    if (args.size() > 3) throw UsageError(kArgumentsTooMany, "help takes at most one COMMAND");
    args.erase(args.begin() + 1);
    args.push_back("--help");
    return args;
}

// Prints what CLI11 has for --help or --version on stdout; 1 when it cannot be written.
int printOnStdout(CLI::App& app, const CLI::Error& request) {
    app.exit(request);
    // Cleared so that an older errno is not reported as the cause; the flush then makes a failing
    // write show before the status is chosen.
    errno = 0;
    std::cout.flush();
    if (std::cout.good()) return 0;
    const char* cause = errno != 0 ? std::strerror(errno) : "write error";
    std::fprintf(stderr, "tabulon-convert: %s%s\n", kStdoutNotWritable, cause);
    return 1;
}

}  // namespace

int runCommandLine(int argc, const char* const* argvIn) {
    const std::unique_ptr<CommandSet> set = makeCommandSet();
    CLI::App& app = set->app;
    std::vector<std::string> args(argvIn, argvIn + argc);
    // Extended by hand, since commandPath cannot name the command before the parse.
    std::string where = "tabulon-convert";
    try {
        args = withHelpCommand(std::move(args));
        const bool named = args.size() >= 2 && !args[1].empty() && args[1][0] != '-';
        // Passing this test also means that get_subcommand below finds the name, as makeCommandSet
        // fills both from one table.
        if (named && set->runs.find(args[1]) == set->runs.end())
            throw UsageError(kCommandUnknown, "unknown command " + quotedValue(args[1]));
        if (named) {
            where += " " + args[1];
            checkOptionNames(*app.get_subcommand(args[1]), {args.begin() + 2, args.end()});
        }
    } catch (const UsageError& e) {
        return usageError(where, e.headline(), e.what());
    }
    // These pointers lead into the strings of `args`, which must stay unchanged until the parse is
    // over.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        // The help and version requests derive from ParseError, so their handlers must precede the
        // general one or they would end as usage errors.
        return printOnStdout(app, e);
    } catch (const CLI::CallForAllHelp& e) {
        return printOnStdout(app, e);
    } catch (const CLI::CallForVersion& e) {
        return printOnStdout(app, e);
    } catch (const CLI::ParseError& e) {
        const Problem problem = describe(e);
        return usageError(commandPath(app), problem.headline, problem.detail);
    }
    try {
        // The parse succeeds only with exactly one sub-command, so front() exists. The runner may
        // still throw UsageError for what only shows after parsing.
        return set->runs.at(app.get_subcommands().front()->get_name())();
    } catch (const UsageError& e) {
        return usageError(commandPath(app), e.headline(), e.what());
    }
}

}  // namespace tabulon::cli
