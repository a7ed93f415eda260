/*
 * Binds the columns of two server cursors, servicings and written-off bonuses, to field pointers
 * once per cursor, declares the report data set their rows land in, and turns each cursor row into
 * values in that data set's field order. SetServicingParams and OpenWrittenBonuses prepare and run
 * the procedures. The cursor structs are built on the open cursor, and AppendServicing or
 * AppendWrittenBonus is called per row. Both append the same number of values, so either kind of
 * row fits the one data set. TDiscountText keeps the discount text between rows.
 */
#include "R_Cards/uServicingRows.h"

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

TServicingCursor::TServicingCursor(db::TDataSet* c, bool holderAndAddress)
    : ClientId(c->FieldByName("CLIENT_ID")),
      Who(c->FieldByName("WHO")),
      FieldForFind(c->FieldByName("CLNT_FIELD_FOR_FIND")),
      ClientName(c->FieldByName("CLIENT_NAME")),
      GraphNum(c->FieldByName("GRAPH_NUM")),
      DateOf(c->FieldByName("DATEOF")),
      PosFullName(c->FieldByName("POS_FULLNAME")),
      IdService(c->FieldByName("ID_SERVICE")),
      Service(c->FieldByName("SERVICE")),
      Amount(c->FieldByName("AMOUNT")),
      BasePrice(c->FieldByName("BASE_PRICE")),
      BeforeSumPrice(c->FieldByName("BEFORE_SUMPRICE")),
      AfterPrice(c->FieldByName("AFTER_PRICE")),
      AfterSumPrice(c->FieldByName("AFTER_SUMPRICE")),
      Discount(c->FieldByName("DISCOUNT")),
      DiscountPercent(c->FieldByName("DISCOUNT_PERCENT")),
      TypeDiscount(c->FieldByName("TYPE_DISCOUNT")),
      Terminal(c->FieldByName("TERMINAL")),
      Bonus(c->FieldByName("bonus")),
      CurrentBonus(c->FieldByName("CURRENT_BONUS")) {
    // The holder and address are looked up only when asked for, because FieldByName fails on a
    // column the cursor lacks; otherwise both pointers stay null.
    if (holderAndAddress) {
        Owner = c->FieldByName("owner");
        PosAddress = c->FieldByName("POS_ADDRESS");
    }
}

TWrittenBonusCursor::TWrittenBonusCursor(db::TDataSet* c, bool holderAndAddress)
    : ClientId(c->FieldByName("CLIENT_ID")),
      Who(c->FieldByName("WHO")),
      FieldForFind(c->FieldByName("FIELD_FOR_FIND")),
      ClientName(c->FieldByName("CLIENT_NAME")),
      GraphNum(c->FieldByName("GRAPH_NUM")),
      DateOf(c->FieldByName("date_of")),
      PosFullName(c->FieldByName("pos_fullname")),
      Terminal(c->FieldByName("terminal")),
      Bonus(c->FieldByName("bonus")),
      CurrentBonus(c->FieldByName("CURRENT_BONUS")) {
    if (holderAndAddress) {
        Owner = c->FieldByName("owner");
        PosAddress = c->FieldByName("POS_ADDRESS");
    }
}

void DefineServicingFields(db::TClientDataSet* ds, int serviceSize, bool holderAndAddress) {
    using db::TFieldType;
    // From GRAPH_NUM on, the order of these declarations is the order in which AppendServicing and
    // AppendWrittenBonus push values; a field added or moved here must move there too.
    DeclareField(ds, TFieldType::ftFloat, "CLIENT_ID", 0, true);
    DeclareField(ds, TFieldType::ftInteger, "WHO");
    DeclareField(ds, TFieldType::ftString, "CLNT_FIELD_FOR_FIND", 4000);
    DeclareField(ds, TFieldType::ftString, "CLIENT_NAME", 122);
    // A card number has sixteen digits; the text of the field shows every one.
    static_cast<db::TFloatField*>(DeclareField(ds, TFieldType::ftFloat, "GRAPH_NUM"))->Precision = 17;
    DeclareField(ds, TFieldType::ftDateTime, "DATEOF", 0, true);
    DeclareField(ds, TFieldType::ftString, "POS_FULLNAME", 100);
    DeclareField(ds, TFieldType::ftString, "ID_SERVICE", 100);
    // The width of the service name is the caller's choice.
    DeclareField(ds, TFieldType::ftString, "SERVICE", serviceSize);
    for (const char* name : {"AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE"}) DeclareField(ds, TFieldType::ftFloat, name);
    DeclareField(ds, TFieldType::ftFloat, "AFTER_SUMPRICE")->SetDisplayLabel("Скидка");
    DeclareField(ds, TFieldType::ftFloat, "DISCOUNT");
    DeclareField(ds, TFieldType::ftString, "TYPE_DISCOUNT", 30);
    for (const char* name : {"TERMINAL", "bonus", "Current_Bonus"}) DeclareField(ds, TFieldType::ftFloat, name);
    if (holderAndAddress) {
        DeclareField(ds, TFieldType::ftString, "card_holder", 40);
        DeclareField(ds, TFieldType::ftString, "POS_ADDRESS", 255);
    }
}

