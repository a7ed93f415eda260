// The operator's hands on the card report window: everything a scheduled job asks for
// is done through the window's controls, found by their names, exactly as an operator
// would do it — a page tab clicked, a card found in the grid and ticked with the space
// bar, a report ticked in the list, dates typed into the period editor, an output mode
// button pressed, the run button pressed. Only the platform's controls are used; the
// window's own classes stay inside the plug-in.
//
// Every operation raises std::runtime_error with a message naming the offending value
// when the window has no such page, card, client, group, report or control.
#pragma once

#include "rtl/DateTime.h"
#include "vcl/Component.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vcl {
class TControl;
class TCustomForm;
class TWinControl;
}  // namespace vcl
namespace ora {
class TOraQuery;
}

// A control of a parameter page as the operator meets it: its name, what it is called on
// the page, what kind of control it is and the values it takes.
struct TOptionControl {
    std::string Name, Caption, Kind, Values;
};

// What the output settings and the period held when the window was shown, to be put back
// before it closes (the window stores them when it closes).
struct TWindowSettings {
    int Mode = 0;
    bool ShortStyle = false, UseCurrentAddress = false;
    std::string SaveFolder, SendFolder, EmailList, CurrentEmail;
    int EmailIndex = -1;
    rtl::TDateTime Begin, End;
};

class TCardWindowDriver {
public:
    explicit TCardWindowDriver(vcl::TCustomForm* form) : form_(form) {}

    // How the next modal window is answered: the user interface in use is handed a script
    // for it. A selection dialog can be driven only once this is set.
    using TModalScript = std::function<void(vcl::TCustomForm& form)>;
    void SetModalArranger(std::function<void(TModalScript)> arrange) { arrange_ = std::move(arrange); }

    // The record page: "cards", "clients" or "groups".
    void SelectPage(const std::string& page);
    // Ticks every record of the page's ticking list (tick-all button).
    void TickAll();
    // Ticks the cards with these numbers in the page's card list.
    void TickCards(const std::vector<std::string>& numbers);
    // Unticks the cards with these numbers in the page's card list.
    void UntickCards(const std::vector<std::string>& numbers);
    // Unticks every record of the page's ticking list (untick-all button).
    void UntickAll();
    // Ticks the cards matching the condition through the condition dialog; `runModal`
    // must be arranged by the caller to answer the dialog (see ConditionScript).
    void TickByCondition();
    // Clients page: the client with this identity or name becomes current. A name that
    // several clients bear is refused, naming them with their identities.
    void ChooseClient(const std::string& client);
    // Groups page: the subgroup with this name (or identity) becomes current and is ticked;
    // a name of several subgroups is refused, naming them.
    void ChooseGroup(const std::string& group);
    // The columns of the current page's card list, which a condition may use.
    std::vector<std::string> ConditionColumns() const;
    // How many records of the current list are ticked.
    int TickedCount();
    // The numbers (NAME) of the ticked records of the current list, in list order.
    std::vector<std::string> TickedNames();

    // The report entries of the list, as shown.
    std::vector<std::string> ReportCaptions();
    // Ticks the report given by its list position or its caption (case ignored); answers
    // its position.
    int TickReport(const std::string& entry);
    // Types both ends into the period editor; an end without a time is its day's last
    // millisecond, where the window's own period ends a day.
    void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end);
    // The period the editor holds.
    rtl::TDateTime PeriodBegin() const;
    rtl::TDateTime PeriodEnd() const;
    // Sets a control of a parameter page: a check box (1/0, yes/no, on/off), a radio
    // group (item position or caption), a number or spin edit, a combo box (position or
    // caption), or an edit panel's selection ("all" or identities separated by commas,
    // chosen in its dialog). The report whose page holds it is clicked first, so the page
    // shows. An unknown control or value is refused naming the valid ones.
    void SetOption(const std::string& control, const std::string& value);
    // The option controls of a report's parameter page, in the page's order.
    std::vector<TOptionControl> OptionControls(int entry) const;
    // The output settings and the period as they are now, and put back as they were.
    TWindowSettings Settings() const;
    void RestoreSettings(const TWindowSettings& settings);
    // The output: "preview", "save" (into the folder) or "email" (prepared under the folder).
    void SetOutput(const std::string& mode, const std::string& folder);
    // Ticks "fixed address" on the e-mail page and types the address into its box: the
    // reports of all ticked records then go to this one addressee.
    void SetFixedAddress(const std::string& address);
    // Unticks "fixed address" on the e-mail page: each record's report goes to its own
    // client's address.
    void SetRecordAddresses();
    // Presses the run button.
    void Run();
    // Presses "Отправить" (sends the prepared e-mail jobs); false when it is not offered.
    bool Send();
    // Closes the window as its close button does; false when the window refused.
    bool Close();

    vcl::TComponent* Find(const std::string& name) const;
    // The named control of the class; raises when the window has none.
    template <class T>
    T* Control(const std::string& name) const {
        auto* c = dynamic_cast<T*>(Find(name));
        if (!c) throw std::runtime_error("the window has no control \"" + name + "\"");
        return c;
    }

private:
    ora::TOraQuery* CardQuery() const;
    vcl::TWinControl* CardGrid() const;
    void ShowRecordPage();
    void ShowReportsPage();
    void SetCardTicks(const std::vector<std::string>& numbers, bool ticked);
    void ChooseInDialog(vcl::TControl* panel, const std::string& name, const std::string& value);
    int PageOf(vcl::TControl* control) const;

    vcl::TCustomForm* form_;
    std::function<void(TModalScript)> arrange_;
    std::vector<int> ticked_;  // the reports ticked through the driver
};
