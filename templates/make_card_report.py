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
import openpyxl.utils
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
NONZERO = "0;-0;;@"  # a whole number, nothing for 0 (a subgroup the card had none of)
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


def blank_header(ws, first, last, row):
    """A header block over columns that hold no data of their own (the indent under a
    group's heading): filled like the header, no text."""
    for r in (row, row + 1):
        for col in range(openpyxl.utils.column_index_from_string(first), openpyxl.utils.column_index_from_string(last) + 1):
            put(ws, f"{openpyxl.utils.get_column_letter(col)}{r}", None, fill=HEAD_FILL, border=BOX)
    ws.merge_cells(f"{first}{row}:{last}{row + 1}")


def group_heading(ws, row, label_span, label, value_span, value, last_col, fill=GROUP_FILL, bold=True, italic=False):
    """A group's heading: a label right-aligned over label_span, the group's value (alone
    in its cell, so a card number keeps its digits) over value_span, the rest filled."""
    first, last = label_span.split(":")
    put(ws, f"{first}{row}", label, bold=bold, italic=italic, align="right", fill=fill,
        border=Border(top=thin, bottom=thin, left=thin))
    if first != last:
        ws.merge_cells(f"{first}{row}:{last}{row}")
    vfirst, vlast = value_span.split(":")
    put(ws, f"{vfirst}{row}", value, bold=bold, italic=italic, fill=fill, border=Border(top=thin, bottom=thin))
    if vfirst != vlast:
        ws.merge_cells(f"{vfirst}{row}:{vlast}{row}")
    after = openpyxl.utils.column_index_from_string(vlast) + 1
    end = openpyxl.utils.column_index_from_string(last_col)
    for col in range(after, end + 1):
        edge = Border(top=thin, bottom=thin, right=thin) if col == end else Border(top=thin, bottom=thin)
        put(ws, f"{openpyxl.utils.get_column_letter(col)}{row}", None, fill=fill, border=edge)


def trn_result(wb):
    """Turnover by servicing, totals only. First band A1:L6, data A10:L10, summary
    A11:L22. One row per card (and client): D the client (cleared and hidden without
    client detail), F the card's holder (hidden unless asked for), H the quantity (H10
    cleared and the column hidden without quantity totals), L the bonuses (L10 cleared and
    the column hidden without the written-off bonuses; a card's write-offs are a row of
    their own, their number counted with the transactions in C). E and G are the row's
    average discount in percent and average sum of a servicing, computed in the sheet,
    so they stand however the other columns are shown; the report's average discount
    is computed from its totals."""
    ws = wb.create_sheet("TrnResult")
    heading(ws, "L")
    header(ws, 7, [
        ("A", "[#resCard]", "[#resNumber]"), ("B", "[#resCard]", "[#resGroup]"), ("C", None, "[#resNumberOfTransactions]"),
        ("D", None, "[#resClient]"), ("E", None, "[#resMiddleDiscount], %"), ("F", None, "[#resHolder]"),
        ("G", None, "[#resAVGSumPrice]"), ("H", None, "[#resCount]"), ("I", None, "[#resCostWithOutDiscount]"),
        ("J", None, "[#resDiscount]"), ("K", None, "[#resCostAtDiscount]"), ("L", None, "[#resBonuses]"),
    ], numbered=False)
    data_row(ws, 10, [
        ("A", "GRAPH_NUM", None, "center"), ("B", "GROUP_NAME", None, "left"), ("C", "TRN_COUNT", WHOLE, "center"),
        ("D", "FIELD_FOR_FIND", None, "left"), ("F", "card_holder", None, "left"), ("H", "AMOUNT", QUANTITY, "right"),
        ("I", "BEFORE_SUMPRICE", MONEY, "right"), ("J", "DISCOUNT", MONEY, "right"), ("K", "AFTER_SUMPRICE", MONEY, "right"),
        ("L", "BONUS", MONEY, "right"),
    ])
    # Averages of the row itself: a written-off bonus row has no sums and shows none.
    put(ws, "E10", '=IF(I10=0,"",J10/I10*100)', fmt=MONEY, align="right", border=BOX)
    put(ws, "G10", '=IF(K10=0,"",K10/C10)', fmt=MONEY, align="right", border=BOX)
    totals(ws, 11, "A:B", "[#resTotalReport]:", [
        ("C", "[sum TRN_COUNT]", WHOLE), ("D", None, None), ("E", '=IF(I11=0,"",J11/I11*100)', MONEY), ("F", None, None),
        ("G", None, None), ("H", "[sum AMOUNT]", QUANTITY), ("I", "[sum BEFORE_SUMPRICE]", MONEY),
        ("J", "[sum DISCOUNT]", MONEY), ("K", "[sum AFTER_SUMPRICE]", MONEY), ("L", "[sum BONUS]", MONEY)])
    legend_and_signature(ws, 13, "L")
    widths(ws, {"A": 18, "B": 22, "C": 12, "D": 38, "E": 10, "F": 26, "G": 10, "H": 12, "I": 14, "J": 12, "K": 14,
                "L": 12})
    for r in range(4, 7):
        ws.row_dimensions[r].height = 6
    page(ws, "A10", "7:9")


