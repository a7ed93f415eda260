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

#include <stdexcept>
#include <string>
#include <vector>

namespace vcl {
class TCustomForm;
class TWinControl;
}  // namespace vcl
namespace ora {
class TOraQuery;
}

class TCardWindowDriver {
public:
    explicit TCardWindowDriver(vcl::TCustomForm* form) : form_(form) {}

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
    // Clients page: the client with this identity or name becomes current.
    void ChooseClient(const std::string& client);
    // Groups page: the subgroup with this name (or identity) becomes current and is ticked.
    void ChooseGroup(const std::string& group);
    // How many records of the current list are ticked.
    int TickedCount();
    // The numbers (NAME) of the ticked records of the current list, in list order.
    std::vector<std::string> TickedNames();

    // The report entries of the list, as shown.
    std::vector<std::string> ReportCaptions();
    // Ticks the report given by its list position or its caption (case ignored).
    void TickReport(const std::string& entry);
    // Types both ends into the period editor; an end without a time is its day's last second.
    void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end);
    // Sets a control of a parameter page: a check box (1/0, yes/no, on/off), a radio
    // group (item position or caption), a number or spin edit, or a combo box (position
    // or caption). The report whose page holds it is clicked first, so the page shows.
    void SetOption(const std::string& control, const std::string& value);
    // The output: "preview", "save" (into the folder) or "email" (prepared under the folder).
    void SetOutput(const std::string& mode, const std::string& folder);
    // Ticks "fixed address" on the e-mail page and types the address, ended with Enter:
    // the reports of all ticked records then go to this one addressee.
    void SetFixedAddress(const std::string& address);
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

    vcl::TCustomForm* form_;
};
