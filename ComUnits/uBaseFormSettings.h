// Pieces the windows keep their settings with: the list of report files waiting to be
// sent by e-mail (TFilesForEMail), the filter indicator of a grid whose query carries a
// server-side filter (TDBGridOfQuery), and the collapsible header of a panel
// (TTopControlPanel).
#pragma once

#include "ComUnits/DBGridInterface.h"
#include "rtl/StringList.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

// The sorted file names of one addressee, without duplicates; the comma text is the
// addressee's file list.
class TSDF : public rtl::TStringList {
public:
    TSDF();
};

// Addressees (sorted, without duplicates), each with its files.
class TFilesForEMail {
public:
    TFilesForEMail();
    // Adds the file to the addressee (inserted when new) and answers the addressee's
    // index. An empty file name adds nothing (the addressee's index, or -1).
    int Add(const std::string& addressee, const std::string& file);
    int Count() const noexcept { return list_.Count(); }
    const std::string& Addressee(int index) const { return list_.Strings(index); }
    std::string Files(int index) const;
    TSDF* FileList(int index) const;
    // Removes the addressee with its files; an index outside the list removes nothing.
    void Delete(int index);
    void Clear() { list_.Clear(); }

private:
    rtl::TStringList list_;  // owns the TSDF objects
};

// The filter indicator of one grid: a small button in the grid's bottom-right corner,
// shown while the grid's Oracle query is open with a server-side filter. Its click runs
// the window's filter action ("pFilter").
class TDBGridOfQuery {
public:
    // Both must be given (assertions "constructor TDBGridOfQuery.Create: AOwner = nil",
    // "constructor TDBGridOfQuery.Create: Grig = nil").
    TDBGridOfQuery(vcl::TCustomForm* owner, IDBGrid* grid);
    // Gives the grid and the data set their own handlers back.
    ~TDBGridOfQuery();
    TDBGridOfQuery(const TDBGridOfQuery&) = delete;
    TDBGridOfQuery& operator=(const TDBGridOfQuery&) = delete;

    vcl::TSpeedButton* Button() const noexcept { return button_; }
    db::TDataSet* Watched() const noexcept { return watched_; }
    // Shows or hides the button by the data set's state.
    void Update();

private:
    void Watch(db::TDataSet* dataSet);
    void Unwatch();
    void AfterOpen(db::TDataSet* dataSet);
    void AfterClose(db::TDataSet* dataSet);
    void DataSetChanged(IDBGrid* grid, db::TDataSet* dataSet);
    void ShowButton();
    void HideButton();
    void ButtonClick(rtl::TObject* sender);

    vcl::TCustomForm* owner_;
    IDBGrid* grid_;
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> holder_;  // owns the button
    vcl::TSpeedButton* button_ = nullptr;
    db::TDataSet* watched_ = nullptr;
    db::TDataSetNotifyEvent savedAfterOpen_, savedAfterClose_;
    TDBGridDataSetChangeEvent savedDataSetChange_;
};

// The neutral server filter a window sets on its queries: no filter at all.
inline constexpr const char* kNeutralFilter = "((1=1)aNd(1=1))";

// The glyphs of the header button: a window caption's minimise and restore buttons.
inline constexpr int kGlyphMinimize = 1, kGlyphRestore = 2;

// A header over a panel that folds the panel to its own height and unfolds it again.
class TTopControlPanel : public vcl::TPanel {
    RTL_DECLARE_CLASS(TTopControlPanel)
public:
    // The panel must be given (assertion "uBaseFormSettings.TControlPanel.Create:
    // AIncpectedPanel = nil"); the owner defaults to the panel's owner, then the panel.
    TTopControlPanel(vcl::TComponent* owner, vcl::TPanel* inspected);
    void Construct() override;

    vcl::TSpeedButton* ControlButton = nullptr;
    bool Expanded() const noexcept { return expanded_; }
    vcl::TPanel* Inspected() const noexcept { return inspected_; }
    int FixedTop = -1;
    vcl::TNotifyEvent OnToggle;
    // Folds or unfolds (the button's click).
    void Toggle();

private:
    struct TFrame {
        int BorderWidth = 0, BevelWidth = 1;
        vcl::TBevelCut Inner = vcl::TBevelCut::bvNone, Outer = vcl::TBevelCut::bvNone;
        int Width() const;
    };
    static TFrame FrameOf(const vcl::TPanel* p);
    static void Apply(vcl::TPanel* p, const TFrame& f);
    void ButtonClick(rtl::TObject*) { Toggle(); }

    vcl::TPanel* inspected_;
    bool expanded_ = false;
    TFrame ownFrame_, inspectedFrame_;
    int savedHeight_ = 0;
};

// Makes the header for the panel with its caption and hint.
TTopControlPanel* CreateTopControlPanel(vcl::TPanel* panel, const std::string& caption, const std::string& hint);
