#pragma once
// Lib_ClsCons3: the "pick a code" controller. A caller hands ConsultaSearch a table
// or view name, or a whole statement; the controller turns it into the statement
// the lookup window runs (through the mask file consultas.qvx, the table's own
// columns, or the statement as given), sets up the list window (Lib_FrmCons3) or
// the tree window (Lib_FrmCons3Tree), shows it modally and leaves the operator's
// choice in ValorDevuelto, Valores and Cantidades.
//
// One shared instance, gConsultas, is created on first use. Members keep their
// values between lookups, except that every lookup clears Checks and CampoDevuelto
// and replaces ValorDevuelto, Valores and Cantidades: a caller sets CampoDevuelto
// (and Checks for multiple choice) right before each ConsultaSearch.
//
// Every comparison of texts here ignores case.
#include "core/MascarasConsultas.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Lib_FrmCons3;
class Lib_FrmCons3Tree;

class Lib_ClsCons3 {
public:
    // Reads MostrarStockenConsultas, Stk_Nivel1..4 and UsaConsultaLike (errors ignored).
    Lib_ClsCons3();
    ~Lib_ClsCons3();
    Lib_ClsCons3(const Lib_ClsCons3&) = delete;
    Lib_ClsCons3& operator=(const Lib_ClsCons3&) = delete;

    // ---- Public members ---------------------------------------------------------
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;  // handed to the list window
    QString MuestraStock;                                 // "MostrarStockenConsultas" as read
    std::optional<QStringList> CmpsDevueltos;             // not used by ConsultaSearch
    std::optional<QStringList> Valores;                   // after a lookup: the returned values
    std::optional<QStringList> Cantidades;                // after a list lookup: an empty collection
    bool Checks = false;                                  // next lookup with check boxes
    QVariant ValorDevuelto;                               // after a lookup: the pick ("" for none)
    QString gConnString;                                  // handed to the list window
    QString gRutaMascaraConsultas;                        // full path of the mask file
    bool gUsarMascarasConsultas = false;                  // resolve names through the mask file
    bool UsaCantidades = false;                           // the list window asks for quantities
    QString CampoDevuelto;                                // the key column of the pick

    // The three pickers over the list window (no statement): ticked options come
    // back in Valores; the menu and the file picker return the accepted line.
    QString CheckOpciones(const QString& Titulo, const QVariant& CmpsDevueltos, const QStringList& Opc);
    QString MenuOpciones(const QString& Titulo, const QStringList& Opc);
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                 const QVariant& Separador = QVariant());

    // The lookup. `sql`: a table or view name, or a statement (any text holding
    // "SELECT"). `CmpsDevueltos`: headers of the columns whose values come back in
    // Valores; emptied and set to no collection afterwards. `Clave`: the list's
    // initial filter. `CampoBusqueda` and `Where` (a condition without the word
    // WHERE) come back rewritten. `SentenciaOpcional`: the statement to run when a
    // name has no mask entry. `TreeView`: the tree window instead of the list.
    void ConsultaSearch(const QString& sql, std::optional<QStringList>& CmpsDevueltos, const QString& Clave,
                        QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional, bool TreeView,
                        const QString& ValoresDefault);
    // The common call: no collection, no filter, no search column, no condition.
    void ConsultaSearch(const QString& sql);

    // The row limit of built statements: the number that begins the setting
    // "TopConsArt", rounded half to even; 1000 when that number is 0.
    static QString LimiteFilas();
    static QString LimiteFilas(const QString& valorTopConsArt);

    // The last mask record read.
    const RegMascaraConsulta& UltimaMascara() const { return mascara_; }
    bool UsaConsultaLike() const { return usaConsultaLike_; }

    // The step that shows the prepared window and returns when the operator has
    // picked or cancelled. Exactly one of the two windows is given. The default
    // shows it modally; tests replace it to read what the window was handed and to
    // leave a pick in it. An empty function restores the default.
    using Mostrador = std::function<void(Lib_FrmCons3* lista, Lib_FrmCons3Tree* arbol)>;
    static void FijarMostrador(Mostrador mostrador);

private:
    void Terminar(std::optional<QStringList>& CmpsDevueltos);
    // The statement of the mask route; false when the lookup must end (the message).
    enum class Ruta { Mascara, Tabla, Terminada };
    Ruta RutaMascara(const QString& sql, QString& CampoBusqueda, QString& Where, const QString& n,
                     QString& sentencia);
    void RutaTabla(const QString& sql, QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional,
                   const QString& n, QString& sentencia);

    RegMascaraConsulta mascara_;
    bool usaConsultaLike_ = false;
};

// The shared instance, created on first use. Its mask file settings come from the
// start-up (gAjustesConsultas): taken at creation and whenever start-up hands them
// on again.
class InstanciaConsultas {
public:
    constexpr InstanciaConsultas() = default;
    Lib_ClsCons3* operator->() { return &Obtener(); }
    Lib_ClsCons3& operator*() { return Obtener(); }
    Lib_ClsCons3& Obtener();
    bool Existe() const { return p_ != nullptr; }
    // Releases the instance; the next use creates a new one (tests, close-down).
    void Liberar();

private:
    std::unique_ptr<Lib_ClsCons3> p_;
};

extern InstanciaConsultas gConsultas;
