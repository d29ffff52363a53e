#include "utf8_arguments.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#endif

#include "path_text.h"

namespace tabulon::cli {

namespace {

#ifdef _WIN32
std::vector<std::string> commandLineTexts(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Without the wide command line the arguments as passed are still better than none.
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(files::utf8FromWide(wide[i]));
    LocalFree(wide);
    return texts;
}
#else
std::vector<std::string> commandLineTexts(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}
#endif

}  // namespace

Utf8Arguments::Utf8Arguments(int argc, char** argv) : texts_(commandLineTexts(argc, argv)) {
    for (auto& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

}  // namespace tabulon::cli
