// The chart of the night: altitude against local time for the listed
// objects, over the Sun's daylight, twilights and night as bands, with a
// line at the chosen instant and a cursor (mouse or keyboard) that tells
// the time, altitude and azimuth under it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimeZone>
#include <QWidget>
#include <future>
#include <vector>

class QPainter;

namespace tavik {

struct ChartSeries {
    QString name;
    std::vector<double> altitudes;  // degrees, one per instant of the grid
    std::vector<double> azimuths;   // degrees
};

struct ChartData {
    qint64 startMs = 0;       // the grid's first instant
    int stepSeconds = 300;
    int count = 0;
    QTimeZone zone;           // the site's clock
    std::vector<double> sunAltitudes;
    std::vector<ChartSeries> series;
    double minimumAltitude = 30.0;
    qint64 nowMs = -1;        // the line at the chosen instant; -1: none
};

class NightChart : public QWidget {
    Q_OBJECT
public:
    explicit NightChart(QWidget* parent = nullptr);

    void setData(ChartData data);
    const ChartData& data() const noexcept { return data_; }
    void setNightMode(bool on);

    // The grid instant under the cursor, -1 when there is none.
    int cursorIndex() const noexcept { return cursor_; }
    void setCursorIndex(int index);
    // "22:00: Vega 66.5° WNW, Arcturus 40.1° W": what the cursor shows.
    QString cursorText() const;

    // Paints the chart into a rectangle of any painter (the widget, an
    // image, an SVG file).
    void render(QPainter& painter, const QRect& area) const;

    QSize sizeHint() const override { return {720, 320}; }
    QSize minimumSizeHint() const override { return {320, 180}; }

signals:
    void cursorMoved(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void changeEvent(QEvent* event) override;

private:
    // What the night's layer is drawn with: the widget's colours and font
    // as values, so that another thread can draw it.
    struct Look {
        bool nightMode = false;
        bool dark = false;  // the desktop's style is dark
        QColor background, ink;
        QFont font;
    };
    Look look() const;
    static QRect plotArea(const QRect& area, const QFont& font);
    QRect plotArea(const QRect& area) const { return plotArea(area, font()); }
    // What changes with the night (bands, grid, curves), and what changes
    // with each step (the line at the chosen instant, the cursor).
    static void renderLayer(QPainter& painter, const QRect& area, const ChartData& data, const Look& look);
    void renderOverlay(QPainter& painter, const QRect& area) const;
    // Starts drawing the night's layer on another thread, for the next
    // paint to take when it still fits.
    void renderLayerAhead();
    QImage layer_;
    bool layerValid_ = false;
    bool paintedOnce_ = false;  // the night drawn once without the image
    QColor layerBase_;
    void invalidateLayer();
    int layerGeneration_ = 0;  // counts the changes that redraw the layer
    std::future<QImage> layerAhead_;
    int layerAheadGeneration_ = -1;
    QColor layerAheadBase_;
    ChartData data_;
    bool nightMode_ = false;
    int cursor_ = -1;
};

// The colour of the n-th series (a palette apart from the bands).
QColor SeriesColor(int index, bool nightMode);

}  // namespace tavik
