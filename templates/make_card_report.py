#!/usr/bin/python3
"""Writes RUV_CardRep.xlsx, the template workbook of the card reports, with openpyxl.

Each report lays out one sheet. The reports define their bands themselves (the rows
named below), so the sheets carry no band markers; every word is a dictionary entry
("[#res…]" captions in the report language, "[#Title]", "[#DateCaption]", "[#Emitent]",
"[#UserName]", "[#DTReport]", "[#SummaryDataInfo1]" …) and every value a data field
("[AMOUNT]") or a total ("[sum AMOUNT]"). Cells the reports address by position (a
total they clear, a column they delete, the range a second data set fills) stay where
the reports expect them; they are noted below.

Run with /usr/bin/python3 (it has openpyxl); the build copies the workbook into
ReportTemplates beside the programs.
"""
import os

import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

FONT = "Arial"
thin = Side(style="thin", color="808080")
medium = Side(style="medium", color="404040")
BOX = Border(left=thin, right=thin, top=thin, bottom=thin)
HEAD_FILL = PatternFill("solid", fgColor="DDEBF7")
NUMBER_FILL = PatternFill("solid", fgColor="F2F2F2")
GROUP_FILL = PatternFill("solid", fgColor="E7EEF7")
CLIENT_FILL = PatternFill("solid", fgColor="F5F8FC")
TOTAL_FILL = PatternFill("solid", fgColor="FFF2CC")

MONEY = "#,##0.00"
QUANTITY = "#,##0.000"
WHOLE = "0"
DATE_TIME = "dd.mm.yyyy hh:mm"


def font(size=9, bold=False, italic=False, color="000000"):
    return Font(name=FONT, size=size, bold=bold, italic=italic, color=color)


def put(ws, ref, value, size=9, bold=False, italic=False, align="left", valign="center", wrap=False, fmt=None, fill=None,
        border=None):
    c = ws[ref]
    c.value = value
    c.font = font(size, bold, italic)
    c.alignment = Alignment(horizontal=align, vertical=valign, wrap_text=wrap)
    if fmt:
        c.number_format = fmt
    if fill:
        c.fill = fill
    if border:
        c.border = border
    return c


def heading(ws, last_col, first_row=1):
    """Title, period and emitent over the width of the table."""
    span = lambda r: f"A{r}:{last_col}{r}"
    put(ws, f"A{first_row}", "[#Title]", size=14, bold=True, align="center")
    ws.merge_cells(span(first_row))
    ws.row_dimensions[first_row].height = 22
    put(ws, f"A{first_row + 1}", "[#DateCaption]", size=10, align="center")
    ws.merge_cells(span(first_row + 1))
    put(ws, f"A{first_row + 2}", "[#Emitent]", size=9, italic=True, align="center")
    ws.merge_cells(span(first_row + 2))


def header(ws, row, columns, numbered=True):
    """Two header rows and a row of column numbers under them (a thin rule without numbers).

    columns: (letter, upper text or None, lower text); cells with the same upper text
    next to each other share a merged upper cell, a column without an upper text has
    its lower text over both rows."""
    upper, lower, numbers = row, row + 1, row + 2
    i = 0
    while i < len(columns):
        letter, top, bottom = columns[i]
        if top is None:
            put(ws, f"{letter}{upper}", bottom, bold=True, align="center", wrap=True, fill=HEAD_FILL, border=BOX)
            put(ws, f"{letter}{lower}", None, fill=HEAD_FILL, border=BOX)
            ws.merge_cells(f"{letter}{upper}:{letter}{lower}")
            i += 1
            continue
        j = i
        while j + 1 < len(columns) and columns[j + 1][1] == top:
            j += 1
        put(ws, f"{letter}{upper}", top, bold=True, align="center", wrap=True, fill=HEAD_FILL, border=BOX)
        for k in range(i + 1, j + 1):
            put(ws, f"{columns[k][0]}{upper}", None, fill=HEAD_FILL, border=BOX)
        if j > i:
            ws.merge_cells(f"{letter}{upper}:{columns[j][0]}{upper}")
        for k in range(i, j + 1):
            put(ws, f"{columns[k][0]}{lower}", columns[k][2], bold=True, align="center", wrap=True, fill=HEAD_FILL, border=BOX)
        i = j + 1
    for n, (letter, _, _) in enumerate(columns, start=1):
        put(ws, f"{letter}{numbers}", n if numbered else None, size=7, italic=True, align="center", fill=NUMBER_FILL, border=BOX)
    ws.row_dimensions[upper].height = 24
    ws.row_dimensions[lower].height = 36
    ws.row_dimensions[numbers].height = 11 if numbered else 3


