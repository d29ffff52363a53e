// The floor of reading a sheet: inflates one part of a workbook (ISA-L where the build has it,
// CRC-32 checked at its end, as the reader does) and drops the bytes, timing nothing else.
//
//     inflate_part_bench WORKBOOK [PART, default xl/worksheets/sheet1.xml]
#include <cstdio>
#include <vector>

#include "base/xlsx_error.h"
#include "package/zip_archive.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK [PART]\n", argv[0]);
        return 2;
    }
    const char* part = argc > 2 ? argv[2] : "xl/worksheets/sheet1.xml";
    try {
        const tabulon::xlsx::ZipArchive archive(argv[1]);
        const auto index = archive.find(part);
        if (!index) {
            std::fprintf(stderr, "%s: no part %s\n", argv[1], part);
            return 1;
        }
        const auto source = archive.open(*index);
        std::vector<char> window(1 << 20);
        unsigned long long total = 0;
        while (const std::size_t got = source->read(window.data(), window.size())) total += got;
        std::printf("%llu bytes\n", total);
    } catch (const tabulon::xlsx::XlsxError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
