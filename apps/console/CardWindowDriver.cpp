/*
 * Drives the card window the way an operator would, through components looked up by name. It
 * selects pages and tick boxes in grids, ticks reports, types the period and report options,
 * answers the selection dialog, sets output and e-mail settings, runs, sends and closes. The
 * driver keeps three pieces of state: the form, the report entries it ticked (ticked_), and
 * arrange_, which receives a handler for the next dialog. Some calls depend on others: SetOption
 * narrows its error list to pages ticked by TickReport, SetFixedAddress needs SetOutput("email")
 * first, and Send only acts on a run that left the send button enabled. Every refusal is raised as
 * a std::runtime_error whose text names the valid choices.
 */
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
#include "ymacomp/EditPanel.h"
#include "ymacomp/NumberEdit.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace {

// The component names of one record page. Option is the word that SelectPage matches, ignoring
// case.
struct TPageNames {
    const char* Option;
    const char* Sheet;
    const char* Query;  // the card list of the page
    const char* Grid;   // the grid the page ticks in
    const char* CheckAll;
    const char* UncheckAll;
};
// The order matters: when the active sheet is none of these, ActivePage falls back to the first
// row, the cards page.
constexpr TPageNames kPages[] = {
    {"cards", "TS_CRD", "OraQuery1", "DBGridCards", "tbCardsCheckAll", "tbCardsUncheckAll"},
    {"clients", "TS_CLNT", "OraQueryClientCards", "DBGridCardClient", "tbClientCardsCheckAll", "tbClientCardsUncheckAll"},
    {"groups", "TS_GRCRD", "Q_SubGroupItems", "DBGrid_SubGroupItems", "tbItemsCheckAll", "tbItemsUncheckAll"},
};

[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

// For example, " Yes " is trimmed and lowered to "yes" and read as true. Any word outside the
// listed pairs raises an error that names the control.
bool ReadFlag(const std::string& control, const std::string& value) {
    const std::string v = rtl::LowerCase(rtl::Trim(value));
    if (v == "1" || v == "yes" || v == "on" || v == "true") return true;
    if (v == "0" || v == "no" || v == "off" || v == "false") return false;
    Fail("the value \"" + value + "\" for " + control + " is not 1/0, yes/no or on/off");
}

// The item of a list given by its position or its text (case ignored); -1 when none.
int ItemOf(const rtl::TStringList& items, const std::string& value) {
    const std::string v = rtl::Trim(value);
    // An all-digit value shorter than six characters is always taken as a position and never as a
    // caption. For example, "3" on a two-item list gives -1 even if an item is captioned "3",
    // while "007" means position 7.
    if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 6) {
        const int n = std::stoi(v);
        return n < items.Count() ? n : -1;
    }
    for (int i = 0; i < items.Count(); ++i)
        if (rtl::SameText(rtl::Trim(items.Strings(i)), v)) return i;
    return -1;
}

// The items of a list as "0 first, 1 second, …", for an error naming the valid choices.
std::string ChoicesText(const rtl::TStringList& items) {
    std::string out;
    for (int i = 0; i < items.Count(); ++i)
        out += (i ? ", " : "") + std::to_string(i) + " " + rtl::Trim(items.Strings(i));
    return out;
}

std::string NumberText(double v) {
    char text[32];
    // %g gives short texts such as "0" or "100000", and switches to an exponent from a million on
    // ("1e+06").
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Types the text into the edit and leaves it for the next control, which takes the
// entry. (Enter would press the window's default button, the run button.)
void TypeAndLeave(vcl::TWinControl* edit, const std::string& text, vcl::TWinControl* next) {
    edit->SetFocus();
    // The old text is cleared first, so the typed text replaces it instead of joining it.
    edit->SetText("");
    edit->UserType(text);
    next->SetFocus();
}

}  // namespace

vcl::TComponent* TCardWindowDriver::Find(const std::string& name) const { return form_->FindComponent(name); }