def data_row(ws, row, cells):
    """cells: (letter, field, number format or None, alignment)."""
    for letter, field, fmt, align in cells:
        put(ws, f"{letter}{row}", f"[{field}]" if field else None, fmt=fmt, align=align, border=BOX)


def totals(ws, row, label_span, label, sums, fill=TOTAL_FILL, italic=False, top=medium):
    """A row of totals: the label over label_span, then (letter, total, format)."""
    first, last = label_span.split(":")
    put(ws, f"{first}{row}", label, bold=True, italic=italic, align="right", fill=fill,
        border=Border(top=top, bottom=thin, left=thin))
    ws.merge_cells(f"{first}{row}:{last}{row}")
    for letter, text, fmt in sums:
        put(ws, f"{letter}{row}", text, bold=True, italic=italic, align="right", fmt=fmt, fill=fill,
            border=Border(top=top, bottom=thin, left=thin, right=thin))


def legend_and_signature(ws, first_row, last_col, lines=4):
    for n in range(lines):
        r = first_row + n
        put(ws, f"A{r}", f"[#SummaryDataInfo{n + 1}]", size=8, italic=True)
        ws.merge_cells(f"A{r}:{last_col}{r}")
    r = first_row + lines + 1
    put(ws, f"A{r}", "[#resFormed]: [#DTReport]", size=8)
    put(ws, f"A{r + 1}", "[#resExecutor]: [#UserName]", size=8)
    put(ws, f"A{r + 2}", "[#resSignature] ______________________", size=8)


def page(ws, freeze, titles):
    ws.freeze_panes = freeze
    ws.print_title_rows = titles
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_margins.left = ws.page_margins.right = 0.4
    ws.page_margins.top = ws.page_margins.bottom = 0.5


def widths(ws, values):
    for letter, width in values.items():
        ws.column_dimensions[letter].width = width


def trn_detail_flat(wb):
    """Servicings. First band A1:T7, data A11:T11, summary A13:T24. K is the quantity;
    K14, its total, is cleared when no quantity total is asked for."""
    ws = wb.create_sheet("TrnDetail_Flat")
    heading(ws, "Q")
    header(ws, 8, [
        ("A", "[#resClient]", "[#resCode]"), ("B", "[#resClient]", "[#resTitle]"),
        ("C", None, "[#resCardNum]"), ("D", None, "[#resDateOfSrv]"), ("E", None, "[#resabrPOS]"),
        ("F", None, "[#resTerminal]"), ("G", "[#resService]", "[#resCode]"), ("H", "[#resService]", "[#resTitle]"),
        ("I", None, "[#resPrice]"), ("J", None, "[#resPriceAtDiscount]"), ("K", None, "[#resCount]"),
        ("L", None, "[#resCostWithOutDiscount]"), ("M", None, "[#resCostAtDiscount]"),
        ("N", "[#resDiscount]", "[#resSum]"), ("O", "[#resDiscount]", "[#resPercent]"),
        ("P", "[#resBonuses]", "[#resSum]"), ("Q", "[#resBonuses]", "[#resBonusRemains]"),
    ])
    data_row(ws, 11, [
        ("A", "CLIENT_ID", WHOLE, "center"), ("B", "CLIENT_NAME", None, "left"), ("C", "GRAPH_NUM", WHOLE, "center"),
        ("D", "DATEOF", DATE_TIME, "center"), ("E", "POS_FULLNAME", None, "left"), ("F", "TERMINAL", WHOLE, "center"),
        ("G", "ID_SERVICE", None, "center"), ("H", "SERVICE", None, "left"), ("I", "BASE_PRICE", MONEY, "right"),
        ("J", "AFTER_PRICE", MONEY, "right"), ("K", "AMOUNT", QUANTITY, "right"), ("L", "BEFORE_SUMPRICE", MONEY, "right"),
        ("M", "AFTER_SUMPRICE", MONEY, "right"), ("N", "DISCOUNT", MONEY, "right"), ("O", "TYPE_DISCOUNT", None, "right"),
        ("P", "bonus", MONEY, "right"), ("Q", "Current_Bonus", MONEY, "right"),
    ])
    ws.row_dimensions[12].height = 4
    ws.row_dimensions[13].height = 4
    totals(ws, 14, "A:J", "[#resTotal]:", [
        ("K", "[sum AMOUNT]", QUANTITY), ("L", "[sum BEFORE_SUMPRICE]", MONEY), ("M", "[sum AFTER_SUMPRICE]", MONEY),
        ("N", "[sum DISCOUNT]", MONEY), ("O", None, None), ("P", "[sum bonus]", MONEY), ("Q", None, None)])
    legend_and_signature(ws, 16, "Q")
    widths(ws, {"A": 8, "B": 28, "C": 18, "D": 15, "E": 30, "F": 9, "G": 8, "H": 22, "I": 10, "J": 10, "K": 11,
                "L": 13, "M": 13, "N": 11, "O": 9, "P": 11, "Q": 12, "R": 2, "S": 2, "T": 2})
    for r in range(4, 8):
        ws.row_dimensions[r].height = 6
    page(ws, "A11", "8:10")


