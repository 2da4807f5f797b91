/*
 * Converts text to and from Windows-1252 bytes and reads and writes CR LF text files with that
 * encoding. ByteDe and the kAltos table decide each character's byte. CodificarEn appends the
 * bytes to a caller's buffer; Codificar, Escritor and the whole-file helpers all use it, and
 * Decodificar is its inverse for Lector and LeerTexto. Escritor holds one open QFile and a line
 * buffer that is cleared, not freed, between writes, while Lector reads the whole file into memory
 * at Abrir and walks it with a position. Every failure goes through Fallar or throws
 * plataforma::ErrorVB directly, with a file error number.
 */
#include "platform/lib/Texto1252.h"

#include "platform/lib/ArchivosPrivados.h"

#include "platform/error.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace texto1252 {
namespace {

// Characters of the bytes 0x80..0x9F; 0 where the byte is unassigned.
constexpr char16_t kAltos[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// Gives the byte for a code point, or -1. Code points below 0x80 and in 0xA0..0xFF are their own
// byte. A code point in 0x80..0x9F is its own byte only where the table has no character for that
// byte, so what Decodificar makes of such a byte encodes back unchanged. Anything else is found by
// a linear scan over the table's 32 entries.
int ByteDe(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    if (c >= 0x80 && c <= 0x9F) return kAltos[c - 0x80] == 0 ? static_cast<int>(c) : -1;
    for (int i = 0; i < 32; ++i)
        if (kAltos[i] != 0 && kAltos[i] == c) return 0x80 + i;
    return -1;
}

// Builds the message from the error number, where any number not listed gets the generic access
// message, and appends the path when there is one.
[[noreturn]] void Fallar(long numero, const QString& ruta) {
    QString d;
    switch (numero) {
        case ErrNumeroArchivo: d = QStringLiteral("Nombre o número de archivo incorrecto"); break;
        case ErrArchivoNoEncontrado: d = QStringLiteral("No se encontró el archivo"); break;
        case ErrFinDeArchivo: d = QStringLiteral("La entrada pasó del final del archivo"); break;
        case ErrRutaNoEncontrada: d = QStringLiteral("No se encontró la ruta de acceso"); break;
        default: d = QStringLiteral("Error de acceso a la ruta o el archivo"); break;
    }
    if (!ruta.isEmpty()) d += QStringLiteral(": ") + ruta;
    throw plataforma::ErrorVB(numero, d);
}

}  // namespace

bool EnCodigo(char32_t caracter) { return ByteDe(caracter) >= 0; }

void CodificarEn(QStringView texto, Fuera fuera, QByteArray& destino) {
    // Whole runs of ASCII and Latin-1 characters are copied byte for byte; only the
    // rest (the few code-page letters above U+00FF, surrogate pairs) is looked up.
    const qsizetype n = texto.size();
    const char16_t* u = texto.utf16();
    const qsizetype inicio = destino.size();
    // Grows the buffer by one byte per UTF-16 unit up front. Each unit yields at most one byte
    // unless a reference is written, and a surrogate pair yields at most one byte for two units,
    // so the final resize only shrinks.
    destino.resize(inicio + n);
    char* out = destino.data() + inicio;
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        while (i < n && u[i] < 0x80) out[o++] = static_cast<char>(u[i++]);  // ASCII runs
        if (i >= n) break;
        const char16_t c = u[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[o++] = static_cast<char>(c);
            continue;
        }
        char32_t punto = c;
        // A valid pair is joined into one code point and its second unit skipped; a code point
        // above U+FFFF is never in the table, so it always ends as a replacement.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) punto = QChar::surrogateToUcs4(c, u[++i]);
        else if (QChar::isSurrogate(c)) punto = 0xFFFD;  // half a pair is no character
        const int b = ByteDe(punto);
        if (b >= 0) {
            out[o++] = static_cast<char>(b);
            continue;
        }
        // Example in HTML mode: U+4E2D becomes "&#20013;", eight bytes for one unit, which is why
        // the buffer is grown just below.
        const QByteArray sustituto =
            fuera == Fuera::EntidadHtml ? "&#" + QByteArray::number(static_cast<quint32>(punto)) + ';' : QByteArray("?");
        // The reference is longer than the character: room for it and for what is left.
        destino.resize(inicio + o + sustituto.size() + (n - i - 1));
        // The resize may move the data, so the output pointer is taken again before copying.
        out = destino.data() + inicio;
        std::memcpy(out + o, sustituto.constData(), static_cast<size_t>(sustituto.size()));
        o += sustituto.size();
    }
    destino.resize(inicio + o);
}

QByteArray Codificar(const QString& texto, Fuera fuera) {
    QByteArray r;
    CodificarEn(texto, fuera, r);
    return r;
}

QString Decodificar(const QByteArray& bytes) {
    QString r;
    r.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0x9F && kAltos[u - 0x80] != 0) r += QChar(kAltos[u - 0x80]);
        else r += QChar(static_cast<char16_t>(u));
    }
    return r;
}

// ---- Escritor ----

Escritor::Escritor(const QString& ruta, Modo modo, Fuera fuera) { Abrir(ruta, modo, fuera); }

// Cerrar throws when the flush fails; the destructor swallows that, so such a failure is only
// reported when Cerrar is called explicitly before destruction.
Escritor::~Escritor() {
    try {
        Cerrar();
    } catch (...) {
    }
}

