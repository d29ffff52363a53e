/*
 * Turns the parser's own option definitions into a man page and a bash completion script. Both
 * generators walk the one CLI::App in the CommandSet, its options and its sub-commands, so neither
 * keeps an option list of its own. Prose and names bound for the page go through roff, usually by
 * way of bilingualParagraph, while the script receives names and values as they are. Markup is
 * joined on after the escaping, because roff would escape it too.
 */
#include "command_docs.h"

#include <sstream>

#include "help_formatter.h"
#include "tabulon_version.h"

namespace tabulon::cli {

namespace {

// Text safe in man(7) markup: backslashes and hyphens escaped, no line read as a request.
std::string roff(const std::string& text) {
    // Not to be applied twice: a second pass would escape the backslashes that the first one
    // added.
    std::string escaped;
    bool lineStart = true;
    for (char c : text) {
        // A dot or an apostrophe opening a line would make man read the line as a request. The
        // zero-width \& in front prevents that, so ".csv files" becomes "\&.csv files" and prints
        // unchanged.
        if (lineStart && (c == '.' || c == '\'')) escaped += "\\&";
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else {
            escaped += c;
        }
        lineStart = c == '\n';
    }
    return escaped;
}

// A help text of English lines and a Chinese last line as one filled paragraph with the Chinese
// line on a line of its own; a line indented to continue the one before joins it.
std::string bilingualParagraph(const std::string& text) {
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The line break and the whole indent after it shrink to one space: "input, outputs\n  and
        // status" becomes "input, outputs and status". The inner loop stops on the last space, and
        // the outer ++i then steps past it.
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == ' ') {
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            joined += ' ';
        } else {
            joined += text[i];
        }
    }
    std::string escaped = roff(joined);
    // The .br goes in after roff, which would otherwise escape its dot. Only the last line break
    // gets one; earlier ones stay plain, and man fills across them. Text of a single line is left
    // as it is.
    const std::size_t last = escaped.rfind('\n');
    if (last != std::string::npos) escaped.replace(last, 1, "\n.br\n");
    return escaped;
}

// A command's own footer, without the notes that every help repeats.
std::string ownFooter(const CLI::App& command) {
    const std::string footer = command.get_footer();
    // When the note is not in the footer, find gives npos and substr keeps the whole footer.
    return footer.substr(0, footer.find(kDoubleDashNote));
}

std::string trimmedEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void writeOption(std::ostringstream& page, const CLI::Option& option) {
    const std::string names =
        option.get_positional() ? option.get_name(true, false) : option.get_name(false, true);
    const std::string value = option.get_positional() ? std::string() : valueName(option);
    // The value's font switches are added outside roff so that their backslashes survive; only the
    // name between them is escaped.
    page << ".TP\n.B " << roff(names) << (value.empty() ? "" : " \\fI" + roff(value) + "\\fR")
         << "\n"
         << bilingualParagraph(option.get_description()) << "\n";
}

// The options of `command` that take a value, and the names of those values ("" for any
// text, "@file" for a path).
std::vector<std::pair<std::string, std::string>> valueOptions(const CLI::App& command) {
    std::vector<std::pair<std::string, std::string>> options;
    for (const CLI::Option* option : command.get_options()) {
        // An expected maximum of 0 marks a flag, which has no value to complete.
        if (option->get_positional() || option->get_expected_max() == 0) continue;
        std::string values;
        // Values are looked up under the first long name only, then listed below for each long
        // name. An option that takes a value must therefore have a long name.
        for (const std::string& name :
             namedValues(command.get_name(), "--" + option->get_lnames().front()))
            values += (values.empty() ? "" : " ") + name;
        if (valueName(*option) == "FILE") values = "@file";
        for (const std::string& longName : option->get_lnames())
            options.emplace_back("--" + longName, values);
    }
    return options;
}

std::string optionWords(const CLI::App& command) {
    std::string words;
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional()) continue;
        for (const std::string& name : option->get_snames()) words += " -" + name;
        for (const std::string& name : option->get_lnames()) words += " --" + name;
    }
    // Drops the space before the first word. substr throws on an empty string, so the command
    // needs at least one named option.
    return words.substr(1);
}

}  // namespace

