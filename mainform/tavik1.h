// The main window: fourteen input fields, their captions, the five results,
// the picture, the out-of-sight line store and the two menus.
#pragma once

#include <QMainWindow>
#include <array>

#include "controls.h"
#include "record.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tavik {

class TForm1 final : public QMainWindow {
public:
    TForm1();
    ~TForm1() override;

    // Component fields, in the window's declaration order.
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;
    TEdit* Edit3 = nullptr;
    TBevel* Bevel1 = nullptr;
    TEdit* Edit4 = nullptr;
    TEdit* Edit5 = nullptr;
    TBevel* Bevel2 = nullptr;
    TEdit* Edit6 = nullptr;
    TEdit* Edit7 = nullptr;
    TEdit* Edit8 = nullptr;
    TBevel* Bevel3 = nullptr;
    TEdit* Edit9 = nullptr;
    TEdit* Edit10 = nullptr;
    TEdit* Edit11 = nullptr;
    TEdit* Edit12 = nullptr;
    TEdit* Edit13 = nullptr;
    TEdit* Edit14 = nullptr;
    TBevel* Bevel4 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TBevel* Bevel5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* Label16 = nullptr;
    TLabel* Label17 = nullptr;
    TLabel* Label18 = nullptr;
    TLabel* Label19 = nullptr;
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
    void Edit1Change(QObject* Sender);
    void Edit2Change(QObject* Sender);
    void Edit3Change(QObject* Sender);
    void Edit4Change(QObject* Sender);
    void Edit5Change(QObject* Sender);
    void Edit6Change(QObject* Sender);
    void Edit7Change(QObject* Sender);
    void Edit8Change(QObject* Sender);
    void Edit9Change(QObject* Sender);
    void Edit10Change(QObject* Sender);
    void Edit11Change(QObject* Sender);
    void Edit12Change(QObject* Sender);
    void Edit13Change(QObject* Sender);
    void Edit14Change(QObject* Sender);
    void apfilmnuClick(QObject* Sender);
    void pdfmnuClick(QObject* Sender);

    // The fields by number: Inputs()[0] is Edit1, Results()[0] is Label1,
    // Captions()[0] is Label6.
    const std::array<TEdit*, kInputCount>& Inputs() const { return inputs_; }
    const std::array<TLabel*, kResultCount>& Results() const { return results_; }
    const std::array<TLabel*, kInputCount>& Captions() const { return captions_; }

    // A result is on display while the azimuth field is not empty.
    bool ResultOnDisplay() const { return !Label5->Caption().empty(); }

private:
    void CreateControls();
    void CreateMenus();
    void ConnectEvents();
    void ClearResults();

    QWidget* client_ = nullptr;
    std::array<TEdit*, kInputCount> inputs_{};
    std::array<TLabel*, kResultCount> results_{};
    std::array<TLabel*, kInputCount> captions_{};
    WorkingRecord record_;
};

// The one main window of the run.
extern TForm1* Form1;

}  // namespace tavik
