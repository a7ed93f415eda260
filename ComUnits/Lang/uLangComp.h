// Interface translation of a window: TLang walks the window's components and makes an
// item for each that carries texts; the item's adapter (TComponentExt and descendants)
// knows which texts a kind of component has and how to set them again; the text pipeline
// cuts each text into phrases, hands every phrase to OnTranslate and puts the text back
// together. A TLang lives for one pass: freeing it gives every control its window
// procedure back.
#pragma once

#include "rtl/Method.h"
#include "vcl/Controls.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TLang;
class TLangItem;

using TStrList = std::vector<std::string>;

// Text flags of an item.
enum TLangTextFlag : unsigned {
    ltfMultiLine = 1,      // each line is a piece of its own
    ltfSplitPhrases = 2,   // split each piece at " | "
    ltfEmptyComment = 4,   // a phrase starting with "//" is emptied
    ltfStripComment = 8,   // a phrase starting with "//" loses the "//", untranslated
    ltfReserved = 16,
    ltfAccelerator = 32,   // the "&" of an accelerator is kept out of the translation
};

// Walk flags.
enum TLangWalkFlag : unsigned { lwfOwned = 1, lwfChildren = 2, lwfNotSelf = 4 };

// What the pipeline keeps of one phrase while it is processed.
struct TTextDfnInfo {
    int AccelPos = 0;  // 1-based position of the removed "&", 0 for none
    std::string Leading, Trailing;
    bool Skip = false;
};

using TLangTranslateEvent = rtl::TMethod<void(TLang* sender, TLangItem* item, std::string& text)>;
using TLangFilterEvent = rtl::TMethod<void(vcl::TComponent* component, bool& skip, unsigned& flags)>;
using TLangChangeEvent = rtl::TMethod<void(TLang* sender, TLangItem* item)>;

// The adapter of one component.
class TComponentExt : public rtl::TObject {
    RTL_DECLARE_CLASS(TComponentExt)
public:
    explicit TComponentExt(vcl::TComponent* component);
    ~TComponentExt() override = default;
    // Whether the class can serve the component (class-level).
    static bool CanHandle(vcl::TComponent* component);
    virtual std::string GetText();
    virtual void Apply() {}

    vcl::TComponent* Component() const noexcept { return component_; }
    TLangItem* Item = nullptr;   // the translate link
    bool Switchable = false;
    bool Active = false;
    bool Bypass = true;
    bool HasHint = false, HasCaption = false, HasText = false;
    std::intptr_t Tag = 0;

protected:
    // Runs the text through the item's pipeline.
    std::string Translate(const std::string& text) const;
    vcl::TComponent* component_;
};

class TConrolExt : public TComponentExt {
    RTL_DECLARE_CLASS(TConrolExt)
public:
    // The component must be a control (assertion "TConrolExt.Create: <name>(<class>) not
    // is TControl"); steps in front of its window procedure.
    explicit TConrolExt(vcl::TComponent* component);
    ~TConrolExt() override;
    void Apply() override;
    virtual void HandleMessage(vcl::TMessage& message);
    vcl::TControl* Control() const noexcept { return static_cast<vcl::TControl*>(component_); }

protected:
    void Unhook();
    vcl::TWndMethod oldProc_;
    bool hooked_ = false;
};

class TConrolTxtExt : public TConrolExt {
    RTL_DECLARE_CLASS(TConrolTxtExt)
public:
    explicit TConrolTxtExt(vcl::TComponent* component);
    static bool CanHandle(vcl::TComponent* component);
    std::string GetText() override;
    void Apply() override;
    void HandleMessage(vcl::TMessage& message) override;
    virtual bool HasTextProp();
};

class TCustomEditExt : public TConrolTxtExt {
    RTL_DECLARE_CLASS(TCustomEditExt)
public:
    explicit TCustomEditExt(vcl::TComponent* component);
};

class TCustomMemoExt : public TCustomEditExt {
    RTL_DECLARE_CLASS(TCustomMemoExt)
public:
    using TCustomEditExt::TCustomEditExt;
    bool HasTextProp() override { return true; }
};

