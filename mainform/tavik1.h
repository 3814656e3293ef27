// The main window: fourteen input fields, their captions, the five results,
// the picture, the out-of-sight line store and the two menus.
#pragma once

#include <QMainWindow>
#include <array>

#include "controls.h"
#include "formdesign.h"
#include "record.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tavik {

class TForm1 final : public QMainWindow {
    // The controls by kind and number, in field order; the design's names
    // below refer to these slots (Edit1 is inputs_[0], Label6 captions_[0]).
    std::array<TEdit*, kInputCount> inputs_{};
    std::array<TLabel*, kResultCount> results_{};
    std::array<TLabel*, kRowCount> captions_{};
    std::array<TBevel*, design::kBevelCount> bevels_{};

public:
    TForm1();
    ~TForm1() override;

    // Component fields by the window's design names, in its declaration order.
    TEdit*& Edit1 = inputs_[0];
    TEdit*& Edit2 = inputs_[1];
    TEdit*& Edit3 = inputs_[2];
    TBevel*& Bevel1 = bevels_[0];
    TEdit*& Edit4 = inputs_[3];
    TEdit*& Edit5 = inputs_[4];
    TBevel*& Bevel2 = bevels_[1];
    TEdit*& Edit6 = inputs_[5];
    TEdit*& Edit7 = inputs_[6];
    TEdit*& Edit8 = inputs_[7];
    TBevel*& Bevel3 = bevels_[2];
    TEdit*& Edit9 = inputs_[8];
    TEdit*& Edit10 = inputs_[9];
    TEdit*& Edit11 = inputs_[10];
    TEdit*& Edit12 = inputs_[11];
    TEdit*& Edit13 = inputs_[12];
    TEdit*& Edit14 = inputs_[13];
    TBevel*& Bevel4 = bevels_[3];
    TButton* Button1 = nullptr;
    TLabel*& Label1 = results_[0];
    TLabel*& Label2 = results_[1];
    TLabel*& Label3 = results_[2];
    TLabel*& Label4 = results_[3];
    TLabel*& Label5 = results_[4];
    TBevel*& Bevel5 = bevels_[4];
    TLabel*& Label6 = captions_[0];
    TLabel*& Label7 = captions_[1];
    TLabel*& Label8 = captions_[2];
    TLabel*& Label9 = captions_[3];
    TLabel*& Label10 = captions_[4];
    TLabel*& Label11 = captions_[5];
    TLabel*& Label12 = captions_[6];
    TLabel*& Label13 = captions_[7];
    TLabel*& Label14 = captions_[8];
    TLabel*& Label15 = captions_[9];
    TLabel*& Label16 = captions_[10];
    TLabel*& Label17 = captions_[11];
    TLabel*& Label18 = captions_[12];
    TLabel*& Label19 = captions_[13];
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* pmnu = nullptr;
    QAction* clmnu = nullptr;
    QAction* apfilmnu = nullptr;
    QAction* pdfmnu = nullptr;
    QMenu* Info1 = nullptr;
    QAction* aboutmnu = nullptr;
    QAction* helpmnu = nullptr;
    TImage* Image1 = nullptr;
    TMemo* Memo1 = nullptr;

    // Event handlers; the sender is not used.
    void FormCreate(QObject* Sender);
    void Button1Click(QObject* Sender);
    void clmnuClick(QObject* Sender);
    void aboutmnuClick(QObject* Sender);
    void helpmnuClick(QObject* Sender);
    void pmnuClick(QObject* Sender);
    void apfilmnuClick(QObject* Sender);
    void pdfmnuClick(QObject* Sender);

    // The controls by number: Inputs()[0] is Edit1, Results()[0] is Label1,
    // Captions()[0] is Label6 (one caption per row), Bevels()[0] is Bevel1.
    const std::array<TEdit*, kInputCount>& Inputs() const { return inputs_; }
    const std::array<TLabel*, kResultCount>& Results() const { return results_; }
    const std::array<TLabel*, kRowCount>& Captions() const { return captions_; }
    const std::array<TBevel*, design::kBevelCount>& Bevels() const { return bevels_; }

    // A result is on display while the azimuth field is not empty.
    bool ResultOnDisplay() const { return !Label5->Caption().empty(); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FollowWindowState(Qt::WindowStates states);
    void CreateControls();
    void CreateResults();
    void CreateMenus();
    void ConnectEvents();
    void ClearResults();

    QWidget* client_ = nullptr;
    QSize designedSize_;
    bool followingWindowState_ = false;
    WorkingRecord record_;
};

}  // namespace tavik
