#pragma once
// What several commands share beyond the front end itself: printing record fields, reading
// positional arguments and secrets, the user's record, a session as a login leaves it and a
// supervisor's approval.
#include "cli/Cli.h"
#include "login/SenhaAlcadaCheck.h"
#include "login/UCadusua.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace cli {

// One value per field: no TAB or line break inside.
std::string Field(std::string s);

// The exception's text as the command's error; the failure status.
int Failed(Context& c, const std::exception& e);

// Exactly `count` positional arguments (a usage error otherwise); the options go to `options`.
std::vector<std::string> Positional(const std::vector<std::string>& args, std::size_t count,
                                    const std::vector<std::string>& withValue, std::vector<std::string>& options);

// The user's record, or the refusal the login gives an unknown user (`status` set to failure).
std::unique_ptr<TCadusua> LoadUser(Context& c, const std::string& name, int& status);

// The option's secret, standard input ("-") or a prompt without echo; a refusal otherwise.
std::string SecretOption(const Options& o, Context& c, const char* option, const char* prompt);

// The session as a login leaves it for the user: user, system "INT" and the server's date.
bool LoggedAs(Context& c, const std::string& typed);

// An approval refused: the dialog's text, and the command fails.
bool Aprovado(Context& c, const SenhaAlcadaCheck::Resultado& r);

}  // namespace cli
