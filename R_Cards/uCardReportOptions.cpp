/*
 * Table of the card report's options, written as --word. Each entry pairs a word and kind with an
 * argument form, a description and its places, where a place is a report entry number with the
 * window control or controls it sets. The table is built once. Lookups find an option by word, its
 * place on an entry, and the entries as text. Choice lists fall back to the service-point kinds
 * when an option has none of its own. The readers for numbers and percent ranges return an error
 * text, or empty text on success.
 */
#include "R_Cards/uCardReportOptions.h"

#include "rtl/Strings.h"

#include <cstdlib>

namespace {

using K = TCardOptionKind;

// The radio groups of the window list five kinds, in this order; "all-other" is a kind the
// server knows but the window does not offer.
constexpr TCardOptionChoice kPosChoices[] = {
    {"all", "ALL_EM", 0},
    {"own-emitent", "INT_EM", 1},
    {"own-filial", "INT_FIL", 2},
    {"other-filials", "EXT_FIL", 3},
    {"other-emitents", "EXT_EM", 4},
    {"all-other", "ALL_EXT", -1},
};

// The card kinds of the register, the items of the window's "Из выбранных, учитывать
// карты" list, with the codes the server takes.
constexpr TCardOptionChoice kCardKindChoices[] = {
    {"issued", "NOTFREE", 0}, {"in-work", "IN_WORK", 1}, {"black-listed", "BLACKLIST", 2},
    {"lost", "LOST", 3},      {"not-issued", "FREE", 4},
};

// The orders of the current bonuses, the items of the window's "Сортировать" group.
constexpr TCardOptionChoice kOrderChoices[] = {
    {"number", "GRAPH_NUM", 0},
    {"scheme", "RUV_TYPE", 1},
};

// Range places name two controls, the FROM and the TO. "pos" has no choices of its own, so
// CardOptionChoices gives it the service-point list. Only "round" sets bounds, 0 and 5, which
// ReadCardNumber checks.
std::vector<TCardReportOption> MakeOptions() {
    // "totals-only" comes before the options of entry 1 that its page enables only while
    // it is clear.
    return {
        {"pos",
         K::Choice,
         "KIND",
         "the service points counted",
         {{0, "RG_POS0"}, {1, "RG_POS1"}, {2, "RG_POS2"}, {12, "RG_POS3"}}},
        {"sum-amount",
         K::Flag,
         "",
         "a total of the quantities",
         {{0, "ChBoxSumAmount0"},
          {1, "ChBoxSumAmount1"},
          {2, "ChBoxSumAmount2"},
          {3, "ChBoxSumAmount3"},
          {5, "ChBoxSumAmount4"},
          {6, "ChBoxSumAmount5"}}},
        {"written-bonus",
         K::Flag,
         "",
         "written-off bonuses among the servicings",
         {{0, "chkRealizedTurnoverBonus0"}, {1, "chkRealizedTurnoverBonus"}}},
        {"goods", K::Flag, "", "the goods transactions too", {{0, "chkUseIBSTrn"}, {2, "chkUseIBSTrn2"}}},
        {"totals-only", K::Flag, "", "the card totals alone, without the servicings", {{1, "ChBoxTurnOverTotal"}}},
        {"client-detail", K::Flag, "", "a group per client within each card", {{1, "ChBoxClientDetail1"}}},
        {"holders", K::Flag, "", "the card's holder in its heading", {{1, "chbShowHolders"}}},
        {"pos-address",
         K::Flag,
         "",
         "the service point's address column",
         {{1, "chbTurnOverByServicingShowPOSAddress"}},
         "--no-totals-only"},
        {"bonus", K::Flag, "", "the bonuses the servicings earned", {{2, "ChBoxBNSDetail1"}, {3, "ChBoxBNSDetail2"}}},
        {"service-totals",
         K::Flag,
         "",
         "the totals per service under the report's total",
         {{2, "chkShowTotalOfService"}}},
        {"service-detail",
         K::Flag,
         "",
         "a detail per service: a row per service within each service point (entry 3) or card (entry 9), or a "
         "group per service (entry 5)",
         {{3, "ChBoxSRVDetail1"}, {5, "ChBoxSRVDetail2"}, {9, "chbDetailServices"}}},
        {"points",
         K::List,
         "all|N[,N…]",
         "the service points, by number (default all)",
         {{3, "EditPan_Pos"}, {9, "edpnlPOSMonthTurnover"}}},
        {"services",
         K::List,
         "all|N[,N…]",
         "the services of the rows per service, by number (default all)",
         {{9, "edpaSrvListCard"}},
         "--service-detail"},
        {"oil-services",
         K::List,
         "all|N[,N…]",
         "the services counted as oil products, by number (default every oil product)",
         {{13, "edpnServiceOil"}}},
        {"goods-services",
         K::List,
         "all|N[,N…]",
         "the services counted as goods, by number (default every goods service)",
         {{13, "edpnServiceGoods"}}},
        {"discount",
         K::Range,
         "FROM-TO",
         "the discount percent range, FROM below TO (default 0-100)",
         {{5, "numedtDscntRange1", "numedtDscntRange2"}, {12, "numedtDscntRangeB12", "numedtDscntRangeE12"}}},
        {"schemes", K::List, "all|N[,N…]", "the bonus schemes (default all)", {{12, "edShemCard"}}},
        {"round",
         K::Number,
         "N",
         "the decimals the discount percent is rounded to, 0 to 5 (default 1)",
         {{5, "spnedtDscntRound1"}, {6, "spnedtDscntRound2"}},
         nullptr,
         {},
         "",
         0,
         5},
        {"order",
         K::Choice,
         "ORDER",
         "the cards by number, or grouped by bonus scheme (default number)",
         {{4, "RG_CrdOrderBy_Rep3"}},
         nullptr,
         kOrderChoices,
         "an order of the cards"},
        {"card-kind",
         K::Choice,
         "KIND",
         "the chosen cards the register lists (default issued)",
         {{7, "CmBoxTypeCard"}},
         nullptr,
         kCardKindChoices,
         "a card kind"},
        {"inn", K::Flag, "", "the client's INN column", {{7, "chkShowINN"}}},
        {"fax",
         K::Flag,
         "",
         "the client's fax column",
         {{7, "chbCardRegisterShowFAX"}, {11, "chbNotServedCardsShowFax"}}},
    };
}

// Example: {3, 5, 9} gives "3, 5 and 9", {4} gives "4", and no entries give empty text.
std::string JoinedEntries(const std::vector<int>& entries) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i)
        out += (i == 0 ? "" : i + 1 == entries.size() ? " and " : ", ") + std::to_string(entries[i]);
    return out;
}

}  // namespace

