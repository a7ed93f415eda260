#!/usr/bin/python3
"""Writes everything a reader sees in a workbook as canonical text, so that two builds of
one report can be compared cell by cell: values, formulas with their cached values, the
formatting of every cell, merged ranges, column widths, row heights, frozen panes, the
page setup and the print titles. Read through independent readers (openpyxl for .xlsx and
.xlsm, xlrd for .xls), so the engine's own reader cannot hide a fault of its writer.

  dump_workbook.py FILE [OUT [FILE OUT …]]

Several workbooks in one call share the readers' start-up, which is most of the time a
small workbook takes.

Formats are numbered in the order the cells first use them and written once each, so the
text does not depend on the order of the file's style table. The moment a report was made
(a date-time of today or yesterday in a text) is written as <now>: it differs in every run.
"""
import datetime
import re
import sys


def esc(v):
    return str(v).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def number(v):
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, float):
        if v.is_integer() and abs(v) < 1e15:
            return str(int(v))
        return repr(v)
    return str(v)


def col_name(i):  # 1-based
    s = ""
    while i:
        i, r = divmod(i - 1, 26)
        s = chr(65 + r) + s
    return s


_today = datetime.date.today()
_days = {(_today - datetime.timedelta(days=d)).strftime("%d.%m.%Y") for d in (0, 1)}
_stamp = re.compile(r"\d\d\.\d\d\.\d{4}(?: \d{1,2}:\d\d(?::\d\d)?)?")


def text(v):
    return _stamp.sub(lambda m: "<now>" if m.group(0)[:10] in _days else m.group(0), v)


def value(v):
    if v is None:
        return "", ""
    if isinstance(v, bool):
        return "b", number(v)
    if isinstance(v, (int, float)):
        return "n", number(float(v))
    if isinstance(v, datetime.datetime):
        return "d", v.isoformat()
    if isinstance(v, datetime.date):
        return "d", v.isoformat()
    if isinstance(v, datetime.time):
        return "d", v.isoformat()
    return "s", text(str(v))


class Styles:
    def __init__(self, out):
        self.ids = {}
        self.out = out

    def id(self, described):
        n = self.ids.get(described)
        if n is None:
            n = len(self.ids) + 1
            self.ids[described] = n
            self.out.append("style\t%d\t%s" % (n, esc(described)))
        return n


def color(c):
    if c is None:
        return ""
    for attr in ("rgb", "indexed", "theme"):
        v = getattr(c, attr, None)
        if v is not None and isinstance(v, (str, int)):
            tint = getattr(c, "tint", 0) or 0
            return "%s:%s%s" % (attr, v, (":%g" % tint) if tint else "")
    return ""


def xlsx_style(c):
    f, fill, b, a = c.font, c.fill, c.border, c.alignment
    font = "font=%s,%s,%s%s%s%s,%s" % (f.name, number(float(f.sz)) if f.sz is not None else "",
                                       "b" if f.b else "", "i" if f.i else "", "u" if f.u else "",
                                       "s" if f.strike else "", color(f.color))
    fills = "fill=%s,%s,%s" % (fill.fill_type or "", color(fill.fgColor), color(fill.bgColor)) if fill.fill_type else "fill="
    edges = []
    for name in ("left", "right", "top", "bottom"):
        e = getattr(b, name)
        edges.append("%s:%s:%s" % (name[0], (e.style or "") if e else "", color(e.color) if e and e.style else ""))
    align = "align=%s,%s,%s,%s,%s" % (a.horizontal or "", a.vertical or "", "wrap" if a.wrap_text else "",
                                      number(float(a.indent or 0)), number(float(a.text_rotation or 0)))
    return "|".join([font, fills, "border=" + ",".join(edges), "numfmt=" + c.number_format, align])


