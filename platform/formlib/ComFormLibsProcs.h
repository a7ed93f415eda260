// The procedures of the form library that the plug-in finds by exported name, as pointer
// types: the plug-in's wrappers resolve each name and call it through these. Every
// procedure answers false with `error` filled when it failed (no exception leaves the
// library); texts are UTF-8, zero terminated; byte flags are passed as bytes.
#pragma once

#include "formlib/ComFormLibs.h"
#include "formlib/DBGridInterface.h"

// dataSet, window caption.
using T_SortDBGridB = bool (*)(db::TDataSet* dataSet, const char* caption, TLibError* error);
// dataSet, caption, in/out field index (of the data set's fields).
using T_FindByDBGridExB = bool (*)(db::TDataSet* dataSet, const char* caption, int* fieldIndex, TLibError* error);
// in/out filter state, grid, caption.
using T_FilterByDBGridD = bool (*)(unsigned char* state, IDBGrid* grid, const char* caption, TLibError* error);
// master, detail or null, master hint, detail hint, title.
using T_GridReport = bool (*)(db::TDataSet* master, db::TDataSet* detail, const char* masterHint,
                              const char* detailHint, const char* title, TLibError* error);
// grid, mode, check field name, keep-place flag.
using T_RunSelectGrid = bool (*)(IDBGrid* grid, unsigned char mode, const char* fieldName, unsigned char flag,
                                 TLibError* error);
// data set, mode, run handler, after handler (may be empty), check field name, flag.
using T_RunMySelect = bool (*)(db::TDataSet* dataSet, unsigned char mode, const TDataSetWorkEvent* run,
                               const TDataSetWorkEvent* after, const char* fieldName, unsigned char flag,
                               TLibError* error);
