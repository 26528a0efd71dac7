/*
 * Checks and completes Spanish tax identity numbers, formats dates and amounts for export, and
 * runs a dialog that keeps the additional data of a yearly account. One table of sections drives
 * the dialog: the constructor makes the widgets from it, and reading, saving and change detection
 * walk it in the same order through maps keyed by section and key. Each showing clears the
 * widgets, loads the year's data file and takes a snapshot to compare with on leaving. Generar
 * saves first, then checks, and only if the checks pass does the menu command write the XML,
 * straight from the widgets.
 */
#include "exports/FichaCuentaElectronica.h"

#include "engine/Globales.h"
#include "platform/values/Errores.h"

#include <algorithm>

namespace {

// ASCII digits only, because callers subtract '0' from the code unit: a digit of another script,
// which QChar::isDigit would accept, would give a wrong value there.
bool esDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

// A blank text passes, so that an optional field may stay empty; a caller that needs a CIF has to
// test for blank itself, as PuedeGenerarDeclaracion does before it asks CifEntidadValido.
bool ValidaCIF(const QString& Texto)
{
    const QString t = Texto.trimmed();
    if (t.isEmpty())
        return true;
    // The text as typed is at least as long as the trimmed one, so from here on it has nine
    // characters or more and the at() calls below stay in range.
    if (t.size() < 9)
        return false;
    // The remaining steps look at the text as typed (a leading blank fails),
    // a lower-case letter read as its capital.
    static const QString iniciales = QStringLiteral("ABCDEFGHJNPQRSUVW");
    // Only the shape is settled here and in the loop: a permitted first letter, then seven digits.
    // The last character is left to CompruebaDigitoCIF, which also turns away a text longer than
    // nine, such as one with a trailing blank.
    if (!iniciales.contains(Texto.at(0).toUpper()))
        return false;
    for (int i = 1; i < 8 && i < Texto.size(); ++i)
        if (!esDigito(Texto.at(i)))
            return false;
    return CompruebaDigitoCIF(Texto);
}

// Works out the control character from the seven digits in the middle and compares it with the
// ninth. It does not check that the first letter is a permitted one, which ValidaCIF does
// beforehand.
bool CompruebaDigitoCIF(const QString& Texto)
{
    const QString t = Texto.toUpper();
    if (t.size() != 9)
        return false;
    int suma = 0;
    for (int i = 1; i <= 7; ++i) {
        if (!esDigito(t.at(i)))
            return false;
        const int d = t.at(i).unicode() - '0';
        if (i % 2 == 1) {           // positions 2, 4, 6, 8 (1-based): doubled, digits added
            // The doubled digit is at most 18, so adding its tens and its units covers every case:
            // 7 gives 14, which adds 1 + 4 = 5.
            const int doble = 2 * d;
            suma += doble / 10 + doble % 10;
        } else {
            suma += d;
        }
    }
    // For the digits 1234567 the doubled places give 2 + 6 + 1 + 5 = 14 and the others 2 + 4 + 6 =
    // 12. The sum is 26, s is 6 and the control is 4, so the ninth character is "4" or "D".
    const int s = suma % 10;
    // The outer remainder matters when s is 0: 10 - 0 would be 10, which is no single digit, and
    // it becomes 0.
    const int control = (10 - s) % 10;
    const QChar letra = QChar(u'A' + (s == 0 ? 9 : control - 1));   // "J" for 0, else the control-th letter
    const QChar digito = QChar(u'0' + control);
    const QChar ultimo = t.at(8);
    // Entities whose CIF carries a letter, entities whose CIF carries a
    // digit, and the rest, which may carry either.
    static const QString conLetra = QStringLiteral("NPQRSW");
    // With ABEH here and NPQRSW above, the letters of ValidaCIF left for the last return are C, D,
    // F, G, J, U and V.
    static const QString conDigito = QStringLiteral("ABEH");
    if (conLetra.contains(t.at(0)))
        return ultimo == letra;
    if (conDigito.contains(t.at(0)))
        return ultimo == digito;
    return ultimo == letra || ultimo == digito;
}

namespace {

// The control letter of the national identity document for a number given
// as digits (any length: the remainder never overflows).
QChar letraDNI(const QString& digitos)
{
    // Takes the remainder digit by digit, as in long division, so the number itself is never held:
    // 12345678 leaves 14, which is "Z" in the table. The text must hold digits only, since each
    // character is used as a value unchecked.
    int resto = 0;
    for (const QChar c : digitos)
        resto = (resto * 10 + (c.unicode() - '0')) % 23;
    static const QString tabla = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKET");
    return tabla.at(resto);
}

} // namespace

// Completes a number instead of judging it: a letter already typed at the end is dropped and
// worked out again. "12.345.678-A" gives "12345678Z", and "1234" gives "00001234S". A text of one
// character or none gives an empty result.
QString CalculaLetraNIF(const QString& Texto)
{
    if (Texto.trimmed().size() <= 1)
        return QString();
    // A foreigner's number (X, Y, Z read as 0, 1, 2) and the K, L, M ids keep
    // their first letter and get the letter their own rule gives: turning
    // them into a DNI would name someone else.
    const QString id = SoloAlfanumericos(Texto.toUpper());
    if (!id.isEmpty() && QStringLiteral("XYZKLM").contains(id.at(0))) {
        // From here numero holds what follows the first letter. For "X1234567" nothing is cut off,
        // X counts as 0, and the remainder of 01234567 is 19, so the result is "X1234567L".
        QString numero = id.mid(1);
        if (!numero.isEmpty() && !esDigito(numero.back()))
            numero.chop(1);   // the control letter typed, right or wrong
        const bool soloDigitos = std::all_of(numero.cbegin(), numero.cend(), esDigito);
        if (soloDigitos && !numero.isEmpty() && numero.size() <= 7) {
            numero = numero.rightJustified(7, QLatin1Char('0'));
            // The index in "XYZ" is also the digit that stands for the letter. K, L and M give -1,
            // and their letter is worked out from the seven digits alone.
            const int prefijo = QStringLiteral("XYZ").indexOf(id.at(0));
            const QString base = prefijo >= 0 ? QString::number(prefijo) + numero : numero;
            // The padded digits and the original first letter are returned; the digit put in place
            // of X, Y or Z serves the calculation only.
            return id.at(0) + numero + letraDNI(base);
        }
    }
    // Everything that is not a digit is skipped, so separators and a typed control letter have no
    // effect. Zeros on the left bring a short number to eight digits; they do not change the
    // remainder.
    QString digitos;
    for (const QChar c : Texto)
        if (esDigito(c))
            digitos += c;
    while (digitos.size() < 8)
        digitos.prepend(QLatin1Char('0'));
    return digitos + letraDNI(digitos);
}

// Cuts by fixed positions from a text in the form dd/mm/yyyy: "31/12/2023" gives "2023-12-31". It
// does not check that the date exists.
QString FechaISO(const QString& Texto)
{
    const QString t = Texto.trimmed();
    // An unfilled date mask is only its two slashes and blanks, which trimming reduces to this
    // text; it counts as no date, just as an empty text does.
    if (t.isEmpty() || t == QLatin1String("/  /"))
        return QString();
    return Texto.mid(6, 4) + QLatin1Char('-') + Texto.mid(3, 2) + QLatin1Char('-') + Texto.mid(0, 2);
}

// Turns the decimal comma into a point, "1234,50" into "1234.50". Each comma is replaced and
// points are left alone, so the text from formato must have no thousands separators.
QString FormatoImporteXML(Importe Valor)
{
    return Valor.formato(2, false).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Rewrites a typed amount with two decimals, for putting back into its field. A text that is no
// number raises ErrorConversion, a blank one is kept away by the callers, and the error leaves the
// checks of Generar before Aceptado is set.
QString FormatoImporteCampo(const QString& Texto)
{
    Importe valor;
    if (!Importe::analiza(Texto, &valor))
        throw ErrorConversion(QStringLiteral("El valor «%1» no es un número válido.").arg(Texto.trimmed()));
    return valor.formato(2, false);
}

// ---------------------------------------------------------------------------
// The data form

#include "core/services/Comandos.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/Esquema.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/widgets/LineEdit.h"
#include "platform/xml/XmlLines.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QPointer>
#include <QVBoxLayout>
#include <tuple>

bool CifEntidadValido()
{
    // Hyphens and blanks are how people write it; the returns carry it without.
    const QString cif = SoloAlfanumericos(CifEntidad.toUpper());
    // The second test accepts an identity number in place of a CIF: completing it must change
    // nothing. "12345678Z" comes back the same and passes; "1234567L" comes back as "01234567L"
    // and does not.
    return ValidaCIF(cif) || (cif.size() > 1 && CalculaLetraNIF(cif) == cif);
}

// Three outcomes: missing tables stop the run, a missing CIF only warns, and an invalid CIF leaves
// the decision to the user. The tables are looked at first, since without them the question about
// the CIF has no point.
bool PuedeGenerarDeclaracion()
{
    // All the missing tables are gathered before anything is shown, so the user gets one message
    // with the whole list.
    QStringList faltan;
    for (const QString& t : TablasEjercicio())
        if (!Files::exists(RutaDatos, t) || db::holdsNoTable(RutaDatos, t))
            faltan << QFileInfo(t).completeBaseName().toUpper();
    if (!faltan.isEmpty()) {
        faltan.sort();
        MuestraMensaje(QStringLiteral("Faltan tablas del ejercicio %1 (%2) en la carpeta %3: no se ha generado el "
                                      "fichero.\nSeleccione de nuevo el ejercicio para que se comprueben sus tablas, "
                                      "o restaure su copia de seguridad.")
                           .arg(Ejercicio, faltan.join(QStringLiteral(", ")), QDir::toNativeSeparators(RutaDatos)),
                       TipoError, BotonAceptar);
        return false;
    }
    // This test has to come before CifEntidadValido, because ValidaCIF takes an empty text as
    // valid and the warning would never appear.
    if (SoloAlfanumericos(CifEntidad.toUpper()).isEmpty()) {
        Ui().aviso(QStringLiteral("La entidad no tiene CIF en los Parámetros de Configuración."));
        return true;
    }
    if (CifEntidadValido())
        return true;
    return MuestraMensaje(QStringLiteral("El CIF de la entidad %1 no es válido: revíselo en la Configuración.\n"
                                         "¿Desea generar el fichero de todos modos?")
                              .arg(CifEntidad.trimmed()),
                          TipoConfirmacion, BotonSi | BotonNo)
           == mrYes;
}

Precreado<TFichaCtaElectronica> FichaCtaElectronica;

namespace {

// The kind decides the widget and its behaviour: Estado is a set of three radio buttons, Fecha a
// date field and the rest a text field. Correo keeps its lower case, Numero limits the characters,
// and Nif and Cif are acted on when the field is left.
enum class Tipo { Texto, Correo, Numero, Nif, Cif, Fecha, Estado };

// One key of the data file with its field.
struct Clave {
    // Not owned: it points to a literal or to a name kept by Cargo, and both last as long as the
    // program.
    const char* clave;
    Tipo tipo;
    // Greatest number of characters of a text field. Fecha and Estado have 0 here, because their
    // widgets are made without reading it.
    int ancho;
    const char* etiqueta;
};

// A section of the data file and the group of the form that shows it.
struct Seccion {
    const char* nombre;
    int pestana;             // 0..4
    const char* titulo;      // caption of its group box ("" none)
    std::vector<Clave> claves;
    // The box is shown greyed, but its fields exist like the others: they are still read, saved,
    // checked and exported.
    bool deshabilitado = false;
};

// The key of the widget maps. The section has to be part of it because keys such as "Nombre" and
// "CIF" occur in many sections.
QString K(const QString& s, const QString& k) { return s + QLatin1Char('/') + k; }

// The five fields of one official, with the keys made from a prefix and the office: "Nom" and
// "Alcalde" give "NomAlcalde". Secciones calls it three times in all while it builds its list,
// which takes 15 of the 64 places reserved.
std::vector<Clave> Cargo(const QString& quien)
{
    // Keys built at run time are kept alive here.
    static std::vector<QByteArray> nombres;
    auto n = [&](const char* pre) {
        nombres.push_back((QLatin1String(pre) + quien).toLatin1());
        return nombres.back().constData();
    };
    // The vector of names must not reallocate under the pointers handed out.
    nombres.reserve(64);
    return {{n("Nom"), Tipo::Texto, 25, "Nombre:"},
            {n("Ape1"), Tipo::Texto, 50, "Primer Apellido:"},
            {n("Ape2"), Tipo::Texto, 50, "Segundo Apellido:"},
            {n("Nif"), Tipo::Nif, 9, "N.I.F.:"},
            {n("Mail"), Tipo::Correo, 50, "E-mail:"}};
}

// Used by the three dependent-entity sections. The keys are repeated as literals in kDep and in
// GeneraXMLAdicional; one renamed here alone would make Campo return a null pointer there, which
// those callers use without a test.
const std::vector<Clave> kDependiente = {
    {"Nombre", Tipo::Texto, 100, "Nombre:"},   {"CIF", Tipo::Cif, 9, "C.I.F.:"},
    {"Direccion", Tipo::Texto, 100, "Dirección:"}, {"CNAE", Tipo::Texto, 7, "C.N.A.E.:"},
    {"EstActividad", Tipo::Estado, 0, ""},      {"NomPresidente", Tipo::Texto, 25, "Nombre Presidente:"},
    {"Ape1Presidente", Tipo::Texto, 50, "Primer Apellido:"}, {"Ape2Presidente", Tipo::Texto, 50, "Segundo Apellido:"},
    {"NifPresidente", Tipo::Nif, 9, "N.I.F. Presidente:"}};
const std::vector<Clave> kAportacion = {
    {"Nombre", Tipo::Texto, 100, "Nombre:"}, {"CIF", Tipo::Cif, 9, "C.I.F.:"}, {"CNAE", Tipo::Texto, 7, "C.N.A.E.:"},
    {"Aportacion", Tipo::Numero, 15, "Aportación del Ejercicio:"}, {"EstActividad", Tipo::Estado, 0, ""}};
const std::vector<Clave> kIntegrante = {
    {"Nombre", Tipo::Texto, 100, "Nombre:"}, {"CIF", Tipo::Cif, 9, "C.I.F.:"},
    {"CodMap", Tipo::Texto, 8, "Código M.A.P.:"}, {"EstActividad", Tipo::Estado, 0, ""}};
const std::vector<Clave> kAltaBaja = {
    {"Nombre", Tipo::Texto, 100, "Nombre:"}, {"CIF", Tipo::Cif, 9, "C.I.F.:"}, {"Fecha", Tipo::Fecha, 0, "Fecha:"},
    {"CNAE", Tipo::Texto, 7, "C.N.A.E.:"}};

// The data file's sections in the order GuardaDatos writes them. The fixed
// keys of "EntLocal" (TipEntidad, CIF, Ejercicio, NomEntidad, Provincia)
// follow CodMap and are written apart.
const std::vector<Seccion>& Secciones()
{
    // Built on the first call and kept, so each later walk sees the same order. It copies the
    // field lists defined above, which must therefore be initialised before anyone calls this.
    static const std::vector<Seccion> s = [] {
        std::vector<Seccion> v;
        // The constructor cuts this list by position: these six fields first, then five for each
        // official, 21 in all. A field added or moved here needs the cuts at 6, 11 and 16 changed
        // with it.
        std::vector<Clave> ent{{"CodMap", Tipo::Texto, 8, "Código M.A.P.:"},
                               {"DirElectUnica", Tipo::Correo, 50, "E-mail:"},
                               {"Direccion", Tipo::Texto, 100, "Dirección:"},
                               {"Localidad", Tipo::Texto, 50, "Localidad:"},
                               {"CodPostal", Tipo::Numero, 5, "Código Postal:"},
                               {"Telefono", Tipo::Texto, 9, "Teléfono:"}};
        for (const char* q : {"Alcalde", "Secretario", "Tesorero"})
            for (const Clave& c : Cargo(QLatin1String(q)))
                ent.push_back(c);
        v.push_back({"EntLocal", 0, "", ent});
        v.push_back({"EATIM", 1, " Entidades Locales Menores ",
                     {{"NomELM1", Tipo::Texto, 100, "Nombre E.L.M. I:"}, {"CifELM1", Tipo::Cif, 9, "C.I.F.:"},
                      {"NomELM2", Tipo::Texto, 100, "Nombre E.L.M. II:"}, {"CifELM2", Tipo::Cif, 9, "C.I.F.:"}}});
        v.push_back({"Organismo", 2, "ORGANISMO AUTÓNOMO ", kDependiente, true});
        v.push_back({"EPE", 2, "ENTIDAD PÚBLICA EMPRESARIAL", kDependiente});
        v.push_back({"SocMer", 2, "SOCIEDAD MERCANTIL DE CAPITAL ÍNTEGRAMENTE DE LA ENTIDAD ", kDependiente});
        v.push_back({"RestoSocMer", 3, " RESTO DE PARTICIPACIONES EN SOCIEDAD MERCANTIL",
                     {{"Nombre", Tipo::Texto, 100, "Nombre:"}, {"CIF", Tipo::Cif, 9, "C.I.F.:"},
                      {"CNAE", Tipo::Texto, 7, "C.N.A.E.:"}, {"Capital", Tipo::Numero, 15, "Capital Social:"},
                      {"Participacion", Tipo::Numero, 15, "% Participación:"}, {"EstActividad", Tipo::Estado, 0, ""}}});
        v.push_back({"Fundacion", 3, "FUNDACION", kAportacion});
        v.push_back({"Consorcio", 3, "CONSORCIO", kAportacion});
        v.push_back({"Comarca", 1, "COMARCA", kIntegrante});
        v.push_back({"Manco1", 1, "MANCOMUNIDAD I", kIntegrante});
        v.push_back({"Manco2", 1, "MANCOMUNIDAD II", kIntegrante});
        v.push_back({"Agrupacion", 1, "AGRUPACIÓN DE MUNICIPIOS", kIntegrante});
        v.push_back({"EntCreada", 3, " ENTIDAD CREADA EN EL EJERCICIO ", kAltaBaja});
        v.push_back({"EntLiquidada", 3, " ENTIDAD LIQUIDADA EN EL EJERCICIO ", kAltaBaja});
        // This section is at index 14, counting from 0, and ValidaOBLIGATORIOS reaches it by that
        // number. A section inserted before it would make that check look at other fields.
        v.push_back({"Fechas", 4, " Fechas ",
                     {{"AprobacionPpto", Tipo::Fecha, 0, "Aprobación definitiva del Presupuesto:"},
                      {"AprobacionLiq", Tipo::Fecha, 0, "Aprobación de la Liquidación:"},
                      {"FormacionCta", Tipo::Fecha, 0, "Formación de la Cuenta General:"},
                      {"InformeComision", Tipo::Fecha, 0, "Informe de la Comisión Especial de Cuentas:"},
                      {"Exposicion", Tipo::Fecha, 0, "Inicio de la exposición al público:"},
                      {"Presentacion", Tipo::Fecha, 0, "Presentación al Pleno:"},
                      {"AprobacionCta", Tipo::Fecha, 0, "Aprobación definitiva de la Cuenta General:"}}});
        v.push_back({"Reconocimientos", 4, " Reconocimientos extrajudiciales de obligaciones ",
                     {{"Numero", Tipo::Numero, 4, "Número:"}, {"Importe", Tipo::Numero, 15, "Importe total:"}}});
        v.push_back({"Reparos", 4, " Reparos de legalidad ", {{"Numero", Tipo::Numero, 4, "Número:"}}});
        return v;
    }();
    return s;
}

const QString kSoporte = QStringLiteral("Soporte Electronico");   // a section of the data file

} // namespace

// What ValidaGrupo needs to judge one group of fields. A group is not the same as a section: the
// two minor entities are two groups that share the section, box and tab of "EATIM".
struct TFichaCtaElectronica::GrupoDef {
    const char* nombre;        // as the message names it
    const char* seccion;       // of its state, its box and its tab
    std::vector<const char*> claves;   // test and required fields, the first the name
    // Whether one of the activity buttons must also be marked for the group to be complete.
    bool estado;
    std::vector<const char*> importes; // rewritten "#0.00" when not blank
};

namespace {

using GrupoDef = TFichaCtaElectronica::GrupoDef;
}

// Creates the widgets from Secciones and files each one in the maps by its key. It loads no data;
// that happens at each showing, in FormShow.
TFichaCtaElectronica::TFichaCtaElectronica(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Datos para la tramitación electrónica de la Cuenta General"));
    auto* raiz = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    raiz->addWidget(PageControl);
    const char* titulos[5] = {"Entidad Local", "Entidades Integrantes", "Entidades Dependientes",
                              "Entidades Participadas", "Fechas y Otros"};
    QWidget* paginas[5];
    QGridLayout* rejillas[5];
    for (int i = 0; i < 5; ++i) {
        paginas[i] = new QWidget;
        rejillas[i] = new QGridLayout(paginas[i]);
        PageControl->addTab(paginas[i], QString::fromUtf8(titulos[i]));
    }
    // The next free cell of each tab's grid, counted along two columns: cell n is at row n / 2 and
    // column n % 2, so the third box, n = 2, starts the second row.
    int siguiente[5] = {0, 0, 0, 0, 0};

    // Limits the characters, not their order: "1-,2" can still be typed. Whether an amount is a
    // number is decided later, in FormatoImporteCampo.
    auto* numerico = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), this);
    auto creaCampo = [&](const Clave& c, QWidget* padre) -> QWidget* {
        if (c.tipo == Tipo::Fecha)
            return new TGetDate(padre);
        auto* e = new LineEdit(padre);
        e->setMaxLength(c.ancho);
        e->setUpperCase(c.tipo != Tipo::Correo && c.tipo != Tipo::Numero);
        if (c.tipo == Tipo::Numero)
            e->setValidator(numerico);
        // These lists are how eventFilter tells which rule applies to the field that was left, so
        // a field needs both its place in a list and the filter installed below.
        if (c.tipo == Tipo::Nif)
            nifs_.push_back(e);
        if (c.tipo == Tipo::Cif)
            cifs_.push_back(e);
        if (c.tipo == Tipo::Nif || c.tipo == Tipo::Cif)
            e->installEventFilter(this);
        return e;
    };

