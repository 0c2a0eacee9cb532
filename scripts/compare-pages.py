#!/usr/bin/env python3
"""Compares ZANT Editor's pages with LibreOffice's.

Every RTF file of a folder and a generated long document are converted to PDF by
LibreOffice (one soffice --headless --convert-to pdf run for all of them); pdfinfo
reads each PDF's page count and page sizes, and `zant-convert --page-sizes` gives
ours. Every corpus document must have as many pages as LibreOffice's, each of the
same size (within one point), except the documents listed in KNOWN_DIFFERENCES,
where LibreOffice is shown to be wrong; the generated document's page count must
lie within the tolerance (1.5 % by default) of LibreOffice's.

LibreOffice's PDFs are kept in a cache folder by the SHA-256 of the document's
bytes, so later runs convert only what changed.

Exit codes: 0 agreed, 1 disagreed or could not check, 77 skipped (soffice or
pdfinfo missing).

usage: compare-pages.py --zant-convert PATH [--corpus DIR] [--generator PATH]
                        [--generated-pages N] [--tolerance PERCENT] [--timeout SECONDS]
                        [--cache DIR]
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77
SIZE_TOLERANCE = 1.0  # points

# Documents whose pages differ from LibreOffice's because LibreOffice is wrong.
KNOWN_DIFFERENCES = {
    "dppolyline.rtf": "the file gives no paper size: RTF's default paper is Letter (12240 x 15840 twips), "
                      "LibreOffice takes its locale's A4 instead",
}


def run(arguments, timeout, cwd=None):
    """Runs a program with an argument list (never through a shell); returns (code, stdout, stderr)."""
    try:
        done = subprocess.run(arguments, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout, check=False)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return None, "", "timed out after %d s" % timeout
    except OSError as error:
        return None, "", str(error)


def content_hash(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def office_pdfs(soffice, files, folder, cache, timeout):
    """LibreOffice's PDF of every file, from the cache or from one soffice run for all that are missing;
    returns {file: pdf path}."""
    keys = {f: content_hash(f) for f in files}
    missing = [f for f in files if not (cache / (keys[f] + ".pdf")).exists()]
    if missing:
        inputs = folder / "in"
        inputs.mkdir(mode=0o700)
        # Named by content, so that equal stems in different folders cannot stand for each other.
        for f in missing:
            shutil.copyfile(f, inputs / (keys[f] + ".rtf"))
        out = folder / "pdf"
        out.mkdir(mode=0o700)
        profile = folder / "profile"
        profile.mkdir(mode=0o700)
        arguments = [soffice, "-env:UserInstallation=" + profile.as_uri(), "--headless", "--norestore",
                     "--nolockcheck", "--convert-to", "pdf", "--outdir", str(out)]
        arguments += sorted(str(p) for p in inputs.iterdir())
        code, _, error = run(arguments, timeout, cwd=str(folder))
        if code is None:
            print("soffice: " + error, file=sys.stderr)
        for pdf in out.glob("*.pdf"):
            shutil.move(str(pdf), str(cache / pdf.name))
    return {f: cache / (keys[f] + ".pdf") for f in files if (cache / (keys[f] + ".pdf")).exists()}


def pdf_sizes(pdfinfo, pdf, timeout):
    """The size in points of every page of a PDF, or None."""
    code, output, _ = run([pdfinfo, "-f", "1", "-l", "100000", str(pdf)], timeout)
    if code != 0:
        return None
    sizes = [(float(w), float(h)) for w, h in
             re.findall(r"^Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+)", output, re.MULTILINE)]
    if not sizes:
        match = re.search(r"^Pages:\s+(\d+)\s*$", output, re.MULTILINE)
        size = re.search(r"^Page size:\s+([\d.]+)\s+x\s+([\d.]+)", output, re.MULTILINE)
        if not match or not size:
            return None
        sizes = [(float(size.group(1)), float(size.group(2)))] * int(match.group(1))
    return sizes


def our_sizes(zant_convert, document, timeout):
    code, output, error = run([zant_convert, "--page-sizes", str(document)], timeout)
    if code != 0:
        return None, error.strip()
    try:
        return [tuple(float(v) for v in line.split()) for line in output.split("\n") if line.strip()], ""
    except ValueError:
        return None, "unexpected output: " + output.strip()


def size_difference(office, ours):
    """The first page whose size differs, as text, or ''."""
    for index, (a, b) in enumerate(zip(office, ours)):
        if abs(a[0] - b[0]) > SIZE_TOLERANCE or abs(a[1] - b[1]) > SIZE_TOLERANCE:
            return "page %d: office %.0fx%.0f, ours %.0fx%.0f" % (index + 1, a[0], a[1], b[0], b[1])
    return ""


def main():
    parser = argparse.ArgumentParser(description="Compare pages with LibreOffice's.")
    parser.add_argument("--zant-convert", required=True, help="path of the zant-convert program")
    parser.add_argument("--corpus", help="folder of RTF files whose pages must agree")
    parser.add_argument("--generator", help="gen_big_rtf.py, for the generated document that must agree")
    parser.add_argument("--generated-pages", type=int, default=500, help="size asked of the generator")
    parser.add_argument("--tolerance", type=float, default=1.5, help="percent allowed for the generated document")
    parser.add_argument("--timeout", type=int, default=900, help="seconds for each program run")
    parser.add_argument("--cache", help="folder that keeps LibreOffice's PDFs between runs")
    args = parser.parse_args()

    soffice = shutil.which("soffice")
    pdfinfo = shutil.which("pdfinfo")
    if soffice is None or pdfinfo is None:
        missing = " and ".join(name for name, path in (("soffice", soffice), ("pdfinfo", pdfinfo)) if path is None)
        print("compare-pages: skipped, %s not installed" % missing)
        return SKIPPED

    documents = []
    if args.corpus:
        documents += sorted(Path(args.corpus).glob("*.rtf"))
    with tempfile.TemporaryDirectory(prefix="zant-pages-") as temporary:
        folder = Path(temporary)
        os.chmod(folder, 0o700)
        cache = Path(args.cache) if args.cache else folder / "cache"
        cache.mkdir(mode=0o700, parents=True, exist_ok=True)
        generated = None
        if args.generator:
            generated = folder / "generated.rtf"
            code, _, error = run([sys.executable, args.generator, str(args.generated_pages), str(generated)],
                                 args.timeout)
            if code != 0:
                print("compare-pages: the generator failed: " + error.strip(), file=sys.stderr)
                return 1
            documents.append(generated)
        if not documents:
            print("compare-pages: nothing to compare", file=sys.stderr)
            return 1
        pdfs = office_pdfs(soffice, documents, folder, cache, args.timeout)

        print("%-40s %7s %7s  %s" % ("document", "office", "ours", "verdict"))
        verdict = 0
        agreed = 0
        for document in documents:
            office = pdf_sizes(pdfinfo, pdfs[document], args.timeout) if document in pdfs else None
            ours, problem = our_sizes(args.zant_convert, document, args.timeout)
            name = "gen_big_rtf.py %d" % args.generated_pages if document == generated else document.name
            if office is None or ours is None:
                reason = problem if ours is None else "no PDF from LibreOffice"
                print("%-40s %7s %7s  %s" % (name, len(office) if office else "-", len(ours) if ours else "-", reason))
                verdict = 1
                continue
            if document == generated:
                percent = 100.0 * (len(ours) - len(office)) / len(office) if office else 0.0
                ok = abs(percent) <= args.tolerance
                print("%-40s %7d %7d  %+.1f%%%s" % (name, len(office), len(ours), percent,
                                                   "" if ok else " (more than %.1f%%)" % args.tolerance))
            else:
                difference = "" if len(office) == len(ours) else "page counts differ"
                difference = difference or size_difference(office, ours)
                known = KNOWN_DIFFERENCES.get(document.name)
                ok = not difference or known is not None
                note = "agrees" if not difference else difference + ("; known: " + known if known else "")
                print("%-40s %7d %7d  %s" % (name, len(office), len(ours), note))
                agreed += 0 if difference else 1
            if not ok:
                verdict = 1
        corpus = len(documents) - (1 if generated else 0)
        print("compare-pages: %d of %d corpus documents agree in page count and page sizes" % (agreed, corpus))
        return verdict


if __name__ == "__main__":
    sys.exit(main())
