/*
 * Fills a new database with reproducible demo data: service points and terminals, a price
 * catalogue, clients, cards and card groups, and servicings with bonus accruals and write-offs,
 * then a loyalty programme and company fleets. TBuilder runs the phases in a fixed order inside
 * one transaction. Earlier phases leave terminals, prices, card states and the issued-card list in
 * its members for later phases to read. All randomness comes from TRandom seeded from the options;
 * the last two phases draw from streams of their own. MakeDemoDatabase validates the options, then
 * builds either on a server or into a temporary file that is renamed into place only on success.
 */
#include "server/DemoData.h"

#include "server/DemoNames.h"
#include "server/Schema.h"

#include "ora/Engine.h"
#include "ora/OraError.h"
#include "ora/Translator.h"
#include "rtl/DateTime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

namespace server {

namespace {

// splitmix64: the same numbers from the same seed on every machine.
class TRandom {
public:
    // The seed is mixed first, so neighbouring seeds give unrelated streams.
    explicit TRandom(std::uint64_t seed) : state_(Mix(seed ^ 0x5DEECE66Dull)) {}
    // Advances the state by a fixed step and returns the mixed state, so a given seed always
    // yields the same sequence.
    std::uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
    // Reduces by modulo, so n must be positive (0 would divide by zero); the result lies in [0,
    // n).
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // Keeps the top 53 bits and scales them by 2^-53, giving a double in [0, 1) that is exactly
    // representable.
    double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // True with probability p: Chance(0.4) holds when Real() is below 0.4.
    bool Chance(double p) { return Real() < p; }
    // A uniform choice from a non-empty span, drawn with Below on its size.
    template <class T>
    const T& Pick(std::span<const T> items) { return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))]; }

private:
    // Mixes all 64 bits; it scrambles the seed once and turns each state into an output.
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// Rounds to two decimals: 1.234 becomes 123.4, then 123, then 1.23.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// n random decimal digits, leading zeros allowed; used for INNs, telephones and passport numbers.
std::string Digits(TRandom& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.Below(10));
    return s;
}

struct TPerson {
    std::string Full, Short;
};

// 40% of people are female: their surname gets the ending "а", and the first name and patronymic
// come from the female lists. Full holds surname, first name and patronymic; Short holds the
// surname and two initials, each followed by a period.
TPerson Person(TRandom& r) {
    const bool female = r.Chance(0.4);
    std::string surname = r.Pick(demo::Surnames());
    if (female) surname += "а";
    const std::string first = female ? r.Pick(demo::FemaleFirstNames()) : r.Pick(demo::MaleFirstNames());
    const std::string patr = female ? r.Pick(demo::FemalePatronymics()) : r.Pick(demo::MalePatronymics());
    // Initials: the first letter of a Cyrillic name is two bytes.
    return {surname + " " + first + " " + patr, surname + " " + first.substr(0, 2) + ". " + patr.substr(0, 2) + "."};
}

// City, street and a house number from 1 to 120.
std::string Address(TRandom& r) {
    return std::string(r.Pick(demo::Cities())) + ", " + r.Pick(demo::Streets()) + ", д. " + std::to_string(1 + r.Below(120));
}

// Running state of one card in the main stream, indexed by card id minus one. Client 0 with State
// 100 marks a card not issued. Scheme indexes kSchemes from 1. Balance is the bonus balance after
// the last servicing or write-off. MonthStart is the balance when the card was first served in
// Month, a 0-based month.
struct TCardState {
    long long Name = 0;
    int Client = 0;  // 0: not issued
    int Scheme = 1;
    int State = 1;
    double Balance = 0, MonthStart = 0;
    int Month = 0;
};

// One bonus scheme. Bonus and Discount are percentages. MaxBonus caps the card's balance, and 0
// means no cap. FuelOnly limits the discount to fuel.
struct TScheme {
    int Id;
    const char* Name;
    const char* Description;
    double Bonus, Discount, MaxBonus;
    bool FuelOnly;
};

// The loyalty programme's scheme and the first of its card numbers' series.
constexpr int kLoyaltyScheme = 6;
// Each card-number series leaves room for 10^10 numbers: main cards use the lowest series, the
// loyalty cards the next and the fleets the one after.
constexpr long long kLoyaltyCards = 7826020000000000LL;

// The order must match Id, because cards look up their scheme as kSchemes[Scheme - 1]. Scheme 6 is
// not listed here; LoyaltyProgramme inserts it itself.
const TScheme kSchemes[] = {
    {1, "Стандарт", "Бонус 1% от суммы покупки", 1, 0, 5000, false},
    {2, "Серебряная", "Бонус 2% и скидка 2%", 2, 2, 10000, false},
    {3, "Золотая", "Бонус 3% и скидка 3%, учитывается бонус прошлого месяца", 3, 3, 20000, false},
    {4, "Корпоративная", "Скидка 5% без бонусов", 0, 5, 0, false},
    {5, "Топливная", "Скидка 4% на топливо", 0, 4, 0, true},
};

// Holds the connection, the options and the main random stream and builds the whole database in
// Run. The phases pass data to each other only through the members at the end of the class.
class TBuilder {
public:
    TBuilder(ora::IEngineConnection& db, const TDemoOptions& o, const TDemoProgress& p)
        : db_(db), o_(o), progress_(p), r_(o.Seed) {}