    // Tab 1: the entity itself, partly from the settings.
    {
        auto* caja = new QGroupBox(QStringLiteral(" Entidad Local "), paginas[0]);
        auto* f = new QFormLayout(caja);
        edEntidad_ = new QLineEdit(caja);
        edProvincia_ = new QLineEdit(caja);
        edCif_ = new QLineEdit(caja);
        edHabitantes_ = new QLineEdit(caja);
        for (QLineEdit* e : {edEntidad_, edProvincia_, edCif_, edHabitantes_})
            makeReadOnly(e);
        f->addRow(QStringLiteral("Nombre:"), edEntidad_);
        f->addRow(QStringLiteral("Provincia:"), edProvincia_);
        f->addRow(QStringLiteral("C.I.F.:"), edCif_);
        f->addRow(QStringLiteral("Habitantes:"), edHabitantes_);
        // This box must be at cell 0, 0, where the loop below looks it up to add the entity's own
        // fields; the counter then starts at 1 so that no other box lands on it.
        rejillas[0]->addWidget(caja, 0, 0);
        siguiente[0] = 1;
    }

    for (const Seccion& s : Secciones()) {
        const QString sec = QLatin1String(s.nombre);
        QWidget* pagina = paginas[s.pestana];
        // The entity's officials get a box each.
        std::vector<std::pair<QString, std::vector<Clave>>> cajas;
        if (sec == QLatin1String("EntLocal")) {
            cajas.push_back({QString(), {s.claves.begin(), s.claves.begin() + 6}});
            cajas.push_back({QStringLiteral(" Alcalde / Presidente "), {s.claves.begin() + 6, s.claves.begin() + 11}});
            cajas.push_back({QStringLiteral(" Secretario / Interventor "), {s.claves.begin() + 11, s.claves.begin() + 16}});
            cajas.push_back({QStringLiteral(" Tesorero "), {s.claves.begin() + 16, s.claves.end()}});
        } else {
            cajas.push_back({QString::fromUtf8(s.titulo), s.claves});
        }
        for (const auto& [titulo, claves] : cajas) {
            QGroupBox* caja = nullptr;
            QFormLayout* f = nullptr;
            // Only the first part of "EntLocal" has an empty title, so only that one reuses a box;
            // the others get a new one.
            if (titulo.isEmpty()) {
                // The entity's own fields join the first box of tab 1.
                caja = qobject_cast<QGroupBox*>(rejillas[0]->itemAtPosition(0, 0)->widget());
                f = qobject_cast<QFormLayout*>(caja->layout());
            } else {
                caja = new QGroupBox(titulo, pagina);
                f = new QFormLayout(caja);
                const int n = siguiente[s.pestana]++;
                rejillas[s.pestana]->addWidget(caja, n / 2, n % 2);
            }
            // Keeps the first box of each section: "EntLocal" has four, and Grupo gives the one
            // with the entity's own data.
            if (!grupos_.count(sec))
                grupos_[sec] = caja;
            for (const Clave& c : claves) {
                const QString k = QLatin1String(c.clave);
                if (c.tipo == Tipo::Estado) {
                    auto* fila = new QHBoxLayout;
                    auto* grupo = new QButtonGroup(caja);
                    std::array<QRadioButton*, 3> b{};
                    const char* textos[3] = {"Con Actividad", "Sin Actividad", "En Disolución"};
                    for (int i = 0; i < 3; ++i) {
                        b[size_t(i)] = new QRadioButton(QString::fromUtf8(textos[i]), caja);
                        // The ids are 1 to 3 because they are what the data file stores. They also
                        // leave 0, the value of an empty text turned into a number, without a
                        // button.
                        grupo->addButton(b[size_t(i)], i + 1);
                        fila->addWidget(b[size_t(i)]);
                    }
                    f->addRow(QStringLiteral("Estado:"), fila);
                    estados_[sec] = b;
                    botones_[sec] = grupo;
                    // The buttons are in maps of their own; a state has no entry among the text
                    // fields, so Campo gives nothing for it.
                    continue;
                }
                QWidget* w = creaCampo(c, caja);
                f->addRow(QString::fromUtf8(c.etiqueta), w);
                // creaCampo makes either a date field or a LineEdit, so whatever is not a date can
                // be cast to a line edit without a further test.
                if (auto* d = qobject_cast<TGetDate*>(w))
                    fechas_[K(sec, k)] = d;
                else
                    campos_[K(sec, k)] = static_cast<QLineEdit*>(w);
            }
            if (s.deshabilitado)
                caja->setEnabled(false);
        }
    }
    // Tab 5: the channel of the submission.
    {
        auto* caja = new QGroupBox(QStringLiteral(" Soporte "), paginas[4]);
        auto* v = new QVBoxLayout(caja);
        v->addWidget(new QLabel(QStringLiteral("Seleccione el tipo de envío para el que se van a generar los ficheros:"), caja));
        ListaSoporte = new QListWidget(caja);
        ListaSoporte->addItem(QStringLiteral("INTERNET"));
        ListaSoporte->setMaximumHeight(60);
        v->addWidget(ListaSoporte);
        const int n = siguiente[4]++;
        rejillas[4]->addWidget(caja, n / 2, n % 2);
    }
    // An empty row below the boxes takes the spare height, so the boxes stay together at the top.
    for (int i = 0; i < 5; ++i)
        rejillas[i]->setRowStretch(rejillas[i]->rowCount(), 1);
    // Leaves only the third and the fifth tab open. The fields of the closed ones keep taking part
    // in reading, saving, the group checks and the export.
    for (int i : {0, 1, 3})
        PageControl->setTabEnabled(i, false);