void TCardWindowDriver::ShowRecordPage() {
    // The record page is sheet TabSheet1 and the reports page is TabSheet2 of MainPageControl.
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
            // The card page control sits on the record page, so that page must show before one of
            // its sheets can be selected.
            ShowRecordPage();
            Control<vcl::TPageControl>("PageControlCards")->UserSelectPage(Control<vcl::TTabSheet>(p.Sheet));
            return;
        }
    Fail("unknown page \"" + page + "\" (cards, clients or groups)");
}

static const TPageNames& ActivePage(const TCardWindowDriver& d) {
    // The result decides which query, grid and buttons the other card calls use, so it follows
    // whichever sheet is active at the moment of the call.
    const vcl::TTabSheet* active = d.Control<vcl::TPageControl>("PageControlCards")->ActivePage();
    for (const TPageNames& p : kPages)
        if (active && active->Name() == p.Sheet) return p;
    return kPages[0];
}

ora::TOraQuery* TCardWindowDriver::CardQuery() const { return Control<ora::TOraQuery>(ActivePage(*this).Query); }
vcl::TWinControl* TCardWindowDriver::CardGrid() const { return Control<vcl::TWinControl>(ActivePage(*this).Grid); }

void TCardWindowDriver::TickAll() {
    ShowRecordPage();
    // On the groups page the subgroups are ticked before the items, so that their items are listed
    // when the items' check-all button is pressed.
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
    // Query and grid are taken for the active page, which is whatever page was selected before the
    // call.
    ora::TOraQuery* q = CardQuery();
    vcl::TWinControl* grid = CardGrid();
    if (!q->Active()) q->Open();
    // The tick field holds "+" for a ticked record and "-" for an unticked one.
    const char* wanted = ticked ? "+" : "-";
    for (const std::string& number : numbers) {
        // Locate also moves the record that the grid's space press acts on.
        if (!q->Locate("NAME", rtl::Variant(number)))
            Fail("card number " + number + " is not in the list of the " + std::string(ActivePage(*this).Option) +
                 " page");
        // A card already in the wanted state is skipped, because a space press would turn its tick
        // over the wrong way.
        if (q->FieldByName("RCHECK")->GetAsString() == wanted) continue;
        grid->SetFocus();
        grid->UserType(" ");
        // Read back after the key press, so a press that the grid ignores is reported rather than
        // passed over silently.
        if (q->FieldByName("RCHECK")->GetAsString() != wanted)
            Fail("card number " + number + " could not be " + (ticked ? "ticked" : "unticked"));
    }
}

void TCardWindowDriver::TickByCondition() {
    ShowRecordPage();
    // The condition button depends on the page: the cards and clients rows have their own, and any
    // other page uses the items button.
    const char* button = ActivePage(*this).Option == std::string("cards")     ? "tbCardsCondition"
                         : ActivePage(*this).Option == std::string("clients") ? "tbClientCardsCondition"
                                                                              : "tbItemsCondition";
    Control<vcl::TToolButton>(button)->UserClick();
}

namespace {

bool IsIdentity(const std::string& v) {
    // Fewer than 16 digits always fit in a long long, which ChooseGroup's std::stoll relies on.
    return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 16;
}

// The records of the query whose name is the value (case ignored), as "NAME (id N)" texts
// with their bookmarks; a record whose identity is the value comes alone. The cursor
// stays where it was.
struct TMatches {
    std::vector<db::TBookmark> Marks;
    std::vector<std::string> Ids, Texts;
    bool ById = false;
};

TMatches MatchRecords(ora::TOraQuery* q, const std::string& idField, const std::string& value,
                      const std::string& where) {
    TMatches m;
    const std::string v = rtl::Trim(value);
    const db::TBookmark here = q->GetBookmark();
    // DisableControls keeps the grids from following the cursor while it runs over every record.
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string id = q->FieldByName(idField)->GetAsString();
        // An identity match ends the scan and replaces any name matches found before it. A digit
        // value that matches no identity is still compared with the names. For example, "42" gives
        // the record whose ID is 42, or else every record named "42".
        if (IsIdentity(v) && id == v) {
            m.Marks.assign(1, q->GetBookmark());
            m.Ids.assign(1, id);
            m.Texts.assign(1, id);
            m.ById = true;
            break;
        }
        if (rtl::AnsiSameText(rtl::Trim(q->FieldByName("NAME")->GetAsString()), v)) {
            m.Marks.push_back(q->GetBookmark());
            m.Ids.push_back(id);
            m.Texts.push_back("\"" + q->FieldByName("NAME")->GetAsString() + "\" (id " + id + where + ")");
        }
    }
    // The scan leaves the cursor at the end, so the saved position is restored when it is still
    // valid.
    if (q->BookmarkValid(here)) q->GotoBookmark(here);
    q->EnableControls();
    return m;
}