def turnover_services(wb):
    """Turnover by services. First band A1:M6; card header A10:M10, data A12:M12, card
    footer A14:M14, summary A15:M32. G is the quantity (its totals G14 and G16 are
    blanked without quantity totals), K the bonuses (the column goes without bonus
    detail). Rows 18 to 21 are the totals per service (they go when not asked for); E20:K20
    is filled with them, one row per service."""
    ws = wb.create_sheet("TurnOver_Services")
    heading(ws, "K")
    columns = [
        ("D", "[#resService]", "[#resCode]"), ("E", "[#resService]", "[#resTitle]"), ("F", None, "[#resCountOfServices]"),
        ("G", None, "[#resCount]"), ("H", None, "[#resCostWithOutDiscount]"), ("I", None, "[#resDiscount]"),
        ("J", None, "[#resCostAtDiscount]"), ("K", None, "[#resBonuses]"),
    ]
    header(ws, 7, columns, numbered=False)
    blank_header(ws, "A", "C", 7)
    group_heading(ws, 10, "A:C", "[#resCard]:", "D:E", "[GRAPH_NUM]", "K")
    data_row(ws, 12, [
        ("D", "ID_SERVICE", None, "center"), ("E", "SERVICE", None, "left"), ("F", "TRN_COUNT", WHOLE, "center"),
        ("G", "AMOUNT", QUANTITY, "right"), ("H", "BEFORE_SUMPRICE", MONEY, "right"), ("I", "DISCOUNT", MONEY, "right"),
        ("J", "AFTER_SUMPRICE", MONEY, "right"), ("K", "SUMBONUS", MONEY, "right"),
    ])
    sums = [("F", "[sum TRN_COUNT]", WHOLE), ("G", "[sum AMOUNT]", QUANTITY), ("H", "[sum BEFORE_SUMPRICE]", MONEY),
            ("I", "[sum DISCOUNT]", MONEY), ("J", "[sum AFTER_SUMPRICE]", MONEY), ("K", "[sum SUMBONUS]", MONEY)]
    totals(ws, 14, "A:E", "[#resTotalCard]:", sums, fill=PatternFill("solid", fgColor="F2F2F2"), italic=True, top=thin)
    ws.row_dimensions[15].height = 6
    totals(ws, 16, "A:E", "[#resTotalReport]:", sums)
    ws.row_dimensions[17].height = 8
    # The totals per service: a heading, the column titles again, the row the services fill.
    put(ws, "A18", "[#resTotalServices]:", bold=True, size=10)
    ws.merge_cells("A18:K18")
    for letter, _, lower in [("E", None, "[#resService]")] + columns[2:]:
        put(ws, f"{letter}19", lower, bold=True, align="center", wrap=True, fill=HEAD_FILL, border=BOX)
    ws.row_dimensions[19].height = 36
    block = [("E", "SERVICE", None, "left"), ("F", "TRN_COUNT", WHOLE, "center"), ("G", "AMOUNT", QUANTITY, "right"),
             ("H", "BEFORE_SUMPRICE", MONEY, "right"), ("I", "DISCOUNT", MONEY, "right"),
             ("J", "AFTER_SUMPRICE", MONEY, "right"), ("K", "SUMBONUS", MONEY, "right")]
    for letter, field, fmt, align in block:
        put(ws, f"{letter}20", f"#DS_2.{field}", fmt=fmt, align=align, border=BOX)
    ws.row_dimensions[21].height = 8
    legend_and_signature(ws, 22, "K")
    widths(ws, {"A": 3, "B": 3, "C": 3, "D": 10, "E": 34, "F": 13, "G": 13, "H": 15, "I": 13, "J": 15, "K": 13,
                "L": 2, "M": 2})
    for r in range(4, 7):
        ws.row_dimensions[r].height = 6
    page(ws, "A10", "7:9")


def turnover_pos(wb):
    """Turnover by service points. First band A1:L6; card header A10:L10, data A12:L12,
    card footer A14:L14, summary A15:L28. F is the quantity (the column goes without
    quantity totals), J the bonuses (the column goes without bonus detail)."""
    ws = wb.create_sheet("TurnOver_POS")
    heading(ws, "J")
    header(ws, 7, [
        ("C", "[#resPOS]", "[#resPOSNum]"), ("D", "[#resPOS]", "[#resTitle]"), ("E", None, "[#resCountOfServices]"),
        ("F", None, "[#resCount]"), ("G", None, "[#resCostWithOutDiscount]"), ("H", None, "[#resDiscount]"),
        ("I", None, "[#resCostAtDiscount]"), ("J", None, "[#resBonuses]"),
    ], numbered=False)
    blank_header(ws, "A", "B", 7)
    group_heading(ws, 10, "A:B", "[#resCard]:", "C:D", "[GRAPH_NUM]", "J")
    data_row(ws, 12, [
        ("C", "POS_FIELD_FOR_FIND", None, "center"), ("D", "POS_FULLNAME", None, "left"), ("E", "TRN_COUNT", WHOLE, "center"),
        ("F", "AMOUNT", QUANTITY, "right"), ("G", "BEFORE_SUMPRICE", MONEY, "right"), ("H", "DISCOUNT", MONEY, "right"),
        ("I", "AFTER_SUMPRICE", MONEY, "right"), ("J", "SUMBONUS", MONEY, "right"),
    ])
    sums = [("E", "[sum TRN_COUNT]", WHOLE), ("F", "[sum AMOUNT]", QUANTITY), ("G", "[sum BEFORE_SUMPRICE]", MONEY),
            ("H", "[sum DISCOUNT]", MONEY), ("I", "[sum AFTER_SUMPRICE]", MONEY), ("J", "[sum SUMBONUS]", MONEY)]
    totals(ws, 14, "A:D", "[#resTotalCard]:", sums, fill=PatternFill("solid", fgColor="F2F2F2"), italic=True, top=thin)
    ws.row_dimensions[15].height = 6
    totals(ws, 16, "A:D", "[#resTotalReport]:", sums)
    legend_and_signature(ws, 18, "J")
    widths(ws, {"A": 3, "B": 3, "C": 11, "D": 48, "E": 13, "F": 13, "G": 15, "H": 13, "I": 15, "J": 13, "K": 2, "L": 2})
    for r in range(4, 7):
        ws.row_dimensions[r].height = 6
    page(ws, "A10", "7:9")