    auto* pie = new QHBoxLayout;
    BtnAceptar = new QPushButton(QStringLiteral("Generar"), this);
    BtnGuardar = new QPushButton(QStringLiteral("Guardar Datos"), this);
    BtnSalir = new QPushButton(QStringLiteral("Salir"), this);
    pie->addStretch(1);
    for (QPushButton* b : {BtnAceptar, BtnGuardar, BtnSalir}) {
        // In a dialog, push buttons are otherwise default buttons, and Enter in a field would
        // press one of them, for instance Generar.
        b->setAutoDefault(false);
        pie->addWidget(b);
    }
    raiz->addLayout(pie);
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnGuardar, &QPushButton::clicked, this, Protegido([this] { BtnGuardarClick(); }));
    // reject is virtual, so this reaches the override below; Escape and the window's close button
    // go the same way, and all of them ask about unsaved changes.
    connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
}

// Worked out at each call, so it follows the year selected at that moment: for 2023 it is
// CTA_2023.DAT in the data folder.
QString TFichaCtaElectronica::Fichero()
{
    return Files::resolve(RutaDatos, QStringLiteral("CTA_") + Ejercicio + QStringLiteral(".DAT"));
}

// Gives a null pointer for a pair that is not in Secciones. The checks and the export use the
// result without testing it, so the names they pass must exist there.
QLineEdit* TFichaCtaElectronica::Campo(const QString& s, const QString& k) const
{
    const auto it = campos_.find(K(s, k));
    return it == campos_.end() ? nullptr : it->second;
}

