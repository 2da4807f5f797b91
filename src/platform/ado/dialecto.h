#pragma once
// The SQL Server dialect on the embedded engine: the system writes SQL Server text
// everywhere; this module splits a batch into statements and rewrites each one into
// text SQLite runs with the same meaning, with the functions and the collation it
// registers on the SQLite handle. Its stages, each with its header, one way:
// lexico (tokens and words) -> lote (statements of a batch) -> arbol (tree) -> tipos
// (types) -> reglas, ddl, sentencia (rewrite rules, SQLite text) -> traductor (cache);
// esquema (the schema they read) and valores (values as the server reads them) serve
// them; funciones registers what the text calls.
#include "platform/ado/esquema.h"
#include "platform/ado/funciones.h"
#include "platform/ado/lote.h"
#include "platform/ado/sentencia.h"
#include "platform/ado/traductor.h"
#include "platform/ado/valores.h"
