#pragma once
// The console's code pages on Windows: the command line writes its texts in UTF-8, so it
// switches the console's output to UTF-8 for its run and gives the console back the code pages
// it had, whichever way the process ends (the console outlives the program: a later program in
// the same window would otherwise print in UTF-8 too). Nothing to do elsewhere.

namespace tabulon::output {

// Remembers the console's input and output code pages and switches its output to UTF-8.
void switchConsoleToUtf8() noexcept;

// Gives the console the code pages remembered by switchConsoleToUtf8; nothing when it was not
// called. Callable from a console control handler.
void restoreConsoleCodePages() noexcept;

// Switches the console to UTF-8 for its own lifetime.
class Utf8Console {
  public:
    Utf8Console() noexcept { switchConsoleToUtf8(); }
    ~Utf8Console() { restoreConsoleCodePages(); }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;
};

}  // namespace tabulon::output
