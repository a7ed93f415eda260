/*
 * Sets every check mark of a grid's data set, either by walking the records itself or by passing
 * the data set to work supplied by the form. SelectGrid points the grid's check field at the
 * requested field for the walk and puts the previous one back on both the normal and the failing
 * path.
 */
#include "formlib/GridSelect.h"

#include "formlib/ComFormLibs.h"
#include "res/Ucomlanguages.h"
#include "rtl/Exceptions.h"

namespace formlib {

namespace {

// Only the three mode constants pass; any other value, 2 included, is rejected before the grid or
// data set is looked at.
void CheckMode(unsigned char mode) {
    if (mode != kSelectAll && mode != kUnselectAll && mode != kInvertSelection)
        throw rtl::Exception("RunSelectGrid: unknown mode " + std::to_string(mode) + " (0 tick all, 1 untick all, 3 invert)");
}

// Progress is shown from this many records on; smaller sets are ticked at once.
constexpr int kProgressFrom = 500;

}  // namespace

void SelectGrid(IDBGrid* grid, unsigned char mode, const std::string& fieldName, bool keepPlace) {
    CheckMode(mode);
    if (!grid) throw rtl::Exception("RunSelectGrid: the grid is not given");
    db::TDataSet* ds = grid->GetDataSet();
    // An absent, closed or empty data set is not an error: there is nothing to tick.
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    if (!ds->FindField(fieldName))
        throw rtl::Exception("RunSelectGrid: the data set \"" + ds->Name() + "\" has no field \"" + fieldName + "\"");
    const std::string saved = grid->GetCheckFieldName();
    grid->SetCheckFieldName(fieldName);
    // The bookmark lets keepPlace return afterwards; DisableControls stops the grid repainting at
    // each record until EnableControls.
    db::TBookmark mark = ds->GetBookmark();
    ds->DisableControls();
    rtl::IPtr<IProgress_001> progress;
    try {
        const int count = ds->RecordCount();
        if (count >= kProgressFrom)
            GetIProgressEx(progress, CaseMessageTxt("Отметка записей", "Marking records"), ds->Name(), count, 5);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Invert reads each record's current tick through the check field just set and stores
            // its opposite.
            const bool ticked = mode == kSelectAll ? true : mode == kUnselectAll ? false : !grid->GetChecked();
            grid->SetChecked(ticked);
            if (progress && !progress->Step(ds->Name())) throw rtl::Exception("user break");
        }
    } catch (...) {
        progress.Reset();
        grid->SetCheckFieldName(saved);
        ds->EnableControls();
        throw;
    }
    progress.Reset();
    grid->SetCheckFieldName(saved);
    if (keepPlace && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
    ds->EnableControls();
}

void MySelect(db::TDataSet* dataSet, unsigned char mode, const TDataSetWorkEvent& run, const TDataSetWorkEvent& after,
              const std::string& fieldName) {
    CheckMode(mode);
    if (!dataSet) throw rtl::Exception("RunMySelect: the data set is not given");
    if (!run) throw rtl::Exception("RunMySelect: no work is given for the data set \"" + dataSet->Name() + "\"");
    // The field is checked only on an open data set; a closed one goes to the work unchecked.
    if (dataSet->Active() && !dataSet->FindField(fieldName))
        throw rtl::Exception("RunMySelect: the data set \"" + dataSet->Name() + "\" has no field \"" + fieldName + "\"");
    run(dataSet);
    if (after) after(dataSet);
}

}  // namespace formlib
