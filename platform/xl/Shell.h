// The programs a built workbook is handed to: the viewer that shows it and the print
// command that prints it, both configurable, and the print system's printer list.
//
// Defaults: the desktop's opener ("xdg-open FILE") and "lp" ("lp [-d PRINTER] -n COPIES
// FILE"); the environment variables CR_XL_VIEWER and CR_XL_PRINT replace the programs.
// A command is run without a shell (the file name is one argument, whatever it holds).
// Tests replace the runner and record the commands instead of running them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace xl {

class TSpreadsheetShell {
public:
    // Runs argv; returns the program's exit code (wait = true) or 0 once it started.
    // Raises rtl::EOSError when the program cannot be started.
    using TRunner = std::function<int(const std::vector<std::string>& argv, bool wait)>;

    // The process's shell (the stand-in of the spreadsheet application, one per process).
    static TSpreadsheetShell& Instance();

    std::string ViewerProgram;  // "xdg-open" unless configured
    std::string PrintProgram;   // "lp" unless configured

    // Opens the file in the viewer and returns at once.
    void Show(const std::string& file);
    // Prints copies of the file on the printer (empty: the default printer). A print
    // command that fails raises rtl::EInOutError naming the command's exit code.
    void Print(const std::string& file, const std::string& printer, int copies);
    // The print system's printers ("lpstat -e"), or none when there is no print system.
    std::vector<std::string> Printers();

    // Replaces how commands run (tests record them); an empty runner restores the real one.
    void SetRunner(TRunner runner);
    // Runs a command and returns its output (for the printer list); empty on failure.
    std::function<std::string(const std::vector<std::string>&)> Capture;

private:
    TSpreadsheetShell();
    TRunner runner_;
};

}  // namespace xl
