// The observing window: a site picked by city, the night of a chosen
// instant, a list of objects with their answers, the chart of the night
// and its hourly table.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPalette>
#include <QTimeZone>
#include <QTimer>
#include <optional>
#include <vector>

#include "skywindow/cities.h"
#include "skywindow/nightmodel.h"

class QAction;
class QSettings;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace tavik {

class NightChart;

// A site as the window keeps it.
struct SiteChoice {
    QString name;    // "Berlin"
    QString zoneId;  // "Europe/Berlin"
    SkySite place;
};

class SkyWindow : public QMainWindow {
    Q_OBJECT
public:
    // `zoneTable`: the tz database's table of zones and cities.
    explicit SkyWindow(const QString& zoneTable = DefaultZoneTablePath(), QWidget* parent = nullptr);
    ~SkyWindow() override;

    // What tests and the e2e probe drive.
    void chooseCity(const City& city);
    void setSite(const SiteChoice& site);
    const SiteChoice& site() const noexcept { return site_; }
    QTimeZone zone() const { return zone_; }
    void setInstant(const QDateTime& instant);  // turns Now off
    QDateTime instant() const { return instant_; }
    void setFollowNow(bool on);
    bool addObjectText(const QString& text);   // false with the message shown
    void setObjects(std::vector<SkyObject> objects);
    const std::vector<SkyObject>& objects() const noexcept { return objects_; }
    const NightAnswers& answers() const noexcept { return answers_; }
    bool openList(const QString& path, QString& error);
    bool saveList(const QString& path, QString& error) const;
    bool saveChart(const QString& path, QString& error) const;
    void setNightMode(bool on);
    QString answersText() const;      // what Ctrl+C copies
    QString hourlyText() const;       // the hourly table, TAB-separated
    // Recomputes everything and redraws; returns the time it took (ms).
    double refresh();

    NightChart* chart() const noexcept { return chart_; }
    QTableWidget* answersTable() const noexcept { return answersTable_; }
    QTableWidget* hourlyTable() const noexcept { return hourlyTable_; }
    QLabel* messageLabel() const noexcept { return messageLabel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void showHelp();
    void loadSettings();
    SiteChoice storedSite(const QSettings& settings) const;
    static std::vector<SkyObject> storedObjects(const QSettings& settings);
    void saveSettings() const;
    void keepChoices();
    void showCityOffers(const QString& typed);
    void showObjectOffers(const QString& typed);
    void pickCityOffer(int row);
    void addFromFindField();
    void removeSelectedObject();
    void step(qint64 seconds);
    void showMessage(const QString& text, bool error);
    void styleMessage();
    void fillAnswers();
    void fillHourly();
    void fillSunAndMoon();
    void updateTitle();
    void updateTimeFields();
    void tick();
    double darkness() const;

    // The zone table's cities, read when the site is first typed (or no
    // site is kept): none of them is needed for the window's first frame.
    const std::vector<City>& cities() const;
    QString zoneTable_;
    mutable std::optional<std::vector<City>> cities_;
    SiteChoice site_;
    QTimeZone zone_;
    QDateTime instant_;
    bool followNow_ = true;
    std::vector<SkyObject> objects_;
    NightModel model_;
    NightAnswers answers_;
    QTimer clock_;
    QTimer choicesTimer_;  // keepChoices()
    bool nightMode_ = false;
    bool messageIsError_ = false;
    bool updatingFields_ = false;
    bool ready_ = false;

    QLineEdit* siteEdit_ = nullptr;
    QListWidget* cityOffers_ = nullptr;
    QDoubleSpinBox* latitudeSpin_ = nullptr;
    QDoubleSpinBox* longitudeSpin_ = nullptr;
    QDoubleSpinBox* heightSpin_ = nullptr;
    QLabel* zoneLabel_ = nullptr;
    QComboBox* savedSites_ = nullptr;
    QPushButton* nowButton_ = nullptr;
    QDateTimeEdit* timeEdit_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QListWidget* objectOffers_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QDoubleSpinBox* minimumAltitudeSpin_ = nullptr;
    QComboBox* darknessCombo_ = nullptr;
    QDoubleSpinBox* darknessSpin_ = nullptr;
    QLabel* sunLabel_ = nullptr;
    QLabel* moonLabel_ = nullptr;
    QTableWidget* answersTable_ = nullptr;
    NightChart* chart_ = nullptr;
    QTableWidget* hourlyTable_ = nullptr;
    QAction* nightModeAction_ = nullptr;
};

}  // namespace tavik
