#pragma once
// Turns an engine message into a text a shop operator can act on. Never throws.
#include <exception>
#include <string>

std::string TranslateDatabaseError(const std::string& message);
std::string TranslateDatabaseError(const std::exception& error);
