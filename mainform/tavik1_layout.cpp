// The main window's construction: its controls built from the design tables
// (formdesign.h) in creation order, with their colours and tab order, and its
// two menus.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include "accessibility.h"
#include "tavik1.h"

namespace tavik {

namespace {

void Place(QWidget* widget, design::Box box)
{
    widget->setGeometry(box.left, box.top, box.width, box.height);
}

const QColor kAqua(0, 255, 255);
const QColor kOnAqua(0, 0, 0);

void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

void TForm1::CreateControls()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(design::kClientWidth, design::kClientHeight);
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);

    // The window's background is the window colour of edit boxes (white in
    // the standard scheme), not the button face.
    const QColor windowColour = palette().color(QPalette::Base);
    Paint(this, QPalette::Window, windowColour);
    Paint(client_, QPalette::Window, windowColour);

    // Creation order is painting order: the inputs' frames, the results and
    // then their frame, the captions, the picture and the fields.
    const auto createBevel = [this](int k) {
        auto* bevel = new TBevel(client_);
        bevel->setObjectName(QStringLiteral("Bevel%1").arg(k + 1));
        Place(bevel, design::kBevels[k].box);
        // A screen reader names the frame by its group.
        bevel->setAccessibleName(QString::fromLatin1(design::kBevels[k].group));
        bevels_[static_cast<std::size_t>(k)] = bevel;
    };
    for (int k = 0; k < design::kResultsBevel; ++k)
        createBevel(k);
    CreateResults();
    createBevel(design::kResultsBevel);

    for (int k = 0; k < kRowCount; ++k) {
        auto* label = new TLabel(client_);
        label->setObjectName(QStringLiteral("Label%1").arg(kResultCount + k + 1));
        Place(label, design::kCaptions[k].box);
        Paint(label, QPalette::Window, windowColour);
        label->SetCaption(design::kCaptions[k].text);
        captions_[static_cast<std::size_t>(k)] = label;
    }

    Image1 = new TImage(client_);
    Image1->setObjectName(QStringLiteral("Image1"));
    Place(Image1, design::kImage);
    Image1->SetPicture(QStringLiteral(":/tavik/dish.png"));
    Image1->setAccessibleName(QStringLiteral("radio telescope under the stars"));

    for (int k = 0; k < kInputCount; ++k) {
        auto* edit = new TEdit(client_);
        edit->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        Place(edit, design::kInputs[k].box);
        edit->setAccessibleName(QString::fromLatin1(design::kInputs[k].accessibleName));
        inputs_[static_cast<std::size_t>(k)] = edit;
    }

    Button1 = new TButton(client_);
    Button1->setObjectName(QStringLiteral("Button1"));
    Place(Button1, design::kButton);
    Button1->setText(QStringLiteral("calculate"));

    Memo1 = new TMemo(client_);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Place(Memo1, design::kMemo);
    Memo1->setAccessibleName(QStringLiteral("data file lines"));
    Memo1->Lines()->Add("");

    // Tab order: the fields in order, the button, the line store.
    QWidget* previous = Edit1;
    for (std::size_t k = 1; k < inputs_.size(); ++k) {
        setTabOrder(previous, inputs_[k]);
        previous = inputs_[k];
    }
    setTabOrder(previous, Button1);
    setTabOrder(Button1, Memo1);
}

// The result fields, aqua, selectable for copying, named for screen
// readers by their captions.
void TForm1::CreateResults()
{
    for (int k = 0; k < kResultCount; ++k) {
        auto* label = new TLabel(client_);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        Place(label, design::kResults[k]);
        Paint(label, QPalette::Window, kAqua);
        // Aqua is part of the window's design, so its text stays dark in
        // every palette (a dark desktop style's light text is unreadable on it).
        Paint(label, QPalette::WindowText, kOnAqua);
        label->SetSelectable();
        ExposeAsResultField(label, QString::fromLatin1(design::ResultCaption(k).text));
        results_[static_cast<std::size_t>(k)] = label;
    }
}

void TForm1::CreateMenus()
{
    MainMenu1 = new TMainMenu(this);
    setMenuBar(MainMenu1);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Captions are shown as they are: no accelerator letters.
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    pmnu = File1->addAction(QStringLiteral("Print Current Data"));
    clmnu = File1->addAction(QStringLiteral("Close"));
    apfilmnu = File1->addAction(QStringLiteral("Append Data to File"));
    pdfmnu = File1->addAction(QStringLiteral("Print Data File"));
    pdfmnu->setEnabled(false);
    Info1 = MainMenu1->addMenu(QStringLiteral("Info"));
    Info1->setObjectName(QStringLiteral("Info1"));
    aboutmnu = Info1->addAction(QStringLiteral("About"));
    helpmnu = Info1->addAction(QStringLiteral("Help"));
    pmnu->setObjectName(QStringLiteral("pmnu"));
    clmnu->setObjectName(QStringLiteral("clmnu"));
    apfilmnu->setObjectName(QStringLiteral("apfilmnu"));
    pdfmnu->setObjectName(QStringLiteral("pdfmnu"));
    aboutmnu->setObjectName(QStringLiteral("aboutmnu"));
    helpmnu->setObjectName(QStringLiteral("helpmnu"));
}

}  // namespace tavik