TGetDate* TFichaCtaElectronica::Fecha(const QString& s, const QString& k) const
{
    const auto it = fechas_.find(K(s, k));
    return it == fechas_.end() ? nullptr : it->second;
}

QRadioButton* TFichaCtaElectronica::Estado(const QString& s, int v) const
{
    const auto it = estados_.find(s);
    // The stored values run from 1 to 3 and the array from 0 to 2; a value outside that range
    // gives a null pointer, as an unknown section does.
    return it == estados_.end() || v < 1 || v > 3 ? nullptr : it->second[size_t(v - 1)];
}

QGroupBox* TFichaCtaElectronica::Grupo(const QString& s) const
{
    const auto it = grupos_.find(s);
    return it == grupos_.end() ? nullptr : it->second;
}

void TFichaCtaElectronica::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QWidget* principal = QApplication::activeWindow(); principal && principal != this)
        move(principal->geometry().center() - rect().center());
    // Once per showing: a window restored by the desktop is no new showing.
    if (!e->spontaneous())
        Protege([this] { FormShow(); });
}

void TFichaCtaElectronica::FormShow()
{
    // The menu command reads Aceptado once the dialog has closed, so the result of an earlier
    // showing must not remain.
    Aceptado = false;
    // Clearing has to come before reading: a state that is blank in the file checks no button and
    // would otherwise leave the earlier one marked.
    LimpiaCampos();
    LeeDatos();
    // The snapshot is taken from the widgets after loading, not from the file, so a proposed date
    // or a damaged one shown blank does not count as a change made by the user.
    guardados_ = Valores();
    PageControl->setCurrentIndex(4);
}

