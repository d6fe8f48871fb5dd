#pragma once
// Access level per form name, as the menu walk records them for the session.
#include <cstdint>
#include <string>
#include <vector>

struct TNivelAcesso {
    std::uint8_t Nivel = 0;  // 0 to 3
    std::string Form;
};

class TColNivelAcesso {
public:
    // The entry whose form equals the given one with a-z upper-cased on both sides (accented
    // letters keep their case), or none.
    TNivelAcesso* Find(const std::string& form);
    // Sets the level of an existing entry and moves it to the end, or appends a new one.
    void Set(const std::string& form, std::uint8_t nivel);
    std::size_t Count() const { return items_.size(); }
    const TNivelAcesso& operator[](std::size_t i) const { return items_.at(i); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TNivelAcesso> items_;
};

// "1", "2" and "3" are themselves; anything else (other numbers, text) is 0.
std::uint8_t NivelFromText(const std::string& text);
