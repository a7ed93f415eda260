/*
 * Translates the texts of a window's components. TLang::Walk visits a component tree, and Add
 * picks an adapter class for each component kind, wraps it in a TLangItem with text flags and
 * keeps it in items_. Adapters read and set hints, captions, texts, item lists or field labels.
 * Control adapters step in front of the control's window procedure so that a WM_SETTEXT is
 * translated on its way in. Every text goes through ProcessText, which cuts it into lines and
 * phrases, and ProcessPhrase, which trims each phrase, handles "//" comments and the accelerator
 * "&", and calls OnTranslate.
 */
#include "ComUnits/Lang/uLangComp.h"

#include "db/DataSet.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"
#include "vcl/Actions.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <algorithm>

namespace {

constexpr const char* kLangCompUnit = "ComUnits/Lang/uLangComp";

// Cuts at every occurrence of sep, and adjacent separators give empty parts; text without sep
// comes back as one part, e.g. "a | b" with " | " gives "a" and "b".
std::vector<std::string> SplitBy(const std::string& text, std::string_view sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        if (at == std::string::npos) break;
        out.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    out.push_back(text.substr(start));
    return out;
}

// CR, LF and CR LF each count as one break, and a trailing break yields a final empty line, e.g.
// "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    out.push_back(line);
    return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// Byte offset of the character at 0-based index, or the size.
std::size_t ByteOfChar(const std::string& s, std::size_t index) {
    // Only UTF-8 lead bytes are counted, e.g. "éa" (bytes C3 A9 61) with index 1 gives byte 2; an
    // index past the end gives the size.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (chars++ == index) return i;
    }
    return s.size();
}

bool HasProp(vcl::TComponent* c, const char* name) { return c->HasProperty(name); }

// The popup menu a menu item belongs to, or none.
vcl::TComponent* MenuOf(vcl::TMenuItem* item) {
    while (item->Parent()) item = item->Parent();
    // Climbs to the root item; only a root owned by a TPopupMenu gives a result, and any other
    // owner gives null.
    return item->Owner() && item->Owner()->Is<vcl::TPopupMenu>() ? item->Owner() : nullptr;
}

}  // namespace

// Each adapter class is registered with its parent, in the same order of inheritance the header
// declares.
RTL_DEFINE_CLASS(TComponentExt, rtl::TObject)
RTL_DEFINE_CLASS(TConrolExt, TComponentExt)
RTL_DEFINE_CLASS(TConrolTxtExt, TConrolExt)
RTL_DEFINE_CLASS(TCustomEditExt, TConrolTxtExt)
RTL_DEFINE_CLASS(TCustomMemoExt, TCustomEditExt)
RTL_DEFINE_CLASS(TCustomComboBoxExt, TCustomEditExt)
RTL_DEFINE_CLASS(TButtonControlExt, TConrolTxtExt)
RTL_DEFINE_CLASS(TCustomLabelExt, TConrolTxtExt)
RTL_DEFINE_CLASS(TCustomListBoxExt, TConrolExt)
RTL_DEFINE_CLASS(TMenuItemExt, TComponentExt)
RTL_DEFINE_CLASS(TCustomActionExt, TComponentExt)
RTL_DEFINE_CLASS(TFieldExt, TComponentExt)

// ---------------------------------------------------------------- adapters

TComponentExt::TComponentExt(vcl::TComponent* component) : component_(component) {
    // Tag and the property checks are taken once here, so a Tag changed later is not seen by Apply
    // or by the TConrolTxtExt constructor.
    Tag = component->Tag();
    HasHint = HasProp(component, "Hint");
    HasCaption = HasProp(component, "Caption");
    HasText = HasProp(component, "Text");
}

bool TComponentExt::CanHandle(vcl::TComponent* c) {
    // A component qualifies when it has any one of Hint, Caption or Text.
    return HasProp(c, "Hint") || HasProp(c, "Caption") || HasProp(c, "Text");
}

std::string TComponentExt::GetText() { return std::string(); }

// Until TLangItem links itself in as Item, the text comes back unchanged.
std::string TComponentExt::Translate(const std::string& text) const { return Item ? Item->Process(text) : text; }

TConrolExt::TConrolExt(vcl::TComponent* component) : TComponentExt(component) {
    rtl::Assert(component->Is<vcl::TControl>(),
                "TConrolExt.Create: " + component->Name() + "(" + component->ClassName() + ")" + " not is TControl",
                kLangCompUnit, 0);
    // From here on every message to the control passes HandleMessage first; hooked_ tells Unhook
    // that there is something to give back.
    vcl::TControl* c = Control();
    oldProc_ = c->WindowProc;
    c->WindowProc = vcl::TWndMethod(this, &TConrolExt::HandleMessage);
    hooked_ = true;
}