// Closes any open file first, so a failing close throws before the new path is even checked; then
// an empty path or a directory gives ErrAccesoRuta and a missing folder ErrRutaNoEncontrada.
void Escritor::Abrir(const QString& ruta, Modo modo, Fuera fuera) {
    Cerrar();
    const QFileInfo info(ruta);
    if (ruta.isEmpty() || info.isDir()) Fallar(ErrAccesoRuta, ruta);
    if (!info.absoluteDir().exists()) Fallar(ErrRutaNoEncontrada, ruta);
    auto f = std::make_unique<QFile>(ruta);
    // Nothing planted under the file's name (a link, a hard link, another user's file)
    // is ever written through.
    QString motivo;
    const bool abierto = modo == Reemplazar ? archivos_privados::CrearDeNuevo(*f, &motivo)
                                            : archivos_privados::AbrirSinEnlaces(*f, modo == Agregar, &motivo);
    // The message here is the reason returned by the opening routine rather than the path alone.
    if (!abierto) throw plataforma::ErrorVB(ErrAccesoRuta, motivo);
    // Assigned only after a successful open, so a failed Abrir leaves the writer closed.
    archivo_ = std::move(f);
    fuera_ = fuera;
}

void Escritor::Escribir(const QString& texto) {
    if (!archivo_) Fallar(ErrNumeroArchivo, QString());
    linea_.clear();
    CodificarEn(texto, fuera_, linea_);
    // A short write raises ErrAccesoRuta naming the file; nothing is appended after the text.
    if (archivo_->write(linea_) != linea_.size()) Fallar(ErrAccesoRuta, archivo_->fileName());
}

void Escritor::EscribirLinea(const QString& linea) {
    if (!archivo_) Fallar(ErrNumeroArchivo, QString());
    // The line and its end encoded into one buffer kept between lines.
    linea_.clear();
    CodificarEn(linea, fuera_, linea_);
    linea_.append("\r\n", 2);
    if (archivo_->write(linea_) != linea_.size()) Fallar(ErrAccesoRuta, archivo_->fileName());
}

void Escritor::Cerrar() {
    if (!archivo_) return;
    // The file is moved out of archivo_ before flushing, so the writer counts as closed even when
    // the flush fails and the error is thrown.
    auto f = std::move(archivo_);
    const bool ok = f->flush();
    f->close();
    if (!ok) Fallar(ErrAccesoRuta, f->fileName());
}

bool Escritor::Abierto() const { return archivo_ != nullptr; }
QString Escritor::Ruta() const { return archivo_ ? archivo_->fileName() : QString(); }

// ---- Lector ----

Lector::Lector(const QString& ruta) { Abrir(ruta); }

// The whole file is read into datos_ at once, so later changes to the file are not seen; abierto_
// is set last, so a failed open leaves the reader closed.
void Lector::Abrir(const QString& ruta) {
    Cerrar();
    QFile f(ruta);
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) Fallar(ErrArchivoNoEncontrado, ruta);
    if (!f.open(QIODevice::ReadOnly)) Fallar(ErrAccesoRuta, ruta);
    datos_ = f.readAll();
    pos_ = 0;
    abierto_ = true;
}

// A closed reader reports the end, so a loop on FinArchivo stops without raising an error.
bool Lector::FinArchivo() const { return !abierto_ || pos_ >= datos_.size(); }

QString Lector::LeerLinea() {
    if (!abierto_) Fallar(ErrNumeroArchivo, QString());
    if (pos_ >= datos_.size()) Fallar(ErrFinDeArchivo, QString());
    // Example: bytes "a\r\nb\rc\n" give "a", "b" and "c"; a final line end yields no extra empty
    // line, because pos_ then equals the size.
    qsizetype fin = pos_;
    while (fin < datos_.size() && datos_[fin] != '\r' && datos_[fin] != '\n') ++fin;
    const QString linea = Decodificar(datos_.mid(pos_, fin - pos_));
    if (fin < datos_.size()) {
        // CR LF counts as one line end, and a lone CR or LF as one.
        if (datos_[fin] == '\r' && fin + 1 < datos_.size() && datos_[fin + 1] == '\n') fin += 2;
        else fin += 1;
    }
    pos_ = fin;
    return linea;
}

void Lector::Cerrar() {
    datos_.clear();
    pos_ = 0;
    abierto_ = false;
}

// ---- whole files ----

void EscribirArchivo(const QString& ruta, const QStringList& lineas, Fuera fuera) {
    // Crear empties an existing file; Cerrar is called explicitly so that a flush failure throws
    // instead of being swallowed by the destructor.
    Escritor e(ruta, Escritor::Crear, fuera);
    for (const QString& l : lineas) e.EscribirLinea(l);
    e.Cerrar();
}

void AgregarLinea(const QString& ruta, const QString& linea, Fuera fuera) {
    Escritor e(ruta, Escritor::Agregar, fuera);
    e.EscribirLinea(linea);
    e.Cerrar();
}

QStringList LeerLineas(const QString& ruta) {
    Lector l(ruta);
    QStringList r;
    while (!l.FinArchivo()) r << l.LeerLinea();
    return r;
}

// Decodes the file without splitting it, so its line ends stay in the text as CR and LF
// characters.
QString LeerTexto(const QString& ruta) {
    QFile f(ruta);
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) Fallar(ErrArchivoNoEncontrado, ruta);
    if (!f.open(QIODevice::ReadOnly)) Fallar(ErrAccesoRuta, ruta);
    return Decodificar(f.readAll());
}

}  // namespace texto1252
