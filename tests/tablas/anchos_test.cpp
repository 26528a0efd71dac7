// The fixed widths the program keeps in memory against the layout of the
// tables they are written to: a field wider than its column would be cut
// when saved, a narrower one would cut what the column can hold.
#include "engine/Esquema.h"
#include "engine/aLibros.h"
#include "platform/db/DbError.h"

#include <QLineEdit>
#include <gtest/gtest.h>

TEST(Anchos, CadaCampoDelApunteComoSuColumnaDelDiario)
{
    const db::TableSchema& diario = EsquemaTabla(QStringLiteral("ASIENTOS.DB"));
    RegistroApunte a;
    QStringList vistos{QStringLiteral("REGISTRO")};
    ParaCadaCampoTexto(a, [&](const char* campo, const auto& valor) {
        constexpr int ancho = std::remove_cvref_t<decltype(valor)>::Ancho;
        vistos << QString::fromLatin1(campo);
        const db::FieldDef* f = diario.field(QString::fromLatin1(campo));
        ASSERT_NE(f, nullptr) << campo;
        if (f->type == db::FieldType::Date)
            EXPECT_EQ(ancho, 10) << campo << ": a date is kept as dd/mm/yyyy";
        else
            EXPECT_EQ(ancho, f->width) << campo;
    });
    // In the order of the columns; the only column the record does not
    // carry is AFECTADO.
    QStringList columnas;
    for (const db::FieldDef& f : diario.fields)
        columnas << f.name;
    columnas.removeOne(QStringLiteral("AFECTADO"));
    EXPECT_EQ(vistos, columnas);
}

TEST(Anchos, LaEdicionTomaElAnchoDeSuColumna)
{
    QLineEdit e;
    AjustaAColumna(&e, QStringLiteral("Multi.db"), QStringLiteral("nif"));
    EXPECT_EQ(e.maxLength(), 12);
    AjustaAColumna(&e, QStringLiteral("TERCEROS"), QStringLiteral("NOMBRE"));
    EXPECT_EQ(e.maxLength(), Ancho::NombreTercero);
    // A name that is no column, or no text column, is a fault of the form.
    EXPECT_THROW(AnchoColumna(QStringLiteral("NOEXISTE.DB"), QStringLiteral("NOMBRE")), db::NoSuchTableError);
    EXPECT_THROW(AnchoColumna(QStringLiteral("Multi.db"), QStringLiteral("NOMBRES")), db::NoSuchColumnError);
    EXPECT_THROW(AnchoColumna(QStringLiteral("ASIENTOS"), QStringLiteral("FECHAA")), db::NoSuchColumnError);
    EXPECT_THROW(AnchoColumna(QStringLiteral("ASIENTOS"), QStringLiteral("REGISTRO")), db::NoSuchColumnError);
}
