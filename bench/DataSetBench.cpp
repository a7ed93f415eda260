// A million records of the servicings report (19 columns) appended to a client
// data set, sorted on three index fields, filtered and read, next to a
// hand-written baseline doing the same with records in a vector and texts in an
// arena; and the same records appended with the index and the filter already in
// force. Both run in one process on the same pre-made values; the ratios are
// printed at the end.
//   dataset_bench [--records=N] [benchmark options]
#include "db/ClientDataSet.h"
#include "db/Collation.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Record count shared by both sides. main may replace it from --records= only before Sources()
// first runs, because Sources sizes and fills its vector once and never reads this value again.
std::size_t gRecords = 1000000;

// The values of one record, made once; both sides copy them in.
struct TSource {
    double clientId;
    int who;
    std::string fieldForFind;
    std::string clientName;
    double graphNum;
    double dateOf;
    std::string posFullName;
    std::string idService;
    std::string service;
    double amount, basePrice, beforeSumPrice, afterPrice, afterSumPrice, discount;
    std::string typeDiscount;
    double terminal, bonus, currentBonus;
};

// Builds every record on the first call and keeps the vector for the life of the process. The
// fixed seed gives both benchmarks the same values in the same order, which is what lets main
// compare their checksums exactly.
const std::vector<TSource>& Sources() {
    static const std::vector<TSource> sources = [] {
        std::mt19937_64 rng(20261211);
        const char* surnames[] = {"Иванов",  "Петрова", "Сидоров", "Ёлкин", "Кузнецова",
                                  "Смирнов", "Попов",   "Волкова", "Ершов", "Яковлев"};
        const char* firms[] = {"ООО \"Вектор\"", "АО \"Транспорт\"", "ИП Семёнов", "ООО \"Логистика плюс\"",
                               "ЗАО \"Север\""};
        const char* services[] = {"АИ-95", "АИ-92", "ДТ", "Газ", "Мойка", "Кофе", "Масло моторное"};
        std::vector<TSource> out;
        out.reserve(gRecords);
        for (std::size_t i = 0; i < gRecords; ++i) {
            TSource s;
            // Picks one of 5000 clients. The client number goes into the id, the name and the find
            // field, so all records of one client share one name. The baseline's key cache
            // therefore never holds more than 5000 distinct names.
            const int client = static_cast<int>(rng() % 5000);
            s.clientId = 100000 + client;
            s.who = static_cast<int>(rng() % 3);
            s.clientName = std::string(firms[client % 5]) + " " + surnames[client % 10] + " " + std::to_string(client);
            // The find field is the client number, a semicolon and the first 12 bytes of the name.
            // substr counts bytes here, not letters.
            s.fieldForFind = std::to_string(client) + ";" + s.clientName.substr(0, 12);
            // Card numbers take one of 200,000 values above a fixed base. Cards therefore repeat
            // within a client, and the date is what breaks ties in the three-field sort.
            s.graphNum = 7000000000000000.0 + static_cast<double>(rng() % 200000);
            // The whole part is one of 31 days after a fixed base. The fraction steps in units of
            // 1/86400 of a day.
            s.dateOf = 46082.0 + static_cast<double>(rng() % 31) + static_cast<double>(rng() % 86400) / 86400.0;
            s.posFullName = "АЗС №" + std::to_string(rng() % 300) + " " + surnames[rng() % 10];
            s.idService = std::to_string(rng() % 40);
            s.service = services[rng() % 7];
            // The amount runs from 0.00 to 99.99 in hundredths, so 4999 of 10000 values pass
            // AMOUNT > 50. One of the 7 services is the excluded one, so about 0.4999 × 6/7 ≈ 43%
            // of the records stay visible after the filter.
            s.amount = static_cast<double>(rng() % 10000) / 100.0;
            s.basePrice = 40.0 + static_cast<double>(rng() % 3000) / 100.0;
            // The sums, the discounted price and the discount are derived from amount and base
            // price rather than drawn, so the columns of one record agree with each other.
            s.beforeSumPrice = s.amount * s.basePrice;
            s.afterPrice = s.basePrice * 0.97;
            s.afterSumPrice = s.amount * s.afterPrice;
            s.discount = s.beforeSumPrice - s.afterSumPrice;
            s.typeDiscount = "3,00 %";
            s.terminal = static_cast<double>(rng() % 900);
            s.bonus = static_cast<double>(rng() % 500) / 10.0;
            s.currentBonus = static_cast<double>(rng() % 50000) / 10.0;
            out.push_back(std::move(s));
        }
        return out;
    }();
    return sources;
}

