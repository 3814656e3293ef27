// sky_redraw_bench: how long tavik-sky takes to answer a change of the
// time, the site or the list with 20 objects: everything recomputed (the
// sky model's places, events and track), the answers and the hourly table
// filled, and the chart painted (at scale 1 and 2), on the offscreen
// platform with the real window.
//
//   sky_redraw_bench [--changes N]
//
// Prints one line per kind of change: the median and the slowest of N
// changes (default 60) in milliseconds, against the goal of one frame
// (16 ms).  Exit status 1 when a median misses the goal.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "skywindow/catalogue.h"
#include "skywindow/cities.h"
#include "skywindow/nightchart.h"
#include "skywindow/skywindow.h"

namespace {

struct Figures {
    double median, slowest;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int changes = 60;
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--changes") == 0 && k + 1 < argc)
            changes = std::max(3, std::atoi(argv[++k]));

    tavik::SkyWindow window;
    window.resize(1180, 860);
    window.show();
    std::vector<tavik::SkyObject> objects;
    for (const tavik::SkyObject& o : tavik::NamedObjects())
        if (objects.size() < 20 && o.body != tavik::Body::Sun)
            objects.push_back(o);
    window.setObjects(objects);
    const auto cities = tavik::ReadZoneCities(tavik::DefaultZoneTablePath());
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime evening(QDate(2027, 7, 15), QTime(22, 0), berlin);

    // The whole chart drawn anew (a new night, or saved as a file), at
    // scale 1 and 2.
    const auto paint = [&](qreal scale) {
        QImage image(window.chart()->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        window.chart()->render(painter, window.chart()->rect());
    };
    tavik::NightModel model;
    struct Kind {
        const char* name;
        std::vector<double> ms;
    } kinds[] = {{"model alone, a new night", {}}, {"model alone, same night", {}}, {"time, same night", {}}, {"time, the next night", {}}, {"site", {}}, {"chart alone, scale 1", {}},
                 {"chart alone, scale 2", {}}};
    for (int k = 0; k < changes; ++k) {
        QElapsedTimer timer;
        timer.start();
        model.Compute({52.5, 13.37, 0.0}, berlin, evening.addDays(k + 1000), objects, 30.0, -12.0);
        kinds[0].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        model.Compute({52.5, 13.37, 0.0}, berlin, evening.addDays(k + 1000).addSecs(600), objects, 30.0, -12.0);
        kinds[1].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        window.setInstant(evening.addSecs(600 * (k % 50)));
        window.repaint();
        kinds[2].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        window.setInstant(evening.addDays(k));
        window.repaint();
        kinds[3].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        const tavik::City& city = cities[std::size_t(k * 7) % cities.size()];
        timer.restart();
        window.chooseCity(city);
        window.repaint();
        kinds[4].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        paint(1.0);
        kinds[5].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        paint(2.0);
        kinds[6].ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("tavik-sky, %zu objects and the Sun and the Moon, %d changes each (ms; goal: a frame, 16 ms)\n",
                objects.size(), changes);
    bool met = true;
    for (const Kind& kind : kinds) {
        const Figures f = figures(kind.ms);
        met = met && f.median <= 16.0;
        std::printf("  %-24s median %6.2f   slowest %6.2f   %s\n", kind.name, f.median, f.slowest,
                    f.median <= 16.0 ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
