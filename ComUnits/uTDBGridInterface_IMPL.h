// The grid objects of a window: TGridInterfaced (the base, which offers no grid
// interface), TDBGridIntObj (IDBGrid over the platform's data grid) and TDBIntList (the
// window's list of them, which owns them).
#pragma once

#include "ComUnits/DBGridInterface.h"
#include "dbctrls/DBGrids.h"
#include "rtl/Interface.h"

#include <memory>
#include <vector>

class TGridInterfaced;

// A class of grid objects: its metaclass and its constructor. The base window picks one
// per grid.
struct TGridInterfacedClass {
    const rtl::TMetaClass* Class = nullptr;
    TGridInterfaced* (*Create)(vcl::TWinControl* grid) = nullptr;
    bool operator==(const TGridInterfacedClass& other) const noexcept { return Class == other.Class; }
};

class TGridInterfaced : public rtl::TInterfacedObject {
    RTL_DECLARE_CLASS(TGridInterfaced)
public:
    explicit TGridInterfaced(vcl::TWinControl* grid) : grid_(grid) {}
    static TGridInterfacedClass ClassRef();
    // The grid interface, when the class provides one (the base does not).
    virtual IDBGrid* AsDBGrid() noexcept { return nullptr; }
    vcl::TWinControl* Grid() const noexcept { return grid_; }

protected:
    vcl::TWinControl* grid_;
};

class TDBGridIntObj : public TGridInterfaced, public IDBGrid {
    RTL_DECLARE_CLASS(TDBGridIntObj)
public:
    // Takes the grid's data source and data set, and steps in front of its window
    // procedure; the count starts at 1 (the owning list's reference).
    explicit TDBGridIntObj(db::TDBGrid* grid);
    // Gives the grid its window procedure back.
    ~TDBGridIntObj() override;
    static TGridInterfacedClass ClassRef();
    IDBGrid* AsDBGrid() noexcept override { return this; }
    db::TDBGrid* DBGrid() const noexcept { return static_cast<db::TDBGrid*>(grid_); }

    int GetColumnCount() override;
    std::string GetColumnTitle(int index) override;
    int GetColumnWidth(int index) override;
    db::TField* GetColumnField(int index) override;
    std::uint16_t GetOptions() override;
    void SetOptions(std::uint16_t options) override;
    TDBGridDrawCellEvent GetOnDrawCell() override { return onDrawCell_; }
    void SetOnDrawCell(TDBGridDrawCellEvent handler) override;
    vcl::TFont* GetFont() override { return grid_->Font(); }
    TDBGridCellClickEvent GetOnCellClick() override { return onCellClick_; }
    void SetOnCellClick(TDBGridCellClickEvent handler) override;
    vcl::TKeyEvent GetOnKeyDown() override { return grid_->OnKeyDown; }
    void SetOnKeyDown(vcl::TKeyEvent handler) override { grid_->OnKeyDown = std::move(handler); }
    db::TDataSet* GetDataSet() override;
    vcl::TWinControl* GetGrid() override { return grid_; }
    std::string GetCheckFieldName() override { return checkFieldName_; }
    void SetCheckFieldName(const std::string& name) override { checkFieldName_ = name; }
    bool CheckFieldVisible() override;
    bool GetChecked() override;
    bool GetColumnVisible(int index) override;
    void SetChecked(bool checked) override;
    void CheckAll() override;
    void UncheckAll() override;
    void InvertChecks() override;
    void CheckAllBy(TDataSetWorkEvent run, TDataSetWorkEvent after) override;
    void UncheckAllBy(TDataSetWorkEvent run, TDataSetWorkEvent after) override;
    void InvertChecksBy(TDataSetWorkEvent run, TDataSetWorkEvent after) override;
    db::TDataSource* GetDataSource() override;
    void SetDataSource(db::TDataSource* source) override;
    void SetDataSet(db::TDataSet* dataSet) override;
    vcl::TWndMethod GetWindowProc() override { return grid_->WindowProc; }
    void SetWindowProc(vcl::TWndMethod proc) override { grid_->WindowProc = std::move(proc); }
    TDBGridDataSetChangeEvent GetOnDataSetChange() override { return onDataSetChange_; }
    void SetOnDataSetChange(TDBGridDataSetChangeEvent handler) override { onDataSetChange_ = std::move(handler); }
    TDBGridDataSourceChangeEvent GetOnDataSourceChange() override { return onDataSourceChange_; }
    void SetOnDataSourceChange(TDBGridDataSourceChangeEvent handler) override {
        onDataSourceChange_ = std::move(handler);
    }
    void StretchLastColumn(int minWidth) override;
    void StretchColumn(int index, int minWidth) override;
    vcl::TNotifyEvent GetOnResize() override { return grid_->OnResize; }
    void SetOnResize(vcl::TNotifyEvent handler) override { grid_->OnResize = std::move(handler); }

protected:
    // A release that reaches 0 through the interface: the owning list still holds the
    // object, so this is a counting fault; it is shown and the object goes.
    void LastReleased() noexcept override;

private:
    void NewWindowProc(vcl::TMessage& message);
    void HideChildren();
    void ShowChildren();
    void DrawColumnCell(rtl::TObject* sender, const vcl::TRect& rect, int dataCol, db::TColumn* column,
                        unsigned state);
    void CellClick(db::TColumn* column);
    db::TColumn* Column(int index) const;

    std::string checkFieldName_;
    TDBGridDrawCellEvent onDrawCell_;
    TDBGridCellClickEvent onCellClick_;
    vcl::TWndMethod oldWndMethod_;
    rtl::TMethod<void()> beforeScroll_, afterScroll_;
    TDBGridDataSetChangeEvent onDataSetChange_;
    TDBGridDataSourceChangeEvent onDataSourceChange_;
    std::vector<vcl::TControl*> hidden_;
    db::TDataSource* dataSource_ = nullptr;
    db::TDataSet* dataSet_ = nullptr;
};

// The grid objects of one window, owned.
class TDBIntList {
public:
    TDBIntList() = default;
    ~TDBIntList();
    TDBIntList(const TDBIntList&) = delete;
    TDBIntList& operator=(const TDBIntList&) = delete;

    void Add(TGridInterfaced* item);
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TGridInterfaced* Objects(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // Raises "TDBIntList.GetItem(<index>): IDBGrid interface is not obtained" when the
    // object offers no grid interface.
    IDBGrid* GetItem(int index) const;
    // The first item whose grid is the control (same window), or none.
    IDBGrid* FindByControl(const vcl::TControl* control) const;
    void Clear();

private:
    std::vector<TGridInterfaced*> items_;
};
