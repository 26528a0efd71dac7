#include "reports/ExportaPresupuesto.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/values/MotivoSistema.h"
#include "platform/xml/XmlLines.h"
#include "reports/prnLiquidacionPpto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QStringList Ejecucion = {"MODIFICADO", "RECONOCIDO", "EJECUTADO", "COMPROMETIDO", "RECODEV", "DEVUELTO"};

// `textos` columns as text, then `numeros` as numbers, in key order.
HojaPresupuesto LeeHoja(const QString& nombre, const QString& tabla, const QStringList& textos,
                        const QStringList& numeros, const QString& orden)
{
    HojaPresupuesto h;
    h.nombre = nombre;
    h.cabecera = textos + numeros;
    db::Query q(RutaDatos, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(h.cabecera.join(", "), tabla, orden));
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("línea %1"));
    const int nt = int(textos.size());
    for (q.open(); !q.eof(); q.next()) {
        std::vector<QVariant> fila;
        fila.reserve(size_t(h.cabecera.size()));
        for (int i = 0; i < nt; ++i)
            fila.emplace_back(q.asString(i));
        for (int i = 0; i < int(numeros.size()); ++i)
            fila.emplace_back(double(q.asImporte(nt + i).aReal()));
        h.filas.push_back(std::move(fila));
    }
    return h;
}

} // namespace

std::vector<HojaPresupuesto> LeeHojasPresupuesto()
{
    std::vector<HojaPresupuesto> hojas;
    hojas.push_back(LeeHoja(QStringLiteral("GASTOS"), QStringLiteral("PRESUPUESTOG"),
                            {"GRUPO", "CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO", "NOMBRE"},
                            QStringList{"PREVISION"} + Ejecucion,
                            QStringLiteral("GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO")));
    // The income estimate is a number like every other amount, still in column F.
    hojas.push_back(LeeHoja(QStringLiteral("INGRESOS"), QStringLiteral("PRESUPUESTOI"),
                            {"CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO", "NOMBRE"}, QStringList{"PREVISION"} + Ejecucion,
                            QStringLiteral("CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO")));
    return hojas;
}