std::string Listed(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + t;
    return out;
}

}  // namespace

void TCardWindowDriver::ChooseClient(const std::string& client) {
    SelectPage("clients");
    auto* q = Control<ora::TOraQuery>("OraQueryClient");
    if (!q->Active()) q->Open();
    // The client query is scanned by its ID field, and an empty location text is passed, so the
    // listed matches read as "NAME" (id N).
    const TMatches m = MatchRecords(q, "ID", client, "");
    // No match and several matches both stop the run. With several, the error lists each name with
    // its identity, so that the caller can give one identity.
    if (m.Marks.empty()) Fail("client \"" + client + "\" is not in the list of clients");
    if (m.Marks.size() > 1)
        Fail("the name \"" + client + "\" is borne by " + std::to_string(m.Marks.size()) +
             " clients: " + Listed(m.Texts) + "; give --client with the identity of one");
    // The client becomes current as when the operator moves to its row.
    q->GotoBookmark(m.Marks.front());
}

void TCardWindowDriver::ChooseGroup(const std::string& group) {
    SelectPage("groups");
    auto* groups = Control<ora::TOraQuery>("Q_CrdGroup");
    auto* subgroups = Control<ora::TOraQuery>("Q_CrdSubGroup");
    if (!groups->Active()) groups->Open();
    // The subgroups follow their card group: every group is looked through, so that a
    // name two subgroups bear is not taken for the first of them.
    std::vector<std::pair<db::TBookmark, std::string>> found;  // the group, the subgroup's identity
    std::vector<std::string> texts;
    // Moving through the groups changes which subgroups the subgroup query lists, so each pass
    // scans the current group's subgroups.
    for (groups->First(); !groups->Eof(); groups->Next()) {
        if (!subgroups->Active()) subgroups->Open();
        const TMatches m = MatchRecords(subgroups, "ID_SUBGROUP", group,
                                        ", group \"" + groups->FieldByName("NAME")->GetAsString() + "\"");
        if (m.ById) {
            // A match by identity is unique, so it replaces the earlier name matches and ends the
            // search.
            found.assign(1, {groups->GetBookmark(), m.Ids.front()});
            break;
        }
        for (std::size_t i = 0; i < m.Ids.size(); ++i) {
            found.emplace_back(groups->GetBookmark(), m.Ids[i]);
            texts.push_back(m.Texts[i]);
        }
    }
    if (found.empty()) Fail("card group \"" + group + "\" is not in the list of card subgroups");
    if (found.size() > 1)
        Fail("the name \"" + group + "\" is borne by " + std::to_string(found.size()) +
             " card subgroups: " + Listed(texts) + "; give --group with the identity of one");
    // The scan left the group cursor at the end. Going back to the found group brings its
    // subgroups into the subgroup query, where the chosen one is located by its numeric identity.
    groups->GotoBookmark(found.front().first);
    if (!subgroups->Active()) subgroups->Open();
    if (!subgroups->Locate("ID_SUBGROUP", rtl::Variant(std::stoll(found.front().second))))
        Fail("card group \"" + group + "\" is not in the list of card subgroups");
    // Pressed only when the subgroup is not ticked yet, because the space press turns the tick
    // over.
    if (subgroups->FieldByName("RCHECK")->GetAsString() != "+") {
        auto* grid = Control<vcl::TWinControl>("DBGrid_SubGroup");
        grid->SetFocus();
        grid->UserType(" ");
    }
}

