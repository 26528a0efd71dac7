#pragma once
// Scripted user-interaction services for tests: answers are queued in order,
// everything shown is recorded. Install with UiGuionada ui; (RAII).
#include "engine/Ui.h"
#include <QList>
#include <QPair>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

struct MensajeVisto {
    QString texto;
    int tipo = -1;       // -1 for plain notices and errors
    Botones botones = 0;
    QString titulo;      // for notices
    QString detalle;     // the details of an error box
};

class UiGuionada : public Servicios {
public:
    UiGuionada() { previos_ = EstableceUi(this); }
    ~UiGuionada() override { EstableceUi(previos_); }

    // Answers for mensaje(), in order; when none is queued the default button
    // is taken (Si, else Aceptar).
    std::deque<int> respuestas;
    // Answers for pideTexto(): a value, or an empty optional-like marker for cancel.
    std::deque<QPair<bool, QString>> textos;
    std::deque<QString> carpetas;
    // Answers for pideNumero() / pideFechas(): a value, or std::nullopt for
    // cancel; cancel when none is queued. The requests are recorded.
    std::deque<std::optional<QString>> numeros;
    std::deque<std::optional<QPair<QString, QString>>> fechas;
    // Answers for pideClasificacion() ("" = cancel, the default).
    std::deque<QString> clasificaciones;
    QList<PeticionNumero> numerosPedidos;
    QList<PeticionFechas> fechasPedidas;

    // Answers for pideFichero(), in order ("" = cancel, the default when
    // none is queued); the requests are recorded, and so is every document
    // the logic asked to open (abreDocumento answers abreDevuelve).
    std::deque<QString> ficheros;
    QList<PeticionFichero> ficherosPedidos;
    QStringList documentosAbiertos;
    bool abreDevuelve = true;

    // Every progress shown: how it was opened, each step and text it was
    // given, and whether it has been closed.
    struct ProgresoVisto {
        FormaProgreso forma = FormaProgreso::Ventana;
        QString titulo;
        QList<int> pasos;      // the steps of the bar, as set
        QList<int> avance;     // each step reached, in order
        QStringList textos;    // "arriba|abajo"
        bool cerrado = false;
        bool cancelable = false;   // it showed "Cancelar"
        bool cancelado = false;    // the script pressed it
    };
    QList<ProgresoVisto> progresos;
    // Presses "Cancelar" of a cancellable progress when it answers true,
    // asked each time the run asks whether it was pressed.
    std::function<bool(const ProgresoVisto&)> cancela;

    QList<MensajeVisto> vistos;
    QStringList esperas;       // "titulo|texto" of every wait window shown
    int eventosProcesados = 0;

    int mensaje(const QString& texto, int tipo, Botones botones) override
    {
        vistos.append({texto, tipo, botones, {}, {}});
        if (!respuestas.empty()) { int r = respuestas.front(); respuestas.pop_front(); return r; }
        return (botones & BotonSi) ? mrYes : mrOk;
    }
    void aviso(const QString& texto, const QString& titulo, bool) override { vistos.append({texto, -1, 0, titulo, {}}); }
    void error(const QString& texto, const QString& detalle) override
    {
        vistos.append({texto, -1, 0, QStringLiteral("Error"), detalle});
    }
    std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) override
    {
        esperas.append(titulo + "|" + texto);
        struct E final : Espera { void ponTexto(const QString&) override {} };
        return std::make_unique<E>();
    }
    bool pideTexto(const QString& titulo, const QString&, QString& valor, int longitud = 0) override
    {
        textosPedidos.append({titulo, valor, longitud});
        if (textos.empty()) { valor.clear(); return false; }
        auto [ok, v] = textos.front(); textos.pop_front();
        // The edit takes no more than its limit.
        valor = ok ? (longitud > 0 ? v.left(longitud) : v) : QString();
        return ok;
    }
    struct TextoPedido {
        QString titulo, propuesto;
        int longitud = 0;
    };
    QList<TextoPedido> textosPedidos;
    bool pideNumero(PeticionNumero& p) override
    {
        numerosPedidos.append(p);
        if (numeros.empty() || !numeros.front()) { if (!numeros.empty()) numeros.pop_front(); return false; }
        p.valor = *numeros.front(); numeros.pop_front();
        return true;
    }
    bool pideFechas(PeticionFechas& p) override
    {
        fechasPedidas.append(p);
        if (fechas.empty() || !fechas.front()) { if (!fechas.empty()) fechas.pop_front(); return false; }
        p.fecha1 = fechas.front()->first; p.fecha2 = fechas.front()->second; fechas.pop_front();
        return true;
    }
    QString pideClasificacion(const QString&) override
    {
        if (clasificaciones.empty()) return {};
        QString c = clasificaciones.front(); clasificaciones.pop_front(); return c;
    }
    QString seleccionaCarpeta(const QString&) override
    {
        if (carpetas.empty()) return {};
        QString c = carpetas.front(); carpetas.pop_front(); return c;
    }
    void procesaEventos() override { ++eventosProcesados; }
    std::unique_ptr<Progreso> progreso(FormaProgreso forma, const QString& titulo, int pasos) override
    {
        progresos.append({forma, titulo, {pasos}, {}, {}, false});
        struct P final : Progreso {
            UiGuionada* ui; qsizetype i;
            P(UiGuionada* u, qsizetype n) : ui(u), i(n) {}
            ~P() override { ui->progresos[i].cerrado = true; }
            void ponPasos(int n) override { ui->progresos[i].pasos.append(n); }
            void ponPaso(int n) override { ui->progresos[i].avance.append(n); }
            void ponTexto(const QString& a, const QString& b) override { ui->progresos[i].textos.append(a + "|" + b); }
            void permiteCancelar() override { ui->progresos[i].cancelable = true; }
            bool cancelado() override
            {
                ProgresoVisto& v = ui->progresos[i];
                if (!v.cancelado && v.cancelable && ui->cancela && ui->cancela(v))
                    v.cancelado = true;
                return v.cancelado;
            }
        };
        return std::make_unique<P>(this, progresos.size() - 1);
    }
    QString pideFichero(const PeticionFichero& p) override
    {
        ficherosPedidos.append(p);
        if (ficheros.empty()) return {};
        QString f = ficheros.front(); ficheros.pop_front(); return f;
    }
    bool abreDocumento(const QString& ruta) override { documentosAbiertos.append(ruta); return abreDevuelve; }

    QStringList textosVistos() const { QStringList l; for (auto& m : vistos) l << m.texto; return l; }

private:
    Servicios* previos_ = nullptr;
};
