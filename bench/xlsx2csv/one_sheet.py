#!/usr/bin/python3
"""One big sheet of XLSX to CSV beside its floor, in one run: tabulon-convert xlsx2csv against
ISA-L inflate of the sheet part alone (bench/xlsx_reader's inflate_part_bench, the floor),
`unzip -p` of the part and openpyxl read-only, on two generated workbooks:

    shared/big.xlsx   200,000 rows x 10 columns, texts in the shared-strings table
    wide/wide.xlsx    2,000 rows x 2,000 columns of numbers (whole and decimal)

    one_sheet.py BUILD WORK [--runs N]

BUILD is a build folder with tabulon-convert and inflate_part_bench built; WORK keeps the
inputs (written once, by Debian's python3-xlsxwriter) and the outputs. Prints a Markdown table:
wall seconds (hyperfine's mean), CPU seconds (user + system), and the ratios to the floor and
to tabulon-convert. Needs hyperfine, unzip and python3-openpyxl."""
import argparse
import json
import os
import shlex
import subprocess
import sys

import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate_inputs  # noqa: E402

PART = "xl/worksheets/sheet1.xml"


def write_inputs(work):
    shared = os.path.join(work, "shared", "big.xlsx")
    if not os.path.exists(shared):
        generate_inputs.write_workbook(shared, [("Data", 200_000)])
    wide = os.path.join(work, "wide", "wide.xlsx")
    if not os.path.exists(wide):
        os.makedirs(os.path.dirname(wide), exist_ok=True)
        book = xlsxwriter.Workbook(wide, {"constant_memory": True})
        sheet = book.add_worksheet("Data")
        for r in range(2000):
            for c in range(2000):
                sheet.write_number(r, c, (r * 2000 + c) * 0.37 if c % 2 else r * c - 1000)
        book.close()
    return [("200,000 x 10, shared strings", shared), ("2,000 x 2,000 numbers", wide)]


def timed(command, runs, prepare):
    report = os.path.join(os.path.dirname(prepare[1]), "hyperfine.json")
    subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", str(runs),
                    "--prepare", prepare[0], "--export-json", report, command],
                   check=True, stdout=subprocess.DEVNULL)
    with open(report) as f:
        result = json.load(f)["results"][0]
    return result["mean"], result["user"] + result["system"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=5, help="runs of the fast tools")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.abspath(args.work)
    q = shlex.quote
    print("| input | tool | seconds | CPU seconds | x floor | x tabulon |")
    print("|---|---|---:|---:|---:|---:|")
    for what, book in write_inputs(work):
        source = os.path.dirname(book)
        out = source + "-out"
        prepare = ("sh -c " + q(f"rm -rf {q(out)}; mkdir -p {q(out)}"), out)
        tools = [
            ("tabulon-convert xlsx2csv",
             f"{q(build)}/Tabulon/tabulon-convert xlsx2csv {q(source)} {q(out)} --encoding utf-8", args.runs),
            ("ISA-L inflate of the sheet (floor)",
             f"{q(build)}/bench/xlsx_reader/inflate_part_bench {q(book)} {PART}", args.runs),
            ("unzip -p of the sheet", f"sh -c 'unzip -p {q(book)} {PART} > /dev/null'", args.runs),
            ("openpyxl read-only", f"{q(HERE)}/openpyxl_to_csv.py {q(source)} {q(out)}", 1),
        ]
        times = {}
        for name, command, runs in tools:
            times[name] = timed(command, runs, prepare)
        floor = times["ISA-L inflate of the sheet (floor)"][0]
        ours = times["tabulon-convert xlsx2csv"][0]
        for name, (seconds, cpu) in times.items():
            print(f"| {what} | {name} | {seconds:.3f} | {cpu:.3f} | {seconds / floor:.2f} |"
                  f" {seconds / ours:.2f} |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
