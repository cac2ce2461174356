#!/usr/bin/python3
# By hand: reads a workbook with three readers that follow the format, LibreOffice (headless,
# every sheet to CSV), Gnumeric (ssconvert to its own file, which names every cell's place)
# and openpyxl, and compares every cell of every sheet of the first two with openpyxl's.
# Usage: fremde_leser.py WORKBOOK.xlsx
# (Debian: libreoffice-calc-nogui, gnumeric, python3-openpyxl)
import csv
import gzip
import itertools
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import openpyxl


MASKE = re.compile(r"_x([0-9A-Fa-f]{4})_")
GNM = "{http://www.gnumeric.org/v10.dtd}"


def text(wert):
    if wert is None:
        return ""
    if isinstance(wert, float) and wert.is_integer():
        return str(int(wert))
    if isinstance(wert, str):
        # openpyxl and Gnumeric leave the format's masks _xHHHH_ of inline strings as they are.
        return MASKE.sub(lambda m: chr(int(m.group(1), 16)), wert)
    return str(wert)


def kurz(t):
    return repr(t if len(t) <= 60 else t[:30] + "..." + t[-20:])


def libreoffice(pfad, tmp, namen):
    """The rows of each sheet, as LibreOffice writes them to CSV."""
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/profil",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                    "--outdir", tmp, pfad], check=True, capture_output=True)
    stamm = os.path.splitext(os.path.basename(pfad))[0]
    for name in namen:
        with open(os.path.join(tmp, stamm + "-" + name + ".csv"), newline="", encoding="utf-8") as f:
            yield name, csv.reader(f)


def gnumeric(pfad, tmp):
    """The rows of each sheet as Gnumeric reads them, streamed from its own file: every
    row from the first, "" for a blank cell."""
    ziel = os.path.join(tmp, "mappe.gnumeric")
    # It reports each cell comment, which its own file keeps elsewhere; anything else is shown.
    r = subprocess.run(["ssconvert", pfad, ziel], capture_output=True, text=True)
    meldungen = [z for z in r.stderr.splitlines() if z.strip() and z.strip() != "Unhandled object of type Note"]
    for zeile in meldungen[:10]:
        print("Gnumeric:", zeile)
    if len(meldungen) > 10:
        print(f"Gnumeric: {len(meldungen) - 10} more lines")
    r.check_returncode()

    def zeilen(ereignisse):
        nr, zeile = 0, []
        for art, e in ereignisse:
            if art == "end" and e.tag == GNM + "Cell":
                r, c = int(e.get("Row")), int(e.get("Col"))
                while nr < r:
                    yield zeile
                    nr, zeile = nr + 1, []
                zeile.extend([""] * (c - len(zeile)))
                # 40: a number; any other value as its text.
                zeile.append(text(float(e.text)) if e.get("ValueType") == "40" else text(e.text or ""))
                e.clear()
            elif art == "end" and e.tag == GNM + "Cells":
                if zeile:
                    yield zeile
                return

    with gzip.open(ziel) as f:
        ereignisse = ET.iterparse(f, events=("start", "end"))
        for art, e in ereignisse:
            if art == "start" and e.tag == GNM + "Sheet":
                name = None
            elif art == "end" and e.tag == GNM + "Name" and name is None:
                name = e.text  # the sheet's own, before the names defined in it
            elif art == "start" and e.tag == GNM + "Cells":
                # Taken whole by the caller before the next sheet.
                yield name, zeilen(ereignisse)


def vergleiche(leser, blatt, fremd, eigen):
    """Differences between a reader's rows and openpyxl's; prints the first few."""
    fehler = zeilen = zellen = 0
    for r, (a, b) in enumerate(itertools.zip_longest(fremd, eigen, fillvalue=[])):
        zeilen += 1
        for c in range(max(len(a), len(b))):
            x = a[c] if c < len(a) else ""
            y = b[c] if c < len(b) else ""
            zellen += 1
            if x != y:
                fehler += 1
                if fehler <= 20:
                    print(f"{blatt} R{r + 1}C{c + 1}: {leser} {kurz(x)} openpyxl {kurz(y)}")
    print(f"{blatt}: {leser} {zeilen} rows, {zellen} cells compared, {fehler} differences")
    return fehler


def main(pfad):
    mappe = openpyxl.load_workbook(pfad, read_only=True)
    namen = mappe.sheetnames
    fehler = 0
    with tempfile.TemporaryDirectory() as tmp:
        for (name_lo, lo), (name_gn, gn) in zip(libreoffice(pfad, tmp, namen), gnumeric(pfad, tmp)):
            if name_gn != name_lo:
                print(f"Gnumeric reads sheet {name_gn!r} where openpyxl reads {name_lo!r}")
                fehler += 1
            op = lambda: ([text(w) for w in zeile] for zeile in mappe[name_lo].iter_rows(values_only=True))
            fehler += vergleiche("LibreOffice", name_lo, lo, op())
            fehler += vergleiche("Gnumeric", name_lo, gn, op())
    print(f"active sheet: {mappe.active.title}; differences: {fehler}")
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
