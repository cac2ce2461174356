#!/usr/bin/python3
# By hand: reads a workbook with two readers that follow the format, LibreOffice (headless,
# every sheet to CSV) and openpyxl, and compares every cell of every sheet between them.
# Usage: fremde_leser.py WORKBOOK.xlsx   (Debian: libreoffice-calc-nogui, python3-openpyxl)
import csv
import os
import re
import subprocess
import sys
import tempfile

import openpyxl


MASKE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def text(wert):
    if wert is None:
        return ""
    if isinstance(wert, float) and wert.is_integer():
        return str(int(wert))
    if isinstance(wert, str):
        # openpyxl leaves the format's masks _xHHHH_ of inline strings as they are.
        return MASKE.sub(lambda m: chr(int(m.group(1), 16)), wert)
    return str(wert)


def kurz(t):
    return repr(t if len(t) <= 60 else t[:30] + "..." + t[-20:])


def main(pfad):
    mappe = openpyxl.load_workbook(pfad)
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/profil",
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                        "--outdir", tmp, pfad], check=True, capture_output=True)
        stamm = os.path.splitext(os.path.basename(pfad))[0]
        fehler = 0
        for blatt in mappe.worksheets:
            with open(os.path.join(tmp, stamm + "-" + blatt.title + ".csv"), newline="", encoding="utf-8") as f:
                lo = list(csv.reader(f))
            op = [[text(w) for w in zeile] for zeile in blatt.iter_rows(values_only=True)]
            zeilen = max(len(lo), len(op))
            zellen = 0
            for r in range(zeilen):
                a = lo[r] if r < len(lo) else []
                b = op[r] if r < len(op) else []
                for c in range(max(len(a), len(b))):
                    x = a[c] if c < len(a) else ""
                    y = b[c] if c < len(b) else ""
                    zellen += 1
                    # LibreOffice writes a line break in a cell as it is; openpyxl as well.
                    if x != y:
                        fehler += 1
                        if fehler <= 20:
                            print(f"{blatt.title} R{r + 1}C{c + 1}: LibreOffice {kurz(x)} openpyxl {kurz(y)}")
            print(f"{blatt.title}: {zeilen} rows, {zellen} cells compared")
        print(f"active sheet: {mappe.active.title}; differences: {fehler}")
        return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
