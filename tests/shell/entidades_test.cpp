// The list of entities of "Multi.db" and its card, and the about box.
#include "Entorno.h"
#include "core/services/Pregunta.h"

#include "core/shell/AcercaDe.h"
#include "masterdata/FichaMultiEntidad.h"
#include "masterdata/ShwEntidades.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using shelltest::Entorno;

namespace {

// Exercises the entity card and the entity list on the "Multi.db" table, which SetUp empties and
// refills with three rows. Tests act through the buttons and then read the rows back with
// nombres(). The card is the shared object FichaEntidad, whose Modo and Nombre carry over from one
// call to the next, so they decide what rellena() adds or changes. Answers to questions and the
// handler for modal dialogs have to be in place before the click that needs them. The about box is
// tested apart, without these rows.
class Entidades : public Entorno {
protected:
    void SetUp() override
    {
        Entorno::SetUp();
        PonRutaPrograma(programa_);
        db::emptyTable(RutaBases, QStringLiteral("Multi.db"));
        for (const char* n : {"AYUNTAMIENTO DE ALBA", "AYUNTAMIENTO DE CEA", "MANCOMUNIDAD DEL VALLE"}) {
            db::Table t(RutaBases, QStringLiteral("Multi.db"));
            t.append();
            t.setString(QStringLiteral("NOMBRE"), QLatin1String(n));
            t.setString(QStringLiteral("NIF"), QStringLiteral("P0000000J"));
            t.setString(QStringLiteral("PROVINCIA"), QStringLiteral("LEÓN"));
            t.setString(QStringLiteral("COMUNIDAD"), QStringLiteral("CASTILLA Y LEÓN"));
            t.post();
        }
    }
    // Opens its own table each time, so it sees what is stored. Rows come in order of name, not in
    // the order they were added.
    QStringList nombres() const
    {
        QStringList l;
        db::Table t(RutaBases, QStringLiteral("Multi.db"));
        for (t.first(); !t.eof(); t.next())
            l << t.asString(QStringLiteral("NOMBRE"));
        return l;
    }
    // Fills the card and presses "Aceptar"; the card's result.
    int rellena(const QString& nombre, const QString& nif = QStringLiteral("P2400000A"))
    {
        TFichaEntidad* f = FichaEntidad.get();
        // Showing the card loads its fields, so it has to come before the texts are set or they
        // would be overwritten.
        f->show();
        // A null name leaves the loaded one as it is; an empty string that is not null would be
        // typed in.
        if (!nombre.isNull())
            f->VarNombre->setText(nombre);
        f->VarNif->setText(nif);
        f->VarProvincia->setText(QStringLiteral("león"));
        f->VarComunidad->setText(QStringLiteral("castilla y león"));
        f->BtnAceptar->click();
        // -1 means the card refused and stayed open, when result() would say nothing about this
        // press. It has to be worked out before hide().
        const int r = f->isVisible() ? -1 : f->result();
        // Closes a refused card, because show() on a window already visible would not load it
        // again.
        f->hide();
        return r;
    }
};

} // namespace

TEST_F(Entidades, CardChecksItsFieldsAndRefusesDuplicates)
{
    FichaEntidad->Modo = QStringLiteral("A");
    // Spaces alone count as an empty name.
    EXPECT_EQ(rellena(QStringLiteral("   ")), -1);
    EXPECT_EQ(ui_.textosVistos().last(), QStringLiteral("El Campo Nombre no puede estar vacío"));
    EXPECT_EQ(rellena(QStringLiteral("AYUNTAMIENTO DE CEA")), -1);
    EXPECT_EQ(ui_.textosVistos().last(), QStringLiteral("¡a Entidad Está Duplicada!"));
    EXPECT_EQ(rellena(QStringLiteral("ayuntamiento de boñar")), int(QDialog::Accepted));
    EXPECT_EQ(FichaEntidad->Nombre, QStringLiteral("AYUNTAMIENTO DE BOÑAR"));
    // The two refusals added nothing: three initial rows and one accepted.
    EXPECT_EQ(nombres().size(), 4);

    // Modify: the row's fields are shown; a rename onto another entity is
    // refused like a duplicate; a change of its own fields is saved.
    FichaEntidad->Modo = QStringLiteral("M");
    // In this mode Nombre tells the card which row to load, so it is set before show().
    FichaEntidad->Nombre = QStringLiteral("AYUNTAMIENTO DE ALBA");
    FichaEntidad->show();
    EXPECT_EQ(FichaEntidad->VarProvincia->text(), QStringLiteral("LEÓN"));
    FichaEntidad->hide();
    EXPECT_EQ(rellena(QStringLiteral("AYUNTAMIENTO DE CEA")), -1);
    EXPECT_EQ(ui_.textosVistos().last(), QStringLiteral("¡a Entidad Está Duplicada!"));
    // The refused rename left Nombre on ALBA, so this call opens the same row and changes its
    // other fields under the old name.
    EXPECT_EQ(rellena(QString(), QStringLiteral("P2400100B")), int(QDialog::Accepted));
    db::Table t(RutaBases, QStringLiteral("Multi.db"));
    // The name alone is the key. The check is fatal because the next line reads the row found.
    ASSERT_TRUE(t.findKey({QStringLiteral("AYUNTAMIENTO DE ALBA")}));
    EXPECT_EQ(t.asString(QStringLiteral("NIF")), QStringLiteral("P2400100B"));
    EXPECT_EQ(nombres().size(), 4);

    // A rename onto a free name moves the row itself; the card's name follows.
    EXPECT_EQ(rellena(QStringLiteral("  ayuntamiento de alba de tormes ")), int(QDialog::Accepted));
    // The outer spaces are trimmed and the letters raised before the name is kept.
    EXPECT_EQ(FichaEntidad->Nombre, QStringLiteral("AYUNTAMIENTO DE ALBA DE TORMES"));
    // Still four rows: the old name is gone, so the rename did not leave a copy behind.
    EXPECT_EQ(nombres(), (QStringList{QStringLiteral("AYUNTAMIENTO DE ALBA DE TORMES"), QStringLiteral("AYUNTAMIENTO DE BOÑAR"),
                                      QStringLiteral("AYUNTAMIENTO DE CEA"), QStringLiteral("MANCOMUNIDAD DEL VALLE")}));
}

