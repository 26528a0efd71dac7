#pragma once
// What the tests of the shell share: a runtime folder of their own (so the
// single-instance socket never meets a real instance), a throw-away program
// folder, a fixed "today", the scripted message boxes, and a watchdog that
// ends a run that would otherwise wait for a user.
#include "common/AnioPrueba.h"
#include "common/TestUtil.h"
#include "common/UiGuionada.h"
#include "core/shell/Arranque.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Reloj.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace shelltest {

// A short string of the export: length byte + Windows-1252 characters.
QByteArray cadenaCorta(const QString& texto);

class Entorno : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the export with the demonstration identity and `anio`.
    int arranca(const QString& anio = QStringLiteral("2024"));
    // A year folder with "DATOS.INI" and "CONFIG.INI" naming it.
    void preparaAnio(const QString& anio, bool enConfig = true);

    testutil::TempFolder runtime_, carpeta_;
    QString programa_;      // the program folder, with "/"
    UiGuionada ui_;
    QByteArray runtimePrevio_;
    bool vigilanteSalto_ = false;
};

} // namespace shelltest
