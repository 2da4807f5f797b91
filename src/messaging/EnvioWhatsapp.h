#pragma once
// The WhatsApp mode of the sending window and its enclosures: the mode switch that
// uploads the attachment to the document server, the send through the web send page,
// the e-mail attachment buttons, and the picture that is pasted or picked, turned
// into a thumbnail, uploaded and linked in the message.
//
// InstalarEnvioWhatsapp puts these handlers into the window's seams; the program
// calls it once at start.
#include <QString>
#include <QVariant>

class FrmEnviar;

void InstalarEnvioWhatsapp();

// A colour number in the Windows order (blue-green-red) as "#RRGGBB".
QString ColorARGB(const QString& Color);
// Decodes the escapes of a URL part ("+" as a blank when Force); `Value` gets the
// result with "/" as "\", and the same comes back with blanks as "_". Raises ErrorVB 5
// for "%" not followed by two hexadecimal digits.
QString GetStringFile(QString& Value, bool Force);
// Opens a document (or the ";"-joined attachment text) with the desktop's program.
void AbrirAdjunto(const QString& QueArchivo, const QVariant& MostrarVentana);

// The window's picture operations (the upload is the window's uploadAdjuntoWeb, which
// InstalarEnvioWhatsapp backs with the document server).
void AsignarFoto(FrmEnviar& v, const QString& Imagen);
void GeneraThumb(FrmEnviar& v, QString& Tmp, const QString& ID);

// The handlers.
void OpcionMetodoEnvio(FrmEnviar& v, int indice);
void EnviarWhatsapp(FrmEnviar& v);
void AgregarAdjuntos(FrmEnviar& v);
void AbrirAdjuntos(FrmEnviar& v);
void BuscarImagen(FrmEnviar& v);
void PegarImagen(FrmEnviar& v);
void AbrirImagen(FrmEnviar& v);
