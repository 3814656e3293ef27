// The window's layout: every control at its designed place, size, caption,
// colour, creation order and tab order, and the menus.  Positions and sizes
// are in pixels at 96 pixels per inch.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>

#include "tavik1.h"

namespace tavik {

namespace {

struct Box {
    int left, top, width, height;
};

void Place(QWidget* widget, Box box)
{
    widget->setGeometry(box.left, box.top, box.width, box.height);
}

// The input fields' accessible names, from their captions.
constexpr const char* kInputNames[kInputCount] = {
    "year",
    "month",
    "day",
    "time/hr mn, hours",
    "time/hr mn, minutes",
    "time zone",
    "latitude",
    "longitude",
    "ra hr mn sec, hours",
    "ra hr mn sec, minutes",
    "ra hr mn sec, seconds",
    "decl deg mn sec, degrees",
    "decl deg mn sec, minutes",
    "decl deg mn sec, seconds",
};

constexpr Box kInputBoxes[kInputCount] = {
    {80, 40, 57, 21},  {80, 72, 57, 21},  {80, 104, 57, 21}, {80, 160, 41, 21}, {136, 160, 41, 21},
    {80, 216, 41, 21}, {80, 248, 57, 21}, {80, 280, 57, 21}, {256, 32, 49, 21}, {312, 32, 49, 21},
    {368, 32, 57, 21}, {256, 64, 49, 21}, {312, 64, 49, 21}, {368, 64, 57, 21},
};

struct CaptionSpec {
    const char* text;
    Box box;
};

// Label6 to Label19.
constexpr CaptionSpec kCaptions[kInputCount] = {
    {"year", {8, 40, 49, 13}},
    {"month", {8, 80, 41, 13}},
    {"day", {8, 112, 41, 13}},
    {"time/hr mn", {8, 160, 57, 13}},
    {"time zone", {8, 224, 46, 13}},
    {"latitude", {8, 256, 57, 13}},
    {"longitude", {8, 288, 49, 13}},
    {"ra hr mn sec", {168, 40, 73, 13}},
    {"decl deg mn sec", {160, 72, 81, 13}},
    {"julian day", {216, 160, 54, 13}},
    {"days since epoch", {192, 184, 89, 13}},
    {"sidereal time", {216, 208, 65, 13}},
    {"altitude", {216, 232, 65, 13}},
    {"azimuth", {216, 256, 65, 13}},
};

constexpr Box kBevelBoxes[5] = {
    {72, 32, 73, 105}, {72, 152, 113, 33}, {72, 208, 73, 105}, {248, 24, 185, 73}, {288, 152, 161, 129},
};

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
    client_->setFixedSize(564, 317);
    client_->setAutoFillBackground(true);
    setCentralWidget(client_);

    // The window's background is the window colour of edit boxes (white in
    // the standard scheme), not the button face.
    const QColor windowColour = palette().color(QPalette::Base);
    Paint(this, QPalette::Window, windowColour);
    Paint(client_, QPalette::Window, windowColour);

    // Creation order is painting order: frames first, then the results, the
    // captions, the picture and the fields.
    TBevel* bevels[5];
    for (int k = 0; k < 5; ++k) {
        bevels[k] = new TBevel(client_);
        bevels[k]->setObjectName(QStringLiteral("Bevel%1").arg(k + 1));
        Place(bevels[k], kBevelBoxes[k]);
    }
    Bevel1 = bevels[0];
    Bevel2 = bevels[1];
    Bevel3 = bevels[2];
    Bevel4 = bevels[3];

    for (int k = 0; k < kResultCount; ++k) {
        auto* label = new TLabel(client_);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        Place(label, {296, 160 + 24 * k, 145, 13});
        Paint(label, QPalette::Window, kAqua);
        // Aqua is part of the window's design, so its text stays dark in
        // every palette (a dark desktop style's light text is unreadable on it).
        Paint(label, QPalette::WindowText, kOnAqua);
        label->SetSelectable();
        label->setAccessibleName(QString::fromLatin1(kCaptions[9 + k].text));
        results_[static_cast<std::size_t>(k)] = label;
    }
    Label1 = results_[0];
    Label2 = results_[1];
    Label3 = results_[2];
    Label4 = results_[3];
    Label5 = results_[4];

    Bevel5 = new TBevel(client_);
    Bevel5->setObjectName(QStringLiteral("Bevel5"));
    Place(Bevel5, kBevelBoxes[4]);

    for (int k = 0; k < kInputCount; ++k) {
        auto* label = new TLabel(client_);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 6));
        Place(label, kCaptions[k].box);
        Paint(label, QPalette::Window, windowColour);
        label->SetCaption(kCaptions[k].text);
        captions_[static_cast<std::size_t>(k)] = label;
    }
    Label6 = captions_[0];
    Label7 = captions_[1];
    Label8 = captions_[2];
    Label9 = captions_[3];
    Label10 = captions_[4];
    Label11 = captions_[5];
    Label12 = captions_[6];
    Label13 = captions_[7];
    Label14 = captions_[8];
    Label15 = captions_[9];
    Label16 = captions_[10];
    Label17 = captions_[11];
    Label18 = captions_[12];
    Label19 = captions_[13];

    Image1 = new TImage(client_);
    Image1->setObjectName(QStringLiteral("Image1"));
    Place(Image1, {464, 16, 81, 65});
    Image1->SetPicture(QStringLiteral(":/tavik/dish.png"));
    Image1->setAccessibleName(QStringLiteral("radio telescope under the stars"));

    for (int k = 0; k < kInputCount; ++k) {
        auto* edit = new TEdit(client_);
        edit->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        Place(edit, kInputBoxes[k]);
        edit->setAccessibleName(QString::fromLatin1(kInputNames[k]));
        inputs_[static_cast<std::size_t>(k)] = edit;
    }
    Edit1 = inputs_[0];
    Edit2 = inputs_[1];
    Edit3 = inputs_[2];
    Edit4 = inputs_[3];
    Edit5 = inputs_[4];
    Edit6 = inputs_[5];
    Edit7 = inputs_[6];
    Edit8 = inputs_[7];
    Edit9 = inputs_[8];
    Edit10 = inputs_[9];
    Edit11 = inputs_[10];
    Edit12 = inputs_[11];
    Edit13 = inputs_[12];
    Edit14 = inputs_[13];

    Button1 = new TButton(client_);
    Button1->setObjectName(QStringLiteral("Button1"));
    Place(Button1, {288, 112, 145, 17});
    Button1->setText(QStringLiteral("calculate"));

    // The line store lies right of the client area, out of sight, but in
    // the tab order: what is typed there goes into the data file.
    Memo1 = new TMemo(client_);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Place(Memo1, {568, 8, 49, 33});
    Memo1->setAccessibleName(QStringLiteral("data file lines"));
    Memo1->Lines()->Add("");

    QWidget* previous = Edit1;
    for (QWidget* next : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3),
                          static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit5),
                          static_cast<QWidget*>(Edit6), static_cast<QWidget*>(Edit7),
                          static_cast<QWidget*>(Edit8), static_cast<QWidget*>(Edit9),
                          static_cast<QWidget*>(Edit10), static_cast<QWidget*>(Edit11),
                          static_cast<QWidget*>(Edit12), static_cast<QWidget*>(Edit13),
                          static_cast<QWidget*>(Edit14), static_cast<QWidget*>(Button1),
                          static_cast<QWidget*>(Memo1)}) {
        setTabOrder(previous, next);
        previous = next;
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
