#include "CardWindowDriver.h"

#include "db/Fields.h"
#include "ora/OraQuery.h"
#include "rtl/Strings.h"
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "ymacomp/NumberEdit.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

struct TPageNames {
    const char* Option;
    const char* Sheet;
    const char* Query;  // the card list of the page
    const char* Grid;   // the grid the page ticks in
    const char* CheckAll;
    const char* UncheckAll;
};
constexpr TPageNames kPages[] = {
    {"cards", "TS_CRD", "OraQuery1", "DBGridCards", "tbCardsCheckAll", "tbCardsUncheckAll"},
    {"clients", "TS_CLNT", "OraQueryClientCards", "DBGridCardClient", "tbClientCardsCheckAll", "tbClientCardsUncheckAll"},
    {"groups", "TS_GRCRD", "Q_SubGroupItems", "DBGrid_SubGroupItems", "tbItemsCheckAll", "tbItemsUncheckAll"},
};

[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

bool ReadFlag(const std::string& control, const std::string& value) {
    const std::string v = rtl::LowerCase(rtl::Trim(value));
    if (v == "1" || v == "yes" || v == "on" || v == "true") return true;
    if (v == "0" || v == "no" || v == "off" || v == "false") return false;
    Fail("the value \"" + value + "\" for " + control + " is not 1/0, yes/no or on/off");
}

// The item of a list given by its position or its text (case ignored); -1 when none.
int ItemOf(const rtl::TStringList& items, const std::string& value) {
    const std::string v = rtl::Trim(value);
    if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 6) {
        const int n = std::stoi(v);
        return n < items.Count() ? n : -1;
    }
    for (int i = 0; i < items.Count(); ++i)
        if (rtl::SameText(rtl::Trim(items.Strings(i)), v)) return i;
    return -1;
}

// Types the text into the edit and leaves it for the next control, which takes the
// entry. (Enter would press the window's default button, the run button.)
void TypeAndLeave(vcl::TWinControl* edit, const std::string& text, vcl::TWinControl* next) {
    edit->SetFocus();
    edit->SetText("");
    edit->UserType(text);
    next->SetFocus();
}

}  // namespace

vcl::TComponent* TCardWindowDriver::Find(const std::string& name) const { return form_->FindComponent(name); }

void TCardWindowDriver::ShowRecordPage() {
    auto* main = Control<vcl::TPageControl>("MainPageControl");
    main->UserSelectPage(Control<vcl::TTabSheet>("TabSheet1"));
}

void TCardWindowDriver::ShowReportsPage() {
    auto* main = Control<vcl::TPageControl>("MainPageControl");
    main->UserSelectPage(Control<vcl::TTabSheet>("TabSheet2"));
}

void TCardWindowDriver::SelectPage(const std::string& page) {
    for (const TPageNames& p : kPages)
        if (rtl::SameText(page, p.Option)) {
            ShowRecordPage();
            Control<vcl::TPageControl>("PageControlCards")->UserSelectPage(Control<vcl::TTabSheet>(p.Sheet));
            return;
        }
    Fail("unknown page \"" + page + "\" (cards, clients or groups)");
}

static const TPageNames& ActivePage(const TCardWindowDriver& d) {
    const vcl::TTabSheet* active = d.Control<vcl::TPageControl>("PageControlCards")->ActivePage();
    for (const TPageNames& p : kPages)
        if (active && active->Name() == p.Sheet) return p;
    return kPages[0];
}

ora::TOraQuery* TCardWindowDriver::CardQuery() const { return Control<ora::TOraQuery>(ActivePage(*this).Query); }
vcl::TWinControl* TCardWindowDriver::CardGrid() const { return Control<vcl::TWinControl>(ActivePage(*this).Grid); }

void TCardWindowDriver::TickAll() {
    ShowRecordPage();
    if (ActivePage(*this).Option == std::string("groups"))
        Control<vcl::TToolButton>("tbSubGroupsCheckAll")->UserClick();
    Control<vcl::TToolButton>(ActivePage(*this).CheckAll)->UserClick();
}

void TCardWindowDriver::UntickAll() {
    ShowRecordPage();
    Control<vcl::TToolButton>(ActivePage(*this).UncheckAll)->UserClick();
}

void TCardWindowDriver::TickCards(const std::vector<std::string>& numbers) { SetCardTicks(numbers, true); }

void TCardWindowDriver::UntickCards(const std::vector<std::string>& numbers) { SetCardTicks(numbers, false); }

// The space bar in the grid turns the current record's tick over.
void TCardWindowDriver::SetCardTicks(const std::vector<std::string>& numbers, bool ticked) {
    ShowRecordPage();
    ora::TOraQuery* q = CardQuery();
    vcl::TWinControl* grid = CardGrid();
    if (!q->Active()) q->Open();
    const char* wanted = ticked ? "+" : "-";
    for (const std::string& number : numbers) {
        if (!q->Locate("NAME", rtl::Variant(number)))
            Fail("card number " + number + " is not in the list of the " + std::string(ActivePage(*this).Option) +
                 " page");
        if (q->FieldByName("RCHECK")->GetAsString() == wanted) continue;
        grid->SetFocus();
        grid->UserType(" ");
        if (q->FieldByName("RCHECK")->GetAsString() != wanted)
            Fail("card number " + number + " could not be " + (ticked ? "ticked" : "unticked"));
    }
}

