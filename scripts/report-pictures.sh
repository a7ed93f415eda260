#!/bin/sh
# Renders the card reports to pictures for a look by eye (a manual check, not run in CI):
# a demo database, each report made with console report, LibreOffice turns the workbooks
# into PDF, pdftoppm the first pages into PNG.
#   scripts/report-pictures.sh [BUILD_DIR] [OUT_DIR]
# Needs libreoffice-calc-nogui and poppler-utils (Debian packages).
set -eu
build=${1:-build}
out=${2:-report-pictures}
console="$build/bin/console"
[ -x "$console" ] || { echo "no console program in $build/bin (build first)" >&2; exit 2; }
command -v soffice >/dev/null || { echo "soffice (LibreOffice) is not installed" >&2; exit 2; }
command -v pdftoppm >/dev/null || { echo "pdftoppm (poppler-utils) is not installed" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
db="$out/demo.db"
# A database kept from an earlier run is used again, unless a generator older than the
# fleets made it (their cards are named below).
if [ -f "$db" ] && ! "$console" report --db "$db" --cards 7826030000000001 --entry 7 \
    --out "$out/.probe.xlsx" >/dev/null 2>&1; then
  rm -f "$db"
fi
rm -f "$out/.probe.xlsx"
[ -f "$db" ] || "$console" demo-db --cards 300 --servicings 30000 "$db"
cards=7826010000000001,7826010000000002,7826010000000003,7826010000000004,7826010000000005,7826010000000006
# a fleet's cards: every state, months without servicings, moves between subgroups
fleet=7826030000000001,7826030000000002,7826030000000003,7826030000000004,7826030000000005,7826030000000006,7826030000000007
period="--from 2025-03-01 --to 2025-03-31"
report() { "$console" report --db "$db" --cards "$cards" $period "$@"; }
report --entry 0 --written-bonus --sum-amount --out "$out/servicings.xlsx"
report --entry 1 --client-detail --holders --pos-address --sum-amount --written-bonus --out "$out/turnover.xlsx"
report --entry 1 --out "$out/turnover-plain.xls"
report --entry 12 --discount 0-4 --out "$out/turnover-schemes.xlsx"
report --entry 1 --totals-only --client-detail --holders --written-bonus --sum-amount --out "$out/turnover-totals.xlsx"
report --entry 1 --totals-only --out "$out/turnover-totals-plain.xls"
report --entry 2 --service-totals --bonus --sum-amount --goods --out "$out/turnover-services.xlsx"
report --entry 2 --out "$out/turnover-services-plain.xls"
report --entry 3 --bonus --sum-amount --out "$out/turnover-points.xlsx"
report --entry 3 --points 1,2,3,4,5,6,7,8,9,10,11,12 --out "$out/turnover-points-plain.xls"
report --entry 3 --service-detail --bonus --sum-amount --out "$out/turnover-points-services.xlsx"
report --entry 13 --out "$out/turnover-oil-goods.xlsx"
"$console" report --db "$db" --cards "$cards,$fleet" --entry 7 --inn --fax --out "$out/register.xlsx"
"$console" report --db "$db" --cards "$cards,$fleet" --entry 7 --card-kind in-work --out "$out/register-in-work.xls"
"$console" report --db "$db" --cards "$cards,$fleet" --entry 9 --from 2025-01-01 --to 2025-12-31 --service-detail \
  --out "$out/months-services.xlsx"
"$console" report --db "$db" --cards "$cards,$fleet" --entry 9 --from 2025-01-01 --to 2025-06-30 --out "$out/months.xls"
"$console" report --db "$db" --cards "$cards,$fleet" --entry 10 --out "$out/group-history.xlsx"
"$console" report --db "$db" --cards "$cards,$fleet" --entry 11 $period --fax --out "$out/unserved.xlsx"
# The bonus and discount reports, with the loyalty programme's cards (their discount level
# changes through the year).
loyal=7826020000000001,7826020000000002,7826020000000003
year="--from 2025-01-01 --to 2025-12-31"
"$console" report --db "$db" --entry 4 --cards "$cards,$loyal" --order scheme --out "$out/current-bonus.xlsx"
"$console" report --db "$db" --entry 4 --cards "$cards,$loyal" --out "$out/current-bonus-plain.xls"
"$console" report --db "$db" --entry 5 --cards "$cards,$loyal" $period --service-detail --sum-amount \
  --out "$out/discounts.xlsx"
"$console" report --db "$db" --entry 5 --cards "$cards,$loyal" $period --round 0 --discount 0-5 \
  --out "$out/discounts-plain.xls"
"$console" report --db "$db" --entry 6 --cards "$loyal,$cards" $year --out "$out/level-changes.xlsx"
"$console" report --db "$db" --entry 8 --cards "$cards,$loyal" $year --out "$out/written-off.xlsx"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for f in servicings.xlsx turnover.xlsx turnover-plain.xls turnover-schemes.xlsx turnover-totals.xlsx \
         turnover-totals-plain.xls turnover-services.xlsx turnover-services-plain.xls turnover-points.xlsx \
         turnover-points-plain.xls turnover-points-services.xlsx turnover-oil-goods.xlsx current-bonus.xlsx \
         current-bonus-plain.xls discounts.xlsx discounts-plain.xls level-changes.xlsx written-off.xlsx register.xlsx \
         register-in-work.xls months-services.xlsx months.xls group-history.xlsx unserved.xlsx; do
  HOME="$profile" soffice --headless --norestore -env:UserInstallation="file://$profile/lo" \
    --convert-to pdf --outdir "$out" "$out/$f" >/dev/null 2>&1
  pdf="$out/${f%.*}.pdf"
  pdftoppm -png -r 110 -f 1 -l 2 "$pdf" "$out/${f%.*}"
done
ls "$out"/*.png
