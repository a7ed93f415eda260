// TFrm_Cards: the card report window. Its record page lists cards, the cards of clients,
// or the cards of card subgroups; the operator ticks what the reports cover (the ticks
// live in the server's selection store), filters the lists, moves between a card and its
// client, ticks by a condition and reads a card's details. Its report page offers the
// fourteen card reports with their parameter pages; a chosen report gets the ticked
// cards, the lists it needs on the server and the window's parameter set, and runs.
#pragma once

#include "ComUnits/uItemID.h"
#include "VURovavu/RUV_FormReposit/uDecoratedMainBaseForm_RUV.h"
#include "db/ClientDataSet.h"
#include "db/DataSource.h"
#include "dbctrls/DBCtrls.h"
#include "dbctrls/DBGrids.h"
#include "vcl/Spin.h"
#include "ymacomp/EditPanel.h"
#include "ymacomp/NumberEdit.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TTopControlPanel;

// The report table of the card window: fourteen reports and the empty end row.
extern const TReportDescriptor kCardReports[15];

class TFrm_Cards : public TDecoratedMainBaseForm_RUV {
    RTL_DECLARE_CLASS(TFrm_Cards)
public:
    TFrm_Cards(const std::string& accessMode, TServiceHost* host, const std::string& serviceGUID,
               const std::string& iconName);

    // ---- record pages
    vcl::TPageControl* PageControlCards = nullptr;
    vcl::TTabSheet *TS_CRD = nullptr, *TS_CLNT = nullptr, *TS_GRCRD = nullptr;
    db::TDataSource *DataSource1 = nullptr, *DS_Client = nullptr, *DS_ClientCards = nullptr, *DS_CrdGroup = nullptr,
                    *DS_CrdSubGroup = nullptr, *DS_SubGroupItems = nullptr;
    ora::TOraQuery *OraQueryClient = nullptr, *OraQueryClientCards = nullptr, *Q_CrdGroup = nullptr,
                   *Q_CrdSubGroup = nullptr, *Q_SubGroupItems = nullptr;
    db::TDBGrid *DBGridCards = nullptr, *DBGridClient = nullptr, *DBGridCardClient = nullptr,
                *DBGrid_CrdGroup = nullptr, *DBGrid_SubGroup = nullptr, *DBGrid_SubGroupItems = nullptr;
    db::TDBMemo *DBMemo1 = nullptr, *DBMemo3 = nullptr, *DBMemo_Group = nullptr, *DBMemo_SubGroup = nullptr;
    // The tool bars of the lists: tick all, untick all, invert, and the list's own actions.
    vcl::TToolBar *ToolBarCards = nullptr, *ToolBarClientCards = nullptr, *ToolBarSubGroups = nullptr,
                  *ToolBarSubGroupItems = nullptr;
    vcl::TToolButton *tbCardsCheckAll = nullptr, *tbCardsUncheckAll = nullptr, *tbCardsInvert = nullptr,
                     *tbCardsGoClient = nullptr, *tbCardsCondition = nullptr;
    vcl::TToolButton *tbClientCardsCheckAll = nullptr, *tbClientCardsUncheckAll = nullptr,
                     *tbClientCardsInvert = nullptr, *tbClientCardsGoCards = nullptr, *tbClientCardsCondition = nullptr;
    vcl::TToolButton *tbSubGroupsCheckAll = nullptr, *tbSubGroupsUncheckAll = nullptr, *tbSubGroupsInvert = nullptr;
    vcl::TToolButton *tbItemsCheckAll = nullptr, *tbItemsUncheckAll = nullptr, *tbItemsInvert = nullptr,
                     *tbItemsGoCards = nullptr, *tbItemsCondition = nullptr;
    vcl::TAction *actGoClient = nullptr, *actGoCards = nullptr, *actSelectMetricsCards = nullptr,
                 *actSelectMetricsClients = nullptr, *actSelectMetricsGroupsCards = nullptr;
    vcl::TRadioGroup *SelectionBox_Crd = nullptr, *SelectionBox_Clnt = nullptr, *SelectionBox_ClntInWork = nullptr;
    vcl::TRadioGroup* rdgrpEMail = nullptr;
    ora::TOraPackage* opReportTemp = nullptr;
    db::TClientDataSet* vtTempDS = nullptr;