def turnover_pos_services(wb):
    """Turnover by service points and services. First band A1:M6; card header A10:M10,
    point header A12:M12, data A14:M14, point footer A16:M16, card footer A18:M18,
    summary A19:M32. G is the quantity (its totals G16, G18 and G20 are blanked without
    quantity totals), K the bonuses (the column goes without bonus detail)."""
    ws = wb.create_sheet("TurnOver_POS_Services")
    heading(ws, "K")
    header(ws, 7, [
        ("D", "[#resService]", "[#resNomber]"), ("E", "[#resService]", "[#resTitle]"), ("F", None, "[#resCountOfServices]"),
        ("G", None, "[#resCount]"), ("H", None, "[#resCostWithOutDiscount]"), ("I", None, "[#resDiscount]"),
        ("J", None, "[#resCostAtDiscount]"), ("K", None, "[#resBonuses]"),
    ], numbered=False)
    blank_header(ws, "A", "C", 7)
    group_heading(ws, 10, "A:C", "[#resCard]:", "D:E", "[GRAPH_NUM]", "K")
    group_heading(ws, 12, "A:C", "[#resabrPOS]:", "D:D", "[POS_FIELD_FOR_FIND]", "K", fill=CLIENT_FILL, bold=False,
                  italic=True)
    put(ws, "E12", "[POS_FULLNAME]", italic=True, fill=CLIENT_FILL, border=Border(top=thin, bottom=thin))
    data_row(ws, 14, [
        ("D", "ID_SERVICE", WHOLE, "center"), ("E", "SERVICE", None, "left"), ("F", "TRN_COUNT", WHOLE, "center"),
        ("G", "AMOUNT", QUANTITY, "right"), ("H", "BEFORE_SUMPRICE", MONEY, "right"), ("I", "DISCOUNT", MONEY, "right"),
        ("J", "AFTER_SUMPRICE", MONEY, "right"), ("K", "SUMBONUS", MONEY, "right"),
    ])
    sums = [("F", "[sum TRN_COUNT]", WHOLE), ("G", "[sum AMOUNT]", QUANTITY), ("H", "[sum BEFORE_SUMPRICE]", MONEY),
            ("I", "[sum DISCOUNT]", MONEY), ("J", "[sum AFTER_SUMPRICE]", MONEY), ("K", "[sum SUMBONUS]", MONEY)]
    totals(ws, 16, "A:E", "[#resTotalPOS]:", sums, fill=CLIENT_FILL, italic=True, top=thin)
    totals(ws, 18, "A:E", "[#resTotalCard]:", sums, fill=PatternFill("solid", fgColor="F2F2F2"), italic=True, top=thin)
    ws.row_dimensions[19].height = 6
    totals(ws, 20, "A:E", "[#resTotalReport]:", sums)
    legend_and_signature(ws, 22, "K")
    widths(ws, {"A": 3, "B": 3, "C": 3, "D": 10, "E": 34, "F": 13, "G": 13, "H": 15, "I": 13, "J": 15, "K": 13,
                "L": 2, "M": 2})
    for r in range(4, 7):
        ws.row_dimensions[r].height = 6
    page(ws, "A10", "7:9")


