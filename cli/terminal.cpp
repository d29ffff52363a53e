/*
 * Asks the platform whether stderr is a terminal and how wide it is, with a fixed width as
 * fallback.
 */
#include "terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tabulon::cli {

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

std::size_t stderrColumns() {
    constexpr std::size_t kUnknown = 80;
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &console)) return kUnknown;
    // Both edges are inclusive: 0 to 79 makes 80 columns.
    const int width = console.srWindow.Right - console.srWindow.Left + 1;
#else
    winsize size{};
    if (ioctl(fileno(stderr), TIOCGWINSZ, &size) != 0) return kUnknown;
    const int width = size.ws_col;
#endif
    // The query can succeed and still report a width of 0.
    return width > 0 ? static_cast<std::size_t>(width) : kUnknown;
}

}  // namespace tabulon::cli
