// The main window's construction: its controls built from the design tables
// (formdesign.h) in creation order, with their colours and tab order, and its
// two menus.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include "mainform/mainwindow.h"
#include "platform/accessibility.h"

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

void MainWindow::CreateControls()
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
        auto* bevel = new SunkenFrame(client_);
        bevel->setObjectName(QLatin1String(design::kBevels[k].objectName));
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
        auto* label = new TextLabel(client_);
        label->setObjectName(QLatin1String(design::kCaptions[k].objectName));
        Place(label, design::kCaptions[k].box);
        Paint(label, QPalette::Window, windowColour);
        label->setText(QLatin1String(kRows[k].caption));
        captions_[static_cast<std::size_t>(k)] = label;
    }

    picture_ = new PictureLabel(client_);
    picture_->setObjectName(QLatin1String(design::kImage.objectName));
    Place(picture_, design::kImage.box);
    picture_->SetPicture(QStringLiteral(":/tavik/dish.png"));
    picture_->setAccessibleName(QStringLiteral("radio telescope under the stars"));

    for (int k = 0; k < kInputCount; ++k) {
        auto* edit = new FieldEdit(client_);
        edit->setObjectName(QLatin1String(design::kInputs[k].objectName));
        Place(edit, design::kInputs[k].box);
        edit->setAccessibleName(QString::fromLatin1(design::kInputs[k].accessibleName));
        inputs_[static_cast<std::size_t>(k)] = edit;
    }

    calculateButton_ = new CommandButton(client_);
    calculateButton_->setObjectName(QLatin1String(design::kButton.objectName));
    Place(calculateButton_, design::kButton.box);
    calculateButton_->setText(QStringLiteral("calculate"));

    dataLines_ = new LinesEdit(client_);
    dataLines_->setObjectName(QLatin1String(design::kMemo.objectName));
    Place(dataLines_, design::kMemo.box);
    dataLines_->setAccessibleName(QStringLiteral("data file lines"));
    dataLines_->Lines()->Add("");

    // Tab order: the fields in order, the button, and round again to the
    // first field (the line store takes no focus).
    QWidget* previous = inputs_[0];
    for (std::size_t k = 1; k < inputs_.size(); ++k) {
        setTabOrder(previous, inputs_[k]);
        previous = inputs_[k];
    }
    setTabOrder(previous, calculateButton_);
}

// The result fields, aqua, selectable for copying, with a menu to copy one
// or all of them, named for screen readers by their captions.
void MainWindow::CreateResults()
{
    for (int k = 0; k < kResultCount; ++k) {
        auto* label = new TextLabel(client_);
        label->setObjectName(QLatin1String(design::kResults[k].objectName));
        Place(label, design::kResults[k].box);
        Paint(label, QPalette::Window, kAqua);
        // Aqua is part of the window's design, so its text stays dark in
        // every palette (a dark desktop style's light text is unreadable on it).
        Paint(label, QPalette::WindowText, kOnAqua);
        label->SetSelectable();
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& at) { ShowResultMenu(label, label->mapToGlobal(at)); });
        ExposeAsResultField(label, QString::fromLatin1(RowOf(static_cast<Result>(k)).caption));
        results_[static_cast<std::size_t>(k)] = label;
    }
}

void MainWindow::CreateMenus()
{
    auto* menuBar = new KeyboardMenuBar(this, LoneAltOpensMenuHere());
    setMenuBar(menuBar);
    menuBar->setObjectName(QLatin1String(design::kMenuBarName));
    // Captions are shown as they are: no accelerator letters.
    fileMenu_ = menuBar->addMenu(QStringLiteral("File"));
    fileMenu_->setObjectName(QLatin1String(design::kFileMenuName));
    printCurrentAction_ = fileMenu_->addAction(QStringLiteral("Print Current Data"));
    closeAction_ = fileMenu_->addAction(QStringLiteral("Close"));
    appendToFileAction_ = fileMenu_->addAction(QStringLiteral("Append Data to File"));
    printDataFileAction_ = fileMenu_->addAction(QStringLiteral("Print Data File"));
    printDataFileAction_->setEnabled(false);
    infoMenu_ = menuBar->addMenu(QStringLiteral("Info"));
    infoMenu_->setObjectName(QLatin1String(design::kInfoMenuName));
    aboutAction_ = infoMenu_->addAction(QStringLiteral("About"));
    helpAction_ = infoMenu_->addAction(QStringLiteral("Help"));
    printCurrentAction_->setObjectName(QLatin1String(design::kPrintCurrentName));
    closeAction_->setObjectName(QLatin1String(design::kCloseName));
    appendToFileAction_->setObjectName(QLatin1String(design::kAppendToFileName));
    printDataFileAction_->setObjectName(QLatin1String(design::kPrintDataFileName));
    aboutAction_->setObjectName(QLatin1String(design::kAboutName));
    helpAction_->setObjectName(QLatin1String(design::kHelpName));
}

}  // namespace tavik
