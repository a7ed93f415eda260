// IDBGrid: the one way the windows and the form library work on a data grid, whatever
// grid family stands behind it. The library receives it across its entry points, so the
// order of the operations is part of the contract and never changes.
#pragma once

#include "db/DataSource.h"
#include "rtl/Interface.h"
#include "rtl/Method.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <cstdint>
#include <string>

class IDBGrid;

// Draws one cell (grid, grid canvas, cell state, cell rectangle, column field); false
// lets the grid draw it as usual.
using TDBGridDrawCellEvent =
    rtl::TMethod<bool(vcl::TWinControl* grid, vcl::TCanvas* canvas, unsigned state, const vcl::TRect& rect,
                      db::TField* field)>;
using TDBGridCellClickEvent = rtl::TMethod<void(vcl::TWinControl* grid, db::TField* field)>;
using TDBGridDataSetChangeEvent = rtl::TMethod<void(IDBGrid* grid, db::TDataSet* dataSet)>;
using TDBGridDataSourceChangeEvent = rtl::TMethod<void(IDBGrid* grid, db::TDataSource* source)>;
// The form's work on a whole data set (ticking every record on the server, say).
using TDataSetWorkEvent = rtl::TMethod<void(db::TDataSet* dataSet)>;

// Modes of the mass ticking: tick all, untick all, invert.
inline constexpr unsigned char kSelectAll = 0, kUnselectAll = 1, kInvertSelection = 3;

class IDBGrid : public virtual rtl::IInterface {
public:
    virtual int GetColumnCount() = 0;
    virtual std::string GetColumnTitle(int index) = 0;
    virtual int GetColumnWidth(int index) = 0;
    // The column's field; by name when the data set is closed; none without a data set.
    virtual db::TField* GetColumnField(int index) = 0;
    virtual std::uint16_t GetOptions() = 0;
    virtual void SetOptions(std::uint16_t options) = 0;
    virtual TDBGridDrawCellEvent GetOnDrawCell() = 0;
    virtual void SetOnDrawCell(TDBGridDrawCellEvent handler) = 0;
    virtual vcl::TFont* GetFont() = 0;
    virtual TDBGridCellClickEvent GetOnCellClick() = 0;
    virtual void SetOnCellClick(TDBGridCellClickEvent handler) = 0;
    virtual vcl::TKeyEvent GetOnKeyDown() = 0;
    virtual void SetOnKeyDown(vcl::TKeyEvent handler) = 0;
    // The data set of the grid's data source, else the one stored last.
    virtual db::TDataSet* GetDataSet() = 0;
    virtual vcl::TWinControl* GetGrid() = 0;
    virtual std::string GetCheckFieldName() = 0;
    virtual void SetCheckFieldName(const std::string& name) = 0;
    virtual bool CheckFieldVisible() = 0;
    virtual bool GetChecked() = 0;
    virtual bool GetColumnVisible(int index) = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual void CheckAll() = 0;
    virtual void UncheckAll() = 0;
    virtual void InvertChecks() = 0;
    virtual void CheckAllBy(TDataSetWorkEvent run, TDataSetWorkEvent after) = 0;
    virtual void UncheckAllBy(TDataSetWorkEvent run, TDataSetWorkEvent after) = 0;
    virtual void InvertChecksBy(TDataSetWorkEvent run, TDataSetWorkEvent after) = 0;
    virtual db::TDataSource* GetDataSource() = 0;
    virtual void SetDataSource(db::TDataSource* source) = 0;
    virtual void SetDataSet(db::TDataSet* dataSet) = 0;
    virtual vcl::TWndMethod GetWindowProc() = 0;
    virtual void SetWindowProc(vcl::TWndMethod proc) = 0;
    virtual TDBGridDataSetChangeEvent GetOnDataSetChange() = 0;
    virtual void SetOnDataSetChange(TDBGridDataSetChangeEvent handler) = 0;
    virtual TDBGridDataSourceChangeEvent GetOnDataSourceChange() = 0;
    virtual void SetOnDataSourceChange(TDBGridDataSourceChangeEvent handler) = 0;
    virtual void StretchLastColumn(int minWidth) = 0;
    virtual void StretchColumn(int index, int minWidth) = 0;
    virtual vcl::TNotifyEvent GetOnResize() = 0;
    virtual void SetOnResize(vcl::TNotifyEvent handler) = 0;

protected:
    ~IDBGrid() = default;
};
