#!/usr/bin/python3
"""Writes example.xlsx, the small example template of README.md, with openpyxl (any
spreadsheet program would do: the notation is plain cell text)."""
import os
import openpyxl
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Servicings"
thin = Side(style="thin")
box = Border(left=thin, right=thin, top=thin, bottom=thin)
head = PatternFill("solid", fgColor="DDEBF7")

ws["A1"] = "[band first 3][#Title]"
ws["A1"].font = Font(bold=True, size=14)
ws.merge_cells("A1:E1")
ws["A2"] = "Период: [#DateCaption]"
for col, text in zip("ABCDE", ["Карта", "Дата", "Точка обслуживания", "Услуга", "Сумма"]):
    c = ws[col + "3"]
    c.value = text
    c.font = Font(bold=True)
    c.fill = head
    c.border = box
    c.alignment = Alignment(horizontal="center", wrap_text=True)

ws["A5"] = "[band group GRAPH_NUM]Карта [GRAPH_NUM]"
ws["A5"].font = Font(bold=True)
ws.merge_cells("A5:E5")

ws["A6"] = "[band data]"
ws["B6"] = "[DATEOF]"
ws["C6"] = "[POS_FULLNAME]"
ws["D6"] = "[SERVICE]"
ws["E6"] = "[AMOUNT]"
ws["B6"].number_format = "dd.mm.yyyy hh:mm"
ws["E6"].number_format = "#,##0.00"
for col in "ABCDE":
    ws[col + "6"].border = box

ws["A7"] = "[band footer]Итого по карте [GRAPH_NUM]"
ws["A7"].font = Font(italic=True)
ws["E7"] = "[sum AMOUNT]"
ws["E7"].number_format = "#,##0.00"
ws["E7"].font = Font(bold=True)

ws["A9"] = "[band summary 2]Всего"
ws["A9"].font = Font(bold=True)
ws["D9"] = "[count AMOUNT] обсл."
ws["E9"] = "[sum AMOUNT]"
ws["E9"].number_format = "#,##0.00"
ws["E9"].font = Font(bold=True)
ws["A10"] = "Отчёт составлен [#DTReport]"

for col, width in zip("ABCDE", [12, 18, 28, 22, 14]):
    ws.column_dimensions[col].width = width
ws.row_dimensions[3].height = 30
ws.page_setup.orientation = "landscape"

wb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "example.xlsx"))
