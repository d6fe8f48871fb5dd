// Creates a shop database from the layout files: quorvel-schema [--no-demo] [--replace] PATH
// The database is built under a temporary name and renamed into place when complete, so a
// reader never sees half a database.
#include "db/DbError.h"
#include "schema/SchemaBuilder.h"

#include <cstring>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    bool demo = true;
    bool replace = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-demo") == 0) demo = false;
        else if (std::strcmp(argv[i], "--replace") == 0) replace = true;
        else if (!path && argv[i][0] != '-') path = argv[i];
        else {
            std::cerr << "uso: quorvel-schema [--no-demo] [--replace] CAMINHO_DO_BANCO\n";
            return 2;
        }
    }
    if (!path) {
        std::cerr << "uso: quorvel-schema [--no-demo] [--replace] CAMINHO_DO_BANCO\n";
        return 2;
    }
    if (!replace && std::filesystem::exists(path)) {
        std::cerr << "O arquivo " << path << " já existe (use --replace para recriá-lo).\n";
        return 1;
    }
    const std::string partial = std::string(path) + ".building";
    std::filesystem::remove(partial);
    db::ConnectionSettings s;
    s.database = partial;
    s.user = "SYSDBA";
    if (const char* pw = std::getenv("ISC_PASSWORD")) s.password = pw;
    try {
        schema::BuildOptions o;
        o.demoRows = demo;
        schema::BuildShopDatabase(s, o);
        std::filesystem::rename(partial, path);
    } catch (const std::exception& e) {
        std::filesystem::remove(partial);
        std::cerr << "Erro ao criar o banco de dados " << path << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