TConrolExt::~TConrolExt() { Unhook(); }

void TConrolExt::Unhook() {
    if (!hooked_) return;
    hooked_ = false;
    vcl::TControl* c = Control();
    // The saved procedure goes back only while ours is still installed, so a hook placed over ours
    // later keeps its place.
    if (c->WindowProc == vcl::TWndMethod(this, &TConrolExt::HandleMessage)) c->WindowProc = oldProc_;
}

void TConrolExt::HandleMessage(vcl::TMessage& message) {
    // With no saved procedure, the message goes nowhere.
    if (oldProc_) oldProc_(message);
}

void TConrolExt::Apply() {
    vcl::TControl* c = Control();
    const std::string hint = Translate(c->Hint());
    // Only the hint is handled at this level, and it is written only when the translation differs.
    if (hint != c->Hint()) c->SetHint(hint);
}

TConrolTxtExt::TConrolTxtExt(vcl::TComponent* component) : TConrolExt(component) {
    Switchable = true;
    // With the keep-caption tag, or with no caption or text, the hook is removed at once, so
    // WM_SETTEXT reaches the control untranslated and Apply only re-sets the text unchanged.
    if (Tag == kKeepCaptionTag || !(HasCaption || HasText)) Unhook();
}

bool TConrolTxtExt::CanHandle(vcl::TComponent* c) {
    // A tab sheet qualifies only while its tab is visible, whatever properties it has.
    if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(c)) return sheet->TabVisible();
    return TComponentExt::CanHandle(c);
}

std::string TConrolTxtExt::GetText() { return Control()->Text(); }

bool TConrolTxtExt::HasTextProp() { return HasCaption || HasText; }

void TConrolTxtExt::Apply() {
    TConrolExt::Apply();
    if (!HasTextProp()) return;
    // The control's own text goes back to it; the interception translates it on its way.
    std::string text = Control()->Text();
    // The string's address travels in LParam, which is the form HandleMessage reads back.
    Control()->Perform(vcl::WM_SETTEXT, 0, reinterpret_cast<vcl::LPARAM>(&text));
}

void TConrolTxtExt::HandleMessage(vcl::TMessage& message) {
    // Only an unbypassed WM_SETTEXT with a text, outside design time, is translated. When the
    // translation equals the current text, the message is answered with Result 1 and never reaches
    // the control; otherwise the string is replaced in place and forwarded.
    if (!Bypass && message.Msg == vcl::WM_SETTEXT && message.LParam &&
        !(Control()->ComponentState() & vcl::csDesigning)) {
        auto* text = reinterpret_cast<std::string*>(message.LParam);
        const std::string translated = Translate(*text);
        if (translated == Control()->Text()) {
            message.Result = 1;
            return;
        }
        *text = translated;
    }
    TConrolExt::HandleMessage(message);
}

// Edits are not switchable, so Add leaves Active false and Bypass true: their text is translated
// only while ApplyAll lifts the bypass.
TCustomEditExt::TCustomEditExt(vcl::TComponent* component) : TConrolTxtExt(component) { Switchable = false; }

namespace {
void TranslateItems(rtl::TStringList* items, const std::function<std::string(const std::string&)>& translate) {
    // Only entries whose translation differs are written back.
    for (int i = 0; i < items->Count(); ++i) {
        const std::string t = translate(items->Strings(i));
        if (t != items->Strings(i)) items->SetStrings(i, t);
    }
}
}  // namespace

void TCustomComboBoxExt::Apply() {
    TCustomEditExt::Apply();
    auto* combo = static_cast<vcl::TCustomComboBox*>(Control());
    // The selection is read before the items are rewritten and set again only if it moved.
    const int index = combo->ItemIndex();
    TranslateItems(combo->Items(), [this](const std::string& s) { return Translate(s); });
    if (combo->ItemIndex() != index) combo->SetItemIndex(index);
}

void TCustomListBoxExt::Apply() {
    TConrolExt::Apply();
    auto* list = static_cast<vcl::TCustomListBox*>(Control());
    const int index = list->ItemIndex();
    TranslateItems(list->Items(), [this](const std::string& s) { return Translate(s); });
    if (list->ItemIndex() != index) list->SetItemIndex(index);
}