def xlsx(path, out):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    for ws in wb.worksheets:
        cs = cached[ws.title]
        out.append("sheet\t" + esc(ws.title))
        out.append("dimension\t" + ws.dimensions)
        out.append("frozen\t" + (ws.freeze_panes or ""))
        ps, pm = ws.page_setup, ws.page_margins
        out.append("page\t%s\t%s\t%s\t%s\t%s" % (ps.orientation, ps.paperSize, ps.scale or "", ps.fitToWidth or "",
                                                 ps.fitToHeight or ""))
        out.append("margins\t" + "\t".join(number(float(getattr(pm, k))) for k in
                                           ("left", "right", "top", "bottom", "header", "footer")))
        out.append("titles\t" + (ws.print_title_rows or ""))
        for key in sorted(ws.column_dimensions.keys(), key=lambda k: ws.column_dimensions[k].min or 0):
            dim = ws.column_dimensions[key]
            for i in range((dim.min or 0), (dim.max or 0) + 1):
                if dim.hidden:
                    out.append("width\t%s\thidden" % col_name(i))
                elif dim.customWidth:
                    out.append("width\t%s\t%s" % (col_name(i), number(float(dim.width))))
        for r in sorted(ws.row_dimensions.keys()):
            dim = ws.row_dimensions[r]
            if dim.ht is not None or dim.hidden:
                out.append("height\t%d\t%s%s" % (r, number(float(dim.ht)) if dim.ht is not None else "",
                                                 "\thidden" if dim.hidden else ""))
        for m in sorted(ws.merged_cells.ranges, key=lambda m: (m.min_row, m.min_col, m.max_row, m.max_col)):
            out.append("merge\t" + m.coord)
        styles = Styles(out)
        for row in ws.iter_rows():
            for c in row:
                v = c.value
                formula = ""
                if isinstance(v, str) and v.startswith("="):
                    formula = v
                    v = cs[c.coordinate].value
                t, shown = value(v)
                if not t and not formula and not c.has_style:
                    continue
                s = styles.id(xlsx_style(c))
                out.append("\t".join(["cell", c.coordinate, str(s), t, esc(shown), esc(formula)]))


def xls(path, out):
    import xlrd
    wb = xlrd.open_workbook(path, formatting_info=True)

    def xf_text(xf_index):
        xf = wb.xf_list[xf_index]
        f = wb.font_list[xf.font_index]
        fmt = wb.format_map.get(xf.format_key)
        b, bg, a = xf.border, xf.background, xf.alignment
        font = "font=%s,%s,%s%s%s%s,%s" % (f.name, number(f.height / 20.0), "b" if f.bold else "", "i" if f.italic else "",
                                           "u" if f.underline_type else "", "s" if f.struck_out else "", f.colour_index)
        fills = "fill=%s,%s,%s" % (bg.fill_pattern, bg.pattern_colour_index, bg.background_colour_index)
        edges = "border=l:%s:%s,r:%s:%s,t:%s:%s,b:%s:%s" % (b.left_line_style, b.left_colour_index, b.right_line_style,
                                                            b.right_colour_index, b.top_line_style, b.top_colour_index,
                                                            b.bottom_line_style, b.bottom_colour_index)
        align = "align=%s,%s,%s,%s,%s" % (a.hor_align, a.vert_align, "wrap" if a.text_wrapped else "", a.indent_level,
                                          a.rotation)
        return "|".join([font, fills, edges, "numfmt=" + (fmt.format_str if fmt else ""), align])

    for sh in wb.sheets():
        out.append("sheet\t" + esc(sh.name))
        out.append("frozen\t%s\t%s" % (sh.horz_split_pos if sh.panes_are_frozen else "",
                                       sh.vert_split_pos if sh.panes_are_frozen else ""))
        for c, info in sorted(sh.colinfo_map.items()):
            if info.hidden:
                out.append("width\t%s\thidden" % col_name(c + 1))
            else:
                out.append("width\t%s\t%s" % (col_name(c + 1), number(round(info.width / 256.0, 2))))
        for r, info in sorted(sh.rowinfo_map.items()):
            if (info.has_default_height == 0 and info.height_mismatch) or info.hidden:
                out.append("height\t%d\t%s%s" % (r + 1, number(info.height / 20.0), "\thidden" if info.hidden else ""))
        for (r0, r1, c0, c1) in sorted(sh.merged_cells):
            out.append("merge\t%s%d:%s%d" % (col_name(c0 + 1), r0 + 1, col_name(c1), r1))
        styles = Styles(out)
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                ref = col_name(c + 1) + str(r + 1)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                s = styles.id(xf_text(cell.xf_index))
                if cell.ctype == xlrd.XL_CELL_BLANK:
                    t, shown = "", ""
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    t, shown = "n", number(float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    t, shown = "d", xlrd.xldate.xldate_as_datetime(cell.value, wb.datemode).isoformat()
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    t, shown = "b", "TRUE" if cell.value else "FALSE"
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    t, shown = "e", xlrd.error_text_from_code.get(cell.value, "?")
                else:
                    t, shown = "s", text(cell.value)
                out.append("\t".join(["cell", ref, str(s), t, esc(shown), ""]))


def dump(path):
    out = []
    (xls if path.lower().endswith(".xls") else xlsx)(path, out)
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    if len(args) == 1:
        sys.stdout.write(dump(args[0]))
        return
    for path, target in zip(args[0::2], args[1::2]):
        with open(target, "w", encoding="utf-8") as f:
            f.write(dump(path))


main()
