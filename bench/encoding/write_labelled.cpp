// Writes the labelled CSV set of tests/text/labelled_csv.h into a folder for the side-by-side
// comparison of compare.py: every file, its text as written (NAME.expected, UTF-8) and
// labels.tsv with its label, shape and how our detection reads it (right, refused, wrong).
//   write_labelled FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "labelled_csv.h"

namespace labelled = tabulon::text::labelled;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_labelled FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::ofstream labels(folder / "labels.tsv", std::ios::binary);
    labels << "file\tlabel\tposition\tsize\tbytes\tours\n";
    int index = 0;
    for (const labelled::LabelledFile& file : labelled::labelledFiles()) {
        std::string name = std::to_string(++index) + "_" + file.label + ".csv";
        std::ofstream(folder / name, std::ios::binary) << file.bytes;
        std::ofstream(folder / (name + ".expected"), std::ios::binary) << file.utf8;
        std::optional<std::string> text = labelled::readAsDetected(file.bytes);
        const char* ours = !text ? "refused" : *text == file.utf8 ? "right" : "wrong";
        labels << name << '\t' << file.label << '\t' << labelled::positionName(file.position)
               << '\t' << labelled::sizeName(file.size) << '\t' << file.bytes.size() << '\t' << ours
               << '\n';
    }
    std::printf("%d files in %s\n", index, folder.string().c_str());
    return 0;
}