void TCardWindowDriver::TickByCondition() {
    ShowRecordPage();
    const char* button = ActivePage(*this).Option == std::string("cards")     ? "tbCardsCondition"
                         : ActivePage(*this).Option == std::string("clients") ? "tbClientCardsCondition"
                                                                              : "tbItemsCondition";
    Control<vcl::TToolButton>(button)->UserClick();
}

// Locates a record by its identity (digits) or its name, case ignored.
static bool LocateRecord(ora::TOraQuery* q, const std::string& idField, const std::string& value) {
    const std::string v = rtl::Trim(value);
    if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 16)
        if (q->Locate(idField, rtl::Variant(std::stoll(v)))) return true;
    return q->Locate("NAME", rtl::Variant(v), db::loCaseInsensitive);
}

void TCardWindowDriver::ChooseClient(const std::string& client) {
    SelectPage("clients");
    auto* q = Control<ora::TOraQuery>("OraQueryClient");
    if (!q->Active()) q->Open();
    if (!LocateRecord(q, "ID", client)) Fail("client \"" + client + "\" is not in the list of clients");
}

void TCardWindowDriver::ChooseGroup(const std::string& group) {
    SelectPage("groups");
    auto* groups = Control<ora::TOraQuery>("Q_CrdGroup");
    auto* subgroups = Control<ora::TOraQuery>("Q_CrdSubGroup");
    if (!groups->Active()) groups->Open();
    // The subgroups follow their card group: look through every group for the name.
    bool found = false;
    for (groups->First(); !groups->Eof() && !found; groups->Next()) {
        if (!subgroups->Active()) subgroups->Open();
        found = LocateRecord(subgroups, "ID_SUBGROUP", group);
        if (found) break;
    }
    if (!found) Fail("card group \"" + group + "\" is not in the list of card subgroups");
    if (subgroups->FieldByName("RCHECK")->GetAsString() != "+") {
        auto* grid = Control<vcl::TWinControl>("DBGrid_SubGroup");
        grid->SetFocus();
        grid->UserType(" ");
    }
}

int TCardWindowDriver::TickedCount() { return static_cast<int>(TickedNames().size()); }

std::vector<std::string> TCardWindowDriver::TickedNames() {
    std::vector<std::string> names;
    ora::TOraQuery* q = CardQuery();
    if (!q->Active()) return names;
    const db::TBookmark here = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName("RCHECK")->GetAsString() == "+") names.push_back(q->FieldByName("NAME")->GetAsString());
    if (q->BookmarkValid(here)) q->GotoBookmark(here);
    q->EnableControls();
    return names;
}

std::vector<std::string> TCardWindowDriver::ReportCaptions() {
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    std::vector<std::string> out;
    for (int i = 0; i < list->Items()->Count(); ++i) out.push_back(list->Items()->Strings(i));
    return out;
}

void TCardWindowDriver::TickReport(const std::string& entry) {
    ShowReportsPage();
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    const int index = ItemOf(*list->Items(), entry);
    if (index < 0) {
        std::string known;
        for (int i = 0; i < list->Items()->Count(); ++i)
            known += (i ? "; " : "") + std::to_string(i) + " " + list->Items()->Strings(i);
        Fail("report \"" + entry + "\" is not in the report list (" + known + ")");
    }
    list->UserSelect(index);
    if (!list->Checked(index)) list->UserToggle(index);
}

void TCardWindowDriver::SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) {
    ShowReportsPage();
    auto* period = Control<yma::TScrollDateTime>("ScrollDateTime");
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    // The period shows with the reports that take one: one of them is clicked first.
    for (int i = 0; i < list->Items()->Count() && !period->Showing(); ++i) list->UserSelect(i);
    if (!period->Showing()) Fail("no report of the list takes a period");
    // The end first when the new period lies after the old one, so that neither step
    // makes a period that ends before it begins.
    // The editor shows times: an end given as a day is typed as the day's last second,
    // so the servicings of that day are in the period.
    if (end.Value() == static_cast<double>(static_cast<long long>(end.Value())))
        end = rtl::TDateTime(end.Value() + (86400.0 - 1.0) / 86400.0);
    const std::string b = rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", begin),
                      e = rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", end);
    if (begin.Value() > period->EndDate().Value()) {
        TypeAndLeave(period->EndEdit(), e, list);
        TypeAndLeave(period->BeginEdit(), b, list);
    } else {
        TypeAndLeave(period->BeginEdit(), b, list);
        TypeAndLeave(period->EndEdit(), e, list);
    }
}