    // The detail panels of a card (cards page, client cards).
    struct TDetailPanel {
        vcl::TPanel* Panel = nullptr;
        vcl::TLabel *SchemeName = nullptr, *SchemeDescription = nullptr, *CurrentBonusLabel = nullptr,
                    *CurrentBonus = nullptr, *MaxBonusLabel = nullptr, *MaxBonus = nullptr, *ThirdLabel = nullptr,
                    *Third = nullptr;
        TTopControlPanel* Header = nullptr;
    };
    TDetailPanel PanelCrd_Detail1, PanelCrd_Detail2;

    // ---- parameter pages (page = list entry number)
    std::array<vcl::TTabSheet*, 14> ParamPages{};
    std::array<vcl::TGroupBox*, 14> ParamBoxes{};
    vcl::TCheckBox *ChBoxSumAmount0 = nullptr, *ChBoxSumAmount1 = nullptr, *ChBoxSumAmount2 = nullptr,
                   *ChBoxSumAmount3 = nullptr, *ChBoxSumAmount4 = nullptr, *ChBoxSumAmount5 = nullptr;
    vcl::TCheckBox *chkRealizedTurnoverBonus0 = nullptr, *chkUseIBSTrn = nullptr, *ChBoxClientDetail1 = nullptr,
                   *chkRealizedTurnoverBonus = nullptr, *ChBoxTurnOverTotal = nullptr, *chbShowHolders = nullptr,
                   *chbTurnOverByServicingShowPOSAddress = nullptr, *ChBoxBNSDetail1 = nullptr,
                   *chkShowTotalOfService = nullptr, *chkUseIBSTrn2 = nullptr, *ChBoxSRVDetail1 = nullptr,
                   *ChBoxBNSDetail2 = nullptr, *ChBoxSRVDetail2 = nullptr, *chkShowINN = nullptr,
                   *chbCardRegisterShowFAX = nullptr, *chbDetailServices = nullptr, *chbNotServedCardsShowFax = nullptr;
    vcl::TRadioGroup *RG_POS0 = nullptr, *RG_POS1 = nullptr, *RG_POS2 = nullptr, *RG_POS3 = nullptr,
                     *RG_CrdOrderBy_Rep3 = nullptr;
    yma::TEditPanel *EditPan_Pos = nullptr, *EditPan_SrvList = nullptr, *edpaSrvListCard = nullptr,
                    *edpnlPOSMonthTurnover = nullptr, *edShemCard = nullptr, *edpnServiceOil = nullptr,
                    *edpnServiceGoods = nullptr;
    vcl::TSpinEdit *spnedtDscntRound1 = nullptr, *spnedtDscntRound2 = nullptr;
    yma::TNumberEdit *numedtDscntRange1 = nullptr, *numedtDscntRange2 = nullptr, *numedtDscntRangeB12 = nullptr,
                     *numedtDscntRangeE12 = nullptr;
    vcl::TComboBox* CmBoxTypeCard = nullptr;

    // ---- selection
    std::unique_ptr<TDBItemList> CardList;
    bool CardListDirty = true;
    std::unique_ptr<TDBItemList> PosList, SrvList, SrvListCard, POSMonthTurnoverList, ShemCardList, ServiceOilList,
        ServiceGoodsList;
    // The server codes of the ownership kinds, by item of the RG_POS groups.
    std::vector<std::string> POSCodes;

    // ---- overrides
    void GetNoRecordCaption(std::string& text) override;
    void GetNameField(ora::TOraQuery* query, db::TField*& field) override;
    void PrintGrid() override;
    void ApplyFilter() override {}
    bool HasCheckedRecords() override;
    db::TDataSet* GetReportDataSet(db::TDataSet* dataSet, bool allRecords) override;
    void GetRecordEMail(db::TDataSet* fields, std::string& text) override;
    bool CheckRecord(db::TDataSet* query, std::string& reason) override;
    void BeforeFormReport() override;
    void FormReport_EXL(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report) override;
    void FormReport_QRP(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report) override;