std::vector<std::string> TCardWindowDriver::ConditionColumns() const {
    std::vector<std::string> out;
    ora::TOraQuery* q = CardQuery();
    if (!q->Active()) q->Open();
    for (int i = 0; i < q->FieldCount(); ++i)
        // The tick and the row key are the window's own, not the records' columns.
        if (q->Fields(i)->FieldName() != "RCHECK" && q->Fields(i)->FieldName() != "ROWID_QUERY")
            out.push_back(q->Fields(i)->FieldName());
    return out;
}

int TCardWindowDriver::TickedCount() { return static_cast<int>(TickedNames().size()); }

std::vector<std::string> TCardWindowDriver::TickedNames() {
    std::vector<std::string> names;
    ora::TOraQuery* q = CardQuery();
    // A query that is not open counts as having no ticked records, and it is not opened here.
    if (!q->Active()) return names;
    const db::TBookmark here = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName("RCHECK")->GetAsString() == "+") names.push_back(q->FieldByName("NAME")->GetAsString());
    // The scan must not move the operator's position, so the saved bookmark is restored.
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

int TCardWindowDriver::TickReport(const std::string& entry) {
    ShowReportsPage();
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    // The entry may be given by position or by caption, as ItemOf reads it.
    const int index = ItemOf(*list->Items(), entry);
    if (index < 0) {
        std::string known;
        for (int i = 0; i < list->Items()->Count(); ++i)
            known += (i ? "; " : "") + std::to_string(i) + " " + list->Items()->Strings(i);
        Fail("report \"" + entry + "\" is not in the report list (" + known + ")");
    }
    // Selecting the entry also brings up its parameter page. The tick is toggled only when it is
    // missing, so ticking an entry twice leaves it ticked.
    list->UserSelect(index);
    if (!list->Checked(index)) list->UserToggle(index);
    // Each index is recorded once. SetOption uses this list to name the options of the ticked
    // reports when it refuses a name.
    if (std::find(ticked_.begin(), ticked_.end(), index) == ticked_.end()) ticked_.push_back(index);
    return index;
}

void TCardWindowDriver::SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) {
    ShowReportsPage();
    auto* period = Control<yma::TScrollDateTime>("ScrollDateTime");
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    // The period shows with the reports that take one: one of them is clicked first.
    for (int i = 0; i < list->Items()->Count() && !period->Showing(); ++i) list->UserSelect(i);
    if (!period->Showing()) Fail("no report of the list takes a period");
    // The editor shows times: an end given as a day is typed as the day's last
    // millisecond, where the window ends a day itself, so that a servicing in the day's
    // last second is in the period.
    if (end.Value() == static_cast<double>(static_cast<long long>(end.Value()))) end = rtl::EndOfTheDay(end);
    const std::string b = rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", begin),
                      e = rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", end);
    // The end first when the new period lies after the old one, so that neither step
    // makes a period that ends before it begins.
    if (begin.Value() > period->EndDate().Value()) {
        TypeAndLeave(period->EndEdit(), e, list);
        TypeAndLeave(period->BeginEdit(), b, list);
    } else {
        TypeAndLeave(period->BeginEdit(), b, list);
        TypeAndLeave(period->EndEdit(), e, list);
    }
}

rtl::TDateTime TCardWindowDriver::PeriodBegin() const {
    return Control<yma::TScrollDateTime>("ScrollDateTime")->BeginDate();
}

rtl::TDateTime TCardWindowDriver::PeriodEnd() const {
    return Control<yma::TScrollDateTime>("ScrollDateTime")->EndDate();
}

