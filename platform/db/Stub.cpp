// Temporary: the layer is being written; every entry point throws until then.
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

namespace db {
namespace { [[noreturn]] void pending() { throw DbError(ErrorKind::Other, QStringLiteral("Capa de datos no disponible.")); } }
struct Table::Impl {};
struct Query::Impl {};
struct Transaction::Impl {};
Table::Table() {}
Table::Table(const QString&, const QString&, const QString&, Access) {}
Table::~Table() {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
void Table::open(const QString&, const QString&, const QString&, Access) { pending(); }
void Table::close() { pending(); }
bool Table::isOpen() const { pending(); }
Table::State Table::state() const { pending(); }
QString Table::folder() const { pending(); }
QString Table::filePath() const { pending(); }
QString Table::tableName() const { pending(); }
void Table::setIndex(const QString& index) { pending(); }
QStringList Table::indexFields() const { pending(); }
void Table::first() { pending(); }
void Table::last() { pending(); }
void Table::next() { pending(); }
void Table::prior() { pending(); }
bool Table::eof() const { pending(); }
bool Table::bof() const { pending(); }
bool Table::isEmpty() { pending(); }
int Table::recordCount() { pending(); }
void Table::refresh() { pending(); }
bool Table::findKey(const std::vector<Value>& values) { pending(); }
void Table::findNearest(const std::vector<Value>& values) { pending(); }
void Table::setRange(const std::vector<Value>& low, const std::vector<Value>& high) { pending(); }
void Table::cancelRange() { pending(); }
void Table::setFilter(const QString& condition, const std::vector<Value>& params) { pending(); }
void Table::clearFilter() { pending(); }
void Table::edit() { pending(); }
void Table::append() { pending(); }
void Table::post() { pending(); }
void Table::cancel() { pending(); }
void Table::remove() { pending(); }
int Table::fieldCount() const { pending(); }
QString Table::fieldName(int i) const { pending(); }
FieldDef Table::fieldDef(int i) const { pending(); }
int Table::fieldIndex(const QString& name) const { pending(); }
bool Table::hasField(const QString& name) const { pending(); }
QString Table::asString(const QString& field) const { pending(); }
long long Table::asInteger(const QString& field) const { pending(); }
double Table::asFloat(const QString& field) const { pending(); }
bool Table::asBoolean(const QString& field) const { pending(); }
Importe Table::asImporte(const QString& field) const { pending(); }
QDate Table::asDate(const QString& field) const { pending(); }
bool Table::isNull(const QString& field) const { pending(); }
Value Table::value(const QString& field) const { pending(); }
QString Table::asString(int i) const { pending(); }
long long Table::asInteger(int i) const { pending(); }
Importe Table::asImporte(int i) const { pending(); }
QDate Table::asDate(int i) const { pending(); }
bool Table::isNull(int i) const { pending(); }
Value Table::value(int i) const { pending(); }
void Table::setString(const QString& field, const QString& text) { pending(); }
void Table::setInteger(const QString& field, long long v) { pending(); }
void Table::setFloat(const QString& field, double v) { pending(); }
void Table::setBoolean(const QString& field, bool v) { pending(); }
void Table::setImporte(const QString& field, Importe v) { pending(); }
void Table::setDate(const QString& field, const QDate& d) { pending(); }
void Table::setNull(const QString& field) { pending(); }
void Table::setValue(const QString& field, const Value& v) { pending(); }
void Table::setValue(int i, const Value& v) { pending(); }
long long Table::rowId() const { pending(); }
bool Table::gotoRowId(long long rowId) { pending(); }
Query::Query() {}
Query::Query(const QString& folder, const QString& sql) {}
Query::~Query() {}
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;
void Query::setFolder(const QString& folder) { pending(); }
void Query::setSql(const QString& sql) { pending(); }
QString Query::sql() const { pending(); }
void Query::bind(int position, const Value& v) { pending(); }
void Query::bind(const QString& name, const Value& v) { pending(); }
void Query::addBind(const Value& v) { pending(); }
void Query::clearBindings() { pending(); }
void Query::open() { pending(); }
int Query::exec() { pending(); }
void Query::close() { pending(); }
bool Query::isOpen() const { pending(); }
void Query::first() { pending(); }
void Query::next() { pending(); }
void Query::prior() { pending(); }
void Query::last() { pending(); }
bool Query::eof() const { pending(); }
bool Query::bof() const { pending(); }
bool Query::isEmpty() const { pending(); }
int Query::recordCount() { pending(); }
int Query::fieldCount() const { pending(); }
QString Query::fieldName(int i) const { pending(); }
int Query::fieldIndex(const QString& name) const { pending(); }
bool Query::hasField(const QString& name) const { pending(); }
QString Query::asString(const QString& field) const { pending(); }
long long Query::asInteger(const QString& field) const { pending(); }
double Query::asFloat(const QString& field) const { pending(); }
Importe Query::asImporte(const QString& field) const { pending(); }
QDate Query::asDate(const QString& field) const { pending(); }
bool Query::isNull(const QString& field) const { pending(); }
Value Query::value(const QString& field) const { pending(); }
QString Query::asString(int i) const { pending(); }
long long Query::asInteger(int i) const { pending(); }
Importe Query::asImporte(int i) const { pending(); }
QDate Query::asDate(int i) const { pending(); }
bool Query::isNull(int i) const { pending(); }
Value Query::value(int i) const { pending(); }
Transaction::Transaction(const QString& folder, Mode mode) {}
Transaction::~Transaction() {}
void Transaction::commit() { pending(); }
void Transaction::rollback() { pending(); }
bool Transaction::isActive() const { pending(); }
QString tableFileName(const QString& name) { pending(); }
QString tableBaseName(const QString& name) { pending(); }
QString resolveTableFile(const QString& folder, const QString& name) { pending(); }
bool tableExists(const QString& folder, const QString& name) { pending(); }
QStringList tableFiles(const QString& folder) { pending(); }
void createTable(const QString& folder, const TableSchema& schema) { pending(); }
void declareIndexes(const QString& folder, const TableSchema& schema) { pending(); }
void reindex(const QString& folder, const QString& name) { pending(); }
void copyTable(const QString& folder, const QString& from, const QString& toName) { pending(); }
void emptyTable(const QString& folder, const QString& name) { pending(); }
void deleteTable(const QString& folder, const QString& name) { pending(); }
QList<FieldDef> tableFields(const QString& folder, const QString& name) { pending(); }
bool hasColumn(const QString& folder, const QString& name, const QString& column) { pending(); }
void addColumn(const QString&, const QString&, FieldType, const QString&, int, int) { pending(); }
void closeFolder(const QString& folder) { pending(); }
void closeAll() { pending(); }
void shutdown() { pending(); }
int compareEsCi(const QString& a, const QString& b) { pending(); }
QString fieldTypeName(FieldType) { return {}; }
QString TableSchema::effectiveTableName() const { return tableName; }
const FieldDef* TableSchema::field(const QString&) const { return nullptr; }
} // namespace db