// The bytes the values themselves take: 8 per number and date, 4 per integer,
// the texts' bytes.
std::size_t RawBytes() {
    // Totals the size of the values alone. main divides each side's peak heap by this total.
    std::size_t n = 0;
    for (const TSource& s : Sources())
        n += 15 * 8 + 4 + s.fieldForFind.size() + s.clientName.size() + s.posFullName.size() + s.idService.size() +
             s.service.size() + s.typeDiscount.size();
    return n;
}

// Gives glibc's count of allocated bytes: in-use chunk bytes plus bytes in mmapped blocks. It is
// only sampled at phase boundaries, so a peak that rises and falls within one phase is not seen.
std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

struct TPhases {
    // Each phase's length in milliseconds of process CPU time, as produced by Ms over TCpuClock
    // readings.
    double append = 0, sort = 0, filter = 0, iterate = 0;
    double Total() const { return append + sort + filter + iterate; }
    std::size_t heapBytes = 0;  // the most heap in use at a phase boundary, above the start
    // Sum over the visible records, and their count. main compares these between the two sides to
    // show that they produced the same result.
    double checksum = 0;
    std::size_t visible = 0;
};
// The better of the two runs of each side. Both the benchmark counters and main's summary read
// these.
TPhases gBaseline, gDataSet;

// Each program runs twice and its better run counts: the first run of a process also
// pays for fresh memory pages, which would favour whichever runs later.
void Keep(TPhases& best, const TPhases& run) {
    // A zero total marks "nothing kept yet". Otherwise the run with the lower total wins, and the
    // whole record comes from that one run, heap and checksum included.
    if (best.Total() == 0 || run.Total() < best.Total()) best = run;
}

// Phases are timed in the process's CPU time: the work is single-threaded, and CPU time
// keeps the ratios steady when other programs share the machine.
struct TCpuClock {
    using time_point = double;  // milliseconds
    // Reads the CPU time used by the whole process and converts it to milliseconds as a double, so
    // Ms is a plain subtraction.
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    }
};

double Ms(TCpuClock::time_point a, TCpuClock::time_point b) { return b - a; }

// ---------------------------------------------------------------- baseline

// What a careful engineer would write by hand: numbers in the record, texts in
// one arena (no allocation per text), the client names' collation keys made
// once per distinct name, the index order sorted on the keys' bytes.
struct TText {
    // Offset and length into the arena string. Both are cut to 32 bits, so the arena must stay
    // below 4 GiB of text.
    std::uint32_t at, size;
};
struct TRecord {
    double clientId;
    int who;
    TText fieldForFind, clientName;
    double graphNum, dateOf;
    TText posFullName, idService, service;
    double amount, basePrice, beforeSumPrice, afterPrice, afterSumPrice, discount;
    TText typeDiscount;
    double terminal, bonus, currentBonus;
};

