// The window's font: a narrow sans-serif face at 8 points, in which every caption
// and every result text fits its box at 96 pixels per inch.
#pragma once

#include <QFont>

namespace tavik {

QFont WindowFont();

}  // namespace tavik
