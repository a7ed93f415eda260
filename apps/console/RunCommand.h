// console run: the card report window driven headlessly through its controls, as an
// operator would, for scheduled report runs.
#pragma once

#include "CommandSupport.h"
#include "rtl/Files.h"

#include <string>
#include <utility>
#include <vector>

class TRunUI;

// What a run asks of the window.
struct TRunRequest {
    std::string Db = rtl::HostExeFolder() + "demo.db", Schema, Page;
    bool All = false;
    std::vector<std::string> Cards;
    std::string Condition, Client, Group;
    std::vector<std::string> Reports;
    TDayPeriod Period;
    std::vector<std::pair<std::string, std::string>> Options;  // control name, value
    std::string Output = "preview", Folder;                    // preview, save or email
    std::string Address;                                       // the fixed addressee of --email
    int Answer = 0;                                            // vcl::IDYES, vcl::IDNO or 0
};

// argv[0] is "run". Returns the exit code: 0 every report made (or without data), 1 a
// report failed or the run was refused, 2 bad arguments or unknown values.
int RunCommand(int argc, char** argv);

// Opens the window on the request's database with `ui` installed and does what the
// request asks; answers the exit code as RunCommand does.
int RunCardWindow(const TRunRequest& request, TRunUI& ui);
