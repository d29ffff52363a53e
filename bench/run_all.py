#!/usr/bin/python3
"""Every speed case of the three converters side by side with the other tools and the floors, in
one run, one Markdown table per case and a summary table at the end.

    bench/run_all.py BUILD_DIR [--quick] [--work DIR] [--runs N] [--only CASE,...] [--pin CPUS]

Cases: XLSX to CSV of one sheet of 400,000 x 10 with shared strings, of a 2,000 x 2,000 sheet of
numbers and of 200 small workbooks; one sheet of 1M, 4M and 16M cells (16 columns of numbers)
against LibreOffice, ssconvert and xlsx2csv, side by side in one table (scaling); a folder of 8 big files with
--jobs 1, 4 and every core, for XLSX to CSV and CSV to XLSX, each also on one core and at the
default --jobs; CSV to XLSX of 400,000 x 10 and of 200 small files against their rows in one
file; XLS to XLSX of 20 and 200 small files.
The commands of a case run in turn, round after round (--runs N rounds, default 3, after one
warm-up round for the quick ones), so that a change in the machine's load falls on all of them
alike; each run is one hyperfine run wrapped in /usr/bin/time: "wall s" is the median of the
runs' wall seconds, "CPU s" the median of user + system seconds and "peak MiB" the largest
resident set. --pin CPUS (taskset's list, such as 8-14) runs every command on those cores only
(the --jobs 4 row keeps its own four), and "every core" then means those. "÷ ours" is a row's
wall time over our command's: above 1 the tool is slower than ours; a floor's is below 1.

Inputs come from the other benchmarks' generators and are kept in WORK (default
/tmp/tabulon-bench-all) for the next run; --quick makes small ones (a run of a minute or two)
and runs each command once. Peers: scripts/install-deps.sh bench; a missing one is a row that
says so."""
import argparse
import datetime
import glob
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "xlsx2csv"))
import run_bench  # noqa: E402  (the xlsx2csv benchmark's commands for its peers)

PYTHON = "/usr/bin/python3"  # Debian's, with python3-openpyxl and python3-xlsxwriter
SHEET = "xl/worksheets/sheet1.xml"
q = shlex.quote

FULL = dict(rows=400_000, wide=2000, big_files=8, csv_rows=400_000, xls_few=20, xls_many=200, runs=3,
            scaling=(1_000_000, 4_000_000, 16_000_000))
QUICK = dict(rows=20_000, wide=400, big_files=4, csv_rows=20_000, xls_few=5, xls_many=20, runs=1,
             scaling=(10_000, 40_000, 160_000))


@dataclass
class Row:
    name: str
    kind: str  # "ours", "peer" or "floor"
    command: str = ""
    out: str = ""  # the folder the command writes into, emptied before every run
    slow: bool = False  # no warm-up run
    note: str = ""  # why the row was not measured
    wall: float = 0.0
    cpu: float = 0.0
    peak: float = 0.0
    written: float = -1.0  # MB written into `out`
    walls: list = field(default_factory=list)  # per run
    cpus: list = field(default_factory=list)

    @property
    def measured(self):
        return self.wall > 0


def cpu_list(text):
    """The cores of a taskset list such as "0-3,8"."""
    cores = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    return sorted(cores)


def sh(command, **kw):
    return subprocess.run(command, shell=True, check=True, **kw)


def folder_mb(folder):
    return sum(os.path.getsize(p) for p in glob.glob(os.path.join(folder, "**", "*"), recursive=True)
               if os.path.isfile(p)) / 1e6


