#include "login-ui/UProgressoControleAcesso.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ProgressWindow, StepProgressDrivesOneSharedWindow) {
    auto step = TFrmProgressoControleAcesso::StepProgress();
    auto& w = TFrmProgressoControleAcesso::Instance();
    EXPECT_EQ(&w, &TFrmProgressoControleAcesso::Instance());

    // Work on the interface thread still lets queued events run between steps.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    step(3, false);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.LbMensagem()->text(), "Atualizando Base de Dados");
    EXPECT_EQ(w.Progresso()->maximum(), 3);
    EXPECT_EQ(w.Progresso()->value(), 1);
    EXPECT_TRUE(timerRan);
    step(0, false);
    step(0, false);
    step(0, false);  // more steps than the maximum: the gauge stays full
    EXPECT_EQ(w.Progresso()->value(), 3);
    step(0, true);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(327, 176));

    w.SetMensagem("Outra mensagem");
    EXPECT_EQ(w.LbMensagem()->text(), "Outra mensagem");
}

}  // namespace
