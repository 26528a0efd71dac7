#pragma once
// Small table layouts shared by the database layer tests.
#include "common/TestUtil.h"
#include "platform/db/Database.h"
#include "platform/db/LockWait.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include <gtest/gtest.h>

namespace dbtest {

using db::FieldType;

// A journal like ASIENTOS: integer key, texts, an amount, two dates.
inline db::TableSchema journal(const QString& file = QStringLiteral("ASIENTOS.DB"))
{
    db::TableSchema s;
    s.fileName = file;
    s.fields = {{"REGISTRO", FieldType::Integer, 0}, {"PARTIDA", FieldType::Text, 7},
                {"OPERACION", FieldType::Text, 8},  {"DESCRIPCION", FieldType::Text, 105},
                {"FECHAA", FieldType::Date, 0},     {"IMPORTEA", FieldType::Text, 12},
                {"FECHAB", FieldType::Date, 0},     {"TERCERO", FieldType::Text, 10}};
    s.primaryKey = {"REGISTRO"};
    s.indexes = {{"_FECHAA", {"FECHAA"}, false, true}};
    return s;
}

// A code/name table like TERCEROS with its case-insensitive name index.
inline db::TableSchema named(const QString& file = QStringLiteral("TERCEROS.DB"))
{
    db::TableSchema s;
    s.fileName = file;
    s.fields = {{"CODIGO", FieldType::Text, 10}, {"NOMBRE", FieldType::Text, 60},
                {"CCC", FieldType::Text, 20}};
    s.primaryKey = {"CODIGO"};
    s.indexes = {{"_NOMBRE", {"NOMBRE"}, false, true}};
    return s;
}

// A table keyed on several text columns, like PRESUPUESTOG.
inline db::TableSchema budget(const QString& file = QStringLiteral("PRESUPUESTOG.DB"))
{
    db::TableSchema s;
    s.fileName = file;
    s.fields = {{"GRUPO", FieldType::Text, 1},       {"CAPITULO", FieldType::Text, 1},
                {"ARTICULO", FieldType::Text, 2},    {"CONCEPTO", FieldType::Text, 3},
                {"SUBCONCEPTO", FieldType::Text, 6}, {"NOMBRE", FieldType::Text, 105},
                {"PREVISION", FieldType::Text, 12}};
    s.primaryKey = {"GRUPO", "CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO"};
    s.indexes = {{"_GRUPO_SUBCONCEPTO", {"GRUPO", "SUBCONCEPTO"}, false, true}};
    return s;
}

inline void addEntry(db::Table& t, int reg, const QString& fecha, const QString& op = "PCTEGRO",
                     const QString& importe = "10", const QString& desc = QString())
{
    t.append();
    t.setInteger("REGISTRO", reg);
    t.setString("FECHAA", fecha);
    t.setString("OPERACION", op);
    t.setString("IMPORTEA", importe);
    t.setString("DESCRIPCION", desc.isEmpty() ? QStringLiteral("ASIENTO %1").arg(reg) : desc);
    t.post();
}

// The values of one column in the table's current order, walking forwards.
inline QStringList walk(db::Table& t, const QString& field)
{
    QStringList r;
    for (t.first(); !t.eof(); t.next())
        r << t.asString(field);
    return r;
}

inline QStringList walkBack(db::Table& t, const QString& field)
{
    QStringList r;
    for (t.last(); !t.bof(); t.prior())
        r << t.asString(field);
    return r;
}

// Runs a one-value query (for checking what is really stored).
inline QString scalar(const QString& folder, const QString& sql)
{
    db::Query q(folder, sql);
    q.open();
    return q.eof() ? QStringLiteral("<none>") : q.asString(0);
}

class DbTest : public ::testing::Test {
protected:
    // A test that finds a file locked learns it within a few seconds.
    void SetUp() override { db::setLockWaitMs(3000); }
    void TearDown() override { db::closeAll(); }
    testutil::TempFolder tmp;
    QString dir() const { return tmp.path(); }
};

} // namespace dbtest
