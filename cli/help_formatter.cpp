/*
 * Adjusts CLI11's help layout: usage lines come from the command set, and an option shows just the
 * name of its value.
 */
#include "help_formatter.h"

#include "command_set.h"

namespace tabulon::cli {

HelpFormatter::HelpFormatter() {
    label("Positionals", "Arguments");
    label("Subcommands", "Commands");
    column_width(28);
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string /*name*/) const {
    // Only the program itself has no parent; the empty name asks usageLines for its lines.
    const std::string command = app->get_parent() != nullptr ? app->get_name() : std::string();
    std::string usage;
    const char* lead = "Usage: ";
    for (const std::string& line : usageLines(command)) {
        // "Usage: " leads the first line, and seven spaces align the others under it.
        usage += lead + line + "\n";
        lead = "       ";
    }
    return usage;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
    if (option->get_positional()) return {};
    const std::string value = valueName(*option);
    return value.empty() ? value : " " + value;
}

std::string valueName(const CLI::Option& option) {
    // An option that takes at most zero values is a flag, so its type name is left out.
    return option.get_expected_max() != 0 ? option.get_type_name() : std::string();
}

}  // namespace tabulon::cli
