#pragma once
// A seeded generator of labelled CSV files for measuring encoding detection: office rows in
// 15 encodings, the first non-ASCII byte before byte 32, after byte 32 (behind an English
// header row) or after 64 KB (behind English rows), sizes from 10 bytes to 1 MB. The same
// seed gives the same files on every machine.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tabulon::text::labelled {

enum class Position { Before32, After32, After64K, AsciiOnly };
enum class SizeClass { Tiny, Small, Medium, Large };  // <32 B, <1 KB, <64 KB, up to 1 MB

struct LabelledFile {
    std::string label;     // "big5", "utf-16le-bom", ...
    std::string encoding;  // the codec's name it was written in
    Position position;
    SizeClass size;
    std::string utf8;   // the text as written, without a byte-order mark
    std::string bytes;  // the file
};

const char* positionName(Position position);
const char* sizeName(SizeClass size);

// The text of a file as the CSV-to-XLSX converter reads it when its encoding is detected
// (readUntilClean over the whole file, in the reader's 1 MiB blocks), or nothing when the file
// is refused.
std::optional<std::string> readAsDetected(const std::string& bytes);

// Every file of the set, in a fixed order.
std::vector<LabelledFile> labelledFiles(unsigned seed = 20270102);

}  // namespace tabulon::text::labelled
