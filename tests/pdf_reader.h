// Reads back a PDF as printed lines through poppler's pdftotext -bbox:
// each page's lines with their text and top-left position in points.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>
#include <map>

namespace tavik::testing {

struct PrintedLine {
    QString text;  // words joined by single spaces
    double x = 0;  // left edge of the first word, points
    double y = 0;  // top of the line, points
};

using PrintedPage = QVector<PrintedLine>;

// Returns the pages, or an empty list with `error` set.
inline QVector<PrintedPage> ReadPdf(const QString& pdfPath, QString* error)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed: ") + tool.errorString();
        return {};
    }
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    QVector<PrintedPage> pages;
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    std::map<long, PrintedLine>* current = nullptr;
    std::vector<std::map<long, PrintedLine>> byPage;
    for (auto match = tag.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            byPage.emplace_back();
            current = &byPage.back();
            continue;
        }
        if (current == nullptr)
            continue;
        const double x = m.captured(1).toDouble();
        const double y = m.captured(2).toDouble();
        PrintedLine& line = (*current)[std::lround(y * 10)];
        if (line.text.isEmpty()) {
            line.x = x;
            line.y = y;
        } else {
            line.text += QLatin1Char(' ');
        }
        QString word = m.captured(3);
        word.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        line.text += word;
    }
    for (const auto& page : byPage) {
        PrintedPage lines;
        for (const auto& [key, line] : page)
            lines.push_back(line);
        pages.push_back(lines);
    }
    return pages;
}

}  // namespace tavik::testing