int TCardWindowDriver::PageOf(vcl::TControl* control) const {
    auto* params = Control<vcl::TPageControl>("ParamPageControl");
    // Walks up the parents until it reaches a sheet of the parameter page control. A control
    // outside those sheets gives -1.
    for (vcl::TControl* p = control; p; p = p->Parent())
        if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(p); sheet && sheet->PageControl() == params)
            return sheet->PageIndex();
    return -1;
}

namespace {

// The controls of a parameter page an operator sets, depth first in the page's order.
void CollectOptions(vcl::TWinControl* parent, std::vector<vcl::TControl*>& out) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        vcl::TControl* c = parent->Controls(i);
        // Only these kinds count as options. A group box or panel between them is searched
        // through, because it holds options rather than being one.
        const bool option = dynamic_cast<vcl::TCheckBox*>(c) || dynamic_cast<vcl::TCustomRadioGroup*>(c) ||
                            dynamic_cast<vcl::TComboBox*>(c) || dynamic_cast<yma::TNumberEdit*>(c) ||
                            dynamic_cast<vcl::TSpinEdit*>(c) || dynamic_cast<yma::TEditPanel*>(c);
        if (option) {
            out.push_back(c);
            continue;  // the parts of a radio group or an edit panel are its own
        }
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) CollectOptions(w, out);
    }
}

// What a control is called on its page: its own caption, or the text of the label before
// it (a number edit has its words beside it).
std::string CaptionOf(vcl::TControl* c) {
    std::string caption;
    // An edit panel takes its caption from its own label. Edits and combo boxes have no caption of
    // their own, so the label before them is used instead.
    if (auto* panel = dynamic_cast<yma::TEditPanel*>(c))
        caption = panel->CaptionLabel()->Caption();
    else if (!dynamic_cast<vcl::TCustomEdit*>(c) && !dynamic_cast<vcl::TComboBox*>(c))
        caption = c->Caption();
    if (rtl::Trim(caption).empty() && c->Parent()) {
        vcl::TWinControl* parent = c->Parent();
        // The last label before the control in its parent's order wins, provided its trimmed
        // caption has more than one character.
        for (int i = 0; i < parent->ControlCount() && parent->Controls(i) != c; ++i)
            if (auto* label = dynamic_cast<vcl::TLabel*>(parent->Controls(i));
                label && rtl::Trim(label->Caption()).size() > 1)
                caption = label->Caption();
    }
    std::string out = rtl::Trim(caption);
    // The & of an accelerator key would show in the name, so it becomes a space and is then
    // trimmed away.
    std::replace(out.begin(), out.end(), '&', ' ');
    return rtl::Trim(out);
}

TOptionControl Describe(vcl::TControl* c) {
    TOptionControl o{c->Name(), CaptionOf(c), "", ""};
    if (dynamic_cast<vcl::TCheckBox*>(c)) {
        o.Kind = "check box";
        o.Values = "1 or 0";
    } else if (auto* group = dynamic_cast<vcl::TCustomRadioGroup*>(c)) {
        o.Kind = "choice";
        o.Values = ChoicesText(*group->Items());
    } else if (auto* combo = dynamic_cast<vcl::TComboBox*>(c)) {
        o.Kind = "choice";
        o.Values = ChoicesText(*combo->Items());
    } else if (auto* number = dynamic_cast<yma::TNumberEdit*>(c)) {
        o.Kind = "number";
        o.Values = NumberText(number->MinValue()) + " to " + NumberText(number->MaxValue());
    } else if (auto* spin = dynamic_cast<vcl::TSpinEdit*>(c)) {
        o.Kind = "whole number";
        o.Values = std::to_string(spin->MinValue()) + " to " + std::to_string(spin->MaxValue());
    } else {
        // Only an edit panel reaches this branch, since CollectOptions gathers no other kind.
        o.Kind = "selection";
        o.Values = "all, or identities separated by commas";
    }
    return o;
}

}  // namespace