class TCustomComboBoxExt : public TCustomEditExt {
    RTL_DECLARE_CLASS(TCustomComboBoxExt)
public:
    using TCustomEditExt::TCustomEditExt;
    void Apply() override;
};

class TButtonControlExt : public TConrolTxtExt {
    RTL_DECLARE_CLASS(TButtonControlExt)
public:
    using TConrolTxtExt::TConrolTxtExt;
};

class TCustomLabelExt : public TConrolTxtExt {
    RTL_DECLARE_CLASS(TCustomLabelExt)
public:
    using TConrolTxtExt::TConrolTxtExt;
};

class TCustomListBoxExt : public TConrolExt {
    RTL_DECLARE_CLASS(TCustomListBoxExt)
public:
    using TConrolExt::TConrolExt;
    void Apply() override;
};

class TMenuItemExt : public TComponentExt {
    RTL_DECLARE_CLASS(TMenuItemExt)
public:
    using TComponentExt::TComponentExt;
    std::string GetText() override;
    void Apply() override;
};

class TCustomActionExt : public TComponentExt {
    RTL_DECLARE_CLASS(TCustomActionExt)
public:
    using TComponentExt::TComponentExt;
    std::string GetText() override;
    void Apply() override;
};

class TFieldExt : public TComponentExt {
    RTL_DECLARE_CLASS(TFieldExt)
public:
    using TComponentExt::TComponentExt;
    static bool CanHandle(vcl::TComponent*) { return true; }
    std::string GetText() override;
    void Apply() override;
};

// The tag that keeps a component's caption (and a text control's texts) as they are.
inline constexpr std::intptr_t kKeepCaptionTag = 2147483647;

class TLangItem {
public:
    TLangItem(TLang* owner, std::unique_ptr<TComponentExt> adapter, unsigned flags);
    TLang* Owner() const noexcept { return owner_; }
    TComponentExt* Adapter() const noexcept { return adapter_.get(); }
    unsigned Flags() const noexcept { return flags_; }
    // The text pipeline (see TLang::ProcessText).
    std::string Process(const std::string& text);

private:
    TLang* owner_;
    std::unique_ptr<TComponentExt> adapter_;
    unsigned flags_;
};

class TLang {
public:
    TLang();
    ~TLang();
    TLang(const TLang&) = delete;
    TLang& operator=(const TLang&) = delete;

    // Visits the component (unless lwfNotSelf), then its children (lwfChildren) and the
    // components it owns (lwfOwned), making items. A component in the skip list or
    // vetoed by OnFilter is skipped with everything below it.
    void Walk(vcl::TComponent* component, const std::vector<vcl::TComponent*>* skipList, unsigned flags);
    // The item for the component, or none (no adapter, or a duplicate refused).
    TLangItem* Add(vcl::TComponent* component);
    int IndexOf(const vcl::TComponent* component) const;
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TLangItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
    // Re-applies every item's texts (through OnTranslate), then OnChange.
    void ApplyAll();

    // Cuts the text into phrases, translates each and joins them again.
    std::string ProcessText(TLangItem* item, const std::string& text);

    TLangTranslateEvent OnTranslate;
    TLangFilterEvent OnFilter;
    TLangChangeEvent OnChange;
    bool InitialSwitchState = false;
    bool AllowDuplicates = false;
    bool CollectOnly = false;
    // The phrases the pipeline handed over while CollectOnly was set.
    TStrList Collected;

private:
    void WalkOne(vcl::TComponent* component, const std::vector<vcl::TComponent*>* skipList, unsigned flags);
    bool ContainerVetoed(vcl::TComponent* component) const;
    std::string ProcessPhrase(TLangItem* item, const std::string& phrase, bool first);

    std::vector<std::unique_ptr<TLangItem>> items_;
    std::unordered_set<const vcl::TComponent*> vetoed_;
    std::unordered_set<const vcl::TComponent*> visited_;
};
