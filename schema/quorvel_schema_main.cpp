// Creates a shop database from the layout files: quorvel-schema [--no-demo] PATH
#include "db/DbError.h"
#include "schema/SchemaBuilder.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    bool demo = true;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-demo") == 0) demo = false;
        else if (!path && argv[i][0] != '-') path = argv[i];
        else {
            std::cerr << "uso: quorvel-schema [--no-demo] CAMINHO_DO_BANCO\n";
            return 2;
        }
    }
    if (!path) {
        std::cerr << "uso: quorvel-schema [--no-demo] CAMINHO_DO_BANCO\n";
        return 2;
    }
    db::ConnectionSettings s;
    s.database = path;
    s.user = "SYSDBA";
    if (const char* pw = std::getenv("ISC_PASSWORD")) s.password = pw;
    try {
        schema::BuildOptions o;
        o.demoRows = demo;
        schema::BuildShopDatabase(s, o);
    } catch (const std::exception& e) {
        std::cerr << "Erro ao criar o banco de dados " << path << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