std::vector<TOptionControl> TCardWindowDriver::OptionControls(int entry) const {
    auto* params = Control<vcl::TPageControl>("ParamPageControl");
    std::vector<TOptionControl> out;
    // An entry with no parameter page gives an empty list rather than an error.
    if (entry < 0 || entry >= params->PageCount()) return out;
    std::vector<vcl::TControl*> controls;
    CollectOptions(params->Pages(entry), controls);
    for (vcl::TControl* c : controls) out.push_back(Describe(c));
    return out;
}

void TCardWindowDriver::SetOption(const std::string& name, const std::string& value) {
    auto* control = dynamic_cast<vcl::TControl*>(Find(name));
    const int pageIndex = control ? PageOf(control) : -1;
    // Accepts only a control that lies on a parameter page and that page's option list.
    if (pageIndex < 0 || !control || OptionControls(pageIndex).empty()) {
        // The valid names: those of the pages of the reports ticked, or of every page.
        auto* params = Control<vcl::TPageControl>("ParamPageControl");
        // The error names the option controls page by page, for the ticked entries or, when none
        // is ticked, for every page.
        std::vector<int> pages = ticked_;
        if (pages.empty())
            for (int i = 0; i < params->PageCount(); ++i) pages.push_back(i);
        std::string known;
        for (int page : pages) {
            std::string names;
            for (const TOptionControl& o : OptionControls(page)) names += (names.empty() ? "" : ", ") + o.Name;
            if (!names.empty()) known += "\n  entry " + std::to_string(page) + ": " + names;
        }
        Fail("the window has no option \"" + name + "\"" + (control ? " on a report's parameter page" : "") +
             "; the options are:" + known);
    }
    ShowReportsPage();
    auto* list = Control<vcl::TCheckListBox>("RepItemBox");
    // Selecting the report entry at the page's position brings that parameter page forward before
    // the control is set.
    if (pageIndex < list->Items()->Count()) list->UserSelect(pageIndex);

    if (auto* box = dynamic_cast<vcl::TCheckBox*>(control)) {
        // Clicked only when the state differs, because a click turns the box over.
        if (box->Checked() != ReadFlag(name, value)) box->UserClick();
    } else if (auto* group = dynamic_cast<vcl::TCustomRadioGroup*>(control)) {
        const int item = ItemOf(*group->Items(), value);
        if (item < 0) Fail("\"" + value + "\" is not a choice of " + name + " (" + ChoicesText(*group->Items()) + ")");
        group->UserSelect(item);
    } else if (auto* combo = dynamic_cast<vcl::TComboBox*>(control)) {
        const int item = ItemOf(*combo->Items(), value);
        if (item < 0) Fail("\"" + value + "\" is not a choice of " + name + " (" + ChoicesText(*combo->Items()) + ")");
        combo->UserSelect(item);
    } else if (auto* number = dynamic_cast<yma::TNumberEdit*>(control)) {
        // A text the edit does not read as a number is refused by it with a beep.
        std::string text = rtl::Trim(value);
        // A decimal comma is accepted and read as a point, so both "2,5" and "2.5" give 2.5.
        std::replace(text.begin(), text.end(), ',', '.');
        char* end = nullptr;
        const double wanted = std::strtod(text.c_str(), &end);
        const std::string range = NumberText(number->MinValue()) + " to " + NumberText(number->MaxValue());
        // strtod must read the whole text; for example, "2x" leaves end on "x" and is refused.
        if (text.empty() || *end != 0) Fail("\"" + value + "\" is not a number for " + name + " (" + range + ")");
        TypeAndLeave(number, value, list);
        // The value is read back from the edit. A value out of range, or one the edit refused,
        // leaves a different number and stops the run.
        if (std::abs(number->Value() - wanted) > 1e-9)
            Fail("\"" + value + "\" is not a value " + name + " takes (" + range + ")");
    } else if (auto* spin = dynamic_cast<vcl::TSpinEdit*>(control)) {
        TypeAndLeave(spin, value, list);
        // The spin edit's value, written back as text, must equal the text given.
        if (std::to_string(spin->Value()) != rtl::Trim(value))
            Fail("\"" + value + "\" is not a value " + name + " takes (" + std::to_string(spin->MinValue()) + " to " +
                 std::to_string(spin->MaxValue()) + ")");
    } else if (dynamic_cast<yma::TEditPanel*>(control)) {
        ChooseInDialog(control, name, value);
    } else {
        Fail("\"" + name + "\" is not an option that takes a value");
    }
    // Checked after the value is set, since setting it may change what the page offers.
    if (!control->Showing() || !control->Enabled()) Fail("the option \"" + name + "\" is not available now");
}