void BM_HandWritten(benchmark::State& state) {
    const auto& src = Sources();
    for (auto _ : state) {
        // Heap measured before the run starts, so heapBytes records only the growth caused by this
        // iteration.
        const std::size_t before = HeapInUse();
        auto t0 = TCpuClock::now();
        std::string arena;
        // Appends the text to the arena and returns its offset rather than a view. The arena
        // reallocates as it grows, which would leave earlier views dangling.
        auto keep = [&arena](const std::string& s) {
            const TText t{static_cast<std::uint32_t>(arena.size()), static_cast<std::uint32_t>(s.size())};
            arena += s;
            return t;
        };
        std::vector<TRecord> recs;
        for (const TSource& s : src)
            recs.push_back(TRecord{s.clientId, s.who, keep(s.fieldForFind), keep(s.clientName), s.graphNum, s.dateOf,
                                   keep(s.posFullName), keep(s.idService), keep(s.service), s.amount, s.basePrice,
                                   s.beforeSumPrice, s.afterPrice, s.afterSumPrice, s.discount, keep(s.typeDiscount),
                                   s.terminal, s.bonus, s.currentBonus});
        // Views are only made once all appends are done. The arena does not change after that
        // point, so views into it stay valid for the rest of the iteration.
        auto text = [&arena](TText t) { return std::string_view(arena).substr(t.at, t.size); };
        auto t1 = TCpuClock::now();
        std::size_t peak = HeapInUse();
        // The same order as the index: client name (the data layer's collation),
        // card, date.
        std::unordered_map<std::string_view, std::uint32_t> keyOfName;
        std::vector<std::string> keys;
        std::vector<std::uint32_t> nameKey(recs.size());
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const std::string_view name = text(recs[i].clientName);
            // For a new name, emplace stores the next free index and reports it added, so the key
            // is built once per distinct name. For a name already seen, it returns the stored
            // index.
            auto [it, added] = keyOfName.emplace(name, static_cast<std::uint32_t>(keys.size()));
            if (added) {
                keys.emplace_back();
                // Writes the name's collation key into the new string. The comparator then orders
                // names by plain byte comparison of these keys.
                db::AppendSortKey(keys.back(), name, false);
            }
            nameKey[i] = it->second;
        }
        std::vector<std::uint32_t> order(recs.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        // stable_sort keeps append order among records equal on all three fields. The checksum is
        // summed in this order, and adding floating-point values in another order can change the
        // sum.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Records from the same name share a key index, so the key strings are only compared
            // when the indices differ.
            if (nameKey[a] != nameKey[b]) return keys[nameKey[a]] < keys[nameKey[b]];
            const TRecord& x = recs[a];
            const TRecord& y = recs[b];
            if (x.graphNum != y.graphNum) return x.graphNum < y.graphNum;
            return x.dateOf < y.dateOf;
        });
        auto t2 = TCpuClock::now();
        peak = std::max(peak, HeapInUse());
        // The filter walks the sorted order, so the surviving indices stay in index order for the
        // iterate phase.
        std::vector<std::uint32_t> view;
        for (std::uint32_t i : order) {
            const TRecord& r = recs[i];
            // The same condition as kFilter, tested by hand.
            if (r.amount > 50 && text(r.service) != "Мойка") view.push_back(i);
        }
        auto t3 = TCpuClock::now();
        double sum = 0;
        // Adds the name's length in bytes, matching GetAsString().size() on the data-set side, so
        // text handling also shows up in the checksum.
        for (std::uint32_t i : view) sum += recs[i].afterSumPrice + static_cast<double>(recs[i].clientName.size);
        auto t4 = TCpuClock::now();
        peak = std::max(peak, HeapInUse());
        // Phase times are taken from consecutive clock readings. The heap figure is the largest
        // boundary sample minus the starting heap.
        Keep(gBaseline, TPhases{Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4), peak - before, sum, view.size()});
        benchmark::DoNotOptimize(sum);
    }
    // The counters report the kept best run, not necessarily the last one.
    state.counters["append_ms"] = gBaseline.append;
    state.counters["sort_ms"] = gBaseline.sort;
    state.counters["filter_ms"] = gBaseline.filter;
    state.counters["iterate_ms"] = gBaseline.iterate;
    state.counters["heap_MB"] = static_cast<double>(gBaseline.heapBytes) / 1e6;
}

// ---------------------------------------------------------------- client data
// set

db::TClientDataSet* MakeDataSet() {
    using db::TFieldType;
    // Created with no owner. Each iteration frees it with rtl::TObject::Free once it has been
    // measured.
    auto* ds = vcl::Create<db::TClientDataSet>(nullptr);
    ds->SetName("DS");
    auto& d = ds->FieldDefs();
    // Declares 19 fields in the order that AppendAll's f[0] to f[18] assume. Moving a definition
    // here means changing those indices too.
    d.Add("CLIENT_ID", TFieldType::ftFloat, 0, true);
    d.Add("WHO", TFieldType::ftInteger);
    d.Add("CLNT_FIELD_FOR_FIND", TFieldType::ftString, 4000);
    d.Add("CLIENT_NAME", TFieldType::ftString, 122);
    d.Add("GRAPH_NUM", TFieldType::ftFloat);
    d.Add("DATEOF", TFieldType::ftDateTime, 0, true);
    d.Add("POS_FULLNAME", TFieldType::ftString, 100);
    d.Add("ID_SERVICE", TFieldType::ftString, 100);
    d.Add("SERVICE", TFieldType::ftString, 400);
    for (const char* f : {"AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE", "DISCOUNT"})
        d.Add(f, TFieldType::ftFloat);
    d.Add("TYPE_DISCOUNT", TFieldType::ftString, 30);
    for (const char* f : {"TERMINAL", "bonus", "Current_Bonus"}) d.Add(f, TFieldType::ftFloat);
    ds->CreateDataSet();
    return ds;
}