namespace {

// The temporary name of a workbook being written: "." + its name + "." +
// six letters or digits, beside it.
bool EsTemporalDe(const QString& nombre, const QString& destino)
{
    const QString prefijo = QLatin1Char('.') + destino + QLatin1Char('.');
    if (nombre.size() != prefijo.size() + 6 || !nombre.startsWith(prefijo))
        return false;
    for (const QChar c : QStringView(nombre).mid(prefijo.size()))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

// What a killed export left beside the target: our own temporary names,
// regular files of this user, nothing else.
void BorraTemporalesViejos(const QFileInfo& destino)
{
    const QDir carpeta = destino.absoluteDir();
    for (const QString& n : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!EsTemporalDe(n, destino.fileName()))
            continue;
        const QByteArray ruta = QFile::encodeName(carpeta.filePath(n));
        struct stat st{};
        if (::lstat(ruta.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(ruta.constData());
    }
}

// A new temporary beside `destino`, created with the mode a new file gets
// (0666 less the umask, as every file we write), or the target's own when it
// exists. "" with errno set when it cannot be made.
QString CreaTemporal(const QFileInfo& destino)
{
    static const char letras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    struct stat viejo{};
    const bool existe = ::stat(QFile::encodeName(destino.absoluteFilePath()).constData(), &viejo) == 0;
    for (int intento = 0; intento < 100; ++intento) {
        QString nombre = destino.absolutePath() + QStringLiteral("/.") + destino.fileName() + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            nombre += QLatin1Char(letras[QRandomGenerator::global()->bounded(int(sizeof letras - 1))]);
        const int fd = ::open(QFile::encodeName(nombre).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return QString();
        }
        if (existe && ::fchmod(fd, viejo.st_mode & 07777) != 0) {
            const int codigo = errno;
            ::close(fd);
            ::unlink(QFile::encodeName(nombre).constData());
            errno = codigo;
            return QString();
        }
        ::close(fd);
        return nombre;
    }
    errno = EEXIST;
    return QString();
}

// The data on the disk before the rename makes it the workbook.
int Sincroniza(const QByteArray& ruta)
{
    const int fd = ::open(ruta.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int r = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return r;
}

} // namespace

bool EscribeLibroExcel(const std::vector<HojaPresupuesto>& hojas, const QString& ruta, QString* error)
{
    auto falla = [&](const QString& causa) {
        *error = QStringLiteral("No se pudo crear la hoja de cálculo.\n%1: %2.").arg(ruta, causa);
        return false;
    };
    const QFileInfo info(ruta);
    // The rename below would replace a file the user marked read-only.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return falla(QStringLiteral("el fichero es de sólo lectura"));
    if (info.exists() && !info.isFile())
        return falla(QStringLiteral("no es un fichero"));
    BorraTemporalesViejos(info);
    const QString nombreTemporal = CreaTemporal(info);
    if (nombreTemporal.isEmpty())
        return falla(MotivoSistema(errno));
    const QByteArray destino = QFile::encodeName(nombreTemporal);
    // libxlsxwriter's own scratch files (unlinked as soon as made) go to the
    // target's folder too, so a full disk is the target's disk.
    const QByteArray carpetaTemporal = QFile::encodeName(info.absolutePath());
    lxw_workbook_options opciones{};
    opciones.constant_memory = LXW_FALSE;
    opciones.tmpdir = const_cast<char*>(carpetaTemporal.constData());
    lxw_workbook* libro = workbook_new_opt(destino.constData(), &opciones);
    if (!libro) {
        QFile::remove(nombreTemporal);
        return falla(QStringLiteral("no se pudo preparar el libro"));
    }
    // Texts go as the library's XML may hold them: it escapes the markup,
    // not the characters XML refuses.
    auto texto = [](const QString& t) { return XmlLines::allowedOnly(t).toUtf8(); };
    lxw_error e = LXW_NO_ERROR;
    for (const HojaPresupuesto& h : hojas) {
        lxw_worksheet* hoja = workbook_add_worksheet(libro, texto(h.nombre).constData());
        if (!hoja) {
            e = LXW_ERROR_MEMORY_MALLOC_FAILED;
            break;
        }
        for (int c = 0; c < int(h.cabecera.size()) && e == LXW_NO_ERROR; ++c)
            e = worksheet_write_string(hoja, 0, lxw_col_t(c), texto(h.cabecera[c]).constData(), nullptr);
        lxw_row_t fila = 1;
        for (const auto& valores : h.filas) {
            for (size_t c = 0; c < valores.size() && e == LXW_NO_ERROR; ++c) {
                const QVariant& v = valores[c];
                if (v.typeId() == QMetaType::Double)
                    e = worksheet_write_number(hoja, fila, lxw_col_t(c), v.toDouble(), nullptr);
                else
                    e = worksheet_write_string(hoja, fila, lxw_col_t(c), texto(v.toString()).constData(), nullptr);
            }
            ++fila;
        }
        if (e != LXW_NO_ERROR)
            break;
    }
    errno = 0;
    const lxw_error cierre = workbook_close(libro);
    // The library names a failed write of its archive only as a zip error;
    // the system's error number says what it was (a full disk).
    const int codigo = errno;
    if (e == LXW_NO_ERROR)
        e = cierre;
    if (e != LXW_NO_ERROR) {
        QFile::remove(nombreTemporal);
        const bool deFichero = e >= LXW_ERROR_CREATING_XLSX_FILE && e <= LXW_ERROR_ZIP_CLOSE;
        return falla(deFichero && codigo != 0 ? MotivoSistema(codigo) : QString::fromUtf8(lxw_strerror(e)));
    }
    if (const int s = Sincroniza(destino)) {
        QFile::remove(nombreTemporal);
        return falla(MotivoSistema(s));
    }
    // rename() replaces the target in one step: the old workbook or the new one.
    if (std::rename(destino.constData(), QFile::encodeName(ruta).constData()) != 0) {
        const int causa = errno;
        QFile::remove(nombreTemporal);
        return falla(MotivoSistema(causa));
    }
    return true;
}

void ExportaPresupuestoExcel()
{
    PeticionFichero p;
    p.guardar = true;
    p.titulo = QStringLiteral("Exportar a Excel");
    p.filtro = QStringLiteral("Libro de Excel (*.xlsx)");
    p.nombre = QStringLiteral("Presupuesto") + Ejercicio + QStringLiteral(".xlsx");
    p.carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString ruta = Ui().pideFichero(p);
    if (ruta.isEmpty())
        return;
    if (QFileInfo(ruta).suffix().isEmpty())
        ruta += QStringLiteral(".xlsx");
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    const std::vector<HojaPresupuesto> hojas = LeeHojasPresupuesto();
    QString error;
    if (!EscribeLibroExcel(hojas, ruta, &error)) {
        MuestraAvisoError(error);
        return;
    }
    if (!Ui().abreDocumento(ruta))
        MuestraAviso(QStringLiteral("La hoja de cálculo está en %1.").arg(ruta));
}

namespace {

const bool comando = RegistraComando(QStringLiteral("LiquidacindelPptoCorriente1Click"), [] { ExportaPresupuestoExcel(); });

} // namespace
