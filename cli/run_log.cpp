/*
 * Writes one JSON object per line for each finished input. Opening the log throws on failure, but
 * a failed write is only remembered in failure_, so it does not interrupt the caller.
 */
#include "run_log.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "json_text.h"
#include "path_text.h"
#include "run_common.h"

namespace tabulon::cli {

namespace {

std::FILE* openForWriting(const std::string& path) {
#ifdef _WIN32
    std::FILE* file = _wfopen(files::pathFromUtf8(path).c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    // errno must be read directly after the failed open, before another call can change it.
    if (file == nullptr) throw std::runtime_error(std::strerror(errno));
    return file;
}

// The status word of the log.
const char* statusWord(FileStatus status) {
    switch (status) {
        case FileStatus::Converted:
            return "ok";
        case FileStatus::Skipped:
            return "skipped";
        case FileStatus::Failed:
            break;
    }
    // Reached for Failed and for any value outside the enumerators.
    return "failed";
}

}  // namespace

RunLog::RunLog(const std::string& path) : file_(openForWriting(path)) {}

void RunLog::write(const std::string& input, const FileEnd& end, double seconds) {
    std::string line = "{\"input\":" + jsonString(input) + ",\"outputs\":[";
    for (std::size_t i = 0; i < end.outputs.size(); ++i)
        line += (i ? "," : "") + jsonString(end.outputs[i]);
    line += "],\"status\":\"" + std::string(statusWord(end.status)) + "\",\"cause\":";
    // An empty cause and an absent row count both become null, while a count of 0 stays 0.
    line += end.cause.empty() ? "null" : jsonString(end.cause);
    line += ",\"rows\":" + (end.rows ? std::to_string(*end.rows) : std::string("null"));
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds);
    line += ",\"seconds\":" + std::string(time) + "}\n";
    errno = 0;
    // Flushed after each record, so lines already written survive if the process ends early.
    const bool written = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
                         std::fflush(file_.get()) == 0;
    // Keeps the first failure; later ones do not replace it.
    if (!written && failure_.empty())
        failure_ = errno != 0 ? std::strerror(errno) : "the record could not be written";
}

}  // namespace tabulon::cli