constexpr const char* kIndex = "CLIENT_NAME;GRAPH_NUM;DATEOF";
constexpr const char* kFilter = "AMOUNT > 50 AND SERVICE <> 'Мойка'";

// Fills the data set from the shared sources, one Append, nineteen setters and one Post per
// record.
void AppendAll(db::TClientDataSet* ds) {
    const auto& src = Sources();
    ds->Reserve(src.size());
    std::vector<db::TField*> f;
    // Field pointers are looked up once, outside the loop. Position i follows the order of
    // FieldDefs.
    for (int i = 0; i < ds->FieldCount(); ++i) f.push_back(ds->Fields(i));
    for (const TSource& s : src) {
        ds->Append();
        f[0]->SetAsFloat(s.clientId);
        f[1]->SetAsInteger(s.who);
        f[2]->SetAsString(s.fieldForFind);
        f[3]->SetAsString(s.clientName);
        f[4]->SetAsFloat(s.graphNum);
        f[5]->SetAsDateTime(s.dateOf);
        f[6]->SetAsString(s.posFullName);
        f[7]->SetAsString(s.idService);
        f[8]->SetAsString(s.service);
        f[9]->SetAsFloat(s.amount);
        f[10]->SetAsFloat(s.basePrice);
        f[11]->SetAsFloat(s.beforeSumPrice);
        f[12]->SetAsFloat(s.afterPrice);
        f[13]->SetAsFloat(s.afterSumPrice);
        f[14]->SetAsFloat(s.discount);
        f[15]->SetAsString(s.typeDiscount);
        f[16]->SetAsFloat(s.terminal);
        f[17]->SetAsFloat(s.bonus);
        f[18]->SetAsFloat(s.currentBonus);
        ds->Post();
    }
}

void BM_ClientDataSet(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto t0 = TCpuClock::now();
        db::TClientDataSet* ds = MakeDataSet();
        // Controls stay disabled through appending, sorting, filtering and reading. They are
        // enabled again only after the read loop.
        ds->DisableControls();
        AppendAll(ds);
        auto t1 = TCpuClock::now();
        std::size_t peak = HeapInUse();
        // Setting the index field names does the sort, so the sort phase times just this call.
        ds->SetIndexFieldNames(kIndex);
        auto t2 = TCpuClock::now();
        peak = std::max(peak, HeapInUse());
        // The filter text is set before Filtered is turned on, so the filter applies once with its
        // final expression.
        ds->SetFilter(kFilter);
        ds->SetFiltered(true);
        auto t3 = TCpuClock::now();
        peak = std::max(peak, HeapInUse());
        double sum = 0;
        db::TField* afterSum = ds->FieldByName("AFTER_SUMPRICE");
        db::TField* name = ds->FieldByName("CLIENT_NAME");
        std::size_t visible = 0;
        // Walks only the records that pass the filter, in index order, matching the baseline's
        // view.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            sum += afterSum->GetAsFloat() + static_cast<double>(name->GetAsString().size());
            ++visible;
        }
        auto t4 = TCpuClock::now();
        ds->EnableControls();
        peak = std::max(peak, HeapInUse());
        Keep(gDataSet, TPhases{Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4), peak - before, sum, visible});
        benchmark::DoNotOptimize(sum);
        // Freed inside the loop so that the second run starts from the same heap as the first.
        rtl::TObject::Free(ds);
    }
    state.counters["append_ms"] = gDataSet.append;
    state.counters["sort_ms"] = gDataSet.sort;
    state.counters["filter_ms"] = gDataSet.filter;
    state.counters["iterate_ms"] = gDataSet.iterate;
    state.counters["heap_MB"] = static_cast<double>(gDataSet.heapBytes) / 1e6;
}