void TCardWindowDriver::SetOption(const std::string& name, const std::string& value) {
    vcl::TComponent* c = Find(name);
    auto* control = dynamic_cast<vcl::TControl*>(c);
    if (!control) Fail("the window has no option \"" + name + "\"");
    // The parameter page that holds the control, shown by clicking its report.
    auto* params = Control<vcl::TPageControl>("ParamPageControl");
    int pageIndex = -1;
    for (vcl::TControl* p = control; p; p = p->Parent())
        if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(p); sheet && sheet->PageControl() == params)
            pageIndex = sheet->PageIndex();
    if (pageIndex < 0) Fail("\"" + name + "\" is not an option of a report's parameter page");
    ShowReportsPage();
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    if (pageIndex < list->Items()->Count()) list->UserSelect(pageIndex);

    if (auto* box = dynamic_cast<vcl::TCheckBox*>(control)) {
        if (box->Checked() != ReadFlag(name, value)) box->UserClick();
    } else if (auto* group = dynamic_cast<vcl::TCustomRadioGroup*>(control)) {
        const int item = ItemOf(*group->Items(), value);
        if (item < 0) Fail("\"" + value + "\" is not a choice of " + name);
        group->UserSelect(item);
    } else if (auto* combo = dynamic_cast<vcl::TComboBox*>(control)) {
        const int item = ItemOf(*combo->Items(), value);
        if (item < 0) Fail("\"" + value + "\" is not a choice of " + name);
        combo->UserSelect(item);
    } else if (auto* number = dynamic_cast<yma::TNumberEdit*>(control)) {
        // A text the edit does not read as a number is refused by it with a beep.
        std::string text = rtl::Trim(value);
        std::replace(text.begin(), text.end(), ',', '.');
        char* end = nullptr;
        const double wanted = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != 0) Fail("\"" + value + "\" is not a number for " + name);
        TypeAndLeave(number, value, list);
        if (std::abs(number->Value() - wanted) > 1e-9)
            Fail("\"" + value + "\" is not a value " + name + " takes (" + std::to_string(number->MinValue()) + " to " +
                 std::to_string(number->MaxValue()) + ")");
    } else if (auto* spin = dynamic_cast<vcl::TSpinEdit*>(control)) {
        TypeAndLeave(spin, value, list);
        if (std::to_string(spin->Value()) != rtl::Trim(value))
            Fail("\"" + value + "\" is not a value " + name + " takes (" + std::to_string(spin->MinValue()) + " to " +
                 std::to_string(spin->MaxValue()) + ")");
    } else if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(control)) {
        TypeAndLeave(edit, value, list);
    } else {
        Fail("\"" + name + "\" is not an option that takes a value");
    }
    if (!control->Showing() || !control->Enabled()) Fail("the option \"" + name + "\" is not available now");
}

void TCardWindowDriver::SetOutput(const std::string& mode, const std::string& folder) {
    auto* settings = Control<yma::TReportSettings>("ReportSettings1");
    ShowReportsPage();
    // The folder rows show only in the full style.
    if (settings->ShortStyle()) settings->StyleButton()->UserClick();
    if (rtl::SameText(mode, "preview")) {
        settings->ModeButton(yma::TRepMode::rmdPreview)->UserClick();
    } else if (rtl::SameText(mode, "save")) {
        settings->ModeButton(yma::TRepMode::rmdSave)->UserClick();
        TypeAndLeave(settings->SaveFolderEdit(), folder, Control<vcl::TWinControl>("RepItemBox"));
    } else if (rtl::SameText(mode, "email")) {
        settings->ModeButton(yma::TRepMode::rmdByEmail)->UserClick();
        TypeAndLeave(settings->SendFolderEdit(), folder, Control<vcl::TWinControl>("RepItemBox"));
    } else {
        Fail("unknown output \"" + mode + "\" (preview, save or email)");
    }
}

void TCardWindowDriver::SetFixedAddress(const std::string& address) {
    auto* settings = Control<yma::TReportSettings>("ReportSettings1");
    if (settings->RepMode() != yma::TRepMode::rmdByEmail) Fail("a fixed address needs the e-mail output");
    if (!settings->UseCurrentAddress()) settings->FixedAddressBox()->UserClick();
    vcl::TComboBox* box = settings->EmailBox();
    box->SetFocus();
    box->SetText("");
    box->UserType(address);
    box->UserKey(vcl::VK_RETURN);
    // The box refuses an address it cannot send to and keeps the one it had.
    if (settings->CurrentEmail() != rtl::Trim(address)) Fail("the address \"" + address + "\" was refused");
}

void TCardWindowDriver::Run() { Control<vcl::TBitBtn>("RepBtn")->UserClick(); }

bool TCardWindowDriver::Send() {
    // The send button follows the jobs at the idle update, as on screen after a run.
    vcl::Application()->Idle();
    auto* button = Control<vcl::TBitBtn>("btnByEmail");
    if (!button->Showing() || !button->Enabled()) return false;
    button->UserClick();
    return true;
}

bool TCardWindowDriver::Close() {
    form_->Close();
    // A window that closed is freed once the pending messages are handled.
    vcl::Application()->ProcessMessages();
    for (int i = 0; i < vcl::Screen()->FormCount(); ++i)
        if (vcl::Screen()->Forms(i) == form_) return !form_->Visible();
    form_ = nullptr;
    return true;
}
