// console run: the card report window driven headlessly through its controls, as an
// operator would, for scheduled report runs.
#pragma once

#include "CommandSupport.h"
#include "rtl/Files.h"

#include <string>
#include <utility>
#include <vector>

class TRunUI;
struct TCardReportOption;

// An option given by its operator word ("--sum-amount", "--no-totals-only", "--pos KIND").
struct TWordOption {
    const TCardReportOption* Option = nullptr;
    std::string Value;  // the value of a choice, range or list
    bool Off = false;   // "--no-WORD": the check box cleared
};

// What a run asks of the window.
struct TRunRequest {
    std::string Db = rtl::HostExeFolder() + "demo.db", Schema, Page;
    bool All = false;
    std::vector<std::string> Cards;
    std::string Condition, Client, Group;
    std::vector<std::string> Reports;
    TDayPeriod Period;
    std::vector<TWordOption> Words;                            // applied before Options
    std::vector<std::pair<std::string, std::string>> Options;  // control name, value
    std::string Output = "preview", Folder;                    // preview, save or email
    std::string Address;                                       // the fixed addressee of --email
    std::string Format;                                        // xls, xlsx, xlsm; empty: the setting's
    int Answer = 0;                                            // vcl::IDYES, vcl::IDNO or 0
    bool ListOptions = false;                                  // list the options instead of running
};

// argv[0] is "run". Returns the exit code: 0 every report made (or without data, or shown
// by the viewer), 1 a report failed, a letter was not sent or the run was refused, 2 bad
// arguments or unknown values.
int RunCommand(int argc, char** argv);

// Opens the window on the request's database with `ui` installed and does what the
// request asks; answers the exit code as RunCommand does. The window's output settings
// and period are put back before it closes, so the next run starts from what the
// operator left, not from this run's choices.
int RunCardWindow(const TRunRequest& request, TRunUI& ui);

// The folders a run on the request may leave empty, watched before any is made.
void WatchRunFolders(const TRunRequest& request, TFolderLitter& litter);