class Bench:
    def __init__(self, args):
        self.size = QUICK if args.quick else FULL
        self.runs = args.runs or self.size["runs"]
        self.work = os.path.abspath(args.work)
        self.tabulon = os.path.join(os.path.abspath(args.build), "Tabulon", "tabulon-convert")
        if not os.access(self.tabulon, os.X_OK):
            sys.exit(f"no {self.tabulon}: build it first (scripts/build.sh {args.build})")
        # Named by their size, so that inputs of another size are never taken for these.
        self.inputs = os.path.join(self.work, f"{'quick' if args.quick else 'full'}-{self.size['rows']}")
        self.bin = os.path.join(self.work, "bin")
        self.logs = os.path.join(self.work, "logs")
        self.pin = args.pin
        self.cores = len(cpu_list(args.pin)) if args.pin else (os.cpu_count() or 1)
        self.summary = []
        self.counter = 0
        for folder in (self.inputs, self.bin, self.logs):
            os.makedirs(folder, exist_ok=True)

    # --- running one command -------------------------------------------------------------

    def measure(self, row, warmup):
        """One run of row's command (after a warm-up run when asked): hyperfine's time and
        /usr/bin/time's CPU seconds and peak memory join the row's."""
        self.counter += 1
        times = os.path.join(self.logs, f"{self.counter:02d}.time")
        report = os.path.join(self.logs, f"{self.counter:02d}.json")
        stderr = os.path.join(self.logs, f"{self.counter:02d}.stderr")
        open(times, "w").close()
        out = row.out or os.path.join(self.work, "out")
        command = row.command
        if self.pin and not command.startswith("taskset "):
            # Through a shell, so that a command that is a shell loop is pinned as well.
            command = f"taskset -c {q(self.pin)} sh -c {q(command)}"
        quiet = f"{{ {command}; }} > /dev/null 2>> {q(stderr)}"
        timed = f"/usr/bin/time -a -o {q(times)} -f '%e %U %S %M' sh -c {q(quiet)}"
        done = subprocess.run(
            ["hyperfine", "--style", "none", "--runs", "1", "--warmup", "1" if warmup else "0",
             "--export-json", report, "--prepare", f"rm -rf {q(out)} && mkdir -p {q(out)}", timed],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            with open(stderr, errors="replace") as f:
                cause = " ".join(f.read().split()[-30:])
            row.note = f"failed: {cause or done.stderr.strip()[-200:]}"
            return
        with open(report) as f:
            row.walls.append(json.load(f)["results"][0]["median"])
        with open(times) as f:
            lines = [line.split() for line in f if re.match(r"^[\d.]+ [\d.]+ [\d.]+ \d+$", line.strip())]
        _, user, system, peak = lines[-1]
        row.cpus.append(float(user) + float(system))
        row.peak = max(row.peak, int(peak) / 1024)
        row.wall = statistics.median(row.walls)
        row.cpu = statistics.median(row.cpus)
        if row.kind != "floor" and os.path.isdir(out):
            row.written = folder_mb(out)

    def ours(self, command, source, out, *options):
        return f"{q(self.tabulon)} {command} {q(source)} {q(out)} {' '.join(options)}".rstrip()

    def peer(self, name, program, command, out, slow=True):
        if shutil.which(program) is None and not os.path.exists(program):
            return Row(name, "peer", note=f"`{program}` is not installed (scripts/install-deps.sh bench)")
        return Row(name, "peer", command, out, slow)

    def has_jobs(self, command):
        """Whether this build's command converts several files at once (--jobs)."""
        shown = subprocess.run([self.tabulon, command, "--help"], capture_output=True, text=True)
        return "--jobs" in shown.stdout + shown.stderr

    def jobs_rows(self, command, source, out, *options):
        """Ours with --jobs 1, with 4 jobs on 4 cores, and with every core."""
        if not self.has_jobs(command):
            return [Row("tabulon-convert --jobs N", "ours", note="this build has no --jobs option")]
        rows = [Row("ours, --jobs 1", "ours", self.ours(command, source, out, *options, "--jobs 1"), out)]
        if self.cores > 4:
            rows.append(Row("ours, --jobs 4 on 4 cores (taskset -c 0-3)", "ours",
                            "taskset -c 0-3 " + self.ours(command, source, out, *options, "--jobs 4"), out))
        rows.append(Row(f"ours, --jobs {self.cores} (every core)", "ours",
                        self.ours(command, source, out, *options, f"--jobs {self.cores}"), out))
        return rows

    # --- inputs ------------------------------------------------------------------------------

    def prepare(self):
        """Builds the floor programs and the bare libxlsxwriter program, then the inputs that
        are not there yet."""
        for program, source, libraries in [
                ("inflate_part", "floors/inflate_part.c", "-lisal -lzip"),
                ("deflate_file", "floors/deflate_file.c", "-lisal -lz"),
                ("bare_libxlsxwriter", "csv2xlsx/bare_libxlsxwriter.c", "-lxlsxwriter")]:
            sh(f"cc -O2 -o {q(os.path.join(self.bin, program))} {q(os.path.join(HERE, source))} {libraries}")
        size, made = self.size, self.inputs

        def once(folder, command):
            """Runs command (its {dest} a scratch folder) unless the input folder is there; the
            folder appears only whole, so an interrupted run makes it again next time."""
            final = os.path.join(made, folder)
            if os.path.isdir(final):
                return
            print(f"making {folder} ...", file=sys.stderr, flush=True)
            scratch = final + ".making"
            shutil.rmtree(scratch, ignore_errors=True)
            sh(command.format(dest=q(scratch)))
            os.rename(scratch, final)

        once("shared", f"{PYTHON} {q(HERE)}/xlsx_reader/generate_sheet.py {{dest}}/big.xlsx --rows {size['rows']}")
        # 16 columns, so that 16M cells stay within a sheet's 1,048,576 rows.
        for cells in size["scaling"]:
            once(f"numbers{cells}", f"{PYTHON} {q(HERE)}/xlsx2csv/generate_wide.py {{dest}}/sheet.xlsx"
                                    f" --rows {cells // 16} --columns 16")
        once("wide", f"{PYTHON} {q(HERE)}/xlsx2csv/generate_wide.py {{dest}}/wide.xlsx"
                     f" --rows {size['wide']} --columns {size['wide']}")
        # 200 workbooks of 500 rows (many/); the large inputs of that generator are not used.
        once("small", f"{PYTHON} {q(HERE)}/xlsx2csv/generate_inputs.py {{dest}} --rows 10")
        once("csv", f"{PYTHON} {q(HERE)}/csv2xlsx/generate.py {{dest}} {size['csv_rows']}")
        for count in (size["xls_few"], size["xls_many"]):
            once(f"xls{count}", f"{q(HERE)}/xls2xlsx/make_workbooks.sh {count} {{dest}}")
        for name, original in (("big_xlsx", "shared/big.xlsx"), ("big_csv", "csv/big_utf8/data.csv")):
            suffix = os.path.splitext(original)[1]
            links = " && ".join(f"ln {q(os.path.join(made, original))} {{dest}}/big{n + 1}{suffix}"
                                for n in range(size["big_files"]))
            once(name, f"mkdir -p {{dest}} && {links}")

    # --- the cases ---------------------------------------------------------------------------

    def xlsx2csv_tools(self, source, out):
        """The xlsx2csv benchmark's commands by name: ours, unzip -p, xlsx2csv, openpyxl, LibreOffice."""
        return {name: command for name, command, *_ in run_bench.tools(self.tabulon, None, source, out)}

    def case_shared(self):
        source, out = os.path.join(self.inputs, "shared"), os.path.join(self.work, "out")
        book = os.path.join(source, "big.xlsx")
        tools = self.xlsx2csv_tools(source, out)
        rows = [
            Row("tabulon-convert xlsx2csv", "ours", tools["tabulon-convert xlsx2csv"], out),
            self.peer("ssconvert (Gnumeric)", "ssconvert",
                      f"ssconvert --export-type=Gnumeric_stf:stf_csv {q(book)} {q(out)}/big.csv", out),
            self.peer("xlsx2csv (Debian)", "xlsx2csv", tools["xlsx2csv (Debian)"], out),
            self.peer("LibreOffice Calc headless", "soffice", tools["LibreOffice Calc headless"], out),
            self.peer("openpyxl read-only", PYTHON, tools["openpyxl read-only"], out),
            Row("floor: ISA-L inflate of the sheet", "floor",
                f"{q(self.bin)}/inflate_part {q(book)} {SHEET}"),
            Row("floor: unzip -p of the sheet", "floor", tools["unzip -p of the sheet parts"]),
        ]
        rows[3].slow = False  # its warm-up run makes LibreOffice's profile
        self.case(f"XLSX→CSV, {self.size['rows']:,} x 10, shared strings", rows,
                  targets=[("ours ÷ ISA-L inflate", "floor: ISA-L inflate of the sheet", "floor", 2.0),
                           ("ours ÷ ISA-L inflate (goal)", "floor: ISA-L inflate of the sheet", "floor", 1.5),
                           ("openpyxl ÷ ours", "openpyxl read-only", "peer", 40.0)])

    def case_wide(self):
        source, out = os.path.join(self.inputs, "wide"), os.path.join(self.work, "out")
        tools = self.xlsx2csv_tools(source, out)
        rows = [
            Row("tabulon-convert xlsx2csv", "ours", tools["tabulon-convert xlsx2csv"], out),
            Row("floor: ISA-L inflate of the sheet", "floor",
                f"{q(self.bin)}/inflate_part {q(source)}/wide.xlsx {SHEET}"),
            Row("floor: unzip -p of the sheet", "floor", tools["unzip -p of the sheet parts"]),
        ]
        n = self.size["wide"]
        self.case(f"XLSX→CSV, {n:,} x {n:,} numbers", rows,
                  targets=[("ours ÷ unzip -p", "floor: unzip -p of the sheet", "floor", 1.3)])

    def case_small(self):
        source, out = os.path.join(self.inputs, "small", "many"), os.path.join(self.work, "out")
        sheetjs = os.path.join(HERE, "sheetjs")
        rows = [Row("tabulon-convert xlsx2csv", "ours", self.ours("xlsx2csv", source, out, "--encoding utf-8"), out)]
        if os.path.isdir(os.path.join(sheetjs, "node_modules", "xlsx")):
            rows.append(self.peer("SheetJS (node)", "node", f"node {q(sheetjs)}/to_csv.js {q(source)} {q(out)}", out))
        else:
            rows.append(Row("SheetJS (node)", "peer", note="not installed (scripts/install-deps.sh bench)"))
        rows += self.jobs_rows("xlsx2csv", source, out, "--encoding utf-8")
        targets = [("--jobs 1 ÷ every core", rows[-1].name, "jobs", 0.7 * min(self.cores, 200))]
        if not self.has_jobs("xlsx2csv"):
            targets = []
        self.case("XLSX→CSV, 200 small workbooks (500 x 10)", rows, targets=targets)

    def case_scaling(self):
        """One sheet of numbers, 16 columns wide, at each size of `scaling` cells, ours against
        LibreOffice, ssconvert and xlsx2csv; one table per size, then one with every size side
        by side."""
        out = os.path.join(self.work, "out")
        names = ["tabulon-convert xlsx2csv", "LibreOffice Calc headless", "ssconvert (Gnumeric)",
                 "xlsx2csv (Debian)"]
        measured = []
        for cells in self.size["scaling"]:
            source = os.path.join(self.inputs, f"numbers{cells}")
            book = os.path.join(source, "sheet.xlsx")
            tools = self.xlsx2csv_tools(source, out)
            rows = [
                Row(names[0], "ours", tools[names[0]], out),
                self.peer(names[1], "soffice", tools[names[1]], out),
                self.peer(names[2], "ssconvert",
                          f"ssconvert --export-type=Gnumeric_stf:stf_csv {q(book)} {q(out)}/sheet.csv", out),
                self.peer(names[3], "xlsx2csv", tools[names[3]], out),
            ]
            rows[1].slow = False  # its warm-up run makes LibreOffice's profile
            self.case(f"XLSX→CSV, one sheet of {cells:,} cells ({cells // 16:,} x 16 numbers)", rows)
            measured.append((cells, rows))
        print("\n### XLSX→CSV, one sheet at each size, side by side (wall s / peak MiB)\n")
        print("| cells | " + " | ".join(names) + " |")
        print("|---:|" + "---:|" * len(names))
        for cells, rows in measured:
            shown = [f"{r.wall:.2f} s / {r.peak:.0f} MiB" if r.measured else r.note for r in rows]
            print(f"| {cells:,} | " + " | ".join(shown) + " |")
        sys.stdout.flush()

    def case_big_files(self, command, folder, title, *options):
        """The folder of big files at --jobs 1, 4 and every core, at the default --jobs, at
        --jobs 4 on every core, and on one core (taskset, the first of --pin's)."""
        source, out = os.path.join(self.inputs, folder), os.path.join(self.work, "out")
        files = self.size["big_files"]
        rows = self.jobs_rows(command, source, out, *options)
        targets = []
        if self.has_jobs(command):
            first = cpu_list(self.pin)[0] if self.pin else 0
            rows += [Row("ours, --jobs 4 (every core)", "ours", self.ours(command, source, out, *options, "--jobs 4"), out),
                     Row(f"ours, one core (taskset -c {first})", "ours",
                         f"taskset -c {first} " + self.ours(command, source, out, *options), out, slow=True),
                     Row("ours, default --jobs (every core)", "ours", self.ours(command, source, out, *options), out)]
            default = rows[-1].name
            targets = [(f"--jobs 1 ÷ --jobs {self.cores}", rows[2 if self.cores > 4 else 1].name, "jobs",
                        0.7 * min(self.cores, files)),
                       ("one core ÷ default --jobs", default, "one core", 0.8 * min(self.cores, files)),
                       ("default --jobs ÷ the fastest fixed --jobs on every core", default, "fixed jobs", 1.0)]
            if self.cores > 4:
                targets.insert(0, ("--jobs 1 ÷ --jobs 4 on 4 cores", rows[1].name, "jobs", 0.7 * min(4, files)))
        self.case(f"{title}, {files} big files, --jobs N vs --jobs 1", rows, targets=targets)

    def case_csv_small(self):
        """What a small CSV file costs beyond its rows: 200 files of 20 rows against their
        4,000 rows in one file, both at --jobs 1."""
        source, out = os.path.join(self.inputs, "csv"), os.path.join(self.work, "out")
        rows = [Row("ours, 200 small files, --jobs 1", "ours",
                    self.ours("csv2xlsx", os.path.join(source, "small"), out, "--encoding utf-8 --jobs 1"), out),
                Row("ours, their 4,000 rows in one file", "ours",
                    self.ours("csv2xlsx", os.path.join(source, "small_one"), out, "--encoding utf-8 --jobs 1"), out),
                Row("ours, 200 small files, default --jobs", "ours",
                    self.ours("csv2xlsx", os.path.join(source, "small"), out, "--encoding utf-8"), out)]
        self.case("CSV→XLSX, 200 small files (20 x 10) against their rows in one file", rows)
        many, one = rows[0], rows[1]
        if many.measured and one.measured:
            print(f"- per small file at --jobs 1, beyond its rows: {(many.wall - one.wall) / 199 * 1000:.2f} ms "
                  f"wall, {(many.cpu - one.cpu) / 199 * 1000:.2f} ms CPU")

    def case_csv(self):
        source, out = os.path.join(self.inputs, "csv", "big_utf8"), os.path.join(self.work, "out")
        rows = [
            Row("tabulon-convert csv2xlsx", "ours", self.ours("csv2xlsx", source, out, "--encoding utf-8"), out),
            Row("bare C on libxlsxwriter", "peer",
                f"{q(self.bin)}/bare_libxlsxwriter {q(source)}/data.csv {q(out)}/data.xlsx", out, slow=True),
            self.peer("openpyxl write-only", PYTHON,
                      f"{PYTHON} {q(HERE)}/csv2xlsx/python_convert.py openpyxl {q(source)} {q(out)} utf-8", out),
        ]
        # The floors deflate the sheet XML that our writer forms, taken from one conversion.
        xml = os.path.join(self.work, "sheet-ours.xml")
        scratch = os.path.join(self.work, "out-floor")
        shutil.rmtree(scratch, ignore_errors=True)
        sh(f"{self.ours('csv2xlsx', source, scratch, '--encoding utf-8 -q')} && "
           f"unzip -p {q(scratch)}/data.xlsx {SHEET} > {q(xml)}")
        deflate = f"{q(self.bin)}/deflate_file"
        rows += [Row("floor: ISA-L deflate level 1 of the sheet XML", "floor", f"{deflate} isal1 {q(xml)}"),
                 Row("floor: zlib deflate level 6 of the sheet XML", "floor", f"{deflate} zlib6 {q(xml)}")]
        self.case(f"CSV→XLSX, {self.size['csv_rows']:,} x 10", rows,
                  targets=[("bare libxlsxwriter ÷ ours", "bare C on libxlsxwriter", "peer", 4.0),
                           ("ours' MB ÷ libxlsxwriter's", "bare C on libxlsxwriter", "size", 1.3),
                           ("ours ÷ ISA-L level-1 deflate", "floor: ISA-L deflate level 1 of the sheet XML",
                            "floor", 1.3)])

    def case_xls(self, count, each_file):
        source, out = os.path.join(self.inputs, f"xls{count}"), os.path.join(self.work, "out")
        profile = f"file://{self.work}/lo-profile-xls"
        office = f"soffice -env:UserInstallation={q(profile)} --headless"
        rows = [
            Row("tabulon-convert xls2xlsx", "ours", self.ours("xls2xlsx", source, out), out, slow=True),
            self.peer("`soffice --convert-to xlsx`, all files in one call", "soffice",
                      f"{office} --convert-to xlsx --outdir {q(out)} {q(source)}/*.xls", out),
        ]
        rows[1].slow = False  # the warm-up run makes the profile
        if each_file:
            rows.append(self.peer("`soffice --convert-to xlsx` once per file", "soffice",
                                  f"for f in {q(source)}/*.xls; do {office} --convert-to xlsx --outdir {q(out)} \"$f\"; done",
                                  out))
        # The office's start and quit as our converter pays it: a run on an empty folder.
        empty = os.path.join(self.inputs, "xls_none")
        os.makedirs(empty, exist_ok=True)
        rows.append(Row("floor: office start and quit (ours on an empty folder)", "floor",
                        self.ours("xls2xlsx", empty, out), out, slow=True))
        self.case(f"XLS→XLSX, {count} small files", rows,
                  targets=[("one soffice call ÷ ours", rows[1].name, "peer", 1.3 if count <= 20 else 8.0)])

    # --- tables ------------------------------------------------------------------------------

    def case(self, title, rows, targets=()):
        print(f"\n### {title}\n", flush=True)
        for round_ in range(self.runs):
            print(f"  timing {title}, round {round_ + 1} of {self.runs} ...", file=sys.stderr, flush=True)
            for row in rows:
                if row.command and not row.note:
                    self.measure(row, warmup=round_ == 0 and not row.slow and self.runs > 1)
        base = next((r for r in rows if r.kind == "ours" and r.measured), None)
        jobs1 = next((r for r in rows if r.name == "ours, --jobs 1" and r.measured), None)
        self.table(rows, base)
        self.summarize(title, rows, base, jobs1)
        for what, other, how, target in targets:
            found = next((r for r in rows if r.name == other and r.measured), None)
            print(f"- {what}: {self.against_target(rows, base, jobs1, found, how, target)}")
        sys.stdout.flush()

    @staticmethod
    def table(rows, base):
        print("| tool | wall s | CPU s | peak MiB | MB out | ÷ ours |")
        print("|---|---:|---:|---:|---:|---:|")
        for row in rows:
            name = f"**{row.name}**" if row.kind == "ours" else row.name
            if not row.measured:
                print(f"| {name} | {row.note} | | | | |")
                continue
            written = f"{row.written:.2f}" if row.written >= 0 else "—"
            ratio = f"{row.wall / base.wall:.2f}" if base else "—"
            print(f"| {name} | {row.wall:.3f} | {row.cpu:.2f} | {row.peak:.0f} | {written} | {ratio} |")
        print()

    def summarize(self, title, rows, base, jobs1):
        """One row of the summary: ours, the best other tool (or --jobs 1 where the case is
        ours at several --jobs), their ratio, and ours over each floor."""
        if base is None:
            note = next((r.note for r in rows if r.note), "not measured")
            self.summary.append((title, note, "", "", ""))
            return
        floors = "; ".join(f"{r.name.removeprefix('floor: ')} {r.wall:.3f} s ({base.wall / r.wall:.1f}x)"
                           for r in rows if r.kind == "floor" and r.measured)
        peers = [r for r in rows if r.kind == "peer" and r.measured]
        if peers:
            best = min(peers, key=lambda r: r.wall)
            print(f"Ours {base.wall:.3f} s; the best other tool, {best.name}, {best.wall:.3f} s: "
                  f"{best.wall / base.wall:.1f}x ours.")
            self.summary.append((title, f"{base.wall:.3f} s", f"{best.name} {best.wall:.3f} s",
                                 f"{best.wall / base.wall:.1f}x", floors))
        elif jobs1:
            fastest = min((r for r in rows if r.kind == "ours" and r.measured), key=lambda r: r.wall)
            self.summary.append((title, f"{fastest.wall:.3f} s ({fastest.name.removeprefix('ours, ')})",
                                 f"--jobs 1 {jobs1.wall:.3f} s", f"{jobs1.wall / fastest.wall:.1f}x", floors))
        else:
            self.summary.append((title, f"{base.wall:.3f} s", "—", "", floors))

    @staticmethod
    def against_target(rows, base, jobs1, found, how, target):
        """A target of the speed work: ours over a floor (how "floor"), our output's size over a
        peer's ("size"), the speed-up over --jobs 1 ("jobs") or over one core ("one core"), the
        time over the fastest fixed --jobs on every core ("fixed jobs"), or a peer's time over
        ours."""
        one_core = next((r for r in rows if r.name.startswith("ours, one core") and r.measured), None)
        fixed = [r for r in rows if re.match(r"ours, --jobs \d+( \(every core\))?$", r.name) and r.measured]
        if (not (base and found) or (how == "jobs" and not jobs1) or (how == "one core" and not one_core)
                or (how == "fixed jobs" and not fixed)):
            return "not measured"
        if how == "one core":
            value, at_most = one_core.wall / found.wall, False
        elif how == "fixed jobs":
            value, at_most = found.wall / min(r.wall for r in fixed), True
        elif how == "floor":
            value, at_most = base.wall / found.wall, True
        elif how == "size":
            value, at_most = base.written / found.written if found.written > 0 else float("inf"), True
        elif how == "jobs":
            value, at_most = jobs1.wall / found.wall, False
        else:
            value, at_most = found.wall / base.wall, False
        met = value <= target if at_most else value >= target
        return (f"{value:.2f}x (target {'at most' if at_most else 'at least'} {target:g}x): "
                f"{'met' if met else 'missed'}")

    def header(self):
        def version(command):
            try:
                text = subprocess.run(command, shell=True, capture_output=True, text=True, timeout=60).stdout
            except subprocess.TimeoutExpired:
                return "?"
            return text.strip().splitlines()[0] if text.strip() else "?"

        openpyxl = PYTHON + ' -c "import openpyxl; print(openpyxl.__version__)"'
        libxlsxwriter = "dpkg-query -W -f='${Version}' libxlsxwriter-dev"
        with open("/proc/cpuinfo") as f:
            model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "?")
        sheetjs = os.path.join(HERE, "sheetjs", "node_modules", "xlsx", "package.json")
        print(f"# Speed, side by side ({datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC)\n")
        print(f"- machine: {self.cores} cores, {model}; load average before the run "
              f"{' '.join(open('/proc/loadavg').read().split()[:3])}")
        jobs = ", ".join(f"{c} {'yes' if self.has_jobs(c) else 'no'}" for c in ("xlsx2csv", "csv2xlsx", "xls2xlsx"))
        print(f"- ours: {version(f'{q(self.tabulon)} --version')}, commit "
              f"{version(f'git -C {q(ROOT)} rev-parse --short HEAD')}; --jobs: {jobs}")
        print(f"- peers: {version('ssconvert --version')}; xlsx2csv {version('xlsx2csv --version')}; "
              f"{version('soffice --version')}; openpyxl "
              f"{version(openpyxl)}; SheetJS "
              f"{json.load(open(sheetjs))['version'] if os.path.exists(sheetjs) else 'not installed'} on node "
              f"{version('node --version')}; libxlsxwriter {version(libxlsxwriter)}; "
              f"{version('hyperfine --version')}")
        print(f"- {self.runs} run(s) per command, the commands of a case in turn, round after round"
              f"{f'; every command on cores {self.pin} (taskset)' if self.pin else ''}"
              f"{', quick sizes' if self.size is QUICK else ''}")

    def print_summary(self):
        print("\n### Summary\n")
        print("| case | ours | best other tool (or --jobs 1) | other ÷ ours | floor (ours ÷ floor) |")
        print("|---|---:|---|---:|---|")
        for title, ours, other, ratio, floors in self.summary:
            print(f"| {title} | {ours} | {other} | {ratio} | {floors} |")


