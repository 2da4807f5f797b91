#pragma once
// Text files of the suite: Windows-1252 bytes, lines ended by CR LF. Pages, logs,
// BASES.TXT, settings files and the lookup files are written and read through here.
//
// A character the code page does not hold is written as a numeric character
// reference ("&#8364;" style, decimal) in HTML pages and as "?" in every other file.
// Failures raise plataforma::ErrorVB with the run-time's file error numbers.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace texto1252 {

// File error numbers.
constexpr long ErrNumeroArchivo = 52;   // the file is not open
constexpr long ErrArchivoNoEncontrado = 53;
constexpr long ErrFinDeArchivo = 62;    // reading past the end
constexpr long ErrAccesoRuta = 75;      // the file cannot be opened or written
constexpr long ErrRutaNoEncontrada = 76;

// What replaces a character outside the code page.
enum class Fuera { Interrogacion, EntidadHtml };

// True when the character (a code point) has a byte in the code page.
bool EnCodigo(char32_t caracter);
QByteArray Codificar(const QString& texto, Fuera fuera = Fuera::Interrogacion);
// The same, appended to `destino` (a buffer kept between lines allocates no more).
void CodificarEn(QStringView texto, Fuera fuera, QByteArray& destino);
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D (unassigned) become U+0081 ... as the
// workstation's conversion does, so every byte comes back unchanged when written again.
QString Decodificar(const QByteArray& bytes);

// A text file open for writing, line by line; closed by Cerrar or when destroyed.
class Escritor {
public:
    // Crear empties an existing file; Agregar appends; Reemplazar removes whatever is
    // under the name and creates the file anew (for work files in shared places). Crear
    // and Agregar open only a plain file of this user with no other name; anything else
    // under the name is taken out and the file created anew (error 75, naming the file,
    // when that cannot be done).
    enum Modo { Crear, Agregar, Reemplazar };
    Escritor() = default;
    explicit Escritor(const QString& ruta, Modo modo = Crear, Fuera fuera = Fuera::Interrogacion);
    ~Escritor();
    Escritor(const Escritor&) = delete;
    Escritor& operator=(const Escritor&) = delete;

    void Abrir(const QString& ruta, Modo modo = Crear, Fuera fuera = Fuera::Interrogacion);
    // The text followed by CR LF.
    void EscribirLinea(const QString& linea = QString());
    // The text alone.
    void Escribir(const QString& texto);
    void Cerrar();
    bool Abierto() const;
    QString Ruta() const;

private:
    std::unique_ptr<QFile> archivo_;
    Fuera fuera_ = Fuera::Interrogacion;
    QByteArray linea_;  // the last line's bytes; its room serves the next
};

// A text file open for reading, line by line. A line ends at CR LF, CR or LF; the
// last line needs no end.
class Lector {
public:
    Lector() = default;
    explicit Lector(const QString& ruta);
    void Abrir(const QString& ruta);  // error 53 when the file is missing
    bool FinArchivo() const;          // true when no line is left
    QString LeerLinea();              // error 62 past the end
    void Cerrar();
    bool Abierto() const { return abierto_; }

private:
    QByteArray datos_;
    qsizetype pos_ = 0;
    bool abierto_ = false;
};

// Whole files.
void EscribirArchivo(const QString& ruta, const QStringList& lineas, Fuera fuera = Fuera::Interrogacion);
void AgregarLinea(const QString& ruta, const QString& linea, Fuera fuera = Fuera::Interrogacion);
QStringList LeerLineas(const QString& ruta);
QString LeerTexto(const QString& ruta);

}  // namespace texto1252