std::string TMenuItemExt::GetText() { return static_cast<vcl::TMenuItem*>(component_)->Caption(); }

// Menu items have no window-procedure hook, so their texts change only through Apply. The hint is
// always translated; the caption is not under the keep-caption tag.
void TMenuItemExt::Apply() {
    auto* item = static_cast<vcl::TMenuItem*>(component_);
    const std::string hint = Translate(item->Hint());
    if (hint != item->Hint()) item->SetHint(hint);
    if (Tag == kKeepCaptionTag) return;
    const std::string caption = Translate(item->Caption());
    if (caption != item->Caption()) item->SetCaption(caption);
}

std::string TCustomActionExt::GetText() { return static_cast<vcl::TAction*>(component_)->Caption(); }

// Unlike menu items, actions translate their caption whatever their Tag.
void TCustomActionExt::Apply() {
    auto* action = static_cast<vcl::TAction*>(component_);
    const std::string hint = Translate(action->Hint());
    if (hint != action->Hint()) action->SetHint(hint);
    const std::string caption = Translate(action->Caption());
    if (caption != action->Caption()) action->SetCaption(caption);
}

std::string TFieldExt::GetText() { return static_cast<db::TField*>(component_)->DisplayLabel(); }

void TFieldExt::Apply() {
    auto* field = static_cast<db::TField*>(component_);
    const std::string label = Translate(field->DisplayLabel());
    if (label != field->DisplayLabel()) field->SetDisplayLabel(label);
}

// ---------------------------------------------------------------- items

TLangItem::TLangItem(TLang* owner, std::unique_ptr<TComponentExt> adapter, unsigned flags)
    : owner_(owner), adapter_(std::move(adapter)), flags_(flags) {
    // This link lets the adapter's Translate reach TLang::ProcessText through Process.
    adapter_->Item = this;
}

std::string TLangItem::Process(const std::string& text) { return owner_->ProcessText(this, text); }

// ---------------------------------------------------------------- TLang

TLang::TLang() = default;

// With AllowDuplicates, two adapters can hook one control. Freeing from the back unhooks the outer
// one first, so each adapter's Unhook finds its own procedure installed and restores the chain.
TLang::~TLang() {
    // The adapters give the controls their window procedures back, the last made first.
    while (!items_.empty()) items_.pop_back();
}

int TLang::IndexOf(const vcl::TComponent* component) const {
    // Linear search on the adapter's component; -1 when none matches.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Adapter()->Component() == component) return static_cast<int>(i);
    return -1;
}

TLangItem* TLang::Add(vcl::TComponent* c) {
    if (!c) return nullptr;
    // A null component, or one already held while duplicates are refused, gives null and no item.
    if (!AllowDuplicates && IndexOf(c) >= 0) return nullptr;
    std::unique_ptr<TComponentExt> adapter;
    // The default keeps the "&" of accelerators apart and strips "//" comments. Edits and combos
    // drop the accelerator handling, memos also split into lines and phrases, and labels split
    // phrases.
    unsigned flags = ltfStripComment | ltfReserved | ltfAccelerator;
    // Is matches descendants too, so the order of tests matters: TMemo before TCustomEdit, and
    // every specific control before the plain TControl branch. A class check that fails leaves no
    // adapter and no item.
    if (c->Is<db::TField>()) {
        adapter = std::make_unique<TFieldExt>(c);
    } else if (c->Is<vcl::TMenuItem>()) {
        if (TComponentExt::CanHandle(c)) adapter = std::make_unique<TMenuItemExt>(c);
    } else if (c->Is<vcl::TAction>()) {
        if (TComponentExt::CanHandle(c)) adapter = std::make_unique<TCustomActionExt>(c);
    } else if (c->Is<vcl::TMemo>()) {
        if (TConrolTxtExt::CanHandle(c)) adapter = std::make_unique<TCustomMemoExt>(c);
        flags = (flags & ~ltfAccelerator) | ltfMultiLine | ltfSplitPhrases;
    } else if (c->Is<vcl::TCustomEdit>()) {
        if (TConrolTxtExt::CanHandle(c)) adapter = std::make_unique<TCustomEditExt>(c);
        flags &= ~ltfAccelerator;
    } else if (c->Is<vcl::TCustomComboBox>()) {
        if (TConrolTxtExt::CanHandle(c)) adapter = std::make_unique<TCustomComboBoxExt>(c);
        flags &= ~ltfAccelerator;
    } else if (c->Is<vcl::TCustomListBox>()) {
        if (TComponentExt::CanHandle(c)) adapter = std::make_unique<TCustomListBoxExt>(c);
    } else if (c->Is<vcl::TLabel>()) {
        if (TConrolTxtExt::CanHandle(c)) adapter = std::make_unique<TCustomLabelExt>(c);
        flags |= ltfSplitPhrases;
    } else if (c->Is<vcl::TButtonControl>()) {
        if (TConrolTxtExt::CanHandle(c)) adapter = std::make_unique<TButtonControlExt>(c);
    } else if (c->Is<vcl::TControl>()) {
        if (TConrolTxtExt::CanHandle(c)) adapter = std::make_unique<TConrolTxtExt>(c);
    }
    if (!adapter) return nullptr;
    // Only switchable adapters take InitialSwitchState; the rest stay inactive. Bypass is its
    // opposite, so only active adapters translate WM_SETTEXT outside ApplyAll.
    if (adapter->Switchable) adapter->Active = InitialSwitchState;
    adapter->Bypass = !adapter->Active;
    items_.push_back(std::make_unique<TLangItem>(this, std::move(adapter), flags));
    return items_.back().get();
}

