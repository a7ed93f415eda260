// The card window's report parameters: the parameter set mirrored into the controls of
// every page that shows it, the selection lists and their dialogs, the output settings'
// e-mail additions, and FormReport_EXL, which turns a chosen list entry into a running
// report.
#include "R_Cards/uFrm_Cards.h"

#include "ComUnits/uComDBFormLibInt.h"
#include "ComUnits/uParams.h"
#include "R_Cards/uEXLReestrCard.h"
#include "R_Cards/uEXLRuvCrdOth_TrnResult.h"
#include "R_Cards/uEXLRuvCrd_CurrentBonus.h"
#include "R_Cards/uEXLRuvCrd_DiscountPercent.h"
#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TrnFlat.h"
#include "R_Cards/uEXLRuvCrd_TrnNotFlat.h"
#include "R_Cards/uEXLRuvCrd_TrnOfLevelDiscount.h"
#include "R_Cards/uEXLRuvCrd_TurnOilGoods.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS_Services.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_Services.h"
#include "R_Cards/uEXLWrittenOfBonus.h"
#include "R_Cards/uRuvCrd_ComRepParams.h"
#include "R_Cards/udmEXLRuvCrd_CardGroupHistory.h"
#include "R_Cards/udmEXLRuvCrd_MonthTurnoverSRV.h"
#include "R_Cards/udmexlUnservedCards.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"

namespace {

// The ownership kinds the service-point groups offer, in their order.
struct TPOSKind {
    // Caption becomes the item text of each RG_POS group, and Name is the key that SetupParams
    // passes to DataModule->GetPOSKindValue to get the server code.
    const res::TAplResString* Caption;
    const char* Name;
};
// The order matters: index i of this table, of POSCodes and of every RG_POS group's items refer to
// the same kind, and the first entry gives the window-show value of "AllowPOSType".
const TPOSKind kPOSKinds[] = {{&rstrAll, "ALL_EM"},
                              {&rstr_SelfEmitent, "INT_EM"},
                              {&rstr_SelfFilial, "INT_FIL"},
                              {&rstr_ForeignFilial, "EXT_FIL"},
                              {&rstr_ForeignEmitent, "EXT_EM"}};

}  // namespace

// ---------------------------------------------------------------- set-up at show

void TFrm_Cards::SetupParams() {
    // All seven selection panels start out showing the card list's all caption, because an empty
    // selection list stands for every item.
    for (yma::TEditPanel* panel : {EditPan_Pos, EditPan_SrvList, edpaSrvListCard, edpnlPOSMonthTurnover, edShemCard,
                                   edpnServiceOil, edpnServiceGoods})
        panel->GetEditBox()->SetTextEmpty(CardList->GetAllCaption());
    // Running the change handler once for each spin writes its value into "DSCNTRound" and gives
    // the page-5 range edits a number format before the operator touches anything.
    spnedtDscntChange(spnedtDscntRound1);
    spnedtDscntChange(spnedtDscntRound2);

    // The register reads the code of the kind at the chosen item's place in its table.
    CmBoxTypeCard->Items()->Clear();
    // The combo box items follow the table order of ReestrCardTypes, and item 0 is chosen, so the
    // first type is the default.
    for (const TCorrespondence_Str_Name& k : ReestrCardTypes()) CmBoxTypeCard->Items()->Add(TranslateAplStr(k.Name));
    CmBoxTypeCard->SetItemIndex(0);

    // The RG_POS click handlers stay off while the items are rebuilt, so that no in-between item
    // index is written into "AllowPOSType".
    AttachParamHandlers(false);
    POSCodes.clear();
    for (const TPOSKind& k : kPOSKinds)
        POSCodes.push_back(DataModule ? DataModule->GetPOSKindValue(k.Name) : std::string());
    for (vcl::TRadioGroup* group : {RG_POS0, RG_POS1, RG_POS2, RG_POS3}) {
        group->Items()->Clear();
        for (const TPOSKind& k : kPOSKinds) group->Items()->Add(TranslateAplText(*k.Caption));
    }
    AttachParamHandlers(true);

    // Every parameter except "ISGroup" gets ParamAfterSet. The sets that follow therefore also put
    // their controls into the window-show state.
    for (const TRepParamDeclare& d : CardRepParams())
        if (std::string(d.Name) != "ISGroup")
            ReportParams->ParamByName(d.Name)->OnAfterSetParam = TMyParamNotifyEvent(this, &TFrm_Cards::ParamAfterSet);
    SetGroupMode(false);
    ReportParams->ParamByName("SRVDetail")->SetAsBoolean(false);
    ReportParams->ParamByName("SUMAmount")->SetAsBoolean(false);
    ReportParams->ParamByName("BNSDetail")->SetAsBoolean(false);
    // The first kind's code becomes the filter; through ParamAfterSet and SetPOSGroups this
    // selects item 0 in all four groups.
    ReportParams->ParamByName("AllowPOSType")->SetAsString(POSCodes.front());
    // 1 is also the value the spin edits are created with in CreateParamPages, so the spins and
    // the parameter agree at show.
    ReportParams->ParamByName("DSCNTRound")->SetAsInteger(1);
}

