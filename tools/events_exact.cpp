// tavik-events-exact: the first rise, transit and set of each row's first
// window by a bisection on the exact model (sky::Sky::Observe at every
// instant), for comparing tavik-calc --events with the solution it should
// give.  Reads --events rows (the fourteen fields, "." decimals, no
// options: no weather, the standard horizon, the bodies from ERFA's
// theories as tavik-calc --ephemeris erfa) on standard input and writes
// for each: rise, transit, set as UTC Julian Dates (utc1 + utc2, to 1e-8 d)
// or "-", TAB-separated; "error" for a row it cannot read.  The window is
// scanned every minute and each change bisected to 1 ms; a window that holds
// a leap second is taken as 86,400 s (such rows are better left out).
//
//   tavik-events-exact < rows.tsv
#include <erfam.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "batch/precise.h"
#include "batch/rowfields.h"
#include "sky/sky.h"

namespace {

using namespace tavik;

std::vector<std::string_view> SplitTabs(const std::string& line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.data() + start, (tab == std::string::npos ? line.size() : tab) - start);
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

}  // namespace

int main()
{
    sky::Sky sky;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string_view> parts = SplitTabs(line);
        RowTexts fields{};
        for (std::size_t k = 0; k < parts.size() && k < fields.size(); ++k)
            fields[k] = parts[k];
        sky::Target target;
        sky::Site site;
        sky::Instant start;
        try {
            RowNumbers numbers;
            if (parts.size() > fields.size() ||
                !ReadRowNumbers(fields, NumberFormat{}, Field::Year, kAfterLastField, RowRules{}, numbers))
                throw FieldError("empty");
            const RowInstant row = ReadRowInstant(numbers, NumberFormat{});
            const RowStar star = ReadRowStar(numbers, NumberFormat{});
            if (numbers.body)
                target = *numbers.body;
            else
                target = star.star;
            site.latitude = row.phi;
            site.longitude = row.elong;
            start = sky::Instant::FromDateAndClock(row.jd0, row.utc2);
        } catch (const Exception&) {
            std::puts("error");
            continue;
        }
        const bool disc = std::holds_alternative<Body>(target) &&
                          (std::get<Body>(target) == Body::Sun || std::get<Body>(target) == Body::Moon);
        bool failed = false;
        const auto at = [&](double t, double& hourAngle) {
            const sky::Result<sky::Place> place = sky.Observe(site, target, sky::Instant{start.utc1, start.utc2 + t});
            if (!place) {
                failed = true;
                hourAngle = 0.0;
                return 0.0;
            }
            hourAngle = place->hourAngle;
            return place->altitude + (disc ? place->semidiameter : 0.0) - sky::Horizon{}.altitude;
        };
        double found[3] = {-1.0, -1.0, -1.0};  // rise, transit, set
        const double step = 1.0 / 1440.0;
        double haBefore;
        double before = at(0.0, haBefore);
        for (int k = 1; k <= 1440 && !failed; ++k) {
            const double t = k * step;
            double ha;
            const double now = at(t, ha);
            const auto bisect = [&](auto&& past) {
                double low = t - step, high = t;
                while ((high - low) * ERFA_DAYSEC > 0.001) {
                    const double mid = 0.5 * (low + high);
                    double h;
                    const double a = at(mid, h);
                    (past(a, h) ? high : low) = mid;
                }
                return 0.5 * (low + high);
            };
            if ((before > 0.0) != (now > 0.0)) {
                const bool up = now > 0.0;
                double& slot = found[up ? 0 : 2];
                if (slot < 0.0)
                    slot = bisect([&](double a, double) { return (a > 0.0) == up; });
            }
            if (found[1] < 0.0 && haBefore < 0.0 && ha >= 0.0 && ha < 1.0)
                found[1] = bisect([](double, double h) { return h >= 0.0 && h < 1.0; });
            before = now;
            haBefore = ha;
        }
        if (failed) {
            std::puts("error");
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            if (k != 0)
                std::putchar('\t');
            if (found[k] < 0.0)
                std::putchar('-');
            else
                std::printf("%.8f", start.utc1 + start.utc2 + found[k]);
        }
        std::putchar('\n');
    }
    return 0;
}