def turn_oil_goods(wb):
    """Turnover of oil products and goods. First band A1:R7, data A11:R11, summary
    A13:R24. Per card: the oil products (C:G), the goods (H:K) and both (L:O), each
    with the number of servicings, the sums without discount and the discount, and the
    discount's percent as the server gives it; the totals' percents are computed in the
    sheet."""
    ws = wb.create_sheet("TurnOilGoods")
    heading(ws, "O")
    trn, before, discount, percent = ("[#resNumberOfTransactions]", "[#resCostWithOutDiscount]", "[#resDiscount]",
                                      "[#resPercentOfDiscount]")
    header(ws, 8, [
        ("A", None, "[#resNumberSubItem]"), ("B", None, "[#resCardNum]"),
        ("C", "[#resOilGas]", trn), ("D", "[#resOilGas]", "[#resAmountLit]"), ("E", "[#resOilGas]", before),
        ("F", "[#resOilGas]", discount), ("G", "[#resOilGas]", percent),
        ("H", "[#resAccGoods]", trn), ("I", "[#resAccGoods]", before), ("J", "[#resAccGoods]", discount),
        ("K", "[#resAccGoods]", percent),
        ("L", "[#resAllOilGoods]", trn), ("M", "[#resAllOilGoods]", before), ("N", "[#resAllOilGoods]", discount),
        ("O", "[#resAllOilGoods]", percent),
    ])
    data_row(ws, 11, [
        ("A", "NUM", WHOLE, "center"), ("B", "GRAPH_NUM", None, "center"),
        ("C", "OIL_AMOUNT_TRN", WHOLE, "center"), ("D", "OIL_AMOUNT", QUANTITY, "right"),
        ("E", "OIL_BEFORE_SUMPRICE", MONEY, "right"), ("F", "OIL_DISCOUNT", MONEY, "right"),
        ("G", "OIL_DIS_PERCENT", MONEY, "right"),
        ("H", "GOOD_AMOUNT_TRN", WHOLE, "center"), ("I", "GOOD_BEFORE_SUMPRICE", MONEY, "right"),
        ("J", "GOOD_DISCOUNT", MONEY, "right"), ("K", "GOOD_DIS_PERCENT", MONEY, "right"),
        ("L", "ALL_AMOUNT_TRN", WHOLE, "center"), ("M", "ALL_BEFORE_SUMPRICE", MONEY, "right"),
        ("N", "ALL_DISCOUNT", MONEY, "right"), ("O", "ALL_DIS_PERCENT", MONEY, "right"),
    ])
    ws.row_dimensions[12].height = 4
    totals(ws, 13, "A:B", "[#resTotal]:", [
        ("C", "[sum OIL_AMOUNT_TRN]", WHOLE), ("D", "[sum OIL_AMOUNT]", QUANTITY), ("E", "[sum OIL_BEFORE_SUMPRICE]", MONEY),
        ("F", "[sum OIL_DISCOUNT]", MONEY), ("G", "=IF(E13=0,0,ROUND(F13/E13*100,2))", MONEY),
        ("H", "[sum GOOD_AMOUNT_TRN]", WHOLE), ("I", "[sum GOOD_BEFORE_SUMPRICE]", MONEY),
        ("J", "[sum GOOD_DISCOUNT]", MONEY), ("K", "=IF(I13=0,0,ROUND(J13/I13*100,2))", MONEY),
        ("L", "[sum ALL_AMOUNT_TRN]", WHOLE), ("M", "[sum ALL_BEFORE_SUMPRICE]", MONEY),
        ("N", "[sum ALL_DISCOUNT]", MONEY), ("O", "=IF(M13=0,0,ROUND(N13/M13*100,2))", MONEY)])
    legend_and_signature(ws, 15, "O")
    widths(ws, {"A": 6, "B": 18, "C": 12, "D": 12, "E": 14, "F": 12, "G": 9, "H": 12, "I": 14, "J": 12, "K": 9,
                "L": 12, "M": 14, "N": 12, "O": 9, "P": 2, "Q": 2, "R": 2})
    for r in range(4, 8):
        ws.row_dimensions[r].height = 6
    page(ws, "A11", "8:10")

# ---- the bonus and discount reports


def current_bonus(wb):
    """Current bonuses, as the cards' accounts stand (no period: the report's time
    heads it). First band A1:N6; scheme header A9:N10 (deleted unless the cards are
    sorted by scheme), data A12:N12, scheme footer A14:N14, summary A15:N28. F is the
    card's scheme (hidden when the scheme heads each group instead)."""
    ws = wb.create_sheet("CurrentBonus")
    heading(ws, "K")
    ws["A2"].value = "[#resOnDate]: [#DTReport]"
    header(ws, 4, [
        ("C", None, "[#resCardNum]"), ("D", None, None), ("E", None, None), ("F", None, "[#resSchemeOfBonusCharge]"),
        ("G", None, "[#resPercentOfDiscount]"), ("H", "[#resBonuses]", "[#resMaxBonus]"),
        ("I", "[#resBonuses]", "[#resPreviousBonus]"), ("J", "[#resBonuses]", "[#resCurrentBonus]"),
        ("K", "[#resBonuses]", "[#resRemainingBonuse]"),
    ], numbered=False)
    # The card number's heading spans C:E, as the number does below it.
    ws.unmerge_cells("D4:D5")
    ws.unmerge_cells("E4:E5")
    ws.unmerge_cells("C4:C5")
    ws.merge_cells("C4:E5")
    ws.merge_cells("C6:E6")
    blank_header(ws, "A", "B", 4)
    ws.row_dimensions[7].height = 4
    ws.row_dimensions[8].height = 4
    # The scheme's column F is hidden whenever its groups are laid out: the heading's value
    # stands beside it.
    group_heading(ws, 9, "A:F", "[#resSchemeOfBonusCharge]:", "G:I", "[RUV_TYPE] [RUV_TYPE_NAME]", "K")
    ws.row_dimensions[10].height = 3
    data_row(ws, 12, [
        ("C", "GRAPH_NUM", None, "center"),
        ("F", "RUV_TYPE_NAME", None, "left"), ("G", "DISCONT_PERCENT", MONEY, "right"),
        ("H", "MAX_BONUS", MONEY, "right"), ("I", "OLD_BONUS", MONEY, "right"), ("J", "CURRENT_BONUS", MONEY, "right"),
        ("K", "BONUS_REMAINED", MONEY, "right"),
    ])
    for letter in "DE":
        put(ws, f"{letter}12", None, border=BOX)
    ws.merge_cells("C12:E12")
    sums = [("G", "[avg DISCONT_PERCENT]", MONEY), ("H", "[sum MAX_BONUS]", MONEY), ("I", "[sum OLD_BONUS]", MONEY),
            ("J", "[sum CURRENT_BONUS]", MONEY), ("K", "[sum BONUS_REMAINED]", MONEY)]
    totals(ws, 14, "A:F", "[#resTotal] ([RUV_TYPE_NAME]):", sums, fill=PatternFill("solid", fgColor="F2F2F2"),
           italic=True, top=thin)
    ws.row_dimensions[15].height = 6
    totals(ws, 16, "A:F", "[#resTotalReport]:", sums)
    legend_and_signature(ws, 18, "K")
    widths(ws, {"A": 3, "B": 3, "C": 7, "D": 6, "E": 6, "F": 18, "G": 11, "H": 14, "I": 14, "J": 14, "K": 14,
                "L": 2, "M": 2, "N": 2})
    page(ws, "A7", "4:6")


