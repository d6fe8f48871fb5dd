// The reader classes: the base helpers, both families over the simulated SDK, and the
// product's own provider without an SDK.
#include "login/ClassSenhaBiometrica.h"
#include "login/FingerprintReaders.h"
#include "login/classNitgenFingerPrint.h"
#include "login/classZKFingerPrint.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/LeitorSimulado.h"

#include <gtest/gtest.h>

namespace {

using testsupport::LeitorSimulado;

// Two users with three stored templates each, in list order. Identificar walks them in this order,
// as the comparison lists show.
TColecaoUsuarioBiometrico Usuarios() {
    TColecaoUsuarioBiometrico u;
    u.Adicionar({"ANA", "s-ana", {"A1", "A2", "A3"}});
    u.Adicionar({"BETO", "s-beto", {"B1", "B2", "B3"}});
    return u;
}

// A reader whose operations are scripted, for the base helpers.
class Roteiro : public TSenhaBiometrica {
public:
    // ativo is what EstaAtivo reports, and it never changes when Ativar or Desativar runs. ativa
    // and desativa are what those two calls return.
    bool ativo = false, ativa = true, desativa = true;
    const char* erro = nullptr;  // thrown by Ativar and Desativar
    // Each call appends "A" or "D", so a test sees which operations ran and in what order.
    std::string chamadas;
    bool EstaAtivo() override { return ativo; }
    bool Ativar() override {
        chamadas += "A";
        if (erro) throw std::runtime_error(erro);
        return ativa;
    }
    bool Desativar() override {
        chamadas += "D";
        if (erro) throw std::runtime_error(erro);
        return desativa;
    }
};

// AtivarSeInativo and DesativarSeAtivo call their operation only when the state needs it, and
// return true without a call otherwise. Reiniciar always calls Desativar first and returns false
// at once if that fails. It then calls Ativar only if the reader still reports inactive: "DA" when
// inactive, "D" when still active.
TEST(SenhaBiometrica, HelpersCallOnlyWhatTheStateNeeds) {
    struct Case {
        bool ativo, ativa, desativa;
        bool (TSenhaBiometrica::*helper)();
        bool resultado;
        const char* chamadas;
    } cases[] = {
        {false, true, true, &TSenhaBiometrica::AtivarSeInativo, true, "A"},
        {true, false, true, &TSenhaBiometrica::AtivarSeInativo, true, ""},
        {false, false, true, &TSenhaBiometrica::AtivarSeInativo, false, "A"},
        {true, true, true, &TSenhaBiometrica::DesativarSeAtivo, true, "D"},
        {false, true, true, &TSenhaBiometrica::DesativarSeAtivo, true, ""},
        {false, true, true, &TSenhaBiometrica::Reiniciar, true, "DA"},
        {false, true, false, &TSenhaBiometrica::Reiniciar, false, "D"},
        {true, false, true, &TSenhaBiometrica::Reiniciar, true, "D"},  // still active: no start
    };
    for (const auto& c : cases) {
        Roteiro r;
        r.ativo = c.ativo, r.ativa = c.ativa, r.desativa = c.desativa;
        EXPECT_EQ((r.*c.helper)(), c.resultado) << c.chamadas;
        EXPECT_EQ(r.chamadas, c.chamadas);
    }
}

// A thrown error is wrapped with kErroAtivar or kErroDesativar in front of its own text. Reiniciar
// reports the Desativar prefix because Desativar runs first.
TEST(SenhaBiometrica, HelperErrorsSayWhatCouldNotBeDone) {
    Roteiro r;
    r.erro = "cabo solto";
    try {
        r.AtivarSeInativo();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string(TSenhaBiometrica::kErroAtivar) + "cabo solto");
    }
    r.ativo = true;
    for (auto helper : {&TSenhaBiometrica::DesativarSeAtivo, &TSenhaBiometrica::Reiniciar}) {
        try {
            (r.*helper)();
            FAIL();
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string(TSenhaBiometrica::kErroDesativar) + "cabo solto");
        }
    }
    // ModoDesligado sets the mode back to 0 after DefinirModo(3). Identificar on this scripted
    // reader gives nullptr.
    r.DefinirModo(3);
    r.ModoDesligado();
    EXPECT_EQ(r.Modo(), 0);
    EXPECT_EQ(r.Identificar(Usuarios()), nullptr);
}

