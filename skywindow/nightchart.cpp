/*
 * Draws a night's altitude curves over the Sun's twilight bands, in two parts: renderLayer paints
 * what holds for the whole night, and renderOverlay puts the chosen instant and the cursor on top.
 * paintEvent keeps the first part as an image. A change to what that image shows has to reach
 * invalidateLayer, unless paintEvent compares it itself (size, pixel ratio, base colour). Mouse
 * and keys move the cursor through setCursorIndex, which tells listeners and assistive tools. The
 * cursor is a sample index from 0 to count - 1, or -1 for none, and horizontal positions are
 * worked out from sample indexes.
 */
#include "skywindow/nightchart.h"

#include <QAccessible>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "skywindow/nightmodel.h"

namespace tavik {

namespace {

constexpr double kBottom = -30.0;  // degrees at the foot of the chart
constexpr double kTop = 90.0;

// The bands' colours by the Sun's altitude: day, civil, nautical and
// astronomical twilight, night.
QColor bandColor(double sunAltitude, bool nightMode, bool dark)
{
    static const QColor day(0xc8, 0xdc, 0xf0), civil(0x8c, 0xa8, 0xd0), nautical(0x5a, 0x70, 0xa0),
        astronomical(0x34, 0x40, 0x70), night(0x18, 0x1c, 0x38);
    static const QColor rDay(0x50, 0x00, 0x00), rCivil(0x3a, 0x00, 0x00), rNautical(0x26, 0x00, 0x00),
        rAstro(0x16, 0x00, 0x00), rNight(0x00, 0x00, 0x00);
    // The comparisons are strict, so a limit belongs to the darker band: -3 is civil twilight, -6
    // already nautical, -18 night.
    int level = sunAltitude > -0.833 ? 0 : sunAltitude > -6 ? 1 : sunAltitude > -12 ? 2 : sunAltitude > -18 ? 3 : 4;
    if (nightMode) {
        const QColor colors[] = {rDay, rCivil, rNautical, rAstro, rNight};
        return colors[level];
    }
    const QColor colors[] = {day, civil, nautical, astronomical, night};
    QColor c = colors[level];
    return dark ? c.darker(140) : c;
}

// An image for the night's layer: the widget's pixels at its pixel ratio,
// and its logical resolution, so that text comes out as on the widget.
QImage layerImage(const QSize& pixels, qreal ratio, int dpiX, int dpiY)
{
    // The pixels start out undefined; renderLayer's first fill covers them.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Qt wants dots per metre and an inch is 0.0254 m: 96 dpi becomes 3780. Fonts sized in points
    // take their pixel size from this.
    image.setDotsPerMeterX(qRound(dpiX / 0.0254));
    image.setDotsPerMeterY(qRound(dpiY / 0.0254));
    return image;
}

}  // namespace

// The colours repeat when the list is longer than the palette: index 8 has the colour of index 0,
// in night mode index 5 does. The index must not be negative.
QColor SeriesColor(int index, bool nightMode)
{
    if (nightMode) {
        static const QColor reds[] = {QColor(0xff, 0x40, 0x40), QColor(0xff, 0x90, 0x60), QColor(0xd0, 0x30, 0x60),
                                      QColor(0xff, 0x70, 0x90), QColor(0xb0, 0x50, 0x20)};
        return reds[index % 5];
    }
    static const QColor colors[] = {QColor(0xff, 0xd0, 0x40), QColor(0x70, 0xff, 0x90), QColor(0xff, 0x80, 0x60),
                                    QColor(0x60, 0xe0, 0xff), QColor(0xff, 0x70, 0xe0), QColor(0xc0, 0xff, 0x40),
                                    QColor(0xff, 0xa0, 0x20), QColor(0xa0, 0xa0, 0xff)};
    return colors[index % 8];
}

NightChart::NightChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("altitudeChart"));
    setAccessibleName(QStringLiteral("Altitude chart"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouse moves would arrive only while a button is held, and the cursor could
    // not follow the pointer.
    setMouseTracking(true);
    // Qt then does not clear the widget before a paint, so every paint must cover the whole
    // rectangle; renderLayer's fill or the kept image does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NightChart::setData(ChartData data)
{
    // The kept image stays when only the chosen instant moved.
    const auto sameSeries = [&] {
        // Azimuths are not compared, because only the cursor's text shows them and the overlay is
        // painted afresh each time. The same goes for nowMs.
        if (data.series.size() != data_.series.size())
            return false;
        for (std::size_t k = 0; k < data.series.size(); ++k)
            if (data.series[k].name != data_.series[k].name || data.series[k].altitudes != data_.series[k].altitudes)
                return false;
        return true;
    };
    // This has to come before data_ is replaced, as it compares the old night with the new one.
    if (data.startMs != data_.startMs || data.count != data_.count || data.stepSeconds != data_.stepSeconds ||
        data.minimumAltitude != data_.minimumAltitude || data.zone != data_.zone ||
        data.sunAltitudes != data_.sunAltitudes || !sameSeries()) {
        invalidateLayer();
        // Lets the new night's first paint go straight onto the window. Other invalidations leave
        // the flag alone, so after a first paint they rebuild the image at once.
        paintedOnce_ = false;
    }
    data_ = std::move(data);
    // A shorter night pulls the cursor back to its last sample; with no samples this gives -1.
    if (cursor_ >= data_.count)
        cursor_ = data_.count - 1;
    update();
}

void NightChart::setNightMode(bool on)
{
    nightMode_ = on;
    invalidateLayer();
    update();
}

void NightChart::invalidateLayer()
{
    // The flag drops the kept image. The counter outdates an image that another thread may still
    // be drawing: paintEvent takes that one only if the counter has not moved since it was begun.
    layerValid_ = false;
    ++layerGeneration_;
}

void NightChart::setCursorIndex(int index)
{
    // Callers may pass an index beyond the end, as the keys do; it stops at the last sample.
    index = data_.count == 0 ? -1 : std::clamp(index, -1, data_.count - 1);
    // An unchanged index ends here, so moves within one sample cause no repaint and no signal, and
    // a listener that sets the same index back starts no loop.
    if (index == cursor_)
        return;
    cursor_ = index;
    // The description is set before the event goes out, so that a screen reader asking for it gets
    // the new text.
    setAccessibleDescription(cursorText());
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
    emit cursorMoved(cursor_);
}

// The text for the box beside the cursor and for screen readers. renderOverlay takes it apart
// again at the first ": " and at each "; ", so those separators must stay the same in both places.
// "HH:mm" does no harm, having no space after its colon.
QString NightChart::cursorText() const
{
    if (cursor_ < 0 || cursor_ >= data_.count)
        return {};
    const QDateTime at =
        QDateTime::fromMSecsSinceEpoch(data_.startMs + qint64(cursor_) * data_.stepSeconds * 1000, data_.zone);
    QStringList parts;
    for (const ChartSeries& s : data_.series)
        if (cursor_ < int(s.altitudes.size()))
            parts << QStringLiteral("%1 altitude %2°, azimuth %3° %4")
                         .arg(s.name)
                         .arg(QString::number(s.altitudes[std::size_t(cursor_)], 'f', 1).replace(u'-', QChar(0x2212)))
                         .arg(QString::number(s.azimuths[std::size_t(cursor_)], 'f', 0))
                         .arg(CompassPoint(s.azimuths[std::size_t(cursor_)]));
    return at.toString(QStringLiteral("HH:mm")) + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

QRect NightChart::plotArea(const QRect& area, const QFont& font)
{
    // The margins come from the font: the left one fits the altitude label "−30°", the bottom one
    // a line of hours, and the top one half a line for the label centred on the 90° line. Drawing
    // and mouse handling both use this rectangle and so agree on positions.
    const QFontMetrics metrics(font);
    const int left = metrics.horizontalAdvance(QStringLiteral("−30°")) + 8;
    const int bottom = metrics.height() + 6;
    return area.adjusted(left, metrics.height() / 2 + 2, -8, -bottom);
}

void NightChart::paintEvent(QPaintEvent*)
{
    // The night's bands, grid and curves change with the night, the site,
    // the list, the size or the colours; the line at the chosen instant and
    // the cursor with every step.  Once the same night is painted a second
    // time (a step, the cursor) it is kept as an image at the screen's
    // pixel ratio; the first time it is drawn straight onto the window,
    // but for the night the window is shown with, drawn ahead as an image
    // (showEvent).
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QColor base = palette().color(QPalette::Base);
    const auto fits = [&](const QImage& image) { return image.size() == pixels && image.devicePixelRatio() == ratio; };
    bool layerFits = layerValid_ && fits(layer_) && layerBase_ == base;
    if (!layerFits && layerAhead_.valid()) {
        // The layer drawn ahead (the window's first paint), when nothing
        // changed since it was begun.
        QImage ahead = layerAhead_.get();
        // get() waits for the thread and empties the future, so the image is used or dropped here,
        // once. A change of size, pixel ratio, base colour or content since it was begun rules it
        // out.
        if (layerAheadGeneration_ == layerGeneration_ && fits(ahead) && layerAheadBase_ == base) {
            layer_ = std::move(ahead);
            layerValid_ = layerFits = true;
            layerBase_ = base;
        }
    }
    QPainter painter(this);
    if (!layerFits && !paintedOnce_) {
        paintedOnce_ = true;
        renderLayer(painter, rect(), data_, look());
        renderOverlay(painter, rect());
        return;
    }
    if (!layerFits) {
        layer_ = layerImage(pixels, ratio, logicalDpiX(), logicalDpiY());
        // This painter ends with the block, before the image is drawn onto the widget below.
        QPainter layerPainter(&layer_);
        renderLayer(layerPainter, rect(), data_, look());
        layerValid_ = true;
        layerBase_ = base;
    }
    painter.drawImage(QPoint(0, 0), layer_);
    renderOverlay(painter, rect());
}

// Spontaneous events come from the window system, such as when a minimised window is restored, and
// start nothing. The future stays valid until paintEvent takes its result, so showing the widget
// again before that starts no second drawing.
void NightChart::showEvent(QShowEvent* event)
{
    // The window's first paint draws every other control before the chart:
    // the night's layer is drawn meanwhile on another thread.
    if (!event->spontaneous() && !layerValid_ && !layerAhead_.valid())
        renderLayerAhead();
    QWidget::showEvent(event);
}

// Gathers what renderLayer needs from the widget, so that it can run without touching the widget.
// Night mode replaces the palette's background and ink; `dark` is judged by the lightness of the
// window colour.
NightChart::Look NightChart::look() const
{
    Look look;
    look.nightMode = nightMode_;
    look.dark = palette().color(QPalette::Window).lightness() < 128;
    look.background = nightMode_ ? QColor(Qt::black) : palette().color(QPalette::Base);
    look.ink = nightMode_ ? QColor(0xd0, 0x20, 0x20) : palette().color(QPalette::Text);
    look.font = font();
    return look;
}

void NightChart::renderLayerAhead()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // With fewer than two samples renderLayer would only fill the background, which is not worth a
    // thread.
    if (data_.count < 2 || pixels.isEmpty())
        return;
    // The font and the zone made anew from their descriptions: a QFont or
    // a QTimeZone shared with this thread would share its caches too.
    Look look = this->look();
    look.font = QFont();
    look.font.fromString(font().toString());
    ChartData data = data_;
    data.zone = QTimeZone(data_.zone.id());
    // Noted before the thread starts, so that any later change makes the image count as outdated.
    layerAheadGeneration_ = layerGeneration_;
    layerAheadBase_ = palette().color(QPalette::Base);
    // The async policy forces a thread; the default could put the work off until get() is called.
    // Everything is captured by value, and without `this`, so the widget may change or repaint
    // while the image is drawn.
    layerAhead_ = std::async(std::launch::async, [pixels, ratio, dpiX = logicalDpiX(), dpiY = logicalDpiY(),
                                                  area = rect(), data = std::move(data), look = std::move(look)] {
        QImage image = layerImage(pixels, ratio, dpiX, dpiY);
        QPainter painter(&image);
        renderLayer(painter, area, data, look);
        return image;
    });
}

// Works only from its arguments, because it also runs on the other thread; it must not come to
// read members. The data needs at least `count` Sun altitudes.
void NightChart::renderLayer(QPainter& painter, const QRect& area, const ChartData& data, const Look& look)
{
    const bool dark = look.dark;
    const bool nightMode = look.nightMode;
    const QColor& background = look.background;
    const QColor& ink = look.ink;
    painter.save();
    // Done before the early return below, so that an empty or tiny chart still covers its area.
    painter.fillRect(area, background);
    painter.setFont(look.font);
    const QRect plot = plotArea(area, look.font);
    if (data.count < 2 || plot.width() < 10 || plot.height() < 10) {
        painter.restore();
        return;
    }
    const qreal ratio = painter.device() != nullptr ? std::max<qreal>(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    const double span = double(data.count - 1);
    const auto xOf = [&](double index) { return plot.left() + index / span * plot.width(); };
    // The plot's height spans 120 degrees: with 240 pixels, 30° lies (30 + 30) / 120 * 240 = 120
    // pixels above the foot. Altitudes below the foot are held at -35°, just outside the plot, so
    // the clipping hides them instead of a line running along the foot.
    const auto yOf = [&](double altitude) {
        return plot.bottom() - (std::clamp(altitude, kBottom - 5, kTop) - kBottom) / (kTop - kBottom) * plot.height();
    };

    // The Sun's bands, joined where the colour stays.
    for (int k = 0; k + 1 < data.count;) {
        // Each interval takes its colour from the mean of its two samples: -5.8 and -6.4 give
        // -6.1, nautical twilight.
        const double mid = 0.5 * (data.sunAltitudes[std::size_t(k)] + data.sunAltitudes[std::size_t(k + 1)]);
        const QColor color = bandColor(mid, nightMode, dark);
        int last = k + 1;
        while (last + 1 < data.count &&
               bandColor(0.5 * (data.sunAltitudes[std::size_t(last)] + data.sunAltitudes[std::size_t(last + 1)]), nightMode, dark) == color)
            ++last;
        painter.fillRect(QRectF(QPointF(xOf(k), plot.top()), QPointF(xOf(last), plot.bottom())), color);
        // `last` is at least k + 1, so the loop always moves on, and the next band starts at the
        // sample where this one ended.
        k = last;
    }

    // The grid: every 30 degrees, every two hours, the hours along the foot.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor gridColor = nightMode ? QColor(0x60, 0x00, 0x00) : QColor(255, 255, 255, 70);
    painter.setPen(QPen(gridColor, 0));
    for (double a = kBottom; a <= kTop; a += 30.0) {
        painter.drawLine(QPointF(plot.left(), yOf(a)), QPointF(plot.right(), yOf(a)));
        painter.setPen(ink);
        painter.drawText(QRectF(area.left(), yOf(a) - 10, plot.left() - area.left() - 4, 20),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(int(a)).replace(u'-', QChar(0x2212)) + u'°');
        painter.setPen(QPen(gridColor, 0));
    }
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(data.startMs, data.zone);
    const qint64 endMs = data.startMs + qint64(data.count - 1) * data.stepSeconds * 1000;
    QDateTime hour = first;
    // Starts at the full hour at or before the first sample: a night from 17:20 begins at 17:00,
    // which the loop skips, and the first line stands at 18:00.
    hour.setTime(QTime(first.time().hour(), 0));
    // Steps an hour of elapsed time, so that when the clocks change during the night, lines and
    // labels follow the local time.
    for (; hour.toMSecsSinceEpoch() <= endMs; hour = hour.addSecs(3600)) {
        if (hour.toMSecsSinceEpoch() < data.startMs)
            continue;
        // The index need not be whole: with 300-second steps, an hour mark 40 minutes after the
        // start lies at 2400 / 300 = 8, one 42 minutes after it at 8.4.
        const double x = xOf(double(hour.toMSecsSinceEpoch() - data.startMs) / 1000.0 / data.stepSeconds);
        if (hour.time().hour() % 2 != 0)
            continue;
        painter.setPen(QPen(gridColor, 0));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(ink);
        painter.drawText(QRectF(x - 30, plot.bottom() + 2, 60, area.bottom() - plot.bottom()),
                         Qt::AlignHCenter | Qt::AlignTop, hour.toString(QStringLiteral("HH")));
    }

    // The horizon and the minimum altitude.
    painter.setPen(QPen(ink, 1.5));
    painter.drawLine(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)));
    painter.setPen(QPen(ink, 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), yOf(data.minimumAltitude)),
                     QPointF(plot.right(), yOf(data.minimumAltitude)));

    // The objects.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(plot);
    for (std::size_t j = 0; j < data.series.size(); ++j) {
        const ChartSeries& s = data.series[j];
        // A series with too few samples is not drawn, but its place in the list still counts, so
        // the others keep their colours.
        if (int(s.altitudes.size()) < data.count)
            continue;
        QPolygonF line;
        line.reserve(data.count);
        int top = 0;
        for (int k = 0; k < data.count; ++k) {
            line << QPointF(xOf(k), yOf(s.altitudes[std::size_t(k)]));
            // A strict comparison, so of equal highest samples the first one carries the name.
            if (s.altitudes[std::size_t(k)] > s.altitudes[std::size_t(top)])
                top = k;
        }
        const QColor color = SeriesColor(int(j), nightMode);
        // Hairlines a device pixel apart: a line two pixels thick at scale
        // 1 and crisp at 2, drawn by the painter's fast path for thin
        // lines (a wide pen's outline costs five times as much).
        QPen pen(color, 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPolyline(line);
        // Three at scale 2 and above: a line of one and a half pixels.
        for (int pass = 1; pass < (ratio > 1.5 ? 3 : 2); ++pass) {
            // The shifts add up: at ratio 2 the lines lie at 0, 0.5 and 1 logical pixels, which is
            // three device pixels side by side.
            line.translate(0.0, 1.0 / ratio);
            painter.drawPolyline(line);
        }
        // An object that never rises above the foot of the chart gets no name. Otherwise the name
        // is centred over the highest point and moved as needed to stay within the plot's sides
        // and below its top.
        if (s.altitudes[std::size_t(top)] > kBottom) {
            const QFontMetrics metrics(painter.font());
            const double width = metrics.horizontalAdvance(s.name);
            const double x = std::clamp(xOf(top) - width / 2, double(plot.left()), plot.right() - width);
            const double y = std::max(double(plot.top()) + metrics.ascent(), yOf(s.altitudes[std::size_t(top)]) - 4);
            painter.drawText(QPointF(x, y), s.name);
        }
    }
    painter.setClipping(false);

    painter.restore();
}

// Paints on top of the layer without filling the area, so the layer must be there first. It uses
// the same horizontal scale as renderLayer, or the lines would not stand over their samples.
void NightChart::renderOverlay(QPainter& painter, const QRect& area) const
{
    const QColor background = nightMode_ ? Qt::black : palette().color(QPalette::Base);
    const QColor ink = nightMode_ ? QColor(0xd0, 0x20, 0x20) : palette().color(QPalette::Text);
    const QRect plot = plotArea(area);
    if (data_.count < 2 || plot.width() < 10 || plot.height() < 10)
        return;
    painter.save();
    painter.setFont(font());
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double span = double(data_.count - 1);
    const auto xOf = [&](double index) { return plot.left() + index / span * plot.width(); };
    const qint64 endMs = data_.startMs + qint64(data_.count - 1) * data_.stepSeconds * 1000;
    // The chosen instant.
    if (data_.nowMs >= data_.startMs && data_.nowMs <= endMs) {
        const double x = xOf(double(data_.nowMs - data_.startMs) / 1000.0 / data_.stepSeconds);
        painter.setPen(QPen(nightMode_ ? QColor(0xff, 0x30, 0x30) : QColor(0xff, 0x40, 0x40), 2.0));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    // The cursor and what it shows.
    if (cursor_ >= 0 && cursor_ < data_.count) {
        const double x = xOf(cursor_);
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const QString text = cursorText();
        const QFontMetrics metrics(painter.font());
        // Text without ": " stays one line. Otherwise the time becomes the first line and each
        // object gets its own, so two objects make a box of three lines.
        QStringList lines = text.split(QStringLiteral(": ")).first() == text ? QStringList{text} : QStringList{};
        if (lines.isEmpty()) {
            const qsizetype colon = text.indexOf(QStringLiteral(": "));
            lines << text.left(colon);
            lines << text.mid(colon + 2).split(QStringLiteral("; "));
        }
        int width = 0;
        for (const QString& l : lines)
            width = std::max(width, metrics.horizontalAdvance(l));
        QRectF box(x + 8, plot.top() + 4, width + 12, double(lines.size() * metrics.height() + 8));
        // Near the right edge the box moves to the cursor's left side, where it stays off the
        // dotted line.
        if (box.right() > plot.right())
            box.moveRight(x - 8);
        painter.setPen(ink);
        painter.setBrush(nightMode_ ? QColor(0, 0, 0, 220) : QColor(background.red(), background.green(), background.blue(), 220));
        painter.drawRect(box);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(box.left() + 6, box.top() + 4 + metrics.ascent() + i * metrics.height()),
                             lines[i]);
    }
    painter.restore();
}


// Paints the whole chart into any painter and area from the current data, neither using nor
// changing the kept image.
void NightChart::render(QPainter& painter, const QRect& area) const
{
    renderLayer(painter, area, data_, look());
    renderOverlay(painter, area);
}

void NightChart::mouseMoveEvent(QMouseEvent* event)
{
    const QRect plot = plotArea(rect());
    if (data_.count < 2 || plot.width() <= 0)
        return;
    // The inverse of the drawing's horizontal scale: halfway across 145 samples gives 0.5 * 144 =
    // 72. Left or right of the plot the cursor is taken away.
    const double f = (event->position().x() - plot.left()) / plot.width();
    setCursorIndex(f < 0 || f > 1 ? -1 : int(std::lround(f * (data_.count - 1))));
}

void NightChart::changeEvent(QEvent* event)
{
    // Colours and font are part of the layer, so the kept image, or one being drawn ahead, no
    // longer matches.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
        invalidateLayer();
    QWidget::changeEvent(event);
}

void NightChart::leaveEvent(QEvent*)
{
    // With the keyboard focus the cursor stays, so that moving the mouse away does not take it
    // from someone using the keys.
    if (!hasFocus())
        setCursorIndex(-1);
}

void NightChart::keyPressEvent(QKeyEvent* event)
{
    // Samples in an hour, the stride of Page Up and Page Down: 12 with 300-second steps. The lower
    // limit of 1 avoids a division by zero before any data is set.
    const int hour = 3600 / std::max(1, data_.stepSeconds);
    const int at = cursor_ < 0 ? 0 : cursor_;
    switch (event->key()) {
    // Held at 0, because one step further would be -1, which hides the cursor.
    case Qt::Key_Left: setCursorIndex(std::max(0, at - 1)); break;
    // With no cursor shown, the first press puts it on sample 0 instead of stepping past it.
    case Qt::Key_Right: setCursorIndex(cursor_ < 0 ? 0 : at + 1); break;
    case Qt::Key_PageUp: setCursorIndex(std::max(0, at - hour)); break;
    case Qt::Key_PageDown: setCursorIndex(at + hour); break;
    case Qt::Key_Home: setCursorIndex(0); break;
    case Qt::Key_End: setCursorIndex(data_.count - 1); break;
    case Qt::Key_Escape: setCursorIndex(-1); break;
    // Other keys go to the base class and return before the accept below, so that they can still
    // reach the parent widget.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace tavik
