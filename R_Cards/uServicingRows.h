// The rows of the servicings reports: the columns of the server's servicing and
// written-off bonus cursors, looked up once per cursor, and the values a report's data
// set stores from them (a null number reads 0, a null text "", a null date the zero date).
#pragma once

#include "rtl/Variant.h"

#include <string>
#include <vector>

namespace db {
class TClientDataSet;
class TDataSet;
class TField;
}  // namespace db
namespace ora {
class TOraStoredProc;
}
namespace rtl {
class TDateTime;
}

// GET_CARD_TRN's columns; owner and POS_ADDRESS only when asked for.
struct TServicingCursor {
    TServicingCursor(db::TDataSet* cursor, bool holderAndAddress);
    db::TField *ClientId, *Who, *FieldForFind, *ClientName, *GraphNum, *DateOf, *PosFullName, *IdService, *Service, *Amount,
        *BasePrice, *BeforeSumPrice, *AfterPrice, *AfterSumPrice, *Discount, *DiscountPercent, *TypeDiscount, *Terminal,
        *Bonus, *CurrentBonus;
    db::TField* Owner = nullptr;
    db::TField* PosAddress = nullptr;
};

// WRITTEN_BONUS_TRN's columns; owner and POS_ADDRESS only when asked for.
struct TWrittenBonusCursor {
    TWrittenBonusCursor(db::TDataSet* cursor, bool holderAndAddress);
    db::TField *ClientId, *Who, *FieldForFind, *ClientName, *GraphNum, *DateOf, *PosFullName, *Terminal, *Bonus, *CurrentBonus;
    db::TField* Owner = nullptr;
    db::TField* PosAddress = nullptr;
};

// Defines the data set's fields as the servicings reports keep them: the client, the
// card, the time, the service point, the service with its quantity, prices, sums and
// discount, the terminal and the bonuses; with holderAndAddress the card's holder and the
// point's address follow. The card number keeps all its digits as text.
void DefineServicingFields(db::TClientDataSet* ds, int serviceSize, bool holderAndAddress);

// The client's name, or the text for a client without one.
std::string ClientNameOr(const db::TField* field, const std::string& noName);
// DISCOUNT_PERCENT written with two decimals in the user's locale, then TYPE_DISCOUNT.
// The rows of a card mostly repeat the text of the row before, which is kept.
class TDiscountText {
public:
    const std::string& Of(const TServicingCursor& c);

private:
    double percent_ = -1;
    std::string type_, text_;
};

// GET_CARD_TRN's own parameters: the kind of service points, a client grouping, and
// whether the goods transactions are taken too.
void SetServicingParams(ora::TOraStoredProc* proc, const std::string& posKind, bool goods);
// Runs WRITTEN_BONUS_TRN for the period and the kind of service points, one row per
// write-off (grouped: one row per card), and stands on its first row.
void OpenWrittenBonuses(ora::TOraStoredProc* proc, rtl::TDateTime begin, rtl::TDateTime end, const std::string& posKind,
                        bool grouped = false);

// Appends the values from GRAPH_NUM to CURRENT_BONUS of a servicing, TYPE_DISCOUNT
// given, in the data set's order.
void AppendServicing(std::vector<rtl::Variant>& row, const TServicingCursor& c, const std::string& typeDiscount);
// The same for a written-off bonus: its card, time and point, nulls for the service
// columns, then its terminal and bonuses.
void AppendWrittenBonus(std::vector<rtl::Variant>& row, const TWrittenBonusCursor& c);
