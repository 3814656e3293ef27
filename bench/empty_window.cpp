// empty_window: the start-up baseline.  The least a Qt Widgets program does
// to show a main window like ours: a QMainWindow with a menu bar holding the
// same two menus and an empty 564 x 317 client area, nothing else.
//
// first_paint_probe measures it from outside, exactly as it measures tavik.
// With TAVIK_BENCH_PAINT_STAMP set in the environment it also reports, on
// stderr, the CLOCK_MONOTONIC moments of its own first paint event and of
// the end of that event's processing (when the frame has been flushed to the
// window), so the probe's figure can be checked against the inside view.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

long long NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Reports the first paint event of the run.
class PaintStamp final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            std::fprintf(stderr, "paint_event_ns=%lld\n", NowNs());
            // Runs once the current round of painting and flushing is over.
            QTimer::singleShot(0, [] { std::fprintf(stderr, "after_flush_ns=%lld\n", NowNs()); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PaintStamp stamp;
    if (!qEnvironmentVariableIsEmpty("TAVIK_BENCH_PAINT_STAMP"))
        application.installEventFilter(&stamp);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.menuBar()->addMenu(QStringLiteral("Info"));
    auto* client = new QWidget(&window);
    client->setFixedSize(564, 317);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}