void TFrm_Cards::AttachParamHandlers(bool attach) {
    // An empty TNotifyEvent removes the handler; the same four groups are switched each time.
    for (vcl::TRadioGroup* group : {RG_POS0, RG_POS1, RG_POS2, RG_POS3})
        group->OnClick = attach ? vcl::TNotifyEvent(this, &TFrm_Cards::RG_POSClick) : vcl::TNotifyEvent();
}

// ---------------------------------------------------------------- mirroring

void TFrm_Cards::SetPOSGroups(const std::string& code) {
    // If the code matches no kind, index stays -1 and SetItemIndex(-1) leaves all four groups with
    // no item chosen. When two kinds share a code, the first one wins.
    int index = -1;
    // The loop is bounded by both RG_POS1's item count and the size of POSCodes, so the index
    // never runs past either.
    for (int i = 0; i < RG_POS1->Items()->Count() && i < static_cast<int>(POSCodes.size()); ++i)
        if (POSCodes[static_cast<std::size_t>(i)] == code) {
            index = i;
            break;
        }
    // Without detaching, SetItemIndex could call RG_POSClick, which would write the parameter
    // again while it is being mirrored.
    AttachParamHandlers(false);
    try {
        for (vcl::TRadioGroup* group : {RG_POS0, RG_POS1, RG_POS2, RG_POS3}) group->SetItemIndex(index);
    } catch (...) {
        // The handlers are restored before rethrowing; otherwise the groups would stop writing the
        // parameter after a failed set.
        AttachParamHandlers(true);
        throw;
    }
    AttachParamHandlers(true);
}

void TFrm_Cards::ParamAfterSet(rtl::TObject* sender) {
    // The sender is the TMyParam whose value changed, because SetupParams assigns this handler to
    // the parameters' OnAfterSetParam.
    auto* p = static_cast<TMyParam*>(sender);
    const std::string& name = p->Name();
    if (name == "SRVDetail") {
        // SetChecked may run the boxes' click handlers, but they compare with the parameter first,
        // so the value is not set a second time.
        for (vcl::TCheckBox* box : {ChBoxSRVDetail1, ChBoxSRVDetail2}) box->SetChecked(p->AsBoolean());
    } else if (name == "SUMAmount") {
        for (vcl::TCheckBox* box :
             {ChBoxSumAmount0, ChBoxSumAmount1, ChBoxSumAmount2, ChBoxSumAmount3, ChBoxSumAmount4, ChBoxSumAmount5})
            box->SetChecked(p->AsBoolean());
    } else if (name == "BNSDetail") {
        for (vcl::TCheckBox* box : {ChBoxBNSDetail1, ChBoxBNSDetail2}) box->SetChecked(p->AsBoolean());
    } else if (name == "AllowPOSType") {
        // The radio groups cannot rely on such a comparison, because "no item" and an unknown code
        // map differently, so SetPOSGroups detaches their handlers instead.
        SetPOSGroups(p->AsString());
    } else if (name == "DSCNTRound") {
        // Setting the spins calls spnedtDscntChange, which returns at once because the parameter
        // already holds the value.
        for (vcl::TSpinEdit* spin : {spnedtDscntRound1, spnedtDscntRound2}) spin->SetValue(p->AsInteger());
    }
}

