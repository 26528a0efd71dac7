#pragma once
// Unit CopiaSeguridad: the backup dialog TBackup. Mode 1 packs the tables,
// documents and settings of the year into "<year>.kx2bkp" in the backup
// folder of the settings; mode 2 restores such an archive into the year
// folder after checking that it is of the same entity and year, and for 2010
// also imports a ".bkp" archive of the earlier version 1.xx, converting its
// journal and predefined entries.
//
// A backup zips a copy of the tables taken at one moment (under their read
// locks), never the live files. A restore never touches the year folder
// before the archive has been tested, extracted, converted and checked (every
// table sound, nothing in it that is not ours) in the temporary folder. Then the year
// folder is moved aside ("<year>.restore-old"), the new one put in its place
// and the tables checked; the old folder goes only when that succeeded, and
// comes back on any failure. A start that finds a folder left aside by an
// unfinished restore puts it back first (RecuperaRestauracionInterrumpida).
//
// Tables of older archives may be Paradox files: they are converted into our
// tables (by column name for the year tables, by position for the journal
// and predefined entries of version 1.xx).
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class ChequeosTablas;
class QProgressBar;
class QPushButton;

// Result codes of Copiar, Restaurar and RestauraDeVersionAnterior.
enum ResultadoCopia : int {
    CopiaCorrecta = 0,
    CopiaCancelada = -1,      // cancelled by the user
    CopiaSinAcceso = -2,      // the archive could not be copied or found
    CopiaCorrupta = -3,       // the archive cannot be read (or holds what a backup never does)
    CopiaImposible = -4,      // the task was not done
    CopiaOtraEntidad = -5,
    CopiaOtroEjercicio = -6,
};

class TBackup : public QDialog {
    Q_OBJECT
public:
    explicit TBackup(QWidget* parent = nullptr);
    ~TBackup() override;

    int Modo = 1;   // 1 create a backup, 2 restore one

    // The opening: reads the backup folder of the settings and sets the
    // captions for the mode. False, after the message, when no usable
    // folder is set: then the dialog is not shown.
    bool Prepara();

    int Copiar();
    int Restaurar();
    int RestauraDeVersionAnterior();

    // "Comenzar": prepares the temporary folder, runs the mode's task, shows
    // the message of its result and closes the dialog.
    void BtnAceptarClick();
    int Resultado = CopiaCancelada;   // of the last task run
    // What the result's fixed message cannot say (the file not found, the
    // table damaged, the lack of room, what the check dropped): shown below it.
    QString Detalle;

    // The message of a result code: title part + text; a failure with a
    // `motivo` (the damaged table, say) says that instead of the code's text.
    static QString MensajeResultado(int modo, int codigo, const QString& motivo = {});
    QString Motivo;   // why the last task failed, when more is known than its code

    QString PathCopias;   // the backup folder, "/"-terminated
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QLabel* Msg1 = nullptr;
    QLabel* Msg2 = nullptr;
    QProgressBar* Barra = nullptr;

protected:
    void done(int r) override;

private:
    void progreso(int porcentaje, const QString& entrada);
    // `tope`: the most bytes an entry of that name may hold, -1 for a name
    // the archive may not hold at all; empty: every name of `tipos`, unbounded.
    int abreCopia(const QString& archivo, const QString& destino, const QStringList& tipos, QString& comentario,
                  const std::function<qint64(const QString&)>& tope = {});
    int revisaTablas(const QString& carpeta);
    int copiaACarpeta(const QString& archivo, const QString& destino);
    void limpiaTemporal();

    bool temporalUsable_ = false;
    // The quick checks of the tables of an archive, started as each is
    // extracted and read by revisaTablas.
    std::unique_ptr<ChequeosTablas> chequeos_;
};

// RutaPrograma + "_BACKUP_/".
QString CarpetaTemporalCopias();
// The 105-character archive comment for Entidad, Ejercicio and now.
QString ComentarioCopia();

// Copies Origen (a file, or a mask in its folder) to Destino (a folder, or
// a file name for a single file), each through a temporary file. True when
// something matched and every copy succeeded.
bool CopiaArchivos(const QString& Origen, const QString& Destino);

// The imports of version 1.xx, from the tables of folder Origen into those of
// folder Destino (Paradox or ours). Raise Error on failure.
void ConviertePredefinidos(const QString& Origen, const QString& Destino);
void ConvierteAsientos(const QString& Origen, const QString& Destino);

// Every Paradox table ("*.DB") of Carpeta replaced by one of ours with the
// same rows, columns matched by name to the schema registry (a table the
// registry does not know keeps its own columns). Raises Error on failure;
// tables already ours are left alone.
void ConvierteTablasParadox(const QString& Carpeta);

// At start: a year folder moved aside by a restore that did not finish is
// put back, and what a finished one left behind is removed.
void RecuperaRestauracionInterrumpida(const QString& CarpetaPrograma);

// Test seam: called at the named steps of the replacement of the year folder
// ("apartada" between the two renames, "colocada" before the table check);
// a throw from it counts as a failure of that step.
extern std::function<void(const QString& paso)> PruebaRestauracion;