    // ---- the card pages
    // Whether the groups page is active; it must agree with "ISGroup".
    bool GetIS_Group();
    void SetGroupMode(bool group);
    // The four filter radio groups over the lists of the active page.
    void SelectionBoxClick(rtl::TObject* sender);
    void PageControlCardsChange(rtl::TObject* sender);
    void MainPageControlChange(rtl::TObject* sender);
    void OraQueryClientAfterScroll(db::TDataSet* dataSet);
    void CardAfterScroll(db::TDataSet* dataSet);
    void OraQueryClientCalcFields(db::TDataSet* dataSet);
    void CardFieldsAfterOpen(db::TDataSet* dataSet);
    void actGoClientExecute(rtl::TObject* sender);
    void actGoClientUpdate(rtl::TObject* sender);
    void actGoCardsExecute(rtl::TObject* sender);
    void actGoCardsUpdate(rtl::TObject* sender);
    void actSelectMetricsExecute(rtl::TObject* sender);
    void actSelectMetricsUpdate(rtl::TObject* sender);
    void CheckButtonClick(rtl::TObject* sender);
    void CardGridDrawCell(rtl::TObject* sender, const vcl::TRect& rect, int dataCol, db::TColumn* column,
                          unsigned state);
    // The colour of a card cell that the base does not draw.
    vcl::TColor CardCellColor(db::TDataSet* dataSet, unsigned state, vcl::TColor gridColor) const;
    vcl::TColor ClientCellColor(db::TDataSet* dataSet, unsigned state) const;
    vcl::TColor GroupCellColor(db::TDataSet* dataSet, unsigned state) const;

    // ---- the parameters
    void ChBoxSumAmountClick(rtl::TObject* sender);
    void ChBoxSRVDetailClick(rtl::TObject* sender);
    void ChBoxBNSDetailClick(rtl::TObject* sender);
    void RG_POSClick(rtl::TObject* sender);
    void spnedtDscntChange(rtl::TObject* sender);
    void spnedtDscntRound2Exit(rtl::TObject* sender);
    void numedtDscntRange1Exit(rtl::TObject* sender);
    void ChBoxTurnOverTotalClick(rtl::TObject* sender);
    void chbDetailServicesClick(rtl::TObject* sender);
    void CmBoxTypeCardExit(rtl::TObject* sender);
    void RepItemBoxClick(rtl::TObject* sender);
    void EditPanClick(rtl::TObject* sender);
    void EditPanDeleteClick(rtl::TObject* sender, bool& clear);
    void ReportSettings1CanReDeltaHeight(rtl::TObject* sender, yma::TRepMode mode, int& deltaHeight);
    void ReportSettings1ChangeModeCards(rtl::TObject* sender);
    void ReportSettings1SettingsChange(rtl::TObject* sender);
    // The parameters' change handlers write each new value into every control that shows it.
    void ParamAfterSet(rtl::TObject* sender);
    // The window-show values of the parameters and their controls.
    void SetupParams();

    void FormCreate(rtl::TObject* sender);
    void FormShow(rtl::TObject* sender);
    void FormDestroy(rtl::TObject* sender);

protected:
    ~TFrm_Cards() override;
    void CreateFormComponents() override;

private:
    void CreateCardPages();
    void CreateParamPages();
    void CreateDetailPanel(TDetailPanel& panel, vcl::TWinControl* parent, const char* name, db::TDataSource* source);
    void ShowDetail(TDetailPanel& panel, db::TDataSet* dataSet);
    void FilterQuery(ora::TOraQuery* query, std::initializer_list<vcl::TRadioGroup*> groups);
    void ReopenClientCards();
    vcl::TWinControl* TickingGrid() const;
    ora::TOraQuery* PageCardQuery() const;
    void AttachParamHandlers(bool attach);
    void SetPOSGroups(const std::string& code);
    void ChooseList(yma::TEditPanel* panel);
    TDBItemList* ListOf(const yma::TEditPanel* panel) const;
    // The card item of the data set's current record.
    static TDBItem* CardItemOf(db::TDataSet* dataSet);
};