bool TLang::ContainerVetoed(vcl::TComponent* c) const {
    // A veto placed on a container also covers the items reached through it by another route: menu
    // items under a vetoed popup or parent item, fields of a vetoed data set, and actions of a
    // vetoed list.
    if (auto* item = dynamic_cast<vcl::TMenuItem*>(c)) {
        if (vcl::TComponent* menu = MenuOf(item); menu && vetoed_.count(menu)) return true;
        for (vcl::TMenuItem* p = item->Parent(); p; p = p->Parent())
            if (vetoed_.count(p)) return true;
    }
    if (auto* field = dynamic_cast<db::TField*>(c)) return field->DataSet() && vetoed_.count(field->DataSet());
    if (auto* action = dynamic_cast<vcl::TAction*>(c)) return action->ActionList() && vetoed_.count(action->ActionList());
    return false;
}

void TLang::Walk(vcl::TComponent* component, const std::vector<vcl::TComponent*>* skipList, unsigned flags) {
    // Only visited_ is reset, so vetoes from earlier walks stay in force for the life of this
    // TLang.
    visited_.clear();
    WalkOne(component, skipList, flags);
}

void TLang::WalkOne(vcl::TComponent* c, const std::vector<vcl::TComponent*>* skipList, unsigned flags) {
    // visited_ stops repeats where the child and owner relations overlap, e.g. a control that is
    // both a child and an owned component of the form.
    if (!c || visited_.count(c) || vetoed_.count(c)) return;
    visited_.insert(c);
    bool skip = skipList && std::find(skipList->begin(), skipList->end(), c) != skipList->end();
    // OnFilter is asked only for components not already in the skip list; it may set skip or
    // change the flags used here and below.
    if (!skip && OnFilter) OnFilter(c, skip, flags);
    if (skip || ContainerVetoed(c)) {
        // Recording the veto makes later visits skip the component and lets ContainerVetoed skip
        // what it contains.
        vetoed_.insert(c);
        return;
    }
    if (!(flags & lwfNotSelf)) Add(c);
    // lwfNotSelf holds only for the starting component, e.g. flags 6 (lwfChildren and lwfNotSelf)
    // pass 2 to the children.
    const unsigned below = flags & ~static_cast<unsigned>(lwfNotSelf);
    if (flags & lwfChildren) {
        if (auto* w = dynamic_cast<vcl::TWinControl*>(c))
            for (int i = 0; i < w->ControlCount(); ++i) WalkOne(w->Controls(i), skipList, below);
        if (auto* menu = dynamic_cast<vcl::TPopupMenu*>(c))
            for (int i = 0; i < menu->Items()->Count(); ++i) WalkOne(menu->Items()->Items(i), skipList, below);
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(c))
            for (int i = 0; i < item->Count(); ++i) WalkOne(item->Items(i), skipList, below);
        if (auto* list = dynamic_cast<vcl::TActionList*>(c))
            for (int i = 0; i < list->ActionCount(); ++i) WalkOne(list->Actions(i), skipList, below);
        if (auto* ds = dynamic_cast<db::TDataSet*>(c))
            for (int i = 0; i < ds->FieldCount(); ++i) WalkOne(ds->Fields(i), skipList, below);
    }
    if (flags & lwfOwned)
        for (int i = 0; i < c->ComponentCount(); ++i) WalkOne(c->Components(i), skipList, below);
}