// The same records appended with the index and the filter already in force:
// each record goes to its sorted place and is filtered as it is posted.
double gIndexedAppendMs = 0;
std::size_t gIndexedVisible = 0;
double gIndexedChecksum = 0;
void BM_AppendIntoIndexedFiltered(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = TCpuClock::now();
        db::TClientDataSet* ds = MakeDataSet();
        // The index and the filter are set on the empty data set, before any record arrives.
        ds->SetIndexFieldNames(kIndex);
        ds->SetFilter(kFilter);
        ds->SetFiltered(true);
        ds->DisableControls();
        AppendAll(ds);
        ds->First();  // the first read puts every record in its place
        auto t1 = TCpuClock::now();
        // Keeps the smaller of the two runs, the same rule Keep applies to the other benchmarks.
        if (gIndexedAppendMs == 0 || Ms(t0, t1) < gIndexedAppendMs) gIndexedAppendMs = Ms(t0, t1);
        // RecordCount is read with the filter in force, so it counts the visible records.
        gIndexedVisible = static_cast<std::size_t>(ds->RecordCount());
        // The same records in the same order as sorting afterwards gives: the same sum,
        // added up in the same order.
        double sum = 0;
        db::TField* afterSum = ds->FieldByName("AFTER_SUMPRICE");
        db::TField* name = ds->FieldByName("CLIENT_NAME");
        for (ds->First(); !ds->Eof(); ds->Next())
            sum += afterSum->GetAsFloat() + static_cast<double>(name->GetAsString().size());
        gIndexedChecksum = sum;
        ds->EnableControls();
        rtl::TObject::Free(ds);
    }
    state.counters["append_ms"] = gIndexedAppendMs;
}

// Two iterations per benchmark, so that Keep and the minimum above can discard the run that paid
// for fresh pages.
BENCHMARK(BM_HandWritten)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientDataSet)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendIntoIndexedFiltered)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Only --records= is read here, before Sources() fixes the record count. The arguments are
    // then handed to benchmark::Initialize.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--records=", 10) == 0) gRecords = std::stoul(argv[i] + 10);
    Sources();  // made before anything is measured
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The summary is printed only when both sides have run, for example when a benchmark filter
    // has not skipped one of them.
    if (gBaseline.Total() > 0 && gDataSet.Total() > 0) {
        const double raw = static_cast<double>(RawBytes());
        std::printf(
            "\nrecords %zu, visible after the filter %zu (baseline %zu), "
            "checksums %s\n",
            gRecords, gDataSet.visible, gBaseline.visible,
            gDataSet.checksum == gBaseline.checksum ? "equal" : "DIFFER");
        std::printf(
            "time ratio data set / baseline: total %.2f (append %.2f, sort "
            "%.2f, filter %.2f, iterate %.2f)\n",
            gDataSet.Total() / gBaseline.Total(), gDataSet.append / gBaseline.append, gDataSet.sort / gBaseline.sort,
            gDataSet.filter / gBaseline.filter, gDataSet.iterate / gBaseline.iterate);
        // Each side's peak heap is printed as a multiple of the raw bytes: with 150 MB raw and a
        // 300 MB heap, the line shows 2.00.
        std::printf(
            "peak memory: raw values %.1f MB; data set heap %.1f MB (%.2f "
            "x raw); baseline heap %.1f MB (%.2f x raw)\n",
            raw / 1e6, static_cast<double>(gDataSet.heapBytes) / 1e6, static_cast<double>(gDataSet.heapBytes) / raw,
            static_cast<double>(gBaseline.heapBytes) / 1e6, static_cast<double>(gBaseline.heapBytes) / raw);
    }
    if (gIndexedAppendMs > 0 && gDataSet.Total() > 0) {
        // Sums the three phases that the indexed run replaces, leaving out iterate. Both measures
        // include creating the data set.
        const double after = gDataSet.append + gDataSet.sort + gDataSet.filter;
        std::printf(
            "appending into the indexed, filtered data set: %.0f ms (%zu "
            "visible) against appending first, "
            "then indexing and filtering: %.0f ms; ratio %.2f\n",
            gIndexedAppendMs, gIndexedVisible, after, gIndexedAppendMs / after);
        std::printf("the two give the records in the same order: %s\n",
                    gIndexedChecksum == gDataSet.checksum ? "yes (checksums equal)" : "NO (checksums DIFFER)");
    }
    return 0;
}