std::string ClientNameOr(const db::TField* field, const std::string& noName) {
    // An empty name gives noName instead.
    std::string name = field->GetAsString();
    return name.empty() ? noName : name;
}

const std::string& TDiscountText::Of(const TServicingCursor& c) {
    const double percent = c.DiscountPercent->GetAsFloat();
    std::string type = c.TypeDiscount->GetAsString();
    // The text is rebuilt only when the percent or the type changes. text_.empty() forces the
    // first build even if the first row matches the initial -1 and empty type. Example: percent 5
    // and type "X" give "5.00X", and the next row with the same pair reuses it.
    if (percent != percent_ || type != type_ || text_.empty()) {
        percent_ = percent;
        text_ = rtl::Format("%.2f", {percent}) + type;
        type_ = std::move(type);
    }
    // The returned reference stays valid only until a later call rebuilds the text.
    return text_;
}

void SetServicingParams(ora::TOraStoredProc* proc, const std::string& posKind, bool goods) {
    // PGROUP_OF_CLIENT is always 1; P_SEPARATE_IBS_TRN is 1 with goods, else 0.
    proc->ParamByName("PTYPETRN").SetAsString(posKind);
    proc->ParamByName("PGROUP_OF_CLIENT").SetAsInteger(1);
    proc->ParamByName("P_SEPARATE_IBS_TRN").SetAsInteger(goods ? 1 : 0);
}

void OpenWrittenBonuses(ora::TOraStoredProc* proc, rtl::TDateTime begin, rtl::TDateTime end, const std::string& posKind,
                        bool grouped) {
    // Closing first lets the same procedure run again with new parameters.
    proc->Close();
    proc->ParamByName("P_BEGINNING").SetAsDateTime(begin);
    proc->ParamByName("P_ENDING").SetAsDateTime(end);
    proc->ParamByName("P_IS_GROUPPING").SetAsInteger(grouped ? 1 : 0);
    proc->ParamByName("P_TYPE_EMITENT").SetAsString(posKind);
    proc->Execute();
    // Leaves the cursor on its first row, ready for a read loop that stops at Eof.
    proc->First();
}

void AppendServicing(std::vector<rtl::Variant>& row, const TServicingCursor& c, const std::string& typeDiscount) {
    row.push_back(NumberOf(c.GraphNum));
    row.push_back(DateOf(c.DateOf));
    row.push_back(TextOf(c.PosFullName));
    row.push_back(TextOf(c.IdService));
    row.push_back(TextOf(c.Service));
    row.push_back(NumberOf(c.Amount));
    row.push_back(NumberOf(c.BasePrice));
    row.push_back(NumberOf(c.BeforeSumPrice));
    row.push_back(NumberOf(c.AfterPrice));
    row.push_back(NumberOf(c.AfterSumPrice));
    row.push_back(NumberOf(c.Discount));
    // The caller supplies the discount text, for instance from TDiscountText::Of, since the
    // cursor's own TYPE_DISCOUNT is not copied as is.
    row.push_back(typeDiscount);
    row.push_back(NumberOf(c.Terminal));
    row.push_back(NumberOf(c.Bonus));
    row.push_back(NumberOf(c.CurrentBonus));
}

void AppendWrittenBonus(std::vector<rtl::Variant>& row, const TWrittenBonusCursor& c) {
    row.push_back(NumberOf(c.GraphNum));
    row.push_back(DateOf(c.DateOf));
    row.push_back(TextOf(c.PosFullName));
    // Nine nulls fill ID_SERVICE through TYPE_DISCOUNT, so the terminal and the bonuses land where
    // a servicing row puts them: 3 + 9 + 3 = 15 values, the same as AppendServicing.
    for (int i = 0; i < 9; ++i) row.push_back(rtl::Variant::Null());  // ID_SERVICE … TYPE_DISCOUNT
    row.push_back(NumberOf(c.Terminal));
    row.push_back(NumberOf(c.Bonus));
    row.push_back(NumberOf(c.CurrentBonus));
}
