#pragma once
// Reading the embedded engine's rows: the columns of a statement with the provider's
// types, each value as its column's type reads it, and the cursor that steps a
// statement as a forward-only recordset moves.
#include "platform/ado/sentencias_sqlite.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::sqlite {

// Dates repeat across the rows of one result: each distinct text is converted once.
class CacheFechas {
public:
    QDateTime Leer(const QString& t);
    // A date column's text as the engine hands it: the same text as the row before
    // (dates run in order through most results) is answered from its bytes alone.
    // Returns false when the text is no date (the caller keeps it as text).
    bool LeerBytes(const char* datos, int largo, QDateTime* fecha);
    // Whether `actual` is the very date read last (the same representation, so the
    // same value) and `datos` the text it was read from: a value left from the row
    // before then stands as it is.
    bool EsLaUltima(const char* datos, int largo, const QDateTime& actual) const;

private:
    QHash<QString, QDateTime> cache_;
    QByteArray ultimo_;
    QDateTime ultima_;
};

// The columns of a prepared statement: the declared types, and for the columns
// without one the types in `tipos` (the statement's rewrite; adEmpty or missing: not
// known, the values tell). `huella`: the fingerprint of the schema they are read under.
ColumnasPtr LeerCampos(sqlite3_stmt* st, const std::vector<int>* tipos = nullptr, std::uint64_t huella = 0);
// The columns of a statement: those read when it was used before, when they were read
// under the same schema and for the same types of the rewrite, else read now.
ColumnasPtr ColumnasDe(sqlite3_stmt* st, ColumnasPtr guardadas, const std::vector<int>* tipos, std::uint64_t huella);

// The size of a column of the provider's type `tipo`: 0 for texts and binaries (the
// size then comes from the values).
long LargoDeTipo(int tipo);
// A text's or binary's size from one value it holds (at least 1).
long LargoDeValor(const Variant& v);
// The type a column without a known type takes from the value it holds on the
// statement's current row: the value's own (an integer adInteger, a real adDouble,
// bytes adLongVarBinary, a text adVarWChar, or adDBTimeStamp when it reads as a date
// in the engine's form); adEmpty for NULL. Every kind of read types such a column by
// its first value that is not NULL (adVarWChar when all are), and reads each of its
// values as that type.
int TipoDeValorLeido(sqlite3_stmt* st, int i, CacheFechas& fechas);

// How a column's values are read, from the column's type. Whatever the type, each
// value reads as what the engine holds (a NULL as Null, a real as a real, bytes as
// bytes); the type decides for whole numbers and texts:
enum class Lectura : uint8_t {
    Comun,   // a whole number as such, a text as it is
    Logico,  // a whole number as a flag (adBoolean)
    Real,    // a whole number as a real (adCurrency, adNumeric, adDouble, adSingle)
    Fecha,   // a text in the engine's date form as a date (adDBTimeStamp, adDate, adDBDate)
    SinTipo, // no type known (adEmpty): a text in the engine's date form as a date
};
Lectura LecturaDeTipo(int tipo);

// One value of the statement's current row, as the column's type reads it.
// `reutilizar`: `valor` holds the column's value of the row before, and a text that
// nobody else holds takes the new text in its own memory.
void LeerValor(sqlite3_stmt* st, int i, Lectura como, Variant& valor, CacheFechas& fechas, bool reutilizar = false);
inline void LeerValor(sqlite3_stmt* st, int i, int tipo, Variant& valor, CacheFechas& fechas, bool reutilizar = false) {
    LeerValor(st, i, LecturaDeTipo(tipo), valor, fechas, reutilizar);
}
// The current row of the statement into `fila`, each value as the column's type reads.
void LeerFila(sqlite3_stmt* st, const std::vector<Field>& campos, std::vector<Variant>& fila, CacheFechas& fechas);

class CursorSqlite;

// The row buffers a connection's last cursor left: the next cursor takes them (a
// lookup run row after row opens a cursor per row), and a text read into a value
// that nobody else holds goes into that value's memory.
struct ReservaFila {
    std::vector<Variant> fila;
    std::vector<char> leido;
    std::vector<Lectura> lecturas;
};
using ReservaPtr = std::shared_ptr<ReservaFila>;

// The cursors a connection has open (a few at a time), and how many times the list
// has become empty: while it has not, some statement has been reading all along, so
// the connection's read transaction (and the schema it sees) is the same one.
class RegistroCursores {
public:
    void Agregar(CursorSqlite* c) { abiertos_.push_back(c); }
    void Quitar(CursorSqlite* c);
    bool Vacio() const { return abiertos_.empty(); }
    std::vector<CursorSqlite*> Abiertos() const { return abiertos_; }
    unsigned Vaciados() const { return vaciados_; }
    // Called each time the list becomes empty.
    void AlVaciarse(std::function<void()> f) { alVaciarse_ = std::move(f); }

private:
    std::vector<CursorSqlite*> abiertos_;
    unsigned vaciados_ = 0;
    std::function<void()> alVaciarse_;
};

// A statement stepped as the recordset moves; a value is converted when it is first
// read on its row. The engine lets go of the open cursors when it closes; reading
// one after that is an error, never a short result. Before the connection writes or
// starts, ends or rolls back a transaction, the rows not yet read are read into
// memory (Materializar): the statement then no longer holds its read open, so the
// write commits at once, a ROLLBACK cannot cut the rows short, and the rows are the
// ones the statement gave when it was opened, as a client cursor's.
class CursorSqlite : public CursorPerezoso {
public:
    CursorSqlite(sqlite3* db, Sentencia st, QByteArray sql, TextoEscrito original, RegistroCursores* registro,
                 CacheSentencias* cache, ColumnasPtr columnas, Ligados ligados, ReservaPtr reserva);
    ~CursorSqlite() override;

    const std::vector<Field>& Campos() const override { return *campos_; }
    std::shared_ptr<const IndiceCampos> Indice() const override { return columnas_->indice; }
    bool Siguiente(std::vector<Variant>&) override;
    const Variant& Valor(int i) override;

    // The rows not yet read, into memory; the statement goes back to the cache.
    void Materializar();
    // The engine closes: the statement goes before the handle does.
    void CerrarPorMotor();

private:
    static Error Cerrado();
    bool Paso();
    void Soltar();
    // The columns whose type or size comes from their values get it.
    void TiposDeValores();

    sqlite3* db_;
    Sentencia st_;
    QByteArray sql_;
    TextoEscrito original_;
    RegistroCursores* registro_;
    CacheSentencias* cache_;
    ColumnasPtr columnas_;
    Ligados ligados_;  // the values bound to the statement
    ReservaPtr reserva_;  // where the row buffers go for the connection's next cursor
    std::vector<Field> propios_;
    const std::vector<Field>* campos_ = nullptr;
    std::vector<Lectura> lecturas_;  // how each column reads, from its type
    std::vector<Variant> fila_;
    std::vector<char> leido_;
    bool pendiente_ = false;
    bool filaActual_ = false;
    bool cerradoPorMotor_ = false;
    bool materializado_ = false;
    // Rows read ahead of the current one: by Materializar (the statement let go), or
    // to find the type of a column whose first values are NULL (the statement stays
    // on the last of them).
    std::unique_ptr<std::deque<std::vector<Variant>>> resto_;
    std::optional<Error> errorResto_;  // the failure that came after those rows
    CacheFechas fechas_;
};

}  // namespace ado::sqlite
