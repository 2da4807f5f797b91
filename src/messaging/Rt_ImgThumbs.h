#pragma once
// Pictures of the sending window: fitting a size into a box, the application's
// picture folder and its paths, and the thumbnail writer that keeps a copy of a
// picture with a reduced bitmap of it in the folder's "thumbs5" subfolder.
#include <QImage>
#include <QString>

// Shrinks `lado` by `reduccion` and scales `otroLado` with it.
void ReducirProporcional(float& lado, float& otroLado, float reduccion);

// Fits ancho x alto into anchoMaximo x altoMaximo keeping the proportion; a size
// that fits is kept (never enlarged).
void AjustarProporcion(float ancho, float alto, float anchoMaximo, float altoMaximo, float& anchoFinal,
                       float& altoFinal);

// The application's picture folder, ending in "/": the setting KALDORINE_CARPETA_IMAGENES
// of the environment, else the program's data folder. It must be writable.
QString CarpetaAplicacionImagenes();

// A path under the picture folder: shorter than 3 characters gives ""; a text with
// no "." (or one only in first place) names a folder and comes back ending in "/";
// absolute paths ("/", "\\\\", a drive letter) are kept, anything else gets the
// picture folder in front. "\" separators of a relative path become "/".
QString ResolverRuta(const QString& ruta);

// Reads a picture file with the memory it may take bounded: files above 64 MB, PNG
// files whose chunks declare more data than the file holds, and pictures whose declared
// size takes more than the image reader's allocation limit (128 MB) are refused before
// anything is decoded. A null picture (and `motivo`, when given) on failure.
QImage LeerImagen(const QString& ruta, QString* motivo = nullptr);

bool ExisteCarpeta(const QString& ruta);
void CrearCarpeta(const QString& ruta);

// Copies `archivo` to `carpeta` + trimmed `nombre` (+ "_" + `sufijo` when not 0) + "." +
// its extension under the picture folder (`copia` gets that relative path) and writes
// a reduced copy of it, at most anchoMaximo x altoMaximo pixels, as
// `carpeta` + "thumbs5/" + `nombre` + ".bmp". False only when the copy failed (after
// the message "No se pudo cargar la imagen ..."); a file that is not a picture (or that
// LeerImagen refuses) leaves no thumbnail. Both files are written whole under a new
// name and renamed into place: a link planted under their names is not followed.
bool GenerarMiniatura(const QString& carpeta, const QString& archivo, const QString& nombre, int sufijo,
                      QString& copia, int anchoMaximo, int altoMaximo);