std::string manPage(const CommandSet& set) {
    const CLI::App& app = set.app;
    std::ostringstream page;
    page << ".TH TABULON\\-CONVERT 1 \"\" \"tabulon-convert " << roff(TABULON_VERSION)
         << "\" \"User Commands\"\n"
         << ".SH NAME\ntabulon\\-convert \\- convert spreadsheet folder trees between XLSX, CSV "
            "and XLS\n"
         << ".SH SYNOPSIS\n.nf\n";
    std::vector<std::string> synopsis = usageLines("");
    // The empty filter selects all sub-commands; get_subcommands() without an argument would give
    // only those parsed from the command line.
    for (const CLI::App* command : app.get_subcommands({}))
        for (const std::string& line : usageLines(command->get_name())) synopsis.push_back(line);
    for (const std::string& line : synopsis) page << roff(line) << "\n";
    page << ".fi\n.SH DESCRIPTION\n" << bilingualParagraph(app.get_description()) << "\n";
    page << ".SH OPTIONS\n";
    for (const CLI::Option* option : app.get_options()) writeOption(page, *option);
    // The note that ownFooter cuts from the commands' footers is printed once here, without its
    // first four characters.
    page << ".TP\n.B \\-\\-\n"
         << bilingualParagraph(std::string(kDoubleDashNote).substr(4)) << "\n";
    for (const CLI::App* command : app.get_subcommands({})) {
        // Line breaks left at the end of the footer would show as extra blank space before the
        // usage lines, hence the trim.
        page << ".SH COMMAND " << roff(command->get_name()) << "\n"
             << bilingualParagraph(command->get_description()) << "\n.PP\n"
             << roff(trimmedEnd(ownFooter(*command))) << "\n.PP\n.nf\n";
        for (const std::string& line : usageLines(command->get_name())) page << roff(line) << "\n";
        page << ".fi\n";
        for (const CLI::Option* option : command->get_options()) writeOption(page, *option);
    }
    page << ".SH EXIT STATUS\n" << bilingualParagraph(kExitStatusNote) << "\n";
    return page.str();
}

std::string bashCompletion(const CommandSet& set) {
    const CLI::App& app = set.app;
    std::string commands;
    for (const CLI::App* command : app.get_subcommands({}))
        commands += (commands.empty() ? "" : " ") + command->get_name();
    std::ostringstream script;
    // The order of the tests matters: the first word is completed as a command, then the word
    // after help, and a "--" already typed turns the rest into paths before any option is
    // considered.
    script << "# bash completion for tabulon-convert, written from its option definitions\n"
              "_tabulon_convert() {\n"
              "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
              "    local command=${COMP_WORDS[1]} options i\n"
              "    COMPREPLY=()\n"
              "    if ((COMP_CWORD == 1)); then\n"
              "        COMPREPLY=($(compgen -W \""
           << commands << " help " << optionWords(app)
           << "\" -- \"$cur\"))\n"
              "        return\n"
              "    fi\n"
              "    if [[ $command == help ]]; then\n"
              "        ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W \""
           << commands
           << "\" -- \"$cur\"))\n"
              "        return\n"
              "    fi\n"
              "    # After \"--\" every word is a path.\n"
              "    for ((i = 2; i < COMP_CWORD; i++)); do\n"
              "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
              "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
              "            return\n"
              "        fi\n"
              "    done\n"
              "    case $command in\n";
    for (const CLI::App* command : app.get_subcommands({})) {
        script << "    " << command->get_name() << ")\n"
               << "        options=\"" << optionWords(*command) << "\"\n"
               << "        case $prev in\n";
        // Each branch ends in return, so after an option that takes a value the script never goes
        // on to offer option names. With no named values, COMPREPLY stays empty and nothing is
        // suggested.
        for (const auto& [option, values] : valueOptions(*command)) {
            script << "        " << option << ")\n";
            if (values == "@file") {
                script << "            COMPREPLY=($(compgen -f -- \"$cur\"))\n";
            } else if (!values.empty()) {
                script << "            COMPREPLY=($(compgen -W \"" << values
                       << "\" -- \"$cur\"))\n";
            }
            script << "            return\n            ;;\n";
        }
        script << "        esac\n        ;;\n";
    }
    // Reached in the script when the previous word takes no value: a word starting with "-" is
    // matched against the options set in the command's branch, anything else against paths. An
    // unknown command returns with no suggestions.
    script << "    *)\n"
              "        return\n"
              "        ;;\n"
              "    esac\n"
              "    if [[ $cur == -* ]]; then\n"
              "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
              "    else\n"
              "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
              "    fi\n"
              "}\n"
              "complete -o filenames -F _tabulon_convert tabulon-convert\n";
    return script.str();
}

}  // namespace tabulon::cli