void TFrm_Cards::ChBoxSumAmountClick(rtl::TObject* sender) {
    auto* box = static_cast<vcl::TCheckBox*>(sender);
    TMyParam* p = ReportParams->ParamByName("SUMAmount");
    // The comparison breaks the loop of parameter set, ParamAfterSet, SetChecked, click and set
    // again: a box that already agrees with the parameter changes nothing. The same holds for the
    // two handlers below.
    if (p->AsBoolean() != box->Checked()) p->SetAsBoolean(box->Checked());
}

void TFrm_Cards::ChBoxSRVDetailClick(rtl::TObject* sender) {
    auto* box = static_cast<vcl::TCheckBox*>(sender);
    TMyParam* p = ReportParams->ParamByName("SRVDetail");
    if (p->AsBoolean() != box->Checked()) p->SetAsBoolean(box->Checked());
}

void TFrm_Cards::ChBoxBNSDetailClick(rtl::TObject* sender) {
    auto* box = static_cast<vcl::TCheckBox*>(sender);
    TMyParam* p = ReportParams->ParamByName("BNSDetail");
    if (p->AsBoolean() != box->Checked()) p->SetAsBoolean(box->Checked());
}

void TFrm_Cards::RG_POSClick(rtl::TObject* sender) {
    auto* group = static_cast<vcl::TRadioGroup*>(sender);
    const int index = group->ItemIndex();
    // An index outside POSCodes, such as -1 when no item is chosen, becomes an empty code.
    const std::string code = index >= 0 && index < static_cast<int>(POSCodes.size())
                                 ? POSCodes[static_cast<std::size_t>(index)]
                                 : std::string();
    TMyParam* p = ReportParams->ParamByName("AllowPOSType");
    if (p->AsString() != code) p->SetAsString(code);
}

void TFrm_Cards::spnedtDscntChange(rtl::TObject* sender) {
    auto* spin = static_cast<vcl::TSpinEdit*>(sender);
    TMyParam* p = ReportParams->ParamByName("DSCNTRound");
    const int places = spin->Value();
    // A null parameter is always written, so the first call in SetupParams sets it even when the
    // value is already 1.
    if (!p->IsNull() && p->AsInteger() == places) return;
    p->SetAsInteger(places);
    for (yma::TNumberEdit* edit : {numedtDscntRange1, numedtDscntRange2}) {
        // The format follows the places. For example, 2 places give ",0.00" and 0 gives ",0.". A
        // negative count is treated as 0 for the format but still passed to SetDecimalPlaces.
        edit->SetDisplayFormat(",0." + std::string(static_cast<std::size_t>(std::max(places, 0)), '0'));
        // Only the page-5 pair follows the rounding; the page-12 pair keeps the percent format it
        // got in CreateParamPages.
        edit->SetDecimalPlaces(places);
    }
}

void TFrm_Cards::spnedtDscntRound2Exit(rtl::TObject*) {
    // The text is checked by hand for digits, with a sign allowed only in the first position. For
    // example, "+2" and " 3 " pass, while "2.5", "2a" or empty text reset the spin to 0.
    const std::string text = rtl::Trim(spnedtDscntRound2->Text());
    bool whole = !text.empty();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && (text[i] == '-' || text[i] == '+'))))
            whole = false;
    if (!whole) spnedtDscntRound2->SetValue(0);
}

void TFrm_Cards::numedtDscntRange1Exit(rtl::TObject* sender) {
    auto* edit = static_cast<yma::TNumberEdit*>(sender);
    // All four range edits share this handler. Values above 100 are brought back to 100, and all
    // others stay as typed.
    if (edit->Value() > 100) edit->SetValue(100);
}

void TFrm_Cards::ChBoxTurnOverTotalClick(rtl::TObject*) {
    // The address option only matters for the detailed module that FormReport_EXL builds in case 1
    // when this box is off, so it is enabled only then.
    chbTurnOverByServicingShowPOSAddress->SetEnabled(!ChBoxTurnOverTotal->Checked());
}

