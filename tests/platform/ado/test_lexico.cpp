// The reader of the server's SQL text: each token's kind, place and keyword code, for
// the texts whose reading decides what is a literal (quotes, N'', [names] and "names"
// holding quotes, comments, texts left open) and for words beyond ASCII.
#include "platform/ado/lexico.h"

#include <QString>
#include <gtest/gtest.h>

using namespace ado::dialecto;

namespace {

// "kind:text" of each token but blanks, the keyword's code after "#".
std::string Leer(const QString& texto) {
    std::vector<Token> tokens;
    Lexear(texto, tokens);
    std::string r;
    qsizetype fin = 0;
    for (const Token& t : tokens) {
        EXPECT_EQ(static_cast<qsizetype>(t.ini), fin) << "tokens leave no gap";
        fin = t.fin();
        if (t.clase == Clase::Espacio) continue;
        static const char* const clases[] = {"esp", "com", "pal", "nom", "cad", "num", "var", "sim", "(", ")", ",", ";", "."};
        if (!r.empty()) r += ' ';
        r += clases[static_cast<int>(t.clase)];
        if (t.clase != Clase::Abre && t.clase != Clase::Cierra && t.clase != Clase::Coma && t.clase != Clase::PuntoComa &&
            t.clase != Clase::Punto)
            r += ':' + texto.mid(t.ini, t.largo).toStdString();
        if (t.clave != Clave::Ninguna) r += std::string("#") + kTextoClaves[static_cast<int>(t.clave)];
        if (t.marcas & kNacional) r += "!N";
        if (t.marcas & kAbierto) r += "!abierto";
    }
    EXPECT_EQ(fin, texto.size()) << "the tokens cover the text";
    return r;
}

TEST(Lexico, TokensDeCadaTexto) {
    struct Caso {
        const char* texto;
        const char* tokens;
    };
    const Caso casos[] = {
        {"select Top 5 * FROM t", "pal:select#SELECT pal:Top#TOP num:5 sim:* pal:FROM#FROM pal:t"},
        {"WHERE a='it''s' AND b=N'ñ'", "pal:WHERE#WHERE pal:a sim:= cad:'it''s' pal:AND#AND pal:b sim:= cad:N'ñ'!N"},
        {"[a'b] \"c'd\" 'x'", "nom:[a'b] nom:\"c'd\" cad:'x'"},
        {"-- 'no'\n/* 'no' /* 'no' */ */ 'si'", "com:-- 'no' com:/* 'no' /* 'no' */ */ cad:'si'"},
        {"a = 'abierto", "pal:a sim:= cad:'abierto!abierto"},
        {"/* abierto", "com:/* abierto!abierto"},
        {"[abierto", "nom:[abierto!abierto"},
        {"x<>1.5e3 OR y>=.5 OR z!=0x1F", "pal:x sim:<> num:1.5e3 pal:OR#OR pal:y#Y sim:>= num:.5 pal:OR#OR pal:z sim:!= num:0x1F"},
        {"@@IDENTITY, @v; #tmp.c", "var:@@IDENTITY , var:@v ; pal:#tmp . pal:c"},
        // words beyond ASCII: read whole, and a keyword in any letters is told by Qt's upper case
        {"SELECT Año, Ñandú FROM Señales", "pal:SELECT#SELECT pal:Año , pal:Ñandú pal:FROM#FROM pal:Señales"},
        {"sElEcT ñ FrOm", "pal:sElEcT#SELECT pal:ñ pal:FrOm#FROM"},
        {"CURRENT_TIMESTAMP try_convert IsNull", "pal:CURRENT_TIMESTAMP#CURRENT_TIMESTAMP pal:try_convert#TRY_CONVERT pal:IsNull#ISNULL"},
        {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(Leer(QString::fromUtf8(c.texto)), c.tokens) << c.texto;
}

TEST(Lexico, ValorDeUnLiteral) {
    EXPECT_EQ(ValorDeLiteral(u"'it''s'"), QStringLiteral("it's"));
    EXPECT_EQ(ValorDeLiteral(u"''"), QString());
    EXPECT_EQ(ValorDeLiteral(u"'abierto"), QStringLiteral("abierto"));
    const QString texto = QStringLiteral("N'ñ'");
    std::vector<Token> tokens;
    Lexear(texto, tokens);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(TextoLiteral(texto, tokens[0]), QStringLiteral("'ñ'"));
}

// A number as written keeps its digits, as text, when a real or a 64-bit whole number
// would not give back every one of them, zeros after the point counted.
TEST(Lexico, UnNumeroMasAnchoQueUnReal) {
    const struct {
        const char* escrito;
        bool ancho;
    } casos[] = {
        {"10000000000000000.00", true},  // (decimal(19,2): its real, 1e16, is a decimal(18,2)'s end's)
        {"1.000000000000000", true},     // 16 digits
        {"1.00000000000000", false},     // 15
        {"922337203685477.5807", true},
        {"0.000000000000001", false},    // (zeros before the first digit are no digits)
        {"000123456789012345", false},
        {"999999999999999999", false},   // 18 digits, no point
        {"9999999999999999999", true},   // 19
        {"10000000000000000.", true},    // (17 digits, a point)
        {"1e20", false},                 // (a real)
        {"0x1F", false},
        {"0.00", false},
    };
    for (const auto& c : casos) EXPECT_EQ(NumeroAncho(QString::fromLatin1(c.escrito)), c.ancho) << c.escrito;
}

}  // namespace