// The form as a flat list of section, key and text, in the order of Secciones with the submission
// channel last. Saving and comparing both use it, so a new field in the table takes part in both
// without more code.
std::vector<TFichaCtaElectronica::Valor> TFichaCtaElectronica::Valores() const
{
    std::vector<Valor> r;
    for (const Seccion& s : Secciones()) {
        const QString sec = QLatin1String(s.nombre);
        for (const Clave& c : s.claves) {
            const QString k = QLatin1String(c.clave);
            if (c.tipo == Tipo::Estado)
                r.push_back({sec, k, EstadoDe(sec)});
            else if (c.tipo == Tipo::Fecha)
                r.push_back({sec, k, fechas_.at(K(sec, k))->Text()});
            else
                r.push_back({sec, k, campos_.at(K(sec, k))->text()});
        }
    }
    const QListWidgetItem* item = ListaSoporte->currentItem();
    // The channel is stored as its row in the list, or -1 when none is selected.
    r.push_back({kSoporte, QStringLiteral("Tipo"),
                 QString::number(item && item->isSelected() ? ListaSoporte->row(item) : -1)});
    return r;
}

bool TFichaCtaElectronica::HayCambios() const
{
    // Compares contents, not edits: a field changed and then put back as it was gives no question
    // on leaving.
    return Valores() != guardados_;
}

