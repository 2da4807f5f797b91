#pragma once
// The schema statements: CREATE TABLE / VIEW / INDEX, ALTER TABLE and DROP, written for
// the embedded engine (types, IDENTITY, constraints, declared lengths, collations). A
// view's query goes through the rules of every query.
#include "platform/ado/reglas.h"

#include <QString>
#include <QStringList>

namespace ado::dialecto::interno {

// The name of an object at `i` (without quotes); `*siguiente` is the token after it.
QString NombreObjeto(const Lista& L, int i, int* siguiente);
// Each statement, its first word at the index given (TABLE, VIEW, CREATE, ALTER, DROP).
QString CrearTabla(Lista& L, int tabla);
QString CrearIndice(Lista& L, int crear);
QString CrearVista(Lista& L, int vista);
// ALTER TABLE: `*sinDefecto` the ADD without the column's default, when the engine
// takes that default only into a table without rows (see Traduccion::agregadaSinDefecto).
QString AlterarTabla(Lista& L, int alter, QString* sinDefecto = nullptr);
QString Eliminar(Lista& L, int drop);

}  // namespace ado::dialecto::interno