// Case 9 of FormReport_EXL sends the card service list only when this box is ticked, so the panel
// is enabled to match.
void TFrm_Cards::chbDetailServicesClick(rtl::TObject*) { edpaSrvListCard->SetEnabled(chbDetailServices->Checked()); }

void TFrm_Cards::CmBoxTypeCardExit(rtl::TObject*) { CmBoxTypeCard->SetText(CmBoxTypeCard->Text()); }

void TFrm_Cards::RepItemBoxClick(rtl::TObject*) {
    // The period means nothing to the reports of pages 4, 7 and 10.
    const int page = ParamPageControl->ActivePageIndex();
    // The active parameter page is used as the entry number, since the pages are placed in entry
    // order.
    Panel5->SetVisible(page != 4 && page != 7 && page != 10);
}

// ---------------------------------------------------------------- selection lists

TDBItemList* TFrm_Cards::ListOf(const yma::TEditPanel* panel) const {
    // Each of the seven selection panels maps to its own list; any other sender gives nullptr.
    if (panel == EditPan_Pos) return PosList.get();
    if (panel == EditPan_SrvList) return SrvList.get();
    if (panel == edpaSrvListCard) return SrvListCard.get();
    if (panel == edpnlPOSMonthTurnover) return POSMonthTurnoverList.get();
    if (panel == edShemCard) return ShemCardList.get();
    if (panel == edpnServiceOil) return ServiceOilList.get();
    if (panel == edpnServiceGoods) return ServiceGoodsList.get();
    return nullptr;
}

void TFrm_Cards::ChooseList(yma::TEditPanel* panel) {
    TDBItemList* list = ListOf(panel);
    if (!list) return;
    // The two service-point panels use the service-point dialog, edShemCard uses the scheme
    // dialog, and the remaining four panels use the service dialog.
    const bool points = panel == EditPan_Pos || panel == edpnlPOSMonthTurnover;
    const bool schemes = panel == edShemCard;
    const bool chosen = points    ? GetTOList(GetSession(), GetShema(), *list)
                        : schemes ? GetShemList(GetSession(), GetShema(), *list)
                                  : GetSRVList(GetSession(), GetShema(), *list);
    // A cancelled dialog leaves both the list and the panel text as they were.
    if (!chosen) return;
    if (list->AllSelected || list->Count() == 0) {
        // Everything is meant: the list stays empty.
        const std::string text = panel == EditPan_SrvList ? list->GetAllCaption() : std::string();
        list->Clear();
        panel->GetEditBox()->SetTextEmpty(text);
        return;
    }
    // Service-point lists show parameter column 3 of their items, and the other lists show their
    // IDs.
    panel->GetEditBox()->SetTextEmpty(points ? list->GetsParamList(3) : list->GetIDList());
}

void TFrm_Cards::EditPanClick(rtl::TObject* sender) { ChooseList(static_cast<yma::TEditPanel*>(sender)); }

void TFrm_Cards::EditPanDeleteClick(rtl::TObject* sender, bool& clear) {
    auto* panel = static_cast<yma::TEditPanel*>(sender);
    // The list is emptied first, because an empty list means every item.
    if (TDBItemList* list = ListOf(panel)) list->Clear();
    if (panel == EditPan_SrvList) {
        // For EditPan_SrvList the panel is told not to clear its text itself, and the all caption
        // is written instead, matching ChooseList and SetupParams.
        clear = false;
        panel->GetEditBox()->SetTextEmpty(SrvList->GetAllCaption());
    }
}

// ---------------------------------------------------------------- output settings

void TFrm_Cards::ReportSettings1CanReDeltaHeight(rtl::TObject*, yma::TRepMode mode, int& deltaHeight) {
    // 32 is the height given to rdgrpEMail in CreateCardPages, so the extra room fits the
    // addressee choice in e-mail mode only.
    deltaHeight = mode == yma::TRepMode::rmdByEmail ? 32 : 0;
}

