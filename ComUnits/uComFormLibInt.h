// The link to the form library ComFormLibs.dll. The progress window (IProgress_001,
// GetIProgressEx) and the list window (ShowFileList1) are linked by import: the plug-in
// does not load without the library. Every other procedure has a wrapper here that loads
// the library from the host program's folder on first use, finds the procedure by its
// exported name on every call and calls it; an error raised inside the library comes out
// of the wrapper as the same class with the same text.
#pragma once

#include "rtl/LibError.h"

#include "formlib/ComFormLibs.h"
#include "formlib/DBGridInterface.h"
#include "rtl/StringList.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// The library's handle, loaded on first need. A missing file raises
// "uComFormLibInt.LoadLib: \"<path>\" library is not found"; a file that does not load,
// the system's error.
void* LoadComFormLib();
// Lets the library go (the module unloads; tests).
void UnloadComFormLib();
// The full path the library is loaded from: the host program's folder + "ComFormLibs.dll".
std::string ComFormLibPath();

// The library's sort dialog on an Oracle query; caption: the grid's hint.
void SortDBGridB(db::TDataSet* dataSet, const std::string& caption);
// The find dialog; fieldIndex (a field index of the data set) in: the field offered
// first, out: the field searched by.
void FindByDBGridExB(db::TDataSet* dataSet, const std::string& caption, int& fieldIndex);
// The filter dialog; state in: 1 a filter is applied, 0 none, 2 not known; out: 1 when a
// filter is applied now.
void FilterByDBGridD(unsigned char& state, IDBGrid* grid, const std::string& caption);
// Prints the grid (and its detail grid, when given) under the title.
void GridReport(db::TDataSet* master, db::TDataSet* detail, const std::string& masterHint,
                const std::string& detailHint, const std::string& title);
// Ticks (mode 0), unticks (1) or inverts (3) every record of the grid.
void RunSelectGrid(IDBGrid* grid, unsigned char mode, const std::string& fieldName, bool flag);
// The same by the form's own work on the data set.
void RunMySelect(db::TDataSet* dataSet, unsigned char mode, const TDataSetWorkEvent& run,
                 const TDataSetWorkEvent& after, const std::string& fieldName, bool flag);
// The mail sender: one letter per job (see _RunMailSenderEx).
void RunMailSenderEx(const rtl::TStringList& jobs, const TSMTPConnectInfo& server, const TEMailMessageComInfo& from,
                     const TEMailMessageToInfo& letter, const std::string& archiveName,
                     const rtl::TStringList* prepared);
// The dialog that sends the files below a folder (see _DlgSendingFilesByEMail_A).
void DlgSendingFilesByEMail_A(const std::string& folder, unsigned char mode, const TSMTPConnectInfo& server,
                              const TEMailMessageComInfo& from, const TEMailMessageToInfo& letter, bool pack,
                              bool clearAfterSending);

// Raises the error a library procedure handed back, as the class it was raised as.


// The tag the library reads from a data set field, from options 0 to 3: 0 when option 0
// is present, else the OR of F9 (option 1), FA (option 2) and FC (option 3).
std::uint16_t FieldTagOfOptions(std::initializer_list<int> options);
