#include "console_code_pages.h"

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#endif

namespace tabulon::output {

#ifdef _WIN32
namespace {

// 0 until remembered: no code page has that number.
std::atomic<UINT> g_inputCodePage{0};
std::atomic<UINT> g_outputCodePage{0};

}  // namespace

void switchConsoleToUtf8() noexcept {
    // Without a console both are 0, and there is nothing to give back.
    g_inputCodePage.store(GetConsoleCP());
    g_outputCodePage.store(GetConsoleOutputCP());
    SetConsoleOutputCP(CP_UTF8);
}

void restoreConsoleCodePages() noexcept {
    if (const UINT input = g_inputCodePage.load(); input != 0 && GetConsoleCP() != input)
        SetConsoleCP(input);
    if (const UINT output = g_outputCodePage.load(); output != 0) SetConsoleOutputCP(output);
}
#else
void switchConsoleToUtf8() noexcept {}
void restoreConsoleCodePages() noexcept {}
#endif

}  // namespace tabulon::output
