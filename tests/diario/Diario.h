#pragma once
// A year folder with journal rows, the scripted services and the modal
// handler of the master-data tests, for the journal browser's tests.
#include "maestros/Maestros.h"
#include "journal/ShwAsientos.h"

#include <QDate>

class Diario : public Maestros {
protected:
    // One journal row; `extra` adds or replaces columns.
    static void asiento(int registro, const QString& operacion, const QDate& fechaA, const QString& importeA,
                        const AnoPrueba::Columnas& extra = {})
    {
        AnoPrueba::Columnas c = {{"REGISTRO", registro}, {"OPERACION", operacion},
                                 {"DESCRIPCION", QStringLiteral("ASIENTO %1").arg(registro)},
                                 {"FECHAA", fechaA.isValid() ? db::Value(fechaA) : db::Value(db::null)},
                                 {"IMPORTEA", importeA}, {"EJERCICIO", Ejercicio}};
        for (const auto& e : extra) {
            auto it = std::find_if(c.begin(), c.end(), [&](const auto& x) { return x.first == e.first; });
            if (it != c.end())
                it->second = e.second;
            else
                c.push_back(e);
        }
        AnoPrueba::fila(QStringLiteral("ASIENTOS"), c);
    }

    TMuestraAsientos* abre(const QString& operaciones, const QString& subtipo = QString())
    {
        MuestraAsientos->Operaciones = operaciones;
        MuestraAsientos->Subtipo = subtipo;
        if (MuestraAsientos->isVisible())
            MuestraAsientos->hide();
        MuestraAsientos->show();
        QApplication::processEvents();
        return MuestraAsientos.get();
    }

    void TearDown() override
    {
        if (MuestraAsientos->isVisible())
            MuestraAsientos->reject();
    }

    // REGISTRO of every listed row, in order.
    static QList<long long> registros(const TMuestraAsientos* b)
    {
        QList<long long> l;
        for (int i = 0; i < b->Consulta()->rowCount(); ++i)
            l << b->Consulta()->Registro(i);
        return l;
    }
};
