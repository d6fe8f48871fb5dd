#pragma once
// The main window with its start-up login on a copy of the shop database: a supported local
// engine, no user yet, and the notices a login shows closed at once.
#include "app/Menu.h"
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "login/EngineCheck.h"
#include "login/USessao.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"
#include "util/Modal.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <optional>

namespace apptest {

class ProgramLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CaminhoIni::Save(db.File().string(), "SYSDBA", "").written);
        SetVersaoFirebirdLocalForTests("3.0.11.33637");
        TMenuPrin::SetLoginEnabled(true);
        gUsuario.clear();
        gSistema.clear();
        util::SetModalHook([](QDialog& d) { d.close(); });
    }
    void TearDown() override {
        util::SetModalHook({});
        TParametrosBO::DestroyInstancia();
        TSessao::ResetForTests();
        SetVersaoFirebirdLocalForTests(std::nullopt);
        gUsuario.clear();
    }
    testsupport::TestDatabase db;
    testsupport::DialogRecorder dialogs;
};

}  // namespace apptest