const std::vector<TCardReportOption>& CardReportOptions() {
    // Allocated once and never freed, so returned references stay valid even during static
    // destruction.
    static const auto* options = new std::vector<TCardReportOption>(MakeOptions());
    return *options;
}

const TCardReportOption* FindCardReportOption(std::string_view word) {
    for (const TCardReportOption& o : CardReportOptions())
        if (word == o.Word) return &o;
    return nullptr;
}

// Null when the option has no place on the entry.
const TCardOptionPlace* CardOptionPlace(const TCardReportOption& option, int entry) {
    for (const TCardOptionPlace& p : option.Places)
        if (p.Entry == entry) return &p;
    return nullptr;
}

// Example: "discount" gives "5 and 12"; "service-detail" gives "3, 5 and 9".
std::string CardOptionEntries(const TCardReportOption& option) {
    std::vector<int> entries;
    for (const TCardOptionPlace& p : option.Places) entries.push_back(p.Entry);
    return JoinedEntries(entries);
}

// Example: entry 7 gives "--card-kind, --inn, --fax" in table order; an entry that no option names
// gives "none".
std::string CardOptionsOfEntry(int entry) {
    std::string out;
    for (const TCardReportOption& o : CardReportOptions())
        if (CardOptionPlace(o, entry)) out += (out.empty() ? "--" : ", --") + std::string(o.Word);
    return out.empty() ? "none" : out;
}

// All six kinds, "all-other" included.
std::span<const TCardOptionChoice> CardPosChoices() { return kPosChoices; }

// Trimmed and case-insensitive; "all-other" is found too, with Item -1.
const TCardOptionChoice* FindCardPosChoice(std::string_view word) {
    for (const TCardOptionChoice& c : kPosChoices)
        if (rtl::SameText(rtl::Trim(word), c.Word)) return &c;
    return nullptr;
}

// With windowOnly, kinds with a negative Item are dropped, leaving "all, own-emitent, own-filial,
// other-filials, other-emitents".
std::string CardPosChoiceWords(bool windowOnly) {
    std::string out;
    for (const TCardOptionChoice& c : kPosChoices)
        if (!windowOnly || c.Item >= 0) out += (out.empty() ? "" : ", ") + std::string(c.Word);
    return out;
}

std::span<const TCardOptionChoice> CardOptionChoices(const TCardReportOption& option) {
    // An option with no choices of its own gets the service-point list.
    return option.Choices.empty() ? std::span<const TCardOptionChoice>(kPosChoices) : option.Choices;
}

const TCardOptionChoice* FindCardChoice(const TCardReportOption& option, std::string_view word) {
    for (const TCardOptionChoice& c : CardOptionChoices(option))
        if (rtl::SameText(rtl::Trim(word), c.Word)) return &c;
    return nullptr;
}

// Example: "order" gives "number, scheme" either way, since both items are non-negative.
std::string CardChoiceWords(const TCardReportOption& option, bool windowOnly) {
    std::string out;
    for (const TCardOptionChoice& c : CardOptionChoices(option))
        if (!windowOnly || c.Item >= 0) out += (out.empty() ? "" : ", ") + std::string(c.Word);
    return out;
}

// Example for "round": " 3 " sets value 3 and returns empty text. "6" or "3x" return the error and
// leave value unchanged. The message quotes the text untrimmed. Empty text is caught by t.empty(),
// because strtol then leaves end at the terminator.
std::string ReadCardNumber(const TCardReportOption& option, const std::string& text, int& value) {
    const std::string t = rtl::Trim(text);
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || *end || n < option.Min || n > option.Max)
        return "\"" + text + "\" is not a whole number from " + std::to_string(option.Min) + " to " +
               std::to_string(option.Max);
    value = static_cast<int>(n);
    return {};
}

std::string ReadPercentRange(const std::string& text, double& from, double& to) {
    // Splits at the first dash. "-5-10" therefore has an empty FROM and is refused. Text without a
    // dash, such as "20", leaves both halves empty.
    const std::size_t dash = text.find('-');
    const std::string lo = dash == std::string::npos ? "" : rtl::Trim(text.substr(0, dash)),
                      hi = dash == std::string::npos ? "" : rtl::Trim(text.substr(dash + 1));
    char* e1 = nullptr;
    char* e2 = nullptr;
    // from and to are written even when an error is returned; empty halves parse as 0.
    from = std::strtod(lo.c_str(), &e1);
    to = std::strtod(hi.c_str(), &e2);
    if (lo.empty() || hi.empty() || *e1 || *e2 || from < 0 || to > 100)
        return "\"" + text + "\" is not a range FROM-TO of percents between 0 and 100";
    // "50-50" is refused here, and so is "nan-nan", since a comparison with NaN is false.
    if (!(from < to)) return "\"" + text + "\": the range must begin below its end";
    return {};
}
