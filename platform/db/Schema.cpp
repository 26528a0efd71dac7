#include "platform/db/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include <QRegularExpression>

namespace db {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QStringLiteral("texto");
    case FieldType::SmallInt: return QStringLiteral("entero corto");
    case FieldType::Word: return QStringLiteral("entero sin signo");
    case FieldType::Integer: return QStringLiteral("entero");
    case FieldType::AutoInc: return QStringLiteral("autoincremento");
    case FieldType::Float: return QStringLiteral("real");
    case FieldType::Boolean: return QStringLiteral("lógico");
    case FieldType::Date: return QStringLiteral("fecha");
    case FieldType::Memo: return QStringLiteral("memo");
    case FieldType::Blob: return QStringLiteral("binario");
    case FieldType::Currency: return QStringLiteral("moneda");
    case FieldType::Bcd: return QStringLiteral("decimal");
    case FieldType::Time: return QStringLiteral("hora");
    case FieldType::DateTime: return QStringLiteral("fecha y hora");
    case FieldType::Bytes: return QStringLiteral("bytes");
    case FieldType::Graphic: return QStringLiteral("gráfico");
    case FieldType::FmtMemo: return QStringLiteral("memo con formato");
    case FieldType::Ole: return QStringLiteral("OLE");
    }
    return QStringLiteral("desconocido");
}

QString TableSchema::effectiveTableName() const
{
    return tableName.isEmpty() ? tableBaseName(fileName) : tableName;
}

const FieldDef* TableSchema::field(const QString& name) const
{
    for (const FieldDef& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

namespace detail {

FieldDef parseDeclType(const QString& declIn)
{
    FieldDef f;
    const QString decl = declIn.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR(?:ACTER)?\\s*\\(\\s*(\\d+)"));
    const auto m = sized.match(decl);
    if (m.hasMatch()) {
        f.type = FieldType::Text;
        f.width = m.captured(1).toInt();
    } else if (decl.isEmpty() || decl.startsWith(QLatin1String("TEXT")) || decl == QLatin1String("CLOB")) {
        f.type = FieldType::Memo;
    } else if (decl.startsWith(QLatin1String("SMALLINT"))) {
        f.type = FieldType::SmallInt;
    } else if (decl.startsWith(QLatin1String("DATETIME")) || decl.startsWith(QLatin1String("TIMESTAMP"))) {
        f.type = FieldType::DateTime;
    } else if (decl.startsWith(QLatin1String("DATE"))) {
        f.type = FieldType::Date;
    } else if (decl.startsWith(QLatin1String("BOOL"))) {
        f.type = FieldType::Boolean;
    } else if (decl.contains(QLatin1String("INT"))) {
        f.type = FieldType::Integer;
    } else if (decl.startsWith(QLatin1String("FLOAT")) || decl.startsWith(QLatin1String("REAL"))
               || decl.startsWith(QLatin1String("DOUBLE")) || decl.startsWith(QLatin1String("NUMERIC"))
               || decl.startsWith(QLatin1String("DECIMAL"))) {
        f.type = FieldType::Float;
    } else if (decl.startsWith(QLatin1String("BLOB"))) {
        f.type = FieldType::Blob;
    } else if (decl.startsWith(QLatin1String("TIME"))) {
        f.type = FieldType::Time;
    } else {
        f.type = FieldType::Memo;
    }
    return f;
}

QString declType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::Text: return QStringLiteral("CHAR(%1)").arg(f.width);
    case FieldType::SmallInt:
    case FieldType::Word: return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Blob: return QStringLiteral("BLOB");
    default: return {};
    }
}

} // namespace detail
} // namespace db