def discount_percent(wb):
    """Discounts: the servicings per card (and service) and discount level. First band
    A1:M7; card header A10:M10, service header A12:M12 (deleted without service detail),
    data A14:M14, service footer A16:M16, card footer A18:M18, summary A19:M32. D is the
    level as the report writes it; G the quantity (its totals G16, G18 and G20 are
    blanked without quantity totals, and the column goes when neither services nor
    quantity totals are asked for)."""
    ws = wb.create_sheet("DiscountPercent")
    heading(ws, "J")
    put(ws, "A4", "[#resPercentOfDiscount]: [#DiscountFrom] – [#DiscountTo]", size=8, italic=True, align="center")
    ws.merge_cells("A4:J4")
    header(ws, 5, [
        ("D", None, "[#resPercentOfDiscount]"), ("E", None, None), ("F", None, None), ("G", None, "[#resCount]"),
        ("H", None, "[#resCostWithOutDiscount]"), ("I", None, "[#resDiscount]"), ("J", None, "[#resCostAtDiscount]"),
    ], numbered=False)
    for letter in "DEF":
        ws.unmerge_cells(f"{letter}5:{letter}6")
    ws.merge_cells("D5:F6")
    ws.merge_cells("D7:F7")
    blank_header(ws, "A", "C", 5)
    group_heading(ws, 10, "A:C", "[#resCard]:", "D:F", "[GRAPH_NUM]", "J")
    group_heading(ws, 12, "A:C", "[#resService]:", "D:D", "[SERVICE_ID]", "J", fill=CLIENT_FILL, bold=False,
                  italic=True)
    ws["D12"].alignment = Alignment(horizontal="left", vertical="center")
    ws["D12"].number_format = WHOLE
    put(ws, "E12", "[SERVICE_NAME]", italic=True, fill=CLIENT_FILL, border=Border(top=thin, bottom=thin))
    data_row(ws, 14, [
        ("D", "DISCOUNT_PERCENT", None, "center"), ("E", None, None, "left"), ("F", None, None, "left"),
        ("G", "AMOUNT", QUANTITY, "right"), ("H", "BEFORE_SUMPRICE", MONEY, "right"), ("I", "DISCOUNT", MONEY, "right"),
        ("J", "AFTER_SUMPRICE", MONEY, "right"),
    ])
    ws.merge_cells("D14:F14")
    sums = [("G", "[sum AMOUNT]", QUANTITY), ("H", "[sum BEFORE_SUMPRICE]", MONEY), ("I", "[sum DISCOUNT]", MONEY),
            ("J", "[sum AFTER_SUMPRICE]", MONEY)]
    totals(ws, 16, "A:F", "[#resTotalService]:", sums, fill=CLIENT_FILL, italic=True, top=thin)
    totals(ws, 18, "A:F", "[#resTotalCard]:", sums, fill=PatternFill("solid", fgColor="F2F2F2"), italic=True, top=thin)
    ws.row_dimensions[19].height = 6
    totals(ws, 20, "A:F", "[#resTotalReport]:", sums)
    legend_and_signature(ws, 22, "J")
    widths(ws, {"A": 3, "B": 3, "C": 3, "D": 9, "E": 9, "F": 16, "G": 13, "H": 16, "I": 14, "J": 16, "K": 2, "L": 2,
                "M": 2})
    for r in (8, 9):
        ws.row_dimensions[r].height = 4
    page(ws, "A10", "5:7")


