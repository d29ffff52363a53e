#include "command_definition.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "codec.h"
#include "run_common.h"
#include "unicode_text.h"

namespace tabulon::cli {

void addFolders(CLI::App& command, Folders& folders) {
    command.add_option("SOURCE", folders.source, "the folder whose tree is converted")
        ->type_name("FOLDER")
        ->required();
    command
        .add_option("SAVE", folders.save,
                    "the folder that receives the outputs (created when missing)")
        ->type_name("FOLDER")
        ->required();
}

bool prepareSaveFolder(const Folders& folders) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (folders.save.empty() || !fs::is_directory(fsPath(folders.source), ec)) return true;
    const fs::path save = fsPath(folders.save);
    if (fs::is_directory(save, ec)) return true;
    fs::create_directories(save, ec);
    if (!ec) return true;
    std::fprintf(stderr, "tabulon-convert: 保存文件夹无法创建：%s\n%s\n", folders.save.c_str(),
                 ec.message().c_str());
    return false;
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
