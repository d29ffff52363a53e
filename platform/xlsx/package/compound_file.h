#pragma once

#include <cstdio>

namespace tabulon::xlsx {

// An encrypted XLSX workbook is not a zip archive: Office stores it in an OLE compound file
// (the format of old XLS workbooks too) with the streams "EncryptionInfo" and "EncryptedPackage".

// Whether the first 8 bytes are the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
bool isCompoundFileSignature(const unsigned char* first8);

// Whether the compound file names a stream "EncryptionInfo". Reads the whole file in pieces
// (directory sectors may lie anywhere), leaves the position at the end.
bool compoundFileHoldsEncryptedPackage(std::FILE* file);

}  // namespace tabulon::xlsx