void TFrm_Cards::ReportSettings1ChangeModeCards(rtl::TObject* sender) {
    ReportSettings1ChangeMode(sender);
    ReportSettings1->SetDeltaHeight(-1);
}

void TFrm_Cards::ReportSettings1SettingsChange(rtl::TObject*) {
    // When the current address is used, the addressee choice is disabled. Its first item, the
    // card's address, is disabled in every case.
    rdgrpEMail->SetEnabled(!ReportSettings1->UseCurrentAddress());
    if (rdgrpEMail->ButtonCount() > 0) rdgrpEMail->Buttons(0)->SetEnabled(false);
}

// ---------------------------------------------------------------- the reports

void TFrm_Cards::FormReport_QRP(TRepCaptionItem*, rtl::IPtr<IEXLReportDM>& report) { report = nullptr; }

void TFrm_Cards::FormReport_EXL(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report) {
    BeforeFormReport();
    // The caller sees null unless a module has been built and run.
    report = nullptr;
    rtl::IPtr<IEXLReportDM> made;  // owns the module from its creation on
    // module is the same object seen through the common report base, which carries Params and
    // UseCurrentRecord.
    TEXLBaseTXComReport_Ruv* module = nullptr;
    bool ended = false;  // a branch stopped before its report, having said why
    // own puts a new module into both pointers and returns it with its own type, so a case can set
    // that report's options in the same expression.
    auto own = [&](auto* m) {
        made = rtl::IPtr<IEXLReportDM>(m);
        module = m;
        return m;
    };
    auto spanOk = [&](yma::TNumberEdit* from, yma::TNumberEdit* to) {
        // The check is strict. For example, 5 to 5 fails just as 10 to 5 does, and the message
        // names the report.
        if (from->Value() < to->Value()) return true;
        ShowKindMessage(rtl::Format(rrstr_fmt_IncorrectSpan.Text(), {item->DisplayText()}), 0);
        return false;
    };
    try {
        // item->Number is the list entry, numbered like the parameter pages. Numbers with no case
        // build no module.
        switch (item->Number) {
            case 0:
                own(vcl::Create<TEXLRuvCrd_Trn>(this, GetSession(), GetShema()))->UseIBSTrn = chkUseIBSTrn->Checked();
                break;
            case 1:
                if (ChBoxTurnOverTotal->Checked()) {
                    own(vcl::Create<TEXLRuvCrdOth_TrnResult>(this, GetSession(), GetShema()))->ShowHolders =
                        chbShowHolders->Checked();
                } else {
                    auto* r = own(vcl::Create<TEXLRuvCrd_TrnNotFlat>(this, GetSession(), GetShema()));
                    r->ShowHolders = chbShowHolders->Checked();
                    r->ShowPOSAddress = chbTurnOverByServicingShowPOSAddress->Checked();
                }
                break;
            case 2: {
                auto* r = own(vcl::Create<TEXLRuvCrd_TurnOver_Services>(this, GetSession(), GetShema()));
                r->ShowTotalOfService = chkShowTotalOfService->Checked();
                r->UseIBSTrn = chkUseIBSTrn2->Checked();
                break;
            }
            case 3:
                // A false return ends the branch with ended set and no module, so the "not
                // realized" message below is skipped.
                ended = !DataModule->ToSendBasePOSList(PosList.get(), true);
                if (ended) break;
                // The service-detail parameter, shared by the page-3 and page-5 boxes, chooses
                // between the two modules.
                if (ReportParams->ParamByName("SRVDetail")->AsBoolean())
                    own(vcl::Create<TEXLRuvCrd_TurnOver_POS_Services>(this, GetSession(), GetShema()));
                else
                    own(vcl::Create<TEXLRuvCrd_TurnOver_POS>(this, GetSession(), GetShema()));
                break;
            case 4: own(vcl::Create<TEXLRuvCrd_CurrentBonus>(this, GetSession(), GetShema(), ReportDataSet)); break;
            case 5:
                // Short-circuiting means the service list is not sent when the span fails.
                ended = !spanOk(numedtDscntRange1, numedtDscntRange2) ||
                        !DataModule->ToSendServiceList(SrvList.get(), true);
                if (!ended) own(vcl::Create<TEXLRuvCrd_DiscountPercent>(this, GetSession(), GetShema()));
                break;
            case 6: own(vcl::Create<TEXLRuvCrd_TrnOfLevelDiscount>(this, GetSession(), GetShema())); break;
            case 7: {
                CardList->PosSubParam = 1;
                // In current-record mode only the current card item is sent; otherwise the whole
                // ticked card list is sent.
                ended = ReportSettings1->UseCurrentRecord()
                            ? !DataModule->ToSendBaseCardList(CardList->CurrentItem.get(), false)
                            : !DataModule->ToSendBaseCardList(CardList.get(), false);
                if (ended) break;
                auto* r = own(vcl::Create<TEXLReestrCard>(this, GetSession(), GetShema()));
                r->ShowINN = chkShowINN->Checked();
                r->ShowFax = chbCardRegisterShowFAX->Checked();
                // The title carries the chosen card type. Because it is not empty, the default
                // title step below keeps it.
                made->SetTitle(item->Caption + " (" + CmBoxTypeCard->Text() + ")");
                break;
            }
            case 8: own(vcl::Create<TEXLWrittenOfBonus>(this, GetSession(), GetShema())); break;
            case 9:
                // The card service list is sent only with service detail on, and only after the
                // point list was accepted.
                ended = !DataModule->ToSendBasePOSList(POSMonthTurnoverList.get(), true) ||
                        (chbDetailServices->Checked() && !DataModule->ToSendServiceList(SrvListCard.get(), true));
                if (!ended) own(vcl::Create<TdmEXLRuvCrd_MonthTurnoverSRV>(this, GetSession(), GetShema()));
                break;
            case 10: own(vcl::Create<TdmEXLRuvCrd_CardGroupHistory>(this, GetSession(), GetShema())); break;
            case 11:
                own(vcl::Create<TdmexlUnservedCards>(this, GetSession(), GetShema()))->ShowFax =
                    chbNotServedCardsShowFax->Checked();
                break;
            case 12:
                ended = !spanOk(numedtDscntRangeB12, numedtDscntRangeE12) ||
                        !DataModule->ToSendSchemeList(ShemCardList.get(), true);
                if (!ended) own(vcl::Create<TEXLRuvCrd_TrnFlat>(this, GetSession(), GetShema()));
                break;
            case 13:
                // Both kinds are cleared before either list is sent.
                DataModule->ClearDataType("good");
                DataModule->ClearDataType("oil");
                ended = !DataModule->ToSendServiceListOfType(ServiceGoodsList.get(), true, "good") ||
                        !DataModule->ToSendServiceListOfType(ServiceOilList.get(), true, "oil");
                if (!ended) own(vcl::Create<TEXLRuvCrd_TurnOilGoods>(this, GetSession(), GetShema()));
                break;
            default: break;
        }
        // No module and no ended flag means the entry has no report here, so the operator is told
        // that.
        if (!module) {
            if (!ended) ShowKindMessage(rtl::Format(TranslateAplText(rstr_rep_not_reliaz), {item->DisplayText()}), 0);
        } else {
            // The module gets a pointer to the window's parameter set, not a snapshot of the
            // controls.
            module->Params = ReportParams.get();
            if (made->GetTitle().empty())
                made->SetTitle(item->Caption + " (" + TranslateAplText(rstr_ClientCards) + ")");
            made->SetPeriod(GetBeginDate(), GetEndDate());
            module->UseCurrentRecord = ReportSettings1->UseCurrentRecord();
            // report is set only after Execute returns, so a throw from Execute leaves it null.
            made->Execute();
            report = made;
        }
    } catch (...) {
        made = nullptr;  // the module goes with its last reference
        // The report's own error is the one to tell; a clear that fails as well stays
        // pending and is tried again by the next clean-up.
        try {
            DataModule->RunCleanups();
        } catch (...) {
        }
        // The original exception is rethrown after the clean-ups.
        throw;
    }
    // The clean-ups also run after ended branches and unknown entries, so every normal path ends
    // with them.
    DataModule->RunCleanups();
}
