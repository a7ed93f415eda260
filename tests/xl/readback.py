#!/usr/bin/python3
"""Reads a written workbook back through an independent reader (openpyxl for .xlsx and
.xlsm, xlrd for .xls) and prints what it found, one fact a line, tab-separated:

  sheet  NAME
  cell   SHEET  A1  TYPE  VALUE  FORMULA     (TYPE n, s, b, d; FORMULA with "=" or empty)
  merge  SHEET  B1:C2
  width  SHEET  A  WIDTH                      (characters; hidden columns: "hidden")
  height SHEET  ROW  POINTS                   (rows with a height of their own)
"""
import sys, datetime


def esc(v):
    return str(v).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def number(v):
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return repr(v)


def col_name(i):  # 1-based
    s = ""
    while i:
        i, r = divmod(i - 1, 26)
        s = chr(65 + r) + s
    return s


def xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    for ws in wb.worksheets:
        vs = values[ws.title]
        print("sheet\t" + esc(ws.title))
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                formula = ""
                v = c.value
                if isinstance(v, str) and v.startswith("="):
                    formula = v
                    v = vs[c.coordinate].value
                if v is None:
                    t, text = "empty", ""
                elif isinstance(v, bool):
                    t, text = "b", "TRUE" if v else "FALSE"
                elif isinstance(v, (int, float)):
                    t, text = "n", number(v)
                elif isinstance(v, datetime.datetime):
                    t, text = "d", v.isoformat()
                else:
                    t, text = "s", v
                print("\t".join(["cell", esc(ws.title), c.coordinate, t, esc(text), esc(formula)]))
        for m in ws.merged_cells.ranges:
            print("merge\t%s\t%s" % (esc(ws.title), m.coord))
        for key, dim in ws.column_dimensions.items():
            lo, hi = dim.min or 0, dim.max or 0
            for i in range(lo, hi + 1):
                if dim.hidden:
                    print("width\t%s\t%s\thidden" % (esc(ws.title), col_name(i)))
                elif dim.customWidth and dim.width:
                    print("width\t%s\t%s\t%s" % (esc(ws.title), col_name(i), number(float(dim.width))))
        for r, dim in ws.row_dimensions.items():
            if dim.ht is not None:
                print("height\t%s\t%d\t%s" % (esc(ws.title), r, number(float(dim.ht))))


def xls(path):
    import xlrd
    from xlrd.formula import decompile_formula  # noqa: F401  (formulas are checked by check_workbook)
    wb = xlrd.open_workbook(path, formatting_info=True)
    for sh in wb.sheets():
        print("sheet\t" + esc(sh.name))
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                ref = col_name(c + 1) + str(r + 1)
                if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                    continue
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    t, text = "n", number(cell.value)
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    t, text = "d", xlrd.xldate.xldate_as_datetime(cell.value, wb.datemode).isoformat()
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    t, text = "b", "TRUE" if cell.value else "FALSE"
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    t, text = "e", xlrd.error_text_from_code.get(cell.value, "?")
                else:
                    t, text = "s", cell.value
                print("\t".join(["cell", esc(sh.name), ref, t, esc(text), ""]))
        for (r0, r1, c0, c1) in sh.merged_cells:
            print("merge\t%s\t%s%d:%s%d" % (esc(sh.name), col_name(c0 + 1), r0 + 1, col_name(c1), r1))
        for c, info in sorted(sh.colinfo_map.items()):
            if info.hidden:
                print("width\t%s\t%s\thidden" % (esc(sh.name), col_name(c + 1)))
            else:
                print("width\t%s\t%s\t%s" % (esc(sh.name), col_name(c + 1), number(round(info.width / 256.0, 2))))
        for r, info in sorted(sh.rowinfo_map.items()):
            if info.has_default_height == 0 and info.height_mismatch:
                print("height\t%s\t%d\t%s" % (esc(sh.name), r + 1, number(info.height / 20.0)))


path = sys.argv[1]
(xls if path.lower().endswith(".xls") else xlsx)(path)
