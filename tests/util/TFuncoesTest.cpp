#include "util/TFuncoes.h"

#include <gtest/gtest.h>

namespace {

TEST(TFuncoes, IsValidEmail) {
    struct Case { const char* address; bool valid; };
    const Case cases[] = {
        {"loja@ab.cd", true},            // five characters after the at sign, dot third from the end
        {"loja@abcd", false},            // four characters after the at sign... and no dot
        {"loja@a.bc", false},            // four characters after the at sign
        {"loja@abcd.e", false},          // the only dot is the last-but-one character
        {"@loja.com.br", false},
        {"lojaloja.com.br", false},
        {"jose.silva+nfe@loja.com.br", true},
        {"joão@loja.com.br", false},     // letters A-Z only
        {"d'avila@loja.com.br", false},
        {"a b@loja.com.br", false},
        {"a@b@loja.com.br", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TFuncoes::IsValidEmail(c.address), c.valid) << c.address;
}

}  // namespace