def trn_of_level_discount(wb):
    """Servicings at a discount change: per card and client, the servicings whose
    discount level differs from the row before. First band A1:N7; card header A10:N10,
    client header A12:N13 (name, then telephone and address), data A15:N15, card footer
    A18:N18, summary A19:N32. H is the quantity (the column goes without quantity
    totals)."""
    ws = wb.create_sheet("TrnOfLevelDiscount")
    heading(ws, "K")
    header(ws, 5, [
        ("C", "[#resDateOfSrv]", "[#resDate]"), ("D", "[#resDateOfSrv]", "[#resTime]"),
        ("E", None, "[#resPercentOfDiscount]"), ("F", None, None), ("G", None, None), ("H", None, "[#resCount]"),
        ("I", None, "[#resCostWithOutDiscount]"), ("J", None, "[#resDiscount]"), ("K", None, "[#resCostAtDiscount]"),
    ], numbered=False)
    for letter in "EFG":
        ws.unmerge_cells(f"{letter}5:{letter}6")
    ws.merge_cells("E5:G6")
    ws.merge_cells("E7:G7")
    blank_header(ws, "A", "B", 5)
    group_heading(ws, 10, "A:B", "[#resCard]:", "C:E", "[GRAPH_NUM]", "K")
    put(ws, "A12", "[#resClient]: [CLIENT_FULLNAME]", italic=True, fill=CLIENT_FILL,
        border=Border(top=thin, left=thin, right=thin))
    ws.merge_cells("A12:K12")
    put(ws, "A13", "[PHONE] [#resAddress]: [ADDRESS]", size=8, italic=True, fill=CLIENT_FILL,
        border=Border(bottom=thin, left=thin, right=thin))
    ws.merge_cells("A13:K13")
    data_row(ws, 15, [
        ("C", "DATEOF", "dd.mm.yyyy", "center"),
        ("D", "DATEOF", "hh:mm", "center"), ("E", "DISCOUNT_PERCENT", None, "center"), ("F", None, None, "left"),
        ("G", None, None, "left"), ("H", "AMOUNT", QUANTITY, "right"), ("I", "BEFORE_SUMPRICE", MONEY, "right"),
        ("J", "DISCOUNT", MONEY, "right"), ("K", "AFTER_SUMPRICE", MONEY, "right"),
    ])
    ws.merge_cells("E15:G15")
    sums = [("H", "[sum AMOUNT]", QUANTITY), ("I", "[sum BEFORE_SUMPRICE]", MONEY), ("J", "[sum DISCOUNT]", MONEY),
            ("K", "[sum AFTER_SUMPRICE]", MONEY)]
    totals(ws, 18, "A:G", "[#resTotalCard]:", sums, fill=PatternFill("solid", fgColor="F2F2F2"), italic=True, top=thin)
    ws.row_dimensions[19].height = 6
    totals(ws, 20, "A:G", "[#resTotalReport]:", sums)
    legend_and_signature(ws, 22, "K")
    widths(ws, {"A": 3, "B": 3, "C": 11, "D": 7, "E": 8, "F": 8, "G": 8, "H": 12, "I": 15, "J": 13, "K": 15, "L": 2,
                "M": 2, "N": 2})
    ws.row_dimensions[4].height = 6
    for r in (8, 9):
        ws.row_dimensions[r].height = 4
    page(ws, "A10", "5:7")


def written_of_bonus(wb):
    """Written-off bonuses: per card, each write-off with its service point and kind.
    First band A1:K5; card header A7:K7, data A8:K8, card footer A9:K10, summary A11:K28.
    H, the bonuses written off, shows them negative (the report turns their sign)."""
    ws = wb.create_sheet("WrittenOfBonus")
    heading(ws, "J")
    header(ws, 4, [
        ("B", None, "[#resDate]"), ("C", None, "[#resabrPOS]"), ("D", None, None), ("E", None, None),
        ("F", None, "[#resDiscountType]"), ("G", "[#resBonuses]", "[#resBonusUpTo]"),
        ("H", "[#resBonuses]", "[#resChargedOffBonus]"), ("I", "[#resBonuses]", "[#resCurrentBonus]"),
        ("J", "[#resBonuses]", "[#resPreviousBonus]"),
    ], numbered=False)
    for letter in "CDE":
        ws.unmerge_cells(f"{letter}4:{letter}5")
    ws.merge_cells("C4:E5")
    ws.merge_cells("C6:E6")
    blank_header(ws, "A", "A", 4)
    group_heading(ws, 7, "A:B", "[#resCard]:", "C:E", "[card_number]", "J")
    data_row(ws, 8, [
        ("B", "date_of", DATE_TIME, "center"), ("C", "pos_name", None, "left"),
        ("D", None, None, "left"), ("E", None, None, "left"), ("F", "discont_type", None, "left"),
        ("G", "before_bonus", MONEY, "right"), ("H", "added_bonus", MONEY, "right"),
        ("I", "current_bonus", MONEY, "right"), ("J", "bonus_for_prmes", MONEY, "right"),
    ])
    ws.merge_cells("C8:E8")
    totals(ws, 9, "A:G", "[#resTotalCard]:", [("H", "[sum added_bonus]", MONEY), ("I", None, None), ("J", None, None)],
           fill=PatternFill("solid", fgColor="F2F2F2"), italic=True, top=thin)
    ws.row_dimensions[10].height = 4
    ws.row_dimensions[11].height = 6
    totals(ws, 12, "A:G", "[#resTotal]:", [("H", "[sum added_bonus]", MONEY), ("I", None, None), ("J", None, None)])
    legend_and_signature(ws, 14, "J")
    widths(ws, {"A": 3, "B": 15, "C": 14, "D": 14, "E": 17, "F": 18, "G": 12, "H": 13, "I": 12, "J": 13, "K": 2})
    page(ws, "A7", "4:6")



def reestr_card(wb):
    """The card register. First band A1:I6, data A9:J9, summary A10:J20. The register
    walks the server's cursor itself, so the fields are the cursor's columns. A numbers
    the rows; H is the client's fax and I the INN (each hidden when not asked for, their
    data staying in the sheet); E shows whether the client is in work."""
    ws = wb.create_sheet("ReestrCard")
    heading(ws, "I")
    # The cards as they stand: the day of the report, not a period.
    ws["A2"].value = "[#resOnDate] [#DTReport]"
    header(ws, 6, [
        ("A", None, "[#resNomber]"), ("B", None, "[#resCardNum]"), ("C", None, "[#resState]"),
        ("D", "[#resClient]", "[#resTitle]"), ("E", "[#resClient]", "[#resActive]"),
        ("F", "[#resClient]", "[#resAddress]"), ("G", "[#resClient]", "[#resTelephone]"),
        ("H", "[#resClient]", "[#resFax]"), ("I", "[#resClient]", "[#resINN]"),
    ], numbered=False)
    # The row number counts on from the rule above the first row.
    put(ws, "A9", "=A8+1", fmt=WHOLE, align="center", border=BOX)
    data_row(ws, 9, [
        ("B", "GRAPH_NUM", None, "center"), ("C", "CARD_STATE", None, "left"), ("D", "CLIENT_NAME", None, "left"),
        ("E", "CLIENT_IN_WORK", '"+";"+";"–"', "center"), ("F", "ADDRESS", None, "left"),
        ("G", "CLIENT_PHONE", None, "center"), ("H", "FAX", None, "center"), ("I", "VATNUMBER", None, "center"),
    ])
    totals(ws, 10, "A:B", "[#resAllCard]:", [("C", "[count GRAPH_NUM]", WHOLE)])
    ws["C10"].alignment = Alignment(horizontal="left", vertical="center")
    for letter in "DEFGHI":
        put(ws, f"{letter}10", None, fill=TOTAL_FILL, border=Border(top=medium, bottom=thin))
    legend_and_signature(ws, 12, "I")
    widths(ws, {"A": 6, "B": 19, "C": 16, "D": 36, "E": 10, "F": 40, "G": 13, "H": 13, "I": 14, "J": 2})
    for r in range(4, 6):
        ws.row_dimensions[r].height = 6
    page(ws, "A9", "6:8")