// No LeitorSimulado is alive here. "" and "2" give nullptr. Models "0" and "1" throw, with the
// family's kErroCriar followed by a reason.
TEST(SenhaBiometrica, WithoutAnSdkNoFamilyCanBeBuilt) {
    EXPECT_EQ(CriarSenhaBiometrica(""), nullptr);
    EXPECT_EQ(CriarSenhaBiometrica("2"), nullptr);
    for (const char* modelo : {"0", "1"}) {
        try {
            CriarSenhaBiometrica(modelo);
            FAIL() << modelo;
        } catch (const std::exception& e) {
            const std::string prefixo =
                std::string(modelo) == "0" ? TZKFingerPrint::kErroCriar : TClassNitgenFingerPrint::kErroCriar;
            EXPECT_EQ(std::string(e.what()).substr(0, prefixo.size()), prefixo);
            EXPECT_GT(std::string(e.what()).size(), prefixo.size()) << "a reason follows";
        }
    }
}

TEST(ZKFingerPrint, ACaptureInMode3FillsTheTemplatesAndCallsBothHandlers) {
    // Keeping a LeitorSimulado alive for the test is what lets model "0" be built, unlike the test
    // above.
    LeitorSimulado sim;
    auto leitor = CriarSenhaBiometrica("0");
    ASSERT_TRUE(leitor);
    std::vector<std::string> eventos;
    int dono = 0;
    // Each handler receives the owner pointer it was registered with, which is checked by the "
    // dono" suffix.
    leitor->SetOnAvisoCaptura(&dono, [&](void* d, int r) { eventos.push_back("aviso " + std::to_string(r) + (d == &dono ? " dono" : "")); });
    leitor->SetOnLeitura(&dono, [&](void* d, int, const std::string& m) {
        eventos.push_back("leitura " + m + (d == &dono ? " dono" : ""));
    });

    sim.estado->Dedo("B2");  // inactive: nothing
    EXPECT_TRUE(eventos.empty());

    ASSERT_TRUE(leitor->AtivarSeInativo());
    // In mode 0 a finger still calls both handlers, the message being empty, but stores no
    // template. Mode 3 stores the template, sets Resultado to 1 and sends the success text.
    sim.estado->Dedo("B2");  // mode 0: handlers, no template
    EXPECT_EQ(leitor->Template1(), "");
    leitor->DefinirModo(3);
    sim.estado->Dedo("B2");
    EXPECT_EQ(leitor->Resultado(), 1);
    EXPECT_EQ(leitor->Template1(), "B2");
    const std::vector<std::string> esperado{"aviso 1 dono", "leitura  dono", "aviso 1 dono",
                                            "leitura Leitura biomêtrica feita com sucesso. dono"};
    EXPECT_EQ(eventos, esperado);

    // Each user's stored templates against the captured ones, slot by slot, in list order.
    const auto achado = leitor->Identificar(Usuarios());
    ASSERT_TRUE(achado);
    EXPECT_EQ(achado->Usuario, "BETO");
    // Comparison stops at the first match: B2 matches at BETO's second slot, so B3 is never
    // compared.
    EXPECT_EQ(sim.estado->comparados, (std::vector<std::string>{"A1=B2", "A2=B2", "A3=B2", "B1=B2", "B2=B2"}));
    EXPECT_EQ(leitor->Template1(), "") << "templates cleared after identification";
    sim.estado->comparados.clear();
    EXPECT_EQ(leitor->Identificar(Usuarios()), nullptr) << "nothing captured";
    EXPECT_TRUE(sim.estado->comparados.empty());

    // A failure handler is set first, so LimparEventos is shown to clear all three handlers, not
    // just the two set before.
    leitor->SetOnFalha([](const Notice&) {});
    leitor->LimparEventos();
    EXPECT_FALSE(leitor->TemOnLeitura());
    EXPECT_FALSE(leitor->TemOnAvisoCaptura());
    EXPECT_FALSE(leitor->TemOnFalha());
}

TEST(ZKFingerPrint, AFailingCaptureIsShownAsAnErrorAndNeverEscapesTheEvent) {
    LeitorSimulado sim;
    testsupport::DialogRecorder dialogs;
    auto leitor = CriarSenhaBiometrica("0");
    leitor->AtivarSeInativo();
    leitor->DefinirModo(3);
    bool leu = false;
    leitor->SetOnLeitura(nullptr, [&](void*, int, const std::string&) { leu = true; });
    std::vector<Notice> falhas;
    leitor->SetOnFalha([&](const Notice& n) { falhas.push_back(n); });
    sim.estado->falhaCaptura = "sensor sujo";
    // The failure goes to OnFalha as an Error with the text "(reason)." appended, and Resultado
    // becomes 2. Nothing escapes Dedo, OnLeitura is not called and no dialog is shown.
    EXPECT_NO_THROW(sim.estado->Dedo("A1"));
    ASSERT_EQ(falhas.size(), 1u);
    EXPECT_EQ(falhas[0].kind, DialogKind::Error);
    EXPECT_EQ(falhas[0].text, "Erro ao efetuar leitura biomêtrica.(sensor sujo).");
    EXPECT_EQ(leitor->Resultado(), 2);
    EXPECT_FALSE(leu);
    EXPECT_TRUE(dialogs.Dialogs().empty()) << "the reader reports, the window shows";
}