def trn_detail(wb):
    """Turnover by servicing. First band A1:R6; card header A10:R10 (the holder in P10),
    client header A12:R12, data A14:R14, card footer A16:R16, summary A18:R28. H is the
    service point's address (deleted when it is not wanted, the columns after it move
    left); K is the quantity, its totals K16 and K18."""
    ws = wb.create_sheet("TrnDetail")
    heading(ws, "Q")
    header(ws, 7, [
        ("A", None, None), ("B", "[#resDateOfSrv]", "[#resDate]"), ("C", "[#resDateOfSrv]", "[#resTime]"),
        ("D", None, "[#resTerminal]"), ("E", "[#resService]", "[#resCode]"), ("F", "[#resService]", "[#resTitle]"),
        ("G", None, "[#resabrPOS]"), ("H", None, "[#resPOSAddr]"), ("I", None, "[#resPrice]"),
        ("J", None, "[#resPriceAtDiscount]"), ("K", None, "[#resCount]"), ("L", None, "[#resCostWithOutDiscount]"),
        ("M", None, "[#resCostAtDiscount]"), ("N", "[#resDiscount]", "[#resSum]"), ("O", "[#resDiscount]", "[#resPercent]"),
        ("P", "[#resBonuses]", "[#resSum]"), ("Q", "[#resBonuses]", "[#resBonusRemains]"),
    ], numbered=False)
    # The card: its number on the left, its holder on the right. The number stands alone
    # in its cell (the report writes it as text with all its digits).
    put(ws, "A10", "[#resCard]:", bold=True, align="right", fill=GROUP_FILL, border=Border(top=thin, bottom=thin, left=thin))
    ws.merge_cells("A10:C10")
    put(ws, "D10", "[GRAPH_NUM]", bold=True, fill=GROUP_FILL, border=Border(top=thin, bottom=thin))
    ws.merge_cells("D10:F10")
    # The holder's cell is right-aligned and not merged: a long name runs on to the left
    # over the empty cells of the row.
    for letter in "GHIJKLMNOQ":
        put(ws, f"{letter}10", None, fill=GROUP_FILL, border=Border(top=thin, bottom=thin))
    put(ws, "P10", "[#resHolder]: [card_holder]", bold=True, align="right", fill=GROUP_FILL,
        border=Border(top=thin, bottom=thin))
    put(ws, "R10", None, fill=GROUP_FILL, border=Border(top=thin, bottom=thin, right=thin))
    put(ws, "A12", "[#resClient]: [CLIENT_NAME]", italic=True, fill=CLIENT_FILL, border=Border(top=thin, bottom=thin, left=thin, right=thin))
    ws.merge_cells("A12:R12")
    data_row(ws, 14, [
        ("A", None, None, "left"), ("B", "DATEOF", "dd.mm.yyyy", "center"), ("C", "DATEOF", "hh:mm", "center"),
        ("D", "TERMINAL", WHOLE, "center"), ("E", "ID_SERVICE", None, "center"), ("F", "SERVICE", None, "left"),
        ("G", "POS_FULLNAME", None, "left"), ("H", "POS_ADDRESS", None, "left"), ("I", "BASE_PRICE", MONEY, "right"),
        ("J", "AFTER_PRICE", MONEY, "right"), ("K", "AMOUNT", QUANTITY, "right"), ("L", "BEFORE_SUMPRICE", MONEY, "right"),
        ("M", "AFTER_SUMPRICE", MONEY, "right"), ("N", "DISCOUNT", MONEY, "right"), ("O", "TYPE_DISCOUNT", None, "right"),
        ("P", "bonus", MONEY, "right"), ("Q", "Current_Bonus", MONEY, "right"),
    ])
    footer = PatternFill("solid", fgColor="F2F2F2")
    totals(ws, 16, "A:F", "[#resTotalCard]:", [
        ("G", "[GRAPH_NUM]", None), ("H", None, None), ("I", None, None), ("J", None, None),
        ("K", "[sum AMOUNT]", QUANTITY), ("L", "[sum BEFORE_SUMPRICE]", MONEY), ("M", "[sum AFTER_SUMPRICE]", MONEY),
        ("N", "[sum DISCOUNT]", MONEY), ("O", None, None), ("P", "[sum bonus]", MONEY), ("Q", None, None)],
        fill=footer, italic=True, top=thin)
    ws["G16"].alignment = Alignment(horizontal="left", vertical="center")
    totals(ws, 18, "A:J", "[#resTotalReport]:", [
        ("K", "[sum AMOUNT]", QUANTITY), ("L", "[sum BEFORE_SUMPRICE]", MONEY), ("M", "[sum AFTER_SUMPRICE]", MONEY),
        ("N", "[sum DISCOUNT]", MONEY), ("O", None, None), ("P", "[sum bonus]", MONEY), ("Q", None, None)])
    legend_and_signature(ws, 20, "Q")
    widths(ws, {"A": 2, "B": 11, "C": 7, "D": 9, "E": 8, "F": 22, "G": 38, "H": 34, "I": 10, "J": 10, "K": 11,
                "L": 13, "M": 13, "N": 11, "O": 9, "P": 11, "Q": 12, "R": 2})
    for r in range(4, 7):
        ws.row_dimensions[r].height = 6
    page(ws, "A10", "7:9")