MONTH_AMOUNTS = ["F", "H", "J", "L", "N", "P", "R", "T", "V", "X", "Z", "AB"]
MONTH_SHARES = ["G", "I", "K", "M", "O", "Q", "S", "U", "W", "Y", "AA", "AC"]
MONTH_FIELDS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
SHARE = '0.00"%";-0.00"%";""'  # a month's share; nothing for a month without sales
MONEY_OR_NONE = '#,##0.00;-#,##0.00;""'  # a month's sum; nothing for a month without sales


def card_month_turnover_services(wb):
    """Monthly turnover by services. First band A1:AD8; card header A10:AD10 (footer
    A16:AD16), data A12:AD12, summary A18:AD28. Row 14 lays out a card on one row without
    services: the report then deletes column E (the service) and the card's group, and
    makes row 14 its data band. D is the row's sum over the period; each month has its
    sum (F, H … AB) and its share of D (G, I … AC: the server's percent as text, and in
    the totals the share computed in the sheet)."""
    ws = wb.create_sheet("CardMonthTurnoverServices")
    heading(ws, "AC")
    columns = [("A", None, "[#resCardNum]"), ("B", None, "[#resHolder]"), ("C", None, "[#resClient]"),
               ("D", None, "[#resTotal]"), ("E", None, "[#resService]")]
    for n, (amount, share) in enumerate(zip(MONTH_AMOUNTS, MONTH_SHARES), start=1):
        columns.append((amount, f"[#resMonth{n:02d}]", "[#resSum]"))
        columns.append((share, f"[#resMonth{n:02d}]", "%"))
    header(ws, 6, columns, numbered=False)
    ws.row_dimensions[9].height = 3
    total = "=" + "+".join(f"{c}{{r}}" for c in MONTH_AMOUNTS)

    def months(row, fill=None, bold=False, italic=False, sums=False, top=None):
        edge = Border(top=top, bottom=thin, left=thin, right=thin) if top else BOX
        for amount, share, field in zip(MONTH_AMOUNTS, MONTH_SHARES, MONTH_FIELDS):
            n = MONTH_FIELDS.index(field) + 1
            put(ws, f"{amount}{row}", f"[sum {field}]" if sums else f"[{field}]", fmt=MONEY_OR_NONE, align="right", fill=fill,
                bold=bold, italic=italic, border=edge)
            if sums:
                put(ws, f"{share}{row}", f'=IF($D{row}=0,"",{amount}{row}/$D{row}*100)', fmt=SHARE, align="right",
                    fill=fill, bold=bold, italic=italic, border=edge)
            else:
                put(ws, f"{share}{row}", f"[PERCENT_{n}]", align="right", size=8, fill=fill, border=edge)
        put(ws, f"D{row}", total.format(r=row), fmt=MONEY, align="right", fill=fill, bold=True, italic=italic,
            border=edge)

    # The card: its number alone in its cell, its holder and its client.
    put(ws, "A10", "[GRAFNUM]", bold=True, align="center", fill=GROUP_FILL, border=Border(top=thin, bottom=thin, left=thin))
    put(ws, "B10", "[OWNER]", bold=True, fill=GROUP_FILL, border=Border(top=thin, bottom=thin))
    put(ws, "C10", "[Name]", fill=GROUP_FILL, border=Border(top=thin, bottom=thin))
    for col in range(4, 31):
        letter = openpyxl.utils.get_column_letter(col)
        put(ws, f"{letter}10", None, fill=GROUP_FILL,
            border=Border(top=thin, bottom=thin, right=thin) if letter == "AD" else Border(top=thin, bottom=thin))
    # A service of the card.
    for letter in "ABC":
        put(ws, f"{letter}12", None, border=Border(left=thin) if letter == "A" else None)
    put(ws, "E12", "[SERVICE]", border=BOX)
    months(12)
    # A card on one row (without services).
    data_row(ws, 14, [("A", "GRAFNUM", None, "center"), ("B", "OWNER", None, "left"), ("C", "Name", None, "left")])
    put(ws, "E14", None, border=BOX)
    months(14)
    footer = PatternFill("solid", fgColor="F2F2F2")
    totals(ws, 16, "A:C", "[#resTotalCard]:", [], fill=footer, italic=True, top=thin)
    put(ws, "E16", None, fill=footer, border=Border(top=thin, bottom=thin))
    months(16, fill=footer, italic=True, sums=True, top=thin)
    ws.row_dimensions[17].height = 6
    totals(ws, 18, "A:C", "[#resTotal]:", [])
    put(ws, "E18", None, fill=TOTAL_FILL, border=Border(top=medium, bottom=thin))
    months(18, fill=TOTAL_FILL, bold=True, sums=True, top=medium)
    legend_and_signature(ws, 20, "AC")
    values = {"A": 18, "B": 26, "C": 30, "D": 12, "E": 22, "AD": 2}
    for amount, share in zip(MONTH_AMOUNTS, MONTH_SHARES):
        values[amount] = 10
        values[share] = 7
    widths(ws, values)
    for r in range(4, 6):
        ws.row_dimensions[r].height = 6
    page(ws, "D10", "6:8")


