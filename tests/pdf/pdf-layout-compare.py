#!/usr/bin/env python3
"""Our PDF export of every corpus RTF document against LibreOffice's PDF of the same file.

Exports each document with zant-convert, converts all of them with LibreOffice in one soffice run,
and prints layout_compare.py's scores per file and their means. The scores are reported, not judged.

usage: pdf-layout-compare.py --zant-convert PATH --corpus DIR --tools DIR --compare-pages PATH
Exit codes: 0 compared, 1 could not compare, 77 skipped (soffice or poppler missing).
"""
import argparse, importlib.util, pathlib, shutil, subprocess, sys, tempfile

SKIPPED = 77


def load_office_pdfs(script):
    spec = importlib.util.spec_from_file_location("compare_pages", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.office_pdfs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zant-convert", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--compare-pages", required=True)
    ap.add_argument("--cache", help="folder that keeps LibreOffice's PDFs between runs")
    ap.add_argument("--timeout", type=float, default=900)
    a = ap.parse_args()
    soffice = shutil.which("soffice")
    if soffice is None or shutil.which("pdftotext") is None:
        print("skipped: soffice or pdftotext is not installed")
        return SKIPPED
    documents = sorted(pathlib.Path(a.corpus).glob("*.rtf"))
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        ours = folder / "ours"
        ours.mkdir()
        for document in documents:
            result = subprocess.run([a.zant_convert, str(document), str(ours / (document.stem + ".pdf"))],
                                    capture_output=True, text=True, timeout=120)
            if result.returncode != 0:
                print("zant-convert failed on %s: %s" % (document.name, result.stderr.strip()))
        # LibreOffice's PDFs come from the cache the page comparison shares, made in one soffice run.
        cache = pathlib.Path(a.cache) if a.cache else folder / "cache"
        cache.mkdir(parents=True, exist_ok=True)
        reference = load_office_pdfs(a.compare_pages)(soffice, documents, folder, cache, a.timeout)
        if not reference:
            print("LibreOffice wrote no PDF")
            return 1
        (folder / "pdf").mkdir(exist_ok=True)
        for document, pdf in reference.items():
            shutil.copyfile(pdf, folder / "pdf" / (document.stem + ".pdf"))
        compare = subprocess.run([sys.executable, str(pathlib.Path(a.tools) / "layout_compare.py"), "--dirs",
                                  str(ours), str(folder / "pdf")], capture_output=True, text=True)
        print(compare.stdout, end="")
        if compare.returncode not in (0, 1):
            print(compare.stderr, end="")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
