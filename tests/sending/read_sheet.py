"""Reads a CSV or XLSX report back as another program would, and prints what it found as JSON.

usage: read_sheet.py csv|xlsx FILE
"""
import csv
import json
import sys


def read_csv(path):
    with open(path, "rb") as raw:
        bom = raw.read(3) == b"\xef\xbb\xbf"
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, strict=True))
    return {"bom": bom, "rows": rows}


def read_xlsx(path):
    import openpyxl

    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [["" if cell is None else cell for cell in row]
            for row in sheet.iter_rows(values_only=True)]
    widths = {}
    for letter, dimension in sheet.column_dimensions.items():
        if dimension.width is not None:
            widths[letter] = dimension.width
    return {
        "rows": rows,
        "types": sorted({type(cell).__name__ for row in rows for cell in row}),
        "freeze": sheet.freeze_panes,
        "rightToLeft": bool(sheet.sheet_view.rightToLeft),
        "widths": widths,
    }


def main():
    kind, path = sys.argv[1], sys.argv[2]
    found = read_csv(path) if kind == "csv" else read_xlsx(path)
    json.dump(found, sys.stdout, ensure_ascii=False)


main()
