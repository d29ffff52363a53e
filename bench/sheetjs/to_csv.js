#!/usr/bin/env node
// The conversion as a user would script it with SheetJS: every sheet of every .xlsx workbook
// under SOURCE to SAVE/<workbook>_<sheet>.csv (UTF-8, SheetJS's own CSV writer), the same
// outputs as bench/xlsx2csv/openpyxl_to_csv.py.
//
//     node bench/sheetjs/to_csv.js SOURCE SAVE
"use strict";
const fs = require("fs");
const path = require("path");
const XLSX = require("xlsx");

function* workbooks(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) yield* workbooks(full);
    else if (entry.name.toLowerCase().endsWith(".xlsx")) yield full;
  }
}

const [source, save] = process.argv.slice(2);
fs.mkdirSync(save, { recursive: true });
for (const file of workbooks(source)) {
  const book = XLSX.readFile(file, { dense: true });
  const stem = path.basename(file).slice(0, -5);
  for (const name of book.SheetNames) {
    fs.writeFileSync(path.join(save, `${stem}_${name}.csv`), XLSX.utils.sheet_to_csv(book.Sheets[name]));
  }
}
