#pragma once
// tabulon-convert's --help: CLI11's layout without its artefacts (no "REQUIRED", no type
// checks such as ":INT in [1 - 86400]", no positional named twice) and the program's own
// usage lines.

#include <CLI/CLI.hpp>

#include <string>

namespace tabulon::cli {

class HelpFormatter : public CLI::Formatter {
  public:
    HelpFormatter();
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
};

// The value an option takes as --help shows it ("N", "FILE"), empty for a flag.
std::string valueName(const CLI::Option& option);

}  // namespace tabulon::cli
