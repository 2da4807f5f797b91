#pragma once
// The common look of the detail pages: the style sheet "Style_CtrlDIFF.css" that every
// page links beside itself, and the head every page starts with.
#include <QString>
#include <QStringList>

class clsCtrlDiff_HTM {
public:
    // Writes "Style_CtrlDIFF.css" (29 lines, Windows-1252, CR LF) into the folder,
    // given with or without its final separator, replacing any file of that name.
    // Failures (plataforma::ErrorVB) reach the caller; no sheet is written then.
    void writeStyleCSS(const QString& strDirectorio);

    // The page head as one text without line breaks; it ends by opening the body
    // unless `blnWithFrames`. `Titulo` goes in unchanged. The date in its comment is
    // the workstation's date at the call.
    QString getCabeceraHTML(const QString& Titulo, bool blnWithFrames = false) const;

    // The lines of the style sheet, in order.
    static QStringList LineasEstilo();
    static const QString kHojaEstilo;  // "Style_CtrlDIFF.css"
};