    // The phase order carries data. Emitents fills terminals_, Catalogue fills prices_ and oil_,
    // Clients fills clients_ and the name lists, and CardsAndGroups fills cards_ and active_.
    // Servicings then updates the card balances that SaveCards writes. LoyaltyProgramme numbers
    // its rows from the main counts.
    TDemoSummary Run() {
        // One transaction: a load that fails leaves no table behind on a server.
        db_.Begin();
        CreateSchema(db_, o_.Schema);
        Emitents();
        Catalogue();
        Clients();
        CardsAndGroups();
        Servicings();
        SaveCards();
        LoyaltyProgramme();
        // After the loyalty programme: the fleets take the numbers after every one made.
        Fleets();
        // Indexes are made once all rows are in; progress reports 0 of 1 before them and 1 of 1
        // after the commit.
        Step("indexes", 0, 1);
        CreateIndexes(db_);
        db_.Commit();
        Step("indexes", 1, 1);
        return summary_;
    }

private:
    // The progress callback is optional, and an empty one is skipped.
    void Step(const std::string& phase, long long done, long long total) {
        if (progress_) progress_(phase, done, total);
    }
    // Every statement text passes through ServerSqlFor for the connection's engine before it is
    // prepared.
    std::unique_ptr<ora::IEngineStatement> Prep(const char* sql) { return db_.Prepare(ora::ServerSqlFor(db_, sql)); }
    static void Add(ora::IEngineBulkLoad& load, std::initializer_list<rtl::Variant> values) {
        load.AddRow(std::span<const rtl::Variant>(values.begin(), values.size()));
    }
    // Reuses one prepared statement: Reset clears the last execution, values bind to ?1, ?2 and so
    // on in list order, and Step runs it once. A braced list's elements are evaluated left to
    // right, so random draws written inside a call's list happen in a fixed order.
    static void Run(ora::IEngineStatement& st, std::initializer_list<rtl::Variant> values) {
        st.Reset();
        int i = 1;
        for (const rtl::Variant& v : values) st.Bind(i++, v);
        st.Step();
    }