TEST(ZKFingerPrint, DeviceFiguresOnlyWhileActive) {
    LeitorSimulado sim;
    auto leitor = CriarSenhaBiometrica("0");
    // While inactive the device reports index -1, count 0 and an empty version.
    EXPECT_EQ(leitor->IndiceDispositivo(), -1);
    EXPECT_EQ(leitor->QuantidadeDispositivos(), 0);
    EXPECT_EQ(leitor->VersaoDispositivo(), "");
    leitor->AtivarSeInativo();
    EXPECT_EQ(leitor->IndiceDispositivo(), 0);
    EXPECT_EQ(leitor->QuantidadeDispositivos(), 1);
    EXPECT_EQ(leitor->VersaoDispositivo(), "SIM-0001");
    // Reiniciar closes the device, then fails to start it again. So it returns false and leaves
    // the reader inactive.
    sim.estado->falhaInicio = true;
    EXPECT_FALSE(leitor->Reiniciar());
    EXPECT_FALSE(leitor->EstaAtivo());
}

TEST(NitgenFingerPrint, Mode3CapturesAtOnceAndTheModeFallsBackTo0) {
    LeitorSimulado sim;
    auto leitor = CriarSenhaBiometrica("1");
    ASSERT_TRUE(leitor);
    // This family is active from creation, so AtivarSeInativo opens nothing.
    EXPECT_TRUE(leitor->EstaAtivo());
    EXPECT_TRUE(leitor->AtivarSeInativo());
    EXPECT_EQ(sim.estado->capturasBloqueantes, 0) << "always active: nothing opened";

    std::vector<std::string> lidas;
    std::unique_ptr<TUsuarioBiometrico> achado;
    leitor->SetOnLeitura(&lidas, [&](void*, int r, const std::string& m) {
        lidas.push_back(std::to_string(r) + " " + m);
        achado = leitor->Identificar(Usuarios());
    });
    // Each DefinirModo(3) takes the next queued capture and calls OnLeitura before returning, and
    // the mode falls back to 0. The handler identifies there: "A3" finds ANA at her third slot,
    // "X9" matches nobody and the empty capture compares nothing.
    sim.estado->capturas = {"A3", "X9", ""};
    leitor->DefinirModo(3);
    EXPECT_EQ(leitor->Modo(), 0);
    ASSERT_TRUE(achado);
    EXPECT_EQ(achado->Usuario, "ANA");
    EXPECT_EQ(sim.estado->comparados, (std::vector<std::string>{"A1=A3", "A2=A3", "A3=A3"}));

    leitor->DefinirModo(3);  // an unknown finger
    EXPECT_EQ(achado, nullptr);
    sim.estado->comparados.clear();
    leitor->DefinirModo(3);  // an empty capture matches nobody
    EXPECT_EQ(achado, nullptr);
    EXPECT_TRUE(sim.estado->comparados.empty());
    EXPECT_EQ(lidas, (std::vector<std::string>(3, "1 Leitura biométrica feita com sucesso.")));

    // Mode 1 calls the handler three more times, taking lidas from 3 to 6.
    leitor->DefinirModo(1);  // three starts, no capture
    EXPECT_EQ(sim.estado->capturasBloqueantes, 3);
    EXPECT_EQ(lidas.size(), 6u);
    EXPECT_EQ(leitor->VersaoDispositivo(), "5.2");
}

TEST(NitgenFingerPrint, ACaptureErrorReachesTheHandlerAndIsRaised) {
    LeitorSimulado sim;
    auto leitor = CriarSenhaBiometrica("1");
    std::string mensagem;
    leitor->SetOnLeitura(nullptr, [&](void*, int, const std::string& m) { mensagem = m; });
    sim.estado->falhaCaptura = "janela fechada";
    // Unlike the other family, a capture error here reaches OnLeitura as its message and is also
    // thrown. Resultado becomes 2 and the mode is back to 0.
    try {
        leitor->DefinirModo(3);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao efetuar leitura biométrica.(janela fechada).");
    }
    EXPECT_EQ(mensagem, "Erro ao efetuar leitura biométrica.(janela fechada).");
    EXPECT_EQ(leitor->Resultado(), 2);
    EXPECT_EQ(leitor->Modo(), 0);

    sim.estado->falhaInicio = true;  // the device does not open: no capture
    sim.estado->falhaCaptura.clear();
    leitor->DefinirModo(3);
    EXPECT_EQ(sim.estado->capturasBloqueantes, 1);
    // Even with falhaInicio set, Reiniciar returns true and only closes the simulated device.
    EXPECT_TRUE(leitor->Reiniciar()) << "always active: a restart only closes the device";
    EXPECT_FALSE(sim.estado->ativo);
}

}  // namespace