// Bypass is lifted for each Apply so the hooked controls translate the WM_SETTEXT that Apply
// sends. It is restored afterwards, or on an exception before that exception is rethrown, and
// OnChange follows each item.
void TLang::ApplyAll() {
    for (const auto& item : items_) {
        TComponentExt* a = item->Adapter();
        const bool bypass = a->Bypass;
        a->Bypass = false;
        try {
            a->Apply();
        } catch (...) {
            a->Bypass = bypass;
            throw;
        }
        a->Bypass = bypass;
        if (OnChange) OnChange(this, item.get());
    }
}

std::string TLang::ProcessPhrase(TLangItem* item, const std::string& phrase, bool first) {
    // Without an item, the default flags of Add are used.
    const unsigned flags = item ? item->Flags() : (ltfStripComment | ltfReserved | ltfAccelerator);
    TTextDfnInfo info;
    std::size_t b = 0, e = phrase.size();
    while (b < e && static_cast<unsigned char>(phrase[b]) < 33) ++b;
    while (e > b && static_cast<unsigned char>(phrase[e - 1]) < 33) --e;
    // Bytes below 33 (controls and space) are trimmed, and an all-blank phrase returns unchanged.
    // EmptyComment wins over StripComment; a stripped comment loses its surrounding blanks and
    // skips OnTranslate. With neither flag, a "//" phrase is translated like any other.
    if (b == e) return phrase;
    info.Leading = phrase.substr(0, b);
    info.Trailing = phrase.substr(e);
    std::string rest = phrase.substr(b, e - b);
    if (rest.compare(0, 2, "//") == 0) {
        if (flags & ltfEmptyComment) return std::string();
        if (flags & ltfStripComment) return rest.substr(2);
    }
    // Only the first phrase of a piece, with at least two characters and its first "&" among the
    // first ten characters, counts. Example: "Fi&le" gives AccelPos 3 and "File"; after
    // translation the "&" goes back before character index 2, or at the end if the result is
    // shorter.
    if ((flags & ltfAccelerator) && first && rtl::Utf8Length(rest) >= 2) {
        const std::size_t limit = ByteOfChar(rest, 10);
        const std::size_t amp = rest.find('&');
        if (amp != std::string::npos && amp < limit) {
            std::size_t charPos = 0;
            for (std::size_t i = 0; i < amp; ++i)
                if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) ++charPos;
            info.AccelPos = static_cast<int>(charPos) + 1;
            rest = rest.substr(0, amp) + rest.substr(amp + 1);
        }
    }
    // Collecting records the bare phrase and returns the original without calling OnTranslate.
    if (CollectOnly) {
        Collected.push_back(rest);
        return phrase;
    }
    if (OnTranslate) OnTranslate(this, item, rest);
    if (info.AccelPos > 0) {
        const std::size_t at = ByteOfChar(rest, static_cast<std::size_t>(info.AccelPos - 1));
        rest = rest.substr(0, at) + std::string(1, '&') + rest.substr(at);
    }
    return info.Leading + rest + info.Trailing;
}

std::string TLang::ProcessText(TLangItem* item, const std::string& text) {
    // A blank text returns as it is, and so does a single piece equal to the component's Name.
    if (rtl::Trim(text).empty()) return text;
    const unsigned flags = item ? item->Flags() : (ltfStripComment | ltfReserved | ltfAccelerator);
    const std::vector<std::string> pieces = (flags & ltfMultiLine) ? SplitLines(text) : std::vector<std::string>{text};
    if (pieces.size() == 1 && item && pieces[0] == item->Adapter()->Component()->Name()) return text;
    std::vector<std::string> outPieces;
    for (const std::string& piece : pieces) {
        // Without ltfSplitPhrases, each " | " becomes one space so the piece stays one phrase.
        // With it, phrases are joined again by a space, e.g. "a | b" comes back as the two
        // translations separated by " ".
        std::vector<std::string> phrases = (flags & ltfSplitPhrases)
                                               ? SplitBy(piece, " | ")
                                               : std::vector<std::string>{rtl::StringReplace(piece, " | ", " ", rtl::rfReplaceAll)};
        for (std::size_t i = 0; i < phrases.size(); ++i) phrases[i] = ProcessPhrase(item, phrases[i], i == 0);
        outPieces.push_back(Join(phrases, " "));
    }
    if (CollectOnly) return text;
    // Pieces are joined with rtl::sLineBreak, whatever break style the input used.
    return Join(outPieces, rtl::sLineBreak);
}
