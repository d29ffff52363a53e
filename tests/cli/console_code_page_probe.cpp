// Prints the console's output code page ("output-code-page=N"), for the Windows test of what
// tabulon-convert.exe leaves the console with.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("output-code-page=%u\n", GetConsoleOutputCP());
    return 0;
}