def cards_groups_history(wb):
    """Card group history. First band A1:G7; card header A9:G9 (no footer), data
    A11:G11, summary A13:G23. Each move: the day, the card group, the subgroup the card
    left (number, name) and the one it went to."""
    ws = wb.create_sheet("CardsGroupsHistory")
    heading(ws, "F")
    # Every move whenever it was: the day of the report, not a period.
    ws["A2"].value = "[#resOnDate] [#DTReport]"
    header(ws, 5, [
        ("A", None, "[#resDateTransference]"), ("B", None, "[#resGroup]"),
        ("C", "[#resOriginalValue]", "[#resNomber]"), ("D", "[#resOriginalValue]", "[#resSubGroup]"),
        ("E", "[#resNewValue]", "[#resNomber]"), ("F", "[#resNewValue]", "[#resSubGroup]"),
    ], numbered=False)
    group_heading(ws, 9, "A:A", "[#resCard]:", "B:B", "[GRAFNUM]", "F")
    data_row(ws, 11, [
        ("A", "dateof", "dd.mm.yyyy", "center"), ("B", "name", None, "left"), ("C", "old_group_id", NONZERO, "center"),
        ("D", "oldsubgroup", None, "left"), ("E", "group_id", NONZERO, "center"), ("F", "subgroup", None, "left"),
    ])
    totals(ws, 13, "A:A", "[#resTotal]:", [("B", "[count dateof]", WHOLE)])
    ws["B13"].alignment = Alignment(horizontal="left", vertical="center")
    for letter in "CDEF":
        put(ws, f"{letter}13", None, fill=TOTAL_FILL, border=Border(top=medium, bottom=thin))
    legend_and_signature(ws, 15, "F")
    widths(ws, {"A": 16, "B": 24, "C": 8, "D": 22, "E": 8, "F": 22, "G": 2})
    ws.row_dimensions[4].height = 6
    ws.row_dimensions[8].height = 6
    page(ws, "A9", "5:7")


def unserved_cards(wb):
    """Cards not served in the period. First band A1:K7, data A11:K11, summary A13:K25.
    A numbers the rows; E is the client's fax (hidden when not asked for)."""
    ws = wb.create_sheet("UnservedCards")
    heading(ws, "H")
    put(ws, "A4", "[#resNotPresentToService]", size=9, italic=True, align="center")
    ws.merge_cells("A4:H4")
    header(ws, 8, [
        ("A", None, "[#resNomber]"), ("B", None, "[#resCardNum]"), ("C", None, "[#resHolder]"), ("D", None, "[#resState]"),
        ("E", None, "[#resFax]"), ("F", None, "[#resPeriodOfValidity]"), ("G", "[#resBonuses]", "[#resCurrentBonus]"),
        ("H", "[#resBonuses]", "[#resRemainingBonuse]"),
    ], numbered=False)
    put(ws, "A11", "=A10+1", fmt=WHOLE, align="center", border=BOX)
    data_row(ws, 11, [
        ("B", "GRAFNUM", None, "center"), ("C", "OWNER", None, "left"), ("D", "CARD_STATE", None, "left"),
        ("E", "FAX", None, "center"), ("F", "EXPIRY_DATE", None, "center"), ("G", "CURRENT_BONUS", MONEY, "right"),
        ("H", "BONUS_REMAINED", MONEY, "right"),
    ])
    ws.row_dimensions[12].height = 4
    totals(ws, 13, "A:B", "[#resAllCard]:", [("C", "[count GRAFNUM]", WHOLE), ("D", None, None), ("E", None, None),
                                             ("F", None, None), ("G", "[sum CURRENT_BONUS]", MONEY),
                                             ("H", "[sum BONUS_REMAINED]", MONEY)])
    ws["C13"].alignment = Alignment(horizontal="left", vertical="center")
    legend_and_signature(ws, 15, "H")
    widths(ws, {"A": 6, "B": 19, "C": 26, "D": 16, "E": 14, "F": 14, "G": 16, "H": 16, "I": 2, "J": 2, "K": 2})
    for r in (5, 6, 7):
        ws.row_dimensions[r].height = 6
    page(ws, "A11", "8:10")


def main():
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    trn_detail_flat(wb)
    trn_detail(wb)
    trn_flat(wb)
    trn_result(wb)
    turnover_services(wb)
    turnover_pos(wb)
    turnover_pos_services(wb)
    turn_oil_goods(wb)
    current_bonus(wb)
    discount_percent(wb)
    trn_of_level_discount(wb)
    written_of_bonus(wb)
    reestr_card(wb)
    card_month_turnover_services(wb)
    cards_groups_history(wb)
    unserved_cards(wb)
    wb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "RUV_CardRep.xlsx"))


if __name__ == "__main__":
    main()