    // Emitents, filials, users and the firm name come from one fixed script. Then 36 service
    // points each get an emitent (1 with 60% odds, 2 and 3 with 20% each) and a filial of that
    // emitent: 1–3 for emitent 1, 4 for emitent 2 and 5 for emitent 3.
    void Emitents() {
        ora::ExecServerScript(db_, 
            "INSERT INTO EMITENT VALUES"
            " (1, 12, 'Карт-Сервис', 'ООО «Карт-Сервис»', 1, 1, 'г. Москва, ул. Тверская, д. 7', '7701234567', '770101001',"
            "  '84951234567', '044525225', '40702810400000012345'),"
            " (2, 27, 'Северная нефть', 'АО «Северная нефть»', 0, 0, 'г. Санкт-Петербург, Невский пр., д. 30', '7801234568',"
            "  '780101001', '88121234567', '044030653', '40702810500000054321'),"
            " (3, 41, 'Топливная компания Юг', 'ООО «Топливная компания Юг»', 0, 0, 'г. Краснодар, ул. Красная, д. 12',"
            "  '2301234569', '230101001', '88612345678', '040349602', '40702810600000067890');"
            "INSERT INTO FILIAL VALUES (1, 1, 'Центральный филиал', 'г. Москва'), (2, 1, 'Северо-Западный филиал',"
            " 'г. Санкт-Петербург'), (3, 1, 'Приволжский филиал', 'г. Нижний Новгород'), (4, 2, 'Филиал «Ладога»',"
            " 'г. Великий Новгород'), (5, 3, 'Филиал «Кубань»', 'г. Краснодар');"
            "INSERT INTO USERS VALUES ('RUV', 'Администратор отчётов', 'admin@card-service.example'),"
            " ('OPERATOR', 'Смирнова Анна Петровна', 'operator@card-service.example');"
            "UPDATE PARAMS SET VALUE = 'ООО «Карт-Сервис»' WHERE NAME = 'FIRM_NAME';");
        auto pos = Prep("INSERT INTO POS VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        auto term = Prep("INSERT INTO TERMINAL VALUES (?1, ?2, ?3)");
        const int points = 36;
        for (int i = 1; i <= points; ++i) {
            const double p = r_.Real();
            const int emitent = p < 0.6 ? 1 : (p < 0.8 ? 2 : 3);
            const int filial = emitent == 1 ? 1 + r_.Below(3) : (emitent == 2 ? 4 : 5);
            // Station numbers step by seven, from 107 for point 1 to 352 for point 36.
            const int number = 100 + i * 7;
            const std::string address = Address(r_);
            const std::string name = "АЗС №" + std::to_string(number);
            Run(*pos, {i, name, name + ", " + address, address, emitent, filial, filial, "АЗС" + std::to_string(number)});
            // Two or three terminals per point. Terminal ids run 1, 2, 3 and so on across all
            // points, and the terminal's third column is 10000 plus its id. terminals_ keeps
            // (point, id) pairs for the servicings.
            const int terminals = 2 + r_.Below(2);
            for (int k = 0; k < terminals; ++k) {
                terminals_.push_back({i, static_cast<int>(terminals_.size()) + 1});
                Run(*term, {static_cast<int>(terminals_.size()), i, 10000 + static_cast<int>(terminals_.size())});
            }
        }
        summary_.ServicePoints = points;
    }

    // Makes twelve monthly PRICE rows per seed service, starting from the seed price, each month's
    // price up to 1.5% above the last. prices_ keeps the same rounded values as the table, so each
    // servicing charges exactly the catalogue price of its month. oil_ marks services of type
    // "oil", which the servicings treat as fuel.
    void Catalogue() {
        auto svc = Prep("INSERT INTO SERVICE VALUES (?1, ?2, ?3, ?4, ?5)");
        auto price = Prep("INSERT INTO PRICE VALUES (?1, ?2, NULL, ?3, ?4)");
        auto scheme = Prep("INSERT INTO BONUS_SCHEME VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        for (const TScheme& s : kSchemes) Run(*scheme, {s.Id, s.Name, s.Description, s.Bonus, s.Discount, s.MaxBonus});
        int id = 0, priceId = 0;
        for (const demo::TServiceSeed& s : demo::Services()) {
            ++id;
            Run(*svc, {id, s.Code, s.Name, s.Type, s.Unit});
            double p = s.Price;
            std::array<double, 12> months{};
            for (int m = 0; m < 12; ++m) {
                months[static_cast<std::size_t>(m)] = Round2(p);
                Run(*price, {++priceId, id, rtl::EncodeDate(2025, m + 1, 1).Value(), Round2(p)});
                // A price of 60.00 with Real() at 0.4 grows by 0.6%, to 60.36 once rounded.
                p *= 1.0 + r_.Real() * 0.015;
            }
            prices_.push_back(months);
            oil_.push_back(std::string(s.Type) == "oil");
        }
    }

    // One client per three cards, at least one (1000 cards give 333). 30% are firms with a
    // 10-digit INN and a contract description; the rest are people with a 12-digit INN and a
    // passport number. Optional fields bind as Null. firm_ and clientNames_ are indexed by client
    // id minus one for SaveCards.
    void Clients() {
        clients_ = std::max(1, o_.Cards / 3);
        auto ins = Prep("INSERT INTO CLIENT (ID, WHO, NAME, IN_WORK, E_MAIL, ADDRESS, PHONE, FAX, VATNUMBER, PASSPORT,"
                        " DESCRIPTION, EXT_INFO, FIELD_FOR_FIND, ID_EMITENT, DATE_REG) VALUES"
                        " (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 1, ?14)");
        for (int id = 1; id <= clients_; ++id) {
            const bool firm = r_.Chance(0.3);
            std::string name, inn, passport, description;
            if (firm) {
                const std::string form = r_.Pick(demo::FirmForms());
                if (form == "ИП") name = "ИП " + Person(r_).Short;
                else name = form + " «" + r_.Pick(demo::FirmWords()) + "»";
                inn = Digits(r_, 10);
                description = "Договор № " + std::to_string(1000 + id) + " от " + std::to_string(1 + r_.Below(28)) + "." +
                              (r_.Chance(0.5) ? "03" : "09") + ".2023";
            } else {
                const TPerson p = Person(r_);
                name = p.Full;
                inn = Digits(r_, 12);
                passport = Digits(r_, 2) + " " + Digits(r_, 2) + " " + Digits(r_, 6);
            }
            firm_.push_back(firm);
            clientNames_.push_back(name);
            const rtl::Variant email = r_.Chance(0.8) ? rtl::Variant("client" + std::to_string(id) + "@mail.example")
                                                      : rtl::Variant::Null();
            Run(*ins, {id, firm ? 1 : 0, name, r_.Chance(0.9) ? 1 : 0, email, Address(r_), "8" + Digits(r_, 10),
                       firm && r_.Chance(0.5) ? rtl::Variant("8" + Digits(r_, 10)) : rtl::Variant::Null(), inn,
                       passport.empty() ? rtl::Variant::Null() : rtl::Variant(passport),
                       description.empty() ? rtl::Variant::Null() : rtl::Variant(description), rtl::Variant::Null(),
                       "[" + std::to_string(id) + "] " + name,
                       rtl::EncodeDate(2020 + r_.Below(5), 1 + r_.Below(12), 1 + r_.Below(28)).Value()});
            // Reports progress every thousand clients, with a final report after the loop.
            if (id % 1000 == 0) Step("clients", id, clients_);
        }
        summary_.Clients = clients_;
        Step("clients", clients_, clients_);
    }

    // Card i (0-based) gets id i + 1 and the next number of the main series. 8% stay unissued,
    // with state 100 and no client. Issued cards get state 1 (88%), 2 (5%), 3 (3%) or 4 (4%).
    // Their indexes go into active_, and only those cards are ever served.
    void CardsAndGroups() {
        cards_.resize(static_cast<std::size_t>(o_.Cards));
        for (int i = 0; i < o_.Cards; ++i) {
            TCardState& c = cards_[static_cast<std::size_t>(i)];
            c.Name = 7826010000000000LL + 1 + i;
            c.Scheme = 1 + r_.Below(5);
            if (r_.Chance(0.08)) {
                c.State = 100;
                continue;
            }
            c.Client = 1 + r_.Below(clients_);
            const double s = r_.Real();
            c.State = s < 0.88 ? 1 : (s < 0.93 ? 2 : (s < 0.96 ? 3 : 4));
            active_.push_back(i);
        }
        // Groups: each made of subgroups; half the issued cards sit in one subgroup, a few in two.
        const int groups = std::max(1, o_.Cards / 400);
        auto g = Prep("INSERT INTO CARD_SUPERGROUP VALUES (?1, ?2, ?3)");
        auto sg = Prep("INSERT INTO CARD_SUBGROUP VALUES (?1, ?2, ?3, ?4)");
        int subgroups = 0;
        for (int i = 1; i <= groups; ++i) {
            const auto names = demo::GroupNames();
            const std::string name = std::string(names[static_cast<std::size_t>((i - 1) % names.size())]) +
                                     (i > static_cast<int>(names.size()) ? " " + std::to_string(i) : "");
            Run(*g, {i, name, "Группа карт «" + name + "»"});
            const int n = 2 + r_.Below(3);
            for (int k = 0; k < n; ++k) {
                ++subgroups;
                const std::string sub = demo::SubgroupNames()[static_cast<std::size_t>((subgroups - 1) % demo::SubgroupNames().size())];
                Run(*sg, {subgroups, i, sub, name + ": " + sub});
            }
        }
        summary_.Groups = groups;
        summary_.Subgroups = subgroups;
        // OR IGNORE skips a row that conflicts with a table constraint instead of failing the
        // load.
        auto item = Prep("INSERT OR IGNORE INTO CARD_SUBGROUP_ITEM VALUES (?1, ?2, ?3)");
        auto hist = Prep("INSERT INTO CARD_GROUP_HISTORY VALUES (?1, ?2, ?3, ?4, ?5)");
        int historyId = 0;
        // Half the issued cards get a history: a first subgroup from any group, with no previous
        // one. In 30% of those there is a move 30 to 329 days later, recorded with its old
        // subgroup. Each gets a list entry for the subgroup it ends in, and 6% also get a second
        // entry ten days after joining.
        for (int idx : active_) {
            if (!r_.Chance(0.5)) continue;
            const int cardId = idx + 1;
            const int first = 1 + r_.Below(subgroups);
            const double joined = rtl::EncodeDate(2023 + r_.Below(2), 1 + r_.Below(12), 1 + r_.Below(28)).Value();
            int current = first;
            Run(*hist, {++historyId, cardId, first, rtl::Variant::Null(), joined});
            if (r_.Chance(0.3)) {
                current = 1 + r_.Below(subgroups);
                Run(*hist, {++historyId, cardId, current, first, joined + 30 + r_.Below(300)});
            }
            Run(*item, {current, cardId, joined});
            if (r_.Chance(0.06)) Run(*item, {1 + r_.Below(subgroups), cardId, joined + 10});
        }
    }

    // Writes m servicings through bulk loads. Each one picks a random issued card and terminal and
    // either fuel (80%) or another service. It computes price, scheme discount and bonus and
    // updates the card's balance in cards_. When the balance reaches 300 or more, 5% of servicings
    // also write some of it off.
    void Servicings() {
        const long long m = o_.Servicings;
        // Below(0) would divide by zero, so servicings without any issued card are refused up
        // front.
        if (m > 0 && active_.empty()) throw ora::EOraError("", "servicings need at least one issued card");
        auto trn = db_.BulkLoad("SERVICING", {"ID_TRN", "ID_CARD", "CLIENT_ID", "RUV_TYPE", "ID_POS", "ID_TERMINAL",
                                              "ID_SERVICE", "DATEOF", "AMOUNT", "BASE_PRICE", "BEFORE_PRICE",
                                              "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT",
                                              "DISCOUNT_PERCENT", "TYPE_DISCOUNT", "BONUS", "CURRENT_BONUS", "IS_IBS"});
        auto wb = db_.BulkLoad("WRITTEN_BONUS", {"ID", "ID_CARD", "DATE_OF", "ID_POS", "ID_TERMINAL", "BEFORE_BONUS",
                                                 "ADDED_BONUS", "CURRENT_BONUS", "BONUS_FOR_PRMES", "DISCONT_TYPE"});
        const double start = rtl::EncodeDate(2025, 1, 1).Value();
        const double span = 365.0;
        // Progress comes about 200 times in all: with m = 10,000 the step is 50.
        const long long step = std::max<long long>(1, m / 200);
        long long written = 0;
        for (long long i = 0; i < m; ++i) {
            // Times grow with i, so each card's bonus balance runs forward in time.
            const double when = start + span * (static_cast<double>(i) + r_.Real()) / static_cast<double>(m);
            // Zero-based month, used to index the service's twelve prices.
            const int month = rtl::MonthOf(rtl::TDateTime(when)) - 1;
            TCardState& c = cards_[static_cast<std::size_t>(active_[static_cast<std::size_t>(r_.Below(static_cast<int>(active_.size())))])];
            // A card's first servicing in a new month records its balance as MonthStart.
            if (month != c.Month) c.MonthStart = c.Balance, c.Month = month;
            const auto& t = terminals_[static_cast<std::size_t>(r_.Below(static_cast<int>(terminals_.size())))];
            const bool fuel = r_.Chance(0.8);
            int service;
            // Redraws until the service's kind matches fuel, so Services() must hold at least one
            // oil and one non-oil service or the loop never ends.
            do service = r_.Below(static_cast<int>(oil_.size()));
            while (oil_[static_cast<std::size_t>(service)] != fuel);
            // Fuel amounts run from 10 to 60 with two decimals; other services are 1 or 2 units.
            const double amount = fuel ? std::round((10 + r_.Real() * 50) * 100) / 100 : 1 + r_.Below(2);
            const double price = prices_[static_cast<std::size_t>(service)][static_cast<std::size_t>(month)];
            const TScheme& s = kSchemes[c.Scheme - 1];
            // A fuel-only scheme gives no discount on other services.
            const double percent = (s.FuelOnly && !fuel) ? 0.0 : s.Discount;
            const double before = Round2(amount * price);
            const double after = Round2(before * (1 - percent / 100));
            double bonus = Round2(after * s.Bonus / 100);
            // The bonus is cut so the balance never passes MaxBonus: with the 5000 cap, a balance
            // of 4990 and a bonus of 15, the bonus becomes 10.
            if (s.MaxBonus > 0 && c.Balance + bonus > s.MaxBonus) bonus = std::max(0.0, Round2(s.MaxBonus - c.Balance));
            c.Balance = Round2(c.Balance + bonus);
            // &c - cards_.data() recovers the card's index, so ID_CARD is index + 1, as in
            // SaveCards. The row holds unit and total prices before and after the discount, the
            // discount amount and percent, the bonus and the balance after it.
            Add(*trn, {i + 1, static_cast<long long>(&c - cards_.data()) + 1, c.Client, c.Scheme, t.first, t.second,
                       service + 1, when, amount, price, price, before, Round2(price * (1 - percent / 100)), after,
                       Round2(before - after), percent, "%", bonus, c.Balance, fuel ? 0 : 1});
            // A write-off takes between 100 and the whole balance, one minute after the servicing,
            // and records the month-start balance with it.
            if (c.Balance >= 300 && r_.Chance(0.05)) {
                const double off = Round2(100 + r_.Real() * (c.Balance - 100));
                const double was = c.Balance;
                c.Balance = Round2(c.Balance - off);
                Add(*wb, {++written, static_cast<long long>(&c - cards_.data()) + 1, when + 1.0 / 1440, t.first, t.second,
                          was, off, c.Balance, c.MonthStart, "Списание бонусов"});
            }
            if (i % step == 0) Step("servicings", i, m);
        }
        trn->Finish();
        wb->Finish();
        summary_.Servicings = m;
        summary_.WrittenBonuses = written;
        Step("servicings", m, m);
    }

    // Runs after Servicings, so each card row carries its final balance and month-start balance. A
    // firm's card names a freshly drawn driver as carrier, and a person's card names the client.
    // Unissued cards have no client, delivery date or carrier. BONUS_REMAINED is the room left
    // under the cap, which is 0 for schemes without one. Expiry falls on the last day of a random
    // month.
    void SaveCards() {
        auto ins = db_.BulkLoad("CARD", {"ID_CARD", "NAME", "CLIENT_ID", "RUV_TYPE", "ID_CARD_STATE", "MAX_BONUS",
                                         "CURRENT_BONUS", "OLD_BONUS", "BONUS_REMAINED", "DISCONT_PERCENT", "EXPIRY_DATE",
                                         "DATE_DELIVERY", "CARRIER", "DESCRIPTION", "E_MAIL"});
        const long long n = static_cast<long long>(cards_.size());
        for (long long i = 0; i < n; ++i) {
            const TCardState& c = cards_[static_cast<std::size_t>(i)];
            const TScheme& s = kSchemes[c.Scheme - 1];
            const bool issued = c.Client > 0;
            std::string carrier;
            if (issued)
                carrier = firm_[static_cast<std::size_t>(c.Client - 1)] ? Person(r_).Short
                                                                         : clientNames_[static_cast<std::size_t>(c.Client - 1)];
            if (carrier.size() > 80) carrier.resize(80);
            const int expiryYear = 2026 + r_.Below(3), expiryMonth = 1 + r_.Below(12);
            Add(*ins, {i + 1, c.Name, issued ? rtl::Variant(c.Client) : rtl::Variant::Null(), c.Scheme, c.State, s.MaxBonus,
                       c.Balance, c.MonthStart, std::max(0.0, Round2(s.MaxBonus - c.Balance)), s.Discount,
                       rtl::EncodeDate(expiryYear, expiryMonth, rtl::DaysInAMonth(expiryYear, expiryMonth)).Value(),
                       issued ? rtl::Variant(rtl::EncodeDate(2022 + r_.Below(4), 1 + r_.Below(12), 1 + r_.Below(28)).Value())
                              : rtl::Variant::Null(),
                       issued ? rtl::Variant(carrier) : rtl::Variant::Null(),
                       c.State == 3 ? rtl::Variant("Внесена в чёрный список по заявлению клиента")
                                    : (c.State == 4 ? rtl::Variant("Утеряна, выдана замена") : rtl::Variant::Null()),
                       rtl::Variant::Null()});
            // Reports progress every 5000 cards.
            if (i % 5000 == 0) Step("cards", i, n);
        }
        ins->Finish();
        summary_.Cards = static_cast<int>(n);
        Step("cards", n, n);
    }

    // Largest value of column in table, or 0 for an empty table, so new ids continue after
    // whatever earlier phases wrote.
    long long MaxId(const char* table, const char* column) {
        auto st = db_.Prepare((std::string("SELECT coalesce(max(") + column + "), 0) FROM " + table).c_str());
        st->Step();
        return st->ColumnInt(0);
    }

    // Fleets: firms whose cards the card register, the group history and the list of
    // unserved cards are about. Made after everything above from a random stream of its
    // own, with numbers after the largest ones already made, so every row above stays as
    // it is. One fleet for every 500 cards (at least two), each a firm with its INN, fax
    // and telephone (one fleet in three no longer in work), with six cards under one card
    // group: three in work, one blocked, one black-listed and one lost (the last three
    // served only until the month they stopped), and one card of its stock not issued.
    // The cards move between the group's subgroups through 2025 (the moves kept in the
    // group history, the last one in the subgroup lists); a card in work is served in
    // about two months of three, so each month has cards without servicings; one card of
    // each fleet expired in 2025.
    void Fleets() {
        // XOR with a constant gives a stream apart from r_, so no draw here shifts the main
        // stream.
        TRandom r(o_.Seed ^ 0x464C45455453ull);
        // 1000 cards give 2 fleets, and 5000 give 10.
        const int fleets = std::max(2, o_.Cards / 500);
        std::vector<std::pair<int, int>> subgroups;  // (subgroup, group)
        {
            // Subgroups are read back in id order, so the same seed picks the same ones.
            auto st = db_.Prepare("SELECT ID_SUBGROUP, ID_SUPERGROUP FROM CARD_SUBGROUP ORDER BY ID_SUBGROUP");
            while (st->Step())
                subgroups.emplace_back(static_cast<int>(st->ColumnInt(0)), static_cast<int>(st->ColumnInt(1)));
        }
        auto client = Prep(
            "INSERT INTO CLIENT (ID, WHO, NAME, IN_WORK, E_MAIL, ADDRESS, PHONE, FAX, VATNUMBER, PASSPORT,"
            " DESCRIPTION, EXT_INFO, FIELD_FOR_FIND, ID_EMITENT, DATE_REG) VALUES"
            " (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, ?9, NULL, ?10, 1, ?11)");
        auto card = Prep(
            "INSERT INTO CARD (ID_CARD, NAME, CLIENT_ID, RUV_TYPE, ID_CARD_STATE, MAX_BONUS, CURRENT_BONUS,"
            " OLD_BONUS, BONUS_REMAINED, DISCONT_PERCENT, EXPIRY_DATE, DATE_DELIVERY, CARRIER, DESCRIPTION,"
            " E_MAIL) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, NULL)");
        auto trn = Prep(
            "INSERT INTO SERVICING VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
            " ?16, ?17, ?18, ?19, ?20)");
        auto item = Prep("INSERT INTO CARD_SUBGROUP_ITEM VALUES (?1, ?2, ?3)");
        auto hist = Prep("INSERT INTO CARD_GROUP_HISTORY VALUES (?1, ?2, ?3, ?4, ?5)");
        // Ids continue after the largest already in each table, loyalty rows included.
        long long clientId = MaxId("CLIENT", "ID"), cardId = MaxId("CARD", "ID_CARD"),
                  trnId = MaxId("SERVICING", "ID_TRN"), historyId = MaxId("CARD_GROUP_HISTORY", "ID");
        long long number = 7826030000000000LL;
        // The states of the six issued cards in order: three in work, then 2, 3 and 4. The seventh
        // card (k = 6) is stock, with state 100.
        const int states[] = {1, 1, 1, 2, 3, 4};
        int made = 0;
        for (int f = 0; f < fleets; ++f) {
            const std::string name =
                std::string(f % 2 ? "АО" : "ООО") + " «" + r.Pick(demo::FirmWords()) + "-Автопарк»";
            ++clientId;
            const bool inWork = f % 3 != 2;
            Run(*client, {clientId, name, inWork ? 1 : 0, "fleet" + std::to_string(clientId) + "@mail.example",
                          Address(r), "8" + Digits(r, 10), "8" + Digits(r, 10), Digits(r, 10),
                          "Договор на обслуживание автопарка № " + std::to_string(500 + f),
                          "[" + std::to_string(clientId) + "] " + name,
                          rtl::EncodeDate(2021 + r.Below(3), 1 + r.Below(12), 1 + r.Below(28)).Value()});
            // One group: the fleet's cards move among its subgroups (a group has two or more).
            const int group =
                subgroups.empty()
                    ? 0
                    : subgroups[static_cast<std::size_t>(r.Below(static_cast<int>(subgroups.size())))].second;
            std::vector<int> own;
            for (const auto& [sub, g] : subgroups)
                if (g == group) own.push_back(sub);
            // Scheme 4 or 2 with equal odds; s supplies the discount, bonus and cap for every card
            // of the fleet.
            const int scheme = r.Chance(0.5) ? 4 : 2;
            const TScheme& s = kSchemes[scheme - 1];
            // Index, from 0 to 5, of the issued card that expires within the year.
            const int expired = r.Below(6);
            for (int k = 0; k < 7; ++k) {
                const bool issued = k < 6;
                const int state = issued ? states[k] : 100;
                // The month the card stopped being served (blocked, black-listed, lost).
                const int stopped = state == 1 ? 13 : 3 + r.Below(7);
                ++cardId;
                double balance = 0, monthStart = 0;
                // Fleet servicings are made only when the options ask for servicings at all.
                if (issued && o_.Servicings > 0) {
                    for (int m = 1; m < stopped && m <= 12; ++m) {
                        // A card in work skips a month with 35% odds.
                        if (state == 1 && !r.Chance(0.65)) continue;
                        monthStart = balance;
                        const int days = rtl::DaysInAMonth(2025, m);
                        // One to four servicings in a month at random times, sorted so the balance
                        // runs forward.
                        std::vector<double> times(static_cast<std::size_t>(1 + r.Below(4)));
                        for (double& t : times) t = rtl::EncodeDate(2025, m, 1).Value() + days * r.Real();
                        std::sort(times.begin(), times.end());
                        for (double when : times) {
                            const auto& t =
                                terminals_[static_cast<std::size_t>(r.Below(static_cast<int>(terminals_.size())))];
                            const bool fuel = r.Chance(0.9);
                            int service;
                            do service = r.Below(static_cast<int>(oil_.size()));
                            while (oil_[static_cast<std::size_t>(service)] != fuel);
                            const double amount = fuel ? std::round((30 + r.Real() * 60) * 100) / 100 : 1 + r.Below(3);
                            const double price =
                                prices_[static_cast<std::size_t>(service)][static_cast<std::size_t>(m - 1)];
                            const double before = Round2(amount * price);
                            const double after = Round2(before * (1 - s.Discount / 100));
                            double bonus = Round2(after * s.Bonus / 100);
                            if (s.MaxBonus > 0 && balance + bonus > s.MaxBonus)
                                bonus = std::max(0.0, Round2(s.MaxBonus - balance));
                            balance = Round2(balance + bonus);
                            Run(*trn, {++trnId,
                                       cardId,
                                       clientId,
                                       scheme,
                                       t.first,
                                       t.second,
                                       service + 1,
                                       when,
                                       amount,
                                       price,
                                       price,
                                       before,
                                       Round2(price * (1 - s.Discount / 100)),
                                       after,
                                       Round2(before - after),
                                       s.Discount,
                                       "%",
                                       bonus,
                                       balance,
                                       fuel ? 0 : 1});
                            ++summary_.Servicings;
                        }
                    }
                }
                // The expiring card ends in a month from February to October of the same year; the
                // others expire in one of the three following years.
                const int expiryYear = k == expired ? 2025 : 2026 + r.Below(3);
                const int expiryMonth = k == expired ? 2 + r.Below(9) : 1 + r.Below(12);
                const std::string driver = Person(r).Short;
                Run(*card,
                    {cardId, ++number, issued ? rtl::Variant(clientId) : rtl::Variant::Null(), scheme, state,
                     s.MaxBonus, balance, monthStart, std::max(0.0, Round2(s.MaxBonus - balance)), s.Discount,
                     rtl::EncodeDate(expiryYear, expiryMonth, rtl::DaysInAMonth(expiryYear, expiryMonth)).Value(),
                     issued ? rtl::Variant(rtl::EncodeDate(2024, 1 + r.Below(12), 1 + r.Below(28)).Value())
                            : rtl::Variant::Null(),
                     issued ? rtl::Variant(driver) : rtl::Variant::Null(),
                     state == 3
                         ? rtl::Variant("Внесена в чёрный список по заявлению клиента")
                         : (state == 4 ? rtl::Variant("Утеряна, выдана замена")
                                       : (issued ? rtl::Variant::Null() : rtl::Variant("Резерв автопарка " + name)))});
                ++made;
                // The stock card, and every card of a fleet without subgroups, gets no group
                // history.
                if (!issued || own.empty()) continue;
                // Joined the group in January, then moved one to three times through the year.
                int current = own[static_cast<std::size_t>(r.Below(static_cast<int>(own.size())))];
                double when = rtl::EncodeDate(2025, 1, 1 + r.Below(20)).Value();
                Run(*hist, {++historyId, cardId, current, rtl::Variant::Null(), when});
                const int moves = 1 + r.Below(3);
                // Each move goes to a different subgroup 20 to 119 days later, and a move reaching
                // the year's last day ends the moves. The size check also keeps the redraw loop
                // from spinning when the group has one subgroup.
                for (int m = 0; m < moves && own.size() > 1; ++m) {
                    int next;
                    do next = own[static_cast<std::size_t>(r.Below(static_cast<int>(own.size())))];
                    while (next == current);
                    when += 20 + r.Below(100);
                    if (when >= rtl::EncodeDate(2025, 12, 31).Value()) break;
                    Run(*hist, {++historyId, cardId, next, current, when});
                    current = next;
                }
                // The subgroup list records only the subgroup the card ended in.
                Run(*item, {current, cardId, when});
            }
        }
        // Fleet servicings were counted one by one above; the clients and cards are added here.
        summary_.Clients += fleets;
        summary_.Cards += made;
        Step("fleets", fleets, fleets);
    }

    // The loyalty programme, made after everything above from a random stream of its own,
    // so the rows above are the same with or without it: a scheme whose discount grows
    // with the card's turnover of the year (2.5 % from 15,000, 5 % from 40,000, 7.5 % from
    // 80,000) and earns 2 % in bonuses up to 1,500; a card on it for every hundred cards
    // (at least two), each with a client of its own whose telephone is a city number of
    // seven digits, a number of ten or eleven, or none; the cards' servicings through the
    // year, and bonuses written off at service points as payment, for a gift or expired.
    void LoyaltyProgramme() {
        // A stream of its own, as in Fleets.
        TRandom r(o_.Seed ^ 0x4C4F59414C5459ull);
        const double maxBonus = 1500, bonusPercent = 2;
        Run(*Prep("INSERT INTO BONUS_SCHEME VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
            {kLoyaltyScheme, "Накопительная",
             "Скидка растёт с оборотом за год: 2,5% от 15 000, 5% от 40 000, 7,5% от 80 000 руб.; бонус 2%",
             bonusPercent, 0, maxBonus});
        auto client = Prep(
            "INSERT INTO CLIENT (ID, WHO, NAME, IN_WORK, E_MAIL, ADDRESS, PHONE, FAX, VATNUMBER, PASSPORT,"
            " DESCRIPTION, EXT_INFO, FIELD_FOR_FIND, ID_EMITENT, DATE_REG) VALUES"
            " (?1, ?2, ?3, 1, ?4, ?5, ?6, NULL, ?7, NULL, ?8, NULL, ?9, 1, ?10)");
        auto card = Prep(
            "INSERT INTO CARD (ID_CARD, NAME, CLIENT_ID, RUV_TYPE, ID_CARD_STATE, MAX_BONUS, CURRENT_BONUS,"
            " OLD_BONUS, BONUS_REMAINED, DISCONT_PERCENT, EXPIRY_DATE, DATE_DELIVERY, CARRIER, DESCRIPTION,"
            " E_MAIL) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, NULL)");
        auto trn = Prep(
            "INSERT INTO SERVICING VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
            " ?16, ?17, ?18, ?19, ?20)");
        auto wb = Prep("INSERT INTO WRITTEN_BONUS VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        // One card per hundred cards, at least two: 1000 cards give 10.
        const int cards = std::max(2, o_.Cards / 100);
        // Servicing ids continue after the m made by Servicings, and write-off ids after its
        // count.
        long long trnId = o_.Servicings, writtenId = summary_.WrittenBonuses;
        const double start = rtl::EncodeDate(2025, 1, 1).Value();
        for (int i = 0; i < cards; ++i) {
            // Client and card ids follow the main stream's directly, which works only because no
            // fleet rows exist yet.
            const int clientId = clients_ + 1 + i;
            const long long cardId = static_cast<long long>(cards_.size()) + 1 + i;
            const bool firm = r.Chance(0.25);
            const TPerson person = Person(r);
            const std::string name = firm ? std::string("ООО «") + r.Pick(demo::FirmWords()) + "»" : person.Full;
            rtl::Variant phone = rtl::Variant::Null();
            // Telephones cycle through four forms by card: seven digits, 8 then ten digits, 9 then
            // nine digits, or Null.
            switch (i % 4) {
                case 0: phone = Digits(r, 7); break;
                case 1: phone = "8" + Digits(r, 10); break;
                case 2: phone = "9" + Digits(r, 9); break;
                default: break;
            }
            Run(*client, {clientId, firm ? 1 : 0, name, "loyal" + std::to_string(clientId) + "@mail.example",
                          Address(r), phone, Digits(r, firm ? 10 : 12), rtl::Variant("Участник программы лояльности"),
                          "[" + std::to_string(clientId) + "] " + name,
                          rtl::EncodeDate(2024, 1 + r.Below(12), 1 + r.Below(28)).Value()});
            // The year's servicings in time order; the level follows the turnover so far.
            std::vector<double> times(o_.Servicings > 0 ? static_cast<std::size_t>(36 + r.Below(25)) : 0);
            for (double& t : times) t = start + 365.0 * r.Real();
            std::sort(times.begin(), times.end());
            double turnover = 0, level = 0, balance = 0, monthStart = 0;
            int month = 0;
            for (double when : times) {
                const int m = rtl::MonthOf(rtl::TDateTime(when)) - 1;
                if (m != month) monthStart = balance, month = m;
                const auto& t = terminals_[static_cast<std::size_t>(r.Below(static_cast<int>(terminals_.size())))];
                const bool fuel = r.Chance(0.85);
                int service;
                do service = r.Below(static_cast<int>(oil_.size()));
                while (oil_[static_cast<std::size_t>(service)] != fuel);
                const double amount = fuel ? std::round((15 + r.Real() * 45) * 100) / 100 : 1 + r.Below(3);
                const double price = prices_[static_cast<std::size_t>(service)][static_cast<std::size_t>(m)];
                const double before = Round2(amount * price);
                const double after = Round2(before * (1 - level / 100));
                double bonus = Round2(after * bonusPercent / 100);
                // Bonuses stop at the 1,500 cap.
                if (balance + bonus > maxBonus) bonus = std::max(0.0, Round2(maxBonus - balance));
                balance = Round2(balance + bonus);
                Run(*trn, {++trnId,
                           cardId,
                           clientId,
                           kLoyaltyScheme,
                           t.first,
                           t.second,
                           service + 1,
                           when,
                           amount,
                           price,
                           price,
                           before,
                           Round2(price * (1 - level / 100)),
                           after,
                           Round2(before - after),
                           level,
                           "%",
                           bonus,
                           balance,
                           fuel ? 0 : 1});
                ++summary_.Servicings;
                turnover += before;
                // The level applies from the next servicing: with 14,900 of turnover so far, a 200
                // purchase brings it to 15,100, and the servicing after that gets 2.5%.
                level = turnover >= 80000 ? 7.5 : turnover >= 40000 ? 5 : turnover >= 15000 ? 2.5 : 0;
                if (balance >= 300 && r.Chance(0.06)) {
                    static const char* const kinds[] = {"Оплата бонусами", "Обмен на подарок", "Списание по сроку"};
                    const int kind = r.Below(3);
                    // Payment takes 30% to 100% of the balance, a gift a fixed 300 (covered by the
                    // 300 threshold above), and expiry the whole balance.
                    const double off = kind == 0 ? Round2(balance * (0.3 + 0.7 * r.Real())) : kind == 1 ? 300 : balance;
                    const double was = balance;
                    balance = Round2(balance - off);
                    Run(*wb, {++writtenId, cardId, when + 1.0 / 1440, t.first, t.second, was, off, balance, monthStart,
                              kinds[kind]});
                    ++summary_.WrittenBonuses;
                }
            }
            const int expiryYear = 2026 + r.Below(3), expiryMonth = 1 + r.Below(12);
            // The card's discount is the level reached after its last servicing. A firm's card
            // names the drawn person as carrier.
            Run(*card, {cardId, kLoyaltyCards + 1 + i, clientId, kLoyaltyScheme, maxBonus, balance, monthStart,
                        std::max(0.0, Round2(maxBonus - balance)), level,
                        rtl::EncodeDate(expiryYear, expiryMonth, rtl::DaysInAMonth(expiryYear, expiryMonth)).Value(),
                        rtl::EncodeDate(2024, 1 + r.Below(12), 1 + r.Below(28)).Value(), firm ? person.Short : name,
                        "Участник программы лояльности"});
        }
        summary_.Clients += cards;
        summary_.Cards += cards;
        Step("loyalty programme", cards, cards);
    }

    ora::IEngineConnection& db_;
    const TDemoOptions& o_;
    const TDemoProgress& progress_;
    TRandom r_;
    TDemoSummary summary_;
    int clients_ = 0;
    std::vector<bool> firm_;
    std::vector<std::string> clientNames_;
    std::vector<TCardState> cards_;
    std::vector<int> active_;
    std::vector<std::pair<int, int>> terminals_;  // (point, terminal id)
    std::vector<std::array<double, 12>> prices_;
    std::vector<bool> oil_;
};

}  // namespace

// Checks the options first: at least one card, no negative servicing count, and a schema name made
// only of letters, digits (as std::isalnum takes them) and underscores. A server address builds
// inside the server's transaction and rolls back on any failure; a file path builds a fresh SQLite
// file.
TDemoSummary MakeDemoDatabase(const std::string& path, const TDemoOptions& options, const TDemoProgress& progress) {
    if (options.Cards < 1) throw ora::EOraError("", "the number of cards must be at least 1 (given " + std::to_string(options.Cards) + ")");
    if (options.Servicings < 0)
        throw ora::EOraError("", "the number of servicings cannot be negative (given " + std::to_string(options.Servicings) + ")");
    if (options.Schema.empty()) throw ora::EOraError("", "the schema name is empty");
    for (char ch : options.Schema)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'))
            throw ora::EOraError("", "the schema name \"" + options.Schema + "\" may hold only letters, digits and _");
    if (ora::IsServerAddress(path)) {
        // On a server the load is one transaction: a failure leaves the database as it was.
        auto db = ora::OpenEngineConnection(path, {false, 5000, true});
        TBuilder builder(*db, options, progress);
        TDemoSummary summary;
        try {
            summary = builder.Run();
        } catch (...) {
            // A failing rollback is swallowed so that the original exception is the one rethrown.
            try {
                db->Rollback();
            } catch (...) {
            }
            throw;
        }
        // Statistics are gathered after the commit.
        db->Execute("ANALYZE");
        return summary;
    }
    std::error_code ec;
    // An existing file is never overwritten; a failed existence check counts as absent.
    if (std::filesystem::exists(path, ec)) throw ora::EOraError("", "the file \"" + path + "\" already exists");
    const std::string work = path + ".part";
    // Leftovers from an interrupted earlier run are removed before building.
    std::filesystem::remove(work, ec);
    TDemoSummary summary;
    try {
        {
            // The connection lives in its own block so it is closed before the rename, with the
            // journal mode switched to WAL last.
            auto db = ora::OpenSQLiteConnection(work, {true, 5000, true});
            TBuilder builder(*db, options, progress);
            summary = builder.Run();
            db->Execute("PRAGMA journal_mode=WAL");
        }
        // The database appears under its final name only after a complete build.
        std::filesystem::rename(work, path);
    } catch (...) {
        // Removes the partial file and the WAL and shared-memory files SQLite may have left beside
        // it.
        std::filesystem::remove(work, ec);
        std::filesystem::remove(work + "-wal", ec);
        std::filesystem::remove(work + "-shm", ec);
        throw;
    }
    // Bytes is the size of the main database file.
    summary.Bytes = std::filesystem::file_size(path, ec);
    return summary;
}

}  // namespace server
