#!/usr/bin/env python3
"""How much of the code of real programs the disassembler finds.

usage: scripts/corpus.py [PROGRAM_DIR] [CORPUS_DIR]

Runs Z80_VEXADIS (default build/programs) on every program of the corpus
(default ../shared/corpus, beside the repository) in three ways, each
writing a listing:

  areas  - area detection alone, from the load address;
  flow   - area detection with the corpus's entry points as CODE lines of a
           control file;
  deep   - the same with the deeper analysis.

and then, from the deep run with --why, how many program areas each kind of
evidence led to.

A listing line with an address and bytes whose operation is no data
directive is code; everything else is not. The classification is scored
with the corpus's own score.py: "found" is the share of the truth's code
bytes shown as code, "misread" the share of its data bytes shown as code.
Prints one row per program and one for the whole corpus; exits 0 also when
the corpus is not there (it says so).
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

MODES = [
    ("areas", False, False),
    ("flow", True, False),
    ("deep", True, True),
]
DATA_DIRECTIVES = (".8", ".16", ".ASCII", ".FILL.8")


def load_score(corpus):
    spec = importlib.util.spec_from_file_location("score", os.path.join(corpus, "score.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def read_index(corpus):
    with open(os.path.join(corpus, "index.tsv")) as f:
        header = f.readline().rstrip("\n").split("\t")
        return [dict(zip(header, line.rstrip("\n").split("\t"))) for line in f if line.strip()]


def code_addresses(listing):
    """The addresses of the bytes that instruction lines of a listing hold."""
    code = set()
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) < 3 or len(fields[0]) != 4:
            continue
        try:
            address = int(fields[0], 16)
        except ValueError:
            continue
        # The bytes, then the operation after one to three tabs.
        byte_text = fields[1]
        operation = next((f for f in fields[2:] if f), "")
        if operation.startswith(DATA_DIRECTIVES) and operation.split(" ")[0] in DATA_DIRECTIVES:
            continue
        for i in range(len(byte_text) // 2):
            code.add((address + i) & 0xFFFF)
    return code


# The kinds of --why comments, by the words they begin with.
WHY_KINDS = [
    ("start", "why: the start address"),
    ("entry", "why: an entry point"),
    ("pointer", "why: entry"),  # also "of the table of code addresses": told apart below
    ("vector", "why: the vector"),
    ("jp row", "why: row"),
    ("loaded", "why: the address loaded"),
    ("call", "why: the jump or call"),
    ("inline", "why: after the inline bytes"),
    ("gap", "why: a gap"),
    ("other", "why:"),
]


def why_counts(listing):
    """How many program areas each kind of evidence led to."""
    counts = {}
    for line in listing.splitlines():
        text = line.strip()
        if not text.startswith("; why:"):
            continue
        text = text[2:]
        kind = next(k for k, start in WHY_KINDS if text.startswith(start))
        if kind == "pointer" and "table of code addresses" in text:
            kind = "table"
        if kind == "call" and "where the program copies" in text:
            kind = "copied"
        counts[kind] = counts.get(kind, 0) + 1
    return counts


def run_mode(program_dir, work, entry, with_entries, deep, why=False):
    image = os.path.join(work, entry["file"])
    arguments = [os.path.join(program_dir, "Z80_VEXADIS"), "-q", "-a", "-l",
                 "-p", entry["processor"], "-s", "0x" + entry["load"]]
    if entry["io_width"] != "-":
        arguments += ["--io", entry["io_width"]]
    if with_entries:
        control = os.path.join(work, entry["name"] + ".ctl")
        with open(control, "w") as f:
            f.write("; the entry points a user knows\n")
            for address in entry["entries"].split():
                f.write("CODE %sH\n" % address)
        arguments += ["-c", control]
    if deep:
        arguments.append("--deep")
    if why:
        arguments.append("--why")
    output = os.path.join(work, entry["name"] + ".lst")
    arguments += ["-o", output, image]
    result = subprocess.run(arguments, capture_output=True, text=True)
    if result.returncode != 0:
        return None, result.stderr.strip() or result.stdout.strip()
    with open(output, encoding="latin-1") as f:
        text = f.read()
    return (why_counts(text) if why else code_addresses(text)), ""


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    program_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build", "programs")
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.path.join(top, "..", "shared", "corpus")
    if not os.path.isfile(os.path.join(corpus, "index.tsv")):
        print("corpus: no corpus at %s, nothing measured" % os.path.normpath(corpus))
        return 0
    score = load_score(corpus)
    entries = read_index(corpus)
    totals = {mode: [0, 0, 0, 0] for mode, _, _ in MODES}
    header = "%-10s" % "program" + "".join("  %17s" % ("%s found/misread" % mode) for mode, _, _ in MODES)
    print(header)
    failures = 0
    whys = []
    with tempfile.TemporaryDirectory() as work:
        for entry in entries:
            with open(os.path.join(corpus, entry["file"]), "rb") as source, \
                    open(os.path.join(work, entry["file"]), "wb") as copy:
                copy.write(source.read())
            truth = score.read_ranges(os.path.join(corpus, entry["name"] + ".truth"))
            code = [a for a, kind in truth.items() if kind == "code"]
            data = [a for a, kind in truth.items() if kind == "data"]
            row = "%-10s" % entry["name"]
            for mode, with_entries, deep in MODES:
                found, error = run_mode(program_dir, work, entry, with_entries, deep)
                if found is None:
                    failures += 1
                    row += "  %17s" % "failed"
                    print("%s %s: %s" % (entry["name"], mode, error), file=sys.stderr)
                    continue
                code_found = sum(1 for a in code if a in found)
                data_misread = sum(1 for a in data if a in found)
                total = totals[mode]
                total[0] += code_found
                total[1] += len(code)
                total[2] += data_misread
                total[3] += len(data)
                row += "  %8.1f/%8.1f" % (score.share(code_found, len(code)), score.share(data_misread, len(data)))
            print(row)
            counts, error = run_mode(program_dir, work, entry, True, True, why=True)
            whys.append((entry["name"], counts))
    row = "%-10s" % "overall"
    for mode, _, _ in MODES:
        found, code, misread, data = totals[mode]
        row += "  %8.1f/%8.1f" % (score.share(found, code), score.share(misread, data))
    print(row)
    print()
    print("the reasons --why writes in the deep run, by kind:")
    for name, counts in whys:
        if counts is None:
            print("%-10s failed" % name)
            continue
        print("%-10s %s" % (name, ", ".join("%s %d" % (k, counts[k]) for k, _ in WHY_KINDS + [("table", ""), ("copied", "")]
                                              if k in counts) or "none"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
