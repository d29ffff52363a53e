#pragma once
// One stream of an OLE compound file (the container of XLS workbooks), read sector by sector
// along its chain, with every table on the way checked: the header, the sector allocation
// table and its extension, the directory, the mini stream. Written by hand after the compound
// file format's documentation ([MS-CFB]); no packaged library reads it in pieces with these
// checks.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tabulon::xlsx {

// Hands the first stream named by one of `names` (compared without regard to ASCII letter case)
// to `take`, in order, in pieces; returns the name found. Throws XlsxError (corrupt_archive)
// with the cause when the file's structure is damaged (a sector past the end of the file, a
// chain that loops or ends early, a stream shorter than its recorded size) or no such stream
// exists; an XlsxError thrown by `take` passes through, with the stream named as its part.
std::string readCompoundFileStream(std::FILE* file,
                                   std::initializer_list<std::u16string_view> names,
                                   const std::function<void(std::string_view)>& take);

}  // namespace tabulon::xlsx
