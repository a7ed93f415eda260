// What the tests of the card reports over the demo database share: the report's cards
// sent to the server as the window sends them, SQL over their servicings to hold the
// reports against, the window's protocol of making a report, and the sheets of the
// written workbooks as the independent reader saw them.
#pragma once

#include "ComUnits/uParams.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "server/Packages.h"
#include "vcl/ScriptedUI.h"

#include "FormReposit/ReportTestSupport.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace cardreports {

// The rows of a built sheet as the independent reader saw them, found by their texts.
struct TSheetRows {
    xltest::TReadBack Book;
    std::string Sheet;
    int Last = 0;

    const xltest::TReadBack::TCellFact& Cell(const std::string& col, int row) const {
        return Book.Cell(Sheet + "!" + col + std::to_string(row));
    }
    std::string Text(const std::string& col, int row) const { return Cell(col, row).Value; }
    double Number(const std::string& col, int row) const {
        const auto& c = Cell(col, row);
        return c.Type == "n" ? std::stod(c.Value) : 0.0;
    }
    // Rows whose column holds a value of the type (n, s, d), between two rows.
    std::vector<int> Rows(const std::string& col, const std::string& type, int from, int to) const {
        std::vector<int> rows;
        for (int r = from; r <= to; ++r)
            if (Cell(col, r).Type == type) rows.push_back(r);
        return rows;
    }
    // The first row at or after `from` whose column starts with the text.
    int Find(const std::string& col, const std::string& prefix, int from = 1) const {
        for (int r = from; r <= Last; ++r)
            if (Text(col, r).rfind(prefix, 0) == 0) return r;
        return 0;
    }
    bool Hidden(const std::string& col) const {
        auto it = Book.Widths.find(Sheet + "!" + col);
        return it != Book.Widths.end() && it->second == "hidden";
    }
};

// Checks the workbook strictly and reads the sheet back.
inline TSheetRows ReadSheet(const std::string& file, const std::string& sheet) {
    xltest::ExpectValidWorkbook(file);
    TSheetRows rows{xltest::ReadBack(file), sheet, 0};
    for (const auto& [ref, fact] : rows.Book.Cells) {
        if (ref.rfind(sheet + "!", 0) != 0) continue;
        std::string cell = ref.substr(sheet.size() + 1);
        std::size_t digit = cell.find_first_of("0123456789");
        rows.Last = std::max(rows.Last, std::stoi(cell.substr(digit)));
    }
    return rows;
}

class TCardReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::FormatSettings().DecimalSeparator = ',';
        session = reporttest::Session(owner.c);
        params.CreateParam(ptBoolean, "ISGroup")->SetAsBoolean(false);
        params.CreateParam(ptBoolean, "SRVDetail")->SetAsBoolean(false);
        params.CreateParam(ptBoolean, "SUMAmount")->SetAsBoolean(true);
        params.CreateParam(ptBoolean, "BNSDetail")->SetAsBoolean(false);
        params.CreateParam(ptString, "AllowPOSType")->SetAsString("ALL");
        params.CreateParam(ptInteger, "DSCNTRound")->SetAsInteger(1);
    }
    void TearDown() override { rtl::FormatSettings().DecimalSeparator = '.'; }

    ora::TOraStoredProc* Proc(ora::TOraSession* s, const std::string& name) {
        auto* p = vcl::Create<ora::TOraStoredProc>(owner.c);
        p->SetSession(s);
        p->SetStoredProcName(name);
        return p;
    }
    // The report's cards into the server's temporary list, as the window sends them.
    void SendCards(const std::vector<long long>& cards, ora::TOraSession* s = nullptr) {
        s = s ? s : session;
        reporttest::Exec(s,
                         std::string("DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = '") + server::kReportCardsType + "'");
        auto* ins = Proc(s, "RUV.RUV_REPORT_TEMP_PACK.INS_X$ARRAY");
        for (long long card : cards) {
            ins->ParamByName("PNAME").SetAsString(std::to_string(card));
            ins->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
            ins->ExecProc();
        }
        cardNumbers = cards;
        cardList.clear();
        for (long long c : cards) cardList += (cardList.empty() ? "" : ",") + std::to_string(c);
    }
    // The first cards (by number) with servicings in the period, and with written-off
    // bonuses when asked.
    std::vector<long long> Cards(int count, bool withWriteOffs = false, ora::TOraSession* s = nullptr) {
        auto st = (s ? s : session)
                      ->Connection()
                      .Prepare(std::string("SELECT DISTINCT c.NAME FROM CARD c JOIN SERVICING t ON t.ID_CARD = "
                                           "c.ID_CARD WHERE t.DATEOF >= ?1 AND "
                                           "t.DATEOF <= ?2") +
                               (withWriteOffs ? " AND EXISTS (SELECT 1 FROM WRITTEN_BONUS w WHERE w.ID_CARD = "
                                                "c.ID_CARD AND w.DATE_OF >= ?1 AND "
                                                "w.DATE_OF <= ?2)"
                                              : "") +
                               " ORDER BY c.NAME LIMIT " + std::to_string(count));
        st->Bind(1, begin.Value());
        st->Bind(2, end.Value());
        std::vector<long long> out;
        while (st->Step()) out.push_back(st->ColumnInt(0));
        return out;
    }
    // SQL over the chosen cards' servicings in the period (servicing t, card c, point
    // p, service s).
    double Servicings(const std::string& what, const std::string& condition = "1 = 1", ora::TOraSession* s = nullptr) {
        auto st =
            (s ? s : session)
                ->Connection()
                .Prepare(
                    "SELECT " + what +
                    " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN POS p ON p.ID_POS = t.ID_POS JOIN "
                    "SERVICE s ON s.ID_SERVICE = t.ID_SERVICE WHERE c.NAME IN (" +
                    cardList + ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND " + condition);
        st->Bind(1, begin.Value());
        st->Bind(2, end.Value());
        st->Step();
        return st->ColumnFloat(0);
    }
    double WriteOffs(const std::string& what, const std::string& condition = "1 = 1") {
        auto st = session->Connection().Prepare(
            "SELECT " + what + " FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD WHERE c.NAME IN (" +
            cardList + ") AND w.DATE_OF >= ?1 AND w.DATE_OF <= ?2 AND " + condition);
        st->Bind(1, begin.Value());
        st->Bind(2, end.Value());
        st->Step();
        return st->ColumnFloat(0);
    }
    // A window check box or number the report reads, for a run without the window.
    void Option(const std::string& control, bool on) {
        if (TMyParam* p = params.FindParam(control))
            p->SetAsBoolean(on);
        else
            params.CreateParam(ptBoolean, control)->SetAsBoolean(on);
    }

    // The window's protocol: made, flags, parameters, title, period, Execute.
    template <class T>
    reporttest::TModulePtr<T> Run(const std::function<void(T&)>& flags = {}, ora::TOraSession* s = nullptr) {
        reporttest::TModulePtr<T> dm(vcl::Create<T>(nullptr, s ? s : session, "RUV"));
        if (flags) flags(*dm);
        dm->Params = &params;
        dm->SetTitle("Отчет (" + TranslateAplText(rstr_ClientCards) + ")");
        dm->SetPeriod(begin, end);
        dm->Execute();
        return dm;
    }
    template <class T>
    std::string Save(T& dm, const std::string& name) {
        const char* keep = std::getenv("CR_KEEP_REPORTS");
        const std::string file = (keep ? std::string(keep) + "/" : out.Path()) + name;
        EXPECT_TRUE(dm.SaveToFile(file));
        return file;
    }

    vcl::TScriptedUI ui;
    reporttest::TOwner owner;
    ora::TOraSession* session = nullptr;
    TMyParams params;
    TTempFolder out;
    std::string cardList;
    std::vector<long long> cardNumbers;
    // The report's period (March unless a test chooses another).
    rtl::TDateTime begin = rtl::EncodeDate(2025, 3, 1);
    rtl::TDateTime end = rtl::TDateTime(rtl::EncodeDate(2025, 3, 31).Value() + (86399.0 / 86400.0));
};

}  // namespace cardreports
