#pragma once
// Small workbooks written on the fly for the converter's tests, and a folder pair to convert.
// Brings the recording host and the file-contents helper along.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_contents.h"
#include "recording_host.h"

namespace tabulon::testdoubles {

// One part of a zip archive written by writeZip.
struct ZipPart {
    std::string name;
    std::string text;
    // A large part made at write time without holding it in memory: text, then unit written
    // repeat times, then tail.
    std::string unit = {};
    std::uint64_t repeat = 0;
    std::string tail = {};
};

enum class Compression { deflate, store };

// Writes a zip archive of the parts, in their order, to path (large parts at the fastest
// level); throws std::runtime_error naming the file when it cannot be written.
void writeZip(const std::filesystem::path& path, const std::vector<ZipPart>& parts,
              Compression compression = Compression::deflate);

struct FixtureSheet {
    std::string title;
    // The content of <sheetData>, such as <row r="1"><c r="A1"><v>1</v></c></row>.
    std::string sheetData;
    // The recorded <dimension> ref; none when empty.
    std::string dimension;
    bool chart = false;  // a chart sheet, which holds no cells
};

struct FixtureWorkbook {
    std::vector<FixtureSheet> sheets;
    std::vector<std::string> sharedStrings;
    bool date1904 = false;
};

// Cell styles of every fixture: s="1" a date (yyyy-mm-dd), s="2" a date and time, s="3" a time
// of day, s="4" a custom format with year, month and day; elapsed times: s="5" the built-in
// [h]:mm:ss, s="6" a custom [mm]:ss, s="7" a custom [h]:mm:ss.00.
void writeWorkbook(const std::filesystem::path& path, const FixtureWorkbook& book);
// The same with the state attributes of the first sheets ("hidden", "veryHidden"; none where
// empty).
void writeWorkbook(const std::filesystem::path& path, const FixtureWorkbook& book,
                   const std::vector<std::string>& sheetStates);

// A row of cells: row(2, "<c r=\"A2\"><v>1</v></c>").
std::string row(int number, const std::string& cells);
// A number cell, a shared-string cell (by index), an inline string, a logical and an error.
std::string num(const std::string& ref, const std::string& value, int style = 0);
std::string shared(const std::string& ref, int index);
std::string inlineText(const std::string& ref, const std::string& text);
std::string boolean(const std::string& ref, bool value);
std::string error(const std::string& ref, const std::string& text);

// A fresh folder pair "src" and "save" under the test's own temporary folder.
struct Folders {
    Folders();
    ~Folders();
    std::filesystem::path root, source, save;
};

}  // namespace tabulon::testdoubles
