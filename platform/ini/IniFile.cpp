#include "platform/ini/IniFile.h"

#include "platform/values/Errores.h"
#include "platform/values/MotivoSistema.h"
#include "platform/values/Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

bool esBlanco(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString recorta(const QString& s)
{
    int a = 0, b = s.size();
    while (a < b && esBlanco(s.at(a)))
        ++a;
    while (b > a && esBlanco(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

bool iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString sinSaltos(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) { reload(); }

void IniFile::reload()
{
    lineas_.clear();
    finDeLinea_ = QStringLiteral("\r\n");
    finalConSalto_ = true;
    QFile f(path_);
    existia_ = f.exists();
    leido_ = !existia_;
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return;
    leido_ = true;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.isEmpty())
        return;

    const int primerSalto = bytes.indexOf('\n');
    if (primerSalto >= 0)
        finDeLinea_ = (primerSalto > 0 && bytes.at(primerSalto - 1) == '\r')
            ? QStringLiteral("\r\n") : QStringLiteral("\n");
    finalConSalto_ = bytes.endsWith('\n');

    QList<QByteArray> crudas = bytes.split('\n');
    if (finalConSalto_)
        crudas.removeLast();
    // The encoding is decided line by line: a file written by us (UTF-8) in
    // which another program left one Windows-1252 line must not turn every
    // other line into mojibake.
    QStringList partes;
    partes.reserve(crudas.size());
    for (const QByteArray& c : crudas)
        partes << (Win1252::esUtf8(c) ? QString::fromUtf8(c) : Win1252::decodifica(c));
    for (QString& p : partes) {
        // Every CR before the line's end goes: one kept would be followed by
        // our own line end on writing, and the line read back otherwise.
        while (p.endsWith(QLatin1Char('\r')))
            p.chop(1);
        Linea l;
        l.texto = p;
        const QString t = recorta(p);
        if (t.startsWith(QLatin1Char('['))) {
            const int cierre = t.indexOf(QLatin1Char(']'));
            l.tipo = 1;
            l.nombre = recorta(cierre > 0 ? t.mid(1, cierre - 1) : t.mid(1));
        } else if (!t.startsWith(QLatin1Char(';'))) {
            const int igual = t.indexOf(QLatin1Char('='));
            if (igual > 0) {
                l.tipo = 2;
                l.nombre = recorta(t.left(igual));
            }
        }
        lineas_.push_back(std::move(l));
    }
}

int IniFile::findSection(const QString& section) const
{
    const QString s = recorta(section);
    for (size_t i = 0; i < lineas_.size(); ++i)
        if (lineas_[i].tipo == 1 && iguales(lineas_[i].nombre, s))
            return int(i);
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    size_t i = size_t(header) + 1;
    while (i < lineas_.size() && lineas_[i].tipo != 1)
        ++i;
    return int(i);
}

int IniFile::findKey(int header, const QString& key) const
{
    const QString k = recorta(key);
    const int fin = sectionEnd(header);
    for (int i = header + 1; i < fin; ++i)
        if (lineas_[size_t(i)].tipo == 2 && iguales(lineas_[size_t(i)].nombre, k))
            return i;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const int h = findSection(section);
    if (h < 0)
        return def;
    const int k = findKey(h, key);
    if (k < 0)
        return def;
    const QString& linea = lineas_[size_t(k)].texto;
    QString v = recorta(linea.mid(linea.indexOf(QLatin1Char('=')) + 1));
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool IniFile::hasSection(const QString& section) const { return findSection(section) >= 0; }

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    const int h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList r;
    for (const Linea& l : lineas_)
        if (l.tipo == 1)
            r << l.nombre;
    return r;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList r;
    const int h = findSection(section);
    if (h < 0)
        return r;
    const int fin = sectionEnd(h);
    for (int i = h + 1; i < fin; ++i)
        if (lineas_[size_t(i)].tipo == 2)
            r << lineas_[size_t(i)].nombre;
    return r;
}

void IniFile::setString(const QString& section, const QString& key, const QString& value)
{
    const QString s = recorta(sinSaltos(section));
    const QString k = recorta(sinSaltos(key));
    Linea nueva;
    nueva.tipo = 2;
    nueva.nombre = k;
    nueva.texto = k + QLatin1Char('=') + sinSaltos(value);

    const int h = findSection(s);
    if (h < 0) {
        Linea cabecera;
        cabecera.tipo = 1;
        cabecera.nombre = s;
        cabecera.texto = QLatin1Char('[') + s + QLatin1Char(']');
        lineas_.push_back(cabecera);
        lineas_.push_back(nueva);
        return;
    }
    const int existente = findKey(h, k);
    if (existente >= 0) {
        lineas_[size_t(existente)] = nueva;
        return;
    }
    // After the section's last non-blank line, so the blank line that
    // separates it from the next section stays where it was.
    int pos = sectionEnd(h);
    while (pos - 1 > h && recorta(lineas_[size_t(pos - 1)].texto).isEmpty())
        --pos;
    lineas_.insert(lineas_.begin() + pos, nueva);
}

void IniFile::save()
{
    QString texto;
    for (size_t i = 0; i < lineas_.size(); ++i) {
        texto += lineas_[i].texto;
        if (i + 1 < lineas_.size() || finalConSalto_)
            texto += finDeLinea_;
    }
    if (!leido_)
        throw Error(QStringLiteral("No se puede leer el fichero %1; no se modifica.").arg(path_));
    auto falla = [this](int codigo) {
        throw Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path_, MotivoSistema(codigo)));
    };
    // A file marked read-only is kept as it is, although replacing it by a
    // rename would work.
    const QFileInfo info(path_);
    if (info.exists() && !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        throw Error(QStringLiteral("No se puede escribir el fichero %1: es de solo lectura").arg(path_));
    if (!info.absoluteDir().exists())
        falla(ENOENT);
    QSaveFile f(path_);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly))
        falla(errno);
    const QByteArray bytes = texto.toUtf8();
    // QSaveFile::commit() does not see a failed flush of its buffer (disk
    // full, size limit): flush and check first, or a cut file replaces ours.
    errno = 0;
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        const int codigo = errno;
        f.cancelWriting();
        falla(codigo);
    }
    errno = 0;
    if (!f.commit())
        falla(errno);
    existia_ = true;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    setString(section, key, value);
    save();
}