void TFichaCtaElectronica::reject()
{
    // The next showing reads the file again: say so before typed data goes.
    if (HayCambios()) {
        // Yes saves and closes, No closes without saving, and any other answer, Cancel included,
        // leaves the form open.
        switch (MuestraMensaje(QStringLiteral("Datos Modificados. ¿Guardar los Cambios?"), TipoInformacion,
                               BotonSi | BotonNo | BotonCancelar)) {
        case mrYes:
            if (!Protege([this] { GuardaDatos(); }))
                return;   // not written: the form stays with what was typed
            break;
        case mrNo:
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

void TFichaCtaElectronica::LimpiaCampos()
{
    for (auto& [k, e] : campos_)
        e->clear();
    for (auto& [k, d] : fechas_)
        d->SetText(QString());
    for (auto& [s, g] : botones_) {
        // An exclusive group does not let its marked button be unmarked, so the rule is lifted
        // while the buttons are cleared and then restored.
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons())
            b->setChecked(false);
        g->setExclusive(true);
    }
    ListaSoporte->setCurrentRow(-1);
    ListaSoporte->clearSelection();
}

QString TFichaCtaElectronica::EstadoDe(const QString& s) const
{
    const auto it = botones_.find(s);
    // checkedId is -1 when no button is marked; that becomes an empty text, which ValidaGrupo
    // reads as a state not given.
    if (it == botones_.end() || it->second->checkedId() < 1)
        return QString();
    return QString::number(it->second->checkedId());
}

void TFichaCtaElectronica::PonEstado(const QString& s, const QString& v)
{
    const auto it = botones_.find(s);
    if (it == botones_.end())
        return;
    // An empty or non-numeric text becomes 0, for which there is no button, so nothing is marked.
    if (QAbstractButton* b = it->second->button(v.trimmed().toInt()))
        b->setChecked(true);
}

void TFichaCtaElectronica::LeeDatos()
{
    const IniFile ini(Fichero());
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // These four come from the settings each time. The copies of the entity's data that
    // GuardaDatos puts in the file are not read back, so a change in the settings shows at the
    // next opening.
    edCif_->setText(SoloAlfanumericos(CifEntidad.toUpper()));
    edEntidad_->setText(Entidad);
    edProvincia_->setText(Provincia);
    edHabitantes_->setText(Habitantes);
    for (const Seccion& s : Secciones()) {
        const QString sec = QLatin1String(s.nombre);
        for (const Clave& c : s.claves) {
            const QString k = QLatin1String(c.clave);
            if (c.tipo == Tipo::Estado) {
                PonEstado(sec, ini.readString(sec, k));
            } else if (c.tipo == Tipo::Fecha) {
                // A missing date of the procedure proposes today; a date kept blank stays blank.
                const QString def = sec == QLatin1String("Fechas") ? hoy : QString();
                const QString t = TextoFecha(ini.readString(sec, k, def));
                try {
                    fechas_[K(sec, k)]->SetText(t);
                } catch (const ErrorConversion&) {
                    fechas_[K(sec, k)]->SetText(QString());   // a damaged date shows blank
                }
            } else {
                campos_[K(sec, k)]->setText(ini.readString(sec, k));
            }
        }
    }
    bool ok = false;
    const int tipo = ini.readString(kSoporte, QStringLiteral("Tipo"), QStringLiteral("1")).toInt(&ok);
    // The stored text must be a number that is a row of the list; anything else leaves no row
    // selected. With the single entry the list has now, that row is 0.
    ListaSoporte->setCurrentRow(ok && tipo >= 0 && tipo < ListaSoporte->count() ? tipo : -1);
}

void TFichaCtaElectronica::GuardaDatos()
{
    IniFile ini(Fichero());
    const std::vector<Valor> valores = Valores();
    // The fixed keys go in right after CodMap, the first key of its section, which gives the order
    // of keys described at Secciones.
    for (const Valor& v : valores) {
        ini.setString(v.seccion, v.clave, v.valor);
        if (v.seccion == QLatin1String("EntLocal") && v.clave == QLatin1String("CodMap")) {
            ini.setString(v.seccion, QStringLiteral("TipEntidad"), QStringLiteral("Ayuntamiento"));
            ini.setString(v.seccion, QStringLiteral("CIF"), SoloAlfanumericos(CifEntidad.toUpper()));
            ini.setString(v.seccion, QStringLiteral("Ejercicio"), Ejercicio);
            ini.setString(v.seccion, QStringLiteral("NomEntidad"), Entidad);
            ini.setString(v.seccion, QStringLiteral("Provincia"), Provincia);
        }
    }
    ini.save();
    // Only after save has returned: if it throws, the old snapshot stays and the data still counts
    // as unsaved.
    guardados_ = valores;
}

void TFichaCtaElectronica::BtnGuardarClick() { GuardaDatos(); }

void TFichaCtaElectronica::BtnAceptarClick()
{
    // The data is kept even when a check fails.
    GuardaDatos();
    // The second check runs only if the first passes, so the user sees one complaint at a time.
    // When either fails the dialog stays open and Aceptado stays false.
    if (ValidaOBLIGATORIOS() && DatosCorrectos()) {
        Aceptado = true;
        accept();
    }
}

// ---- Group checks

int TFichaCtaElectronica::ValidaGrupo(const GrupoDef& g)
{
    const QString sec = QLatin1String(g.seccion);
    // This changes the form, not only reads it: the amounts are rewritten with two decimals. A
    // text that is no number ends the check with an exception rather than a 2.
    for (const char* k : g.importes) {
        QLineEdit* e = Campo(sec, QLatin1String(k));
        if (!e->text().trimmed().isEmpty())
            e->setText(FormatoImporteCampo(e->text()));
    }
    int llenos = 0;
    for (const char* k : g.claves)
        if (!Campo(sec, QLatin1String(k))->text().trimmed().isEmpty())
            ++llenos;
    if (llenos == 0)
        return 0;
    const bool completo = llenos == int(g.claves.size()) && (!g.estado || !EstadoDe(sec).isEmpty());
    return completo ? 1 : 2;
}

namespace {
// In each group the name comes first, because DatosCorrectos puts the focus on the first field.
// The texts are UTF-8 and are shown to the user as they stand.
const GrupoDef kEATIM1{"ENTIDAD LOCAL MENOR I", "EATIM", {"NomELM1", "CifELM1"}, false, {}};
const GrupoDef kEATIM2{"ENTIDAD LOCAL MENOR II", "EATIM", {"NomELM2", "CifELM2"}, false, {}};
const GrupoDef kCOMARCA{"COMARCA", "Comarca", {"Nombre", "CIF"}, true, {}};
const GrupoDef kMANCO1{"MANCOMUNIDAD I", "Manco1", {"Nombre", "CIF"}, true, {}};
const GrupoDef kMANCO2{"MANCOMUNIDAD II", "Manco2", {"Nombre", "CIF"}, true, {}};
const GrupoDef kAGRUPACION{"AGRUPACIÓN DE MUNICIPIOS", "Agrupacion", {"Nombre", "CIF"}, true, {}};
// Must stay above the three groups that copy it: objects at this level are initialised in the
// order they are written.
const std::vector<const char*> kDep{"Nombre", "CIF", "Direccion", "CNAE", "NifPresidente", "NomPresidente",
                                    "Ape1Presidente", "Ape2Presidente"};
const GrupoDef kORGANISMO{"ORGANISMO AUTÓNOMO", "Organismo", kDep, true, {}};
const GrupoDef kEPE{"ENTIDAD PÚBLICA EMPRESARIAL", "EPE", kDep, true, {}};
const GrupoDef kSOCMER{"SOCIEDAD MERCANTIL DE CAPITAL ÍNTEGRAMENTE DE LA ENTIDAD", "SocMer", kDep, true, {}};
// The amounts are in both lists on purpose: the first makes them required, the second has them
// rewritten.
const GrupoDef kRESTOPAR{"RESTO DE PARTICIPACIONES EN SOCIEDAD MERCANTIL", "RestoSocMer",
                         {"Nombre", "CIF", "CNAE", "Capital", "Participacion"}, true, {"Capital", "Participacion"}};
const GrupoDef kFUNDACION{"FUNDACION", "Fundacion", {"Nombre", "CIF", "CNAE", "Aportacion"}, true, {"Aportacion"}};
const GrupoDef kCONSORCIO{"CONSORCIO", "Consorcio", {"Nombre", "CIF", "CNAE", "Aportacion"}, true, {"Aportacion"}};
const GrupoDef kALTA{"ENTIDAD CREADA EN EL EJERCICIO", "EntCreada", {"Nombre", "CIF", "CNAE"}, false, {}};
const GrupoDef kBAJA{"ENTIDAD LIQUIDADA EN EL EJERCICIO", "EntLiquidada", {"Nombre", "CIF", "CNAE"}, false, {}};
} // namespace

// These named forms give the same 0, 1 or 2 as ValidaGrupo, and like it may rewrite the amounts of
// their group.
int TFichaCtaElectronica::ValidaEATIM1() { return ValidaGrupo(kEATIM1); }
int TFichaCtaElectronica::ValidaEATIM2() { return ValidaGrupo(kEATIM2); }
int TFichaCtaElectronica::ValidaCOMARCA() { return ValidaGrupo(kCOMARCA); }
int TFichaCtaElectronica::ValidaMANCO1() { return ValidaGrupo(kMANCO1); }
int TFichaCtaElectronica::ValidaMANCO2() { return ValidaGrupo(kMANCO2); }
int TFichaCtaElectronica::ValidaAGRUPACION() { return ValidaGrupo(kAGRUPACION); }
int TFichaCtaElectronica::ValidaORGANISMO() { return ValidaGrupo(kORGANISMO); }
int TFichaCtaElectronica::ValidaEPE() { return ValidaGrupo(kEPE); }
int TFichaCtaElectronica::ValidaSOCMER() { return ValidaGrupo(kSOCMER); }
int TFichaCtaElectronica::ValidaRESTOPAR() { return ValidaGrupo(kRESTOPAR); }
int TFichaCtaElectronica::ValidaFUNDACION() { return ValidaGrupo(kFUNDACION); }
int TFichaCtaElectronica::ValidaCONSORCIO() { return ValidaGrupo(kCONSORCIO); }
int TFichaCtaElectronica::ValidaALTA() { return ValidaGrupo(kALTA); }
int TFichaCtaElectronica::ValidaBAJA() { return ValidaGrupo(kBAJA); }

// Stops at the first group partly filled and takes the user to it. Empty groups are accepted, so
// after a true result each group is either complete or absent, which is what GeneraXMLAdicional
// relies on.
bool TFichaCtaElectronica::DatosCorrectos()
{
    for (const GrupoDef* g : {&kEATIM1, &kEATIM2, &kCOMARCA, &kMANCO1, &kMANCO2, &kAGRUPACION, &kORGANISMO, &kEPE,
                              &kSOCMER, &kRESTOPAR, &kFUNDACION, &kCONSORCIO, &kALTA, &kBAJA}) {
        if (ValidaGrupo(*g) != 2)
            continue;
        QLineEdit* nombre = Campo(QLatin1String(g->seccion), QLatin1String(g->claves.front()));
        int pestana = 0;
        // The tab is looked up in Secciones rather than kept in the group, so moving a section to
        // another tab needs a change in one place only.
        for (const Seccion& s : Secciones())
            if (QLatin1String(s.nombre) == QLatin1String(g->seccion))
                pestana = s.pestana;
        // A field of a disabled tab or box cannot take the focus: the group is named instead.
        if (PageControl->isTabEnabled(pestana) && Grupo(QLatin1String(g->seccion))->isEnabled()) {
            PageControl->setCurrentIndex(pestana);
            nombre->setFocus();
        } else {
            MuestraAviso(QStringLiteral("Datos incompletos: ") + QString::fromUtf8(g->nombre));
        }
        return false;
    }
    return true;
}

// The checks that do not depend on any group: the inhabitants and the seven dates. The total of
// the acknowledgements may be blank, but if present it must be a number and is rewritten with two
// decimals.
bool TFichaCtaElectronica::ValidaOBLIGATORIOS()
{
    QLineEdit* importe = Campo(QStringLiteral("Reconocimientos"), QStringLiteral("Importe"));
    if (!importe->text().trimmed().isEmpty())
        importe->setText(FormatoImporteCampo(importe->text()));
    const QString h = edHabitantes_->text().trimmed();
    if (h.isEmpty() || h == QLatin1String("0")) {
        MuestraAviso(QStringLiteral("El número de habitantes no puede ser 0. Cambielo en los Parámetros de Configuración "));
        return false;
    }
    // Index 14 is "Fechas". Its tab is open, so the focus can go to the blank date. As LeeDatos
    // proposes today for a date missing from the file, a blank here was left so by the user or
    // stored as blank.
    for (const Clave& c : Secciones()[14].claves) {
        TGetDate* d = fechas_[K(QStringLiteral("Fechas"), QLatin1String(c.clave))];
        if (TextoFecha(d->Text()).isEmpty()) {
            MuestraAviso(QStringLiteral("La Fecha no puede estar en blanco"));
            PageControl->setCurrentIndex(4);
            d->setFocus();
            return false;
        }
    }
    return true;
}

// ---- Exit handlers

bool TFichaCtaElectronica::eventFilter(QObject* o, QEvent* e)
{
    // The type is tested first because only then is the event a QFocusEvent and the cast valid.
    if (e->type() == QEvent::FocusOut && EsSalidaReal(static_cast<QFocusEvent*>(e)->reason())) {
        auto* edit = qobject_cast<QLineEdit*>(o);
        if (std::find(nifs_.begin(), nifs_.end(), edit) != nifs_.end()) {
            // A NIF can be corrected at once, since it shows no message; a CIF cannot be
            // completed, only refused, and that opens a box.
            SalidaNIF(edit);
        } else if (std::find(cifs_.begin(), cifs_.end(), edit) != cifs_.end() && !ValidaCIF(edit->text())) {
            // The box is shown after the focus has settled, then the focus goes back.
            QPointer<QLineEdit> p(edit);
            // Runs when control is back in the event loop. The guarded pointer becomes null if the
            // field is destroyed in the meantime, and then nothing is done.
            QTimer::singleShot(0, this, [this, p] {
                if (p)
                    SalidaCIF(p);
            });
        }
    }
    // The event is passed on in every case, so the field still handles its own loss of focus.
    return QDialog::eventFilter(o, e);
}

// The typed control letter is replaced without a message, and a field with a single character is
// emptied.
void TFichaCtaElectronica::SalidaNIF(QLineEdit* Edit) { Edit->setText(CalculaLetraNIF(Edit->text())); }

bool TFichaCtaElectronica::SalidaCIF(QLineEdit* Edit)
{
    // Tested again because this runs after the event, when the text may have changed. An empty
    // field passes, so the user can leave it without typing a CIF.
    if (ValidaCIF(Edit->text()))
        return true;
    MuestraAviso(QStringLiteral("CIF Inválido"));
    Edit->setFocus();
    return false;
}

// ---- Additional-information file

QString TFichaCtaElectronica::GeneraXMLAdicional()
{
    XmlLines x;
    int nivel = 0;
    // Opening uses the level and then raises it, while closing lowers it first, so both tags of an
    // element get the same indent and its contents one tab more. Each abre needs its cierra with
    // the same name, in reverse order.
    auto abre = [&](const char* n) { x.open(XmlLines::tabs(nivel++), QLatin1String(n)); };
    auto cierra = [&](const char* n) { x.close(XmlLines::tabs(--nivel), QLatin1String(n)); };
    auto valor = [&](const char* n, const QString& v) { x.value(XmlLines::tabs(nivel), QLatin1String(n), {}, v); };
    // For elements that may be missing: a blank text writes nothing, whereas valor writes the
    // element even when it is empty.
    auto siHay = [&](const char* n, const QString& v) {
        if (!v.trimmed().isEmpty())
            valor(n, v);
    };
    auto c = [&](const char* s, const char* k) { return Campo(QLatin1String(s), QLatin1String(k))->text(); };
    // Turns the stored 1, 2 or 3 into A, S or D. It is used only for groups already found
    // complete, which for these includes a marked state.
    auto estado = [&](const char* s) {
        const QString e = EstadoDe(QLatin1String(s));
        return e == QLatin1String("1") ? QStringLiteral("A")
             : e == QLatin1String("2") ? QStringLiteral("S")
             : e == QLatin1String("3") ? QStringLiteral("D") : QString();
    };
    auto fecha = [&](const char* s, const char* k) { return FechaISO(Fecha(QLatin1String(s), QLatin1String(k))->Text()); };

    x.declaration();
    abre("InfoAdicional01");
    abre("EntLocal");
    siHay("CodMap", c("EntLocal", "CodMap"));
    valor("TipEntidad", QStringLiteral("AYU"));
    valor("CIF", SoloAlfanumericos(CifEntidad.toUpper()));
    valor("Ejercicio", Ejercicio);
    siHay("DirElectUnica", c("EntLocal", "DirElectUnica"));
    valor("NomEntidad", Entidad);
    valor("Direccion", c("EntLocal", "Direccion"));
    valor("Localidad", c("EntLocal", "Localidad"));
    valor("Provincia", Provincia);
    valor("CodPostal", c("EntLocal", "CodPostal"));
    valor("Telefono", c("EntLocal", "Telefono"));
    // Of the three officials only the mayor goes into the document; the secretary and the
    // treasurer are kept in the data file alone.
    abre("Presidente");
    valor("NIF-NIE", c("EntLocal", "NifAlcalde"));
    valor("Apellido1", c("EntLocal", "Ape1Alcalde"));
    valor("Apellido2", c("EntLocal", "Ape2Alcalde"));
    valor("Nombre", c("EntLocal", "NomAlcalde"));
    siHay("CorElectronico", c("EntLocal", "MailAlcalde"));
    cierra("Presidente");
    cierra("EntLocal");
    // Each minor entity that is complete gets an EATIM element of its own; with neither, no such
    // element is written.
    for (int i = 1; i <= 2; ++i)
        if ((i == 1 ? ValidaEATIM1() : ValidaEATIM2()) == 1) {
            abre("EATIM");
            valor("Nombre", c("EATIM", i == 1 ? "NomELM1" : "NomELM2"));
            valor("CIF", c("EATIM", i == 1 ? "CifELM1" : "CifELM2"));
            cierra("EATIM");
        }
    // This element and the other containers below are written even with nothing inside; only the
    // entities in them depend on the group checks.
    abre("EntDependientes");
    // Each entry joins the element name, the section that holds the data and the check for it. The
    // first two often differ: "SocMer" in the form is "SocMercantil" in the document.
    for (const auto& [el, s, chk] : {std::tuple{"OrgAutonomo", "Organismo", &kORGANISMO},
                                     std::tuple{"EPE", "EPE", &kEPE}, std::tuple{"SocMercantil", "SocMer", &kSOCMER}}) {
        if (ValidaGrupo(*chk) != 1)
            continue;
        abre(el);
        valor("Nombre", c(s, "Nombre"));
        valor("CIF", c(s, "CIF"));
        valor("Direccion", c(s, "Direccion"));
        valor("CNAE", c(s, "CNAE"));
        valor("EstActividad", estado(s));
        abre("Presidente");
        valor("NIF-NIE", c(s, "NifPresidente"));
        valor("Apellido1", c(s, "Ape1Presidente"));
        valor("Apellido2", c(s, "Ape2Presidente"));
        valor("Nombre", c(s, "NomPresidente"));
        cierra("Presidente");
        cierra(el);
    }
    cierra("EntDependientes");
    abre("ParticipacionEnt");
    if (ValidaRESTOPAR() == 1) {
        abre("RestoSocMercantil");
        valor("Nombre", c("RestoSocMer", "Nombre"));
        valor("CIF", c("RestoSocMer", "CIF"));
        valor("CNAE", c("RestoSocMer", "CNAE"));
        valor("Capital", c("RestoSocMer", "Capital"));
        valor("Participacion", c("RestoSocMer", "Participacion"));
        valor("EstActividad", estado("RestoSocMer"));
        cierra("RestoSocMercantil");
    }
    for (const auto& [el, s, chk] : {std::tuple{"Fundacion", "Fundacion", &kFUNDACION},
                                     std::tuple{"Consorcio", "Consorcio", &kCONSORCIO}}) {
        if (ValidaGrupo(*chk) != 1)
            continue;
        abre(el);
        valor("Nombre", c(s, "Nombre"));
        valor("CIF", c(s, "CIF"));
        valor("Aportacion", c(s, "Aportacion"));
        valor("CNAE", c(s, "CNAE"));
        valor("EstActividad", estado(s));
        cierra(el);
    }
    cierra("ParticipacionEnt");
    abre("EntFormaParte");
    // Both associations use the same element name, so with the two complete the document has two
    // Mancomunidad elements, the first from "Manco1".
    for (const auto& [el, s, chk] : {std::tuple{"Comarca", "Comarca", &kCOMARCA},
                                     std::tuple{"Mancomunidad", "Manco1", &kMANCO1},
                                     std::tuple{"Mancomunidad", "Manco2", &kMANCO2},
                                     std::tuple{"AgrupMunicipio", "Agrupacion", &kAGRUPACION}}) {
        if (ValidaGrupo(*chk) != 1)
            continue;
        abre(el);
        valor("Nombre", c(s, "Nombre"));
        valor("CIF", c(s, "CIF"));
        siHay("CodMap", c(s, "CodMap"));
        valor("EstActividad", estado(s));
        cierra(el);
    }
    cierra("EntFormaParte");
    for (const auto& [lista, el, s, chk] : {std::tuple{"EntCreadas", "EntidadCreada", "EntCreada", &kALTA},
                                            std::tuple{"EntLiquidadas", "EntidadLiquidada", "EntLiquidada", &kBAJA}}) {
        abre(lista);
        if (ValidaGrupo(*chk) == 1) {
            abre(el);
            valor("Nombre", c(s, "Nombre"));
            valor("CIF", c(s, "CIF"));
            valor("Fecha", fecha(s, "Fecha"));
            valor("CNAE", c(s, "CNAE"));
            cierra(el);
        }
        cierra(lista);
    }
    abre("FechasPresupuesto");
    // Pairs each element with the key of its date field. The order here is the order in the
    // document, and a blank date leaves its element out.
    const std::pair<const char*, const char*> fechas[] = {
        {"FechaAprobPresupuesto", "AprobacionPpto"}, {"FechaAprobLiquidacion", "AprobacionLiq"},
        {"FechaFormacion", "FormacionCta"},         {"FechaComision", "InformeComision"},
        {"FechaExposicion", "Exposicion"},          {"FechaPleno", "Presentacion"},
        {"FechaAprobCuenta", "AprobacionCta"}};
    for (const auto& [el, k] : fechas)
        siHay(el, fecha("Fechas", k));
    cierra("FechasPresupuesto");
    abre("ExpedientesReconocimiento");
    // Number and amount go together: with either one blank, neither is written and the element
    // stays empty.
    if (!c("Reconocimientos", "Numero").trimmed().isEmpty() && !c("Reconocimientos", "Importe").trimmed().isEmpty()) {
        valor("NumeroExpedientes", c("Reconocimientos", "Numero"));
        valor("ImporteTotal", c("Reconocimientos", "Importe"));
    }
    cierra("ExpedientesReconocimiento");
    abre("ReparosLegalidad");
    siHay("NumeroReparos", c("Reparos", "Numero"));
    cierra("ReparosLegalidad");
    cierra("InfoAdicional01");

    // Only the file name of this path is used; the folder is resolved again below. For the CIF
    // P1234567D and the year 2023 the name is P1234567D_2023_INF-ADICIONAL-01.XML.
    const QString ruta = RutaDatos + SoloAlfanumericos(CifEntidad.toUpper()) + QLatin1Char('_') + Ejercicio
                         + QStringLiteral("_INF-ADICIONAL-01.XML");
    const QString destino = Files::resolve(RutaDatos, QFileInfo(ruta).fileName());
    x.save(destino);
    return destino;
}

namespace {
// Initialising this constant is what registers the menu command, as the program starts; the value
// itself is not read here.
const bool comando = RegistraComando(QStringLiteral("MnFichaCtaElectronicaClick"), [] {
    TFichaCtaElectronica* f = FichaCtaElectronica.get();
    // Returns when the dialog closes, which hides the widgets but does not empty them, so
    // GeneraXMLAdicional can still read them. Aceptado tells a successful Generar from any other
    // way out.
    f->exec();
    // A successful "Generar" also writes the additional-information file.
    if (f->Aceptado)
        MuestraAviso(QStringLiteral("Se ha generado el fichero: ") + f->GeneraXMLAdicional());
});
} // namespace
