// The main window: fourteen input fields, their captions, the five results,
// the picture, the hidden line store and the two menus.
#pragma once

#include <QMainWindow>
#include <array>

#include "calc/fields.h"
#include "calc/numtext.h"
#include "calc/record.h"
#include "mainform/formdesign.h"
#include "platform/controls.h"
#include "platform/helpengine.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tavik {

class MainWindow final : public QMainWindow {
public:
    MainWindow();
    ~MainWindow() override;

    // The controls, in field order: Inputs()[0] is the year field,
    // Results()[0] the Julian day, Captions()[0] the caption of the first
    // row (one caption per row), Bevels()[0] the frame around the date.
    const std::array<FieldEdit*, kInputCount>& Inputs() const { return inputs_; }
    const std::array<TextLabel*, kResultCount>& Results() const { return results_; }
    const std::array<TextLabel*, kRowCount>& Captions() const { return captions_; }
    const std::array<SunkenFrame*, design::kBevelCount>& Bevels() const { return bevels_; }
    FieldEdit* Input(Field field) const { return inputs_[IndexOf(field)]; }
    TextLabel* ResultField(Result result) const { return results_[IndexOf(result)]; }
    CommandButton* CalculateButton() const { return calculateButton_; }
    PictureLabel* Picture() const { return picture_; }
    // The hidden store whose lines are the data file's.
    LinesEdit* DataLines() const { return dataLines_; }

    // The menus and their commands.
    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* InfoMenu() const { return infoMenu_; }
    QAction* PrintCurrentAction() const { return printCurrentAction_; }
    QAction* CloseAction() const { return closeAction_; }
    QAction* AppendToFileAction() const { return appendToFileAction_; }
    QAction* PrintDataFileAction() const { return printDataFileAction_; }
    QAction* AboutAction() const { return aboutAction_; }
    QAction* HelpAction() const { return helpAction_; }

    // The help engine: the help window is open while it lives.
    HelpEngine& Help() { return help_; }

    // A result is on display while the azimuth field is not empty.
    bool ResultOnDisplay() const { return !ResultField(Result::Azimuth)->text().isEmpty(); }

    // What "Copy All Results" puts on the clipboard: one line for each
    // result, its caption, a TAB and its text, each line ending in a line
    // feed.
    QString AllResultsText() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The commands; each runs through the application object's error road.
    void CalculateResults();
    void PrintCurrent();
    void AppendToDataFile();
    void PrintStoredLines();
    void ShowAbout();
    void ShowHelp();
    void ClearResults();
    // The menu of a result field at `at` (screen pixels): "Copy" copies the
    // selected part of its text, or the whole text when nothing is
    // selected; "Copy All Results" copies AllResultsText().
    void ShowResultMenu(TextLabel* result, const QPoint& at);

    void FollowWindowState(Qt::WindowStates states);
    void CreateControls();
    void CreateResults();
    void CreateMenus();
    void ConnectCommands();

    std::array<FieldEdit*, kInputCount> inputs_{};
    std::array<TextLabel*, kResultCount> results_{};
    std::array<TextLabel*, kRowCount> captions_{};
    std::array<SunkenFrame*, design::kBevelCount> bevels_{};
    CommandButton* calculateButton_ = nullptr;
    PictureLabel* picture_ = nullptr;
    LinesEdit* dataLines_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* infoMenu_ = nullptr;
    QAction* printCurrentAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QAction* appendToFileAction_ = nullptr;
    QAction* printDataFileAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;

    QWidget* client_ = nullptr;
    QSize designedSize_;
    bool followingWindowState_ = false;
    WorkingRecord record_;
    // The decimal separator of the fields' texts, from the user's settings.
    NumberFormat numberFormat_;
    HelpEngine help_;
};

}  // namespace tavik