CASES = {
    "shared": Bench.case_shared,
    "wide": Bench.case_wide,
    "small": Bench.case_small,
    "xlsx_jobs": lambda bench: bench.case_big_files("xlsx2csv", "big_xlsx", "XLSX→CSV", "--encoding utf-8"),
    "csv": Bench.case_csv,
    "csv_small": Bench.case_csv_small,
    "csv_jobs": lambda bench: bench.case_big_files("csv2xlsx", "big_csv", "CSV→XLSX", "--encoding utf-8"),
    "xls_few": lambda bench: bench.case_xls(bench.size["xls_few"], each_file=True),
    "xls_many": lambda bench: bench.case_xls(bench.size["xls_many"], each_file=False),
    "scaling": Bench.case_scaling,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder (holds Tabulon/tabulon-convert)")
    parser.add_argument("--quick", action="store_true", help="small inputs, one run each")
    parser.add_argument("--work", default="/tmp/tabulon-bench-all", help="inputs and outputs")
    parser.add_argument("--runs", type=int, help="runs per command (default 3, quick 1)")
    parser.add_argument("--only", help="a comma-separated choice of " + ", ".join(CASES))
    parser.add_argument("--pin", help="run every command on these cores only (taskset -c, e.g. 8-14)")
    args = parser.parse_args()
    chosen = args.only.split(",") if args.only else list(CASES)
    unknown = [name for name in chosen if name not in CASES]
    if unknown:
        parser.error(f"unknown case {', '.join(unknown)} (the cases: {', '.join(CASES)})")
    for tool in ("hyperfine", "/usr/bin/time", "unzip", "cc"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: scripts/install-deps.sh bench")
    bench = Bench(args)
    bench.prepare()
    bench.header()
    for name in chosen:
        CASES[name](bench)
    bench.print_summary()
    return 0


if __name__ == "__main__":
    sys.exit(main())
