#!/usr/bin/python3
# Reads a .xlsx (openpyxl) or .ods (odfpy) back and prints its sheets as JSON:
# [{"name": ..., "rows": [["type:value", ...], ...]}]. Types: empty, number, text, bool,
# date (date-time cells at the millisecond, the spreadsheet's own precision).
import datetime
import json
import sys


def number(v):
    return "number:" + repr(float(v))


def xlsx_cell(c):
    v = c.value
    if v is None:
        return "empty:"
    if isinstance(v, bool):
        return "bool:" + str(v)
    if isinstance(v, (int, float)):
        return number(v)
    if isinstance(v, (datetime.datetime, datetime.time)):
        return "date:" + v.isoformat(timespec="milliseconds")
    if isinstance(v, datetime.date):
        return "date:" + v.isoformat()
    return "text:" + str(v)


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    return [{"name": ws.title, "rows": [[xlsx_cell(c) for c in row] for row in ws.iter_rows()]}
            for ws in book.worksheets]


def read_ods(path):
    from odf import teletype
    from odf.opendocument import load
    from odf.table import Table, TableCell, TableRow
    from odf.text import P
    doc = load(path)
    sheets = []
    for table in doc.spreadsheet.getElementsByType(Table):
        rows = []
        for row in table.getElementsByType(TableRow):
            cells = []
            for cell in row.getElementsByType(TableCell):
                repeat = int(cell.getAttribute("numbercolumnsrepeated") or 1)
                kind = cell.getAttribute("valuetype")
                if kind == "float":
                    text = number(cell.getAttribute("value"))
                elif kind == "string":
                    text = "text:" + "\n".join(teletype.extractText(p) for p in cell.getElementsByType(P))
                elif kind is None:
                    text = "empty:"
                else:
                    text = kind + ":" + str(cell.getAttribute("value"))
                cells.extend([text] * repeat)
            rows.append(cells)
        sheets.append({"name": table.getAttribute("name"), "rows": rows})
    return sheets


path = sys.argv[1]
print(json.dumps(read_xlsx(path) if path.endswith(".xlsx") else read_ods(path)))
