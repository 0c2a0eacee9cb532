#!/usr/bin/env python3
"""Compares ZANT Editor's page counts with LibreOffice's.

Every RTF file of a folder and a generated long document are converted to PDF by
LibreOffice (soffice --headless --convert-to pdf); pdfinfo reads the PDF's page
count and `zant-convert --page-count` gives ours. The differences are reported
per file. The run fails only when the generated document's count lies outside
the tolerance (3 % by default) of LibreOffice's.

Exit codes: 0 agreed, 1 disagreed or could not check, 77 skipped (soffice or
pdfinfo missing).

usage: compare-pages.py --zant-convert PATH [--corpus DIR] [--generator PATH]
                        [--generated-pages N] [--tolerance PERCENT] [--timeout SECONDS]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77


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


def office_pdfs(soffice, files, folder, timeout):
    """Converts the files to PDF in one LibreOffice run with a profile of its own; returns {stem: pdf path}."""
    out = folder / "pdf"
    out.mkdir(mode=0o700)
    profile = folder / "profile"
    profile.mkdir(mode=0o700)
    arguments = [soffice, "-env:UserInstallation=" + profile.as_uri(), "--headless", "--norestore",
                 "--nolockcheck", "--convert-to", "pdf", "--outdir", str(out)] + [str(f) for f in files]
    code, _, error = run(arguments, timeout, cwd=str(folder))
    if code is None:
        print("soffice: " + error, file=sys.stderr)
    return {p.stem: p for p in out.glob("*.pdf")}


def pdf_pages(pdfinfo, pdf, timeout):
    code, output, _ = run([pdfinfo, str(pdf)], timeout)
    if code != 0:
        return None
    match = re.search(r"^Pages:\s+(\d+)\s*$", output, re.MULTILINE)
    return int(match.group(1)) if match else None


def our_pages(zant_convert, document, timeout):
    code, output, error = run([zant_convert, "--page-count", str(document)], timeout)
    if code != 0:
        return None, error.strip()
    try:
        return int(output.strip()), ""
    except ValueError:
        return None, "unexpected output: " + output.strip()


def main():
    parser = argparse.ArgumentParser(description="Compare page counts with LibreOffice's.")
    parser.add_argument("--zant-convert", required=True, help="path of the zant-convert program")
    parser.add_argument("--corpus", help="folder of RTF files to compare (reported only)")
    parser.add_argument("--generator", help="gen_big_rtf.py, for the generated document that must agree")
    parser.add_argument("--generated-pages", type=int, default=500, help="size asked of the generator")
    parser.add_argument("--tolerance", type=float, default=3.0, help="percent allowed for the generated document")
    parser.add_argument("--timeout", type=int, default=900, help="seconds for each program run")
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
        # The same stem twice would let one PDF stand for two documents.
        stems = [d.stem for d in documents]
        if len(set(stems)) != len(stems):
            print("compare-pages: documents with the same name in different folders", file=sys.stderr)
            return 1
        pdfs = office_pdfs(soffice, documents, folder, args.timeout)

        print("%-48s %8s %8s %8s" % ("document", "office", "ours", "diff"))
        verdict = 0
        for document in documents:
            office = pdf_pages(pdfinfo, pdfs[document.stem], args.timeout) if document.stem in pdfs else None
            ours, problem = our_pages(args.zant_convert, document, args.timeout)
            name = "gen_big_rtf.py %d" % args.generated_pages if document == generated else document.name
            if office is None or ours is None:
                reason = problem if ours is None else "no PDF from LibreOffice"
                print("%-48s %8s %8s   %s" % (name, office if office is not None else "-",
                                              ours if ours is not None else "-", reason))
                if document == generated:
                    verdict = 1
                continue
            percent = 100.0 * (ours - office) / office if office else 0.0
            print("%-48s %8d %8d %+7.1f%%" % (name, office, ours, percent))
            if document == generated and abs(percent) > args.tolerance:
                print("compare-pages: the generated document differs by more than %.1f%%" % args.tolerance)
                verdict = 1
        return verdict


if __name__ == "__main__":
    sys.exit(main())
