// The main window's design as data: the place and size of every control,
// the name a screen reader speaks for it and the object name by which tests
// and assistive technology find it (the design's own control names).  The
// window builds itself from these tables and the tests check the built
// window against them; the captions' texts are the rows' (calc/fields.h).
// Positions and sizes are in pixels at 96 pixels per inch, relative to the
// client area (the window below its menu bar).
#pragma once

#include "calc/fields.h"

namespace tavik::design {

struct Box {
    int left, top, width, height;
};

inline constexpr int kClientWidth = 564;
inline constexpr int kClientHeight = 317;
inline constexpr const char* kWindowName = "Form1";

// The sunken frames: around the date, the clock time, the place, the
// object's coordinates and the results; a screen reader names each by its
// group.
struct Frame {
    Box box;
    const char* group;
    const char* objectName;
};
inline constexpr int kBevelCount = 5;
inline constexpr Frame kBevels[kBevelCount] = {
    {{72, 32, 73, 105}, "date", "Bevel1"},
    {{72, 152, 113, 33}, "time", "Bevel2"},
    {{72, 208, 73, 105}, "zone and position", "Bevel3"},
    {{248, 24, 185, 73}, "equatorial position", "Bevel4"},
    {{288, 152, 161, 129}, "results", "Bevel5"},
};
inline constexpr int kResultsBevel = 4;

// An input field, by Field: its box and the name a screen reader speaks for
// it (its row's caption, and for a row of several fields the part).
struct InputField {
    Box box;
    const char* accessibleName;
    const char* objectName;
};
inline constexpr InputField kInputs[kInputCount] = {
    {{80, 40, 57, 21}, "year", "Edit1"},
    {{80, 72, 57, 21}, "month", "Edit2"},
    {{80, 104, 57, 21}, "day", "Edit3"},
    {{80, 160, 41, 21}, "time/hr mn, hours", "Edit4"},
    {{136, 160, 41, 21}, "time/hr mn, minutes", "Edit5"},
    {{80, 216, 41, 21}, "time zone", "Edit6"},
    {{80, 248, 57, 21}, "latitude", "Edit7"},
    {{80, 280, 57, 21}, "longitude", "Edit8"},
    {{256, 32, 49, 21}, "ra hr mn sec, hours", "Edit9"},
    {{312, 32, 49, 21}, "ra hr mn sec, minutes", "Edit10"},
    {{368, 32, 57, 21}, "ra hr mn sec, seconds", "Edit11"},
    {{256, 64, 49, 21}, "decl deg mn sec, degrees", "Edit12"},
    {{312, 64, 49, 21}, "decl deg mn sec, minutes", "Edit13"},
    {{368, 64, 57, 21}, "decl deg mn sec, seconds", "Edit14"},
};

// A label: its box and object name.
struct Label {
    Box box;
    const char* objectName;
};

// The result fields, by Result, one under the other inside the results'
// frame; a screen reader names each by its row's caption.
inline constexpr Label kResults[kResultCount] = {
    {{296, 160, 145, 13}, "Label1"}, {{296, 184, 145, 13}, "Label2"}, {{296, 208, 145, 13}, "Label3"},
    {{296, 232, 145, 13}, "Label4"}, {{296, 256, 145, 13}, "Label5"},
};

// The caption labels, one heading each row (kRows), the rows of inputs
// first, then the results.
inline constexpr Label kCaptions[kRowCount] = {
    {{8, 40, 49, 13}, "Label6"},     {{8, 80, 41, 13}, "Label7"},     {{8, 112, 41, 13}, "Label8"},
    {{8, 160, 57, 13}, "Label9"},    {{8, 224, 46, 13}, "Label10"},   {{8, 256, 57, 13}, "Label11"},
    {{8, 288, 49, 13}, "Label12"},   {{168, 40, 73, 13}, "Label13"},  {{160, 72, 81, 13}, "Label14"},
    {{216, 160, 54, 13}, "Label15"}, {{192, 184, 89, 13}, "Label16"}, {{216, 208, 65, 13}, "Label17"},
    {{216, 232, 65, 13}, "Label18"}, {{216, 256, 65, 13}, "Label19"},
};

inline constexpr Label kButton = {{288, 112, 145, 17}, "Button1"};  // "calculate"
inline constexpr Label kImage = {{464, 16, 81, 65}, "Image1"};      // the picture
// The line store: its place right of the client area; it is never shown
// and takes no focus.
inline constexpr Label kMemo = {{568, 8, 49, 33}, "Memo1"};

// The menu bar, its two menus and their commands.
inline constexpr const char* kMenuBarName = "MainMenu1";
inline constexpr const char* kFileMenuName = "File1";
inline constexpr const char* kInfoMenuName = "Info1";
inline constexpr const char* kPrintCurrentName = "pmnu";
inline constexpr const char* kCloseName = "clmnu";
inline constexpr const char* kAppendToFileName = "apfilmnu";
inline constexpr const char* kPrintDataFileName = "pdfmnu";
inline constexpr const char* kAboutName = "aboutmnu";
inline constexpr const char* kHelpName = "helpmnu";

}  // namespace tavik::design
