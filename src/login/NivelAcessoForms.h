#pragma once
// The process-wide form/level table: one row per form an enabled menu item names, with the
// user's level, for the last login. Built when the main window is created.
#include <string>
#include <vector>

class FormNivelTable {
public:
    struct Row {
        std::string Form;   // at most 50 characters
        std::string Nivel;  // one character
    };

    // Creates the table, empty (the main window's creation step); later calls keep it.
    static void Build();
    // The table; throws when the main window has not built it.
    static FormNivelTable& Instance();

    void Clear() { rows_.clear(); }
    void Append(const std::string& form, const std::string& nivel);
    bool Contains(const std::string& form) const;
    const std::vector<Row>& Rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};
