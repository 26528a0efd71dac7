#pragma once
// The data of the electronic general account: the tax-id checks and value
// formats shared by the exports, and the form that keeps the year's data file
// "CTA_<year>.DAT".
#include "core/services/Precreado.h"
#include "platform/values/Importe.h"

#include <QDialog>
#include <QString>
#include <array>
#include <map>
#include <vector>

// ---------------------------------------------------------------------------
// Tax ids and XML values

// An empty (or all-blank) text, or a well-formed CIF with a right control
// character.
bool ValidaCIF(const QString& Texto);
// The control character of a nine-character CIF. A letter for K, N, P, Q, R,
// S, W and X; a digit for A, B, E, H; either for any other first letter.
bool CompruebaDigitoCIF(const QString& Texto);
// The digits of a NIF, padded to eight, and their control letter; "" for one
// character or less. Everything but the digits is dropped (so an NIE's X, Y
// or Z too, as the data form has always done).
QString CalculaLetraNIF(const QString& Texto);
// "dd/mm/yyyy" as "yyyy-mm-dd"; "" for a blank date.
QString FechaISO(const QString& Texto);
// "#0.00" with "." whatever the locale: 1234.50, 0.00, -3.00; cents rounded
// half away from zero.
QString FormatoImporteXML(Importe Valor);
// The text of a numeric field ("," or "." decimals) rewritten "#0.00" with
// ",": "1500" -> "1500,00". Raises ErrorConversion when it is no number.
QString FormatoImporteCampo(const QString& Texto);

// Whether the entity's tax id, without its hyphens and blanks, is a valid
// CIF or a NIF with its right letter.
bool CifEntidadValido();
// The checks before any of the three returns writes: every table of the year
// there (else the message names the year, the tables missing and what to
// do), and a tax id the ministry will take (an empty one is told; a wrong
// one is asked whether to go on). False: write nothing.
bool PuedeGenerarDeclaracion();

// ---------------------------------------------------------------------------
// The data form

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TGetDate;

// "Datos para la tramitación electrónica de la Cuenta General": five tabs
// (1, 2 and 4 shown but disabled), kept in RutaDatos + "CTA_<year>.DAT".
// Every showing reads the file again, so "Salir" (Esc, the close box) with
// data typed since the last save asks whether to save it first.
class TFichaCtaElectronica : public QDialog {
    Q_OBJECT
public:
    explicit TFichaCtaElectronica(QWidget* parent = nullptr);

    // True after a "Generar" whose checks passed.
    bool Aceptado = false;

    QTabWidget* PageControl = nullptr;
    QPushButton* BtnAceptar = nullptr;    // "Generar"
    QPushButton* BtnGuardar = nullptr;    // "Guardar Datos"
    QPushButton* BtnSalir = nullptr;      // "Salir"
    QListWidget* ListaSoporte = nullptr;  // the submission channel

    // The field of a key of the data file ("EntLocal", "CodMap"); the date
    // fields through Fecha; the state buttons of a group's section (1, 2, 3).
    QLineEdit* Campo(const QString& Seccion, const QString& Clave) const;
    TGetDate* Fecha(const QString& Seccion, const QString& Clave) const;
    QRadioButton* Estado(const QString& Seccion, int Valor) const;
    QGroupBox* Grupo(const QString& Seccion) const;

    // The data file of the year in use.
    static QString Fichero();

    void FormShow();
    void LeeDatos();
    // The form holds data not in its file.
    bool HayCambios() const;
    // Every key but the ministry code, in the file's order. Raises Error
    // when the file cannot be written, or exists and could not be read.
    void GuardaDatos();
    void BtnAceptarClick();
    void BtnGuardarClick();

    // Group checks: 0 empty, 1 complete, 2 incomplete.
    int ValidaEATIM1();
    int ValidaEATIM2();
    int ValidaCOMARCA();
    int ValidaMANCO1();
    int ValidaMANCO2();
    int ValidaAGRUPACION();
    int ValidaORGANISMO();
    int ValidaEPE();
    int ValidaSOCMER();
    int ValidaRESTOPAR();
    int ValidaFUNDACION();
    int ValidaCONSORCIO();
    int ValidaALTA();
    int ValidaBAJA();
    // The first incomplete group is pointed out: its name field when it can
    // take the focus, else "Datos incompletos: <group>".
    bool DatosCorrectos();
    bool ValidaOBLIGATORIOS();
    // RutaDatos + tax id + "_<year>_INF-ADICIONAL-01.XML" from the fields;
    // returns the path written.
    QString GeneraXMLAdicional();

    // Leaving a NIF field completes its letter; leaving a CIF field with a
    // wrong CIF says "CIF Inválido" and takes the focus back.
    void SalidaNIF(QLineEdit* Edit);
    bool SalidaCIF(QLineEdit* Edit);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public:
    struct GrupoDef;

private:
    // Every key of the file with the form's value, in the file's order.
    struct Valor {
        QString seccion, clave, valor;
        bool operator==(const Valor&) const = default;
    };
    std::vector<Valor> Valores() const;
    int ValidaGrupo(const GrupoDef& g);
    void LimpiaCampos();
    QString EstadoDe(const QString& Seccion) const;
    void PonEstado(const QString& Seccion, const QString& Valor);

    std::map<QString, QLineEdit*> campos_;      // "Seccion/Clave"
    std::map<QString, TGetDate*> fechas_;
    std::map<QString, std::array<QRadioButton*, 3>> estados_;
    std::map<QString, QButtonGroup*> botones_;
    std::map<QString, QGroupBox*> grupos_;
    std::vector<QLineEdit*> nifs_, cifs_;
    std::vector<Valor> guardados_;   // as last read or written
    QLineEdit *edEntidad_ = nullptr, *edProvincia_ = nullptr, *edCif_ = nullptr, *edHabitantes_ = nullptr;
};

extern Precreado<TFichaCtaElectronica> FichaCtaElectronica;
