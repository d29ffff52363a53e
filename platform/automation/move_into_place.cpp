#include "move_into_place.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "automation.h"
#include "output_file.h"
#include "path_text.h"

namespace tabulon::automation {

namespace fs = std::filesystem;

void moveIntoPlace(const fs::path& from, const fs::path& to) {
    const std::string what = "cannot write " + files::utf8FromPath(to);
    // The staging folder is private to the run: one rename puts the whole workbook in place,
    // replacing a symbolic link at the target itself, never the file it points to.
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) {
        output::SystemFailure failure = output::failureOfErrno(ec.value());
        throw AutomationError(Failure::Save, what, failure.message, false, failure.fault);
    }
    // Another volume: copied beside the target under a unique temporary name, then renamed.
    try {
        std::ifstream in(from, std::ios::binary);
        if (!in) throw AutomationError(Failure::Save, what, "cannot read the saved workbook");
        output::OutputFile out(to);
        std::string block(std::size_t{1} << 20, '\0');
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            out.write(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
        }
        if (in.bad()) throw AutomationError(Failure::Save, what, "cannot read the saved workbook");
        out.commit();
    } catch (const output::OutputError& e) {
        throw AutomationError(Failure::Save, what, e.systemMessage(), false, e.fault());
    }
    fs::remove(from, ec);
}

}  // namespace tabulon::automation
