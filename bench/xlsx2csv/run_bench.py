#!/usr/bin/python3
"""Times tabulon-convert xlsx2csv side by side with other tools a user might pick, in one run on
the inputs of generate_inputs.py, and prints a Markdown table: wall time (hyperfine's mean), the
ratio to tabulon-convert, and peak memory (/usr/bin/time -v, one extra run each).

    run_bench.py TABULON_CONVERT INPUTS WORK [--runs N] [--reader-bench XLSX_READER_BENCH]

INPUTS is generate_inputs.py's OUT; WORK is a scratch folder for the outputs. With
--reader-bench (bench/xlsx_reader's program) a row shows the streaming reader alone, without
value forms and CSV, so that the converter's own share can be read off. Needs hyperfine,
xlsx2csv, python3-openpyxl, LibreOffice Calc and unzip (all from Debian)."""
import argparse
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = [
    ("shared", "500,000 x 10, shared strings"),
    ("inline", "500,000 x 10, inline strings"),
    ("sheets", "5 sheets of 100,000 x 10"),
    ("many", "200 workbooks of 500 x 10"),
]


def worksheet_count(book):
    """The worksheets of one of generate_inputs.py's workbooks (they hold no other sheets)."""
    with zipfile.ZipFile(book) as archive:
        return sum(1 for n in archive.namelist() if re.fullmatch(r"xl/worksheets/sheet\d+\.xml", n))


def tools(tabulon, reader_bench, source, out):
    books = sorted(glob.glob(os.path.join(source, "*.xlsx")))
    q = shlex.quote
    each = lambda command: "; ".join(command(q(b)) for b in books)
    # LibreOffice's CSV filter: comma, double quote, UTF-8, every sheet to its own file.
    calc = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
    profile = "file://" + os.path.abspath(out) + "-lo-profile"
    rows = [("tabulon-convert xlsx2csv", f"{q(tabulon)} xlsx2csv {q(source)} {q(out)} --encoding utf-8 2>/dev/null", 0, 1)]
    if reader_bench:
        reads = "; ".join(f"{q(reader_bench)} {q(b)} {i} > /dev/null"
                          for b in books for i in range(worksheet_count(b)))
        rows.append(("the reader alone (no CSV)", reads, 0, 1))
    return rows + [
        ("unzip -p of the sheet parts", each(lambda b: f"unzip -p {b} 'xl/worksheets/*.xml' > /dev/null"), 0, 1),
        ("xlsx2csv (Debian)", f"xlsx2csv -a {q(source)} {q(out)}", 1, 0),
        ("openpyxl read-only", f"{q(os.path.join(HERE, 'openpyxl_to_csv.py'))} {q(source)} {q(out)}", 1, 0),
        ("LibreOffice Calc headless",
         f"soffice --headless --norestore -env:UserInstallation={q(profile)} --convert-to {q(calc)}"
         f" --outdir {q(out)} {' '.join(q(b) for b in books)} > /dev/null 2>&1", 1, 1),
    ]


def mean_seconds(command, out, runs, warmup):
    report = os.path.join(out + ".json")
    subprocess.run(["hyperfine", "--style", "none", "--runs", str(runs), "--warmup", str(warmup),
                    "--export-json", report,
                    "--prepare", f"rm -rf {shlex.quote(out)}; mkdir -p {shlex.quote(out)}", command],
                   check=True, stdout=subprocess.DEVNULL)
    with open(report) as f:
        return json.load(f)["results"][0]["mean"]


def peak_mib(command, out):
    subprocess.run(f"rm -rf {shlex.quote(out)}; mkdir -p {shlex.quote(out)}", shell=True, check=True)
    done = subprocess.run(["/usr/bin/time", "-v", "sh", "-c", command], capture_output=True, text=True)
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    return int(found.group(1)) / 1024 if found else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tabulon")
    parser.add_argument("inputs")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=5, help="runs of the fast tools")
    parser.add_argument("--reader-bench", help="bench/xlsx_reader's program")
    args = parser.parse_args()
    tabulon = os.path.abspath(args.tabulon)
    print("| input | tool | seconds | x tabulon | peak MiB |")
    print("|---|---|---:|---:|---:|")
    for folder, what in CASES:
        source = os.path.join(args.inputs, folder)
        out = os.path.join(args.work, folder)
        os.makedirs(out, exist_ok=True)
        base = None
        # (name, command, slow, warmup): slow tools run once; a warm-up run fills the file
        # cache, and LibreOffice's profile folder.
        for name, command, slow, warmup in tools(tabulon, args.reader_bench, source, out):
            seconds = mean_seconds(command, out, 1 if slow else args.runs, warmup)
            base = base or seconds
            mib = peak_mib(command, out)
            print(f"| {what} | {name} | {seconds:.3f} | {seconds / base:.2f} | {mib:.0f} |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