def trn_flat(wb):
    """Turnover by servicing with bonus schemes. First band A1:P7, data A11:P11,
    summary A13:P28; C15:D15 is filled with the number of cards per scheme."""
    ws = wb.create_sheet("TrnFlat")
    heading(ws, "M")
    header(ws, 8, [
        ("A", "[#resClient]", "[#resCode]"), ("B", "[#resClient]", "[#resTitle]"), ("C", "[#resClient]", "[#resFirmPrvPrs]"),
        ("D", None, "[#resCardNum]"), ("E", "[#resSchema]", "[#resCode]"), ("F", "[#resSchema]", "[#resTitle]"),
        ("G", None, "[#resDateOfSrv]"), ("H", None, "[#resCostWithOutDiscount]"), ("I", None, "[#resCostAtDiscount]"),
        ("J", "[#resDiscount]", "[#resSum]"), ("K", "[#resDiscount]", "[#resPercent]"),
        ("L", "[#resBonuses]", "[#resSum]"), ("M", "[#resBonuses]", "[#resBonusRemains]"),
    ])
    data_row(ws, 11, [
        ("A", "CLIENT_ID", WHOLE, "center"), ("B", "CLIENT_NAME", None, "left"), ("C", "WHO", None, "center"),
        ("D", "GRAPH_NUM", WHOLE, "center"), ("E", "RUV_TYPE", WHOLE, "center"), ("F", "RUV_TYPE_NAME", None, "left"),
        ("G", "DATE_FORMAT", DATE_TIME, "center"), ("H", "BEFORE_SUMPRICE", MONEY, "right"),
        ("I", "AFTER_SUMPRICE", MONEY, "right"), ("J", "DISCOUNT", MONEY, "right"), ("K", "TYPE_DISCOUNT", None, "right"),
        ("L", "bonus", MONEY, "right"), ("M", "Current_Bonus", MONEY, "right"),
    ])
    ws.row_dimensions[12].height = 4
    totals(ws, 13, "A:G", "[#resTotal]:", [
        ("H", "[sum BEFORE_SUMPRICE]", MONEY), ("I", "[sum AFTER_SUMPRICE]", MONEY), ("J", "[sum DISCOUNT]", MONEY),
        ("K", None, None), ("L", "[sum bonus]", MONEY), ("M", None, None)])
    put(ws, "C14", "[#resTypeCard]", bold=True, align="center", wrap=True, fill=HEAD_FILL, border=BOX)
    put(ws, "D14", "[#resNumberOfCards]", bold=True, align="center", wrap=True, fill=HEAD_FILL, border=BOX)
    ws.row_dimensions[14].height = 24
    put(ws, "C15", "#DS2.RUV_TYPE_NAME", border=BOX)
    put(ws, "D15", "#DS2.COUNT", fmt=WHOLE, align="center", border=BOX)
    legend_and_signature(ws, 17, "M")
    widths(ws, {"A": 8, "B": 30, "C": 15, "D": 18, "E": 7, "F": 14, "G": 15, "H": 13, "I": 13, "J": 11, "K": 10,
                "L": 11, "M": 12, "N": 2, "O": 2, "P": 2})
    for r in range(4, 8):
        ws.row_dimensions[r].height = 6
    page(ws, "A11", "8:10")


def main():
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    trn_detail_flat(wb)
    trn_detail(wb)
    trn_flat(wb)
    wb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "RUV_CardRep.xlsx"))


if __name__ == "__main__":
    main()