TEST_F(Entidades, ListSearchesSelectsAndDeletesAfterAsking)
{
    TMuestraEntidades lista;
    lista.show();
    EXPECT_EQ(lista.windowTitle(), QStringLiteral("Selecciona Entidad"));
    EXPECT_EQ(lista.Rejilla->rowCount(), 3);
    // The search ignores case and goes to the first name not below the text: "AYUNTAMIENTO DE B"
    // falls after ALBA, so it lands on CEA.
    lista.Busca->setText(QStringLiteral("ayuntamiento de b"));
    EXPECT_EQ(lista.NombreActual(), QStringLiteral("AYUNTAMIENTO DE CEA"));
    // No name reaches "Z", so the list stays on its last row.
    lista.Busca->setText(QStringLiteral("Z"));
    EXPECT_EQ(lista.NombreActual(), QStringLiteral("MANCOMUNIDAD DEL VALLE"));

    // Puts the list on CEA, the row that the delete button will act on.
    lista.Busca->setText(QStringLiteral("AYUNTAMIENTO DE C"));
    // Serves the first question only; the second click finds no queued answer and is taken as
    // accepted.
    ui_.respuestas.push_back(mrCancel);
    lista.BtnBorrar->click();
    EXPECT_EQ(ui_.textosVistos().last(), QStringLiteral("¿Desea Borrar la Entidad?"));
    EXPECT_EQ(ui_.vistos.last().botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never deletes
    EXPECT_EQ(nombres().size(), 3);
    lista.BtnBorrar->click();   // "Aceptar"
    EXPECT_EQ(nombres(), (QStringList{QStringLiteral("AYUNTAMIENTO DE ALBA"), QStringLiteral("MANCOMUNIDAD DEL VALLE")}));

    lista.Busca->setText(QStringLiteral("M"));
    lista.BtnSeleccionar->click();
    EXPECT_EQ(lista.result(), int(QDialog::Accepted));
    // Selecting copies the row's data into the list's own fields, where the caller can read it.
    EXPECT_EQ(lista.Nombre, QStringLiteral("MANCOMUNIDAD DEL VALLE"));
    EXPECT_EQ(lista.Comunidad, QStringLiteral("CASTILLA Y LEÓN"));
    // Shown again, the result fields start empty.
    lista.show();
    EXPECT_TRUE(lista.Nombre.isEmpty());
    lista.BtnCancelar->click();
    EXPECT_TRUE(lista.Nombre.isEmpty());
}

TEST_F(Entidades, AddingFromTheListGoesToTheNewRow)
{
    TMuestraEntidades lista;
    lista.show();
    // Runs in place of the modal wait and returns the dialog's result. The card is filled from
    // inside the list's click; any other dialog is rejected.
    EstableceManejadorModal([this](QDialog* d) {
        auto* f = qobject_cast<TFichaEntidad*>(d);
        return f ? rellena(QStringLiteral("AYUNTAMIENTO DE BEMBIBRE")) : int(QDialog::Rejected);
    });
    lista.BtnAnadir->click();
    EXPECT_EQ(FichaEntidad->windowTitle(), QStringLiteral("Crear Entidad"));
    EXPECT_EQ(lista.Rejilla->rowCount(), 4);
    // The list moves to the row just added, which sorts between ALBA and CEA.
    EXPECT_EQ(lista.NombreActual(), QStringLiteral("AYUNTAMIENTO DE BEMBIBRE"));
}

TEST(Acerca, ShowsTheVersionAndItsLinks)
{
    TAcerca a;
    a.show();
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Acerca de..."));
    // Only the end of the text is fixed, so the words before the version can change freely.
    EXPECT_TRUE(a.Version->text().endsWith(QStringLiteral(". 2.0.0.1")));
    EXPECT_EQ(a.Fecha->text(), QStringLiteral("Febrero 2011.(28/02/2011)"));
    // For both links just the scheme is checked, not the address.
    EXPECT_TRUE(a.UrlWeb().startsWith(QStringLiteral("http://")));
    EXPECT_TRUE(a.UrlCorreo().startsWith(QStringLiteral("mailto:")));
}
