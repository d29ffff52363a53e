/*
 * Refuses a run whose places would clash, before any of them is written. checkRunPlaces works in
 * order: neither folder argument may be "-", then SAVE must not look like an output file, and last
 * the log is compared with both folders. The first problem throws UsageError, so a normal return
 * means that the checks passed. The log comparisons use resolved paths, since one place can be
 * typed in several ways.
 */
#include "run_places.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "messages.h"
#include "path_text.h"
#include "run_common.h"
#include "run_folders.h"
#include "run_outputs.h"
#include "usage_error.h"

namespace tabulon::cli {

namespace {

namespace fs = std::filesystem;

// The path with its links resolved as far as it exists, for comparing places; in the letter
// case of its key on Windows, whose file systems ignore case.
fs::path resolved(const std::string& text) {
    std::error_code ec;
    const fs::path path = normalFolder(files::pathFromUtf8(text));
    // A path that cannot be resolved falls back to its normalised form, so the comparison goes on
    // by name instead of failing.
    const fs::path real = fs::weakly_canonical(path, ec);
    return fs::path(pathKey(ec ? path : real));
}

// Equal paths match even where nothing exists yet; equivalent() adds two names of one existing
// file, such as hard links, and an error there counts as a different place.
bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

// True when `path` lies strictly inside `folder`.
bool isInside(const fs::path& path, const fs::path& folder) {
    // Works by names alone, so both paths must be resolved first. Against /in, /in/a.log gives
    // "a.log" and is inside, /in itself gives "." and /in2/a.log gives "../in2/a.log", which a
    // plain prefix test would take for inside.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

bool hasExtension(const fs::path& path, const std::string& extension) {
    std::string own = files::utf8FromPath(path.extension());
    std::transform(own.begin(), own.end(), own.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return own == "." + extension;
}

void checkNotStandardStream(const std::string& text, const char* role) {
    if (text != "-") return;
    throw UsageError(kStandardStreamsUnsupported,
                     std::string(role) +
                         " '-': standard input and output are not supported; write ./- for a "
                         "file or folder of that name");
}

void checkSaveIsAFolder(const RunPlacesTyped& places) {
    std::error_code ec;
    // An existing path passes here whatever its name, so a folder called old.csv can be SAVE.
    if (fs::exists(files::pathFromUtf8(places.save), ec) ||
        !hasExtension(files::pathFromUtf8(places.save), places.outputExtension))
        return;
    throw UsageError(kSaveNotAFolder, "SAVE '" + places.save +
                                          "' is the folder that receives the outputs, but "
                                          "its name ends in ." +
                                          places.outputExtension +
                                          " as an output file's would; name a folder");
}

void checkLogPlace(const RunPlacesTyped& places) {
    if (places.log.empty()) return;
    const fs::path log = resolved(places.log), source = resolved(places.source),
                   save = resolved(places.save);
    const auto refuse = [&](const std::string& why) {
        throw UsageError(kLogPlacedWrongly, "--log '" + places.log + "' " + why);
    };
    if (samePlace(log, source)) refuse("is SOURCE itself");
    if (samePlace(log, save)) refuse("is SAVE itself");
    // With SOURCE /in and SAVE /in/out, /in/run.log is refused but /in/out/run.log goes on to the
    // extension test below.
    if (isInside(log, source) && !(isInside(save, source) && isInside(log, save)))
        refuse("lies inside SOURCE, where it would be read as an input");
    if (isInside(log, save) && hasExtension(log, places.outputExtension))
        refuse("lies inside SAVE with the outputs' extension ." + places.outputExtension +
               ", where an output of the run could replace it");
}

}  // namespace

void checkRunPlaces(const RunPlacesTyped& places) {
    checkNotStandardStream(places.source, "SOURCE");
    checkNotStandardStream(places.save, "SAVE");
    checkSaveIsAFolder(places);
    checkLogPlace(places);
}

fs::path absoluteFolder(const std::string& typed) {
    return typed.empty() ? fs::path() : normalFolder(files::pathFromUtf8(typed));
}

}  // namespace tabulon::cli
