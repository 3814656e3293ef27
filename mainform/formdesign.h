// The main window's design as data: the place and size of every control,
// the captions' texts and the input fields' names.  The window builds itself
// from these tables and the tests check the built window against them.
// Positions and sizes are in pixels at 96 pixels per inch, relative to the
// client area (the window below its menu bar).
#pragma once

#include "record.h"
#include "screentexts.h"

namespace tavik::design {

struct Box {
    int left, top, width, height;
};

inline constexpr int kClientWidth = 564;
inline constexpr int kClientHeight = 317;

// The sunken frames, Bevel1 .. Bevel5: around the date, the clock time, the
// place, the object's coordinates and the results; a screen reader names
// each by its group.
struct Frame {
    Box box;
    const char* group;
};
inline constexpr int kBevelCount = 5;
inline constexpr Frame kBevels[kBevelCount] = {
    {{72, 32, 73, 105}, "date"},
    {{72, 152, 113, 33}, "time"},
    {{72, 208, 73, 105}, "zone and position"},
    {{248, 24, 185, 73}, "equatorial position"},
    {{288, 152, 161, 129}, "results"},
};
inline constexpr int kResultsBevel = 4;  // Bevel5

// An input field, Edit1 .. Edit14: its box and the name a screen reader
// speaks for it (its row's caption, and for a row of several fields the part).
struct InputField {
    Box box;
    const char* accessibleName;
};
inline constexpr InputField kInputs[kInputCount] = {
    {{80, 40, 57, 21}, "year"},
    {{80, 72, 57, 21}, "month"},
    {{80, 104, 57, 21}, "day"},
    {{80, 160, 41, 21}, "time/hr mn, hours"},
    {{136, 160, 41, 21}, "time/hr mn, minutes"},
    {{80, 216, 41, 21}, "time zone"},
    {{80, 248, 57, 21}, "latitude"},
    {{80, 280, 57, 21}, "longitude"},
    {{256, 32, 49, 21}, "ra hr mn sec, hours"},
    {{312, 32, 49, 21}, "ra hr mn sec, minutes"},
    {{368, 32, 57, 21}, "ra hr mn sec, seconds"},
    {{256, 64, 49, 21}, "decl deg mn sec, degrees"},
    {{312, 64, 49, 21}, "decl deg mn sec, minutes"},
    {{368, 64, 57, 21}, "decl deg mn sec, seconds"},
};

// The result fields, Label1 .. Label5, one under the other inside Bevel5.
inline constexpr Box kResults[kResultCount] = {
    {296, 160, 145, 13}, {296, 184, 145, 13}, {296, 208, 145, 13}, {296, 232, 145, 13}, {296, 256, 145, 13},
};

// A caption label: the text it shows and its box.  One heads each row of
// the window: Label6 .. Label14 the rows of inputs, Label15 .. Label19 the
// results (whose captions also name the result fields for screen readers).
struct CaptionLabel {
    const char* text;
    Box box;
};
inline constexpr CaptionLabel kCaptions[kRowCount] = {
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
// The caption of result k.
constexpr const CaptionLabel& ResultCaption(int k) { return kCaptions[kInputRowCount + k]; }

inline constexpr Box kButton = {288, 112, 145, 17};  // Button1, "calculate"
inline constexpr Box kImage = {464, 16, 81, 65};     // Image1, the picture
// Memo1, the line store: right of the client area, out of sight, but in the
// tab order, so what is typed there goes into the data file.
inline constexpr Box kMemo = {568, 8, 49, 33};

}  // namespace tavik::design
