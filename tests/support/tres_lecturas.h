#pragma once
// A case of the data layer's table tests run through the three ways the program reads
// a statement: Execute, the client (static) recordset and the forward-only one. Each
// table test states its cases and its set-up; what is checked of the answer (the
// server's error, the field types, the rows and how their values compare) is here.
#include "platform/ado/ado.h"

#include <QMetaType>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace soporte {

enum class Lectura { Execute, Cliente, Adelante };
inline constexpr Lectura kTresLecturas[] = {Lectura::Execute, Lectura::Cliente, Lectura::Adelante};

inline const char* NombreLectura(Lectura l) {
    switch (l) {
        case Lectura::Execute: return "Execute";
        case Lectura::Cliente: return "estático";
        case Lectura::Adelante: return "sólo hacia adelante";
    }
    return "";
}

// A statement through one kind of read: the recordset and, for Execute, the rows
// affected.
inline ado::RecordsetPtr Leer(const ado::ConnectionPtr& cn, const QString& sql, Lectura lectura, long* afectadas = nullptr) {
    if (lectura == Lectura::Execute) return cn->Execute(sql, afectadas);
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(sql, cn, lectura == Lectura::Cliente ? ado::adOpenStatic : ado::adOpenForwardOnly, ado::adLockReadOnly);
    return rs;
}

// Each case through each kind of read, numbered from 1 (each on a database of its own).
template <typename Caso, typename F>
void PorCadaLectura(const std::vector<Caso>& casos, F&& comprobar) {
    int vez = 0;
    for (const Caso& c : casos)
        for (Lectura l : kTresLecturas) comprobar(c, l, ++vez);
}

// The statement fails with the server's native error `error` (in the connection's
// Errors); `mas` looks at what was raised. `hastaElFin`: a recordset returned is read
// to its end (a forward-only read meets the error at the row that holds the value).
inline void EsperarError(const ado::ConnectionPtr& cn, const QString& sql, Lectura lectura, long error,
                         const std::function<void(const plataforma::ErrorVB&)>& mas = {}, bool hastaElFin = false,
                         long* afectadas = nullptr) {
    try {
        ado::RecordsetPtr r = Leer(cn, sql, lectura, afectadas);
        while (hastaElFin && r && r->State() == ado::adStateOpen && !r->Eof()) r->MoveNext();
        ADD_FAILURE() << "the statement did not fail";
    } catch (const plataforma::ErrorVB& e) {
        ASSERT_GT(cn->errors().Count(), 0) << e.Description.toStdString();
        EXPECT_EQ(cn->errors()[0].NativeError, error) << cn->errors()[0].Description.toStdString();
        if (mas) mas(e);
    }
}

// What a type of -1 in a case's list stands for.
enum class TipoComodin {
    SinMirar,        // the field's type is not looked at
    CualquierTexto,  // any text type (char or varchar, narrow or wide)
};
// How a value read compares with the one expected (NULL with NULL in all).
enum class Comparacion {
    BitABit,  // as doubles, exactly (a decimal's value compared with its nearest double)
    PorTipo,  // a text stays a text and a date a date; numbers compare by value
};

inline bool EsTipoTexto(int tipo) {
    return tipo == ado::adChar || tipo == ado::adVarChar || tipo == ado::adWChar || tipo == ado::adVarWChar;
}

// The recordset's field types are `tipos` and its rows `filas`, in order.
inline void CompararFilas(const ado::RecordsetPtr& rs, const std::vector<int>& tipos, const std::vector<std::vector<QVariant>>& filas,
                          TipoComodin comodin, Comparacion comparacion) {
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    ASSERT_EQ(rs->FieldCount(), static_cast<int>(tipos.size()));
    for (int i = 0; i < rs->FieldCount(); ++i) {
        const int tipo = tipos[static_cast<size_t>(i)];
        if (tipo == -1 && comodin == TipoComodin::SinMirar) continue;
        if (tipo == -1) EXPECT_TRUE(EsTipoTexto(rs->Fields(i).Type)) << rs->Fields(i).Name.toStdString() << ": " << rs->Fields(i).Type;
        else EXPECT_EQ(rs->Fields(i).Type, tipo) << rs->Fields(i).Name.toStdString();
    }
    size_t fila = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++fila) {
        ASSERT_LT(fila, filas.size()) << "more rows than expected";
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QVariant v = rs->Fields(i).Value();
            const QVariant& e = filas[fila][static_cast<size_t>(i)];
            SCOPED_TRACE("row " + std::to_string(fila + 1) + ", " + rs->Fields(i).Name.toStdString());
            EXPECT_EQ(v.isNull(), e.isNull()) << v.toString().toStdString();
            if (e.isNull() || v.isNull()) continue;
            if (comparacion == Comparacion::BitABit) {
                EXPECT_EQ(v.toDouble(), e.toDouble()) << QString::number(v.toDouble(), 'g', 17).toStdString();
                continue;
            }
            if (e.typeId() == QMetaType::QString || e.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(v.typeId(), e.typeId()) << v.toString().toStdString();
            }
            EXPECT_EQ(v, e) << v.toString().toStdString() << " / " << e.toString().toStdString();
        }
    }
    EXPECT_EQ(fila, filas.size());
}

}  // namespace soporte
