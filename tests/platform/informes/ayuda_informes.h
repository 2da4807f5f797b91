#pragma once
// Helpers of the report tests: reading PDFs back with poppler's tools.
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

namespace ayuda {

// The text of a PDF as pdftotext gives it (layout kept).
inline QString TextoPdf(const QString& archivo) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", archivo, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page size in millimetres and the page count, from pdfinfo.
struct InfoPdf {
    QSizeF paginaMm;
    int paginas = 0;
    QString titulo;
};
inline InfoPdf LeerInfoPdf(const QString& archivo) {
    QProcess p;
    p.start("pdfinfo", {archivo});
    p.waitForFinished(60000);
    const QString s = QString::fromUtf8(p.readAllStandardOutput());
    InfoPdf r;
    auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(s);
    if (m.hasMatch()) r.paginaMm = QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    auto n = QRegularExpression(R"(Pages:\s+(\d+))").match(s);
    if (n.hasMatch()) r.paginas = n.captured(1).toInt();
    auto t = QRegularExpression(R"(Title:\s+(.*)\n)").match(s);
    if (t.hasMatch()) r.titulo = t.captured(1).trimmed();
    return r;
}

// Blanks collapsed, so a test can look for a phrase across the layout's columns.
inline QString Compacto(QString s) { return s.simplified(); }

}  // namespace ayuda