// The edit panel's choose button opens the selection dialog of the parameter library:
// "all" ticks its all box; identities tick their items ("[N] name"). Identities the dialog
// does not list cancel it, and are named with the ones it lists.
void TCardWindowDriver::ChooseInDialog(vcl::TControl* control, const std::string& name, const std::string& value) {
    auto* panel = static_cast<yma::TEditPanel*>(control);
    // The dialog is modal, so a handler must be handed to arrange_ before the choose button is
    // clicked; without arrange_ nothing could answer it.
    if (!arrange_) Fail("the option \"" + name + "\" is chosen in a dialog, which this run cannot answer");
    const bool all = rtl::SameText(rtl::Trim(value), "all");
    std::vector<std::string> wanted;
    if (!all) {
        std::string rest = value;
        // For example, "12, 7" gives 12 and 7. An empty piece, as in "12,,7", or a non-digit piece
        // stops the run. A trailing comma ends the list.
        for (std::size_t comma; !rest.empty();) {
            comma = rest.find(',');
            const std::string id = rtl::Trim(rest.substr(0, comma));
            if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
                Fail("\"" + value + "\" is neither \"all\" nor identities separated by commas for " + name);
            wanted.push_back(id);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
        if (wanted.empty()) Fail("\"" + value + "\" names nothing for " + name);
    }
    std::vector<std::string> missing, offered;
    bool answered = false;
    // The handler runs while the dialog is open and answers it by its component names. A dialog
    // without those components is left unanswered, and answered stays false.
    arrange_([&](vcl::TCustomForm& dialog) {
        auto* allBox = dynamic_cast<vcl::TCheckBox*>(dialog.FindComponent("chAll"));
        auto* items = dynamic_cast<vcl::TCheckListBox*>(dialog.FindComponent("lbItems"));
        auto* ok = dynamic_cast<vcl::TButton*>(dialog.FindComponent("btnOk"));
        if (!allBox || !items || !ok) return;
        answered = true;
        for (int i = 0; i < items->Items()->Count(); ++i) offered.push_back(items->Items()->Strings(i));
        if (allBox->Checked() != all) allBox->UserClick();
        if (!all) {
            std::set<int> chosen;
            for (const std::string& id : wanted) {
                int found = -1;
                for (int i = 0; i < items->Items()->Count() && found < 0; ++i)
                    if (items->Items()->Strings(i).rfind("[" + id + "]", 0) == 0) found = i;
                if (found < 0)
                    missing.push_back(id);
                else
                    chosen.insert(found);
            }
            if (!missing.empty()) return;  // cancelled
            for (int i = 0; i < items->Items()->Count(); ++i)
                if (items->Checked(i) != (chosen.count(i) > 0)) {
                    items->UserSelect(i);
                    items->UserToggle(i);
                }
        }
        ok->UserClick();
    });
    // The handler runs inside this click, so answered, missing and offered are filled once the
    // click returns.
    panel->ChooseButton()->UserClick();
    if (!answered) Fail("the dialog of \"" + name + "\" did not come up");
    if (!missing.empty()) {
        std::string ids, known;
        for (const std::string& m : missing) ids += (ids.empty() ? "" : ", ") + m;
        for (const std::string& o : offered) known += (known.empty() ? "" : "; ") + o;
        Fail(name + " has no " + ids + " to choose (the choices: " + (known.empty() ? "none" : known) + ")");
    }
}

TWindowSettings TCardWindowDriver::Settings() const {
    auto* rs = Control<yma::TReportSettings>("ReportSettings1");
    TWindowSettings s;
    // The mode is kept as an int and cast back on restore.
    s.Mode = static_cast<int>(rs->RepMode());
    s.ShortStyle = rs->ShortStyle();
    s.UseCurrentAddress = rs->UseCurrentAddress();
    s.SaveFolder = rs->FldrSavingRep();
    s.SendFolder = rs->FldrSendRep();
    s.EmailList = rs->EmailList()->Text();
    s.EmailIndex = rs->EmailIndex();
    s.CurrentEmail = rs->CurrentEmail();
    s.Begin = PeriodBegin();
    s.End = PeriodEnd();
    return s;
}

void TCardWindowDriver::RestoreSettings(const TWindowSettings& s) {
    auto* rs = Control<yma::TReportSettings>("ReportSettings1");
    // Restores every field that Settings saved, the period included.
    rs->SetRepMode(static_cast<yma::TRepMode>(s.Mode));
    rs->SetFldrSavingRep(s.SaveFolder);
    rs->SetFldrSendRep(s.SendFolder);
    rs->SetUseCurrentAddress(s.UseCurrentAddress);
    rs->EmailList()->SetText(s.EmailList);
    rs->SetEmailIndex(s.EmailIndex);
    rs->SetCurrentEmail(s.CurrentEmail);
    rs->SetShortStyle(s.ShortStyle);
    Control<yma::TScrollDateTime>("ScrollDateTime")->SetPeriod(s.Begin, s.End);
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
        // The folder is typed only for save and e-mail output; the preview ignores it.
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
    // The address box belongs to the e-mail output, so it is refused in any other mode.
    if (settings->RepMode() != yma::TRepMode::rmdByEmail) Fail("a fixed address needs the e-mail output");
    // The box is clicked only while UseCurrentAddress is off, so it is never turned back off.
    if (!settings->UseCurrentAddress()) settings->FixedAddressBox()->UserClick();
    // The address is typed and the box left, which takes it (Enter would also press the
    // window's default button, the run button, and run the reports before their time).
    TypeAndLeave(settings->EmailBox(), address, Control<vcl::TWinControl>("RepItemBox"));
    // The box refuses an address it cannot send to and keeps the one it had.
    if (settings->CurrentEmail() != rtl::Trim(address)) Fail("the address \"" + address + "\" was refused");
}

void TCardWindowDriver::SetRecordAddresses() {
    auto* settings = Control<yma::TReportSettings>("ReportSettings1");
    // The same box, clicked only while UseCurrentAddress is on.
    if (settings->UseCurrentAddress()) settings->FixedAddressBox()->UserClick();
}

void TCardWindowDriver::Run() { Control<vcl::TBitBtn>("RepBtn")->UserClick(); }

bool TCardWindowDriver::Send() {
    // The send button follows the jobs at the idle update, as on screen after a run.
    vcl::Application()->Idle();
    auto* button = Control<vcl::TBitBtn>("btnByEmail");
    // A button that is hidden or disabled gives false, leaving the caller to treat an unsent run
    // as it sees fit.
    if (!button->Showing() || !button->Enabled()) return false;
    button->UserClick();
    return true;
}

bool TCardWindowDriver::Close() {
    form_->Close();
    // A window that closed is freed once the pending messages are handled.
    vcl::Application()->ProcessMessages();
    // A window still on the screen's list was not freed: the result says whether it at least
    // became hidden. A window that was freed clears form_.
    for (int i = 0; i < vcl::Screen()->FormCount(); ++i)
        if (vcl::Screen()->Forms(i) == form_) return !form_->Visible();
    form_ = nullptr;
    return true;
}
