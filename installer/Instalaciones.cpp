/*
 * Searches file systems for folders that directly hold a regular file with a given name, and
 * copies single files over existing ones. RaicesLocales() picks the mount points to start from;
 * BuscarInstalaciones() is then called once per root and descends through busca(), which appends
 * to encontradas_. The set of folders already entered lives as long as the searcher, so roots
 * searched with the same object share it.
 */
#include "installer/Instalaciones.h"

#include "platform/sys/Files.h"

#include <QFile>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// File systems that hold no installation: the kernel's pseudo file systems,
// read-only images and network shares (a search there could take hours).
const QSet<QByteArray>& tiposExcluidos()
{
    static const QSet<QByteArray> t = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "securityfs", "pstore",
        "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf", "autofs", "binfmt_misc",
        "nsfs", "rpc_pipefs", "efivarfs", "selinuxfs", "squashfs", "iso9660", "udf", "nfs", "nfs4", "cifs",
        "smb3", "smbfs", "ncpfs", "9p", "ceph", "glusterfs", "afs", "davfs", "fuse.sshfs", "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.rclone", "sshfs"};
    return t;
}

bool bajoPseudo(const QString& raiz)
{
    // The prefix is tested with a slash added: "/run/media/x" lies under "/run", but "/runtime"
    // does not.
    for (const char* p : {"/proc", "/sys", "/dev", "/run"}) {
        const QString s = QLatin1String(p);
        if (raiz == s || raiz.startsWith(s + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

QStringList RaicesLocales()
{
    QStringList raices;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly())
            continue;
        if (tiposExcluidos().contains(v.fileSystemType()))
            continue;
        const QString raiz = v.rootPath();
        if (bajoPseudo(raiz) || raices.contains(raiz))
            continue;
        raices << raiz;
    }
    std::sort(raices.begin(), raices.end());
    return raices;
}

struct BuscadorInstalaciones::Estado {
    std::set<std::pair<unsigned long long, unsigned long long>> vistas;   // (device, inode) of every folder entered
};

BuscadorInstalaciones::BuscadorInstalaciones(QString programa, std::function<void(const QString&)> progreso)
    : programa_(std::move(programa)), progreso_(std::move(progreso)), estado_(std::make_shared<Estado>())
{
}

void BuscadorInstalaciones::BuscarInstalaciones(const QString& carpeta)
{
    // The path ends in "/" from here on, so busca() can append a child's name to it directly.
    QByteArray ruta = QFile::encodeName(Files::withSlash(carpeta));
    struct stat st;
    if (::lstat(ruta.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // The root's device is fixed here for the whole descent; busca() compares each subfolder with
    // it to recognise another mount.
    busca(ruta, (unsigned long long)st.st_dev);
}

void BuscadorInstalaciones::busca(const QByteArray& ruta, unsigned long long dispositivo)
{
    struct stat st;
    if (::lstat(ruta.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // Inode numbers are unique only within one device, hence the pair. A failed insert means the
    // folder was entered before, so its whole subtree is skipped.
    if (!estado_->vistas.insert({(unsigned long long)st.st_dev, (unsigned long long)st.st_ino}).second)
        return;
    const QString carpeta = QFile::decodeName(ruta);
    if (progreso_)
        progreso_(carpeta);

    DIR* d = ::opendir(ruta.constData());
    if (!d)
        return;
    const int fd = ::dirfd(d);
    bool instalacion = false;
    // Names are gathered first and the directory is closed before descending, so a deep tree never
    // holds more than one directory open.
    std::vector<QByteArray> subcarpetas;
    while (dirent* e = ::readdir(d)) {
        const QByteArray nombre(e->d_name);
        if (nombre == "." || nombre == "..")
            continue;
        // A symbolic link is examined as itself, so it is neither a regular file nor a folder
        // here: a link named like the program does not make an installation.
        struct stat se;
        if (::fstatat(fd, e->d_name, &se, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(se.st_mode)) {
            if (!instalacion && QFile::decodeName(nombre).compare(programa_, Qt::CaseInsensitive) == 0)
                instalacion = true;
        } else if (S_ISDIR(se.st_mode) && (unsigned long long)se.st_dev == dispositivo) {
            subcarpetas.push_back(nombre);
        }
    }
    ::closedir(d);
    if (instalacion)
        encontradas_ << carpeta;
    std::sort(subcarpetas.begin(), subcarpetas.end());
    for (const QByteArray& s : subcarpetas)
        busca(ruta + s + '/', dispositivo);
}

const FicheroActualizacion FicherosActualizacion[5] = {
    {"Tesmar2dll.so", false}, {"Launcher", false}, {"Lenloc2.db", true}, {"Afectados.db", true}, {"LAfectados.db", true},
};

bool CopiarFichero(const QString& origen, const QString& destino, QString* error)
{
    if (!Files::copyFile(origen, destino, error))
        return false;
    QFile::setPermissions(destino, QFile::permissions(origen));
    return true;
}
