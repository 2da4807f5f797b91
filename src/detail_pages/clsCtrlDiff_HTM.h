#pragma once
// The common look of the detail pages: the style sheet "Style_CtrlDIFF.css" that every
// page links beside itself, and the head every page starts with.
#include <QString>
#include <QStringList>
#include <cstdint>

class clsCtrlDiff_HTM {
public:
    // Writes "Style_CtrlDIFF.css" (29 lines, Windows-1252, CR LF) into the folder,
    // given with or without its final separator, replacing any file of that name.
    // Failures (plataforma::ErrorVB) reach the caller; no sheet is written then.
    void writeStyleCSS(const QString& strDirectorio);

    // Writes the "Control de Diferencias" listing into `strNombreArchivo`: the first line
    // of every unreconciled manual entry (NCPE) that the filters let through, newest
    // first, with its origin voucher, account, amount and state, and links to change the
    // state, modify, open the origin voucher and open the entry. An empty filter text
    // filters nothing; `Estados` are state codes (numbers). `Subtitulo` is not shown.
    // Failures show the error box ("Generar"): retry the step, go on, or leave (the file
    // is closed with what was written).
    void writeHTML(const QString& strNombreArchivo, const QString& Titulo, const QString& Subtitulo,
                   const QString& Fecha_Desde, const QString& Fecha_Hasta, const QString& Cuenta_Desde,
                   const QString& Cuenta_Hasta, const QString& NombreLike, const QString& Tc_Origen,
                   const QString& Suc_Origen, const QString& Numero_Origen, const QString& Letra_Origen,
                   const QStringList& Estados);
    // Account levels by code length, from the chart-of-accounts digit settings (read
    // again on every call): the level's colour, the code length of the next level and
    // that of the level above.
    QString ObtenerColorNivel(const QString& Cuenta);
    int16_t ObtenerProximaCuenta(const QString& Cuenta);
    int16_t ObtenerAnteriorCuenta(const QString& Cuenta);

    // The page head as one text without line breaks; it ends by opening the body
    // unless `blnWithFrames`. `Titulo` goes in unchanged. The date in its comment is
    // the workstation's date at the call.
    QString getCabeceraHTML(const QString& Titulo, bool blnWithFrames = false) const;

    // The listing's condition (" where ..."), every value an escaped literal; a state
    // code that is not a number raises plataforma::ErrorVB 13.
    static QString CondicionListado(const QString& Fecha_Desde, const QString& Fecha_Hasta,
                                    const QString& Cuenta_Desde, const QString& Cuenta_Hasta,
                                    const QString& NombreLike, const QString& Tc_Origen, const QString& Suc_Origen,
                                    const QString& Numero_Origen, const QString& Letra_Origen,
                                    const QStringList& Estados);

    // The lines of the style sheet, in order.
    static QStringList LineasEstilo();
    static const QString kHojaEstilo;  // "Style_CtrlDIFF.css"
};
